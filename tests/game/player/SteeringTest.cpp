// Steering the ship with the finger and the keys, and the switch between normal speed and slow motion that
// the finger on the ship makes, with the bomb and pause buttons.
#include <cmath>
#include <string>

#include "engine/flow/Tween.h"
#include "engine/ui/Ui.h"
#include "game/ads/ManagerAds.h"
#include "tests/game/ads/BannerClearance.h"
#include "tests/game/player/PlayerFixture.h"

namespace game {
namespace {

using engine::Vec2;
using testing::BannerStrip;
using testing::BannerTop;
using testing::ExpectClearOfBanner;
using testing::PlayerFixture;

class Steering : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        HoldFire();
    }
    Vec2 Ship() { return shipPos().xy(); }
    bool Shown(const engine::UiButton* b) { return b && b->node().activeInHierarchy(); }
};

// The rectangle keeps the whole ship (0.9 wide, 1 high) and the bomb button under it (0.88 across, 0.95 below
// the ship) on the 7.2 x 12.8 screen; at x = 3.5 half the ship and its button hung off the edge.
TEST_F(Steering, ADragNeverCarriesTheShipOutOfItsRectangle) {
    struct Case {
        const char* edge;
        Vec2 by;     // how far the finger moves
        Vec2 where;  // where the ship ends
    } cases[] = {
        {"right", {9, 0}, {3.15f, -4}},     {"left", {-9, 0}, {-3.15f, -4}},
        {"top", {0, 14}, {0, 5.5f}},        {"bottom", {0, -3}, {0, -5.0f}},
        {"corner", {9, 14}, {3.15f, 5.5f}}, {"other corner", {-9, -9}, {-3.15f, -5}},
    };
    for (const Case& c : cases) {
        ship().node().SetPosition({0, -4, 0});
        const Vec2 finger{1.5f, 2.0f};  // away from the ship and its buttons
        TouchDown(finger);
        // In steps, as a finger moves, so every frame's position is checked against the rectangle.
        for (int i = 1; i <= 10; ++i) {
            TouchMove(finger + c.by * (static_cast<float>(i) / 10));
            const Vec2 p = Ship();
            EXPECT_TRUE(p.x >= -3.15f && p.x <= 3.15f && p.y >= -5.0f && p.y <= 5.5f)
                << c.edge << " step " << i;
        }
        EXPECT_LE(std::fabs(Ship().x) + 0.45f, 3.6f + 1e-4f) << c.edge;
        EXPECT_GE(Ship().y - 0.95f - 0.44f, -6.4f) << c.edge << ": the bomb button's lower edge";
        EXPECT_LE(Ship().y + 0.5f, 6.4f) << c.edge;
        EXPECT_NEAR(Ship().x, c.where.x, 1e-4f) << c.edge;
        EXPECT_NEAR(Ship().y, c.where.y, 1e-4f) << c.edge;
        TouchUp();
    }
}

// While the ad banner shows along the bottom edge, the ship's floor rises so that the ship and the bomb
// button under it stay above the ad (a press on the button would open the ad); with no banner on screen, or
// ads removed, the ship goes down to the field's own floor.
TEST_F(Steering, TheShipsFloorKeepsItAndItsBombButtonAboveTheAdBanner) {
    const engine::UiRect* banner = BannerStrip(scene());
    ASSERT_NE(banner, nullptr);
    struct Case {
        const char* name;
        bool shown;   // the banner asked for and loaded
        bool adFree;  // the ad-free flag set
    } cases[] = {{"banner", true, false}, {"no banner", false, false}, {"ad-free", true, true}};
    session().rocket = 1;
    for (const Case& c : cases) {
        engine::Prefs::SetInt(ManagerAds::REMOVE_ADS, c.adFree ? 1 : 0);
        if (c.shown) {
            // The first request loads the banner and keeps it hidden; the next one shows it.
            for (int i = 0; i < 2 && !ManagerAds::Ins->BannerShown(); ++i) {
                ManagerAds::Ins->ShowBanner();
                Frames(2);
            }
        } else {
            ManagerAds::Ins->HideBanner();
            Frames(1);
        }
        ASSERT_EQ(ManagerAds::Ins->BannerShown(), c.shown && !c.adFree) << c.name;
        ship().node().SetPosition({0, -3, 0});
        const Vec2 finger{1.5f, 2.0f};
        TouchDown(finger);
        for (int i = 1; i <= 10; ++i) TouchMove(finger + Vec2{-0.4f, -6} * (static_cast<float>(i) / 10));
        TouchUp();
        ship().OnPointerRelease(Ship());  // the bomb button shows under the ship
        ASSERT_TRUE(Shown(ship().btnRocket)) << c.name;
        if (ManagerAds::Ins->BannerShown()) {
            ExpectClearOfBanner(ship().btnRocket->node(), *banner, std::string(c.name) + ": the bomb button");
            EXPECT_GT(Ship().y - 0.5f, BannerTop(*banner)) << c.name << ": the ship's lower edge";
            EXPECT_NEAR(Ship().y, ship().FloorY(), 1e-4f) << c.name << ": the ship still reaches its floor";
            EXPECT_LT(ship().btnRocket->node().position().y - 0.44f, BannerTop(*banner) + 0.1f)
                << c.name << ": no more of the field is given up than the banner takes";
        } else {
            EXPECT_NEAR(Ship().y, -5.0f, 1e-4f) << c.name << ": the field's own floor";
            EXPECT_FLOAT_EQ(ship().FloorY(), -5.0f) << c.name;
        }
        ship().OnPointerPress(Ship());
    }
    engine::Prefs::SetInt(ManagerAds::REMOVE_ADS, 0);
}

