#pragma once
// The loading screen shown each time gameplay is entered: a progress bar, one tip, then the level starts.
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class LoadMap;

class LoadingManager : public engine::Behaviour<LoadingManager> {
public:
    LoadMap* loadMap = nullptr;
    float maxDx = 520;
    float value = 0;
    engine::UiRect* imgProgress = nullptr;
    float speed = 5;
    engine::UiText* txtTips = nullptr;

    void Init();
};

}  // namespace game
