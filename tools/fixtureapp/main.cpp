// fixtureapp: a tiny scene run through the engine's application, so the command line, the backends and the
// scenario driver can be checked without the game. The scene: a camera, a star sprite placed by the seeded
// random generator, a title text, a "PLAY" button that writes the preference "clicked" = 1, and a world box
// that can be pressed and dragged with the first finger.
//
// With FIXTUREAPP_DRAG=1 in a window, the fixture replays a mouse drag through SDL's own event queue (so it
// takes the window backend's path from mouse to touch) and closes the window once the box has followed it.
#include <SDL.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SpriteView.h"
#include "engine/ui/Ui.h"

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr Vec3 kBoxStart{0, -2, 0};

// A box in the world that follows the first finger from a press on it until the finger lifts.
class DragBox : public engine::Behaviour<DragBox> {
  public:
    static inline DragBox* Instance = nullptr;
    int presses = 0, releases = 0;

    void OnPointerPress(Vec2 world) override {
        ++presses;
        dragging_ = true;
        grab_ = node().position().xy() - world;
    }
    void OnPointerRelease(Vec2 world) override {
        ++releases;
        if (dragging_) MoveTo(world);
        dragging_ = false;
    }
    bool dragged() const { return Vec3::Distance(node().position(), kBoxStart) > 1.0f; }

  protected:
    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    void OnFrame() override {
        if (!dragging_ || engine::Input::TouchCount() == 0 || !engine::Camera::Main()) return;
        const engine::Touch& t = engine::Input::GetTouch(0);
        MoveTo(engine::Camera::Main()->ScreenToWorld(t.position).xy());
    }

  private:
    void MoveTo(Vec2 world) {
        Vec2 p = world + grab_;
        node().SetPosition({p.x, p.y, 0});
    }
    bool dragging_ = false;
    Vec2 grab_{};
};

// Counts presses of the C key, to check that scripted keys arrive for exactly one frame.
class KeyCounter : public engine::Behaviour<KeyCounter> {
  public:
    static inline int count = 0;

  protected:
    void OnFrame() override { count += engine::Input::KeyPressed(engine::Key::C) ? 1 : 0; }
};

// Replays a mouse drag through SDL's event queue, then closes the window once the box has followed.
class DragReplay : public engine::Behaviour<DragReplay> {
  protected:
    void OnFrame() override {
        SDL_Window* w = engine::RenderBackend::Window();
        engine::Camera* cam = engine::Camera::Main();
        if (!w || !cam || !DragBox::Instance) return;
        ++frame_;
        Vec2 from = cam->WorldToScreen(kBoxStart), to = cam->WorldToScreen({2.5f, 1.0f, 0});
        SDL_Event e{};
        if (frame_ == 10) {
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN,
                                            SDL_GetTicks(),
                                            SDL_GetWindowID(w),
                                            0,
                                            SDL_BUTTON_LEFT,
                                            SDL_PRESSED,
                                            1,
                                            0,
                                            static_cast<Sint32>(from.x),
                                            static_cast<Sint32>(from.y)};
            SDL_PushEvent(&e);
        } else if (frame_ > 10 && frame_ <= 20) {
            float k = static_cast<float>(frame_ - 10) / 10.0f;
            Vec2 at = from + (to - from) * k;
            e.type = SDL_MOUSEMOTION;
            e.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION,
                                            SDL_GetTicks(),
                                            SDL_GetWindowID(w),
                                            0,
                                            SDL_BUTTON_LMASK,
                                            static_cast<Sint32>(at.x),
                                            static_cast<Sint32>(at.y),
                                            0,
                                            0};
            SDL_PushEvent(&e);
        } else if (frame_ == 21) {
            e.type = SDL_MOUSEBUTTONUP;
            e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONUP,
                                            SDL_GetTicks(),
                                            SDL_GetWindowID(w),
                                            0,
                                            SDL_BUTTON_LEFT,
                                            SDL_RELEASED,
                                            1,
                                            0,
                                            static_cast<Sint32>(to.x),
                                            static_cast<Sint32>(to.y)};
            SDL_PushEvent(&e);
        } else if (frame_ > 21 && DragBox::Instance->dragged() && DragBox::Instance->releases > 0 &&
                   !closed_) {
            // What the window manager sends when the player closes the window.
            closed_ = true;
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = SDL_GetWindowID(w);
            SDL_PushEvent(&e);
        }
    }

  private:
    int frame_ = 0;
    bool closed_ = false;
};

