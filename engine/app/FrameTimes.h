#pragma once
// How long a window's frames take, gathered without allocating: a fixed histogram of 0.05 ms steps up to
// 250 ms (longer ones count in the last step) and the exact worst. The window keeps two: the time between
// frames (what the player sees, the pacing sleep included) and the work of a frame (the game's frame and its
// present, the pacing sleep left out). One line in the log at the end of a window run gives both.
#include <array>
#include <cstdint>
#include <string>

namespace engine {

class FrameTimes {
  public:
    static constexpr double kStepMs = 0.05;
    static constexpr int kSteps = 5000;

    void Add(double ms);
    int64_t Count() const { return count_; }
    // The smallest time that at least `fraction` (0 to 1) of the frames took no longer than (the upper edge
    // of its step); 0 without frames.
    double Percentile(double fraction) const;
    double Worst() const { return worst_; }
    // "median 16.70 ms, 99th 17.90 ms, worst 33.12 ms"
    std::string Summary() const;

  private:
    std::array<uint32_t, kSteps> steps_{};
    int64_t count_ = 0;
    double worst_ = 0;
};

}  // namespace engine
