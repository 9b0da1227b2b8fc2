/*
 * Runs the player's ship through entry, steering, firing and death. The global play state, isDie
 * and the shield node together decide whether it can fire or be hit. Pressing and releasing also
 * drive time: a press runs the game at full speed, letting go slows it down and brings up the
 * buttons. Weapon changes end in one arming routine that selects the laser, the gun or the volley
 * timer. Each activation starts the shield, and a hit that counts starts the death sequence, which
 * ends in game over with the node hidden.
 */
#include "game/player/PlayerController.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/Time.h"
#include "engine/flow/Tween.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/ads/ManagerAds.h"
#include "game/core/Layers.h"
#include "game/core/SoundManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/player/Bullet5.h"
#include "game/player/BulletManager.h"
#include "game/player/Damage.h"
#include "game/player/Rocket.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kEntryY = -4.0f;
constexpr float kEntryTime = 2.0f;
constexpr float kRamDamage = 50.0f;
constexpr int kDeathSound = 0;

TypeBullet HeldKind() {
    return GamePlayManager::Instance ? GamePlayManager::Instance->typeBullet : TypeBullet::Bullet1;
}

bool Playing() {
    return GamePlayManager::state == StateGame::PLAY;
}

bool LoadingShown() {
    const GamePlay* gp = GamePlay::Instance;
    return gp && gp->loadingManager && gp->loadingManager->node().activeInHierarchy();
}

}  // namespace

float PlayerController::FireInterval(TypeBullet kind) {
    switch (kind) {
        case TypeBullet::Bullet1:
            return 0.12f;
        case TypeBullet::Bullet2:
            return 0.144f;
        case TypeBullet::Bullet3:
            return 0.096f;
        case TypeBullet::Bullet4:
            return 0.24f;
        default:
            return 0.48f;
    }
}

// ---- Lifecycle
// ---------------------------------------------------------------------------------------------

void PlayerController::OnCreate() {
    Instance.Set(this);
    collider = node().GetComponent<engine::Collider2D>();
    spriteRender = node().GetComponent<engine::SpriteView>();
    if (collider) collider->SetEnabled(true);
    if (spriteRender) spriteRender->enabled = true;
    isMaxBullet = false;
}

void PlayerController::OnDestroy() {
    Instance.Clear(this);
}

void PlayerController::OnActivate() {
    StartSequence(Shield());
}

// The ship waits for the loading screen to release it, with the game already in slow motion as after a lift.
void PlayerController::OnFirstFrame() {
    OnInit();
    // OnInit() has just armed the weapon, and isDie keeps the volleys back: FireBullet() returns
    // while it is set. In play, Release() below then shows the pause button but not the bomb
    // button.
    isDie = true;
    SetButtonRocket(false);
    if (btnPause) btnPause->node().SetActive(true);
    Release();
}

// Undoes what Die() left behind: collider and picture come back, the effects restart, and a hidden
// node is activated, which starts a new shield. Placing the ship at dyInit before the tween makes
// it glide in from there.
void PlayerController::OnInit() {
    if (GamePlayManager::Instance) GamePlayManager::Instance->ChangeState(StateGame::PLAY);
    if (collider) collider->SetEnabled(true);
    if (spriteRender) spriteRender->enabled = true;
    for (engine::Particles* e : eff)
        if (e) e->Play();
    if (effDie) effDie->node().SetActive(false);
    node().SetActive(true);
    node().SetPosition({0, dyInit, 0});
    engine::Tweens::MoveY(node(), kEntryY, kEntryTime);
    SetBullet2();
}

// Shielded for a while after every activation: hits are ignored and the collider lets everything through.
engine::Sequence PlayerController::Shield() {
    isDie = false;
    if (goSafe) goSafe->SetActive(true);
    if (collider) collider->SetTrigger(true);
    // The shield lasts at least 1 + 4 = 5 s; a loading screen still up after the first second
    // holds the last four back until it goes.
    co_await engine::Wait(1);
    co_await engine::WaitUntil([] { return !LoadingShown(); });
    co_await engine::Wait(4);
    if (goSafe) goSafe->SetActive(false);
    if (collider) collider->SetTrigger(false);
}

// ---- Weapons
// -----------------------------------------------------------------------------------------------

void PlayerController::SetBullet() {
    if (isMaxBullet) {
        // The maximum-fire window runs 5 s from the last weapon event; nothing else changes meanwhile.
        CancelInvoke("CancelMaxBullet");
        // Restarting the timer extends the window: an event 3 s into it moves the end from 5 s to
        // 8 s after the start.
        Invoke("CancelMaxBullet", 5, [this] { CancelMaxBullet(); });
        return;
    }
    CancelInvoke("FireBullet");
    SetBullet2();
}

