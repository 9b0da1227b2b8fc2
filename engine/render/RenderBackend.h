#pragma once
// The SDL side of the renderer, for the app backends (engine/app) only; the rest of the engine and the game
// use engine/render/Renderer.h.
//
// The window backend creates the SDL_Window (and initialises SDL video), then attaches it here; the renderer
// makes its own SDL_Renderer for it, accelerated when one is available, and each frame uploads the picture it
// drew. The picture is the letterboxed area of the window's drawable size (high-DPI pixels), at most
// `maxFrameHeight` tall when that is set (then scaled up smoothly). Detach before destroying the window.
#include <SDL2/SDL.h>

namespace engine {

struct WindowOptions {
    bool vsync = true;
    int maxFrameHeight = 0;  // 0: draw at the full drawable resolution
};

class RenderBackend {
  public:
    static bool AttachWindow(SDL_Window* window, const WindowOptions& options = {});
    static void DetachWindow();
    static SDL_Window* Window();
    static SDL_Renderer* WindowRenderer();

    // Draws the current scene into `target`, which must be a 32-bit ARGB8888 (or RGB888) surface; the picture
    // is letterboxed inside it. False for another format.
    static bool RenderTo(SDL_Surface& target);
    // The last offscreen picture (Renderer::RenderOffscreen), or nullptr.
    static SDL_Surface* Offscreen();
};

}  // namespace engine
