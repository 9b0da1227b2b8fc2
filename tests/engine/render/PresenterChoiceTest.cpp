#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/RenderBackend.h"
#include "tests/ReadableNames.h"

namespace engine::test {
namespace {

struct ChoiceCase {
    const char* label;
    RendererReport report;
    Presenter expected;
    const char* because;  // part of the log line's reason
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.label;
}

// A software OpenGL under a virtual display calls itself accelerated; only its strings tell.
const ChoiceCase kCases[] = {
    {"forced", {true, true, "opengl", "AMD Radeon RX 6600"}, Presenter::WindowSurface, "--software-render"},
    {"none", {false, false, "", ""}, Presenter::WindowSurface, "no accelerated renderer"},
    {"sdlSoftware", {false, true, "software", ""}, Presenter::WindowSurface, "software implementation"},
    {"llvmpipe",
     {false, true, "opengl", "Mesa llvmpipe (LLVM 15.0.6, 256 bits)"},
     Presenter::WindowSurface,
     "(Mesa llvmpipe (LLVM 15.0.6, 256 bits)) is a software implementation"},
    {"softpipe", {false, true, "opengles2", "Mesa Softpipe"}, Presenter::WindowSurface, "software"},
    {"swrast", {false, true, "opengl", "Mesa Project SWRAST"}, Presenter::WindowSurface, "software"},
    {"gpu",
     {false, true, "opengl", "AMD AMD Radeon RX 6600 (radeonsi, navi23)"},
     Presenter::Accelerated,
     "'opengl' (AMD AMD Radeon RX 6600 (radeonsi, navi23)) runs on a GPU"},
    {"gpuWithoutGlStrings", {false, true, "vulkan", ""}, Presenter::Accelerated, "'vulkan' runs on a GPU"},
};

class PresenterChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(PresenterChoiceTest, FollowsWhatTheRendererSaysItIs) {
    const ChoiceCase& c = GetParam();
    PresenterChoice got = ChoosePresenter(c.report);
    EXPECT_EQ(got.presenter, c.expected);
    EXPECT_NE(got.why.find(c.because), std::string::npos) << got.why;
}

INSTANTIATE_TEST_SUITE_P(Renderers, PresenterChoiceTest, testing::ValuesIn(kCases),
                         testing_names::Readable());

}  // namespace
}  // namespace engine::test
