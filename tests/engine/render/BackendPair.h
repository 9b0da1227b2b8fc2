#pragma once
// The current scene drawn by both backends offscreen and compared: the software one into a surface, the GPU
// one through an SDL renderer into a target texture, read back. A render driver is one of those SDL can make
// without a display: SDL's own software renderer on the "dummy" video driver (no OpenGL loaded at all, so it
// is always there), the OpenGL ones on the "offscreen" video driver (through EGL where Mesa is installed).
// On SDL's software renderer the GPU backend puts up what our rasteriser drew (see GpuBackend.h), so there a
// pair checks the upload and copy of the frame; the geometry, blending and sampling of the GPU path are
// checked only where an OpenGL renderer can be made.
//
//   BackendPair pair;
//   if (std::string why = pair.Open("opengl", 540, 960); !why.empty()) GTEST_SKIP() << why;
//   ... build the scene ...
//   EXPECT_TRUE(pair.Agree("sprites"));  // both pictures saved when they do not
//
// The pictures agree when they are within the tolerance below: GPUs round, filter and cover pixel edges a
// little differently from our rasteriser. Close the pair (or let it go) before the scene's renderer state is
// shut down; it lets go of the GPU textures and of SDL's video.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define STARFLOCK_LSAN 1
#endif

#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

namespace engine::test {

struct SdlFree {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlFree>;

inline SurfacePtr NewPicture(int w, int h) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
}

// Row `y` of a 32-bit picture.
inline const uint32_t* PixelRow(const SDL_Surface& s, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s.pixels) + y * s.pitch);
}

