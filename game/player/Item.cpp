/*
 * Carries a pooled drop from its launch until a contact, an event or the bottom of the screen puts
 * it away. A launch clears the motion left from the previous use, then sets a new one by kind: a
 * speed that the frame update turns into movement, or a random throw left to the physics. Trigger
 * and solid contacts arrive through separate handlers that share the scoring and weapon helpers
 * and ignore a dead ship. Listeners added on the first frame let outside events hide the item.
 */
#include "game/player/Item.h"

#include <cmath>

#include "engine/core/Messages.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteView.h"
#include "game/core/Extensions.h"
#include "game/core/Layers.h"
#include "game/core/Messages.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/player/PlayerController.h"

namespace game {

using engine::Vec3;

namespace {

// A zero amount makes no call, so a pickup worth (0, 70) touches the mana alone. Without a session
// nothing is scored.
void AddScore(int32_t score, int32_t mana) {
    GamePlayManager* session = GamePlayManager::Instance;
    if (!session) return;
    if (score != 0) session->SetScore(score);
    if (mana != 0) session->SetMana(mana);
}

// A picture from one of the director's tables; a short table leaves the template's picture.
void SetPicture(engine::Node& n, const std::vector<engine::SpriteRef>& table, size_t index) {
    if (index >= table.size() || !table[index]) return;
    if (auto* view = n.GetComponent<engine::SpriteView>()) view->sprite = table[index];
}

}  // namespace

bool Item::IsHarmful(TypeItem t) {
    return kinds::Is(t, kinds::PickupRole::Harmful);
}

bool Item::IsScatter(TypeItem t) {
    return kinds::Is(t, kinds::PickupRole::Scatter);
}

bool Item::checkTypes(std::span<const TypeItem> types) const {
    for (TypeItem t : types)
        if (t == typeItem) return true;
    return false;
}

void Item::OnCreate() {
    listening_ = false;
}

// Registered once for the item's whole life, whether it is shown or hidden.
void Item::OnFirstFrame() {
    if (listening_) return;
    listening_ = true;
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::BulletEnemy, this, [this](const Payload& p) { Callback(p); });
    bus.RegisterListener(EventID::Disable, this, [this](const Payload&) { node().SetActive(false); });
}

// The listeners capture this item, so they must go before it does. An item destroyed before its
// first frame registered none and has nothing to remove.
void Item::OnDestroy() {
    if (!listening_) return;
    if (auto* bus = EventDispatcher::Existing()) {
        bus->RemoveListener(EventID::BulletEnemy, this);
        bus->RemoveListener(EventID::Disable, this);
    }
}

// typeItem must already be right when this is called, since it picks the body settings, the
// picture and the motion.
void Item::Init(Vec3 pos, TypeBullet type) {
    arrow = {0, -1, 0};
    typeBullet = type;
    speed = 0;
    node().SetPosition(pos);
    rigid2D = node().GetComponent<engine::Body2D>();
    const bool scatter = IsScatter(typeItem);
    if (rigid2D) {
        rigid2D->SetType(engine::BodyType::Dynamic);
        rigid2D->SetGravityScale(0);
        // Coins and food are thrown and fall under gravity; everything else the item moves itself.
        rigid2D->SetDriven(!scatter);
        // A reused body may still carry its last flight; clearing it before the switch lets a
        // throw start from rest.
        rigid2D->SetVelocity({0, 0});
        rigid2D->SetAngularVelocity(0);
    }
    const EnemyManager* director = EnemyManager::Instance;
    if (typeItem == TypeItem::BonusBullet) {
        if (type == TypeBullet::None) {
            // A weapon pickup without a weapon is hidden again before it gets a picture or a
            // speed.
            node().SetActive(false);
            return;
        }
        if (director) {
            const auto index = static_cast<size_t>(type);
            if (node().childCount() > 0) SetPicture(node().child(0), director->spriteEffBullet, index);
            SetPicture(node(), director->spriteBullets, index);
        }
    }
    switch (typeItem) {
        case TypeItem::Trung:
            if (director) SetPicture(node(), director->spriteItems, 0);
            speed = 9;
            break;
        case TypeItem::DuiGa:
        case TypeItem::Gold:
        case TypeItem::Silver:
        case TypeItem::ThitGa1:
        case TypeItem::ThitGa2: {
            const float gravity = engine::Random::Range(0.5f, 1.0f);
            const int a = engine::Random::RangeInclusive(-1, 1);
            const int b = engine::Random::RangeInclusive(0, 1);
            const int torque = engine::Random::Range(-20, 20);
            const int angle = engine::Random::Range(-180, 180);
            if (rigid2D) {
                rigid2D->SetGravityScale(gravity);
                // a is -1, 0 or 1 and b is 0 or 1, so the sideways speed is -3, 0 or 3 and the
                // upward speed 0 or 3; a = -1 with b = 1 gives (-3, 3).
                rigid2D->SetVelocity(engine::Vec2{static_cast<float>(a), static_cast<float>(b)} * 3);
                rigid2D->AddTorque(static_cast<float>(torque));
            }
            node().SetRotation(static_cast<float>(angle));
            break;
        }
        case TypeItem::Shit:
            speed = 7;
            break;
        case TypeItem::BonusBullet:
            speed = 5;
            break;
        case TypeItem::BulletEnemy9: {
            arrow = (typeBullet == TypeBullet::Bullet1 ? Vec3{1, -2, 0} : Vec3{-1, -2, 0}).Normalized();
            const Vec3 p = node().position();
            // The turn uses the angle of p minus arrow, so it varies with the starting point: for
            // Bullet1 arrow is about (0.45, -0.89), and from (0, 4) the angle is about 95.2
            // degrees, which less 90 leaves a turn of 5.2.
            node().SetRotation(std::atan2(p.y - arrow.y, p.x - arrow.x) * engine::kRad2Deg - 90);
            speed = 6;
            break;
        }
        case TypeItem::BulletSpace:
        case TypeItem::Hamberger:
            break;
    }
}

