#pragma once
// The projectile of the three plain weapon kinds (Bullet1, Bullet2, Bullet3): flies straight along its own up
// direction, hurts the first enemy it touches and goes back to the front of its holder for reuse.
//
// Template: a SpriteView, a driven Dynamic Body2D and a trigger Collider2D on the projectile's own node,
// stored inactive; BulletManager gathers copies and fires them with Init.
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteView.h"
#include "game/core/Types.h"

namespace game {

class Bullet : public engine::Behaviour<Bullet> {
  public:
    std::vector<engine::SpriteRef> arrSprite;   // picture per weapon kind; entries 0 to 2 are used
    float speed = 3;                            // units per second
    float damage = 2;                           // delivered per hit
    TypeBullet idBullet = TypeBullet::Bullet1;  // the weapon kind when it was fired
    engine::SpriteView* _spriteRender = nullptr;

    // Fires the projectile from the gun point plus `pos`, turned by `rot` degrees. `scale` is not used.
    void Init(float prDamage, float prSpeed, engine::Vec3 pos, float rot, float scale);

    void OnTriggerBegin(engine::Collider2D& other) override;

  protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;
};

// The flight and the reuse shared by both projectile kinds.
namespace shots {
// The world position of the ship's gun point, or the origin without a ship.
engine::Vec3 GunPoint();
// Moves `n` by `speed` seconds of flight along its up direction; hides it once it is above the screen.
void Fly(engine::Node& n, float speed);
// Hides `n` for reuse when `EventID::Disable` is posted; the listener stays for the projectile's whole life.
void ListenForDisable(engine::Component& owner);
void StopListening(const engine::Component& owner);
// A flying shot's trigger contact: the scene's wall tagged "BulletManager" hides it; an enemy takes the hit
// and the shot goes back, hidden, to the front of its holder.
void Touch(engine::Node& shot, const engine::Collider2D& other, float damage, int sound);
}  // namespace shots

}  // namespace game
