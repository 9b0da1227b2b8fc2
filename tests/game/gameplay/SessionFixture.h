#pragma once
// The game built as the executable builds it, with a ship in the scene, entered into gameplay. The level
// loader can be left out, so that a test drives the session by hand without a level running underneath it.
#include <list>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/gameplay/PanelComplete.h"
#include "game/gameplay/PanelGameOver.h"
#include "game/gameplay/PanelMoreLive.h"
#include "game/gameplay/PanelPause.h"
#include "game/levels/LoadMap.h"
#include "game/player/PlayerController.h"
#include "tests/game/GameFixture.h"

namespace game::testing {

class SessionFixture : public GameFixture {
  protected:
    static constexpr int kLoadingFrames = 260;

    void SetUp() override {
        GameFixture::SetUp();
        // Ads answer at once, as in the desktop editor: these tests are about the game; the ad paths have
        // theirs.
        engine::Platform::SetEditor(true);
        BeforeBuild();
        BuildGame();
        // The scene's own ship when the composition root builds one, else a bare one of our own.
        if (!PlayerController::Instance) {
            engine::Node& shipNode = scene().CreateRoot("Ship");
            PlayerController::Instance.Set(&shipNode.AddComponent<PlayerController>());
        }
        ship_ = PlayerController::Instance;
        Frames(2);
    }
    // Runs before the scene is built (asset roots, preferences).
    virtual void BeforeBuild() {}
    void TearDown() override {
        for (int id : logIds_) engine::Log::Unsubscribe(id);
        GameFixture::TearDown();
    }

    // Enters gameplay and lets the loading screen run out. Without the level, the session is put into PLAY by
    // hand, as the loader would.
    void Enter(bool withLevel = false) {
        if (!withLevel) gm().loadManager->loadMap = nullptr;
        gm().ChangeState(Scene::GAMEPLAY);
        Frames(kLoadingFrames + 1);
        if (!withLevel) GamePlayManager::state = StateGame::PLAY;
        // Normal speed, as while a finger rests on the ship, so that game seconds are real seconds.
        engine::Time::SetTimeScale(1);
    }

    // Messages of one log type from now on.
    std::vector<std::string>& Capture(engine::LogType type) {
        auto& out = logs_.emplace_back();
        logIds_.push_back(engine::Log::Subscribe([&out, type](const engine::LogEntry& e) {
            if (e.type == type) out.push_back(e.condition);
        }));
        return out;
    }

    // A press and release on the middle of a node's rect, as a finger would.
    void Tap(const engine::Node& n) {
        engine::Vec2 p = n.GetComponent<engine::UiRect>()->CenterWorld();
        engine::UiRouter::PointerDown(p, {});
        engine::UiRouter::PointerUp(p, {});
    }

    GameManager& gm() { return *GameManager::Instance; }
    GamePlayManager& gpm() { return *gm().gamePlayManager; }
    PanelPause& pause() { return *gpm().panelPause; }
    PanelComplete& complete() { return *gpm().panelComplete; }
    PanelGameOver& gameOver() { return *gpm().panelGameOver; }
    PanelMoreLive& moreLive() { return *gpm().panelGameOver->moreLive; }
    LoadingManager& loading() { return *gm().loadManager; }
    GamePlay& field() { return *gpm().gamePlay; }
    PlayerController& ship() { return *ship_; }
    static bool Shown(const engine::Component& c) { return c.node().activeInHierarchy(); }

  private:
    PlayerController* ship_ = nullptr;
    std::vector<int> logIds_;
    std::list<std::vector<std::string>> logs_;
};

}  // namespace game::testing
