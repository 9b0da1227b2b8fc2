// The enemy's guards and timing: where and when a hit counts, when a dive may start, the grid flight's
// length, and the director's two ticks.
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/flow/Tween.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::testing {
namespace {

// Puts enemies on the fixture's field and checks which hits they accept, when they dive, how long
// their entry flight lasts, what they fire and how they are hidden, and that the director's
// repeating ticks do not pile up. Tests spawn through SpawnEnemy, set the static session state
// (GamePlayManager::state, LoadMap::idMap and the wave fields), then call the enemy or director
// directly or let frames run. SetUp gives that static state its starting values again before the
// next test. Table tests call ClearField between cases so that leftovers of one case cannot count
// in the next.
class EnemyTest : public EnemyFixture {};

// The position is in world space, not in the formation root's local space. Both the pure bounds
// test and the full hit test below use this shape.
struct HitCase {
    engine::Vec3 world;
    bool counts;
};

// Needs no fixture, because the check is static and takes only a position. A coordinate equal to
// the limit already fails: x = 3.5999 counts while x = 3.6 does not, and one axis out of range is
// enough to refuse.
TEST(PlayFieldTest, TheBoundsAreStrict) {
    const HitCase cases[] = {
        {{0, 0, 0}, true},      {{3.5999f, 6.3999f, 0}, true}, {{-3.5999f, -6.3999f, 0}, true},
        {{3.6f, 0, 0}, false},  {{-3.6f, 0, 0}, false},        {{0, 6.4f, 0}, false},
        {{0, -6.4f, 0}, false}, {{3.6f, 6.4f, 0}, false},      {{-100, 0, 0}, false},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(EnemyManager::isEnableOnHit(c.world), c.counts) << c.world.x << ", " << c.world.y;
}

TEST_F(EnemyTest, HitsCountOnlyInsideThePlayFieldAndWithTheLoadingScreenGone) {
    const HitCase cases[] = {
        {{0, 0, 0}, true},       {{3.59f, 6.39f, 0}, true}, {{-3.59f, -6.39f, 0}, true},
        {{3.6f, 0, 0}, false},   {{-3.6f, 0, 0}, false},    {{0, 6.45f, 0}, false},
        {{0, -6.45f, 0}, false}, {{3.7f, 0, 0}, false},     {{0, -9, 0}, false},
    };
    // The formation root sits at y = 4, so a world y of exactly 6.4 cannot be placed; the edges themselves
    // are checked above.
    for (const HitCase& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.world.x) + ", " + std::to_string(c.world.y));
        // An enemy killed in a counting case may leave a pickup behind, which would spoil the next
        // refused case's check for zero active items.
        ClearField();
        // The last case's sounds run out first.
        for (int f = 0; f < 600 && EnemySoundsPlaying() > 0; ++f) Frames(1);
        ASSERT_EQ(EnemySoundsPlaying(), 0);
        Enemy& e = SpawnEnemy(TypeEnemy::Enemy4, {0, 0, 0}, 5);
        // SpawnEnemy places by local slot under a root at y = 4, so the world position has to be
        // set afterwards for the case's coordinates to hold.
        e.node().SetPosition(c.world);
        e.OnHit(2);
        // A counted hit leaves 5 - 2 = 3. The sound count below can be exact because the loop
        // above waited until the enemy channels were silent.
        EXPECT_FLOAT_EQ(e.Health, c.counts ? 3.0f : 5.0f);
        EXPECT_EQ(EnemySoundsPlaying(sound_->clipEnemyHit), c.counts ? 1 : 0);
        // However hard the hit, outside the field nothing dies and nothing drops.
        e.OnHit(100);
        EXPECT_EQ(e.isDie, c.counts);
        // Drops are checked for refused hits alone; this test makes no claim about what a counted
        // kill leaves behind.
        if (!c.counts) {
            EXPECT_EQ(ActiveItems(), 0);
        }
    }
}

// The enemy sits at world y = 4, inside the field, so the loading screen is the one thing refusing
// the hits. The same hit of 10 kills it as soon as the screen is hidden, which shows that the
// earlier ones were not stored up either.
TEST_F(EnemyTest, HitsWhileTheLoadingScreenShowsDoNothing) {
    Enemy& e = SpawnEnemy(TypeEnemy::Enemy1, {0, 0, 0}, 5);
    loading_->node().SetActive(true);
    for (int k = 0; k < 3; ++k) e.OnHit(10);
    EXPECT_FLOAT_EQ(e.Health, 5);
    EXPECT_FALSE(e.isDie);
    EXPECT_EQ(EnemySoundsPlaying(), 0);
    EXPECT_EQ(ActiveItems(), 0);
    loading_->node().SetActive(false);
    e.OnHit(10);
    EXPECT_TRUE(e.isDie);
}

// A dive needs isDone true (entry finished), isMove false (no flight running) and state PLAY.
// Apart from the first, the rows break at least one of these conditions.
struct DiveCase {
    const char* what;
    bool isDone;
    bool isMove;
    StateGame state;
    bool dives;
};

TEST_F(EnemyTest, ADiveStartsOnlyFromTheFormationInPlay) {
    const DiveCase cases[] = {
        {"in formation", true, false, StateGame::PLAY, true},
        {"still on its entry", false, true, StateGame::PLAY, false},
        {"entry not finished", false, false, StateGame::PLAY, false},
        {"already diving", true, true, StateGame::PLAY, false},
        {"paused", true, false, StateGame::PAUSE, false},
        {"game over", true, false, StateGame::GAMEOVER, false},
        {"loading", true, false, StateGame::LOADING, false},
        {"next level", true, false, StateGame::NEXTLEVEL, false},
    };
    PlayerController& ship = scene().CreateRoot("RealShip").AddComponent<PlayerController>();
    PlayerController::Instance.Set(&ship);
    Frames(1);  // the ship's first frame (which slows the game down) is behind us
    for (const DiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        ClearField();
        Enemy& e = SpawnEnemy(TypeEnemy::Enemy6, {1, -1, 0});
        e.isDone = c.isDone;
        e.isMove = c.isMove;
        GamePlayManager::state = c.state;
        const engine::Vec3 before = e.node().localPosition();
        e.MoveAttack();
        // MoveAttack starts its tween within the call, so whether the dive was accepted can be
        // read before any frame runs.
        EXPECT_EQ(engine::Tweens::IsTweening(e.node()), c.dives);
        if (!c.dives) {
            EXPECT_EQ(e.isMove, c.isMove) << "a refused dive changes nothing";
            continue;
        }
        EXPECT_TRUE(e.isMove);
        GamePlayManager::state = StateGame::PLAY;
        // Up, down at the ship, back to the slot: at most 1 + 3 + 1 + 1 seconds of game time (the ship may
        // have slowed the game down).
        ship.node().SetPosition({0, -4, 0});
        engine::Time::SetTimeScale(1);
        // The longest dive is 1 + 3 + 1 + 1 = 6 seconds, and the extra 0.1 covers frame rounding.
        // It relies on the time scale of 1 set just above; a slowed game would still be mid-dive
        // here.
        Seconds(6.1f);
        EXPECT_FALSE(e.isMove);
        EXPECT_NEAR(e.node().localPosition().x, before.x, 1e-4);
        EXPECT_NEAR(e.node().localPosition().y, before.y, 1e-4);
    }
}

// Six enemies in formation get sixty dive requests per level with no frames between them. Levels 1
// to 3 must refuse them all, while levels 4 and 5 need to show at least one dive.
TEST_F(EnemyTest, LevelsOneToThreeNeverDive) {
    PlayerController::Instance.Set(&scene().CreateRoot("RealShip").AddComponent<PlayerController>());
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ClearField();
        Frames(1);
        LoadMap::idMap = level;
        GamePlayManager::state = StateGame::PLAY;
        std::vector<Enemy*> formation;
        for (int i = 0; i < 6; ++i) formation.push_back(&SpawnEnemy(TypeEnemy::Enemy3, {i * 0.8f - 2, 0, 0}));
        int dives = 0;
        for (int k = 0; k < 60; ++k) {
            director_->InitMoveAttack();
            // This adds up sightings, not separate dives: an enemy still in flight is counted
            // again on the next pass. The sum is therefore compared with zero and nothing else.
            for (Enemy* e : formation) dives += e->isMove;
        }
        if (level <= 3)
            EXPECT_EQ(dives, 0);
        else
            EXPECT_GT(dives, 0);
    }
}

