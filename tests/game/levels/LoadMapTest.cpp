// The level loader in the running game: the wave check, the spawners and their reuse rule, the bonus draw,
// the level-start grant, the sway and what happens to a level that cannot be played.
#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Random.h"
#include "engine/flow/Tween.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/SpriteView.h"
#include "game/core/PrefKeys.h"
#include "game/core/Types.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/player/PlayerController.h"
#include "tests/ReadableNames.h"
#include "tests/game/levels/LevelRunKit.h"

namespace game {
namespace {

using J = nlohmann::json;
using testing::FakeBoss;
using testing::FakeEnemy;
using testing::GridWave;
using testing::Level;
using testing::LevelRun;
using testing::LogLines;
using testing::Slot;

// The spawn step runs about 2 s into a wave, so wave 1's late enemy is due near 7 s. Wave 2 opens
// just after 2 s and spawns near 4 s, which puts the late enemy about 3 s behind it, inside the
// 240 frames waited below.
TEST_F(LevelRun, LateEnemiesAreNotCountedAndJoinTheNextWave) {
    // Wave 1: one enemy at once and one 5 s late; wave 2: one enemy.
    WriteLevel(901,
               Level({GridWave(J::array({Slot(1, 0), Slot(2, 0, 5.0f)})), GridWave(J::array({Slot(3, 1)}))}));
    StartLevel(901);
    ASSERT_EQ(GamePlayManager::state, StateGame::PLAY);
    EXPECT_EQ(LoadMap::countWave, 2);
    EXPECT_EQ(LoadMap::idBoss, -1);
    EXPECT_FALSE(LoadMap::isDone);
    // The spawn step waits 2 s before the first enemy appears.
    Seconds(1.9f);
    EXPECT_TRUE(LiveEnemies().empty());
    ASSERT_TRUE(RunUntil([&] { return LiveEnemies().size() == 1; }, 30));
    EXPECT_TRUE(LoadMap::isDone);
    FakeEnemy* first = LiveEnemies()[0];
    // One recorded entry, None: the loader sets the bonus even on an enemy that gets nothing,
    // which matters once instances are reused.
    EXPECT_EQ(first->bonuses, std::vector<TypeBullet>{TypeBullet::None});
    ASSERT_EQ(first->inits.size(), 1u);
    // The fly-in path ends in the enemy's own grid cell, and the node already stands on the first
    // point of it, so it doesn't show up in its cell first.
    EXPECT_EQ(first->inits[0].path.back(), LoadMap::GridToVector(1, 0, 0.8f));
    EXPECT_EQ(first->node().localPosition(), first->inits[0].path.front());

    // Clearing the visible enemy ends the wave although its late one has not appeared yet.
    KillAll();
    // Three frames are enough because the wave check reacts to the empty formation; it doesn't
    // wait for the 5 s delay to run out.
    ASSERT_TRUE(RunUntil([] { return LoadMap::currentWave == 2; }, 3));
    // Wave 2's enemy takes the hidden instance; the late one of wave 1 needs a new one, 5 s after its spawn
    // step.
    ASSERT_TRUE(RunUntil([&] { return first->inits.size() == 2; }, 150));
    // The same object has now been initialised twice: reuse runs the init again with the new
    // slot's data, here column 3, instead of making a copy.
    EXPECT_EQ(first->inits[1].info.dx, 3);
    EXPECT_EQ(InstanceCount(), 1);
    // The only instance is alive in wave 2 at this point, so the reuse rule finds nothing hidden
    // and the count goes to 2.
    ASSERT_TRUE(RunUntil([&] { return InstanceCount() == 2; }, 240));
    FakeEnemy* late = LiveEnemies().back();
    ASSERT_EQ(late->inits.size(), 1u);
    EXPECT_EQ(late->inits[0].info.dx, 2);
    EXPECT_FLOAT_EQ(late->inits[0].info.Delay, 5.0f);
    EXPECT_EQ(LoadMap::currentWave, 2);
}

TEST_F(LevelRun, RestartedCheckAdvancesTheWaveOnceAndAPauseHoldsIt) {
    // Three waves leave room for a fault to show: with two joined checks, a single clearing could
    // carry the counter on to 3.
    WriteLevel(902, Level({GridWave(J::array({Slot(1, 0)})), GridWave(J::array({Slot(2, 0)})),
                           GridWave(J::array({Slot(3, 0)}))}));
    StartLevel(902);
    ASSERT_TRUE(RunUntil([&] { return LiveEnemies().size() == 1; }, 150));
    // The ship's revival restarts the check; the running one is replaced, not joined.
    for (int i = 0; i < 3; ++i) loader().CheckWave();
    // The pause comes before the kill, so the formation becomes empty only while the game is held.
    // The check has to see both the empty wave and the PLAY state.
    GamePlayManager::state = StateGame::PAUSE;
    KillAll();
    Seconds(2);
    EXPECT_EQ(LoadMap::currentWave, 1) << "a paused game starts no wave";
    GamePlayManager::state = StateGame::PLAY;
    Frames(2);
    EXPECT_EQ(LoadMap::currentWave, 2);
    // Three seconds go past wave 2's 2 s spawn wait. A wave started twice would show here as two
    // live enemies or a higher counter.
    Seconds(3);
    EXPECT_EQ(LoadMap::currentWave, 2);
    EXPECT_EQ(LiveEnemies().size(), 1u);
}

TEST_F(LevelRun, PathAndMeteorWavesPlaceTheirInstances) {
    // The last Slot value is the side, which picks one of the two path names: -1 takes the first,
    // 1 takes the second, and 0 also takes the second, as the expected names below show.
    J path = GridWave(J::array({Slot(1, 0, 0, 0, -1), Slot(2, 0, 0, 0, 1), Slot(3, 0, 0, 0, 0)}));
    // The blanks around the first name are deliberate: the enemy must be sent along "swoop_left",
    // so the loader has to trim names before it uses them.
    path["namePath"] = J::array({" swoop_left ", "swoop_right"});
    J samePath = GridWave(J::array({Slot(1, 0, 0, 0, 1)}));
    samePath["namePath"] = J::array({"zigzag_left", ""});
    J meteors = GridWave(J::array({Slot(1, 2), Slot(4, 0)}));
    meteors["idThienThach"] = 2;
    // Speed is set on all three waves; a path wave without a Speed above 0 is refused before play
    // starts.
    for (J* w : {&path, &samePath, &meteors}) (*w)["Speed"] = 2;
    WriteLevel(903, Level({path, samePath, meteors}));
    engine::Node& meteor = scene().FindPath("Templates")->CreateChild("FakeMeteor");
    meteor.AddComponent<FakeEnemy>();
    // A slot's Type is the index into this list, so the slots of Type 0 use this meteor.
    // idThienThach doesn't choose the template; it chooses the side the meteors enter from.
    loader().arrThienThach = {&meteor};
    StartLevel(903);
    Seconds(2);
    // Path enemies exist from the spawn step on, unseen, and count for the wave before they move.
    ASSERT_TRUE(RunUntil([&] { return LiveEnemies().size() == 3; }, 5));
    for (FakeEnemy* e : LiveEnemies()) {
        EXPECT_EQ(e->node().localScale(), engine::Vec3(0, 0, 0));
        // Placed at (5, 5) in the world; the swaying formation has carried it a little since.
        EXPECT_NEAR(e->node().position().x, 5, 0.05f);
        // The height can be compared exactly because the sway moves the formation sideways only.
        EXPECT_EQ(e->node().position().y, 5);
    }
    // Two frames later the enemies have been given their paths; at(0) throws, and so fails the
    // test, if one of them has none.
    Frames(2);
    std::vector<std::string> names;
    for (FakeEnemy* e : LiveEnemies()) names.push_back(e->paths.at(0));
    EXPECT_EQ(names, (std::vector<std::string>{"swoop_left", "swoop_right", "swoop_right"}));

    // A second name of "" sends every enemy along the first, whatever its side.
    KillAll();
    // The newest path is read with back(), since a reused enemy may still list its swoop path from
    // the first wave in front of it.
    ASSERT_TRUE(RunUntil(
        [&] { return LiveEnemies().size() == 1 && LiveEnemies()[0]->paths.back() == "zigzag_left"; }, 200));
    EXPECT_EQ(InstanceCount(), 3) << "the hidden path enemies are reused";

    KillAll();
    // Meteors hang under a root of their own, not under the swaying formation, so their local
    // positions stay comparable with plain numbers.
    engine::Node& meteorRoot = *GamePlay::Instance->trnThienThach;
    ASSERT_TRUE(RunUntil([&] { return meteorRoot.childCount() == 2; }, 200));
    // Entering from the right: 12 units right of the cell; x counts whole columns from width div 2.
    EXPECT_EQ(meteorRoot.child(0).localPosition(), engine::Vec3(1 - 3 + 12, 2 * 0.8f, 0));
    EXPECT_EQ(meteorRoot.child(1).localPosition(), engine::Vec3(4 - 3 + 12, 0, 0));
    // The formation holds no live enemy now, so this is true only if the search for wave objects
    // covers the meteor root as well.
    EXPECT_TRUE(loader().AnyWaveObjectActive());
}

struct EndCase {
    const char* name;
    bool bossLevel;
    // Read only for boss levels; in a plain level the ship's state is left as it is.
    bool shipDead;
    StateGame outcome;
    // Clearing the last wave also moves the counter, so a won one-wave level ends on 2 and a won
    // boss level on 3. A lost boss level stays on 2.
    int waveAfter;  // currentWave once the level has ended
};
// GoogleTest finds this overload by argument lookup and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelEnd : public LevelRun, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LevelEnd, EndsAsTheLastWaveSays) {
    const EndCase& c = GetParam();
    if (c.bossLevel) {
        J boss = GridWave(J::array());
        // The boss wave is the last wave of a boss level and may come without a Grid, where an
        // ordinary wave with no enemies is refused.
        boss.erase("Grid");
        WriteLevel(910, Level({GridWave(J::array({Slot(1, 0)})), boss}, true));
    } else {
        WriteLevel(910, Level({GridWave(J::array({Slot(1, 0)}))}));
    }
    StartLevel(910);
    ASSERT_TRUE(RunUntil([&] { return LiveEnemies().size() == 1; }, 150));
    KillAll();
    if (c.bossLevel) {
        ASSERT_TRUE(RunUntil([] { return LoadMap::currentWave == 2; }, 3));
        EXPECT_TRUE(loader().isWaveBoss());
        // Like the enemies, the boss appears after the 2 s spawn wait; 2.1 s leaves a small
        // margin.
        Seconds(2.1f);
        FakeBoss* boss = loader().node().GetComponentInChildren<FakeBoss>();
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->node().name(), "FakeBoss");
        EXPECT_EQ(boss->node().parent(), &loader().node());
        EXPECT_EQ(loader().clsBoss, boss);
        EXPECT_EQ(boss->inits, 1);
        // Three seconds cover the boss's entry, which has to report its end once and leave the
        // boss at height -5.
        Seconds(3);
        EXPECT_EQ(boss->moveDones, 1);
        EXPECT_NEAR(boss->node().localPosition().y, -5.0f, 1e-4f);
        // The boss is no enemy: only its defeat ends the wave.
        EXPECT_EQ(LoadMap::currentWave, 2);
        // The defeat is played by setting isDone directly. Both flags are in place before the next
        // frame runs, so the loader sees them together when it picks the outcome.
        PlayerController::isDie = c.shipDead;
        LoadMap::isDone = true;
    }
    ASSERT_TRUE(RunUntil([&] { return GamePlayManager::state == c.outcome; }, 8 * 60)) << c.name;
    EXPECT_EQ(LoadMap::currentWave, c.waveAfter);
    // Only a won boss wave moves the counter past the boss wave.
    EXPECT_EQ(loader().isWaveBoss(), c.outcome == StateGame::GAMEOVER);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelEnd,
    ::testing::Values(EndCase{"LastWaveClearedIsWon", false, false, StateGame::NEXTLEVEL, 2},
                      EndCase{"BossDefeated", true, false, StateGame::NEXTLEVEL, 3},
                      EndCase{"BossDefeatedButShipDead", true, true, StateGame::GAMEOVER, 2}),
    testing_names::ByName());

