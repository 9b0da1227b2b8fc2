#pragma once
// A countdown on a node: lowers cooltime by the smoothed frame time every frame and, on reaching 0, runs
// onFinished and removes itself.
#include <functional>

#include "engine/core/Node.h"

namespace game {

class Cooltimer : public engine::Behaviour<Cooltimer> {
  public:
    float cooltime = 0;  // seconds left
    std::function<void()> onFinished;

    // The timer of the component's node (added when missing), set to run `finished` after `seconds`.
    static Cooltimer& Set(engine::Component& component, float seconds, std::function<void()> finished);

  protected:
    void OnFrame() override;

  private:
    bool finished_ = false;
};

}  // namespace game
