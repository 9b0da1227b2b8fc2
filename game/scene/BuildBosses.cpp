// The seven boss templates and the pools of their projectiles, from assets/templates/bosses.json. A bad
// value of a boss is reported once with its file and field and the boss keeps its built-in value; a bad
// pattern value is reported once and that pattern stays silent for the whole game.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnim.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/Json.h"
#include "engine/core/Log.h"
#include "engine/extras/ShotPattern.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteView.h"
#include "game/bosses/Boss1.h"
#include "game/bosses/Boss4.h"
#include "game/bosses/Boss5.h"
#include "game/bosses/Boss7.h"
#include "game/bosses/BulletBoss.h"
#include "game/core/Layers.h"
#include "game/enemies/BurstFlash.h"
#include "game/levels/LoadMap.h"
#include "game/scene/DesignerValues.h"
#include "game/scene/GameScene.h"

namespace game {

using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr const char* kFile = "templates/bosses";
constexpr int kBossOrder = 8;  // behind the enemies' drops and bursts
// Lies between the boss picture at 8 and the health bar at 40, so shots pass in front of the boss
// and under the bar.
constexpr int kBossShotOrder = 25;
constexpr int kBarOrder = 40;

// Owns the parsed JSON while the bosses are built. Section hands out references into it and
// PatternReader keeps a reference to the whole object, so it has to outlive both uses.
class BossFile {
  public:
    BossFile() {
        if (auto j = engine::Assets::LoadJson(kFile)) json_ = std::move(*j);  // the store reports a failure
        // A file that did not load, or whose root is a list or a number, becomes an empty object.
        // The lookups below then find nothing and the built-in values apply.
        if (!json_.is_object()) json_ = nlohmann::json::object();
        // The resolved path serves the messages only; when nothing resolves, they still name the
        // file by its asset path.
        const auto f = engine::Assets::Resolve(kFile, ".json");
        display_ = f ? engine::Assets::Display(*f) : std::string(kFile) + ".json";
    }
    // Returns a reference into json_, or to one shared empty object when the section or the name
    // is absent. The entry found is not checked to be an object: a boss given as the number 5
    // comes back as 5, so callers test is_object() before they search it.
    const nlohmann::json& Section(const char* key, const std::string& name) const {
        static const nlohmann::json empty = nlohmann::json::object();
        const auto s = json_.find(key);
        if (s == json_.end() || !s->is_object()) return empty;
        const auto it = s->find(name);
        return it == s->end() ? empty : *it;
    }
    // One message for a bad value; `then` says what the game does about it.
    void Report(const std::string& err, const char* then) const {
        // An empty err means that nothing went wrong, which lets callers report unconditionally
        // after reading.
        if (!err.empty()) engine::Log::Error(display_ + ": " + err + "; " + then);
    }

