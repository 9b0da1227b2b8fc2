#pragma once
// No window and a fixed 1/60 s a frame, so a run depends only on its seed and its input. Ctrl-C (SIGINT) or
// SIGTERM ends the run cleanly after the frame in progress, so a long headless run can still write its dump.
#include "engine/app/Backend.h"
#include "engine/app/FrameLoop.h"

namespace engine {

class HeadlessBackend final : public Backend {
  public:
    HeadlessBackend();
    ~HeadlessBackend() override;  // puts the previous signal handlers back
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    bool headless() const override { return true; }
    bool PollEvents() override;
    float NextFrameDelta() override { return FrameLoop::kHeadlessStep; }

  private:
    void (*previousInt_)(int) = nullptr;
    void (*previousTerm_)(int) = nullptr;
};

}  // namespace engine
