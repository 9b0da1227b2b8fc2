/*
 * Lays the values of designer JSON files over built-in ones and turns the resulting emitter looks
 * into particle components. A DesignerFile loads its file once and hands out field readers that
 * share its problem list, so the readers must not outlive it. ReadEmitter changes an EmitterLook
 * field by field, and AddEmitter then copies the finished look to a new component.
 */
#include "game/scene/DesignerValues.h"

#include "engine/core/Log.h"
#include "engine/render/Particles.h"

namespace game::designer {

DesignerFile::DesignerFile(const char* logical) : logical_(logical) {
    // A failed load leaves json_ null, which the test below passes over so the failure is not
    // reported twice.
    if (auto j = engine::Assets::LoadJson(logical)) json_ = std::move(*j);  // the store reports a failure
    if (!json_.is_object()) {
        if (!json_.is_null()) {
            problems_.push_back(std::string("the top level is ") +
                                (json_.is_array() ? "a list [...]" : engine::JsonFields::Describe(json_)) +
                                ", not an object {...}; for every value of the file");
        }
        // From here on json_ is an object; an empty one has no keys, so each built-in value
        // stands.
        json_ = nlohmann::json::object();
    }
}

DesignerFile::~DesignerFile() {
    // When the file can't be resolved, the messages fall back to the logical name plus ".json".
    const auto file = engine::Assets::Resolve(logical_, ".json");
    const std::string name = file ? engine::Assets::Display(*file) : std::string(logical_) + ".json";
    for (const std::string& p : problems_)
        engine::Log::Error(name + ": " + p + "; the built-in value is used");
}

engine::JsonFields DesignerFile::Fields(const std::string& key) {
    const auto it = json_.find(key);
    return engine::JsonFields(it == json_.end() ? Empty() : *it, key, problems_);
}

const nlohmann::json& DesignerFile::Empty() {
    // Static because Fields passes a reference to it, which must stay valid after the call.
    static const nlohmann::json e = nlohmann::json::object();
    return e;
}

bool GetRange(engine::JsonFields& f, const char* key, float& lo, float& hi, float least, float most) {
    // Starts from the current pair and is copied back only on success, so both ends change
    // together or not at all.
    engine::Vec2 v{lo, hi};
    if (!f.Get(key, v, least, most)) return false;
    lo = v.x;
    hi = v.y;
    return true;
}

void ReadEmitter(engine::JsonFields& f, EmitterLook& e) {
    GetSprite(f, "sprite", e.sprite);
    f.Get("offset", e.offset, -10.0f, 10.0f);
    f.Get("count", e.count, 0, 500);
    f.Get("rate", e.rate, 0.0f, 500.0f);
    f.Get("direction", e.direction, -360.0f, 360.0f);
    f.Get("spread", e.spread, 0.0f, 360.0f);
    f.Get("speed", e.speed, 0.0f, 50.0f);
    f.Get("lifetime", e.lifetime, 0.01f, 10.0f);
    f.Get("size", e.size, 0.0f, 20.0f);
    GetColor(f, "colorStart", e.colorStart);
    GetColor(f, "colorEnd", e.colorEnd);
    f.Get("emitRadius", e.emitRadius, 0.0f, 10.0f);
    f.Get("worldSpace", e.worldSpace);
    f.Get("additive", e.additive);
    f.Get("maxParticles", e.maxParticles, 1, 2000);
}

engine::Particles& AddEmitter(engine::Node& n, const EmitterLook& e, int order) {
    auto& p = n.AddComponent<engine::Particles>();
    p.sprite = LoadSprite(e.sprite);
    p.order = order;
    // A count above 0 wins over rate: count 12 with rate 10 gives 12 particles at time 0 and no
    // stream.
    if (e.count > 0) {
        p.loop = false;
        p.duration = 0.1f;
        p.emissionRate = 0;
        p.bursts = {engine::Burst{0, e.count}};
    } else {
        p.emissionRate = e.rate;
    }
    p.direction = e.direction;
    p.spread = e.spread;
    p.speedMin = e.speed.x;
    p.speedMax = e.speed.y;
    p.lifetimeMin = e.lifetime.x;
    p.lifetimeMax = e.lifetime.y;
    p.sizeStart = e.size.x;
    p.sizeEnd = e.size.y;
    p.colorStart = e.colorStart;
    p.colorEnd = e.colorEnd;
    p.emitRadius = e.emitRadius;
    p.worldSpace = e.worldSpace;
    p.additive = e.additive;
    p.maxParticles = e.maxParticles;
    return p;
}

}  // namespace game::designer
