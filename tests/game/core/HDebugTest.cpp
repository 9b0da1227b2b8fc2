// The on-screen log overlay: the newest seven entries, newest first, coloured by severity, nothing drawn
// while empty; its logging operations write only in development runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"
#include "game/core/HDebug.h"

namespace game {
namespace {

// Fixture that gives each test a fresh scene holding one overlay on a 720 by 1280 canvas.
// HDebug::data and the logging calls are static, so the tests log through the class and use
// overlay_ only to ask what is displayed.
class LogOverlay : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Resets::All();
        engine::Platform::Reset();
        // Must follow the platform reset, and the tests depend on it: outside a development run
        // HDebug's logging calls write nothing, so there would be nothing to capture.
        engine::Platform::SetDevelopmentBuild(true);
        engine::Log::SetStderr(false);
        scene_ = std::make_unique<engine::Scene>();
        engine::Node& canvas = scene_->CreateRoot("Debug");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::UiRect>(engine::Vec2{720, 1280});
        overlay_ = &canvas.CreateChild("HDebug").AddComponent<HDebug>();
    }
    void TearDown() override {
        // The scene goes first, while the platform and log are still as the test left them. It
        // owns the overlay, so overlay_ dangles from here until the next SetUp.
        scene_.reset();
        engine::Platform::Reset();
        engine::Log::SetStderr(true);
        engine::Resets::All();
    }
    std::unique_ptr<engine::Scene> scene_;
    HDebug* overlay_ = nullptr;
};

TEST_F(LogOverlay, AfterTenMessagesSevenRemainTheNewestOnTop) {
    for (int i = 0; i < 10; ++i) HDebug::Log("message " + std::to_string(i));
    engine::FrameLoop::RunFrames(1);
    ASSERT_EQ(HDebug::data.size(), 7u);
    // Storage runs oldest to newest: of messages 0 to 9, the first three are dropped, leaving 3 at
    // the front and 9 at the back.
    EXPECT_EQ(HDebug::data.front().condition, "message 3");
    const std::vector<std::string> lines = overlay_->ShownLines();
    ASSERT_GE(lines.size(), 2u);
    // Display order is the reverse of storage, with two lines per entry: message 9 at 0, its trace
    // at 1, message 8 at 2.
    EXPECT_EQ(lines[0], "message 9");
    EXPECT_EQ(lines[1], "") << "each message is followed by its stack trace";
    EXPECT_EQ(lines[2], "message 8");
}

TEST_F(LogOverlay, WithNothingCapturedNothingIsDrawnNotEvenTheBackground) {
    engine::FrameLoop::RunFrames(2);
    EXPECT_TRUE(HDebug::data.empty());
    EXPECT_FALSE(overlay_->BackgroundShown());
    EXPECT_TRUE(overlay_->ShownLines().empty());
    HDebug::LogWarning("careful");
    engine::FrameLoop::RunFrames(1);
    EXPECT_TRUE(overlay_->BackgroundShown());
}

TEST_F(LogOverlay, SeverityGivesTheColour) {
    // The channels are compared exactly, so these literals must equal the overlay's own values.
    const engine::Color red{1, 0.25f, 0.25f, 1}, yellow{1, 0.92f, 0.2f, 1}, white{1, 1, 1, 1};
    struct Case {
        engine::LogType type;
        engine::Color color;
    };
    for (Case c : {Case{engine::LogType::Error, red}, Case{engine::LogType::Assert, red},
                   Case{engine::LogType::Exception, red}, Case{engine::LogType::Warning, yellow},
                   Case{engine::LogType::Message, white}}) {
        const engine::Color got = overlay_->ColorOf(c.type);
        EXPECT_EQ(got.r, c.color.r) << engine::Log::TypeName(c.type);
        EXPECT_EQ(got.g, c.color.g) << engine::Log::TypeName(c.type);
        EXPECT_EQ(got.b, c.color.b) << engine::Log::TypeName(c.type);
    }
}

TEST_F(LogOverlay, TheLoggingOperationsWriteOnlyInDevelopmentRuns) {
    std::vector<std::string> written;
    const int id = engine::Log::Subscribe([&](const engine::LogEntry& e) { written.push_back(e.condition); });
    HDebug::Log("a");
    HDebug::LogWarning("b");
    HDebug::LogError("c");
    engine::Platform::SetDevelopmentBuild(false);
    HDebug::Log("d");
    HDebug::LogWarning("e");
    HDebug::LogError("f");
    // The callback holds a reference to the local vector, so it has to be removed before the test
    // returns.
    engine::Log::Unsubscribe(id);
    EXPECT_EQ(written, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(LogOverlay, AHiddenOverlayCapturesNothing) {
    overlay_->node().SetActive(false);
    HDebug::Log("unseen");
    overlay_->node().SetActive(true);
    HDebug::Log("seen");
    engine::FrameLoop::RunFrames(1);
    // A count of one shows that reactivating the node does not bring back what was logged while it
    // was hidden.
    ASSERT_EQ(HDebug::data.size(), 1u);
    EXPECT_EQ(HDebug::data.back().condition, "seen");
}

}  // namespace
}  // namespace game
