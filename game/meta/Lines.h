#pragma once
// The level map's path: a chain of short line images laid along the map path asset. The way already opened
// (from the start of the path to the button of the next level to unlock) flows towards that button; the rest
// shows the closed look. Built once, on the first showing of the map; later showings extend the opened way.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Ui.h"
#include "game/levels/PathData.h"

namespace game {

class SelectLevelManager;

class Lines : public engine::Behaviour<Lines> {
  public:
    engine::Handle<engine::Node> go;               // segment template: a UI image pointing up when unrotated
    std::array<engine::SpriteRef, 2> spriteLines;  // [0] on the opened way, [1] beyond it
    std::vector<engine::Handle<engine::Node>>
        linesActive;  // opened segments, kept only while their flow is set up
    std::vector<engine::Handle<engine::Node>> linesDisable;  // segments beyond the opened way; never removed
    engine::Handle<SelectLevelManager> selectLevel;
    int32_t max = 0;  // index of the level button the opened way leads to
    engine::Handle<engine::UiScroll> scroll;
    bool isDone = false;
    const PathData* pathData = nullptr;  // linePoints are world positions of the map as built
    // This node's world position on the map as built. The map may already be scrolled when the path is laid
    // (it opens on the level to play next), so the segments are moved by as much as the map has been;
    // unset, the map counts as unmoved.
    std::optional<engine::Vec3> builtAt;
    float t = -1;
    int32_t id = 0;

    // Each showing of the map: catches the opened way up with the stored "max".
    void CheckLines();
    // (0, 0, a): the rotation that turns an upward-pointing segment from `start` towards `end`.
    static engine::Vec3 GetAngle(engine::Vec2 start, engine::Vec2 end);

    // How close a segment must come to a button to count as reaching it (strictly less than this).
    static constexpr float kReach = 0.5f;
    static constexpr int kStep = 4;  // one segment every kStep line points
    static constexpr float kFlowSeconds = 0.8f;

  protected:
    void OnFirstFrame() override;

  private:
    void CreateLines();
    void RunUpdate();
    int ButtonCount() const;
    engine::Vec2 ButtonWorld(int index) const;
    void SetLook(engine::Node& segment, int look) const;
    static void Flow(engine::Node& segment, const engine::Node& towards);
};

}  // namespace game
