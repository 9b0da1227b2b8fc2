// skelshot [--assets DIR] [--anim NAME] [--frames N] [--cell UNITS] [--height PX] [--out FILE] SKELETON
//
// Draws the skeleton "anims/Name" as the game would, N poses in a row at even times across one play of the
// animation (the set-up pose without --anim), each in a square cell UNITS world units wide, into a PNG.
// Exit 0 when the file was good and the picture written, 1 when the skeleton or the picture failed (the
// messages say why), 2 on a bad command line.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/SkeletonAnim.h"
#include "engine/assets/AssetStore.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace {

int Usage(const std::string& why) {
    std::cerr << "skelshot: " << why << "\n"
              << "usage: skelshot [--assets DIR] [--anim NAME] [--frames N] [--cell UNITS] [--height PX] "
                 "[--out FILE] SKELETON\n";
    return 2;
}

template <class T>
bool Number(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace engine;
    std::string assets = STARFLOCK_ASSETS_DIR, anim, out = "skelshot.png", skeleton;
    int frames = 1, height = 360;
    float cell = 4.5f;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--assets" || a == "--anim" || a == "--out" || a == "--frames" || a == "--cell" ||
            a == "--height") {
            if (!value(v)) return Usage(std::string(a) + " needs a value");
            if (a == "--assets") assets = v;
            if (a == "--anim") anim = v;
            if (a == "--out") out = v;
            if (a == "--frames" && (!Number(v, frames) || frames < 1 || frames > 32))
                return Usage("--frames: expected 1 to 32, got " + std::string(v));
            if (a == "--cell" && (!Number(v, cell) || !(cell > 0)))
                return Usage("--cell: expected a positive number, got " + std::string(v));
            if (a == "--height" && (!Number(v, height) || height < 32 || height > 2048))
                return Usage("--height: expected 32 to 2048, got " + std::string(v));
        } else if (a.starts_with("-") || !skeleton.empty()) {
            return Usage("unexpected " + std::string(a));
        } else {
            skeleton = a;
        }
    }
    if (skeleton.empty()) return Usage("no skeleton given");

    Assets::SetRoots({assets});
    Scene scene;
    Node& camNode = scene.CreateRoot("Camera");
    auto& cam = camNode.AddComponent<Camera>();
    cam.orthographicSize = cell * 0.5f;
    cam.aspect = static_cast<float>(frames);
    cam.background = {0.16f, 0.17f, 0.22f, 1};
    Renderer::SetOffscreenSize(height * frames, height);

    bool ok = true;
    for (int f = 0; f < frames; ++f) {
        Node& n = scene.CreateRoot("Pose" + std::to_string(f));
        n.SetPosition({(static_cast<float>(f) - static_cast<float>(frames - 1) * 0.5f) * cell, 0, 0});
        auto& skel = n.AddComponent<SkeletonAnim>();
        ok = skel.Load(skeleton) && ok;
        if (anim.empty()) continue;
        if (!skel.HasAnimation(anim)) {
            if (f == 0) std::cerr << "skelshot: " << skeleton << " has no animation \"" << anim << "\"\n";
            ok = false;
            continue;
        }
        skel.SetMix(0);
        skel.Play(anim, false);
        skel.Update(skel.Duration(anim) * static_cast<float>(f) / static_cast<float>(frames));
    }
    if (!Renderer::SaveScreenshot(out)) return 1;
    Renderer::Shutdown();
    std::cout << "skelshot: wrote " << out << "\n";
    return ok ? 0 : 1;
}
