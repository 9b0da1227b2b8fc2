// The game's keys of the state dump: the list of live enemies names each one the wave check waits for, where
// it is and whether a shot can reach it there.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/app/Dump.h"
#include "engine/flow/Tween.h"
#include "game/core/GameManager.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemySpace.h"
#include "game/gameplay/LoadingManager.h"
#include "game/levels/LoadMap.h"
#include "game/scene/GameScene.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

// Checks the enemy entries of the state dump against enemies put on the field by hand. `Place`
// copies a template from the loader's list into the scene, the whole dump is built from the
// running game, and the entries are read back from its JSON. The first test runs no frame between
// placing and dumping, so `EntryAt` can find each enemy by its exact coordinates. The second lets
// a ship fall for a while, so it looks the entry up by role instead.
class GameDumpTest : public HomeFixture {
  protected:
    static LoadMap& loader() { return *GameManager::Instance->loadManager->loadMap; }
    // An enemy of the kind, switched on under the formation root and held at `world`.
    Enemy& Place(TypeEnemy type, engine::Vec3 world) {
        // The enum's value is the index into `arrEnemy`; `at` throws if the list has no such
        // entry.
        engine::Node& n =
            engine::Node::Instantiate(*loader().arrEnemy.at(static_cast<size_t>(type)), &loader().node());
        n.SetActive(true);
        n.SetPosition(world);
        return *n.GetComponent<Enemy>();
    }
    // The dump's entry for the enemy standing at `world`.
    static nlohmann::json EntryAt(const nlohmann::json& dump, engine::Vec3 world) {
        // The comparison can be exact because a float survives the trip through JSON's double
        // unchanged. The first match wins, so no two cases may share both x and y.
        for (const auto& e : dump.at("enemies"))
            if (e.at("x").get<float>() == world.x && e.at("y").get<float>() == world.y) return e;
        // This becomes a JSON null, which lets the caller's `is_object` check fail with the name
        // of the case.
        return nullptr;
    }
};

TEST_F(GameDumpTest, EveryLiveEnemyIsListedWithWhereItIsAndWhetherAShotCanReachIt) {
    struct Case {
        const char* what;
        TypeEnemy type;
        engine::Vec3 at;
        const char* role;
        bool hittable;
    };
    // The cases bracket the field without pinning its edges: x = 3.7, x = -4.5 and y = 6.5 are out
    // of reach, while x from -2 to 1 and y from -1 to 3 is within it.
    const Case cases[] = {
        {"a bird in the field", TypeEnemy::Enemy1, {1, 2, 0}, "enemy", true},
        {"a bird swayed past the right edge", TypeEnemy::Enemy2, {3.7f, 1, 0}, "enemy", false},
        {"a bird above the top", TypeEnemy::Enemy1, {0, 6.5f, 0}, "enemy", false},
        {"a space ship in its slot", TypeEnemy::EnemySpace, {-2, 3, 0}, "ship", true},
        {"a space ship beyond the left edge", TypeEnemy::EnemySpace, {-4.5f, 3, 0}, "ship", false},
        {"a barrier", TypeEnemy::ThanhChan, {0.5f, -1, 0}, "barrier", true},
    };
    for (const Case& c : cases) {
        Enemy& e = Place(c.type, c.at);
        engine::Tweens::Kill(e.node());
        e.StopAllSequences();
        // Set by hand, since the entry is expected to report `isDone` as true below.
        e.isDone = true;
    }
    const nlohmann::json dump = engine::BuildDump(DumpGameState);
    ASSERT_TRUE(dump.at("enemies").is_array());
    EXPECT_EQ(dump.at("enemies").size(), std::size(cases));
    EXPECT_EQ(dump.at("counts").at("enemies").get<int>(), static_cast<int>(std::size(cases)))
        << "the list holds what the count counts";
    for (const Case& c : cases) {
        const nlohmann::json e = EntryAt(dump, c.at);
        ASSERT_TRUE(e.is_object()) << c.what << ": not in the dump";
        EXPECT_EQ(e.at("kind"), std::string(Name(c.type))) << c.what;
        EXPECT_EQ(e.at("role"), c.role) << c.what;
        EXPECT_EQ(e.at("hittable"), c.hittable) << c.what;
        EXPECT_EQ(e.at("isDone"), true) << c.what;
        EXPECT_EQ(e.at("isMove"), false) << c.what;
        EXPECT_EQ(e.at("isDie"), false) << c.what;
        EXPECT_FLOAT_EQ(e.at("localX").get<float>(), c.at.x - loader().node().position().x) << c.what;
    }
}

TEST_F(GameDumpTest, AFallingWreckIsListedWhereItsBodyIs) {
    Enemy& ship = Place(TypeEnemy::EnemySpace, {1, 2, 0});
    auto& s = static_cast<EnemySpace&>(ship);
    InfoEnemy info;
    info.Type = TypeEnemy::EnemySpace;
    // One point of health makes the single `OnHit(1)` below fatal.
    info.Health = 1;
    s.InitEnemy(info);
    s.StopAllSequences();
    engine::Tweens::Kill(s.node());
    // Placed again after `InitEnemy` and with its motion stopped, so the fall starts from y = 2,
    // the height the last check compares with.
    s.node().SetPosition({1, 2, 0});
    Frames(1);
    s.OnHit(1);  // shot down: the wreck falls, its pilot stays
    Seconds(0.5f);
    const nlohmann::json dump = engine::BuildDump(DumpGameState);
    bool found = false;
    for (const auto& e : dump.at("enemies")) {
        if (e.at("role") != "ship") continue;
        found = true;
        EXPECT_EQ(e.at("isDie"), true);
        EXPECT_FLOAT_EQ(e.at("y").get<float>(), s.rigid2d->node().position().y) << "the body, not the node";
        EXPECT_LT(e.at("y").get<float>(), 2.0f) << "the wreck has fallen";
    }
    // Without this the test would pass when no ship is listed, as the loop would check nothing.
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace game::testing
