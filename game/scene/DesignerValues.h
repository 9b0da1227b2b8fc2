#pragma once
// Small readers the template builders share.
#include <string>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Json.h"
#include "engine/render/Sprite.h"

namespace game::designer {

// A colour written as [r, g, b, a], each from 0 to 1; an absent or empty list keeps `out`.
inline bool GetColor(engine::JsonFields& f, const char* key, engine::Color& out) {
    std::vector<float> c;
    if (!f.Get(key, c, 0.0f, 1.0f)) return false;
    if (c.empty()) return true;
    if (c.size() != 4) {
        f.Fail(key, "expected [r, g, b, a]");
        return false;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// A picture a designer file names: one that exists under the assets.
inline bool PictureExists(const std::string& logical) {
    return engine::Assets::Exists(logical, ".svg") || engine::Assets::Exists(logical, ".png");
}
inline std::string NoPicture(const std::string& logical) {
    return "no picture \"" + logical + "\" (" + logical + ".svg or .png under the assets)";
}
// A picture's logical path: a missing picture is the field's message (naming the designer file and the
// field, not just the picture) and keeps `out`.
inline bool GetSprite(engine::JsonFields& f, const char* key, std::string& out) {
    std::string name = out;
    if (!f.Get(key, name)) return false;
    if (!name.empty() && name != out && !PictureExists(name)) {
        f.Fail(key, NoPicture(name));
        return false;
    }
    out = std::move(name);
    return true;
}

// The sprite at a logical path; none for an empty path.
inline engine::SpriteRef LoadSprite(const std::string& logical) {
    return logical.empty() ? nullptr : engine::Sprite::Load(logical);
}

}  // namespace game::designer