void Item::OnFrame() {
    // BulletSpace is neither moved nor checked against the bottom edge here; a contact or an event
    // has to put it away.
    if (typeItem == TypeItem::BulletSpace) return;
    if (speed != 0) node().Translate(arrow * (speed * engine::Time::DeltaTime()), true);
    // Whatever its path (a bounce past the end of the floor, a slanted shot), a pickup wholly below the
    // screen can never come back: back to the pool.
    if (node().position().y < kBelowScreen) Disable();
}

void Item::Disable() {
    Extensions::HideObject(node());
}

// ---- Contacts
// ----------------------------------------------------------------------------------------------

void Item::GiveWeapon(bool playEffect) {
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundPlayer(1);
    if (playEffect && PlayerController::Instance && PlayerController::Instance->effBullet)
        PlayerController::Instance->effBullet->Play();
    // The weapon is not changed here: the event carries the kind, and the switch is left to its
    // listeners.
    EventDispatcher::Instance().PostEvent(EventID::Bullet, typeBullet);
}

void Item::OnTouchShipTrigger(engine::Node& touched) {
    switch (typeItem) {
        case TypeItem::Trung:
        case TypeItem::Shit:
        case TypeItem::BulletSpace:
        case TypeItem::BulletEnemy9:
            engine::Send(touched, &ShipHitReceiver::OnHit);
            break;
        case TypeItem::DuiGa:
            AddScore(30, 1);
            break;
        case TypeItem::Gold:
            AddScore(20, 0);
            break;
        case TypeItem::Silver:
            AddScore(10, 0);
            break;
        case TypeItem::ThitGa1:
        case TypeItem::ThitGa2:
            AddScore(50, 5);
            break;
        case TypeItem::Hamberger:
            AddScore(0, 70);
            break;
        case TypeItem::BonusBullet:
            GiveWeapon(true);
            break;
    }
}

// Not the trigger table: a solid touch scores less for some kinds and does nothing for others.
void Item::OnTouchShipSolid(engine::Node& other) {
    // Gold pays 15 here against 20 by trigger, and ThitGa1 and ThitGa2 pay 5 points against 50,
    // with the same 5 mana. The kinds in the last case give nothing, yet the caller still puts the
    // item away.
    switch (typeItem) {
        case TypeItem::Trung:
        case TypeItem::Shit:
        case TypeItem::BulletSpace:
            engine::Send(other, &ShipHitReceiver::OnHit);
            break;
        case TypeItem::DuiGa:
            AddScore(30, 1);
            break;
        case TypeItem::Gold:
            AddScore(15, 0);
            break;
        case TypeItem::Silver:
            AddScore(10, 0);
            break;
        case TypeItem::ThitGa1:
        case TypeItem::ThitGa2:
            AddScore(5, 5);
            break;
        case TypeItem::BonusBullet:
            GiveWeapon(false);
            break;
        case TypeItem::BulletEnemy9:
        case TypeItem::Hamberger:
            break;
    }
}

void Item::OnTriggerBegin(engine::Collider2D& other) {
    engine::Node& touched = other.node();
    if (touched.CompareTag(tags::kPlayer)) {
        // For a dead ship the contact is dropped: the item stays active and continues on its way.
        if (PlayerController::isDie) return;
        OnTouchShipTrigger(touched);
        Disable();
    } else if (touched.CompareTag(tags::kSafe)) {
        // A node with this tag absorbs the item: a weapon pickup still takes effect, while the
        // other kinds vanish without score or harm.
        if (typeItem == TypeItem::BonusBullet) GiveWeapon(true);
        Disable();
    } else if (touched.CompareTag(tags::kFloor)) {
        if (IsScatter(typeItem))
            StartSequence(FloorSequence());
        else
            Disable();
    }
}

void Item::OnCollisionBegin(engine::Collider2D& other) {
    // The tag is read from the body's node here, while the trigger handler reads the collider's
    // own node.
    engine::Node& party = other.BodyNode();
    if (party.CompareTag(tags::kPlayer)) {
        if (PlayerController::isDie) return;
        OnTouchShipSolid(party);
        Disable();
    } else if (party.CompareTag(tags::kFloor)) {
        if (!IsScatter(typeItem))
            Disable();
        else if (node().activeInHierarchy())
            StartSequence(FloorSequence());
    }
}

// Bounces until the body comes to rest on the floor, then goes.
engine::Sequence Item::FloorSequence() {
    // Without a body the condition holds at the first check, so nothing is waited for.
    co_await engine::WaitUntil([this] {
        return !rigid2D || engine::ApproxEqual(rigid2D->velocity(), engine::Vec2{0, 0});
    });
    Disable();
}

void Item::Callback(const Payload&) {
    if (!IsHarmful(typeItem)) return;
    const Vec3 p = node().position();
    // Both bounds are inclusive: a drop at (1, 6.4) goes, while one at (1, 7) is still above the
    // field and stays.
    if (std::fabs(p.x) <= 3.6f && std::fabs(p.y) <= 6.4f) node().SetActive(false);
}

}  // namespace game