TEST_F(LevelRun, UnplayableLevelsGoBackToTheLevelSelect) {
    // The second comma is the 27th character of the line, which is the column the message must
    // give.
    WriteText("Maps/Map904.json", "{ \"lsInfo\": [ {\"Width\": 7,, } ] }");
    WriteLevel(905, J::parse(R"({"lsInfo": [{"Bonus": "many"}]})"));
    const J one = GridWave(J::array({Slot(1, 0)}));
    // Copies the valid wave and replaces or adds one key, so that each level built from it differs
    // from a playable one in a known place.
    auto with = [&one](const char* key, J value) {
        J w = one;
        w[key] = std::move(value);
        return w;
    };
    // The first wave is valid, so the check must go on to later waves and name the right one.
    // Waves are counted from 1 in messages, list entries from 0.
    WriteLevel(906, Level({one, with("Bonus", J::array({1}))}));
    WriteLevel(911, Level({}));
    WriteLevel(912, Level({with("Time", 0)}));
    J meteors = with("idThienThach", 1);
    meteors["Speed"] = 1;
    WriteLevel(913, Level({meteors}));
    J bossLevel = Level({one, one}, true);
    bossLevel["typeBoss"] = 3;
    WriteLevel(914, bossLevel);
    bossLevel["typeBoss"] = -1;
    WriteLevel(915, bossLevel);
    WriteLevel(916, Level({one, GridWave(J::array({Slot(1, 0), Slot(2, 0, 0, 5)}))}));
    J path = with("namePath", J::array({"swoop_left", ""}));
    path["Speed"] = 0;
    WriteLevel(917, Level({path}));
    // Three enemies share the missing path, yet one error is expected: the path is checked for the
    // wave, not for each enemy.
    J lost = GridWave(J::array({Slot(1, 0), Slot(2, 0), Slot(3, 0)}));
    lost["namePath"] = J::array({"nowhere", ""});
    lost["Speed"] = 2;
    WriteLevel(918, Level({lost}));
    WriteLevel(919, Level({GridWave(J::array())}));
    J crowd = J::array();
    // The <= makes 121 entries, one over the limit. The cells fill 7 columns; rows 16 and 17 wrap
    // to 0 and 1, so entries 112 to 120 repeat the cells of entries 0 to 8.
    for (int i = 0; i <= levellimits::kMaxEnemiesPerWave; ++i) crowd.push_back(Slot(i % 7, i / 7 % 16));
    J crowded = GridWave(crowd);
    // Count says 1 while the list holds 121. The message must give 121, so the limit applies to
    // the entries themselves and not to the declared number.
    crowded["Count"] = 1;
    WriteLevel(920, Level({crowded}));
    WriteLevel(921, Level({with("Bonus", J::array({0, 2000000000, 1}))}));
    J waves = J::array();
    for (int i = 0; i <= levellimits::kMaxWaves; ++i) waves.push_back(one);
    J many = Level({});
    many["lsInfo"] = waves;
    WriteLevel(922, many);
    WriteLevel(923, Level({with("Width", 100000)}));
    // Written as raw text because a double ends near 1.8e308 and the JSON object could not carry
    // 1e400 into the file.
    WriteText("Maps/Map924.json", "{\"lsInfo\": [{\"Time\": 1e400}]}");
    // No meteor template is loaded in this test either; the expected message shows that the bad
    // entry side is what gets reported.
    J sideways = with("idThienThach", 4);
    sideways["Speed"] = 1;
    WriteLevel(925, Level({sideways}));
    J ships = one;
    ships["SpaceShips"] = J::array({Slot(3, 2, 0, 22, -1)});
    WriteLevel(926, Level({ships}));
    WriteLevel(927, Level({one, GridWave(J::array({Slot(1, 0), Slot(2, 0, 0, 14)}))}));
    // The ones that have no template in this game: no meteor at all, bosses only of kind 0, enemies of kind
    // 0.
    loader().arrThienThach.clear();
    // A missile bird (kind 14) has its template here, but the director has no missile for it to launch.
    loader().arrEnemy.resize(15, nullptr);
    loader().arrEnemy[14] = enemyTemplate_;
    EnemyManager::Instance->bullet12 = nullptr;
    // A level that starts uses up the stock and sets it to 0, so the 3 must outlive all the
    // refusals: checking comes before granting.
    engine::Prefs::SetInt("Rocket", 3);
    struct Case {
        int level;
        const char* says;
    } cases[] = {
        {999, "Maps/Map999.json not found"},
        {904, "Map904.json: line 1, column 27: not valid JSON"},
        {905, "Map905.json: wave 1: Bonus: expected a list"},
        {906, "Map906.json: wave 2: Bonus: needs at least 2 entries"},
        {911, "Map911.json: lsInfo: has no waves"},
        {912, "Map912.json: wave 1: Time: a grid wave needs a Time above 0"},
        {913, "Map913.json: wave 1: Grid[0].listEnemy[0].Type: 0 has no meteor template"},
        {914, "Map914.json: typeBoss: 3 is not a boss kind with a template; boss kinds the game has: 0"},
        {915, "Map915.json: typeBoss: -1 is not a boss kind"},
        {916, "Map916.json: wave 2: Grid[0].listEnemy[1].Type: 5 has no enemy template"},
        {917, "Map917.json: wave 1: Speed: a path wave needs a Speed above 0"},
        {918, "Map918.json: wave 1: namePath[0]: path \"nowhere\": no such path"},
        {919, "Map919.json: wave 1: Grid: has no enemies"},
        {920, "Map920.json: wave 1: Grid: 121 enemies; a wave holds at most 120"},
        {921, "Map921.json: wave 1: Bonus[1]: 2000000000 bonus draws"},
        {922, "Map922.json: lsInfo: 51 waves; a level holds at most 50"},
        {923, "Map923.json: wave 1: Width: must be 1..16 columns, is 100000"},
        {924, "Time: number '1e400' is too large"},
        {925, "Map925.json: wave 1: idThienThach: 4 is not a meteor entry side"},
        {926, "Map926.json: wave 1: SpaceShips[0].Type: 22 has no space-ship template"},
        {927,
         "Map927.json: wave 2: Grid[0].listEnemy[1].Type: 14 fires homing missiles, but the game has no "
         "missile template"},
    };
    for (const Case& c : cases) {
        // Twice: the asset store remembers a broken file, and the second attempt must still say why.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A new log for each attempt, made before the start, so that the counts of one belong
            // to that attempt alone.
            LogLines log;
            StartLevel(c.level);
            EXPECT_EQ(GameManager::scene, Scene::SELECTLEVEL) << c.level;
            EXPECT_EQ(log.errors.size(), 1u) << c.level << " attempt " << attempt;
            // The file is checked apart from the reason, because the text expected for level 924
            // doesn't contain the file name.
            EXPECT_EQ(log.Count("Map" + std::to_string(c.level)), 1) << c.level << " attempt " << attempt;
            EXPECT_EQ(log.Count(c.says), 1)
                << (log.errors.empty() ? std::string("no message") : log.errors[0]);
            EXPECT_EQ(LoadMap::infoMap, nullptr) << "no wave started";
        }
    }
    EXPECT_EQ(engine::Prefs::GetInt("Rocket"), 3) << "a refused level keeps the bought bonuses";
}

