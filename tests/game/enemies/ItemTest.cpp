// Pickups: the two contact tables with the ship, the "Safe" tag, the floor, the ship not yet released, the
// bomb's box and the slanted kind-9 shot.
#include <cmath>
#include <optional>

#include "engine/core/Time.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::testing {
namespace {

struct ContactCase {
    TypeItem kind;
    int score, mana;  // gained
    bool shipHit;
    bool weapon;
};

class ItemTest : public EnemyFixture {
  protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // Weapon pickups are observed through the event they post, not through the ship. A payload
        // that holds no TypeBullet is ignored and leaves weapon as it was.
        EventDispatcher::Instance().RegisterListener(EventID::Bullet, this, [this](const Payload& p) {
            if (const auto* t = std::get_if<TypeBullet>(&p)) weapon = *t;
        });
    }
    // Score, and mana counted with the rockets it turned into (every 25 mana make one).
    int Score() const { return session_->score; }
    // Starting from zero, 70 mana ends as 20 mana and 2 rockets, and 20 + 25 * 2 = 70, so a gain
    // reads correctly even when it crosses a conversion.
    int Mana() const { return session_->mana + 25 * session_->rocket; }

    // The weapon last announced. ExpectContact empties it before dropping, so an empty value
    // afterwards means that this contact announced none.
    std::optional<TypeBullet> weapon;

    // The pickup is dropped onto the ship and touches it on the next physics step.
    void ExpectContact(const ContactCase& c, bool solid) {
        SCOPED_TRACE(std::string(Name(c.kind)) + (solid ? " by collision" : " by trigger"));
        // The ship's flag selects the contact table. A solid contact also needs the pickup's own
        // trigger flag off, which is done below; in the trigger run the pickup keeps the flag it
        // came with.
        shipCollider_->SetTrigger(!solid);
        const int score = Score(), mana = Mana(), hits = ship_->hits;
        weapon.reset();
        const engine::Vec3 at = ship_->node().position();
        // Every kind is launched carrying Bullet3, yet only the rows marked weapon may announce
        // it, which shows that the other kinds ignore their bullet type.
        Item& item = Drop(c.kind, at, TypeBullet::Bullet3);
        if (auto* col = item.node().GetComponent<engine::Collider2D>())
            col->SetTrigger(!solid && col->isTrigger);
        Frames(2);
        EXPECT_FALSE(item.node().activeSelf()) << "a touched pickup is removed";
        EXPECT_EQ(Score() - score, c.score);
        EXPECT_EQ(Mana() - mana, c.mana);
        EXPECT_EQ(ship_->hits - hits, c.shipHit ? 1 : 0);
        EXPECT_EQ(weapon.has_value(), c.weapon);
        if (c.weapon) {
            EXPECT_EQ(*weapon, TypeBullet::Bullet3);
        }
    }
};

// The tables differ in five kinds: by collision Gold gives 15 instead of 20, both ThitGa kinds 5
// points instead of 50, Hamberger no mana instead of 70, and BulletEnemy9 does not hit the ship.
// The pickup is removed in either table, even when it gives nothing.
TEST_F(ItemTest, TheTriggerAndTheCollisionTablesDiffer) {
    const ContactCase trigger[] = {
        {TypeItem::Gold, 20, 0, false, false},      {TypeItem::Silver, 10, 0, false, false},
        {TypeItem::DuiGa, 30, 1, false, false},     {TypeItem::ThitGa1, 50, 5, false, false},
        {TypeItem::ThitGa2, 50, 5, false, false},   {TypeItem::Hamberger, 0, 70, false, false},
        {TypeItem::BonusBullet, 0, 0, false, true}, {TypeItem::Trung, 0, 0, true, false},
        {TypeItem::Shit, 0, 0, true, false},        {TypeItem::BulletEnemy9, 0, 0, true, false},
    };
    const ContactCase solid[] = {
        {TypeItem::Gold, 15, 0, false, false},      {TypeItem::Silver, 10, 0, false, false},
        {TypeItem::DuiGa, 30, 1, false, false},     {TypeItem::ThitGa1, 5, 5, false, false},
        {TypeItem::ThitGa2, 5, 5, false, false},    {TypeItem::Hamberger, 0, 0, false, false},
        {TypeItem::BonusBullet, 0, 0, false, true}, {TypeItem::Trung, 0, 0, true, false},
        {TypeItem::Shit, 0, 0, true, false},        {TypeItem::BulletEnemy9, 0, 0, false, false},
    };
    for (const ContactCase& c : trigger) ExpectContact(c, false);
    for (const ContactCase& c : solid) ExpectContact(c, true);
}

