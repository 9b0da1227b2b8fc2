#include "game/levels/ScrollingBackground.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/SpriteView.h"

namespace game {

void ScrollingBackground::OnFrame() {
    const float step = speed * engine::Time::DeltaTime();
    if (step == 0) return;
    // The quads usually share one material: scroll each material once.
    const engine::Material* done[8] = {};
    int doneCount = 0;
    for (const auto& child : node().children()) {
        auto* quad = child->GetComponent<engine::QuadView>();
        if (!quad || !quad->material) continue;
        engine::Material& m = *quad->material;
        bool seen = false;
        for (int i = 0; i < doneCount; ++i) seen = seen || done[i] == &m;
        if (seen) continue;
        if (doneCount < 8) done[doneCount++] = &m;
        // Kept in [0, 1): the texture wraps, and a small number keeps its precision over a long session.
        m.offset.y = m.offset.y + step - std::floor(m.offset.y + step);
    }
}

}  // namespace game
