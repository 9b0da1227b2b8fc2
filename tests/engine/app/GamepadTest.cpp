// Gamepads through SDL's virtual joystick: plugged in and out while running, and played as the keys the game
// already reads.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/app/Gamepad.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// Drives a virtual SDL controller and checks the key events that come out at the other end. Each
// step sets a button or an axis, drains SDL's queue into the Gamepads object, and reads from the
// input observer what was fed, written as "W+" for a key going down and "W-" for one coming up.
class GamepadTest : public ::testing::Test {
  protected:
    GamepadTest() {
        Input::Reset();
        // The observer holds a pointer to this fixture, so it must not be called once the test is
        // over.
        Input::SetObserver([this](const InputEvent& e) {
            if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp)
                fed.push_back(std::string(KeyName(static_cast<Key>(e.id))) +
                              (e.kind == InputEvent::Kind::KeyDown ? "+" : "-"));
        });
    }
    ~GamepadTest() override {
        // Only a pad that is still plugged in is detached here, since Unplug has already set the
        // index to -1.
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        Input::Reset();
    }

    // The order matters. Draining hands the "added" event to the pads, which open the controller,
    // and SDL finds a joystick by its instance id only while it is open, so a null stick means it
    // was not opened. An ASSERT leaves just this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void Plug() {
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        Drain();
        stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_NE(stick, nullptr) << "the controller was not opened";
    }
    // The final drain delivers the removal, which is when the pads learn of it and let go of held
    // keys.
    void Unplug() {
        SDL_JoystickDetachVirtual(device);
        device = -1;
        stick = nullptr;
        Drain();
    }
    // Polling also makes SDL update its joysticks. A virtual button or axis that was set turns
    // into an event only then, so a change has no effect on the pads before this runs.
    void Drain() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.Handle(e);
    }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0);
        Drain();
    }
    void Axis(SDL_GameControllerAxis a, int16_t v) {
        SDL_JoystickSetVirtualAxis(stick, a, v);
        Drain();
    }
    // Empties the list as it returns it, so each check sees just the events since the last one.
    std::vector<std::string> Take() { return std::exchange(fed, {}); }

    Gamepads pads;
    // SDL's device index, or -1 while nothing is plugged in.
    int device = -1;
    // Borrowed from SDL and not closed here. It is valid between Plug and Unplug.
    SDL_Joystick* stick = nullptr;
    std::vector<std::string> fed;
};

TEST_F(GamepadTest, ButtonsHoldTheKeysOfTheShipTheBombAndThePause) {
    ASSERT_NO_FATAL_FAILURE(Plug());
    EXPECT_EQ(pads.Connected(), 1);
    struct Case {
        SDL_GameControllerButton button;
        const char* key;
    };
    // The X button has no key: pressing it must feed nothing.
    for (Case c : {Case{SDL_CONTROLLER_BUTTON_A, "SPACE"}, Case{SDL_CONTROLLER_BUTTON_B, "B"},
                   Case{SDL_CONTROLLER_BUTTON_START, "P"}, Case{SDL_CONTROLLER_BUTTON_DPAD_UP, "W"},
                   Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, "S"}, Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, "A"},
                   Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "D"}, Case{SDL_CONTROLLER_BUTTON_X, nullptr}}) {
        Button(c.button, true);
        Button(c.button, false);
        const std::vector<std::string> want =
            c.key ? std::vector<std::string>{std::string(c.key) + "+", std::string(c.key) + "-"}
                  : std::vector<std::string>{};
        EXPECT_EQ(Take(), want) << "button " << c.button;
    }
}

TEST_F(GamepadTest, TheLeftStickSteersBeyondItsDeadZone) {
    ASSERT_NO_FATAL_FAILURE(Plug());
    struct Case {
        int16_t x, y;
        std::vector<std::string> fed;  // from the stick at rest
    };
    // These lie 0.05 of full travel to either side of the limit and are worked out from kDeadZone,
    // so the cases follow if the constant changes.
    const int16_t inside = static_cast<int16_t>(32767 * (Gamepads::kDeadZone - 0.05f));
    const int16_t beyond = static_cast<int16_t>(32767 * (Gamepads::kDeadZone + 0.05f));
    // SDL's vertical axis grows downwards, so -32768 is up (W) and 32767 is down (S). In the
    // diagonal case the horizontal key is expected first.
    for (const Case& c :
         {Case{32767, 0, {"D+"}}, Case{-32768, 0, {"A+"}}, Case{0, -32768, {"W+"}}, Case{0, 32767, {"S+"}},
          Case{inside, -inside, {}}, Case{beyond, 0, {"D+"}}, Case{-32768, 32767, {"A+", "S+"}}}) {
        // Both axes are set before a single drain, so a diagonal arrives as one movement.
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, c.x);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, c.y);
        Drain();
        EXPECT_EQ(Take(), c.fed) << c.x << "," << c.y;
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
        Drain();
        std::vector<std::string> released;
        // Swaps the sign at the end, so "D+" becomes "D-": whatever a case pressed must come up
        // again, in the same order.
        for (const std::string& k : c.fed) released.push_back(k.substr(0, k.size() - 1) + "-");
        EXPECT_EQ(Take(), released) << c.x << "," << c.y;
    }
    // The right stick is not a steering stick.
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    EXPECT_TRUE(Take().empty());
}

// Two sources hold D here. The second press feeds no second "D+", and centring the stick feeds no
// "D-" while the D-pad still holds it.
TEST_F(GamepadTest, AKeyHeldByTheStickAndTheDpadStaysDownUntilBothLetGo) {
    ASSERT_NO_FATAL_FAILURE(Plug());
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"D+"}));
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"D-"}));
}

TEST_F(GamepadTest, UnpluggingLetsGoOfWhatItHeldAndPluggingInAgainPlays) {
    ASSERT_NO_FATAL_FAILURE(Plug());
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    EXPECT_EQ(Take(), (std::vector<std::string>{"SPACE+", "W+"}));
    Unplug();
    EXPECT_EQ(pads.Connected(), 0);
    // The order is part of the check: W is let go before SPACE, though SPACE was pressed first.
    EXPECT_EQ(Take(), (std::vector<std::string>{"W-", "SPACE-"}));
    ASSERT_NO_FATAL_FAILURE(Plug());
    EXPECT_EQ(pads.Connected(), 1);
    Button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"P+"}));
}

// Attached directly rather than through Plug, which would fail because it insists on an opened
// controller.
TEST_F(GamepadTest, AJoystickWithoutAControllerLayoutIsLeftAlone) {
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 1, 1, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    Drain();
    EXPECT_EQ(pads.Connected(), 0);
    EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace engine
