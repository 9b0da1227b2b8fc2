#include <gtest/gtest.h>

#include <vector>

#include "engine/app/FrameTimes.h"

namespace engine::test {
namespace {

TEST(FrameTimes, PercentilesAndWorstOfTheFramesGiven) {
    const struct {
        const char* label;
        std::vector<double> ms;
        double median, p99, worst;
    } cases[] = {
        {"none", {}, 0, 0, 0},
        {"one", {16.7}, 16.7, 16.7, 16.7},
        // 98 paced frames and two stalls: the 99th percentile is the first stall, the worst the second.
        {"stalls",
         [] {
             std::vector<double> v(98, 16.68);
             v.push_back(40.0);
             v.push_back(95.5);
             return v;
         }(),
         16.70, 40.0, 95.5},
        // Beyond the histogram's last step the worst stays exact.
        {"beyondTheSteps", {1.0, 1.0, 1.0, 900.0}, 1.0, 900.0, 900.0},
        // A clock that steps back counts as an instant frame.
        {"negative", {-3.0, 2.0, 2.0}, 2.0, 2.0, 2.0},
    };
    for (const auto& c : cases) {
        FrameTimes t;
        for (double ms : c.ms) t.Add(ms);
        EXPECT_EQ(t.Count(), static_cast<int64_t>(c.ms.size())) << c.label;
        EXPECT_NEAR(t.Percentile(0.5), c.median, 0.06) << c.label;
        EXPECT_NEAR(t.Percentile(0.99), c.p99, 0.06) << c.label;
        EXPECT_DOUBLE_EQ(t.Worst(), c.worst) << c.label;
    }
}

TEST(FrameTimes, SummaryReadsAsOneLine) {
    FrameTimes t;
    for (int i = 0; i < 99; ++i) t.Add(16.66);
    t.Add(33.3);
    EXPECT_EQ(t.Summary(), "median 16.70 ms, 99th 16.70 ms, worst 33.30 ms");
}

}  // namespace
}  // namespace engine::test
