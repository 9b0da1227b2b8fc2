#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/FileWrite.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/GpuBackend.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/ShownFrame.h"
#include "engine/render/TextCache.h"
#include "engine/render/Textures.h"

namespace engine {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct State {
    State() {
        // A picture that goes takes its GPU texture with it.
        auto forget = [this](const raster::Image* img) {
            if (gpu) gpu->Forget(img);
        };
        textures.onForget = forget;
        texts.onForget = forget;
    }
    render::Textures textures;
    render::TextCache texts;
    render::Painter painter;
    render::DrawList list;
    RenderStats stats;
    int offW = 540, offH = 960;
    SurfacePtr offscreen;
    // The window side
    SDL_Window* window = nullptr;
    WindowOptions options;
    std::unique_ptr<SDL_Renderer, RendererFree> windowRenderer;  // the GPU backend's; none in software
    // Draws through windowRenderer, or through the renderer a test handed to RenderThrough.
    std::unique_ptr<render::GpuBackend> gpu;
    SurfacePtr frame;          // the software backend's picture
    Viewport frameRect;        // where the frame goes in the window, drawable pixels
    render::ShownFrame shown;  // what the window shows
    int64_t windowFramesDrawn = 0, windowFramesUnchanged = 0;
};

std::unique_ptr<State>& Slot() {
    static std::unique_ptr<State> s;
    return s;
}
State& S() {
    auto& s = Slot();
    if (!s) s = std::make_unique<State>();
    return *s;
}

SurfacePtr MakeSurface(int w, int h, Uint32 format = SDL_PIXELFORMAT_ARGB8888) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    if (!s)
        Log::Error("render: no " + std::to_string(w) + "x" + std::to_string(h) + " picture (" +
                   SDL_GetError() + ")");
    return s;
}

void BuildList(int w, int h, RenderStats& stats) {
    State& st = S();
    render::View view = render::View::For(Camera::Main(), w, h);
    st.painter.Build(w, h, view, st.textures, st.texts, stats, st.list);
}

// After a frame was drawn: the counts, and the caches may let pictures go.
void FinishFrame(RenderStats& stats) {
    State& st = S();
    stats.width = st.list.width;
    stats.height = st.list.height;
    stats.rasterised = st.textures.rasterisedThisFrame();
    st.textures.EndFrame();
    st.texts.EndFrame();
    stats.textures = st.textures.count();
    stats.textureBytes = st.textures.bytes();
    stats.texts = st.texts.count();
    if (st.gpu) {
        stats.gpuTextures = st.gpu->textures();
        stats.gpuTextureBytes = st.gpu->textureBytes();
        stats.batches = st.gpu->batches();
    }
    st.stats = stats;
}

// With `shown`, a frame that would draw what `shown` last drew leaves the surface as it is (stats.unchanged).
bool Draw(SDL_Surface& surface, render::ShownFrame* shown = nullptr) {
    Uint32 fmt = surface.format->format;
    if (fmt != SDL_PIXELFORMAT_ARGB8888 && fmt != SDL_PIXELFORMAT_RGB888) {
        Log::Error(std::string("render: cannot draw into a ") + SDL_GetPixelFormatName(fmt) + " surface");
        return false;
    }
    State& st = S();
    bool locked = SDL_MUSTLOCK(&surface) && SDL_LockSurface(&surface) == 0;
    raster::Target t;
    t.px = static_cast<uint32_t*>(surface.pixels);
    t.w = surface.w;
    t.h = surface.h;
    t.stride = surface.pitch / 4;
    RenderStats stats;
    BuildList(surface.w, surface.h, stats);
    stats.unchanged = shown && shown->Unchanged(st.list);
    if (!stats.unchanged) {
        render::DrawSoftware(st.list, t);
        if (shown) shown->Remember(st.list);
    }
    if (locked) SDL_UnlockSurface(&surface);
    FinishFrame(stats);
    return true;
}