TEST_F(EnemyTest, TheAttackTickWithNoEnemyStillReschedulesItselfAndTheDiveChain) {
    ASSERT_EQ(director_->CountActiveEnemies(), 0);
    // Ticks already pending on the director would be counted too, so they are cancelled first and
    // what remains comes from this InitAttack call.
    engine::Timers::CancelAll(*director_);
    director_->InitAttack();
    EXPECT_EQ(engine::Timers::PendingCount(*director_, "InitAttack"), 1);
    EXPECT_EQ(director_->PendingDiveTicks(), 1);
    EXPECT_EQ(ActiveItems(), 0);
}

// Every attack tick once started a dive chain of its own, and the pending dives grew without end.
TEST_F(EnemyTest, AttackTicksAndLevelStartsKeepOneDiveChain) {
    // Ten rounds would leave up to twenty pending dives if either call added a tick instead of
    // replacing the pending one.
    for (int k = 1; k <= 10; ++k) {
        director_->InitAttack();
        director_->StartDives();
        EXPECT_EQ(director_->PendingDiveTicks(), 1) << k;
    }
}

TEST_F(EnemyTest, LeftToItselfTheDirectorKeepsOneAttackTickAndOneDiveTick) {
    // The bound checked each second catches chains that multiply; the equality after two minutes
    // catches chains that died out. Neither check would be enough alone.
    for (int s = 0; s < 120; ++s) {
        Seconds(1);
        EXPECT_LE(engine::Timers::PendingCount(*director_, "InitAttack"), 1);
        EXPECT_LE(director_->PendingDiveTicks(), 1);
    }
    EXPECT_EQ(engine::Timers::PendingCount(*director_, "InitAttack"), 1);
    EXPECT_EQ(director_->PendingDiveTicks(), 1);
}

