// Development runs: a template file edited under the running game builds the scene again and the level on
// screen starts again with the new values; a bad edit gives one message and the old templates stay in use.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/AssetWatcher.h"
#include "engine/physics/Physics2D.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/HomeManager.h"
#include "game/scene/TemplateReloader.h"
#include "tests/game/gameplay/SessionFixture.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using J = nlohmann::json;

// The real game in a development run, with templates/enemies.json taken from a folder of its own that is
// searched before the game's assets.
class TemplateReload : public testing::SessionFixture {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("starflock-templates-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "templates");
        for (const char* name : {"enemies.json", "pickups.json"})
            fs::copy_file(fs::path(STARFLOCK_ASSETS_DIR) / "templates" / name, dir_ / "templates" / name);
        engine::Platform::SetDevelopmentBuild(true);  // the scene gets its development tools
        SessionFixture::SetUp();
    }
    void BeforeBuild() override {
        engine::Assets::SetRoots({dir_, STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
    }
    void TearDown() override {
        SessionFixture::TearDown();
        engine::Platform::SetDevelopmentBuild(false);
        fs::remove_all(dir_);
    }
    fs::path File(const char* name = "enemies.json") const { return dir_ / "templates" / name; }
    J Read(const char* name = "enemies.json") const { return J::parse(std::ifstream(File(name))); }
    // Writes the file and moves its time on, so the watcher sees a change whatever the clock's grain.
    void Write(const std::string& text, const char* name = "enemies.json") {
        const auto before = fs::last_write_time(File(name));
        std::ofstream(File(name), std::ios::trunc) << text;
        fs::last_write_time(File(name), before + std::chrono::seconds(2));
    }
    // Long enough for the watcher to look at the file more than once.
    void LetTheWatcherLook() { Frames(static_cast<int>(engine::AssetWatcher::kInterval * 60 * 3)); }

    // The first live enemy on the field, waiting up to `frames` frames for one.
    Enemy* NextEnemy(int frames = 900) {
        for (int i = 0; i < frames; ++i) {
            std::vector<Enemy*> live;
            if (engine::Node* world = scene().FindPath("World")) world->GetComponentsInChildren(live);
            if (!live.empty()) return live.front();
            Frames(1);
        }
        return nullptr;
    }
    static engine::Vec2 ColliderOf(const engine::Node& enemy) {
        const engine::Node* body = enemy.FindPath("Body");
        const auto* col = body ? body->GetComponent<engine::Collider2D>() : nullptr;
        return col ? col->size : engine::Vec2{-1, -1};
    }
    // The collider of the template that enemies of `kind` are copied from.
    engine::Vec2 TemplateCollider(const std::string& kind) {
        const engine::Node* t = scene().FindPath("Templates/" + kind);
        return t ? ColliderOf(*t) : engine::Vec2{-1, -1};
    }
    // Level 1 from the game's assets, on the field with its first enemy: that enemy's kind.
    std::string PlayUntilAnEnemy(bool endless = false) {
        gm().level = 1;
        gm().isEndless = endless;
        Enter(true);
        Enemy* first = NextEnemy();
        if (!first) return {};
        return std::string(Name(first->typeEnemy));
    }

    fs::path dir_;
};

// Played as a level of its own or in endless mode.
class TemplateReloadIn : public TemplateReload, public ::testing::WithParamInterface<bool> {};

TEST_P(TemplateReloadIn, AnEditedTemplateRebuildsTheSceneAndTheNextEnemyUsesIt) {
    const bool endless = GetParam();
    const std::string kind = PlayUntilAnEnemy(endless);
    ASSERT_FALSE(kind.empty());
    J j = Read();
    const std::vector<float> shipped = j["kinds"][kind]["collider"];
    EXPECT_EQ(TemplateCollider(kind), (engine::Vec2{shipped[0], shipped[1]}));
    const EnemyManager* oldDirector = EnemyManager::Instance;

    auto& messages = Capture(engine::LogType::Message);
    auto& errors = Capture(engine::LogType::Error);
    j["kinds"][kind]["collider"] = {0.9, 0.8};
    Write(j.dump(2));
    LetTheWatcherLook();

    // A new scene, back in level 1 after its loading screen.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "templates/enemies.json changed: level 1 starts again in a new scene");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_NE(EnemyManager::Instance.get(), oldDirector);
    EXPECT_EQ(GameManager::scene, Scene::GAMEPLAY);
    EXPECT_EQ(gm().level, 1);
    EXPECT_EQ(gm().isEndless, endless);
    Enemy* next = nullptr;
    for (int tries = 0; tries < 40 && !next; ++tries) {
        Enemy* e = NextEnemy();
        ASSERT_NE(e, nullptr);
        if (std::string(Name(e->typeEnemy)) == kind)
            next = e;
        else
            Frames(30);
    }
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ColliderOf(next->node()), (engine::Vec2{0.9f, 0.8f}));
    EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
}

INSTANTIATE_TEST_SUITE_P(Modes, TemplateReloadIn, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Endless" : "Level");
                         });

