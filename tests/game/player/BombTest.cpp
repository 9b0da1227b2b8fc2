// The screen bomb: its real-time flight, the blast's box over every layer and its three checks, its removal.
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteView.h"
#include "game/core/Extensions.h"
#include "game/enemies/EnemyManager.h"
#include "game/player/Item.h"
#include "game/player/Rocket.h"
#include "tests/game/player/PlayerFixture.h"

namespace game {
namespace {

using testing::HitProbe;
using testing::PlayerFixture;

class Bomb : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        HoldFire();
        session().rocket = 2;
    }
    // The last bomb made, or nullptr.
    Rocket* Latest() {
        engine::Node& content = *ship().trContent;
        for (int i = content.childCount() - 1; i >= 0; --i)
            if (auto* r = content.child(i).GetComponent<Rocket>()) return r;
        return nullptr;
    }
    // A pickup from the director's templates at `at`, held still there.
    Item& Pickup(TypeItem kind, engine::Vec3 at) {
        EnemyManager& director = *EnemyManager::Instance;
        Item& item = director.GetPool(kind, *director.TemplateFor(kind));
        item.Init(at, TypeBullet::Bullet1);
        item.speed = 0;
        if (item.rigid2D) {
            item.rigid2D->SetDriven(true);
            item.rigid2D->SetVelocity({0, 0});
        }
        item.node().SetPosition(at);
        return item;
    }
    static bool Detonated(const Rocket& r) { return !r.node().GetComponent<engine::SpriteView>()->enabled; }
};

TEST_F(Bomb, ReachesTheCentreInAThirdOfARealSecondEvenInSlowMotion) {
    engine::Time::SetTimeScale(0.4f);
    ship().node().SetPosition({2, -4, 0});
    ship().ClickRocket();
    EXPECT_EQ(session().rocket, 1);
    Rocket* r = Latest();
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->node().position().x, 2, 1e-4f);
    Frames(17);
    EXPECT_FALSE(Detonated(*r));
    EXPECT_GT(r->node().position().Length(), 1e-3f);
    Frames(1);  // 18 frames of 1/60 s: 0.3 s of real time
    EXPECT_LT(r->node().position().Length(), 1e-4f);
    EXPECT_TRUE(Detonated(*r));
    EXPECT_TRUE(r->goEff->node().activeSelf());
    EXPECT_FALSE(r->goEff1->IsPlaying());
}

TEST_F(Bomb, EveryEnemyColliderInTheBoxTakesSevenAndTheBombGoesFourSecondsLater) {
    HitProbe& twin = Target({-1, 2, 0}, {{-0.4f, 0}, {0.4f, 0}});
    HitProbe& edge = Target({3.5f, 6.3f, 0});  // reaching into the box at its corner
    HitProbe& outside = Target({5, 0, 0});
    ship().ClickRocket();
    Rocket* r = Latest();
    Seconds(0.35f);
    ASSERT_TRUE(Detonated(*r));
    ASSERT_EQ(twin.hits.size(), 2u);
    EXPECT_FLOAT_EQ(twin.hits[0], 7);
    EXPECT_FLOAT_EQ(twin.hits[1], 7);
    EXPECT_EQ(edge.hits.size(), 1u);
    EXPECT_TRUE(outside.hits.empty());
    // One small explosion per hit, gone after a second; the bomb itself after four.
    const int explosions = ship().trContent->childCount() - 1;
    EXPECT_EQ(explosions, 3);
    Seconds(1.1f);
    EXPECT_EQ(ship().trContent->childCount(), 1);
    Seconds(3);
    EXPECT_EQ(ship().trContent->childCount(), 0);
}

TEST_F(Bomb, HarmfulDropsGoAndRewardsStay) {
    Item& dropping = Pickup(TypeItem::Shit, {0, 1, 0});
    Item& coin = Pickup(TypeItem::Gold, {1, 1, 0});
    Item& weapon = Pickup(TypeItem::BonusBullet, {-1, -1, 0});
    // Outside the event's box, but its collider reaches into the blast box.
    Item& egg = Pickup(TypeItem::Trung, {0, 6.5f, 0});
    Frames(2);  // the pickups start listening for the bomb
    ASSERT_TRUE(egg.node().activeSelf());
    ship().ClickRocket();
    Seconds(0.35f);
    EXPECT_FALSE(dropping.node().activeSelf());
    EXPECT_FALSE(egg.node().activeSelf());
    EXPECT_TRUE(coin.node().activeSelf());
    EXPECT_TRUE(weapon.node().activeSelf());
}

TEST_F(Bomb, TheButtonTakesABombAndOnlyWhileThereIsOne) {
    session().rocket = 1;
    ship().OnPointerRelease(ship().node().position().xy());
    engine::UiButton& button = *ship().btnRocket;
    ASSERT_TRUE(button.node().activeInHierarchy());
    button.Click();
    Seconds(0.25f);  // the press animation, then the action
    EXPECT_EQ(session().rocket, 0);
    ASSERT_NE(Latest(), nullptr);
    button.Click();
    Seconds(0.25f);
    EXPECT_EQ(session().rocket, 0);
    EXPECT_EQ(session().txtRocket->text, "0");
}

}  // namespace
}  // namespace game
