#include <gtest/gtest.h>

#include "engine/app/SdlBackend.h"

namespace engine::test {
namespace {

// Without vsync a frame lasts one refresh of the display; a display that reports no rate (0) is taken for 60
// Hz.
TEST(FramePacing, OneFramePerRefreshOfTheDisplay) {
    const struct {
        int hz;
        double period;
    } cases[] = {{60, 1.0 / 60}, {144, 1.0 / 144}, {30, 1.0 / 30}, {0, 1.0 / 60}, {-1, 1.0 / 60}};
    for (auto c : cases) EXPECT_DOUBLE_EQ(SdlBackend::FramePeriodFor(c.hz), c.period) << c.hz << " Hz";
}

}  // namespace
}  // namespace engine::test
