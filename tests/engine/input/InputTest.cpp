// Touch and key state over frames, as components see it during their every-frame call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Ui.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine {
namespace {

// Writes what Input shows in each every-frame call: "0:B(10,20)" for finger 0 began at (10, 20), "C+" for the
// C key pressed this frame, "C=" held, "C-" released.
class InputLog : public Behaviour<InputLog> {
  public:
    // Set by the fixture before the first frame, because OnFrame writes through it without a
    // check.
    std::vector<std::string>* frames = nullptr;

  protected:
    void OnFrame() override {
        // Indexed by the numeric value of TouchPhase, so the letters must stay in the order of
        // that enum.
        static const char* kPhase[] = {"B", "M", "S", "E"};
        std::string line;
        for (int i = 0; i < Input::TouchCount(); ++i) {
            const Touch& t = Input::GetTouch(i);
            line += (line.empty() ? "" : " ") + std::to_string(t.id) + ":" +
                    kPhase[static_cast<int>(t.phase)] + "(" + std::to_string(static_cast<int>(t.position.x)) +
                    "," + std::to_string(static_cast<int>(t.position.y)) + ")";
        }
        for (Key k : {Key::C, Key::Up}) {
            const char* name = k == Key::C ? "C" : "UP";
            // The order of the tests matters: a key pressed this frame also counts as held, so
            // pressed has to be asked first or "+" would never show.
            const char* mark = Input::KeyPressed(k)    ? "+"
                               : Input::KeyReleased(k) ? "-"
                               : Input::KeyHeld(k)     ? "="
                                                       : "";
            if (*mark) line += (line.empty() ? "" : " ") + std::string(name) + mark;
            // No expected log contains this text, so a key that reads as pressed but not held
            // fails the comparison.
            if (Input::KeyPressed(k) && !Input::KeyHeld(k)) line += "!pressed-but-not-held";
        }
        // An idle frame still adds one entry, which keeps the log aligned with the frames that
        // were run.
        frames->push_back(line.empty() ? "-" : line);
    }
};

class InputTest : public test::EngineFixture {
  protected:
    // Input and the router keep static state, so both are cleared of what an earlier test left.
    // The members declared below are already constructed when this body runs, so the system can be
    // registered and the log's address handed out.
    InputTest() {
        Input::Reset();
        UiRouter::Reset();
        FrameSystems::Add(system);
        Root("Log").AddComponent<InputLog>().frames = &frames;
    }
    ~InputTest() override {
        // The destructor body runs before the members are destroyed, so the system leaves the
        // frame loop while it still exists.
        FrameSystems::Remove(system);
        Input::Reset();
    }

