// Scenario scripts: each command reads into its fields, comments and blank lines are skipped, bad lines are
// all reported with their line numbers, and only the pref lines before time passes are written before the
// start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Driver.h"
#include "engine/app/Script.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine {
namespace {

TEST(ScenarioScript, EveryCommandReadsIntoItsFields) {
    const char* text =
        "# a first comment\n"
        "\n"
        "pref sound 0   # trailing comment\r\n"
        "wait 1.5\n"
        "frames 12\n"
        "click  Canvas/Home/Start \n"
        "click NO THANKS\n"
        "touch down -1 2.5\n"
        "touch move 0 3\n"
        "touch up\n"
        "touch up 1 1\n"
        "key up\n"
        "until hud.score >= 100 20\n"
        "until scene == HOME\n"
        "expect buttons.Start.label == \"PLAY # 1\"\n"
        "screenshot out/home.png\n"
        "DUMP out/home.json\n"
        "bot on\n"
        "Bot OFF  # the script's finger again\n";
    Script s;
    auto errors = ParseScript(text, "run.txt", s);
    ASSERT_TRUE(errors.empty()) << errors.front().message;
    // The checks below index up to c[16], so a wrong count has to end the test here.
    ASSERT_EQ(s.commands.size(), 17u);
    const auto& c = s.commands;

    EXPECT_EQ(c[0].kind, CommandKind::Pref);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[0].text, "sound");
    EXPECT_EQ(c[0].value, 0);
    // The source is the command as written, without the trailing comment, the blanks around it or
    // the carriage return. The driver's failure messages quote it.
    EXPECT_EQ(c[0].source, "pref sound 0");
    EXPECT_EQ(c[1].kind, CommandKind::Wait);
    EXPECT_DOUBLE_EQ(c[1].seconds, 1.5);
    EXPECT_EQ(c[2].frames, 12);
    EXPECT_EQ(c[3].text, "Canvas/Home/Start");
    // A click target runs to the end of the line, so a label with spaces needs no quotes.
    EXPECT_EQ(c[4].text, "NO THANKS");
    EXPECT_EQ(c[5].kind, CommandKind::TouchDown);
    EXPECT_EQ(c[5].point, (Vec2{-1, 2.5f}));
    EXPECT_EQ(c[6].kind, CommandKind::TouchMove);
    EXPECT_EQ(c[7].kind, CommandKind::TouchUp);
    // Both forms of 'touch up' have the same kind; only hasPoint says whether a position was
    // given.
    EXPECT_FALSE(c[7].hasPoint);
    EXPECT_TRUE(c[8].hasPoint);
    EXPECT_EQ(c[9].key, Key::Up);
    EXPECT_EQ(c[10].kind, CommandKind::Until);
    // The query is split at its dots once, while parsing, and the condition keeps the parts.
    EXPECT_EQ(c[10].condition.path, (std::vector<std::string>{"hud", "score"}));
    EXPECT_EQ(c[10].condition.op, CompareOp::GreaterEqual);
    EXPECT_DOUBLE_EQ(c[10].condition.value.number, 100);
    // In 'until hud.score >= 100 20' the 100 is the value compared with and the 20 is the timeout,
    // kept in the same field that holds the length of a wait. Leaving the timeout out gives
    // kDefaultUntilTimeout, as the next command shows.
    EXPECT_DOUBLE_EQ(c[10].seconds, 20);
    EXPECT_DOUBLE_EQ(c[11].seconds, kDefaultUntilTimeout);
    EXPECT_EQ(c[11].condition.value.kind, QueryValue::Kind::Word);
    EXPECT_EQ(c[12].kind, CommandKind::Expect);
    EXPECT_EQ(c[12].condition.value.text, "PLAY # 1");  // '#' inside quotes is no comment
    EXPECT_EQ(c[13].kind, CommandKind::Screenshot);
    EXPECT_EQ(c[13].text, "out/home.png");
    EXPECT_EQ(c[14].kind, CommandKind::Dump);
    EXPECT_EQ(c[14].line, 17);
    EXPECT_EQ(c[15].kind, CommandKind::Bot);
    EXPECT_TRUE(c[15].on);
    EXPECT_EQ(c[16].kind, CommandKind::Bot);
    EXPECT_FALSE(c[16].on);
    // Keywords are matched without regard to case, but the source keeps the spelling of the
    // script.
    EXPECT_EQ(c[16].source, "Bot OFF");
}

