#pragma once
// The level loader on the formation root: loads a level, runs its waves, sways the formation.
#include "engine/core/Node.h"

namespace game {

class LoadMap : public engine::Behaviour<LoadMap> {
public:
    void ResetData();
};

}  // namespace game