// Space ships are numbered after the wave's grid enemies for the bonus draw, and hold the wave until they are
// gone. The draw picks ordinals 0 .. Count - 1, so the last of the wave never carries a bonus.
TEST_F(LevelRun, SpaceShipsCountAfterTheGridForTheBonusAndHoldTheWave) {
    // Type is an index into arrEnemy, so the list must reach 23 entries before kind 22 can be
    // filled.
    loader().arrEnemy.resize(23, nullptr);
    loader().arrEnemy[22] =
        enemyTemplate_;  // a stand-in ship: the loader only places it and gives it a bonus
    // Thirty draws of bonus kind 5 over the four values 0 to 3 make it all but certain that 1, 2
    // and 3 each come up. Repeats are unavoidable and must not add a second bonus.
    J wave = GridWave(J::array({Slot(1, 0), Slot(2, 0)}), J::array({30, 30, 5}));
    wave["Count"] = 4;
    wave["SpaceShips"] = J::array({Slot(4, 1, 0, 22, 1), Slot(5, 1, 0.5f, 22, -1)});
    WriteLevel(928, Level({wave, GridWave(J::array({Slot(3, 2)}))}));
    StartLevel(928);
    ASSERT_EQ(GamePlayManager::state, StateGame::PLAY);
    ASSERT_TRUE(RunUntil([&] { return LiveEnemies().size() == 4; }, 300));
    // Longer than the second ship's delay of 0.5 s, so both ships have come and received what the
    // draw gave them.
    Seconds(0.6f);
    std::vector<FakeEnemy*> grid, ships;
    // The loader doesn't run the grid enemies' init on a ship, so an empty inits list tells the
    // two kinds apart.
    for (FakeEnemy* e : LiveEnemies()) (e->inits.empty() ? ships : grid).push_back(e);
    ASSERT_EQ(grid.size(), 2u);
    ASSERT_EQ(ships.size(), 2u);
    for (FakeEnemy* e : grid) EXPECT_EQ(e->bonus(), TypeBullet::BulletLaser) << "ordinals 1 and 2";
    for (FakeEnemy* ship : ships) EXPECT_EQ(ship->bonuses.front(), TypeBullet::None) << "none until it comes";
    const auto carries = [](const FakeEnemy* e) { return e->bonus() == TypeBullet::BulletLaser; };
    EXPECT_EQ(std::count_if(ships.begin(), ships.end(), carries), 1) << "ordinal 3 does, ordinal 4 never";

    for (FakeEnemy* e : grid) Extensions::HideObject(e->node());
    Seconds(1);
    EXPECT_EQ(LoadMap::currentWave, 1) << "the ships hold the wave";
    for (FakeEnemy* ship : ships) Extensions::HideObject(ship->node());
    EXPECT_TRUE(RunUntil([] { return LoadMap::currentWave == 2; }, 120));
}

