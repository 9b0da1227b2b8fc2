// The window opens inside the display: a size asked for (the default, or the one a larger screen left) that
// does not fit shrinks with its shape kept.
#include <gtest/gtest.h>

#include "engine/app/SdlBackend.h"

namespace engine::test {
namespace {

TEST(WindowFit, ShrinksToTheDisplayKeepingItsShape) {
    const struct {
        int w, h, maxW, maxH;
        int wantW, wantH;
        const char* why;
    } cases[] = {
        {540, 960, 1920, 1080, 540, 960, "fits: unchanged"},
        {540, 960, 540, 960, 540, 960, "fits exactly"},
        {540, 960, 1366, 728, 409, 728, "a laptop's usable height"},
        {540, 960, 1280, 800, 450, 800, "Xvfb's 1280x800"},
        {1080, 1920, 800, 1300, 731, 1300, "a saved size from a taller screen"},
        {2000, 600, 1000, 1000, 1000, 300, "too wide"},
        {540, 960, 0, 0, 540, 960, "nothing known of the display"},
        {540, 960, 40, 60, 90, 160, "never below the smallest window"},
    };
    for (const auto& c : cases) {
        const auto [w, h] = SdlBackend::FitInside(c.w, c.h, c.maxW, c.maxH);
        EXPECT_EQ(w, c.wantW) << c.why;
        EXPECT_EQ(h, c.wantH) << c.why;
    }
}

}  // namespace
}  // namespace engine::test
