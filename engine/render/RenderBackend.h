#pragma once
// The SDL side of the renderer, for the app backends (engine/app) only; the rest of the engine and the game
// use engine/render/Renderer.h.
//
// The window backend creates the SDL_Window (and initialises SDL video), then attaches it here. Which
// backend draws the window depends on what SDL offers: the GPU backend through SDL's accelerated renderer
// when that runs on a real GPU (or SDL_RENDER_DRIVER names one), else the software backend, our rasteriser,
// straight into the window's own surface, since drawing or uploading through a software OpenGL costs far
// more than the rasterising itself. The picture is the letterboxed area of the window's drawable size
// (high-DPI pixels); in software at most `maxFrameHeight` tall when that is set (then scaled up). Detach
// before destroying the window.
#include <SDL2/SDL.h>

#include <optional>
#include <string>

namespace engine {

struct WindowOptions {
    bool vsync = true;
    int maxFrameHeight = 0;      // 0: draw at the full drawable resolution
    bool forceSoftware = false;  // the software backend, whatever the machine has
    // Whether the machine shows a graphics device; unset: the platform is asked (Platform::HasGpuDevice).
    std::optional<bool> gpuDevice;
};

// What SDL's accelerated renderer turned out to be, and whether software was asked for.
struct RendererReport {
    bool forcedSoftware = false;
    bool available = false;  // an accelerated renderer could be made
    std::string asked;       // SDL_RENDER_DRIVER, when the environment names a driver
    std::string name;        // SDL's name for it ("opengl", "opengles2", "software", ...)
    std::string glRenderer;  // GL_VENDOR and GL_RENDERER when it is an OpenGL one
    bool gpuDevice = true;   // the machine shows a graphics device (else no renderer is made to ask)
    // The window's display can give OpenGL that device (not a virtual X server): else no renderer is made to
    // ask either.
    bool directDisplay = true;
};
enum class Presenter { Gpu, Software };
struct PresenterChoice {
    Presenter presenter = Presenter::Software;
    std::string why;  // for the log line
};
// Pure: a renderer that is a software implementation in disguise ("software", Mesa's llvmpipe, softpipe or
// swrast) leaves the drawing to the software backend, as does a forced or missing one, or a machine without a
// graphics device, or a display that cannot give OpenGL one (whatever SDL would make there is a software
// OpenGL, and making it to ask costs its worker threads and tens of megabytes for the rest of the run); a
// driver named in SDL_RENDER_DRIVER is used as it is.
PresenterChoice ChoosePresenter(const RendererReport& report);

class RenderBackend {
  public:
    static bool AttachWindow(SDL_Window* window, const WindowOptions& options = {});
    static void DetachWindow();
    // The window's contents were lost (uncovered, restored): the next frame is presented even when unchanged.
    static void WindowExposed();
    static SDL_Window* Window();
    static SDL_Renderer* WindowRenderer();

    // Draws the current scene into `target`, which must be a 32-bit ARGB8888 (or RGB888) surface; the picture
    // is letterboxed inside it. False for another format.
    static bool RenderTo(SDL_Surface& target);
    // Draws the current scene through the GPU backend on `renderer`, into its current target (a target
    // texture, or its window) at that target's size, letterboxed; no present. False when it cannot draw.
    static bool RenderThrough(SDL_Renderer& renderer);
    // Lets go of the textures made on a renderer given to RenderThrough (before that renderer is destroyed).
    static void ReleaseRenderer();
    // The last offscreen picture (Renderer::RenderOffscreen), or nullptr.
    static SDL_Surface* Offscreen();
};

}  // namespace engine