TEST_F(Steering, ADragFarFromTheShipMovesItByTheFingersWayWithoutAJump) {
    ship().node().SetPosition({-1, -3, 0});
    TouchDown({2.5f, 4});
    EXPECT_NEAR(Ship().x, -1, 1e-4f);
    EXPECT_NEAR(Ship().y, -3, 1e-4f);
    TouchMove({2.5f + 0.6f, 4 - 0.4f});
    EXPECT_NEAR(Ship().x, -0.4f, 1e-3f);
    EXPECT_NEAR(Ship().y, -3.4f, 1e-3f);
    TouchMove({2.5f + 1.0f, 4 + 0.5f});
    EXPECT_NEAR(Ship().x, 0.0f, 1e-3f);
    EXPECT_NEAR(Ship().y, -2.5f, 1e-3f);
    TouchUp();
    // Outside PLAY the finger does nothing.
    GamePlayManager::state = StateGame::PAUSE;
    TouchDown({0, 0});
    TouchMove({1, 1});
    EXPECT_NEAR(Ship().x, 0.0f, 1e-3f);
    TouchUp();
}

TEST_F(Steering, LiftingTheFingerSlowsTheGameAndPressingTheShipRestoresIt) {
    session().rocket = 1;
    const Vec2 onShip = Ship();
    TouchDown(onShip);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_FALSE(Shown(ship().btnRocket));
    EXPECT_FALSE(Shown(ship().btnPause));
    TouchMove(onShip + Vec2{0.5f, 0.5f});
    TouchUp();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.4f);
    ASSERT_TRUE(Shown(ship().btnRocket));
    EXPECT_TRUE(Shown(ship().btnPause));
    EXPECT_TRUE(ship().btnRocket->interactable);
    // The bomb button stands on its marker below the ship.
    const engine::Vec3 button = ship().btnRocket->node().position();
    const engine::Vec3 marker = ship().trRocket->position();
    EXPECT_NEAR(button.x, marker.x, 1e-4f);
    EXPECT_NEAR(button.y, marker.y, 1e-4f);
    EXPECT_LT(marker.y, Ship().y);

    TouchDown(Ship());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_FALSE(Shown(ship().btnRocket));
    TouchUp();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.4f);

    // A press that does not land on the ship changes nothing.
    TouchDown(Ship() + Vec2{2, 3});
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.4f);
    TouchUp();
}

TEST_F(Steering, APressNearTheBombMarkerOrThePauseButtonIsForTheButton) {
    ship().OnPointerRelease(Ship());
    ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 0.4f);
    const Vec2 marker = ship().trRocket->position().xy();
    const Vec2 pause = ship().btnPause->node().position().xy();
    for (Vec2 p : {marker + Vec2{0.3f, 0.3f}, marker, pause + Vec2{-0.4f, 0}}) {
        ship().OnPointerPress(p);
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.4f);
        EXPECT_TRUE(Shown(ship().btnPause));
    }
    ship().OnPointerPress(marker + Vec2{0, 0.6f});
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(Steering, APressKillsTheEntryGlide) {
    ship().OnInit();
    Frames(10);
    ASSERT_TRUE(engine::Tweens::IsTweening(ship().node()));
    const float y = Ship().y;
    EXPECT_LT(y, -4);
    ship().OnPointerPress(Ship());
    Frames(10);
    EXPECT_FALSE(engine::Tweens::IsTweening(ship().node()));
    EXPECT_FLOAT_EQ(Ship().y, y);
}

TEST_F(Steering, WithoutBombsTheButtonShowsButDoesNothing) {
    session().rocket = 0;
    ship().OnPointerRelease(Ship());
    ASSERT_TRUE(Shown(ship().btnRocket));
    EXPECT_FALSE(ship().btnRocket->interactable);
    const int children = ship().trContent->childCount();
    ship().ClickRocket();
    EXPECT_EQ(ship().trContent->childCount(), children);
    EXPECT_EQ(session().rocket, 0);
}

TEST_F(Steering, TheKeysMoveTheShipAtAFixedSpeedInsideTheSameRectangle) {
    struct Case {
        engine::Key key;
        Vec2 dir;
    } cases[] = {{engine::Key::D, {1, 0}},
                 {engine::Key::A, {-1, 0}},
                 {engine::Key::W, {0, 1}},
                 {engine::Key::S, {0, -1}}};
    for (float scale : {1.0f, 0.4f}) {
        for (const Case& c : cases) {
            ship().node().SetPosition({0, 0, 0});
            engine::Time::SetTimeScale(scale);
            engine::Input::FeedKeyDown(c.key);
            Frames(30);  // held for 30 frames: half a second of real time
            engine::Input::FeedKeyUp(c.key);
            Frames(1);
            const Vec2 moved = Ship();
            EXPECT_NEAR(moved.x, c.dir.x * 3.0f, 1e-3f) << scale;
            EXPECT_NEAR(moved.y, c.dir.y * 3.0f, 1e-3f) << scale;
        }
    }
    engine::Time::SetTimeScale(1);
    ship().node().SetPosition({3, 5, 0});
    engine::Input::FeedKeyDown(engine::Key::D);
    engine::Input::FeedKeyDown(engine::Key::W);
    Frames(60);
    EXPECT_NEAR(Ship().x, 3.15f, 1e-4f);
    EXPECT_NEAR(Ship().y, 5.5f, 1e-4f);
}

TEST_F(Steering, SpaceHeldIsAFingerOnTheShip) {
    ship().OnPointerRelease(Ship());
    ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 0.4f);
    engine::Input::FeedKeyDown(engine::Key::Space);
    Frames(2);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_FALSE(Shown(ship().btnPause));
    engine::Input::FeedKeyUp(engine::Key::Space);
    Frames(2);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.4f);
    EXPECT_TRUE(Shown(ship().btnPause));
}

}  // namespace
}  // namespace game