  private:
    nlohmann::json json_;
    std::string display_;
};

using designer::GetColor;
using designer::LoadSprite;

// ---- Projectiles
// ------------------------------------------------------------------------------------------------

struct ShotLook {
    // These values are also the fallback: BuildShotPools returns to the whole set when one value
    // in the file is bad.
    std::string sprite = "sprites/bosses/shots/boss2_ball";
    engine::Color color{};
    Vec2 size{0.3f, 0.3f};
    float radius = 0.1f;
    int capacity = 120;
};

// A trigger on the enemy-shot layer, flown by the pattern and resolved by BulletBoss.
Node& MakeShot(Node& templates, const std::string& name, const ShotLook& look) {
    Node& n = templates.CreateChild("BossShot" + name);
    n.SetLayer(layers::kEnemyShot);
    auto& view = n.AddComponent<engine::SpriteView>(LoadSprite(look.sprite), 0, kBossShotOrder);
    view.color = look.color;
    view.size = look.size;
    auto& body = n.AddComponent<engine::Body2D>();
    body.type = engine::BodyType::Dynamic;
    // Hand-moved: the ShotMover added below carries the shot, not the physics simulation.
    body.driven = true;
    auto& col = n.AddComponent<engine::Collider2D>();
    col.shape = engine::ShapeType::Circle;
    col.radius = look.radius;
    col.isTrigger = true;
    n.AddComponent<engine::ShotMover>();
    n.AddComponent<BulletBoss>();
    // Inactive, so that the pool's copies make no bodies before they fly.
    n.SetActive(false);
    return n;
}

// Makes one pool for each boss kind that fires and maps the kind's name to it. The nodes own the
// pools and the map holds plain pointers. Patterns look pools up by name, so a pattern may also
// use the projectile of another boss.
std::map<std::string, engine::ShotPool*> BuildShotPools(GameSceneContext& ctx, const BossFile& file) {
    std::map<std::string, engine::ShotPool*> pools;
    Node& root = ctx.world->CreateChild("BossShots");
    for (const kinds::BossKind& kind : kinds::kBosses) {
        if (kind.fight == kinds::BossFight::Shower) continue;  // fires nothing
        const std::string name(kind.name);
        ShotLook look;
        std::string err;
        engine::JsonFields f(file.Section("shots", name), "shots." + name, err);
        f.Get("sprite", look.sprite);
        GetColor(f, "color", look.color);
        f.Get("size", look.size);
        f.Get("radius", look.radius);
        f.Get("capacity", look.capacity);
        // Tested only while nothing has failed, so that err keeps the first fault. Capacities of 1
        // and 1000 pass, 0 and 1001 do not.
        if (f.ok() && (look.capacity < 1 || look.capacity > 1000)) f.Fail("capacity", "expected 1 to 1000");
        // One bad value discards the whole section: a good sprite next to a capacity of 0 still
        // gives the built-in ball with a capacity of 120.
        if (!f.ok()) look = ShotLook{};
        file.Report(err, "the built-in projectile is used");
        Node& poolNode = root.CreateChild("Pool" + name);
        // The node is off while the pool gets its template and capacity and goes on afterwards, so
        // the pool does not become active with either of them unset.
        poolNode.SetActive(false);
        auto& pool = poolNode.AddComponent<engine::ShotPool>();
        pool.shotTemplate = &MakeShot(*ctx.templates, name, look);
        pool.capacity = look.capacity;
        poolNode.SetActive(true);
        pools[name] = &pool;
    }
    return pools;
}

// ---- Patterns
// ---------------------------------------------------------------------------------------------------

struct PatternReader {
    // Holds references to the file and the pool map, so it must not outlive them; BuildBosses
    // keeps all three as locals of one call. The ship becomes the target of each pattern made
    // here.
    const BossFile& file;
    const std::map<std::string, engine::ShotPool*>& pools;
    Node* ship;

    // A pattern node under `parent`; silent after one message when a value is bad.
    engine::ShotPattern& Pattern(Node& parent, const nlohmann::json& j, const std::string& path) const {
        Node& n = parent.CreateChild("Pattern");
        auto& pat = n.AddComponent<engine::ShotPattern>();
        pat.target = ship;
        std::string err;
        engine::JsonFields f(j, path, err);
        if (!j.is_object()) f.Fail("", "expected an object");
        std::string shot;
        // A missing or mistyped name skips the lookup, so the message is about the name itself and
        // not about an unknown projectile.
        if (f.Require("shot") && f.Get("shot", shot)) {
            const auto it = pools.find(shot);
            if (it == pools.end())
                f.Fail("shot", "no projectile \"" + shot + "\" under \"shots\"");
            else
                pat.pool = it->second;
        }
        if (f.ok()) engine::ReadShotParams(f, pat.params);
        // The node is kept even when its values are bad. The boss's shot list therefore gets an
        // entry for each one in the file, and the attack pattern stays second when the moving
        // pattern is broken.
        if (!f.ok()) pat.silent = true;
        // The offset moves into the node's position and is then cleared, so that the shift is held
        // in one place and is not applied twice. An offset of (0.5, 0) puts the node 0.5 to the
        // right and leaves (0, 0) in the parameters.
        n.SetLocalPosition(Vec3(pat.params.offset));
        pat.params.offset = {};
        file.Report(err, "the pattern stays silent");
        return pat;
    }