// The size of what `r` draws into: its target texture when one is set, else its output.
bool TargetSize(SDL_Renderer& r, int& w, int& h) {
    if (SDL_Texture* target = SDL_GetRenderTarget(&r))
        return SDL_QueryTexture(target, nullptr, nullptr, &w, &h) == 0 && w > 0 && h > 0;
    return SDL_GetRendererOutputSize(&r, &w, &h) == 0 && w > 0 && h > 0;
}

// Draws the current scene through the GPU backend on `r` (made for it when it had another one).
bool DrawGpu(SDL_Renderer& r) {
    State& st = S();
    int w = 0, h = 0;
    if (!TargetSize(r, w, h)) return false;
    if (!st.gpu || &st.gpu->renderer() != &r) {
        st.gpu.reset();
        auto gpu = std::make_unique<render::GpuBackend>(r);
        if (std::string why; !gpu->Ready(why)) {
            Log::Error("render: the GPU backend cannot draw: " + why);
            return false;
        }
        st.gpu = std::move(gpu);
    }
    RenderStats stats;
    BuildList(w, h, stats);
    st.gpu->Draw(st.list);
    FinishFrame(stats);
    return true;
}

// Draws into the window's frame picture (software backend), sized to the letterboxed part of the drawable
// area, leaving it as it is when it would show the picture already up (stats.unchanged).
bool DrawWindowFrame() {
    State& st = S();
    if (!st.window) return false;
    int dw = 0, dh = 0;
    SDL_GetWindowSizeInPixels(st.window, &dw, &dh);
    if (dw <= 0 || dh <= 0) return false;
    Camera* cam = Camera::Main();
    Viewport vp =
        Camera::Letterbox(static_cast<float>(dw), static_cast<float>(dh), cam ? cam->aspect : 0.5625f);
    int fw = std::max(1, static_cast<int>(std::lround(vp.w))),
        fh = std::max(1, static_cast<int>(std::lround(vp.h)));
    if (st.options.maxFrameHeight > 0 && fh > st.options.maxFrameHeight) {
        fw = std::max(
            1, static_cast<int>(std::lround(fw * static_cast<double>(st.options.maxFrameHeight) / fh)));
        fh = st.options.maxFrameHeight;
    }
    Viewport rect{std::round(vp.x), std::round(vp.y), std::round(vp.w), std::round(vp.h)};
    // Placed anew (a resize), the picture must reach the window again even when it is the same.
    if (rect != st.frameRect) st.shown.Forget();
    st.frameRect = rect;
    // In the window surface's own format when we can draw it (a window's XRGB): presenting is then a plain
    // copy of rows instead of a conversion of every pixel.
    const SDL_Surface* out = SDL_GetWindowSurface(st.window);
    const Uint32 format = out && out->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888
                                                                               : SDL_PIXELFORMAT_ARGB8888;
    if (!st.frame || st.frame->w != fw || st.frame->h != fh || st.frame->format->format != format) {
        st.shown.Forget();
        st.frame = MakeSurface(fw, fh, format);
        if (!st.frame) return false;
        SDL_SetSurfaceBlendMode(st.frame.get(), SDL_BLENDMODE_NONE);  // copied as it is, never blended
    }
    return Draw(*st.frame, &st.shown);
}

// Whether the window's display can hand OpenGL to a GPU. Only an X server tells, by its extensions: Mesa
// renders on the GPU through DRI3 or DRI2, NVIDIA's library through its own GLX (NV-GLX); a server with none
// of them (Xvfb, most VNC servers) leaves OpenGL to a software rasteriser. Asked through the X library SDL
// has already loaded, so nothing is loaded or made for it. Any other display (Wayland, Windows, macOS), or an
// answer that cannot be had: true, and the renderer made tells.
bool DisplayRendersDirect(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return true;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return true;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
    bool direct = !query;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        direct = direct || query(wm.info.x11.display, extension, &opcode, &event, &error) != 0;
    }
    SDL_UnloadObject(x11);  // SDL keeps its own hold on the library
    return direct;
#else
    (void)window;
    return true;
#endif
}

