#pragma once
// The whole game with the level loader's templates replaced by small stand-ins that record what the loader
// tells them, and levels written for the test into a temporary asset root searched before the shipped assets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/LoadMap.h"
#include "tests/game/GameFixture.h"

namespace game::testing {

// An enemy as the loader sees one.
class FakeEnemy : public engine::Behaviour<FakeEnemy>,
                  public SetBonusReceiver,
                  public GridInitReceiver,
                  public PathEnemy,
                  public CountsForWave {
  public:
    std::vector<TypeBullet> bonuses;  // every SetBonus, in order
    std::vector<GridInit> inits;
    std::vector<std::string> paths;
    engine::Vec3 posInit{};

    void SetBonus(TypeBullet value) override { bonuses.push_back(value); }
    void Init(const GridInit& param) override {
        inits.push_back(param);
        posInit = param.path.back();
    }
    // A path enemy tells the loader its wave has begun once it starts following.
    void SetPath(const std::string& name, const InfoEnemy&, float, bool) override {
        paths.push_back(name);
        LoadMap::isDone = true;
    }
    engine::Vec3 PosInit() const override { return posInit; }
    // The bonus it would drop now: the last one it was given.
    TypeBullet bonus() const { return bonuses.empty() ? TypeBullet::Bullet1 : bonuses.back(); }
};

class FakeBoss : public engine::Behaviour<FakeBoss>, public BossInitReceiver, public MoveDoneReceiver {
  public:
    int inits = 0, moveDones = 0;
    void Init() override { ++inits; }
    void MoveDone() override { ++moveDones; }
};

struct LogLines {
    std::vector<std::string> errors;
    int id = engine::Log::Subscribe([this](const engine::LogEntry& e) {
        if (e.type == engine::LogType::Error) errors.push_back(e.condition);
    });
    ~LogLines() { engine::Log::Unsubscribe(id); }
    int Count(std::string_view part) const {
        int n = 0;
        for (const auto& e : errors) n += e.find(part) != std::string::npos;
        return n;
    }
};

// One enemy slot of a test level.
inline nlohmann::json Slot(int dx, int dy, float delay = 0, int type = 0, int arrow = 1) {
    nlohmann::json e = nlohmann::json::object();
    e["Type"] = type;
    e["Health"] = 1;
    e["dx"] = dx;
    e["dy"] = dy;
    e["Delay"] = delay;
    e["Arrow"] = arrow;
    return e;
}

// A grid wave with the side entry; `slots` (an array) is its one group.
inline nlohmann::json GridWave(const nlohmann::json& slots,
                               nlohmann::json bonus = nlohmann::json::array({0, 0})) {
    nlohmann::json group = nlohmann::json::object();
    group["listEnemy"] = slots;
    nlohmann::json w = nlohmann::json::object();
    w["TextWave"] = "test";
    w["Width"] = 7;
    w["idThienThach"] = -1;
    w["TypeSort"] = 3;
    w["Distance"] = 0.8;
    w["Bonus"] = std::move(bonus);
    w["Time"] = 0.5;
    w["namePath"] = nlohmann::json::array({""});
    w["posStart"] = nlohmann::json::array({0, 0});
    w["Count"] = slots.size();
    w["Grid"] = nlohmann::json::array({group});
    return w;
}

// A level of the given waves.
inline nlohmann::json Level(std::vector<nlohmann::json> waves, bool haveBoss = false) {
    nlohmann::json l = nlohmann::json::object();
    l["lsInfo"] = nlohmann::json::array();
    for (auto& w : waves) l["lsInfo"].push_back(std::move(w));
    l["haveBoss"] = haveBoss;
    l["typeBoss"] = 0;
    return l;
}

class LevelRun : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Ads answer at once, as in the desktop editor: these tests are about the game; the ad paths have
        // theirs.
        engine::Platform::SetEditor(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        // The process id keeps apart the same test run at once from other checkouts on this machine.
        root_ = std::filesystem::temp_directory_path() /
                ("starflock_levels_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "Maps");
        engine::Assets::SetRoots({root_, STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
        BuildGame();
        Frames(2);
        engine::Node& holder = *scene().FindPath("Templates");
        enemyTemplate_ = &holder.CreateChild("FakeEnemy");
        enemyTemplate_->CreateChild("Body");
        enemyTemplate_->AddComponent<FakeEnemy>();
        bossTemplate_ = &holder.CreateChild("FakeBoss");
        bossTemplate_->AddComponent<FakeBoss>();
        loader().arrEnemy = {enemyTemplate_};
        loader().arrBoss = {bossTemplate_};
    }
    void TearDown() override {
        GameFixture::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    void WriteLevel(int n, const nlohmann::json& level) {
        std::ofstream(root_ / "Maps" / ("Map" + std::to_string(n) + ".json")) << level.dump(2);
    }
    void WriteText(const std::string& relative, const std::string& text) {
        std::ofstream(root_ / relative) << text;
    }
    // Enters gameplay at level n with a loading bar that fills at once; the loader starts the level.
    void StartLevel(int n) {
        GameManager& gm = *GameManager::Instance;
        gm.level = n;
        gm.loadManager->maxDx = 2;
        gm.ChangeState(Scene::GAMEPLAY);
        Frames(3);
        // The ship waits in slow motion for a finger; these tests play as if one rests on it.
        engine::Time::SetTimeScale(1);
    }
    // Runs frames until `done` holds, at most `maxFrames`; true when it held.
    template <class F>
    bool RunUntil(F done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    LoadMap& loader() { return *GameManager::Instance->loadManager->loadMap; }
    // The active stand-ins under the formation root.
    std::vector<FakeEnemy*> LiveEnemies() {
        std::vector<FakeEnemy*> out;
        for (const auto& c : loader().node().children())
            if (c->activeSelf())
                if (auto* e = c->GetComponent<FakeEnemy>()) out.push_back(e);
        return out;
    }
    int InstanceCount() {
        int n = 0;
        for (const auto& c : loader().node().children()) n += c->GetComponent<FakeEnemy>() != nullptr;
        return n;
    }
    void KillAll() {
        for (FakeEnemy* e : LiveEnemies()) Extensions::HideObject(e->node());
    }

    std::filesystem::path root_;
    engine::Node* enemyTemplate_ = nullptr;
    engine::Node* bossTemplate_ = nullptr;
};

}  // namespace game::testing
