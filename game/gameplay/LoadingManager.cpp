#include "game/gameplay/LoadingManager.h"

#include "engine/core/Time.h"

namespace game {

void LoadingManager::Init() {
    node().SetActive(true);
    engine::Time::SetTimeScale(1);
}

}  // namespace game
