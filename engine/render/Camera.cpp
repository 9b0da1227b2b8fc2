/*
 * Keeps one program-wide list of active cameras and one window size, and maps points between
 * window pixels and the world through the letterboxed viewport. Both conversions build on
 * viewport(), WorldSize() and the node's position, so they undo each other only while size, aspect
 * and position stay the same.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
// Active cameras in activation order; the newest is the main one.
std::vector<Camera*>& Active() {
    static std::vector<Camera*> v;
    return v;
}
Vec2& Screen() {
    static Vec2 s{540, 960};
    return s;
}
}  // namespace

Camera* Camera::Main() {
    return Active().empty() ? nullptr : Active().back();
}

void Camera::OnActivate() {
    // Erased first, so a camera activated twice moves to the back instead of being listed twice.
    std::erase(Active(), this);
    Active().push_back(this);
}
void Camera::OnDeactivate() {
    std::erase(Active(), this);
}
void Camera::OnDestroy() {
    std::erase(Active(), this);
}

void Camera::SetScreenSize(int w, int h) {
    Screen() = {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}
Vec2 Camera::ScreenSize() {
    return Screen();
}

Viewport Camera::Letterbox(float w, float h, float aspect) {
    if (w <= 0 || h <= 0 || aspect <= 0) return {0, 0, std::max(w, 0.0f), std::max(h, 0.0f)};
    Viewport v;
    // At aspect 0.5625, 1920 x 1080 gives a picture 607.5 wide, starting at x = 656.25.
    if (w / h > aspect) {  // wider than the picture: bars left and right
        v.h = h;
        v.w = h * aspect;
        v.x = (w - v.w) * 0.5f;
        v.y = 0;
    } else {
        v.w = w;
        v.h = w / aspect;
        v.x = 0;
        v.y = (h - v.h) * 0.5f;
    }
    return v;
}

Viewport Camera::viewport() const {
    return Letterbox(Screen().x, Screen().y, aspect);
}

Vec3 Camera::ScreenToWorld(Vec2 screen) const {
    Viewport v = viewport();
    Vec2 size = WorldSize();
    Vec3 c = node().position();
    float nx = (screen.x - v.x) / v.w, ny = (screen.y - v.y) / v.h;
    // The minus on ny turns y over: the viewport's top edge (ny = 0) lies half a world height
    // above the centre.
    return {c.x + (nx - 0.5f) * size.x, c.y + (0.5f - ny) * size.y, 0};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    Viewport v = viewport();
    Vec2 size = WorldSize();
    Vec3 c = node().position();
    float nx = (world.x - c.x) / size.x + 0.5f, ny = 0.5f - (world.y - c.y) / size.y;
    return {v.x + nx * v.w, v.y + ny * v.h};
}

}  // namespace engine