// The vendor and renderer strings of the OpenGL context SDL's renderer just made current, or "".
std::string GlStrings(std::string_view rendererName) {
    if (!rendererName.starts_with("opengl") || !SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get) return {};
    auto text = [get](unsigned name) {
        const unsigned char* s = get(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    constexpr unsigned kVendor = 0x1F00, kRenderer = 0x1F01;
    return text(kVendor) + " " + text(kRenderer);
}

// A frame drawn smaller than the window (its height capped) is enlarged smoothly; SDL's smooth stretch wants
// the same format on both sides, and the frame's ARGB shares its layout with a window's XRGB.
void ScaleInto(SDL_Surface& frame, SDL_Surface& out, SDL_Rect& dst) {
    SDL_Surface* src = &frame;
    SurfacePtr view;
    if (frame.format->format == SDL_PIXELFORMAT_ARGB8888 && out.format->format == SDL_PIXELFORMAT_RGB888) {
        view.reset(SDL_CreateRGBSurfaceWithFormatFrom(frame.pixels, frame.w, frame.h, 32, frame.pitch,
                                                      SDL_PIXELFORMAT_RGB888));
        if (view) src = view.get();
    }
    if (src->format->format == out.format->format && SDL_SoftStretchLinear(src, nullptr, &out, &dst) == 0)
        return;
    SDL_BlitScaled(&frame, nullptr, &out, &dst);
}

// Once, when the window goes: how many of its frames were drawn and how many were left as they were.
void SayWindowFrames(State& st) {
    if (st.window && st.windowFramesDrawn + st.windowFramesUnchanged > 0)
        Log::Message("render: " + std::to_string(st.windowFramesDrawn) + " window frames drawn, " +
                     std::to_string(st.windowFramesUnchanged) + " unchanged ones not drawn again");
    st.windowFramesDrawn = st.windowFramesUnchanged = 0;
}

void PresentThroughSurface(State& st) {
    SDL_Surface* out = SDL_GetWindowSurface(st.window);  // remade by SDL after a resize
    if (!out) return;
    SDL_Rect dst{static_cast<int>(st.frameRect.x), static_cast<int>(st.frameRect.y),
                 static_cast<int>(st.frameRect.w), static_cast<int>(st.frameRect.h)};
    // Black bars beside or above and below the picture; the picture covers the rest.
    const Uint32 black = SDL_MapRGB(out->format, 0, 0, 0);
    const SDL_Rect bars[] = {{0, 0, out->w, dst.y},
                             {0, dst.y + dst.h, out->w, out->h - dst.y - dst.h},
                             {0, dst.y, dst.x, dst.h},
                             {dst.x + dst.w, dst.y, out->w - dst.x - dst.w, dst.h}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(out, &bar, black);
    if (st.frame->w == dst.w && st.frame->h == dst.h)
        SDL_BlitSurface(st.frame.get(), nullptr, out, &dst);
    else
        ScaleInto(*st.frame, *out, dst);
    SDL_UpdateWindowSurface(st.window);
}

}  // namespace

PresenterChoice ChoosePresenter(const RendererReport& report) {
    if (report.forcedSoftware) return {Presenter::Software, "--software-render asks for it"};
    if (!report.gpuDevice && report.asked.empty())
        return {Presenter::Software, "the machine shows no graphics device (nothing in /dev/dri)"};
    if (!report.directDisplay && report.asked.empty())
        return {Presenter::Software,
                "the display offers OpenGL no graphics device (an X server without DRI, as Xvfb is)"};
    if (!report.available)
        return {Presenter::Software, report.asked.empty() ? "no accelerated renderer can be made"
                                                          : "SDL_RENDER_DRIVER asks for '" + report.asked +
                                                                "', which cannot be made"};
    const std::string what =
        "'" + report.name + "'" + (report.glRenderer.empty() ? "" : " (" + report.glRenderer + ")");
    // Whoever names a driver gets it, whatever it runs on.
    if (!report.asked.empty())
        return {Presenter::Gpu, "SDL_RENDER_DRIVER asks for '" + report.asked + "': " + what};
    std::string said = report.name + " " + report.glRenderer;
    std::transform(said.begin(), said.end(), said.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view soft : {"software", "llvmpipe", "softpipe", "swrast"})
        if (said.find(soft) != std::string::npos)
            return {Presenter::Software,
                    "the accelerated renderer " + what + " is a software implementation"};
    return {Presenter::Gpu, "the accelerated renderer " + what + " runs on a GPU"};
}

// ---- Renderer
// ----------------------------------------------------------------------------------------------------

void Renderer::SetOffscreenSize(int w, int h) {
    State& st = S();
    st.offW = std::clamp(w, 1, 8192);
    st.offH = std::clamp(h, 1, 8192);
    if (st.offscreen && (st.offscreen->w != st.offW || st.offscreen->h != st.offH)) st.offscreen.reset();
}

Vec2 Renderer::OffscreenSize() {
    return {static_cast<float>(S().offW), static_cast<float>(S().offH)};
}

bool Renderer::RenderOffscreen() {
    State& st = S();
    if (!st.offscreen) st.offscreen = MakeSurface(st.offW, st.offH);
    return st.offscreen && Draw(*st.offscreen);
}

bool Renderer::OffscreenPixel(int x, int y, Color& out) {
    State& st = S();
    if (!st.offscreen || x < 0 || y < 0 || x >= st.offscreen->w || y >= st.offscreen->h) return false;
    const auto* row = reinterpret_cast<const uint8_t*>(st.offscreen->pixels) +
                      static_cast<ptrdiff_t>(y) * st.offscreen->pitch;
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    out = {((p >> 16) & 255) / 255.0f, ((p >> 8) & 255) / 255.0f, (p & 255) / 255.0f, (p >> 24) / 255.0f};
    return true;
}

// The GPU backend's picture of the current scene read back from the window's renderer (the letterboxed part;
// drawn, not shown: the next frame draws again anyway).
SurfacePtr ReadWindowPicture(State& st) {
    SDL_Renderer* r = st.windowRenderer.get();
    if (!r || !DrawGpu(*r)) return nullptr;
    const Viewport& vp = st.list.viewport;
    SDL_Rect rect{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.w),
                  static_cast<int>(vp.h)};
    SurfacePtr pic = MakeSurface(rect.w, rect.h);
    if (pic && SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_ARGB8888, pic->pixels, pic->pitch) != 0) {
        Log::Error(std::string("render: the picture cannot be read back (") + SDL_GetError() + ")");
        pic.reset();
    }
    if (pic) {
        // The window's alpha means nothing; a screenshot is opaque, as the software one is.
        SDL_SetSurfaceBlendMode(pic.get(), SDL_BLENDMODE_NONE);
        for (int y = 0; y < pic->h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pic->pixels) + y * pic->pitch);
            for (int x = 0; x < pic->w; ++x) row[x] |= 0xFF000000u;
        }
    }
    return pic;
}

