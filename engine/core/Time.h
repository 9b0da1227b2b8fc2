#pragma once
// Frame clock. One global time scale; at scale 0 frames still run with a frame time of 0.
#include <cstdint>

namespace engine {

class Time {
  public:
    static constexpr float kPhysicsStep = 0.02f;

    static float DeltaTime() { return delta_; }  // scaled frame time
    static float UnscaledDeltaTime() { return unscaledDelta_; }
    static float SmoothDeltaTime() { return smoothDelta_; }  // smoothed, scaled
    static double TimeSinceStart() { return time_; }         // scaled
    static double RealTimeSinceStart() { return realTime_; }
    static int64_t FrameCount() { return frame_; }
    static float TimeScale() { return scale_; }
    static void SetTimeScale(float s) { scale_ = s < 0 ? 0 : s; }
    static float FixedDeltaTime() { return kPhysicsStep; }
    // While frozen (a modal overlay covers the game) scaled time stands still whatever the time scale says,
    // so the game's own writes of the scale keep their meaning once the overlay has gone.
    static bool Frozen() { return frozen_; }
    static void SetFrozen(bool on) { frozen_ = on; }

    // Called by the frame loop only.
    static void BeginFrame(float unscaledDelta);
    static void Reset();

  private:
    static inline float delta_ = 0, unscaledDelta_ = 0, smoothUnscaled_ = 1.0f / 60, smoothDelta_ = 0;
    static inline double time_ = 0, realTime_ = 0;
    static inline int64_t frame_ = 0;
    static inline float scale_ = 1;
    static inline bool frozen_ = false;
};

}  // namespace engine