// The duration depends on time alone and not on path length or point count: 0.54 gives 1 second,
// 1.08 gives 2 and 0.27 gives 0.5.
TEST_F(EnemyTest, AGridFlightLastsTimeOver054Seconds) {
    struct FlightCase {
        float time;
        std::vector<engine::Vec3> path;
    };
    const FlightCase cases[] = {
        {0.54f, {{-4, 1, 0}, {0, 1, 0}, {0, -1, 0}}},
        {1.08f, {{-4, 1, 0}, {4, 1, 0}, {4, -3, 0}, {1, -2, 0}}},
        {0.27f, {{3, 2, 0}, {2.5f, 2, 0}}},
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE("time " + std::to_string(c.time));
        ClearField();
        // It starts with health 3 and out of formation, so the 4 read after Init can only come
        // from the InfoEnemy passed in, and isDone starts out false.
        Enemy& e = SpawnEnemy(TypeEnemy::Enemy2, c.path.front(), 3, false);
        InfoEnemy info;
        info.Health = 4;
        e.Init(GridInit{c.path, info, c.time});
        EXPECT_FLOAT_EQ(e.Health, 4);
        EXPECT_EQ(e.posInit, c.path.back());
        EXPECT_TRUE(e.isMove);
        EXPECT_FALSE(e.isDone);
        const float flight = c.time / 0.54f;
        // Brackets the landing by 0.05 seconds on either side. For time 1.08 the enemy must still
        // fly at 1.95 seconds and be done at 2.05.
        Seconds(flight - 0.05f);
        EXPECT_FALSE(e.isDone);
        Seconds(0.1f);
        EXPECT_TRUE(e.isDone);
        EXPECT_FALSE(e.isMove);
        EXPECT_NEAR(e.node().localPosition().x, c.path.back().x, 1e-4);
        EXPECT_NEAR(e.node().localPosition().y, c.path.back().y, 1e-4);
    }
}