// At most one way of firing is left on: the laser's node, the gun's node or the volley timer. The
// old timer is cancelled before the choice, since it would otherwise go on ticking at the previous
// kind's interval.
void PlayerController::SetBullet2() {
    CancelInvoke("FireBullet");
    const TypeBullet kind = HeldKind();
    engine::Node* gun = bullet5 ? &bullet5->node() : nullptr;
    if (kind == TypeBullet::BulletLaser) {
        if (laser) laser->SetActive(true);
        if (gun) gun->SetActive(false);
        return;
    }
    if (laser) laser->SetActive(false);
    if (kind == TypeBullet::Bullet5) {
        if (gun) gun->SetActive(true);
        return;
    }
    if (gun) gun->SetActive(false);
    InvokeEvery("FireBullet", 0, FireInterval(kind), [this] { FireBullet(); });
}

// Weapons taken during the window changed the held kind without arming it; the window's end arms it.
void PlayerController::CancelMaxBullet() {
    isMaxBullet = false;
    // A dead ship is not armed here, as that could light the laser Die() switched off; OnInit()
    // arms it later.
    if (!isDie) SetBullet2();
}

void PlayerController::FireBullet() {
    if (isDie || !Playing() || !BulletManager::Instance) return;
    BulletManager::Instance->AddBullet();
    const TypeBullet kind = HeldKind();
    // The timer may outlive its kind: a laser picked up in the maximum-fire window leaves it
    // ticking until the window ends, and such ticks must not flash the gun.
    if (gunFlash && kind != TypeBullet::BulletLaser && kind != TypeBullet::Bullet5) gunFlash->Emit(1);
}

// ---- Bomb and buttons
// --------------------------------------------------------------------------------------

void PlayerController::ClickRocket() {
    GamePlayManager* session = GamePlayManager::Instance;
    if (!session || session->rocket < 1) return;
    session->SetRocket(-1);
    InstanceRocket().Init();
}

Rocket& PlayerController::InstanceRocket() {
    engine::Node& copy = engine::Node::Instantiate(*goRocket, trContent);
    copy.SetPosition(node().position());
    copy.SetLocalScale({1, 1, 1});
    return *copy.GetComponent<Rocket>();
}

void PlayerController::SetButtonRocket(bool isShow) {
    if (!Playing()) return;
    if (btnRocket) {
        btnRocket->node().SetActive(isShow && !isDie);
        // With no bombs left the button still shows but cannot be pressed.
        btnRocket->interactable = GamePlayManager::Instance && GamePlayManager::Instance->rocket > 0;
        if (trRocket) btnRocket->node().SetPosition(trRocket->position());
    }
    if (btnPause) btnPause->node().SetActive(isShow);
}

void PlayerController::EnterReleased() {
    if (!held_) Release();
}

void PlayerController::HidePlayButtons() {
    if (btnRocket) btnRocket->node().SetActive(false);
    if (btnPause) btnPause->node().SetActive(false);
}

// ---- Input
// -------------------------------------------------------------------------------------------------

void PlayerController::OnPointerPress(Vec2 worldPoint) {
    Press(worldPoint);
}

void PlayerController::OnPointerRelease(Vec2) {
    Release();
}

void PlayerController::Press(Vec2 p) {
    if (!Playing()) {
        engine::Log::Message(std::string(Name(GamePlayManager::state)));
        return;
    }
    const bool nearRocket = trRocket && Vec2::Distance(p, trRocket->position().xy()) <= kButtonReach;
    const bool nearPause = btnPause && Vec2::Distance(p, btnPause->node().position().xy()) <= kButtonReach;
    // A press on a button must not count as taking the ship: it would restore full speed and hide
    // the buttons before the finger lifts.
    if (nearRocket || nearPause) return;
    held_ = true;
    engine::Tweens::Kill(node());  // ends the entry glide: the player has the ship now
    engine::Time::SetTimeScale(1);
    SetButtonRocket(false);
}

void PlayerController::Release() {
    // Cleared even outside play, so that EnterReleased() does not take a finger lifted on another
    // screen as still held.
    held_ = false;
    if (!Playing()) return;
    engine::Time::SetTimeScale(kSlowMotion);
    SetButtonRocket(true);
}

void PlayerController::OnFrame() {
    using engine::Input;
    using engine::Key;
    if (Input::KeyPressed(Key::Space)) Press(node().position().xy());
    if (Input::KeyReleased(Key::Space)) Release();
    if (!Playing()) return;
    // B (a gamepad's B button) is the bomb button for hands off the screen: it works while that button shows.
    if (Input::KeyPressed(Key::B) && !isDie && btnRocket && btnRocket->node().activeInHierarchy() &&
        btnRocket->interactable)
        ClickRocket();
    SteerByKeys();
    Steer();
}

