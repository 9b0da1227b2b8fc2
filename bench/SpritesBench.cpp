// 5,000 rotated sprites drawn offscreen into a 540 x 960 picture: once through the engine (a scene of
// SpriteView nodes, walked, sorted and rasterised every frame) and once by hand with SDL's own software
// renderer (textures made from the same SVGs at the same pixel sizes, one copy call per sprite). Same
// pictures, sizes, positions and angles in both. Then the storm of a boss fight, drawn in software (with the
// spans this processor runs, and with the plain C++ ones) and handed to the GPU backend.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocCount.h"
#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Raster.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteView.h"

namespace {

using engine::Vec2;

constexpr float kPixelsPerUnit = 75;  // 960 pixels for the 12.8 units of the view

struct Placed {
    int picture;
    Vec2 at;      // world
    float size;   // world units, the picture's long side
    float angle;  // degrees, counter-clockwise
};

const char* const kPictures[] = {"sprites/game/enemy1_a", "sprites/game/enemy7_b", "sprites/game/bullet2",
                                 "sprites/game/coin_gold"};
constexpr float kSizes[] = {0.7f, 0.8f, 0.35f, 0.4f};

// `pick` chooses the picture of the i-th sprite (an index into kPictures).
template <class Pick>
std::vector<Placed> Layout(int n, Pick pick) {
    engine::Random::Seed(42);
    std::vector<Placed> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int k = pick(i);
        out.push_back({k,
                       {engine::Random::Range(-3.4f, 3.4f), engine::Random::Range(-6.2f, 6.2f)},
                       kSizes[k],
                       engine::Random::Range(0.0f, 360.0f)});
    }
    return out;
}

// As many of each picture.
std::vector<Placed> Layout(int n) {
    return Layout(n, [](int i) { return i % 4; });
}

void UseAssets() {
    engine::Log::SetStderr(false);
    engine::Assets::SetRoots({STARFLOCK_ASSETS_DIR});
}

// The world size of a picture whose long side is `size`.
Vec2 WorldSize(const engine::Sprite& s, float size) {
    Vec2 n = s.nativeSize();
    float k = size / std::max(n.x, n.y);
    return n * k;
}

// A scene of the layout's sprites, each its own SpriteView node, seen by a camera.
std::unique_ptr<engine::Scene> SceneOf(const std::vector<Placed>& layout) {
    UseAssets();
    auto scene = std::make_unique<engine::Scene>();
    scene->CreateRoot("Main Camera").AddComponent<engine::Camera>();
    engine::Node& world = scene->CreateRoot("World");
    for (const Placed& p : layout) {
        engine::Node& n = world.CreateChild("Sprite");
        auto& sv = n.AddComponent<engine::SpriteView>(engine::Sprite::Load(kPictures[p.picture]));
        sv.size = WorldSize(*sv.sprite, p.size);
        n.SetLocalPosition({p.at.x, p.at.y, 0});
        n.SetLocalRotation(p.angle);
    }
    return scene;
}

// Draws the layout through the engine into a `width` x `height` picture, each iteration one frame.
void DrawThroughEngine(benchmark::State& state, const std::vector<Placed>& layout, int width, int height) {
    auto scene = SceneOf(layout);
    engine::Renderer::SetOffscreenSize(width, height);
    engine::Renderer::RenderOffscreen();  // rasterises the pictures once
    for (auto _ : state) {
        engine::Renderer::RenderOffscreen();
        benchmark::ClobberMemory();
    }
    state.counters["drawn"] = engine::Renderer::Stats().world;
    scene.reset();
    engine::Renderer::Shutdown();
    engine::Sprite::ClearCache();
}

void BM_SpritesEngine(benchmark::State& state) {
    DrawThroughEngine(state, Layout(static_cast<int>(state.range(0))), 540, 960);
}
BENCHMARK(BM_SpritesEngine)->Arg(5000)->Unit(benchmark::kMillisecond);

// A boss fight's busy frame on a phone-shaped picture of the given rows (960 is the game's own 540 x 960,
// taller ones are 19.5:9 screens): 1,000 sprites, of which 600 bullets, 200 coins and 200 enemies, all
// rotated.
std::vector<Placed> StormLayout() {
    return Layout(1000, [](int i) {
        const int tenth = i % 10;
        return tenth < 6 ? 2 : tenth < 8 ? 3 : tenth % 2;
    });
}
int StormWidth(int rows) {
    return rows == 960 ? 540 : static_cast<int>(std::lround(rows * 9 / 19.5));
}

// The storm drawn by the software backend.
void BM_RenderStorm(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    DrawThroughEngine(state, StormLayout(), StormWidth(rows), rows);
}
BENCHMARK(BM_RenderStorm)->Arg(960)->Arg(2340)->Unit(benchmark::kMillisecond);