// The message is compared in full, not searched for a part, so rewording an error in the parser
// means changing it here too.
struct BadLine {
    std::string line;
    std::string message;  // after "bad.txt:2: "
};

TEST(ScenarioScript, BadLinesAreNamedWithFileAndLine) {
    // The cases run from unknown commands through wrong argument counts to values of the wrong
    // kind. Several differ only in how far parsing gets: 'wait' alone shows the usage, while 'wait
    // soon' has its argument and so reports the value it got.
    const std::vector<BadLine> cases = {
        {"jump 3",
         "unknown command 'jump' (commands: wait, frames, click, touch down, touch move, touch up, key, "
         "pref, until, expect, screenshot, dump, bot on, bot off)"},
        {"wait", "'wait' is written 'wait SECONDS'"},
        {"wait -1", "'wait' needs a number of seconds, 0 or more, got '-1'"},
        {"wait soon", "'wait' needs a number of seconds, 0 or more, got 'soon'"},
        {"frames 2.5", "'frames' needs a whole number of frames, 0 or more, got '2.5'"},
        {"click", "'click' is written 'click TARGET' (a button's node name, node path or label)"},
        {"click \"\"", "'click' is written 'click TARGET' with a target that is not empty"},
        {"click \" \"", "'click' is written 'click TARGET' with a target that is not empty"},
        {"touch", "'touch' is written 'touch down X Y', 'touch move X Y' or 'touch up'"},
        {"touch tap 1 1", "'touch' is followed by down, move or up, got 'tap'"},
        {"touch down 1", "'touch down' is written 'touch down X Y' (world units)"},
        {"touch move a b", "'touch move' needs two numbers (world units), got 'a b'"},
        {"touch up 1", "'touch up' takes nothing or X Y"},
        {"key F13",
         "unknown key 'F13' (keys: A to Z, 0 to 9, UP, DOWN, LEFT, RIGHT, SPACE, ESCAPE, ENTER, "
         "BACKSPACE, TAB, F1)"},
        {"pref sound on", "'pref sound' needs a whole number (preferences are integers), got 'on'"},
        {"pref sound", "'pref' is written 'pref KEY VALUE'"},
        {"expect prefs.sound 1",
         "'expect' is written 'expect QUERY OP VALUE', e.g. 'expect prefs.sound == 1'"},
        {"expect prefs.sound = 1", "'=' is not a comparison (use == != < <= > >=)"},
        {"expect ship.active < true", "'<' cannot compare with true (use == or !=)"},
        {"expect hud..score == 1", "the query 'hud..score' has an empty part (two dots, or a dot at an end)"},
        {"until frame > 10 0", "'until' needs a timeout above 0 seconds, got '0'"},
        {"until frame > 10 later", "'until' needs a timeout in seconds, got 'later'"},
        {"until frame >",
         "'until' is written 'until QUERY OP VALUE [TIMEOUT]', e.g. 'until hud.score >= 100 20'"},
        {"dump", "'dump' is written 'dump FILE'"},
        {"bot", "'bot' is written 'bot on' or 'bot off'"},
        {"bot on now", "'bot' is written 'bot on' or 'bot off'"},
        {"bot yes", "'bot' is followed by on or off, got 'yes'"},
        {"bot 1", "'bot' is followed by on or off, got '1'"},
        {"expect scene == \"HOME", "a quote is not closed"},
        {"  click Start\" \"Home", "a quote is not closed"},  // the first quote belongs to a word
    };
    for (const auto& c : cases) {
        Script s;
        auto errors = ParseScript("frames 1\n" + c.line + "\n", "bad.txt", s);
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0].line, 2) << c.line;
        EXPECT_EQ(errors[0].message, "bad.txt:2: " + c.message) << c.line;
    }
}

