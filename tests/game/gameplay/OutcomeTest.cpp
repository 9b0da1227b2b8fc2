// A level's outcome is decided once per attempt: a hit after the win, a restart or a pause and retry during
// the win wait, a second next-level request, a loss first. Entering gameplay hides every result panel, an
// endless run never unlocks a level, and the released state begins every entry.
#include <functional>
#include <string>

#include "engine/prefs/PrefStore.h"
#include "game/core/Extensions.h"
#include "game/core/PrefKeys.h"
#include "game/meta/SelectLevelManager.h"
#include "tests/game/gameplay/SessionFixture.h"

namespace game {
namespace {

using testing::SessionFixture;

class Outcome : public SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        Enter();
        LoadMap::idBoss = -1;
    }
    // The ship without its shield, in play, as after the first seconds of a level, and the game at normal
    // speed as under a resting finger (restarts and continues begin in slow motion).
    void Exposed() {
        engine::Time::SetTimeScale(1);
        GamePlayManager::state = StateGame::PLAY;
        if (ship().goSafe) ship().goSafe->SetActive(false);
        if (ship().collider) ship().collider->SetTrigger(false);
    }
    // How often the level-complete panel paid out (it pays 1.5 x the score each time it opens).
    int Payouts(int coinsBefore) const { return (GameManager::Instance->coin - coinsBefore) / 15; }
};

TEST_F(Outcome, TheFirstOutcomeOfAnAttemptStands) {
    struct Case {
        const char* name;
        std::function<void()> during;  // one second into the 2 s win wait
        bool complete, gameOver;
        int payouts;
    } cases[] = {
        {"a hit on the ship", [this] { ship().OnHit(); }, true, false, 1},
        {"a second next-level request", [this] { gpm().ChangeState(StateGame::NEXTLEVEL); }, true, false, 1},
        {"pause, then again",
         [this] {
             gpm().ChangeState(StateGame::PAUSE);
             Extensions::Hide(pause());
             gpm().RestartLevel();
         },
         false, false, 0},
        {"a restart", [this] { gpm().RestartLevel(); }, false, false, 0},
        {"a game over asked for", [this] { gpm().ChangeState(StateGame::GAMEOVER); }, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gpm().SetDefault();
        Exposed();
        gpm().SetScore(10 - gpm().score);
        const int coins = gm().coin;
        const int health = gpm().health;
        gpm().ChangeState(StateGame::NEXTLEVEL);
        Seconds(1);
        c.during();
        Seconds(4);
        EXPECT_EQ(Shown(complete()), c.complete);
        EXPECT_EQ(Shown(gameOver()), c.gameOver);
        EXPECT_EQ(Payouts(coins), c.payouts);
        if (c.complete) {
            EXPECT_EQ(gpm().health, health) << "no hit once the level is won";
            EXPECT_FALSE(ship().btnRocket->node().activeSelf()) << "no bomb button under the panel";
            EXPECT_FALSE(ship().btnPause->node().activeSelf());
        }
    }
}

TEST_F(Outcome, ALevelThatEndsWhileTheShipGoesDownIsLostUntilAContinue) {
    Exposed();
    ship().OnHit();
    gpm().ChangeState(StateGame::NEXTLEVEL);  // the last bird fell just after the hit
    Seconds(4);
    EXPECT_TRUE(Shown(gameOver()));
    EXPECT_FALSE(Shown(complete()));
    EXPECT_FALSE(ship().btnPause->node().activeSelf()) << "no play buttons under the panel";
    gm().ChangeCoin(PanelMoreLive::kPrice);
    moreLive().ShowPanel();
    moreLive().Continues();
    EXPECT_FALSE(Shown(gameOver()));
    engine::Time::SetTimeScale(1);
    Seconds(3);
    EXPECT_TRUE(Shown(complete())) << "the continue collects the win the level had earned";
}

TEST_F(Outcome, EnteringGameplayHidesEveryResultPanel) {
    Extensions::Show(complete(), 0);
    Extensions::Show(gameOver(), 0);
    moreLive().ShowPanel();
    gm().ChangeState(Scene::HOME);
    gm().ChangeState(Scene::GAMEPLAY);
    EXPECT_FALSE(Shown(complete()));
    EXPECT_FALSE(Shown(gameOver()));
    EXPECT_FALSE(Shown(moreLive()));
}

TEST_F(Outcome, EndlessNeverUnlocksAndItsLastPanelStartsANewRunFromLevelOne) {
    const int last = gm().selectLevelManager->LevelCount();
    engine::Prefs::SetInt(prefkeys::kMax, 3);
    gm().isEndless = true;
    gm().level = 1;
    LoadMap::idMap = last;
    gpm().ChangeState(StateGame::NEXTLEVEL);
    Seconds(3);
    ASSERT_TRUE(Shown(complete()));
    EXPECT_EQ(engine::Prefs::GetInt(prefkeys::kMax), 3);
    complete().ClickNext(*complete().node().FindPath("Next")->GetComponent<engine::UiButton>());
    Frames(14);
    EXPECT_FALSE(Shown(complete()));
    EXPECT_EQ(gm().scene, Scene::GAMEPLAY);
    EXPECT_TRUE(gm().isEndless);
    EXPECT_EQ(gm().level, 1);
    EXPECT_EQ(engine::Prefs::GetInt(prefkeys::kMax), 3);
}

using Entries = SessionFixture;  // with the real level underneath

// The first entry used to be the only one in slow motion with the pause button; a second ran at full speed.
TEST_F(Entries, EveryEntryStartsReleased) {
    for (int entry = 1; entry <= 3; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        gm().ChangeState(Scene::HOME);
        gm().level = 1;
        gm().ChangeState(Scene::GAMEPLAY);
        Frames(kLoadingFrames + 2);
        ASSERT_EQ(GamePlayManager::state, StateGame::PLAY);
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), PlayerController::kSlowMotion);
        EXPECT_TRUE(ship().btnPause->node().activeSelf());
        EXPECT_TRUE(ship().btnRocket->node().activeSelf());
    }
}

}  // namespace
}  // namespace game