// The same storm drawn with the plain C++ spans, the ones an ARM build has.
void BM_RenderStormPortable(benchmark::State& state) {
    engine::raster::UsePortableSpans(true);
    const int rows = static_cast<int>(state.range(0));
    DrawThroughEngine(state, StormLayout(), StormWidth(rows), rows);
    engine::raster::UsePortableSpans(false);
}
BENCHMARK(BM_RenderStormPortable)->Arg(960)->Unit(benchmark::kMillisecond);

struct SdlFree {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

void BM_SpritesRawSDL(benchmark::State& state) {
    UseAssets();
    const auto layout = Layout(static_cast<int>(state.range(0)));
    std::unique_ptr<SDL_Surface, SdlFree> target(
        SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888));
    std::unique_ptr<SDL_Renderer, SdlFree> r(SDL_CreateSoftwareRenderer(target.get()));
    if (!r) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // One texture per picture, rasterised at the size it is drawn.
    std::vector<std::unique_ptr<SDL_Texture, SdlFree>> textures;
    std::vector<Vec2> pixels;
    for (int k = 0; k < 4; ++k) {
        auto sprite = engine::Sprite::Load(kPictures[k]);
        Vec2 px = WorldSize(*sprite, kSizes[k]) * kPixelsPerUnit;
        SDL_RWops* rw = SDL_RWFromFile(sprite->file().c_str(), "rb");
        std::unique_ptr<SDL_Surface, SdlFree> s(
            IMG_LoadSizedSVG_RW(rw, static_cast<int>(std::ceil(px.x)), static_cast<int>(std::ceil(px.y))));
        SDL_RWclose(rw);
        if (!s) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        textures.emplace_back(SDL_CreateTextureFromSurface(r.get(), s.get()));
        SDL_SetTextureBlendMode(textures.back().get(), SDL_BLENDMODE_BLEND);
        pixels.push_back(px);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r.get(), 5, 5, 15, 255);
        SDL_RenderClear(r.get());
        for (const Placed& p : layout) {
            Vec2 px = pixels[static_cast<size_t>(p.picture)];
            SDL_FRect dst{270 + p.at.x * kPixelsPerUnit - px.x / 2, 480 - p.at.y * kPixelsPerUnit - px.y / 2,
                          px.x, px.y};
            // SDL turns clockwise on a y-down screen; the world turns counter-clockwise.
            SDL_RenderCopyExF(r.get(), textures[static_cast<size_t>(p.picture)].get(), nullptr, &dst,
                              -p.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(r.get());
        benchmark::ClobberMemory();
    }
    engine::Sprite::ClearCache();
}
BENCHMARK(BM_SpritesRawSDL)->Arg(5000)->Unit(benchmark::kMillisecond);

// The storm handed to the GPU backend: our CPU time per frame to build the draw list and submit it to SDL's
// renderer, without the driver's own drawing and present (flushed outside the timing). The renderer is the
// first one SDL's display-less video driver offers (its OpenGL through EGL where Mesa is installed, else
// SDL's software renderer, on which the GPU backend rasterises the frame itself and uploads it: the figure is
// then the software backend's and not this one's); the label names it.
void BM_RenderStormSubmit(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const int width = StormWidth(rows);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    {
        std::unique_ptr<SDL_Window, SdlFree> window(
            SDL_CreateWindow("storm", 0, 0, width, rows, SDL_WINDOW_HIDDEN));
        std::unique_ptr<SDL_Renderer, SdlFree> r(window ? SDL_CreateRenderer(window.get(), -1, 0) : nullptr);
        if (!r) {
            state.SkipWithError(SDL_GetError());
        } else {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(r.get(), &info);
            state.SetLabel(info.name ? info.name : "?");
            auto scene = SceneOf(StormLayout());
            // Warm-up: every picture rasterised and uploaded, every list at its working size.
            for (int i = 0; i < 10; ++i) {
                engine::RenderBackend::RenderThrough(*r);
                SDL_RenderPresent(r.get());
            }
            size_t frames = 0, allocations = 0;
            for (auto _ : state) {
                bench::StartCountingAllocations();
                engine::RenderBackend::RenderThrough(*r);
                allocations += bench::StopCountingAllocations();
                ++frames;
                state.PauseTiming();
                SDL_RenderPresent(r.get());
                state.ResumeTiming();
            }
            state.counters["allocs_per_frame"] =
                frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
            state.counters["drawn"] = engine::Renderer::Stats().world;
            state.counters["batches"] = engine::Renderer::Stats().batches;
            engine::RenderBackend::ReleaseRenderer();
            scene.reset();
        }
    }
    engine::Renderer::Shutdown();
    engine::Sprite::ClearCache();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
}
BENCHMARK(BM_RenderStormSubmit)->Arg(960)->Arg(2340)->Unit(benchmark::kMicrosecond);

}  // namespace
