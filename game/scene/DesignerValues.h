#pragma once
// Small readers the template builders share.
#include <string>
#include <vector>

#include "engine/assets/Json.h"
#include "engine/render/Sprite.h"

namespace game::designer {

// A colour written as [r, g, b, a]; an absent or empty list keeps `out`.
inline bool GetColor(engine::JsonFields& f, const char* key, engine::Color& out) {
    std::vector<float> c;
    if (!f.Get(key, c)) return false;
    if (c.empty()) return true;
    if (c.size() != 4) {
        f.Fail(key, "expected [r, g, b, a]");
        return false;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// The sprite at a logical path; none for an empty path.
inline engine::SpriteRef LoadSprite(const std::string& logical) {
    return logical.empty() ? nullptr : engine::Sprite::Load(logical);
}

}  // namespace game::designer
