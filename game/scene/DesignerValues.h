#pragma once
// Small readers the template builders share.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Json.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"

namespace engine {
class Particles;
}

namespace game::designer {

// One designer file read field by field: every bad field is one message naming the file and the field, and
// keeps its built-in value; the other fields of the file are still used. The messages go out when the reading
// is done (the file goes out of scope).
class DesignerFile {
  public:
    explicit DesignerFile(const char* logical);
    ~DesignerFile();
    DesignerFile(const DesignerFile&) = delete;
    DesignerFile& operator=(const DesignerFile&) = delete;

    // Fields of the object at `key` (an empty object when absent).
    engine::JsonFields Fields(const std::string& key);
    engine::JsonFields Top() { return engine::JsonFields(json_, "", problems_); }
    static const nlohmann::json& Empty();

  private:
    const char* logical_;
    nlohmann::json json_;
    std::vector<std::string> problems_;
};

// A pair [lo, hi] within [least, most].
bool GetRange(engine::JsonFields& f, const char* key, float& lo, float& hi, float least, float most);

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

// A particle emitter as a designer sets it: a one-shot burst of `count` particles, or a steady stream of
// `rate` a second when count is 0. Built-in looks are written with designated initialisers; a designer file
// may replace any field by its name.
struct EmitterLook {
    std::string sprite = "sprites/game/spark";
    engine::Vec2 offset{};  // where the emitter's node sits on its parent
    int count = 0;
    float rate = 10;
    float direction = 90;                                         // degrees, 90 = up
    float spread = 30;                                            // the cone's whole angle; 360 all around
    engine::Vec2 speed{1, 2}, lifetime{1, 1}, size{0.2f, 0.05f};  // [least, most]; size [start, end]
    engine::Color colorStart{}, colorEnd{1, 1, 1, 0};
    float emitRadius = 0;
    bool worldSpace = true;
    bool additive = false;
    int maxParticles = 96;
};

// Reads every field of an emitter that the designer file names ("sprite", "offset", "count", "rate",
// "direction", "spread", "speed", "lifetime", "size", "colorStart", "colorEnd", "emitRadius", "worldSpace",
// "additive", "maxParticles").
void ReadEmitter(engine::JsonFields& f, EmitterLook& e);
// The emitter on `n` (its offset is the caller's: the node may be shared), drawn at `order`.
engine::Particles& AddEmitter(engine::Node& n, const EmitterLook& e, int order);

}  // namespace game::designer