// A script comes from a regular file of reasonable size: a device, a FIFO or a folder would never end or make
// no sense, and each gets one message naming the file.
TEST(ScenarioScript, IsReadOnlyFromASmallRegularFile) {
    test::TempDir dir;
    const auto fifo = dir.path() / "fifo.txt";
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // does here. A reader that opened it before checking the file type would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The two sizes sit on either side of the limit: this file is one byte over. The next has the
    // 7 bytes of the wait line plus kMaxScriptBytes - 7 more, which is exactly the limit and must
    // still be read.
    const auto big = dir.Write("big.txt", std::string(kMaxScriptBytes + 1, '#'));
    const auto fits = dir.Write("fits.txt", "wait 1\n" + std::string(kMaxScriptBytes - 7, '#'));
    struct Case {
        std::filesystem::path file;
        const char* says;  // nullptr: read
    } cases[] = {
        {"/dev/zero", "not a regular file"},  {fifo, "not a regular file"},
        {dir.path(), "not a regular file"},   {dir.path() / "missing.txt", "no such file"},
        {big, "larger than a script may be"}, {fits, nullptr},
    };
    for (const Case& c : cases) {
        std::string text;
        const std::string why = ReadScriptFile(c.file, text);
        // A null says marks the file that must be read. The loop moves on after checking it, since
        // the searches below need a real string.
        if (!c.says) {
            EXPECT_EQ(why, "") << c.file;
            EXPECT_EQ(text.size(), kMaxScriptBytes);
            continue;
        }
        EXPECT_NE(why.find(c.file.string() + ": "), std::string::npos) << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

TEST(ScenarioScript, EveryBadLineIsReportedNotOnlyTheFirst) {
    Script s;
    auto errors = ParseScript("wait x\n# fine\nframes 1\nhop\n\nkey\n", "many.txt", s);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].line, 1);
    EXPECT_EQ(errors[1].line, 4);
    EXPECT_EQ(errors[2].line, 6);
    EXPECT_EQ(s.commands.size(), 1u);
}

TEST(ScenarioScript, OnlyCommandsThatLetTimePassAdvance) {
    Script s;
    // The first five commands let time pass and the other seven do not. A click does, although a
    // bare touch down or touch up does not. ApplyStartPrefs depends on this split to know where
    // the start ends.
    ASSERT_TRUE(
        ParseScript("wait 1\nframes 1\nclick A\nkey C\nuntil a == 1\n"
                    "touch down 0 0\ntouch up\npref a 1\nexpect a == 1\nscreenshot a.png\ndump a.json\n"
                    "bot on\n",
                    "t.txt", s)
            .empty());
    std::vector<bool> advances;
    for (auto& c : s.commands) advances.push_back(c.AdvancesTime());
    EXPECT_EQ(advances, (std::vector<bool>{true, true, true, true, true, false, false, false, false, false,
                                           false, false}));
}

class ScenarioStartPrefs : public test::EngineFixture {};

TEST_F(ScenarioStartPrefs, OnlyPrefLinesBeforeTimePassesAreWrittenBeforeTheStart) {
    Script s;
    ASSERT_TRUE(
        ParseScript("pref sound 0\nexpect frame == 0\ntouch down 0 0\npref music 0\nframes 1\npref coin 50\n",
                    "start.txt", s)
            .empty());
    // The expect and the touch between the two preferences let no time pass, so music is still
    // written. 'frames 1' ends the start, so coin stays unwritten until the script runs that far.
    Driver::ApplyStartPrefs(s);
    // The default of 1 differs from the written 0, so a preference that was never written would
    // show up as a failure.
    EXPECT_EQ(Prefs::GetInt("sound", 1), 0);
    EXPECT_EQ(Prefs::GetInt("music", 1), 0);
    EXPECT_FALSE(Prefs::HasKey("coin"));
}

// Frames through the engine's loop, and an autopilot that only notes when it gets and gives back the finger
// and whether the script's finger was down then.
class HandingRunner final : public FrameRunner {
  public:
    // When false, the runner behaves like a program that has no autopilot.
    bool hasAutopilot = true;
    std::vector<std::string> handed;  // "on" / "off", in order

