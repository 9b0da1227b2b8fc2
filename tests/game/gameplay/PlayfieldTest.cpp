// The playfield: blinking safe and unsafe markers and the wave banner.
#include <algorithm>
#include <vector>

#include "game/enemies/EnemyManager.h"
#include "game/player/Item.h"
#include "tests/game/gameplay/SessionFixture.h"

namespace game {
namespace {

using engine::Vec3;
using testing::SessionFixture;

// Drives the playfield by hand, with no level running, and reads back what it would show. SetSafe
// and SetUnSafe place markers as children of two separate parent nodes, and Marker fetches one by
// its index. Tests about what waits for the loading screen use EnterLoading and step past it
// themselves; the others use Enter, which has already run it out. Blinking and the banner's
// timeout run on game time, so the time scale has to be 1 before durations are measured.
// LoadMap::countWave is static and is set before SetInfoWave, which puts it in the text.
class Playfield : public SessionFixture {
  protected:
    // Gameplay entered, the loading screen still up.
    void EnterLoading() {
        // Without a loader no level starts, so no wave of its own places markers or writes the
        // banner during the test.
        gm().loadManager->loadMap = nullptr;
        gm().ChangeState(Scene::GAMEPLAY);
    }
    engine::UiImage& Marker(engine::Node* parent, int i) {
        return *parent->child(i).GetComponent<engine::UiImage>();
    }
};

TEST_F(Playfield, MarkersWaitForTheLoadingScreenThenBlinkFiveTimesAndHide) {
    EnterLoading();
    const std::vector<Vec3> spots{{-2, 1, 0}, {1.5f, -3, 0}};
    field().SetUnSafe(spots);
    ASSERT_EQ(field().trnsUnSafe->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Marker(field().trnsUnSafe, i).enabled);
        EXPECT_NEAR(Marker(field().trnsUnSafe, i).node().position().x, spots[static_cast<size_t>(i)].x, 1e-4);
        EXPECT_NEAR(Marker(field().trnsUnSafe, i).node().position().y, spots[static_cast<size_t>(i)].y, 1e-4);
    }
    Seconds(2);
    EXPECT_TRUE(Marker(field().trnsUnSafe, 0).enabled) << "no blinking under the loading screen";
    // Seconds(2) has used 120 frames at 60 a second, so 260 + 1 - 120 = 141 more bring the total
    // to one frame past the loading screen.
    Frames(kLoadingFrames + 1 - 120);
    ASSERT_FALSE(Shown(loading()));
    engine::Time::SetTimeScale(1);  // a finger on the ship: game seconds are real seconds
    // On for 0.3 s, off for 0.3 s, five times.
    std::vector<bool> seen;
    for (int step = 0; step < 10; ++step) {
        // Samples fall in the middle of each phase: 9 frames are 0.15 s, and a whole step of 18
        // frames is 0.3 s. A frame of drift either way therefore can't flip a reading.
        Frames(9);
        seen.push_back(Marker(field().trnsUnSafe, 1).enabled);
        Frames(9);
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, true, false, true, false, true, false}));
    // The ten steps covered the full 3 s of blinking; the extra half second shows that no sixth
    // blink follows.
    Seconds(0.5f);
    EXPECT_FALSE(Marker(field().trnsUnSafe, 0).enabled);
    EXPECT_FALSE(Marker(field().trnsUnSafe, 1).enabled);
}