TEST_F(LevelRun, BoughtBonusesAreGrantedOnceAtLevelStart) {
    WriteLevel(907, Level({GridWave(J::array({Slot(1, 0)}))}));
    engine::Prefs::SetInt("Rocket", 3);
    engine::Prefs::SetInt("Bullet2", 2);
    std::vector<std::pair<engine::Vec3, TypeBullet>> drops;
    // Replaces the real drop with a recorder, so the test sees the place and kind of each pickup
    // without spawning it.
    loader().dropBonus = [&drops](engine::Vec3 at, TypeBullet kind) { drops.emplace_back(at, kind); };
    StartLevel(907);
    ASSERT_EQ(GamePlayManager::state, StateGame::PLAY);
    // Rockets go straight onto the ship's counter on top of the starting number, while the Bullet2
    // stock falls as one pickup per piece: 2 bought, 2 drops.
    EXPECT_EQ(GamePlayManager::Instance->rocket, GameManager::Instance->data().Rocket + 3);
    ASSERT_EQ(drops.size(), 2u);
    for (const auto& [at, kind] : drops) {
        EXPECT_EQ(kind, TypeBullet::Bullet2);
        EXPECT_GE(at.x, -3.2f);
        EXPECT_LE(at.x, 3.2f);
        EXPECT_GE(at.y, 6.8f);
        EXPECT_LE(at.y, 7.5f);
    }
    for (TypeBonus b : kAllBonuses) {
        // The keys stay in the store with the value 0; spending a stock doesn't delete its entry.
        EXPECT_TRUE(engine::Prefs::HasKey(Name(b)));
        EXPECT_EQ(engine::Prefs::GetInt(Name(b)), 0) << Name(b);
    }
    EXPECT_TRUE(engine::Prefs::HasKey("map"));
}