    InputSystem system;  // no camera in this scene: state only, nothing routed
    std::vector<std::string> frames;
};

using Feed = std::function<void()>;
// Nothing is fed when this is called. The returned function holds copies of the arguments, so a
// table can list events that the test loop plays later, just before the right frame.
Feed Down(int id, float x, float y) {
    return [=] { Input::FeedTouchDown(id, {x, y}); };
}
Feed Move(int id, float x, float y) {
    return [=] { Input::FeedTouchMove(id, {x, y}); };
}
Feed Up(int id, float x, float y) {
    return [=] { Input::FeedTouchUp(id, {x, y}); };
}
Feed KeyDown(Key k) {
    return [=] { Input::FeedKeyDown(k); };
}
Feed KeyUp(Key k) {
    return [=] { Input::FeedKeyUp(k); };
}

// A finger or key shows at most one change per frame, and what arrives faster is spread over the
// following frames. Press, two moves and lift fed at once read as began (1,1), moved (3,3), ended
// (4,4): the two moves merge into the latest.
TEST_F(InputTest, PhasesOverFrames) {
    struct Case {
        const char* name;
        std::vector<std::vector<Feed>> feeds;  // what is fed before each frame
        std::vector<std::string> seen;         // what the frame shows
    };
    const std::vector<Case> cases = {
        {"press, rest, move, rest, lift",
         {{Down(0, 10, 20)}, {}, {Move(0, 15, 20)}, {Move(0, 15, 20)}, {Up(0, 15, 20)}, {}},
         {"0:B(10,20)", "0:S(10,20)", "0:M(15,20)", "0:S(15,20)", "0:E(15,20)", "-"}},
        {"a tap between two frames still shows both ends",
         {{Down(0, 5, 5), Up(0, 5, 5)}, {}, {}},
         {"0:B(5,5)", "0:E(5,5)", "-"}},
        {"press, drag and lift at once: one change a frame, in order",
         {{Down(0, 1, 1), Move(0, 2, 2), Move(0, 3, 3), Up(0, 4, 4)}, {}, {}, {}},
         {"0:B(1,1)", "0:M(3,3)", "0:E(4,4)", "-"}},
        {"the same finger again right after lifting",
         {{Down(0, 1, 1)}, {Up(0, 1, 1), Down(0, 9, 9)}, {}},
         {"0:B(1,1)", "0:E(1,1)", "0:B(9,9)"}},
        {"two fingers keep their ids and order",
         {{Down(0, 1, 1)}, {Down(3, 7, 7), Move(0, 2, 1)}, {Up(0, 2, 1)}, {}},
         {"0:B(1,1)", "0:M(2,1) 3:B(7,7)", "0:E(2,1) 3:S(7,7)", "3:S(7,7)"}},
        {"moves and lifts of an unknown finger are ignored", {{Move(5, 1, 1), Up(5, 1, 1)}}, {"-"}},
        {"key pressed, held, released",
         {{KeyDown(Key::C)}, {}, {KeyUp(Key::C)}, {}},
         {"C+", "C=", "C-", "-"}},
        {"a key tapped between two frames is pressed on one and released on the next",
         {{KeyDown(Key::Up), KeyUp(Key::Up)}, {}, {}},
         {"UP+", "UP-", "-"}},
        {"key repeat gives no second press", {{KeyDown(Key::C)}, {KeyDown(Key::C)}}, {"C+", "C="}},
    };
    for (const Case& c : cases) {
        // Some cases end with a finger or key still down, such as finger 3 or the C key, and would
        // otherwise leak into the next case.
        Input::Reset();
        frames.clear();
        for (auto& batch : c.feeds) {
            // The whole batch arrives before a single frame, as events gathered between two frames
            // would.
            for (auto& f : batch) f();
            Frame();
        }
        EXPECT_EQ(frames, c.seen) << c.name;
    }
}

TEST_F(InputTest, OneShotStateIsGoneBetweenFrames) {
    Input::FeedTouchDown(0, {1, 1});
    Input::FeedKeyDown(Key::C);
    Frame();
    // What the frame saw has been forgotten once it ended: nothing reads as new between frames.
    EXPECT_FALSE(Input::KeyPressed(Key::C));
    // Held is a lasting state and stays until the key goes up. Only the pressed mark belongs to a
    // single frame.
    EXPECT_TRUE(Input::KeyHeld(Key::C));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(5).id, 0);  // out of range reads as an empty touch, not a crash
}

TEST(KeyNames, FromTextAndFromTheWindowBackend) {
    struct Case {
        const char* name;
        Key key;
    };
    // Case does not matter, but the whole name must match: "UPP" is unknown although it begins
    // with "UP". Digits are accepted both bare and with the "num" prefix.
    const Case cases[] = {{"C", Key::C},         {"c", Key::C},           {"UP", Key::Up},
                          {"up", Key::Up},       {"1", Key::Num1},        {"0", Key::Num0},
                          {"SPACE", Key::Space}, {"Escape", Key::Escape}, {"RETURN", Key::Enter},
                          {"num3", Key::Num3},   {"", Key::Unknown},      {"F13", Key::Unknown},
                          {"UPP", Key::Unknown}, {"?", Key::Unknown}};
    for (const Case& c : cases) EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
    // SDL gives printable keys their character code as keycode. Other keys carry their scancode
    // with bit 30 set, so 0x40000052 is scancode 0x52.
    EXPECT_EQ(KeyFromSdlKeycode('c'), Key::C);
    EXPECT_EQ(KeyFromSdlKeycode('2'), Key::Num2);
    EXPECT_EQ(KeyFromSdlKeycode(0x40000052), Key::Up);       // the arrow keys are scancode-based keycodes
    EXPECT_EQ(KeyFromSdlKeycode(0x40000059), Key::Unknown);  // keypad 1 is not the number row
    EXPECT_EQ(KeyFromSdlKeycode(0x4000010E), Key::Escape);   // a phone's back key is the Escape key
}

}  // namespace
}  // namespace engine
