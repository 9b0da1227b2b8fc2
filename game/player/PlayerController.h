#pragma once
// The player's ship: follows the finger inside a fixed rectangle, fires its weapon on a timer, is shielded
// after every activation, dies at the first unshielded hit, and hands out the screen bomb. Holding the finger
// on the ship runs the game at normal speed; lifting it slows everything to 0.4 and shows the bomb and pause
// buttons.
//
// On the desktop the mouse is the finger; W, A, S, D move the ship at a fixed speed inside the same rectangle
// and holding space counts as a finger resting on the ship.
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/flow/Sequence.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteView.h"
#include "engine/ui/Ui.h"
#include "game/core/Messages.h"
#include "game/core/Types.h"

namespace game {

class Bullet5;
class Rocket;

class PlayerController : public engine::Behaviour<PlayerController>, public ShipHitReceiver {
  public:
    std::vector<engine::Node*> arrGun1;  // gun points; every shot starts at arrGun1[0]
    static inline engine::InstanceSlot<PlayerController> Instance;
    Bullet5* bullet5 = nullptr;  // the particle gun, active only while it is the held weapon
    engine::SpriteView* spriteRender = nullptr;
    engine::UiButton* btnRocket = nullptr;
    engine::UiButton* btnPause = nullptr;
    engine::Node* goSafe = nullptr;  // the shield picture
    engine::Collider2D* collider = nullptr;
    static inline engine::Static<bool> isDie{false};  // dead, or not yet released by the loading screen
    float dxDie = 0;
    float dyInit = -8.0f;
    engine::Vec3 deltaPos{};              // from the finger to the ship, taken when a touch begins
    engine::Node* goRocket = nullptr;     // bomb template
    engine::Node* trContent = nullptr;    // parent of the bombs
    engine::Node* trRocket = nullptr;     // where the bomb button goes
    std::vector<engine::Particles*> eff;  // played while the ship lives
    engine::Particles* effDie = nullptr;
    engine::Particles* effBullet = nullptr;  // played when a weapon pickup is collected
    bool isMaxBullet = false;
    engine::Node* laser = nullptr;          // active only while the laser is the held weapon
    engine::Particles* gunFlash = nullptr;  // one flash at the gun per volley

    // Keyboard steering, world units per second of real time (so slow motion does not slow the hand).
    static constexpr float kKeySpeed = 6.0f;
    // A press this close to the bomb marker or the pause button is meant for the button, not the ship.
    static constexpr float kButtonReach = 0.5f;
    static constexpr float kSlowMotion = 0.4f;

    // Seconds between volleys for a held weapon kind.
    static float FireInterval(TypeBullet kind);

    // Places the ship for a new start or a continue: entry from below, weapon re-armed, session in PLAY.
    void OnInit();
    // After a weapon event: re-arms, or in maximum fire only extends the window by 5 s.
    void SetBullet();
    void SetBullet2();
    void FireBullet();
    void CancelMaxBullet();
    void OnHit() override;
    void ClickRocket();
    Rocket& InstanceRocket();
    void SetButtonRocket(bool isShow);
    // The released state (slow motion, bomb and pause buttons shown) unless a finger rests on the ship: how
    // every entry into a level, every restart, continue and resume begins.
    void EnterReleased();
    // The bomb and pause buttons go while a result panel covers the field.
    void HidePlayButtons();
    bool IsHeld() const { return held_; }
    // The lowest the ship may be taken: the rectangle's floor, raised while an ad banner covers the bottom
    // of the screen so that the bomb button under the ship stays above the ad.
    float FloorY() const;

    // The press on the ship and its release (the engine's pointer routing, or space on the keyboard).
    void OnPointerPress(engine::Vec2 worldPoint) override;
    void OnPointerRelease(engine::Vec2 worldPoint) override;
    void OnCollisionBegin(engine::Collider2D& other) override;

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    // The rectangle the ship is kept in: the whole ship (0.9 wide) and the bomb button under it (0.88 wide,
    // 0.95 below the ship's centre) stay on the 7.2 x 12.8 screen (above the ad banner while one shows).
    float dMinX = -3.15f, dMinY = -5.0f, dMaxX = 3.15f, dMaxY = 5.5f;
    bool held_ = false;  // a finger (or the space key) rests on the ship

    void Press(engine::Vec2 worldPoint);
    void Release();
    void Steer();
    void SteerByKeys();
    void SetPositionClamped(engine::Vec3 p);
    engine::Sequence Shield();
    engine::Sequence Die();
};

}  // namespace game