    // The reported time grows by exactly one fixed step a frame and no clock is read, so a run
    // takes the same course on every machine.
    bool Step() override {
        FrameLoop::RunFrame(FrameLoop::kHeadlessStep);
        real_ += FrameLoop::kHeadlessStep;
        return true;
    }
    double RealSeconds() const override { return real_; }
    // An empty dump will do, because none of the scripts run here has a condition to look up.
    nlohmann::json State() override { return nlohmann::json::object(); }
    std::string Screenshot(const std::filesystem::path&) override { return {}; }
    std::string StopReason() const override { return {}; }
    std::string Autopilot(bool on) override {
        // Without an autopilot the call goes to the base class, whose answer makes the line fail
        // in the last case. An empty string, as returned below, means the hand-over worked.
        if (!hasAutopilot) return FrameRunner::Autopilot(on);
        handed.push_back(on ? "on" : "off");
        return {};
    }

  private:
    double real_ = 0;
};

class ScenarioHandOver : public test::EngineFixture {
  protected:
    // Touches are given in world units, so a screen size and a camera are set up for placing them
    // on the screen. Input is static and is cleared first, so that no finger from an earlier test
    // counts as down.
    ScenarioHandOver() {
        Input::Reset();
        Camera::SetScreenSize(540, 960);
        Root("Main Camera").AddComponent<Camera>();
    }
    ~ScenarioHandOver() override { Input::Reset(); }
};

// 'bot on' hands the first finger to the autopilot and 'bot off' takes it back; in between the script's own
// touches and clicks would fight it for the finger and fail, naming the line; keys still go in. A finger the
// script holds is not handed over, and a program without an autopilot fails the line.
TEST_F(ScenarioHandOver, TheAutopilotHasTheFingerFromBotOnToBotOff) {
    // The handed list is compared as well as the output, because it shows which lines reached the
    // autopilot. A repeated 'bot on' is passed on again, and so is a 'bot off' with nothing to
    // take back. When the script still holds the finger, the list stays empty: the line fails
    // before the runner is asked.
    struct Case {
        const char* script;
        bool hasAutopilot;
        std::vector<std::string> handed;
        const char* failure;  // what the run writes; empty: it passes
    } cases[] = {
        {"bot on\nframes 2\nkey C\nbot off\ntouch down 0 0\ntouch up\nbot on\n",
         true,
         {"on", "off", "on"},
         ""},
        {"bot off\nbot on\nbot on\n", true, {"off", "on", "on"}, ""},
        {"bot on\nframes 1\ntouch down 0 0\n",
         true,
         {"on"},
         "hand.txt:3: failed: touch down 0 0\n  the autopilot has the first finger (add 'bot off' first)\n"},
        {"bot on\nclick Start\n",
         true,
         {"on"},
         "hand.txt:2: failed: click Start\n  the autopilot has the first finger (add 'bot off' first)\n"},
        {"touch down 0 0\nbot on\n",
         true,
         {},
         "hand.txt:2: failed: bot on\n  the first finger is still down (add 'touch up' before handing it to "
         "the "
         "autopilot)\n"},
        {"frames 1\nbot on\n",
         false,
         {},
         "hand.txt:2: failed: bot on\n  this program has no autopilot to hand the finger to\n"},
    };
    for (const Case& c : cases) {
        Script script;
        ASSERT_TRUE(ParseScript(c.script, "hand.txt", script).empty()) << c.script;
        HandingRunner runner;
        runner.hasAutopilot = c.hasAutopilot;
        std::ostringstream err;
        const int status = Driver(script, runner, err).Run();
        // A case with an expected message must end as failed, and one with an empty message as
        // passed, so the status needs no column of its own.
        EXPECT_EQ(status, *c.failure ? Driver::kFailed : Driver::kPassed) << c.script;
        // The output is compared whole, so a passing run must write nothing and a failing one only
        // its own line and reason.
        EXPECT_EQ(err.str(), c.failure) << c.script;
        EXPECT_EQ(runner.handed, c.handed) << c.script;
        // The case that fails on 'bot on' with the finger held leaves it down. Without this reset
        // the next case would start with that touch, and its hand-over would fail for the wrong
        // reason.
        Input::Reset();
    }
}

}  // namespace
}  // namespace engine
