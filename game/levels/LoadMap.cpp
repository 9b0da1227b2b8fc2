#include "game/levels/LoadMap.h"

#include "game/core/EventDispatcher.h"

namespace game {

void LoadMap::ResetData() {
    EventDispatcher::Instance().PostEvent(EventID::Disable);
    StopAllSequences();
}

}  // namespace game