TEST_F(ItemTest, ANodeTaggedSafeTakesPickupsAndGivesOnlyWeapons) {
    engine::Node& safe = scene().CreateRoot("SafeSpot");
    safe.SetTag(tags::kSafe);
    safe.SetPosition({2, 0, 0});
    auto& zone = safe.AddComponent<engine::Collider2D>();
    zone.size = {1, 1};
    zone.isTrigger = true;
    // Moved well away from the zone at (2, 0), so the removals and the weapon can only come from
    // the safe spot.
    ship_->node().SetPosition({-3, 3, 0});

    Item& bonus = Drop(TypeItem::BonusBullet, {2, 0, 0}, TypeBullet::BulletLaser);
    Item& coin = Drop(TypeItem::Gold, {2, 0.1f, 0});
    const int score = Score();
    Frames(2);
    EXPECT_FALSE(bonus.node().activeSelf());
    EXPECT_FALSE(coin.node().activeSelf());
    ASSERT_TRUE(weapon.has_value());
    EXPECT_EQ(*weapon, TypeBullet::BulletLaser);
    EXPECT_EQ(Score(), score) << "a coin lost to a safe spot scores nothing";
}

TEST_F(ItemTest, AScatterPickupBouncesOnTheFloorRestsThenVanishes) {
    ship_->node().SetPosition({-3, 3, 0});
    Item& coin = Drop(TypeItem::Silver, {0.5f, -5.5f, 0});
    ASSERT_NE(coin.rigid2D, nullptr);
    EXPECT_TRUE(coin.rigid2D->IsSimulated());
    // Frame numbers, not seconds: landed is the first frame seen below y = -6.1, gone the first on
    // which the pickup is inactive.
    std::optional<int> landed, gone;
    float lowest = 100;
    // Gives up after 1200 frames, twenty seconds at sixty a second, so a coin that never rests
    // fails the asserts below instead of hanging the test.
    for (int f = 0; f < 60 * 20 && !gone; ++f) {
        Frames(1);
        // Checked before the position is read, so that lowest covers just the time the coin was in
        // play.
        if (!coin.node().activeSelf()) {
            gone = f;
            break;
        }
        const float y = coin.node().position().y;
        lowest = std::min(lowest, y);
        if (!landed && y < -6.1f) landed = f;
    }
    ASSERT_TRUE(landed.has_value()) << "it falls to the floor";
    ASSERT_TRUE(gone.has_value()) << "it vanishes once it rests";
    EXPECT_GT(*gone - *landed, 20) << "it bounces and settles before it goes";
    EXPECT_GT(lowest, -6.4f - 0.05f) << "the floor holds it inside the field";
    // A removed pickup moves to the front of its siblings, where the pool looks for one to reuse.
    EXPECT_EQ(coin.node().SiblingIndex(), 0);
}

TEST_F(ItemTest, AHamburgerStaysWhereItWasPlaced) {
    Item& burger = Drop(TypeItem::Hamberger, {1, 2, 0});
    Seconds(3);
    EXPECT_TRUE(burger.node().activeSelf());
    // Compared exactly: three seconds of frames must not shift it at all, so neither gravity nor a
    // launch speed may act on this kind.
    EXPECT_EQ(burger.node().position(), (engine::Vec3{1, 2, 0}));
}

TEST_F(ItemTest, AnEggPassesAShipThatIsNotYetReleased) {
    // This flag alone makes the ship untouchable here; its collider stays in place, straight under
    // the egg.
    PlayerController::isDie = true;
    Item& egg = Drop(TypeItem::Trung, {0, -3.2f, 0});
    Seconds(0.25f);
    EXPECT_TRUE(egg.node().activeSelf());
    // The egg starts at -3.2 and must be below -4.5 after a quarter of a second, so it has gone
    // through the ship at -4 and has not come to rest on it.
    EXPECT_LT(egg.node().position().y, ship_->node().position().y - 0.5f) << "it keeps falling through";
    EXPECT_EQ(ship_->hits, 0);
    Seconds(1);
    EXPECT_FALSE(egg.node().activeSelf()) << "the floor takes it";
    EXPECT_EQ(ship_->hits, 0);
}

// The box includes its edges, unlike the strict bounds for hits on enemies: a drop at exactly
// (3.6, 6.4) is removed, while x = 3.7 or y = 6.5 is spared. Gold, food and weapon pickups stay
// even well inside it.
TEST_F(ItemTest, TheBombClearsHarmfulDropsInsideItsBoxOnly) {
    struct BombCase {
        TypeItem kind;
        engine::Vec3 at;
        bool removed;
    };
    const BombCase cases[] = {
        {TypeItem::Trung, {3.6f, 6.4f, 0}, true},  {TypeItem::Shit, {-3.6f, -6.4f, 0}, true},
        {TypeItem::BulletEnemy9, {0, 0, 0}, true}, {TypeItem::Trung, {3.7f, 0, 0}, false},
        {TypeItem::Shit, {0, 6.5f, 0}, false},     {TypeItem::Gold, {0, 0, 0}, false},
        {TypeItem::Hamberger, {1, 1, 0}, false},   {TypeItem::BonusBullet, {-1, 1, 0}, false},
    };
    ship_->node().SetPosition({-3, -6, 0});
    std::vector<Item*> items;
    for (const BombCase& c : cases) items.push_back(&Drop(c.kind, c.at));
    Frames(1);  // pickups listen from their first frame on
    std::vector<int> order;
    for (size_t i = 0; i < items.size(); ++i) {
        // The frame just run let falling pickups move, so they are put back on the exact
        // coordinates; otherwise the edge cases would no longer test the edge.
        items[i]->node().SetPosition(cases[i].at);
        order.push_back(items[i]->node().SiblingIndex());
    }
    EventDispatcher::Instance().PostEvent(EventID::BulletEnemy);
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(std::string(Name(cases[i].kind)) + " at " + std::to_string(cases[i].at.x) + ", " +
                     std::to_string(cases[i].at.y));
        EXPECT_EQ(!items[i]->node().activeSelf(), cases[i].removed);
        // Pickups that land or are touched go to the front, but the bomb must not reorder
        // siblings.
        EXPECT_EQ(items[i]->node().SiblingIndex(), order[i]) << "the bomb leaves them in their places";
    }
}