struct BadEdit {
    const char* what;
    const char* field;  // the message names it
    // The kind's entry as the bad edit leaves it (the collider changes too: it must not be taken).
    std::function<std::string(J, const std::string& kind)> edit;
};

TEST_F(TemplateReload, ABadEditIsOneMessageAndTheOldTemplatesStay) {
    const std::string kind = PlayUntilAnEnemy();
    ASSERT_FALSE(kind.empty());
    const J shipped = Read();
    const engine::Vec2 old = TemplateCollider(kind);
    const std::vector<BadEdit> cases = {
        {"a value of the wrong kind", ".flap",
         [](J j, const std::string& k) {
             j["kinds"][k]["collider"] = {0.9, 0.8};
             j["kinds"][k]["flap"] = "fast";
             return j.dump(2);
         }},
        {"a picture that is not there", ".frames[1]",
         [](J j, const std::string& k) {
             j["kinds"][k]["collider"] = {0.9, 0.8};
             j["kinds"][k]["frames"][1] = "sprites/game/no_such_bird";
             return j.dump(2);
         }},
        {"a value out of range", ".collider",
         [](J j, const std::string& k) {
             j["kinds"][k]["collider"] = {0.9, 99};
             return j.dump(2);
         }},
        {"broken syntax", "line",
         [](J j, const std::string& k) {
             j["kinds"][k]["collider"] = {0.9, 0.8};
             std::string text = j.dump(2);
             return text.substr(0, text.size() / 2);
         }},
    };
    for (const BadEdit& c : cases) {
        SCOPED_TRACE(c.what);
        const EnemyManager* director = EnemyManager::Instance;
        const int wave = LoadMap::currentWave;
        auto& errors = Capture(engine::LogType::Error);
        auto& messages = Capture(engine::LogType::Message);
        Write(c.edit(shipped, kind));
        LetTheWatcherLook();
        ASSERT_EQ(errors.size(), 1u);
        const std::string& e = errors[0];
        EXPECT_NE(e.find("templates/enemies.json: "), std::string::npos) << e;
        EXPECT_NE(e.find(c.field), std::string::npos) << e;
        EXPECT_TRUE(e.ends_with("; the old templates stay in use")) << e;
        EXPECT_EQ(e.find("built-in"), std::string::npos) << e;
        EXPECT_TRUE(messages.empty()) << messages.front();
        // The same scene plays on with the old templates: the next enemy is copied from them.
        EXPECT_EQ(EnemyManager::Instance.get(), director);
        EXPECT_EQ(LoadMap::currentWave, wave);
        EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
        EXPECT_EQ(TemplateCollider(kind), old);
        if (Enemy* live = NextEnemy(); live && std::string(Name(live->typeEnemy)) == kind) {
            EXPECT_EQ(ColliderOf(live->node()), old);
        }
    }
    // Put right, the edit is taken.
    auto& messages = Capture(engine::LogType::Message);
    J fixed = shipped;
    fixed["kinds"][kind]["collider"] = {0.9, 0.8};
    Write(fixed.dump(2));
    LetTheWatcherLook();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("starts again in a new scene"), std::string::npos) << messages[0];
    EXPECT_EQ(TemplateCollider(kind), (engine::Vec2{0.9f, 0.8f}));
}

// Away from play the new scene opens on the home screen; while another file holds a refused edit, a good edit
// waits for it, since the new scene reads every template file.
TEST_F(TemplateReload, AwayFromPlayAGoodEditWaitsForARefusedOneAndTheHomeScreenShows) {
    ASSERT_EQ(GameManager::scene, Scene::HOME);
    const J pickups = Read("pickups.json");
    J badPickups = pickups;
    badPickups["floor"]["y"] = "low";
    auto& errors = Capture(engine::LogType::Error);
    auto& all = Capture(engine::LogType::Message);
    // The reload's own notes (the ad networks answer on the home screen meanwhile).
    auto notes = [&all] {
        std::vector<std::string> out;
        for (const std::string& m : all)
            if (m.starts_with("templates/")) out.push_back(m);
        return out;
    };
    Write(badPickups.dump(2), "pickups.json");
    LetTheWatcherLook();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("templates/pickups.json: floor.y"), std::string::npos) << errors[0];

    J enemies = Read();
    const std::string kind = enemies["kinds"].begin().key();
    const engine::Vec2 old = TemplateCollider(kind);
    enemies["kinds"][kind]["collider"] = {0.9, 0.8};
    Write(enemies.dump(2));
    LetTheWatcherLook();
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_EQ(notes()[0], "templates/enemies.json changed: taken once templates/pickups.json can be used");
    EXPECT_EQ(TemplateCollider(kind), old);

    Write(pickups.dump(2), "pickups.json");
    LetTheWatcherLook();
    ASSERT_EQ(notes().size(), 2u);
    EXPECT_EQ(notes()[1], "templates/pickups.json changed: the home screen shows in a new scene");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(GameManager::scene, Scene::HOME);
    EXPECT_TRUE(Shown(*gm().homeManager));
    EXPECT_EQ(TemplateCollider(kind), (engine::Vec2{0.9f, 0.8f}));
}

}  // namespace
}  // namespace game