bool Renderer::SaveScreenshot(const std::string& path) {
    State& st = S();
    SDL_Surface* pic = nullptr;
    SurfacePtr read;
    if (st.windowRenderer) {
        read = ReadWindowPicture(st);
        pic = read.get();
    } else if (RenderOffscreen()) {
        pic = st.offscreen.get();
    }
    if (!pic) {
        Log::Error("screenshot " + path + ": nothing could be drawn");
        return false;
    }
    // Encoded into the temporary file of an atomic replace: never written through a device or a FIFO.
    std::string why = ReplaceFile(path, [pic, &path](const std::filesystem::path& tmp) -> std::string {
        if (IMG_SavePNG(pic, tmp.c_str()) != 0) return path + ": cannot be written (" + SDL_GetError() + ")";
        return {};
    });
    if (!why.empty()) {
        Log::Error("screenshot " + why);
        return false;
    }
    return true;
}

bool Renderer::HasWindow() {
    return Slot() && Slot()->window != nullptr;
}

void Renderer::RenderWindow() {
    if (!HasWindow()) return;
    State& st = S();
    if (SDL_Renderer* r = st.windowRenderer.get()) {
        if (DrawGpu(*r)) SDL_RenderPresent(r);
    } else if (DrawWindowFrame()) {
        if (st.stats.unchanged) {
            ++st.windowFramesUnchanged;
        } else {
            ++st.windowFramesDrawn;
            PresentThroughSurface(st);
        }
        st.stats.windowFramesDrawn = st.windowFramesDrawn;
        st.stats.windowFramesUnchanged = st.windowFramesUnchanged;
    }
}