float PlayerController::FloorY() const {
    const std::optional<float> bannerTop = ManagerAds::Ins ? ManagerAds::Ins->BannerTop() : std::nullopt;
    if (!bannerTop || !btnRocket || !trRocket) return dMinY;
    // How far the bomb button's lower edge hangs below the ship's centre.
    const auto* rect = btnRocket->node().GetComponent<engine::UiRect>();
    // An anchor 0.5 below the ship with the button's edge 0.3 below the anchor gives 0.8; with the
    // banner's top at -5 the floor is then -5 + 0.8 + 0.04 = -4.16, unless dMinY is higher.
    const float below = node().position().y - trRocket->position().y +
                        (rect ? -rect->Min().y * engine::Canvas::kWorldPerUnit : 0.0f);
    constexpr float kGap = 0.04f;  // a thin line of sky between the button and the ad
    // Capping at dMaxY keeps the bounds in order for std::clamp in SetPositionClamped(), which
    // needs the lower one not to exceed the upper.
    return std::min(dMaxY, std::max(dMinY, *bannerTop + below + kGap));
}

void PlayerController::SetPositionClamped(Vec3 p) {
    node().SetPosition({std::clamp(p.x, dMinX, dMaxX), std::clamp(p.y, FloorY(), dMaxY), 0});
}

// The ship keeps the offset it had from the finger when the touch began, so a drag anywhere moves it without
// a jump.
void PlayerController::Steer() {
    using engine::TouchPhase;
    if (engine::Input::TouchCount() == 0) return;
    const engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    const engine::Touch& t = engine::Input::GetTouch(0);
    const Vec3 w = cam->ScreenToWorld(t.position);
    const Vec3 ship = node().position();
    // With the ship at (0, -4) and the finger landing at (1, -3), deltaPos is (-1, -1); a drag to
    // (2, -2) puts the ship at (1, -3). The offset stays as it is when the ship is stopped at an
    // edge.
    if (t.phase == TouchPhase::Began)
        deltaPos = {ship.x - w.x, ship.y - w.y, 0};
    else if (t.phase == TouchPhase::Moved)
        SetPositionClamped({deltaPos.x + w.x, deltaPos.y + w.y, 0});
}

void PlayerController::SteerByKeys() {
    using engine::Input;
    using engine::Key;
    Vec2 dir{};
    if (Input::KeyHeld(Key::A)) dir.x -= 1;
    if (Input::KeyHeld(Key::D)) dir.x += 1;
    if (Input::KeyHeld(Key::W)) dir.y += 1;
    if (Input::KeyHeld(Key::S)) dir.y -= 1;
    // Opposite keys cancel out, and returning here keeps a zero vector away from Normalized().
    if (dir.x == 0 && dir.y == 0) return;
    engine::Tweens::Kill(node());  // the keys take over from the entry glide
    // Normalizing makes a diagonal as fast as a straight move, about 0.71 on each axis. Unscaled
    // time keeps the keys' speed the same in slow motion.
    const Vec2 step = dir.Normalized() * (kKeySpeed * engine::Time::UnscaledDeltaTime());
    SetPositionClamped(node().position() + Vec3(step));
}

// ---- Hits and death
// ----------------------------------------------------------------------------------------

// Ramming an enemy hurts it badly and kills the ship (while the shield is up the collider is a trigger, so no
// solid collision begins).
void PlayerController::OnCollisionBegin(engine::Collider2D& other) {
    engine::Node& h = damage::HitNode(other);
    if (!h.CompareTag(tags::kEnemy)) return;
    engine::Send(h.parent(), &HitReceiver::OnHit, kRamDamage);
    OnHit();
}

void PlayerController::OnHit() {
    if (isDie || (goSafe && goSafe->activeSelf()) || !Playing()) return;
    if (GamePlayManager::Instance && GamePlayManager::Instance->IsWon()) return;  // the level is already won
    if (GamePlayManager::Instance) GamePlayManager::Instance->SetHealth(-1);
    engine::Time::SetTimeScale(1);
    dxDie = node().position().x;
    if (btnRocket) btnRocket->node().SetActive(false);
    // Set before the sequence starts, so that another hit in the same frame costs no more health.
    isDie = true;
    StartSequence(Die());
}

engine::Sequence PlayerController::Die() {
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundPlayer(kDeathSound);
    isDie = true;
    // isDie already stops the volleys, but the laser is a node of its own and has to be switched
    // off.
    if (laser) laser->SetActive(false);
    if (collider) collider->SetEnabled(false);
    if (spriteRender) spriteRender->enabled = false;
    for (engine::Particles* e : eff)
        if (e) e->Stop();
    if (effDie) {
        effDie->node().SetActive(true);
        effDie->Play();
    }
    co_await engine::Wait(1);
    if (GamePlayManager::Instance) GamePlayManager::Instance->ChangeState(StateGame::GAMEOVER);
    node().SetActive(false);
    // Moving the ship after hiding it keeps the jump out of sight; OnInit() later sets x back to
    // 0.
    node().SetPosition({dxDie, dyInit, 0});
}

}  // namespace game
