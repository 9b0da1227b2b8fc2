#pragma once
// Drawing the scene: Scene::Current() as Camera::Main() sees it (the default view when there is no camera).
//
// Order: the camera's background, the world drawables (SpriteView, SpritePartsView, QuadView, Particles)
// sorted by sorting layer, order, then tree order; then every Canvas by its sorting order with its UI in tree
// order. Only nodes active in the hierarchy with enabled components are drawn. The painter turns the scene
// into a draw list; offscreen pictures (screenshots, tests) are drawn from it by the software backend, our
// rasteriser, so the same scene at the same size gives the same pixels every time; a window is drawn by the
// GPU backend where there is a real GPU (within a small tolerance of the software pixels), else by the
// software backend too, letterboxed either way.
//
// Headless nothing is drawn unless asked for (RenderOffscreen, SaveScreenshot). No video subsystem is needed
// for that. The SDL side (attaching a window) is in engine/render/RenderBackend.h, for the app backends only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/FrameSystem.h"
#include "engine/core/Math.h"

namespace engine {

struct RenderStats {
    int width = 0, height = 0;  // the last frame's size in pixels
    int world = 0;              // world quads drawn (sprites, textured quads, particles)
    int ui = 0;                 // UI quads drawn (images, texts)
    int culled = 0;             // drawables wholly outside the picture
    int rasterised = 0;         // vector pictures rasterised during the last frame
    int textures = 0;           // pictures cached
    size_t textureBytes = 0;
    int texts = 0;  // text pictures cached
    // The GPU backend's, when it drew the frame
    int gpuTextures = 0;
    size_t gpuTextureBytes = 0;
    int batches = 0;  // geometry calls
    // The last window frame would have drawn what the window already shows, so it was neither rasterised
    // nor presented.
    bool unchanged = false;
    int64_t windowFramesDrawn = 0, windowFramesUnchanged = 0;  // since the window was attached
};

class Renderer {
  public:
    // The size of the offscreen picture (headless screenshots); 540 x 960 by default.
    static void SetOffscreenSize(int w, int h);
    static Vec2 OffscreenSize();
    // Draws the current scene into the offscreen picture (made on first use). False when it cannot be made.
    static bool RenderOffscreen();
    // The colour of a pixel of the last offscreen picture; false outside it or before the first one.
    static bool OffscreenPixel(int x, int y, Color& out);

    // Draws the current scene and writes it as a PNG: the GPU backend's picture at the window's frame size
    // when it draws the window, else the software backend's at the offscreen size. Missing parent folders are
    // made. On failure one error names the file.
    static bool SaveScreenshot(const std::string& path);

    static bool HasWindow();
    // Draws the current scene to the attached window and shows it; does nothing without a window.
    static void RenderWindow();

    static const RenderStats& Stats();
    // Frees every picture, font and surface and detaches the window (which stays the app's).
    static void Shutdown();
};

// Takes part in the frame loop: draws every frame while a window is attached, nothing headless.
class RenderSystem : public FrameSystem {
  public:
    int Order() const override { return 1000; }
    void Render() override;
};

}  // namespace engine