const RenderStats& Renderer::Stats() {
    return S().stats;
}

void Renderer::Shutdown() {
    if (Slot()) SayWindowFrames(S());
    Slot().reset();
}

void RenderSystem::Render() {
    if (Renderer::HasWindow()) Renderer::RenderWindow();
}

// ---- RenderBackend
// -----------------------------------------------------------------------------------------------

bool RenderBackend::AttachWindow(SDL_Window* window, const WindowOptions& options) {
    DetachWindow();
    if (!window) return false;
    State& st = S();
    RendererReport report{.forcedSoftware = options.forceSoftware,
                          .gpuDevice = options.gpuDevice.value_or(Platform::HasGpuDevice())};
    if (const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER); asked && *asked) report.asked = asked;
    if (!options.forceSoftware && report.gpuDevice && report.asked.empty())
        report.directDisplay = DisplayRendersDirect(window);
    // Our backend sets every state it draws with, so SDL may queue its drawing however it likes.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags = report.asked.empty() ? SDL_RENDERER_ACCELERATED : 0;
    if (options.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    if (!options.forceSoftware && ((report.gpuDevice && report.directDisplay) || !report.asked.empty()))
        st.windowRenderer.reset(SDL_CreateRenderer(window, -1, flags));
    if (st.windowRenderer) {
        report.available = true;
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(st.windowRenderer.get(), &info) == 0 && info.name) report.name = info.name;
        report.glRenderer = GlStrings(report.name);
    }
    PresenterChoice choice = ChoosePresenter(report);
    if (choice.presenter == Presenter::Gpu) {
        st.gpu = std::make_unique<render::GpuBackend>(*st.windowRenderer);
        if (std::string why; !st.gpu->Ready(why)) {
            st.gpu.reset();
            choice = {Presenter::Software, "the GPU backend cannot draw on '" + report.name + "': " + why};
        }
    }
    if (choice.presenter == Presenter::Software) {
        st.windowRenderer.reset();
        // SDL would otherwise back the window surface with a texture of the very renderer just turned down.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!SDL_GetWindowSurface(window)) {
            Log::Error(std::string("render: the window cannot be drawn to (") + SDL_GetError() + ")");
            return false;
        }
        Log::Message("render: the software backend draws, the window's own surface presents (" + choice.why +
                     ")");
    } else {
        Log::Message("render: the GPU backend draws through SDL's '" + report.name + "' renderer (" +
                     choice.why + ")");
    }
    st.window = window;
    st.options = options;
    return true;
}

void RenderBackend::DetachWindow() {
    if (!Slot()) return;
    State& st = S();
    SayWindowFrames(st);
    st.shown.Forget();
    st.frame.reset();
    st.gpu.reset();
    st.windowRenderer.reset();
    st.window = nullptr;
}

void RenderBackend::WindowExposed() {
    if (Slot()) S().shown.Forget();
}

SDL_Window* RenderBackend::Window() {
    return Slot() ? Slot()->window : nullptr;
}
SDL_Renderer* RenderBackend::WindowRenderer() {
    return Slot() ? Slot()->windowRenderer.get() : nullptr;
}

bool RenderBackend::RenderTo(SDL_Surface& target) {
    return Draw(target);
}

bool RenderBackend::RenderThrough(SDL_Renderer& renderer) {
    return DrawGpu(renderer);
}

void RenderBackend::ReleaseRenderer() {
    if (!Slot()) return;
    State& st = S();
    if (st.gpu && &st.gpu->renderer() != st.windowRenderer.get()) st.gpu.reset();
}

SDL_Surface* RenderBackend::Offscreen() {
    return Slot() ? Slot()->offscreen.get() : nullptr;
}

}  // namespace engine