// A stock that no shop could have sold (the store repairs it on load; set here behind its back) grants no
// more than the shop's bound, and the pickups fall a few a frame instead of all in one.
TEST_F(LevelRun, AHugeStockGrantsTheBoundSpreadOverFrames) {
    WriteLevel(909, Level({GridWave(J::array({Slot(1, 0)}))}));
    engine::Prefs::SetInt("Rocket", INT32_MAX);
    engine::Prefs::SetInt("Bullet1", INT32_MAX);
    engine::Prefs::SetInt("Bullet3", 10000);
    // A negative stock must grant nothing and still be reset to 0, like the others.
    engine::Prefs::SetInt("Bullet5", -7);
    std::vector<TypeBullet> drops;
    loader().dropBonus = [&drops](engine::Vec3, TypeBullet kind) { drops.push_back(kind); };
    StartLevel(909);
    ASSERT_EQ(GamePlayManager::state, StateGame::PLAY);
    EXPECT_EQ(GamePlayManager::Instance->rocket,
              GameManager::Instance->data().Rocket + prefkeys::MaxBonusStock(TypeBonus::Rocket));
    // Bullet1 and Bullet3 are both over the bound and give one full bound each. Bullet1's bound is
    // used for both, so the test relies on the two being equal.
    const size_t all = 2 * static_cast<size_t>(prefkeys::MaxBonusStock(TypeBonus::Bullet1));
    EXPECT_LT(drops.size(), all);
    // The 30 frames must be enough for the whole grant. If the bound is raised or
    // kGrantDropsPerFrame lowered, check that the remaining drops still fit.
    for (int frame = 0; frame < 30; ++frame) {
        const size_t before = drops.size();
        Frames(1);
        EXPECT_LE(drops.size() - before, static_cast<size_t>(LoadMap::kGrantDropsPerFrame));
    }
    ASSERT_EQ(drops.size(), all);
    EXPECT_EQ(std::count(drops.begin(), drops.end(), TypeBullet::Bullet1), all / 2);
    EXPECT_EQ(std::count(drops.begin(), drops.end(), TypeBullet::Bullet3), all / 2);
    for (TypeBonus b : kAllBonuses) EXPECT_EQ(engine::Prefs::GetInt(Name(b)), 0) << Name(b);
}

