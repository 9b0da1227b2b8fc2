#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/FileWrite.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TextCache.h"
#include "engine/render/Textures.h"

namespace engine {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct TextureFree {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct State {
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
    std::unique_ptr<SDL_Renderer, RendererFree> windowRenderer;  // none: presented through the window surface
    std::unique_ptr<SDL_Texture, TextureFree> frameTexture;
    SurfacePtr frame;
    Viewport frameRect;  // where the frame goes in the window, drawable pixels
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

SurfacePtr MakeSurface(int w, int h) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s)
        Log::Error("render: no " + std::to_string(w) + "x" + std::to_string(h) + " picture (" +
                   SDL_GetError() + ")");
    return s;
}

bool Draw(SDL_Surface& surface) {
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
    render::View view = render::View::For(Camera::Main(), surface.w, surface.h);
    RenderStats stats;
    st.painter.Build(surface.w, surface.h, view, st.textures, st.texts, stats, st.list);
    render::DrawSoftware(st.list, t);
    if (locked) SDL_UnlockSurface(&surface);
    stats.width = surface.w;
    stats.height = surface.h;
    stats.rasterised = st.textures.rasterisedThisFrame();
    st.textures.EndFrame();
    st.texts.EndFrame();
    stats.textures = st.textures.count();
    stats.textureBytes = st.textures.bytes();
    stats.texts = st.texts.count();
    st.stats = stats;
    return true;
}

// Draws into the window's frame picture, sized to the letterboxed part of the drawable area.
bool DrawWindowFrame() {
    State& st = S();
    if (!st.window) return false;
    int dw = 0, dh = 0;
    if (st.windowRenderer) {
        if (SDL_GetRendererOutputSize(st.windowRenderer.get(), &dw, &dh) != 0) return false;
    } else {
        SDL_GetWindowSizeInPixels(st.window, &dw, &dh);
    }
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
    st.frameRect = {std::round(vp.x), std::round(vp.y), std::round(vp.w), std::round(vp.h)};
    if (!st.frame || st.frame->w != fw || st.frame->h != fh) {
        st.frameTexture.reset();
        st.frame = MakeSurface(fw, fh);
        if (!st.frame) return false;
        SDL_SetSurfaceBlendMode(st.frame.get(), SDL_BLENDMODE_NONE);  // copied as it is, never blended
        if (!st.windowRenderer) return Draw(*st.frame);
        st.frameTexture.reset(SDL_CreateTexture(st.windowRenderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_STREAMING, fw, fh));
        if (!st.frameTexture) {
            Log::Error(std::string("render: no window texture (") + SDL_GetError() + ")");
            st.frame.reset();
            return false;
        }
        SDL_SetTextureScaleMode(st.frameTexture.get(), SDL_ScaleModeLinear);
    }
    return Draw(*st.frame);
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

void PresentThroughRenderer(State& st) {
    SDL_Renderer* r = st.windowRenderer.get();
    SDL_UpdateTexture(st.frameTexture.get(), nullptr, st.frame->pixels, st.frame->pitch);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_Rect dst{static_cast<int>(st.frameRect.x), static_cast<int>(st.frameRect.y),
                 static_cast<int>(st.frameRect.w), static_cast<int>(st.frameRect.h)};
    SDL_RenderCopy(r, st.frameTexture.get(), nullptr, &dst);
    SDL_RenderPresent(r);
}

void PresentThroughSurface(State& st) {
    SDL_Surface* out = SDL_GetWindowSurface(st.window);  // remade by SDL after a resize
    if (!out) return;
    SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    SDL_Rect dst{static_cast<int>(st.frameRect.x), static_cast<int>(st.frameRect.y),
                 static_cast<int>(st.frameRect.w), static_cast<int>(st.frameRect.h)};
    if (st.frame->w == dst.w && st.frame->h == dst.h)
        SDL_BlitSurface(st.frame.get(), nullptr, out, &dst);
    else
        SDL_BlitScaled(st.frame.get(), nullptr, out, &dst);
    SDL_UpdateWindowSurface(st.window);
}

}  // namespace

PresenterChoice ChoosePresenter(const RendererReport& report) {
    if (report.forcedSoftware) return {Presenter::WindowSurface, "--software-render asks for it"};
    if (!report.available) return {Presenter::WindowSurface, "no accelerated renderer can be made"};
    std::string said = report.name + " " + report.glRenderer;
    std::transform(said.begin(), said.end(), said.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string what =
        "'" + report.name + "'" + (report.glRenderer.empty() ? "" : " (" + report.glRenderer + ")");
    for (std::string_view soft : {"software", "llvmpipe", "softpipe", "swrast"})
        if (said.find(soft) != std::string::npos)
            return {Presenter::WindowSurface,
                    "the accelerated renderer " + what + " is a software implementation"};
    return {Presenter::Accelerated, "the accelerated renderer " + what + " runs on a GPU"};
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

bool Renderer::SaveScreenshot(const std::string& path) {
    State& st = S();
    SDL_Surface* pic = nullptr;
    if (st.windowRenderer) {
        if (DrawWindowFrame()) pic = st.frame.get();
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
    if (!HasWindow() || !DrawWindowFrame()) return;
    State& st = S();
    if (st.windowRenderer)
        PresentThroughRenderer(st);
    else
        PresentThroughSurface(st);
}

const RenderStats& Renderer::Stats() {
    return S().stats;
}

void Renderer::ClearCaches() {
    if (!Slot()) return;
    S().textures.Clear();
    S().texts.Clear();
}

void Renderer::Shutdown() {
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
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    if (options.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    RendererReport report{.forcedSoftware = options.forceSoftware};
    if (!options.forceSoftware) st.windowRenderer.reset(SDL_CreateRenderer(window, -1, flags));
    if (st.windowRenderer) {
        report.available = true;
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(st.windowRenderer.get(), &info) == 0 && info.name) report.name = info.name;
        report.glRenderer = GlStrings(report.name);
    }
    PresenterChoice choice = ChoosePresenter(report);
    if (choice.presenter == Presenter::WindowSurface) {
        st.windowRenderer.reset();
        // SDL would otherwise back the window surface with a texture of the very renderer just turned down.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!SDL_GetWindowSurface(window)) {
            Log::Error(std::string("render: the window cannot be drawn to (") + SDL_GetError() + ")");
            return false;
        }
    }
    Log::Message(std::string("render: our rasteriser draws, ") +
                 (choice.presenter == Presenter::WindowSurface ? "the window's own surface presents"
                                                               : "SDL's accelerated renderer presents") +
                 " (" + choice.why + ")");
    st.window = window;
    st.options = options;
    return true;
}

void RenderBackend::DetachWindow() {
    if (!Slot()) return;
    State& st = S();
    st.frameTexture.reset();
    st.frame.reset();
    st.windowRenderer.reset();
    st.window = nullptr;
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

SDL_Surface* RenderBackend::Offscreen() {
    return Slot() ? Slot()->offscreen.get() : nullptr;
}

}  // namespace engine