    // A sequenced controller: {"loop": bool, "steps": [{"pattern": {...}, "delay": s, "repeat": n}]}.
    engine::ShotSequence& Sequence(Node& parent, const nlohmann::json& j, const std::string& path) const {
        Node& n = parent.CreateChild("Controller");
        auto& seq = n.AddComponent<engine::ShotSequence>();
        std::string err;
        engine::JsonFields f(j, path, err);
        if (!j.is_object()) f.Fail("", "expected an object");
        f.Get("loop", seq.loop);
        const auto steps = j.is_object() ? j.find("steps") : j.end();
        // f.ok() is tested first: when j is not an object the failure is already recorded and
        // steps is just an end marker. Past this check steps points to a list with at least one
        // entry, which the loop below relies on.
        if (f.ok() && (steps == j.end() || !steps->is_array() || steps->empty()))
            f.Fail("steps", "expected a list of at least one step");
        if (f.ok()) {
            for (std::size_t i = 0; i < steps->size() && f.ok(); ++i) {
                const std::string at = path + ".steps[" + std::to_string(i) + "]";
                // Writes into the same err as the outer reader, so a bad delay or repeat goes out
                // with the one report at the end, under a path such as patterns[0].steps[1].
                engine::JsonFields s((*steps)[i], at, err);
                engine::ShotSequence::Step step;
                s.Get("delay", step.delay);
                s.Get("repeat", step.repeat);
                // A delay of 0 is allowed, while a step has to run at least once. The first bad
                // step ends the loop, and later steps are neither read nor reported.
                if (s.ok() && step.delay < 0) s.Fail("delay", "expected 0 or more seconds");
                if (s.ok() && step.repeat < 1) s.Fail("repeat", "expected at least 1");
                if (!s.ok()) break;
                const auto p = (*steps)[i].find("pattern");
                // Stands in for a missing pattern. Null is not an object, so Pattern itself
                // reports the fault with the step's full path.
                static const nlohmann::json none;
                step.pattern = &Pattern(n, p == (*steps)[i].end() ? none : *p, at + ".pattern");
                // One silent pattern silences the whole sequence, so a boss does not play it with
                // gaps. Pattern collects errors in a string of its own, so the loop goes on and a
                // second broken pattern gets its own message.
                if (step.pattern->silent) seq.silent = true;
                seq.steps.push_back(step);
            }
        }
        if (!f.ok()) seq.silent = true;
        file.Report(err, "the pattern stays silent");
        return seq;
    }
};

// ---- Bosses
// -----------------------------------------------------------------------------------------------------

struct BossLook {
    // The picture and anim have no default here because they depend on the boss; MakeBoss fills
    // them in before it reads the file.
    float health = 300;
    float maxHealth = 0;  // 0: the health
    std::string picture;
    std::string anim;
    Vec2 size{3.2f, 2.5f};
    Vec2 hitBox{2.6f, 1.4f};
    float bar = 1.55f;
};

// The class of each boss kind has the kind's name.
BossCore& AddBossKind(Node& root, TypeBoss kind) {
    switch (kind) {
// Each row of the boss table expands to a case that adds the class of the same name. A new row
// needs no edit in the switch, but its class must exist, derive from BossCore and be included
// above.
#define STARFLOCK_BOSS_CLASS(name, ...) \
    case TypeBoss::name:                \
        return root.AddComponent<name>();
        STARFLOCK_BOSS_KINDS(STARFLOCK_BOSS_CLASS)
#undef STARFLOCK_BOSS_CLASS
    }
    return root.AddComponent<Boss1>();  // a value no row has: a level reader lets none through
}

// The bar: a frame and a fill that shrinks towards its left end (the fill hangs off the scaled node).
void MakeBar(Node& root, BossCore& boss, const BossLook& look) {
    constexpr float kFillWidth = 2.9f;  // the frame's window
    Node& back = root.CreateChild("HealthFrame");
    back.SetLocalPosition({0, look.bar, 0});
    const engine::SpriteRef frame = LoadSprite("sprites/bosses/health_frame");
    back.AddComponent<engine::SpriteView>(frame, 0, kBarOrder);
    // The height of the frame's upper edge above the boss's origin. With the bar at 1.55 and a
    // frame 0.4 high this gives 1.75; without a frame picture it is the bar's own height.
    boss.barReach = look.bar + (frame ? 0.5f * frame->worldSize().y : 0.0f);
    boss.healthFrame = &back;
    Node& bar = root.CreateChild("HealthBar");
    // The pivot sits at the left end, x = -1.45, and the fill hangs 1.45 to its right, so at full
    // scale it is centred on the boss. At an x scale of 0.5 a fill 2.9 wide spans -1.45 to 0: the
    // left end stays put. Scaling the Fill node itself would shrink it towards its middle.
    bar.SetLocalPosition({-kFillWidth * 0.5f, look.bar, 0});
    Node& fill = bar.CreateChild("Fill");
    fill.SetLocalPosition({kFillWidth * 0.5f, 0, 0});
    fill.AddComponent<engine::SpriteView>(LoadSprite("sprites/bosses/health_fill"), 0, kBarOrder + 1);
    boss.spriteHealth = &bar;
}

// A blast that grows and fades over the boss, and sparks thrown out in three waves.
void MakeDeathEffect(Node& root, BossCore& boss) {
    Node& eff = root.CreateChild("Eff");
    Node& blast = eff.CreateChild("Blast");
    blast.AddComponent<engine::SpriteView>(LoadSprite("sprites/bosses/boss_burst"), 0, kBarOrder + 2);
    auto& flash = blast.AddComponent<BurstFlash>();
    flash.startScale = 0.3f;
    flash.endScale = 1.6f;
    flash.duration = 0.9f;
    auto& p = eff.AddComponent<engine::Particles>();
    p.sprite = LoadSprite("sprites/game/spark");
    p.loop = false;
    p.playOnActivate = false;
    p.duration = 1.6f;
    p.emissionRate = 40;
    // The waves throw 60 + 40 + 40 = 140 sparks, and the steady rate adds about 40 x 1.6 = 64.
    // That makes some 204 in all, below the limit of 300, so the last wave is not cut short.
    p.bursts = {engine::Burst{0, 60}, engine::Burst{0.5f, 40}, engine::Burst{1.0f, 40}};
    p.speedMin = 1.5f;
    p.speedMax = 6;
    p.lifetimeMin = 0.5f;
    p.lifetimeMax = 1.2f;
    p.spread = 360;
    p.emitRadius = 1.0f;
    p.sizeStart = 0.45f;
    p.sizeEnd = 0.08f;
    p.colorStart = {1, 0.85f, 0.4f, 1};
    p.colorEnd = {1, 0.3f, 0.1f, 0};
    p.additive = true;
    p.order = kBarOrder + 3;
    p.maxParticles = 300;
    // Off until the boss dies. Since playOnActivate is off as well, showing the node does not by
    // itself start the sparks; the boss reaches them through Eff.
    eff.SetActive(false);
    boss.Eff = &p;
}

Node& MakeBoss(GameSceneContext& ctx, const BossFile& file, const PatternReader& reader, TypeBoss kind) {
    // Boss numbers start at 1 and the enum values at 0, so the first kind gets the picture
    // sprites/game/boss1. Changing the order of the enum would change which picture belongs to
    // which boss.
    const int number = static_cast<int>(kind) + 1;
    const std::string name(Name(kind));
    const nlohmann::json& j = file.Section("bosses", name);
    BossLook look;
    look.picture = "sprites/game/boss" + std::to_string(number);
    look.anim = "anims/" + name;
    {
        std::string err;
        engine::JsonFields f(j, "bosses." + name, err);
        // Values are read into a copy that replaces look only when all of them are good. A bad
        // hitBox therefore also drops a good health from the same section, and the boss is never
        // half built-in and half designed.
        BossLook read = look;
        f.Get("health", read.health);
        f.Get("maxHealth", read.maxHealth);
        f.Get("picture", read.picture);
        f.Get("anim", read.anim);
        f.Get("size", read.size);
        f.Get("hitBox", read.hitBox);
        f.Get("bar", read.bar);
        if (f.ok() && read.health <= 0) f.Fail("health", "expected more than 0");
        if (f.ok() && read.maxHealth < 0) f.Fail("maxHealth", "expected more than 0");
        if (f.ok()) look = read;
        file.Report(err, "the boss keeps its built-in values");
    }

    Node& root = ctx.templates->CreateChild(name);
    root.SetLayer(layers::kEnemy);
    BossCore& boss = AddBossKind(root, kind);
    boss.typeBoss = kind;
    boss.Health = look.health;
    // Without a maxHealth the boss starts full: health 300 gives 300 of 300. With a maxHealth of
    // 500 it starts at 300 of 500.
    boss.MaxHealth = look.maxHealth > 0 ? look.maxHealth : look.health;
    auto& body = root.AddComponent<engine::Body2D>();
    body.type = engine::BodyType::Dynamic;
    body.driven = true;

    // The picture and the collider sit on this child, while the moving body and the boss class are
    // on the root.
    Node& shape = root.CreateChild("Body");
    shape.SetTag(tags::kEnemy);
    shape.SetLayer(layers::kEnemy);
    // The skeleton when the boss has one that can be drawn, else its single picture: a skeleton file whose
    // bones or slots cannot be read (told once, by the loader) would leave only the health bar on screen.
    std::shared_ptr<const engine::SkeletonData> skeleton;
    if (!look.anim.empty() && engine::Assets::Exists(look.anim)) {
        bool ok = false;
        skeleton = engine::SkeletonData::Load(look.anim, ok);
    }
    if (skeleton) {
        auto& anim = shape.AddComponent<engine::SkeletonAnim>();
        anim.asset = look.anim;
        anim.animation = "idle";
        anim.loop = true;
        anim.order = kBossOrder;
        boss.skeAni = &anim;
        // The picture is drawn only when the skeleton cannot be; a missing one is told now, while it can be
        // mended, not on the day the skeleton breaks.
        if (!look.picture.empty() && !designer::PictureExists(look.picture))
            file.Report("bosses." + name + ".picture: " + designer::NoPicture(look.picture),
                        "the skeleton is drawn; without it the boss would show a stand-in");
    } else {
        // The size applies to the single picture alone; a skeleton is not scaled by it.
        shape.AddComponent<engine::SpriteView>(LoadSprite(look.picture), 0, kBossOrder).size = look.size;
    }
    auto& col = shape.AddComponent<engine::Collider2D>();
    col.shape = engine::ShapeType::Box;
    col.size = look.hitBox;
    boss.coll = &col;
    MakeBar(root, boss, look);
    MakeDeathEffect(root, boss);

    const kinds::BossFight fight = kinds::Find(kind)->fight;
    // A shower boss has no projectile pool either, so it gets no Shots node and a "patterns" list
    // in its section is not read.
    if (fight == kinds::BossFight::Shower) return root;
    Node& shots = root.CreateChild("Shots");
    // The shots start a little inside the lower edge of the hit box: a box 1.4 high reaches down
    // to -0.7 and the shots leave from -0.56.
    shots.SetLocalPosition({0, -look.hitBox.y * 0.4f, 0});
    const auto list = j.is_object() ? j.find("patterns") : j.end();
    const bool nway = fight == kinds::BossFight::NWay;
    const std::string path = "bosses." + name + ".patterns";
    // The boss is still returned complete, with its health and hit box, but with an empty shot
    // list. Entries after the second are built and appended too.
    if (list == j.end() || !list->is_array() || list->size() < 2) {
        file.Report(path + ": expected a list of two patterns (moving, attack)", "the boss does not fire");
        return root;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string at = path + "[" + std::to_string(i) + "]";
        if (nway) {
            // The cast is unchecked. It holds as long as each kind marked NWay derives from Boss6
            // and each other firing kind from Boss2; a wrong fight value in the table would write
            // through the wrong class. Boss6 receives the pattern component, Boss2 the
            // controller's node.
            static_cast<Boss6&>(boss).lsShotList.push_back(&reader.Pattern(shots, (*list)[i], at));
        } else {
            static_cast<Boss2&>(boss).goShotList.push_back(&reader.Sequence(shots, (*list)[i], at).node());
        }
    }
    return root;
}

}  // namespace

