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
    {"forced", {true, true, "", "opengl", "AMD Radeon RX 6600"}, Presenter::Software, "--software-render"},
    {"forcedOverAskedDriver", {true, true, "opengl", "opengl", ""}, Presenter::Software, "--software-render"},
    {"none", {false, false, "", "", ""}, Presenter::Software, "no accelerated renderer"},
    {"sdlSoftware", {false, true, "", "software", ""}, Presenter::Software, "software implementation"},
    {"llvmpipe",
     {false, true, "", "opengl", "Mesa llvmpipe (LLVM 15.0.6, 256 bits)"},
     Presenter::Software,
     "(Mesa llvmpipe (LLVM 15.0.6, 256 bits)) is a software implementation"},
    {"softpipe", {false, true, "", "opengles2", "Mesa Softpipe"}, Presenter::Software, "software"},
    {"swrast", {false, true, "", "opengl", "Mesa Project SWRAST"}, Presenter::Software, "software"},
    {"gpu",
     {false, true, "", "opengl", "AMD AMD Radeon RX 6600 (radeonsi, navi23)"},
     Presenter::Gpu,
     "'opengl' (AMD AMD Radeon RX 6600 (radeonsi, navi23)) runs on a GPU"},
    {"gpuWithoutGlStrings", {false, true, "", "vulkan", ""}, Presenter::Gpu, "'vulkan' runs on a GPU"},
    // Whoever names a driver in the environment gets it, even a software one.
    {"askedLlvmpipe",
     {false, true, "opengl", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)"},
     Presenter::Gpu,
     "SDL_RENDER_DRIVER asks for 'opengl'"},
    {"askedSdlSoftware", {false, true, "software", "software", ""}, Presenter::Gpu, "asks for 'software'"},
    // Without a graphics device whatever SDL would make is a software OpenGL: nothing is made to ask.
    {"noGpuDevice", {false, false, "", "", "", false}, Presenter::Software, "no graphics device"},
    {"noGpuDeviceButForced", {true, false, "", "", "", false}, Presenter::Software, "--software-render"},
    {"noGpuDeviceButAsked",
     {false, true, "opengl", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", false},
     Presenter::Gpu,
     "SDL_RENDER_DRIVER asks for 'opengl'"},
    // An X server that gives OpenGL no graphics device (Xvfb): nothing is made to ask, unless a driver is
    // named.
    {"virtualDisplay",
     {false, false, "", "", "", true, false},
     Presenter::Software,
     "the display offers OpenGL no graphics device"},
    {"virtualDisplayButAsked",
     {false, true, "opengl", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true, false},
     Presenter::Gpu,
     "SDL_RENDER_DRIVER asks for 'opengl'"},
    {"askedMissing",
     {false, false, "direct3d", "", ""},
     Presenter::Software,
     "'direct3d', which cannot be made"},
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
