#include "engine/app/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

void FrameTimes::Add(double ms) {
    if (!(ms >= 0)) ms = 0;  // a clock that steps back (or NaN) counts as an instant frame
    const int step = std::min(kSteps - 1, static_cast<int>(ms / kStepMs));
    ++steps_[step];
    ++count_;
    worst_ = std::max(worst_, ms);
}

double FrameTimes::Percentile(double fraction) const {
    if (count_ == 0) return 0;
    const auto wanted = static_cast<int64_t>(std::ceil(std::clamp(fraction, 0.0, 1.0) * count_));
    int64_t seen = 0;
    for (int i = 0; i < kSteps; ++i) {
        seen += steps_[i];
        // The last step holds every longer frame too: its edge says nothing, the worst does.
        if (seen >= std::max<int64_t>(wanted, 1))
            return i == kSteps - 1 ? worst_ : std::min((i + 1) * kStepMs, worst_);
    }
    return worst_;
}

std::string FrameTimes::Summary() const {
    char text[96];
    std::snprintf(text, sizeof text, "median %.2f ms, 99th %.2f ms, worst %.2f ms", Percentile(0.5),
                  Percentile(0.99), worst_);
    return text;
}

}  // namespace engine