void BuildBosses(GameSceneContext& ctx) {
    // Boss projectiles meet only the ship.
    using engine::Physics2D;
    // Collision is set per layer, not per object, so this also holds for the missiles that
    // BuildEnemies puts on the same layer. The layer is in its own list, which keeps shots from
    // meeting each other.
    for (int other : {layers::kEnemy, layers::kItem, layers::kEnemyShot, layers::kFloor, layers::kPlayerShot})
        Physics2D::SetLayersCollide(layers::kEnemyShot, other, false);

    const BossFile file;
    // The pools come first because patterns find them by name. They are made even when there is no
    // level loader to receive the bosses.
    const auto pools = BuildShotPools(ctx, file);
    if (!ctx.loadMap) return;
    const PatternReader reader{file, pools, ctx.ship};
    LoadMap& loader = *ctx.loadMap;
    // Indexed by the TypeBoss value, with one slot more than the last value. A value without a row
    // in the table stays null.
    loader.arrBoss.assign(static_cast<std::size_t>(kinds::kLastBoss) + 1, nullptr);
    for (const kinds::BossKind& kind : kinds::kBosses)
        loader.arrBoss[static_cast<std::size_t>(kind.type)] = &MakeBoss(ctx, file, reader, kind.type);
}

}  // namespace game