TEST_F(LevelRun, SwayReplacesTheRunningOneOnRestart) {
    WriteLevel(908, Level({GridWave(J::array({Slot(1, 0)}))}));
    StartLevel(908);
    engine::Node& root = loader().node();
    // A leg started between two frames: a quadratic ease-out over 3 s, fast start, slow end.
    loader().Move(true);
    // Read after the restart, because the sway begun by the level start may already have moved the
    // formation off 0.
    const float x0 = root.position().x;
    Frames(90);
    // 90 frames are 1.5 s, half the leg. A quadratic ease-out has covered 1 - (1 - 0.5)^2 = 0.75
    // of the way by then; from x0 = 0 that would be -0.375.
    EXPECT_NEAR(root.position().x, x0 + (-0.5f - x0) * 0.75f, 1e-3f);
    // 179 frames in all, one short of the 3 s leg. The distance left is (1/180)^2 of the way, far
    // below the tolerance, and the return leg has not begun.
    Frames(89);
    EXPECT_NEAR(root.position().x, -0.5f, 1e-3f);
    // The start values lie outside the sway on the wrong sides, so the first sample replaces both.
    float lo = 1, hi = -1;
    // Six seconds hold two 3 s legs, enough to reach both ends. The samples must touch -0.5 and
    // 0.5 without going past them.
    for (int i = 0; i < 6 * 60; ++i) {
        Frames(1);
        lo = std::min(lo, root.position().x);
        hi = std::max(hi, root.position().x);
    }
    EXPECT_NEAR(lo, -0.5f, 1e-3f);
    EXPECT_NEAR(hi, 0.5f, 1e-3f);
    EXPECT_GE(lo, -0.5f - 1e-4f);
    EXPECT_LE(hi, 0.5f + 1e-4f);
    // The restart buttons: clear and start again, mid-leg.
    Frames(40);
    loader().ResetData();
    loader().Init();
    // Kill returns how many tweens it stopped on the node. A 2 would mean that the old sway
    // survived the restart and both were pulling at the same position.
    EXPECT_EQ(engine::Tweens::Kill(root), 1) << "one sway on the formation";
}

