#pragma once
// The real scene "Game" for a benchmark, as the executable builds it (headless, silent, preferences in
// memory), entered into gameplay at a level. The services are reset before and after.
#include "bench/GameRun.h"
#include "engine/app/FrameLoop.h"
#include "game/core/GameManager.h"

namespace bench {

class GameSession {
  public:
    GameSession(int level, bool endless) {
        engine::FrameLoop::RunFrames(10);
        game::GameManager::Instance->isEndless = endless;
        game::GameManager::Instance->level = level;
        game::GameManager::Instance->ChangeState(game::Scene::GAMEPLAY);
    }

  private:
    GameRun run_;  // built first, taken down last
};

}  // namespace bench
