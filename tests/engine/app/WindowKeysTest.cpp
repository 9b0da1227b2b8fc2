// The window's events as input: Escape is a key the game reads (the menus' back key, the pause key in play)
// and only closing the window quits. Needs a real X display: runs under the Xvfb of its CTest entry,
// window.escape_is_a_key (which says so in STARFLOCK_XVFB), and skips elsewhere.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/SdlBackend.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

TEST(WindowKeys, EscapeReachesTheGameAndOnlyClosingTheWindowQuits) {
    const char* xvfb = std::getenv("STARFLOCK_XVFB");
    if (!xvfb || std::string(xvfb) != "1") GTEST_SKIP() << "not under the test's own Xvfb";
    Input::Reset();
    std::vector<Key> down;
    Input::SetObserver([&down](const InputEvent& e) {
        if (e.kind == InputEvent::Kind::KeyDown) down.push_back(static_cast<Key>(e.id));
    });
    std::string why;
    std::unique_ptr<SdlBackend> window = SdlBackend::Open(WindowSettings{.title = "keys"}, why);
    ASSERT_NE(window, nullptr) << why;

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    for (SDL_Keycode sym : {SDLK_ESCAPE, SDLK_AC_BACK, SDLK_p}) {
        key.key.keysym.sym = sym;
        EXPECT_TRUE(window->Handle(key)) << SDL_GetKeyName(sym) << " does not quit";
    }
    EXPECT_EQ(down, (std::vector<Key>{Key::Escape, Key::Escape, Key::P}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(window->Handle(quit));
    window.reset();
    Input::SetObserver({});
    Input::Reset();
}

}  // namespace
}  // namespace engine