void BuildFixture(engine::Scene& s) {
    s.CreateRoot("Main Camera").AddComponent<engine::Camera>();

    engine::Node& world = s.CreateRoot("World");
    engine::Node& star = world.CreateChild("Star");
    star.SetPosition({engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(2.0f, 5.0f), 0});
    auto& starView = star.AddComponent<engine::SpriteView>(engine::Sprite::White());
    starView.size = {0.4f, 0.4f};
    starView.color = {1, 0.85f, 0.2f, 1};

    engine::Node& box = world.CreateChild("Box");
    box.SetPosition(kBoxStart);
    auto& boxView = box.AddComponent<engine::SpriteView>(engine::Sprite::White());
    boxView.size = {1.2f, 1.2f};
    boxView.color = {0.3f, 0.7f, 1, 1};
    box.AddComponent<engine::Collider2D>().size = {1.2f, 1.2f};
    box.AddComponent<DragBox>();
    box.AddComponent<KeyCounter>();
    const char* replay = std::getenv("FIXTUREAPP_DRAG");
    if (replay && *replay == '1') box.AddComponent<DragReplay>();

    engine::Node& canvas = s.CreateRoot("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::UiRect>(Vec2{720, 1280});
    canvas.SetLocalScale(engine::Canvas::kWorldPerUnit);

    engine::Node& title = canvas.CreateChild("Title");
    title.AddComponent<engine::UiRect>(Vec2{600, 100});
    title.SetLocalPosition({0, 450, 0});
    title.AddComponent<engine::UiText>("FIXTURE", 64);

    engine::Node& play = canvas.CreateChild("Play");
    play.AddComponent<engine::UiRect>(Vec2{320, 120});
    play.SetLocalPosition({0, 150, 0});
    play.AddComponent<engine::UiImage>(engine::Sprite::White()).color = {0.2f, 0.75f, 0.35f, 1};
    auto& button = play.AddComponent<engine::UiButton>();
    button.AddListener([] { engine::Prefs::SetInt("clicked", 1); });
    engine::Node& label = play.CreateChild("Label");
    label.AddComponent<engine::UiRect>(Vec2{320, 120});
    label.AddComponent<engine::UiText>("PLAY", 48);

    // A button that is there but cannot be pressed, so scripts can see a refused click.
    engine::Node& locked = canvas.CreateChild("Locked");
    locked.AddComponent<engine::UiRect>(Vec2{320, 120});
    locked.SetLocalPosition({0, -50, 0});
    locked.AddComponent<engine::UiImage>(engine::Sprite::White()).color = {0.5f, 0.5f, 0.5f, 1};
    locked.AddComponent<engine::UiButton>().interactable = false;
}

void DumpFixture(nlohmann::json& out) {
    auto& f = out["fixture"];
    f["window"] = !engine::Platform::IsHeadless();
    f["editor"] = engine::Platform::IsEditor();
    f["keys"] = KeyCounter::count;
    if (DragBox* b = DragBox::Instance) {
        Vec3 p = b->node().position();
        f["box"] = {{"x", p.x}, {"y", p.y}, {"presses", b->presses}, {"releases", b->releases}};
        f["dragged"] = b->dragged();
    }
    if (engine::Scene* s = engine::Scene::Current())
        if (engine::Node* star = s->FindPath("World/Star"))
            f["star"] = {{"x", star->position().x}, {"y", star->position().y}};
}

}  // namespace

int main(int argc, char** argv) {
    engine::Scene::Register("Fixture", BuildFixture);
    engine::AppConfig config;
    config.programName = "fixtureapp";
    config.packageId = "com.example.fixtureapp";
    config.firstScene = "Fixture";
    config.assetsDir = FIXTUREAPP_ASSETS_DIR;
    config.windowTitle = "fixtureapp";
    config.dump = DumpFixture;
    config.configure = [](const engine::Options& o) {
        if (o.level) engine::Prefs::SetInt("startLevel", *o.level);
    };
    return engine::AppMain(argc, argv, config);
}
