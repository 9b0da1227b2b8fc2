#pragma once
// The orthographic main camera: 12.8 world units tall, aspect fixed at 0.5625, so the play field is
// -3.6..3.6 x -6.4..6.4. The window shows it letterboxed; screen points are window pixels, y down.
#include "engine/core/Math.h"
#include "engine/core/Node.h"

namespace engine {

struct Viewport {
    float x = 0, y = 0, w = 540, h = 960;  // the letterboxed area inside the window, in pixels
    bool operator==(const Viewport&) const = default;
};

class Camera : public Behaviour<Camera> {
  public:
    float orthographicSize = 6.4f;  // half the height in world units
    float aspect = 0.5625f;
    Color background{0.02f, 0.02f, 0.06f, 1};

    // The last activated camera that is still active; nullptr when there is none.
    static Camera* Main();
    void SetAspect(float a) { aspect = a; }
    // The largest area of `aspect` (width / height) centred in a w x h screen.
    static Viewport Letterbox(float w, float h, float aspect);

    // The window size in pixels; the viewport is the largest 9:16 (aspect) area centred in it.
    static void SetScreenSize(int w, int h);
    static Vec2 ScreenSize();
    Viewport viewport() const;
    Vec2 WorldSize() const { return {orthographicSize * 2 * aspect, orthographicSize * 2}; }
    Vec3 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec3 world) const;

  protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;
};

}  // namespace engine
