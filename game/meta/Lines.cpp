#include "game/meta/Lines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/flow/Tween.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/PrefKeys.h"
#include "game/meta/SelectLevelManager.h"

namespace game {

using engine::Node;
using engine::Prefs;
using engine::Vec2;
using engine::Vec3;

Vec3 Lines::GetAngle(Vec2 start, Vec2 end) {
    float a = std::atan2(end.y - start.y, end.x - start.x) * engine::kRad2Deg - 90.0f;
    return {0, 0, a};
}

int Lines::ButtonCount() const {
    return selectLevel ? selectLevel->LevelCount() : 0;
}

Vec2 Lines::ButtonWorld(int index) const {
    return selectLevel->btnLevels[static_cast<size_t>(index)]->node().position().xy();
}

void Lines::SetLook(Node& segment, int look) const {
    if (auto* img = segment.GetComponent<engine::UiImage>())
        img->SetSprite(spriteLines[static_cast<size_t>(look)]);
}

void Lines::Flow(Node& segment, const Node& towards) {
    engine::Tweens::LocalMove(segment, towards.localPosition(), kFlowSeconds)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart);
}

void Lines::OnFirstFrame() {
    // The map holds still while the path is laid: line points are world positions of the map as built.
    if (scroll) scroll->enabled = false;
    CreateLines();
}

void Lines::CreateLines() {
    isDone = false;
    const int buttons = ButtonCount();
    max = std::min(Prefs::GetInt(prefkeys::kMax, 1), buttons - 1);
    const bool haveTarget = buttons > 0 && max >= 0;
    const Vec2 target = haveTarget ? ButtonWorld(max) : Vec2{};
    const auto& points = pathData ? pathData->linePoints : std::vector<Vec3>{};
    const Vec3 scrolled = builtAt ? node().position() - *builtAt : Vec3{};
    if (go) {
        for (size_t index = 0; index + 1 < points.size(); index += kStep) {
            Node& seg = Node::Instantiate(*go, &node());
            seg.SetName("line " + std::to_string(index));
            seg.SetPosition(points[index] + scrolled);
            seg.SetLocalScale(1.0f);
            Vec2 at = seg.position().xy();
            seg.SetRotation(GetAngle(at, (points[index + 1] + scrolled).xy()).z);
            if (!isDone) {
                if (haveTarget && Vec2::Distance(at, target) < kReach) isDone = true;
                linesActive.push_back(&seg);
            } else {
                linesDisable.push_back(&seg);
            }
            SetLook(seg, isDone ? 1 : 0);
        }
    }
    RunUpdate();
}

void Lines::RunUpdate() {
    for (size_t k = 0; k + 1 < linesActive.size(); ++k) Flow(*linesActive[k], *linesActive[k + 1]);
    (void)Prefs::GetInt(prefkeys::kMap);  // read and left unused, as the map has always done
    if (scroll) scroll->enabled = true;
    linesActive.clear();
}

void Lines::CheckLines() {
    const int stored = Prefs::GetInt(prefkeys::kMax, 1);
    engine::Log::Message(std::to_string(stored) + "/" + std::to_string(max));
    const int buttons = ButtonCount();
    if (buttons == 0) return;
    // The stored unlock is never lowered here: after the last level it may name one past the last button,
    // and every button up to it, the last one included, stays playable.
    const int unlocked = std::min(stored, buttons);
    for (int i = 0; i < unlocked; ++i) selectLevel->btnLevels[static_cast<size_t>(i)]->interactable = true;
    const int target = std::clamp(stored, 0, buttons - 1);  // the way leads at most to the last button
    if (max == target) return;
    isDone = false;
    max = target;
    const Vec2 to = ButtonWorld(target);
    for (size_t idx = 0; idx + 1 < linesDisable.size(); ++idx) {
        Node& seg = *linesDisable[idx];
        SetLook(seg, 0);
        Flow(seg, *linesDisable[idx + 1]);
        if (Vec2::Distance(seg.position().xy(), to) < kReach) {
            isDone = true;
            break;
        }
    }
}

}  // namespace game