TEST_F(LevelRun, EachLevelPicksOneSkyThatScrollsSlowly) {
    WriteLevel(909, Level({GridWave(J::array({Slot(1, 0)}))}));
    engine::Node& sky = *loader().trnBg;
    ASSERT_GT(sky.childCount(), 0);
    ASSERT_EQ(loader().matsBg.size(), 4u);
    std::set<const engine::Material*> looks;
    for (int run = 0; run < 8; ++run) {
        StartLevel(909);
        const engine::MaterialRef& mat = sky.child(0).GetComponent<engine::QuadView>()->material;
        // The picked material must be one of the loader's own, not a copy. All quads of the sky
        // share it, so moving its one offset scrolls them together.
        EXPECT_NE(std::find(loader().matsBg.begin(), loader().matsBg.end(), mat), loader().matsBg.end());
        for (const auto& quad : sky.children())
            EXPECT_EQ(quad->GetComponent<engine::QuadView>()->material, mat);
        ASSERT_TRUE(mat->texture && mat->texture->valid()) << mat->texture->logicalPath();
        looks.insert(mat.get());
        const float before = mat->offset.y;
        Seconds(1);
        EXPECT_NEAR(mat->offset.y - before, 0.02f, 1e-3f) << "a fiftieth of the picture a second";
        // Leaves the level and lets a frame pass, so the next run is a full level start with a new
        // pick.
        GameManager::Instance->ChangeState(Scene::SELECTLEVEL);
        Frames(1);
    }
    // If the four skies are equally likely, eight runs all show the same one with a chance of
    // (1/4)^7, about 1 in 16000.
    EXPECT_GE(looks.size(), 2u);
}

// ---- Without the game: the reuse rule and the bonus draw
// ------------------------------------------------------

class LoaderParts : public testing::GameFixture {
  protected:
    // Sets up a loader with no running game. The template sits under an inactive holder, so it is
    // not live itself, and its Body child lets the tests check that reuse shows hidden parts
    // again.
    void SetUp() override {
        GameFixture::SetUp();
        engine::Node& holder = scene().CreateRoot("Templates");
        holder.SetActive(false);
        tmpl_ = &holder.CreateChild("A");
        tmpl_->CreateChild("Body");
        tmpl_->AddComponent<FakeEnemy>();
        parent_ = &scene().CreateRoot("Formation");
        loader_ = &parent_->AddComponent<LoadMap>();
    }
    engine::Node* tmpl_ = nullptr;
    engine::Node* parent_ = nullptr;
    LoadMap* loader_ = nullptr;
};

