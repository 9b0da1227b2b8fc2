#pragma once
// The bridge from a boss's skeletal animation to three multicast callbacks: an animation started, completed
// (at every loop end of a looping one) or fired an event. Callbacks without handlers are skipped. The bridge
// subscribes before the boss's first frame (events, starts, completions) through Start(), which the first
// boss extends.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/SkeletonAnim.h"
#include "game/bosses/BossCore.h"

namespace game {

template <class... Args>
class Multicast {
  public:
    void Add(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
    bool HasHandlers() const { return !handlers_.empty(); }
    void operator()(Args... args) const {
        for (const auto& h : handlers_) h(args...);
    }

  private:
    std::vector<std::function<void(Args...)>> handlers_;
};

class Boss : public BossCore, public engine::AnimListener {
  public:
    Multicast<std::string_view, std::string_view> CallbackEvent;
    Multicast<std::string_view> CallbackStart;
    Multicast<std::string_view> CallbackComplete;

    void OnAnimStart(std::string_view anim) override;
    void OnAnimComplete(std::string_view anim) override;
    void OnAnimEvent(std::string_view anim, std::string_view event) override;

  protected:
    Boss() = default;
    Boss(const Boss& o) : BossCore(o), engine::AnimListener(o) {}
    // The set-up before the first frame: subscribes to the animation.
    virtual void Start();
    void OnFirstFrame() override { Start(); }
    void OnDestroy() override;

  private:
    bool listening_ = false;
};

}  // namespace game