TEST_F(EnemyTest, TheGridFlightWaitsForTheLoadingScreen) {
    loading_->node().SetActive(true);
    Enemy& e = SpawnEnemy(TypeEnemy::Enemy2, {-4, 0, 0}, 3, false);
    e.Init(GridInit{{{-4, 0, 0}, {0, 0, 0}}, InfoEnemy{}, 0.54f});
    // The flight itself takes 1 second, so after 2 seconds it would be over had it not been held
    // back. Once the screen is hidden, 1.1 seconds cover the whole flight.
    Seconds(2);
    EXPECT_FALSE(e.isMove);
    EXPECT_EQ(e.node().localPosition(), (engine::Vec3{-4, 0, 0}));
    loading_->node().SetActive(false);
    Seconds(1.1f);
    EXPECT_TRUE(e.isDone);
}

TEST_F(EnemyTest, AKilledEnemyHidesAfterAFewTenthsAndTheClearingEventHidesTheRest) {
    Enemy& dead = SpawnEnemy(TypeEnemy::Enemy7, {0, 0, 0}, 1);
    Enemy& alive = SpawnEnemy(TypeEnemy::Enemy7, {1, 0, 0}, 1);
    dead.OnHit(5);
    // The dead enemy is still shown at 0.25 seconds and hidden by 0.35, so its hiding delay must
    // stay between the two.
    Seconds(0.25f);
    EXPECT_TRUE(dead.node().activeSelf());
    Seconds(0.1f);
    EXPECT_FALSE(dead.node().activeSelf());
    EXPECT_TRUE(alive.node().activeSelf());
    // Listeners run inside PostEvent, so the results are checked without letting a frame pass.
    EventDispatcher::Instance().PostEvent(EventID::Disable);
    EXPECT_FALSE(alive.node().activeSelf());
    EXPECT_EQ(alive.node().SiblingIndex(), 0) << "hidden enemies gather at the front for reuse";
    EXPECT_FALSE(loader_->AnyWaveObjectActive());
}

TEST_F(EnemyTest, AnEnemyFiresItsKindOfDrop) {
    LoadMap::countWave = 3;
    LoadMap::currentWave = 3;
    LoadMap::idBoss = 0;  // the boss wave of level 1: every request is served
    const std::pair<TypeEnemy, TypeItem> cases[] = {
        {TypeEnemy::Enemy1, TypeItem::Trung},
        {TypeEnemy::Enemy5, TypeItem::Shit},
        {TypeEnemy::Enemy9, TypeItem::BulletEnemy9},
    };
    for (auto [kind, shot] : cases) {
        SCOPED_TRACE(std::string(Name(shot)));
        ClearField();
        Enemy& e = SpawnEnemy(kind, {0, 0, 0});
        e.Attack();
        // The first count proves the right kind was fired, the second that nothing else came with
        // it. Attack drops within the call, so no frame is needed.
        EXPECT_EQ(ActiveItems(shot), 1);
        EXPECT_EQ(ActiveItems(), 1);
    }
    // The missile kind never fires pickups (its missile comes with the missile template).
    ClearField();
    SpawnEnemy(TypeEnemy::Enemy12, {0, 0, 0}).Attack();
    EXPECT_EQ(ActiveItems(), 0);
}

}  // namespace
}  // namespace game::testing