// Children are looked at from the front: hidden ones with another name are skipped, a hidden one
// with the template's name is taken, and a live one ends the search. In "bAa" the b is skipped and
// the live A stops it, so the hidden a behind it is not reached and a copy is made.
TEST_F(LoaderParts, ReuseStopsAtTheFirstActiveChild) {
    // Children as letters: lower case hidden, upper case live; "A" is the template's name.
    struct Case {
        const char* children;
        int taken;  // index of the child taken, -1 for a new copy
    } cases[] = {{"", -1}, {"aa", 0}, {"ba", 1}, {"Aa", -1}, {"bAa", -1}, {"bb", -1}};
    int n = 0;
    for (const Case& c : cases) {
        engine::Node& parent = scene().CreateRoot("Formation" + std::to_string(n++));
        // The children are noted before the call, because GetInstance moves the one it takes to
        // the end and the indexes in the parent change.
        std::vector<engine::Node*> kids;
        for (const char* p = c.children; *p; ++p) {
            engine::Node& k = parent.CreateChild(std::string(1, static_cast<char>(std::toupper(*p))));
            k.CreateChild("Body").SetActive(false);
            k.SetActive(std::isupper(static_cast<unsigned char>(*p)) != 0);
            kids.push_back(&k);
        }
        engine::Node& got = LoadMap::GetInstance(parent, *tmpl_);
        const int count = static_cast<int>(kids.size());
        EXPECT_EQ(parent.childCount(), count + (c.taken < 0 ? 1 : 0)) << c.children;
        if (c.taken >= 0) {
            EXPECT_EQ(&got, kids[static_cast<std::size_t>(c.taken)]) << c.children;
        }
        // A new copy carries the template's exact name, with nothing added; the search goes by
        // name and would not find it again otherwise.
        EXPECT_EQ(got.name(), "A");
        EXPECT_TRUE(got.activeInHierarchy());
        EXPECT_TRUE(got.child(0).activeSelf()) << "the body is shown again";
        // Taken or new, the instance goes last. Hidden ones therefore gather at the front, where
        // the search that stops at a live child can reach them.
        EXPECT_EQ(got.SiblingIndex(), parent.childCount() - 1) << c.children;
    }
}

TEST_F(LoaderParts, BonusOrdinalsCountFromOneAndCarryOneBonusEach) {
    InfoMap wave;
    // Bonus holds the least and greatest number of draws and then the kind: 2 to 2 draws of kind
    // 5, which is BulletLaser.
    wave.Bonus = {2, 2, 5};
    // infoMap is static and points at a local here, so the end of the test clears it before the
    // wave goes out of scope.
    LoadMap::infoMap = &wave;
    std::vector<FakeEnemy*> enemies;
    for (int i = 0; i < 5; ++i) enemies.push_back(&parent_->CreateChild("E").AddComponent<FakeEnemy>());
    // Returns the ordinals that received a bonus, once per bonus received, so an enemy given two
    // would appear twice in the result.
    auto carriers = [&](const std::vector<int>& drawn) {
        std::vector<int> got;
        for (int k = 1; k <= 5; ++k) {
            enemies[static_cast<std::size_t>(k - 1)]->bonuses.clear();
            LoadMap::ApplyBonus(enemies[static_cast<std::size_t>(k - 1)]->node(), k, drawn);
            // ApplyBonus records nothing on an enemy that was not drawn, not even None; another
            // value in the list would fail the check here.
            for (TypeBullet b : enemies[static_cast<std::size_t>(k - 1)]->bonuses) {
                EXPECT_EQ(b, TypeBullet::BulletLaser);
                got.push_back(k);
            }
        }
        return got;
    };
    EXPECT_EQ(carriers({0, 6}), std::vector<int>{}) << "0 and past the count match no enemy";
    EXPECT_EQ(carriers({2, 2}), std::vector<int>{2}) << "drawn twice, one bonus";
    for (int i = 0; i < 200; ++i) {
        const std::vector<int> drawn = loader_->InitBonus(5);
        ASSERT_EQ(drawn.size(), 2u);
        for (int d : drawn) {
            // A draw for 5 enemies gives 0 to 4, while the enemies count from 1. A drawn 0 is thus
            // a blank, and enemy 5 is out of reach.
            EXPECT_GE(d, 0);
            EXPECT_LE(d, 4);
        }
        // The returned list isn't needed; the call is made for the kind check inside it.
        carriers(drawn);
    }
    wave.Bonus = {0, 0};
    EXPECT_TRUE(loader_->InitBonus(5).empty());
    // Both ends of the range are included: 1 to 3 draws. In 200 tries all three sizes must turn
    // up, and no other.
    wave.Bonus = {1, 3, 0};
    std::set<std::size_t> sizes;
    for (int i = 0; i < 200; ++i) sizes.insert(loader_->InitBonus(5).size());
    EXPECT_EQ(sizes, (std::set<std::size_t>{1, 2, 3}));
    LoadMap::infoMap = nullptr;
}

}  // namespace
}  // namespace game