TEST_F(Playfield, AShorterWaveReusesTheFirstMarkersAndLeavesTheRestHidden) {
    Enter();
    field().SetSafe(std::vector<Vec3>(5, Vec3{0, 2, 0}));
    // Five blinks take 3 s, so the first wave's markers have all finished and are off before the
    // second call.
    Seconds(3.5f);
    const std::vector<Vec3> three{{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    field().SetSafe(three);
    ASSERT_EQ(field().trnsSafe->childCount(), 5);
    // Markers are reused from index 0 and not destroyed: with five made and three asked for, 0 to
    // 2 come on, 3 and 4 stay off, and the child count remains 5.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Marker(field().trnsSafe, i).enabled, i < 3) << i;
    EXPECT_NEAR(Marker(field().trnsSafe, 2).node().position().x, 1, 1e-4);
    EXPECT_EQ(field().trnsUnSafe->childCount(), 0);
}

TEST_F(Playfield, WaveBannerReadsWaveOfCountAndClearsThreeSecondsAfterLoading) {
    EnterLoading();
    LoadMap::countWave = 5;
    field().SetInfoWave("Chicks", 2);
    EXPECT_TRUE(field().txtInfo->enabled);
    EXPECT_EQ(field().txtInfo->text, "WAVE 2/5:");
    Frames(kLoadingFrames + 1);
    engine::Time::SetTimeScale(1);
    // The banner's 3 s count from the end of loading, so it is still up at 2.9 s and gone at 3.1
    // s.
    Seconds(2.9f);
    EXPECT_EQ(field().txtInfo->text, "WAVE 2/5:");
    Seconds(0.2f);
    EXPECT_EQ(field().txtInfo->text, "");
}

// A marker that was on when the player left stayed on screen in every later visit.
TEST_F(Playfield, LeavingGameplayHidesTheMarkersAndTheBanner) {
    Enter();
    LoadMap::countWave = 2;
    field().SetSafe(std::vector<Vec3>{{-1, 0, 0}, {1, 0, 0}});
    field().SetUnSafe(std::vector<Vec3>{{0, 2, 0}});
    field().SetInfoWave("", 1);
    // 0.1 s is inside the first 0.3 s on phase, so the player leaves while the markers are lit.
    Seconds(0.1f);
    ASSERT_TRUE(Marker(field().trnsSafe, 0).enabled);
    gm().ChangeState(Scene::HOME);
    // Going back in matters: the enabled flags are read on a fresh visit, where a marker left on
    // would be visible again.
    gm().ChangeState(Scene::GAMEPLAY);
    for (engine::Node* parent : {field().trnsSafe, field().trnsUnSafe})
        for (int i = 0; i < parent->childCount(); ++i) EXPECT_FALSE(Marker(parent, i).enabled) << i;
    EXPECT_EQ(field().txtInfo->text, "");
}

TEST_F(Playfield, EndlessKeepsTheWaveBannerHidden) {
    // Set before Enter, since the map label is written on the way into gameplay.
    gm().isEndless = true;
    Enter();
    LoadMap::countWave = 3;
    field().SetInfoWave("", 1);
    EXPECT_FALSE(field().txtInfo->enabled);
    EXPECT_TRUE(gpm().txtMap->enabled) << "the map label says the run is endless";
    EXPECT_EQ(gpm().txtMap->text, "ENDLESS");
}

TEST_F(Playfield, ABossDeathSweepsHazardsAwayAndLeavesRewards) {
    Enter();
    ASSERT_NE(EnemyManager::Instance, nullptr);
    EnemyManager& d = *EnemyManager::Instance;
    struct Case {
        TypeItem kind;
        Item* tmpl;
        bool stays;
    } cases[] = {
        {TypeItem::Trung, d.goTrung, false},
        {TypeItem::Shit, d.goShit, false},
        {TypeItem::BulletSpace, d.goBulletEnemy9, false},
        {TypeItem::BulletEnemy9, d.goBulletEnemy9, false},
        {TypeItem::Hamberger, d.goHamberger, false},
        {TypeItem::BonusBullet, d.goBonus, true},
        {TypeItem::DuiGa, d.goDuiGa, true},
        {TypeItem::Gold, d.goGold, true},
        {TypeItem::Silver, d.goSilver, true},
        {TypeItem::ThitGa1, d.goThitGa1, true},
        {TypeItem::ThitGa2, d.goThitGa2, true},
    };
    std::vector<Item*> made;
    for (const auto& c : cases) {
        ASSERT_NE(c.tmpl, nullptr) << Name(c.kind);
        // One item of each kind is taken from the director's pool. BulletSpace has no template of
        // its own here and shares goBulletEnemy9, so two rows use the same template under
        // different kinds.
        made.push_back(&d.GetPool(c.kind, *c.tmpl));
    }
    field().DisableItemEnemy();
    // Both start outside the range of real sibling indices, so the first item of each sort
    // replaces them.
    int firstShown = d.node().childCount();
    int lastHidden = -1;
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->node().activeSelf(), cases[i].stays) << Name(cases[i].kind);
        const int at = made[i]->node().SiblingIndex();
        if (cases[i].stays)
            firstShown = std::min(firstShown, at);
        else
            lastHidden = std::max(lastHidden, at);
    }
    // Compares the last hidden index with the first shown one. Five hidden items at 0 to 4 with
    // rewards from 5 up would pass; a hidden one behind any reward would fail.
    EXPECT_LT(lastHidden, firstShown) << "hidden pickups gather at the front of the director's children";
}

}  // namespace
}  // namespace game