// The most any colour channel of two pixels is apart.
inline int WorstChannel(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(
            worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return worst;
}

// How far apart two pictures of one size are: the mean difference of a colour channel over all pixels, and
// the share of pixels where some channel is more than `far` apart.
struct Difference {
    double mean = 0;
    double farShare = 0;
};
inline Difference Compare(const SDL_Surface& a, const SDL_Surface& b, int far) {
    double sum = 0;
    long farCount = 0;
    for (int y = 0; y < a.h; ++y) {
        const auto* p = PixelRow(a, y);
        const auto* q = PixelRow(b, y);
        for (int x = 0; x < a.w; ++x) {
            for (int shift : {0, 8, 16})
                sum += std::abs(static_cast<int>((p[x] >> shift) & 255) -
                                static_cast<int>((q[x] >> shift) & 255));
            farCount += WorstChannel(p[x], q[x]) > far;
        }
    }
    const double pixels = static_cast<double>(a.w) * a.h;
    return {sum / (3 * pixels), static_cast<double>(farCount) / pixels};
}

// The backends agree when a colour channel is off by at most 1.5 on average and at most 1 % of the pixels
// have a channel more than 48 apart.
struct Tolerance {
    static constexpr int kFar = 48;
    static constexpr double kMean = 1.5;
    static constexpr double kFarShare = 0.01;
    static bool Within(const Difference& d) { return d.mean <= kMean && d.farShare <= kFarShare; }
};
// A picture that shows something: more than half a percent of its pixels stand out from `background`.
inline bool ShowsSomething(const SDL_Surface& picture, const SDL_Surface& background) {
    return Compare(picture, background, Tolerance::kFar).farShare > 0.005;
}

struct RenderDriver {
    const char* name;
    bool software() const { return std::string(name) == "software"; }
};
inline void PrintTo(const RenderDriver& d, std::ostream* os) {
    *os << d.name;
}
inline constexpr RenderDriver kRenderDrivers[] = {{"software"}, {"opengl"}, {"opengles2"}};

// While it lives, what this thread allocates is not counted as a leak, when `on` (and the build checks for
// leaks): Mesa's OpenGL keeps a few strings and tables for the life of the process (unloaded by then, so they
// cannot be told apart by library).
class MesaAllocations {
  public:
    explicit MesaAllocations(bool on) : on_(on) {
#ifdef STARFLOCK_LSAN
        if (on_) __lsan_disable();
#endif
    }
    ~MesaAllocations() {
#ifdef STARFLOCK_LSAN
        if (on_) __lsan_enable();
#endif
    }
    MesaAllocations(const MesaAllocations&) = delete;
    MesaAllocations& operator=(const MesaAllocations&) = delete;

  private:
    [[maybe_unused]] bool on_;  // read only where leak checking is built in
};

class BackendPair {
  public:
    BackendPair() = default;
    BackendPair(const BackendPair&) = delete;
    BackendPair& operator=(const BackendPair&) = delete;
    ~BackendPair() { Close(); }

    // Brings up SDL's video and the renderer of that driver with a w x h target texture. Empty when ready,
    // else why it cannot be made here (SDL's software renderer always can: a reason for it is a fault). The
    // video driver is "dummy" for SDL's software renderer and "offscreen" for the others unless `video` names
    // one; pairs open at once share SDL's video, so they name the same.
    std::string Open(const RenderDriver& driver, int w, int h, const char* video = nullptr) {
        Close();
        driver_ = driver;
        if (!video) video = driver.software() ? "dummy" : "offscreen";
        // Any video driver but the dummy one may load OpenGL (SDL's offscreen one loads EGL).
        mesa_ = std::string(video) != "dummy";
        MesaAllocations mesa(mesa_);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, video);
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        // SDL's software renderer draws into the window's own surface, never one backed by an OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        if (!up) return std::string("no SDL video (") + SDL_GetError() + ")";
        videoUp_ = true;
        window_.reset(SDL_CreateWindow("backends", 0, 0, w, h, SDL_WINDOW_HIDDEN));
        if (!window_) return std::string("no window (") + SDL_GetError() + ")";
        int index = -1;
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info{};
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == driver.name) index = i;
        }
        if (index < 0) return std::string("SDL has no '") + driver.name + "' render driver";
        renderer_.reset(SDL_CreateRenderer(window_.get(), index, SDL_RENDERER_TARGETTEXTURE));
        if (!renderer_) return std::string("no '") + driver.name + "' renderer here (" + SDL_GetError() + ")";
        return Resize(w, h);
    }
    // Another picture size: a new target texture. Empty when it could be made.
    std::string Resize(int w, int h) {
        target_.reset(
            SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
        if (!target_)
            return std::string("no target texture on '") + driver_.name + "' (" + SDL_GetError() + ")";
        w_ = w;
        h_ = h;
        return {};
    }
    void Close() {
        MesaAllocations mesa(mesa_);
        if (renderer_) RenderBackend::ReleaseRenderer();
        target_.reset();
        renderer_.reset();
        window_.reset();
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoUp_ = false;
        SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
    }
    bool open() const { return renderer_ && target_; }
    const RenderDriver& driver() const { return driver_; }

    SurfacePtr Software() const {
        SurfacePtr out = NewPicture(w_, h_);
        if (!RenderBackend::RenderTo(*out)) return nullptr;
        return out;
    }
    // The GPU backend's picture. Its textures go with the call, so that nothing of this renderer is left for
    // a later frame (of another pair, or of the software backend, whose caches may let pictures go) to free.
    SurfacePtr Gpu() const {
        MesaAllocations mesa(mesa_);
        SDL_SetRenderTarget(renderer_.get(), target_.get());
        SurfacePtr out;
        if (RenderBackend::RenderThrough(*renderer_)) {
            out = NewPicture(w_, h_);
            if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels,
                                     out->pitch) != 0)
                out.reset();
        }
        RenderBackend::ReleaseRenderer();
        return out;
    }

    // Draws the scene as it is now through both backends and compares the pictures. When they disagree (or
    // one cannot be drawn), both are saved as <TempDir>/backends_<name>_<driver>_{software,gpu}.png and the
    // failure says so. `software`, when given, receives the software picture.
    ::testing::AssertionResult Agree(const std::string& name, SurfacePtr* software = nullptr) const {
        SurfacePtr soft = Software();
        if (!soft) return ::testing::AssertionFailure() << name << ": the software backend cannot draw";
        SurfacePtr gpu = Gpu();
        if (!gpu)
            return ::testing::AssertionFailure()
                   << name << ": the GPU backend cannot draw (" << SDL_GetError() << ")";
        if (Renderer::Stats().gpuTextures <= 0)
            return ::testing::AssertionFailure() << name << ": the GPU backend drew without a texture";
        const Difference d = Compare(*soft, *gpu, Tolerance::kFar);
        const bool within = Tolerance::Within(d);
        const std::string base = ::testing::TempDir() + "backends_" + name + "_" + driver_.name;
        if (!within) {
            IMG_SavePNG(soft.get(), (base + "_software.png").c_str());
            IMG_SavePNG(gpu.get(), (base + "_gpu.png").c_str());
        }
        if (software) *software = std::move(soft);
        if (within) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << name << " on '" << driver_.name << "': mean difference " << d.mean << ", "
               << d.farShare * 100 << "% of pixels far apart; pictures in " << base << "_*.png";
    }

  private:
    RenderDriver driver_{"software"};
    int w_ = 0, h_ = 0;
    bool videoUp_ = false;
    bool mesa_ = false;
    std::unique_ptr<SDL_Window, SdlFree> window_;
    std::unique_ptr<SDL_Renderer, SdlFree> renderer_;
    std::unique_ptr<SDL_Texture, SdlFree> target_;
};

}  // namespace engine::test