TEST_F(ItemTest, TheKindNineShotFliesSlantedInItsOwnFrame) {
    for (TypeBullet side : {TypeBullet::Bullet1, TypeBullet::Bullet2}) {
        SCOPED_TRACE(std::string(Name(side)));
        Item& shot = Drop(TypeItem::BulletEnemy9, {0, 0, 0}, side);
        const engine::Vec3 arrow =
            (side == TypeBullet::Bullet1 ? engine::Vec3{1, -2, 0} : engine::Vec3{-1, -2, 0}).Normalized();
        EXPECT_NEAR(shot.arrow.x, arrow.x, 1e-5);
        EXPECT_NEAR(shot.arrow.y, arrow.y, 1e-5);
        // For Bullet1 the arrow is (0.447, -0.894). Its reverse points at 116.57 degrees, and
        // minus 90 that gives a rotation of 26.57; Bullet2 mirrors this to -26.57.
        const float rotation = std::atan2(0 - arrow.y, 0 - arrow.x) * engine::kRad2Deg - 90;
        EXPECT_NEAR(shot.node().rotation(), rotation, 1e-3);
        EXPECT_FLOAT_EQ(shot.speed, 6);
        Frames(1);
        const float r = rotation * engine::kDeg2Rad;
        // The shot moves along its arrow in its own rotated frame, so the arrow is turned once
        // more by the rotation. For Bullet1 this gives (0.8, -0.6) in the world, flatter than the
        // arrow itself.
        const engine::Vec3 world{arrow.x * std::cos(r) - arrow.y * std::sin(r),
                                 arrow.x * std::sin(r) + arrow.y * std::cos(r), 0};
        const engine::Vec3 moved = shot.node().position();
        EXPECT_NEAR(moved.x, world.x * 6 * engine::Time::DeltaTime(), 1e-4);
        EXPECT_NEAR(moved.y, world.y * 6 * engine::Time::DeltaTime(), 1e-4);
        shot.Disable();
    }
}

TEST_F(ItemTest, AWeaponPickupCarryingNothingRemovesItself) {
    // Init removes the pickup within the call when its type is None, so it is already inactive
    // before any frame runs.
    Item& none = Drop(TypeItem::BonusBullet, {0, 2, 0}, TypeBullet::None);
    EXPECT_FALSE(none.node().activeSelf());
    Item& laser = Drop(TypeItem::BonusBullet, {0, 2, 0}, TypeBullet::BulletLaser);
    EXPECT_TRUE(laser.node().activeSelf());
    const auto* view = laser.node().GetComponent<engine::SpriteView>();
    // The glow sits on the first child and has to change along with the pickup's own sprite.
    const auto* glow = laser.node().child(0).GetComponent<engine::SpriteView>();
    ASSERT_TRUE(view && glow);
    EXPECT_EQ(view->sprite->logicalPath(), "sprites/game/wp_laser");
    EXPECT_EQ(glow->sprite->logicalPath(), "sprites/game/glow_laser");
    EXPECT_FLOAT_EQ(laser.speed, 5);
}

// Coins and food that bounced past the ends of the floor used to fall for ever.
TEST_F(ItemTest, APickupBelowTheScreenGoesBackToItsPool) {
    const struct {
        TypeItem kind;
        engine::Vec3 at;
    } cases[] = {
        {TypeItem::Gold, {4.5f, -6.8f, 0}},  // thrown past the floor's end, falling under gravity
        {TypeItem::ThitGa1, {-4.5f, -6.8f, 0}},
        {TypeItem::Trung, {4.2f, -6.8f, 0}},  // straight down, beside the floor
        {TypeItem::BulletEnemy9, {4.2f, -6.8f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.kind));
        Item& item = Drop(c.kind, c.at);
        Seconds(1);
        EXPECT_FALSE(item.node().activeSelf());
        EXPECT_EQ(item.node().SiblingIndex(), 0) << "first among its siblings, ready for reuse";
    }
    // The counter-case: y = -6.5 is already past the field's edge at -6.4, but it is still
    // visible, so recycling has to start lower than that.
    Item& coin = Drop(TypeItem::Gold, {0, -6.5f, 0});
    Frames(1);
    EXPECT_TRUE(coin.node().activeSelf()) << "a pickup still on screen stays";
}

}  // namespace
}  // namespace game::testing
