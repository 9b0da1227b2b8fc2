/*
 * Flies and recycles projectiles that are hidden rather than destroyed. Init wakes one, takes its
 * picture from the current weapon kind and places it at the gun; OnFrame then moves it until it
 * leaves the top, touches the wall or hits an enemy. The functions in shots hold no state of their
 * own, so Bullet4 uses them too.
 */
#include "game/player/Bullet.h"

#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/Layers.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/player/Damage.h"
#include "game/player/PlayerController.h"

namespace game {

namespace shots {

engine::Vec3 GunPoint() {
    const PlayerController* ship = PlayerController::Instance;
    if (!ship || ship->arrGun1.empty() || !ship->arrGun1[0]) return {};
    return ship->arrGun1[0]->position();
}

void Fly(engine::Node& n, float speed) {
    n.Translate({0, speed * engine::Time::DeltaTime(), 0}, true);
    // Past the top of the screen (6.4) with room for the longest shot.
    if (n.position().y > 8) Extensions::HideObject(n);
}

void ListenForDisable(engine::Component& owner) {
    EventDispatcher::Instance().RegisterListener(
        EventID::Disable, &owner, [&owner](const Payload&) { Extensions::HideObject(owner.node()); });
}

void StopListening(const engine::Component& owner) {
    // Existing() may return null, in which case there is nothing to unregister. The listener holds
    // a reference to its owner, so it has to go before the owner does.
    if (auto* bus = EventDispatcher::Existing()) bus->RemoveListener(EventID::Disable, &owner);
}

void Touch(engine::Node& shot, const engine::Collider2D& other, float damage, int sound) {
    engine::Node& touched = other.node();
    if (touched.CompareTag(tags::kBulletManager)) {
        Extensions::HideObject(shot);
        return;
    }
    // Contacts with other tags leave the shot flying.
    if (!touched.CompareTag(tags::kEnemy)) return;
    damage::HitEnemy(touched, damage, sound);
    shot.SetAsFirstSibling();
    shot.SetActive(false);
}

}  // namespace shots

void Bullet::OnCreate() {
    _spriteRender = node().GetComponent<engine::SpriteView>();
    shots::ListenForDisable(*this);
}

void Bullet::OnDestroy() {
    shots::StopListening(*this);
}

void Bullet::Init(float prDamage, float prSpeed, engine::Vec3 pos, float rot, float /*scale*/) {
    node().SetActive(true);
    idBullet = GamePlayManager::Instance ? GamePlayManager::Instance->typeBullet : TypeBullet::Bullet1;
    const auto pic = static_cast<size_t>(idBullet);
    // A kind without a picture keeps the sprite from the previous shot.
    if (_spriteRender && pic < arrSprite.size() && arrSprite[pic]) _spriteRender->sprite = arrSprite[pic];
    node().SetPosition(shots::GunPoint() + pos);
    node().SetLocalRotation(rot);
    speed = prSpeed * 1.5f;
    // The power multiplier is read at firing time and stays fixed for the flight: an argument of
    // 10 with a multiplier of 1.2 gives 6 per hit.
    damage = prDamage * 0.5f * damage::ValuePower();
}

void Bullet::OnFrame() {
    shots::Fly(node(), speed);
}

void Bullet::OnTriggerBegin(engine::Collider2D& other) {
    shots::Touch(node(), other, damage, static_cast<int>(idBullet));
}

}  // namespace game
