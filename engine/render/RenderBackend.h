#pragma once
// The SDL side of the renderer, for the app backends (engine/app) only; the rest of the engine and the game
// use engine/render/Renderer.h.
//
// The window backend creates the SDL_Window (and initialises SDL video), then attaches it here. Our
// rasteriser draws every picture; how it reaches the window depends on what SDL offers: through an
// accelerated SDL_Renderer (the picture uploaded each frame) when that is a real GPU, else straight into the
// window's own surface, since uploading through a software OpenGL costs far more than the drawing itself. The
// picture is the letterboxed area of the window's drawable size (high-DPI pixels), at most `maxFrameHeight`
// tall when that is set (then scaled up smoothly). Detach before destroying the window.
#include <SDL2/SDL.h>

#include <string>

namespace engine {

struct WindowOptions {
    bool vsync = true;
    int maxFrameHeight = 0;      // 0: draw at the full drawable resolution
    bool forceSoftware = false;  // never present through an accelerated renderer
};

// What SDL's accelerated renderer turned out to be, and whether software was asked for.
struct RendererReport {
    bool forcedSoftware = false;
    bool available = false;  // an accelerated renderer could be made
    std::string name;        // SDL's name for it ("opengl", "opengles2", "software", ...)
    std::string glRenderer;  // GL_VENDOR and GL_RENDERER when it is an OpenGL one
};
enum class Presenter { Accelerated, WindowSurface };
struct PresenterChoice {
    Presenter presenter = Presenter::WindowSurface;
    std::string why;  // for the log line
};
// Pure: a renderer that is a software implementation in disguise ("software", Mesa's llvmpipe, softpipe or
// swrast) presents through the window surface, as does a forced or missing one.
PresenterChoice ChoosePresenter(const RendererReport& report);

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
