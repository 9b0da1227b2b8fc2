// Platform settings and links: headless links go to the log, only web links open, and the opener gets the
// link as one argument without a shell in between.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Platform.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine {
namespace {

// Checks the platform layer through its static interface: start-up settings, which links are
// opened and how, the search for a graphics device, and focus listeners. The settings live in
// Platform itself and outlast a test, so the fixture resets them before and after each of its
// tests, and the focus test, which has no fixture, does so by hand. Link tests read the outcome
// from the last opened URL and the captured log. The opener test instead puts a script on PATH and
// reads back the arguments it received.
class PlatformTest : public test::EngineFixture {
  protected:
    PlatformTest() { Platform::Reset(); }
    ~PlatformTest() override { Platform::Reset(); }
    test::LogCapture log;
};

TEST_F(PlatformTest, SettingsStartAsADesktopRunThatIsNotADevelopmentRun) {
    EXPECT_FALSE(Platform::IsEditor());
    EXPECT_FALSE(Platform::IsMobile());
    EXPECT_FALSE(Platform::IsHeadless());
    EXPECT_EQ(Platform::PackageId(), "");  // the application names itself
    EXPECT_FALSE(Platform::IsDevelopmentBuild());
    Platform::SetEditor(true);
    Platform::SetDevelopmentBuild(true);
    EXPECT_TRUE(Platform::IsDevelopmentBuild());
    Platform::SetPackageId("com.example.other");
    EXPECT_TRUE(Platform::IsEditor());
    EXPECT_EQ(Platform::PackageId(), "com.example.other");
}

TEST_F(PlatformTest, HeadlessLinksGoToTheLogAndOnlyWebLinksAreAccepted) {
    Platform::SetHeadless(true);
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://play.example/store/apps/details?id=com.starflock.game", true},
        {"http://example.org/dev", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"", false},
        {"https://example.org/\nsecond line", false},
        {"httpx://example.org", false},
    };
    for (const Case& c : cases) {
        log.Clear();
        // Reset forgets the link the previous case opened, which a refused case would otherwise
        // still find in LastOpenedURL. It also ends headless mode, so that is set again before the
        // link is opened.
        Platform::Reset();
        Platform::SetHeadless(true);
        Platform::OpenURL(c.url);
        if (c.accepted) {
            EXPECT_EQ(Platform::LastOpenedURL(), c.url);
            EXPECT_TRUE(log.Contains(std::string("open URL: ") + c.url)) << log.Text();
            EXPECT_EQ(log.Warnings(), 0) << c.url;
        } else {
            EXPECT_EQ(Platform::LastOpenedURL(), "") << c.url;
            EXPECT_EQ(log.Warnings(), 1) << c.url;
            EXPECT_FALSE(log.Contains("open URL: ")) << log.Text();
        }
    }
    Platform::Share("Starflock", "text/plain", "come and play");
    EXPECT_TRUE(log.Contains("come and play"));
}

// Waits for the detached opener to write its file (the launch does not wait for the opener itself).
std::string WaitForFile(const std::filesystem::path& p) {
    // Gives up after 500 tries of 10 ms, about five seconds, so an opener that never runs cannot
    // hang the test.
    for (int i = 0; i < 500 && !std::filesystem::exists(p); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it finish writing
    return test::TempDir::Read(p);
}

TEST_F(PlatformTest, TheOpenerGetsTheLinkAsOneArgumentWithoutAShell) {
    test::TempDir dir;
    auto out = dir.path() / "args.txt";
    // The script prints its argument count and then each argument, every one followed by a bar. It
    // writes to a .tmp file and renames it, so the awaited name appears only with its full
    // content. mv needs its full path because PATH will hold nothing but this bin directory.
    auto opener = dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + out.string() +
                                                ".tmp\"\n/bin/mv \"" + out.string() + ".tmp\" \"" +
                                                out.string() + "\"\n");
    chmod(opener.c_str(), 0755);
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.path() / "bin").string().c_str(), 1);

    // A shell would split this at the space and the semicolon and run both touch commands, leaving
    // pwned files in the working directory.
    const std::string url = "https://example.org/a b;touch pwned$(touch pwned2)";
    Platform::OpenURL(url);
    std::string args = WaitForFile(out);
    setenv("PATH", savedPath.c_str(), 1);

    // One argument, then the link unchanged, with its space and $(...) intact.
    EXPECT_EQ(args, "1|" + url + "|");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned2"));
    EXPECT_EQ(Platform::LastOpenedURL(), url);
    EXPECT_FALSE(log.Contains("open URL: ")) << "an opener was found, so nothing is logged instead";
}

// Focus changes reach every listener once per change; a listener may leave while it is told.
// A machine shows a graphics device by a node in /dev/dri or NVIDIA's own node; a container or a server
// without either has none.
TEST(PlatformGpuDevice, ANodeInDriOrNvidiasOwnNode) {
    const struct {
        const char* label;
        std::vector<std::string> dirs, files;
        bool expected;
    } cases[] = {
        {"nothing", {}, {}, false},
        {"emptyDri", {"dri"}, {}, false},
        {"renderNode", {"dri"}, {"dri/renderD128"}, true},
        {"cardOnly", {"dri"}, {"dri/card0"}, true},
        {"nvidia", {}, {"nvidia0"}, true},
        {"otherDevices", {"pts", "shm"}, {"null", "kvm"}, false},
    };
    for (const auto& c : cases) {
        const auto root = std::filesystem::path(testing::TempDir()) / ("gpudev_" + std::string(c.label));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        for (const auto& d : c.dirs) std::filesystem::create_directories(root / d);
        // Empty regular files stand in for device nodes, so the answer rests on the names found
        // under root. The directories come first because ofstream does not create them.
        for (const auto& f : c.files) std::ofstream(root / f) << "";
        EXPECT_EQ(Platform::HasGpuDevice(root), c.expected) << c.label;
        std::filesystem::remove_all(root);
    }
}

TEST(PlatformFocus, ListenersHearEachChangeOnce) {
    Platform::Reset();
    std::vector<bool> heard;
    int second = 0;
    const int first = Platform::SubscribeFocus([&](bool f) { heard.push_back(f); });
    // Captures second by reference, since its id is known only once SubscribeFocus has returned.
    // The listener then removes itself during the first change, while listeners are being told.
    second = Platform::SubscribeFocus([&](bool) { Platform::UnsubscribeFocus(second); });
    Platform::SetFocus(false);
    Platform::SetFocus(false);  // no change, no news
    Platform::SetFocus(true);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_TRUE(Platform::HasFocus());
    Platform::UnsubscribeFocus(first);
    Platform::SetFocus(false);
    EXPECT_EQ(heard.size(), 2u);
    Platform::Reset();
    EXPECT_TRUE(Platform::HasFocus());
}

}  // namespace
}  // namespace engine
