// The enemy director with its pickup templates, the enemy templates and the death effects, from the designer
// values in assets/templates/ (enemies.json, pickups.json, effects.json). Each bad value (wrong kind, outside
// its field's range, a picture that does not exist) is one message with its file and field; the template
// keeps the built-in value for it and the game carries on with the rest of the file.
#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Json.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteView.h"
#include "game/core/Layers.h"
#include "game/enemies/AutoDespawnEffect.h"
#include "game/enemies/BulletEnemy12.h"
#include "game/enemies/BurstFlash.h"
#include "game/enemies/EffectPool.h"
#include "game/enemies/EffectSound.h"
#include "game/enemies/EnemyKinds.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemySpace.h"
#include "game/enemies/FlapAnimator.h"
#include "game/enemies/ThanhChan.h"
#include "game/enemies/ThienThach.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"
#include "game/scene/DesignerValues.h"
#include "game/scene/GameScene.h"

namespace game {

using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {

// Draw order inside the world: enemies, then what they drop, then the bursts over both.
constexpr int kEnemyOrder = 10;
// Other orders are set relative to this one and kEnemyOrder: a weapon glow at 19 lies under its
// item, missile smoke at 20 under the missile at 21, and a jet at 9 behind its bird.
constexpr int kItemOrder = 20;
constexpr int kEffectOrder = 30;

// ---- Designer values
// ---------------------------------------------------------------------------------------

using designer::DesignerFile;
using designer::GetRange;

// Compares names exactly, including upper and lower case; a name that is not in the pickup table
// gives nullopt.
std::optional<TypeItem> TypeItemFromName(std::string_view name) {
    for (const kinds::PickupKind& k : kinds::kPickups)
        if (k.name == name) return k.type;
    return std::nullopt;
}

// An absent key or an empty name leaves `out` as it was and is no fault in itself. An unknown name
// is reported and also leaves `out` alone, so the caller can go on with the built-in kind.
bool GetTypeItem(engine::JsonFields& f, const char* key, TypeItem& out) {
    std::string name;
    if (!f.Get(key, name) || name.empty()) return f.ok();
    if (auto t = TypeItemFromName(name)) {
        out = *t;
        return true;
    }
    f.Fail(key, "unknown pickup kind \"" + name + "\"");
    return false;
}

using designer::GetColor;
using designer::GetSprite;
using designer::LoadSprite;
using designer::NoPicture;
using designer::PictureExists;

// A particle look: a burst (count) or a steady trail (rate).
struct ParticleLook {
    // The count matters to bursts alone and the rate to trails alone; AddParticles picks one of
    // them by its `burst` argument.
    std::string sprite = "sprites/game/spark";
    int count = 0;
    float rate = 0;
    float speedMin = 1, speedMax = 2, lifeMin = 0.3f, lifeMax = 0.5f, sizeStart = 0.15f, sizeEnd = 0.03f;
    engine::Color color{};
    Vec2 offset{};
};

// The look comes in filled with built-in values and is overwritten field by field, so a section
// may name just the values it changes. The limits here hold for all particle looks in the designer
// files.
void ReadParticles(engine::JsonFields& f, ParticleLook& p) {
    GetSprite(f, "sprite", p.sprite);
    f.Get("count", p.count, 0, 500);
    f.Get("rate", p.rate, 0.0f, 500.0f);
    GetRange(f, "speed", p.speedMin, p.speedMax, 0.0f, 50.0f);
    GetRange(f, "lifetime", p.lifeMin, p.lifeMax, 0.01f, 10.0f);
    GetRange(f, "size", p.sizeStart, p.sizeEnd, 0.0f, 10.0f);
    GetColor(f, "color", p.color);
    // AddParticles does not apply the offset. The jet and the missile smoke put it into their
    // node's position; for bursts it has no effect.
    f.Get("offset", p.offset, -10.0f, 10.0f);
}

// Turns a look into a component, either a single burst or a looping trail. Order and additive are
// first choices that callers may change through the returned reference, as the jet, the smoke and
// the puffs do.
engine::Particles& AddParticles(Node& n, const ParticleLook& look, bool burst) {
    auto& p = n.AddComponent<engine::Particles>();
    p.sprite = LoadSprite(look.sprite);
    p.loop = !burst;
    p.duration = burst ? 0.1f : 1.0f;
    p.emissionRate = burst ? 0 : look.rate;
    // The whole count leaves at time 0, and the emission rate above is 0 for a burst, so nothing
    // follows it.
    if (burst) p.bursts = {engine::Burst{0, look.count}};
    p.speedMin = look.speedMin;
    p.speedMax = look.speedMax;
    p.lifetimeMin = look.lifeMin;
    p.lifetimeMax = look.lifeMax;
    p.sizeStart = look.sizeStart;
    p.sizeEnd = look.sizeEnd;
    p.colorStart = look.color;
    // The same colour with alpha 0, so particles fade out without changing hue.
    p.colorEnd = {look.color.r, look.color.g, look.color.b, 0};
    // A burst sprays all round; a trail is a cone of 40 degrees pointing down.
    p.spread = burst ? 360 : 40;
    p.direction = burst ? 90 : -90;
    p.order = kEffectOrder;
    p.additive = burst;
    // Limits the live particles. A trail needs about rate x lifetime: the smoke's 30 x 0.6 = 18
    // fits easily. A burst count above 64 in the designer files does not show in full.
    p.maxParticles = 64;
    return p;
}

// ---- Enemies
// -----------------------------------------------------------------------------------------------

struct KindLook {
    std::string frameA, frameB;
    Vec2 collider{0.5f, 0.45f};
    TypeItem typeItem = TypeItem::Trung;
    float flap = 0.2f;
    bool eff = false;
};

// The looks of the bird kinds, by their number (bird n at n - 1).
std::vector<KindLook> ReadKinds() {
    // There is one entry for each bird kind, and bird 3 sits at index 2 with enemy3_a and
    // enemy3_b. This needs the bird numbers to run from 1 without gaps; a number beyond the count
    // would index past the end.
    std::vector<KindLook> looks(EnemyKinds().size());
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        looks[i].frameA = "sprites/game/enemy" + n + "_a";
        looks[i].frameB = "sprites/game/enemy" + n + "_b";
    }
    DesignerFile file("templates/enemies");
    engine::JsonFields kinds = file.Fields("kinds");
    for (TypeEnemy type : EnemyKinds()) {
        KindLook& k = looks[static_cast<size_t>(*EnemyKindNumber(type) - 1)];
        const std::string name(Name(type));
        engine::JsonFields f = kinds.Child(name.c_str());
        std::vector<std::string> frames;
        // The two pictures are replaced as a pair or not at all. With one of them missing both
        // built-in frames stay, so a bird does not flap between an old and a new picture.
        if (f.Get("frames", frames) && !frames.empty()) {
            if (frames.size() != 2) {
                f.Fail("frames", "expected two pictures (wings up, wings down)");
            } else if (!PictureExists(frames[0]) || !PictureExists(frames[1])) {
                // At least one of the two is missing in this branch, so if the first exists the
                // fault lies with the second.
                const size_t bad = PictureExists(frames[0]) ? 1 : 0;
                f.Fail("frames[" + std::to_string(bad) + "]", NoPicture(frames[bad]));
            } else {
                k.frameA = frames[0];
                k.frameB = frames[1];
            }
        }
        f.Get("collider", k.collider, 0.01f, 10.0f);
        GetTypeItem(f, "typeItem", k.typeItem);
        f.Get("flap", k.flap, 0.01f, 10.0f);
        f.Get("eff", k.eff);
    }
    return looks;
}

// The component on the parent with a hand-moved body; the first child is the body: picture, flap and the
// collider tagged "Enemy" on the enemy layer.
Node& MakeEnemy(Node& templates, TypeEnemy type, const KindLook& look, const ParticleLook& jet) {
    Node& root = templates.CreateChild(std::string(Name(type)));
    root.SetLayer(layers::kEnemy);
    // The result is dereferenced unchecked, so `type` must be a bird kind that AddEnemyKind knows.
    // Callers pass the values of EnemyKinds(), and Enemy1 for the pilot.
    Enemy& enemy = *AddEnemyKind(root, type);
    enemy.typeEnemy = type;
    enemy.typeItem = look.typeItem;
    auto& body = root.AddComponent<engine::Body2D>();
    body.type = engine::BodyType::Dynamic;
    body.driven = true;

    Node& shape = root.CreateChild("Body");
    shape.SetTag(tags::kEnemy);
    shape.SetLayer(layers::kEnemy);
    shape.AddComponent<engine::SpriteView>(LoadSprite(look.frameA), 0, kEnemyOrder);
    auto& flap = shape.AddComponent<FlapAnimator>();
    flap.frameA = LoadSprite(look.frameA);
    flap.frameB = LoadSprite(look.frameB);
    flap.interval = look.flap;
    auto& col = shape.AddComponent<engine::Collider2D>();
    col.shape = engine::ShapeType::Box;
    col.size = look.collider;

    // The trail sits on a grandchild that carries the offset, and enemy.Eff points at the
    // particles there, not at the Eff node. The jet is drawn at order 9, just behind the bird.
    if (look.eff) {
        Node& eff = root.CreateChild("Eff");
        Node& trail = eff.CreateChild("Jet");
        trail.SetLocalPosition(Vec3(jet.offset));
        engine::Particles& p = AddParticles(trail, jet, false);
        p.order = kEnemyOrder - 1;
        p.additive = false;
        enemy.Eff = &p;
    }
    return root;
}

// ---- Meteors, the barrier, the space ship and the missile
// --------------------------------------------------------------------

ParticleLook Spray(const char* sprite, int count, engine::Color color, float speed, float life, float size) {
    // Derives the ranges from one value each. The barrier shards' speed 5, life 0.3 and size 0.18
    // become speeds of 2 to 5, lifetimes of 0.18 to 0.3 s and a size shrinking from 0.18 to 0.054.
    ParticleLook p;
    p.sprite = sprite;
    p.count = count;
    p.speedMin = speed * 0.4f;
    p.speedMax = speed;
    p.lifeMin = life * 0.6f;
    p.lifeMax = life;
    p.sizeStart = size;
    p.sizeEnd = size * 0.3f;
    p.color = color;
    return p;
}

// The enemy table's rows of one role.
template <class Fn>
void ForEachOfRole(kinds::EnemyRole role, Fn fn) {
    // Visits the rows in table order. Where a callback keeps a single result, as for the space
    // ship, the last matching row wins.
    for (const kinds::EnemyKind& k : kinds::kEnemies)
        if (k.role == role) fn(k);
}

// A flash that grows and fades over what breaks, and a spray of bits.
struct BreakLook {
    // The flashSize is the scale at the end of the flash; BreakEffect starts it at 0.3 of that.
    std::string flash;
    float flashSize = 1;
    ParticleLook spray;
};

struct MeteorLook {
    float radius = 0.5f;
    BreakLook explode;
};

// The built-in designer values of the meteors, the barrier, the space ship and the missile; each may be
// replaced from templates/specials.json.
struct SpecialLooks {
    // ReadSpecials overwrites these members in place, and the template builders then read them.
    // The object has to be filled before the first template is built.
    float missileSpeed = 4.2f;
    Vec2 missileBox{0.14f, 0.36f};
    ParticleLook missileSmoke{.sprite = "sprites/game/smoke",
                              .rate = 30,
                              .speedMin = 0.1f,
                              .speedMax = 0.4f,
                              .lifeMin = 0.35f,
                              .lifeMax = 0.6f,
                              .sizeStart = 0.12f,
                              .sizeEnd = 0.34f,
                              .color = {0.85f, 0.85f, 0.9f, 0.7f},
                              .offset = {0, -0.2f}};
    TypeItem barrierShot = TypeItem::Shit;
    Vec2 barrierBox{0.9f, 0.34f};
    // The shards fly out within the 0.3 s the broken barrier stays.
    ParticleLook barrierShards =
        Spray("sprites/game/barrier_shard", 16, {0.75f, 0.85f, 1, 1}, 5, 0.3f, 0.18f);
    Vec2 spaceShipBox{0.72f, 0.5f};
    BreakLook spaceShipExplode{"sprites/game/explosion", 1.8f,
                               Spray("sprites/game/spark", 22, {1, 0.75f, 0.35f, 1}, 4, 0.6f, 0.16f)};
    // By meteor number: a bigger meteor, a bigger burst for each further kind. A meteor kind beyond them
    // starts from the last.
    std::vector<MeteorLook> meteors = {
        {0.38f, {"sprites/game/meteor_explosion", 1.6f, MeteorChips(12)}},
        {0.46f, {"sprites/game/meteor_explosion", 2.0f, MeteorChips(16)}},
        {0.55f, {"sprites/game/meteor_explosion", 2.4f, MeteorChips(20)}},
    };
    const MeteorLook& Meteor(int number) const {
        // Numbers start at 1 and are held to the last entry: with three entries, number 5 gives
        // min(4, 2) = 2. A number of 0 wraps to a huge index and also ends at the last entry.
        return meteors[std::min<size_t>(static_cast<size_t>(number - 1), meteors.size() - 1)];
    }

  private:
    // The built-in meteors differ in the number of chips, not in how these fly: speeds run from
    // 1.28 to 3.2 for all three.
    static ParticleLook MeteorChips(int count) {
        return Spray("sprites/game/meteor_chip", count, {0.85f, 0.6f, 0.4f, 1}, 3.2f, 0.7f, 0.16f);
    }
};

void ReadBreak(engine::JsonFields& f, BreakLook& b) {
    GetSprite(f, "flash", b.flash);
    f.Get("flashSize", b.flashSize, 0.01f, 20.0f);
    engine::JsonFields spray = f.Child("spray");
    ReadParticles(spray, b.spray);
}

// Reads the section of each special opponent over the built-in looks. A key that is absent keeps
// its value, so a file with a single section is enough.
void ReadSpecials(SpecialLooks& looks) {
    DesignerFile file("templates/specials");
    engine::JsonFields missile = file.Fields("missile");
    missile.Get("MissileSpeed", looks.missileSpeed);
    missile.Get("collider", looks.missileBox, 0.01f, 5.0f);
    {
        engine::JsonFields smoke = missile.Child("smoke");
        ReadParticles(smoke, looks.missileSmoke);
    }
    engine::JsonFields barrier = file.Fields("barrier");
    GetTypeItem(barrier, "typeItem", looks.barrierShot);
    barrier.Get("collider", looks.barrierBox, 0.01f, 5.0f);
    {
        engine::JsonFields shards = barrier.Child("shards");
        ReadParticles(shards, looks.barrierShards);
    }
    engine::JsonFields ship = file.Fields("spaceShip");
    ship.Get("collider", looks.spaceShipBox, 0.01f, 5.0f);
    {
        engine::JsonFields explode = ship.Child("explode");
        ReadBreak(explode, looks.spaceShipExplode);
    }
    // Meteors by their kind's name; a new meteor kind gets its entry from the last one.
    engine::JsonFields meteors = file.Fields("meteors");
    ForEachOfRole(kinds::EnemyRole::Meteor, [&](const kinds::EnemyKind& k) {
        // A meteor with number 5 and three entries adds two copies of the last one, at indexes 3
        // and 4, and then reads its own values into index 4. The copy is taken as the entry stands
        // now, so values read earlier for meteor 3 carry over to it.
        while (looks.meteors.size() < static_cast<size_t>(k.number))
            looks.meteors.push_back(looks.meteors.back());
        // Taken after the list has grown, since push_back may move the entries and leave an older
        // reference dangling.
        MeteorLook& m = looks.meteors[static_cast<size_t>(k.number - 1)];
        engine::JsonFields f = meteors.Child(std::string(k.name).c_str());
        f.Get("radius", m.radius, 0.01f, 5.0f);
        ReadBreak(f, m.explode);
    });
}

// The body child every special opponent is hit on: picture and collider tagged "Enemy".
Node& HitBody(Node& root, const std::string& sprite, int order) {
    Node& body = root.CreateChild("Body");
    body.SetTag(tags::kEnemy);
    body.SetLayer(layers::kEnemy);
    body.AddComponent<engine::SpriteView>(LoadSprite(sprite), 0, order);
    return body;
}

// A burst effect on its own child: a flash that grows and fades and a spray, shown when its owner breaks.
engine::Particles& BreakEffect(Node& root, const char* name, const BreakLook& look) {
    Node& fx = root.CreateChild(name);
    Node& flash = fx.CreateChild("Flash");
    flash.AddComponent<engine::SpriteView>(LoadSprite(look.flash), 0, kEffectOrder);
    auto& f = flash.AddComponent<BurstFlash>();
    // A flashSize of 1.8 grows from 0.54 to 1.8 within 0.45 s.
    f.startScale = 0.3f * look.flashSize;
    f.endScale = look.flashSize;
    f.duration = 0.45f;
    engine::Particles& p = AddParticles(fx, look.spray, true);
    // The spray does not start by activation alone. Its owner shows the node and plays the
    // particles when it breaks, so a fresh copy shows no burst.
    p.playOnActivate = false;
    fx.SetActive(false);
    return p;
}

// Needs a level loader, which BuildEnemies checks before it gets here.
void BuildMeteorTemplates(GameSceneContext& ctx, const SpecialLooks& looks) {
    LoadMap& loader = *ctx.loadMap;
    // Indexed by the TypeEnemy value, as the enemy list is; only the meteor values hold a template.
    int32_t last = 0;
    ForEachOfRole(kinds::EnemyRole::Meteor,
                  [&](const kinds::EnemyKind& k) { last = std::max(last, static_cast<int32_t>(k.type)); });
    // The list ends at the highest meteor value. If the meteors had the values 12 to 14, it would
    // have 15 slots with 0 to 11 null, so a reader must expect null for other kinds.
    loader.arrThienThach.assign(static_cast<size_t>(last) + 1, nullptr);
    ForEachOfRole(kinds::EnemyRole::Meteor, [&](const kinds::EnemyKind& kind) {
        const TypeEnemy type = kind.type;
        // Two numberings meet here: looks and pictures go by the meteor's number from 1, while the
        // loader's list goes by its TypeEnemy value.
        const MeteorLook& look = looks.Meteor(kind.number);
        Node& root = ctx.templates->CreateChild(std::string(kind.name));
        root.SetLayer(layers::kEnemy);
        ThienThach& meteor = root.AddComponent<ThienThach>();
        auto& body = root.AddComponent<engine::Body2D>();
        body.type = engine::BodyType::Dynamic;
        body.driven = true;
        Node& shape = HitBody(root, "sprites/game/meteor" + std::to_string(kind.number), kEnemyOrder);
        auto& col = shape.AddComponent<engine::Collider2D>();
        col.shape = engine::ShapeType::Circle;
        col.radius = look.radius;
        meteor.goBody = &shape;
        meteor.effExplode = &BreakEffect(root, "Explode", look.explode);
        loader.arrThienThach[static_cast<size_t>(type)] = &root;
    });
}

Node& BuildBarrierTemplate(Node& templates, const kinds::EnemyKind& kind, const SpecialLooks& looks) {
    Node& root = templates.CreateChild(std::string(kind.name));
    root.SetLayer(layers::kEnemy);
    ThanhChan& barrier = root.AddComponent<ThanhChan>();
    barrier.typeEnemy = kind.type;
    barrier.typeItem = looks.barrierShot;
    // The intact picture comes first and the damaged one second. The barrier also gets the view
    // that shows them, through spriteRender below.
    barrier.sprites = {LoadSprite("sprites/game/barrier"), LoadSprite("sprites/game/barrier_damaged")};
    auto& body = root.AddComponent<engine::Body2D>();
    body.type = engine::BodyType::Dynamic;
    body.driven = true;
    Node& shape = HitBody(root, "sprites/game/barrier", kEnemyOrder);
    barrier.spriteRender = shape.GetComponent<engine::SpriteView>();
    auto& col = shape.AddComponent<engine::Collider2D>();
    col.shape = engine::ShapeType::Box;
    col.size = looks.barrierBox;
    Node& fx = root.CreateChild("Break");
    fx.CreateChild("Flash").AddComponent<engine::SpriteView>(LoadSprite("sprites/game/barrier_break"), 0,
                                                             kEffectOrder);
    // child(0) is the flash made just above, so no other child may be added to this node before
    // it. Its 0.3 s match the time that the broken barrier stays.
    fx.child(0).AddComponent<BurstFlash>().duration = 0.3f;
    engine::Particles& shards = AddParticles(fx, looks.barrierShards, true);
    shards.playOnActivate = false;
    // The shards fly on from where they were thrown and do not follow the barrier's own movement.
    shards.worldSpace = true;
    barrier.Eff = &shards;
    return root;
}

// Makes two templates, the shot and the ship, and links the shot to the ship through goBullet. The
// pilot and the missile are added later by BuildSpecialTemplates.
Node& BuildSpaceShipTemplate(Node& templates, const kinds::EnemyKind& kind, const SpecialLooks& looks) {
    // The aimed shot: a hand-moved harmful item that the ship tweens along its line.
    const kinds::PickupKind& shotKind = *kinds::Find(TypeItem::BulletSpace);
    Node& shot = templates.CreateChild(std::string(shotKind.name));
    shot.SetLayer(layers::kItem);
    shot.AddComponent<engine::SpriteView>(LoadSprite(std::string(shotKind.sprite)), 0, kItemOrder);
    auto& shotBody = shot.AddComponent<engine::Body2D>();
    shotBody.type = engine::BodyType::Dynamic;
    shotBody.driven = true;
    auto& shotCol = shot.AddComponent<engine::Collider2D>();
    shotCol.shape = engine::ShapeType::Box;
    shotCol.size = {shotKind.width, shotKind.height};
    shotCol.isTrigger = true;
    shot.AddComponent<Item>().typeItem = shotKind.type;

    Node& root = templates.CreateChild(std::string(kind.name));
    root.SetLayer(layers::kEnemy);
    EnemySpace& ship = root.AddComponent<EnemySpace>();
    ship.typeEnemy = kind.type;
    ship.goBullet = &shot;
    ship.spriteWreck = LoadSprite("sprites/game/enemy_space_wreck");
    Node& shape = HitBody(root, "sprites/game/enemy_space", kEnemyOrder);
    // Here the body is on the hit child, not on the root as for the meteors and the barrier. The
    // ship gets it through rigid2d and can move the picture and collider apart from its root.
    auto& body = shape.AddComponent<engine::Body2D>();
    body.type = engine::BodyType::Dynamic;
    body.driven = true;
    body.freezeRotation = true;
    auto& col = shape.AddComponent<engine::Collider2D>();
    col.shape = engine::ShapeType::Box;
    col.size = looks.spaceShipBox;
    ship.rigid2d = &body;
    ship.Eff = &BreakEffect(root, "Explode", looks.spaceShipExplode);
    return root;
}

Node& BuildMissileTemplate(Node& templates, const SpecialLooks& looks) {
    Node& root = templates.CreateChild("BulletEnemy12");
    root.SetLayer(layers::kEnemyShot);
    root.AddComponent<engine::SpriteView>(LoadSprite("sprites/game/missile"), 0, kItemOrder + 1);
    auto& body = root.AddComponent<engine::Body2D>();
    body.type = engine::BodyType::Dynamic;
    // Unlike the other templates the missile is simulated and flies by its velocity. Without
    // gravity it does not sink, and with frozen rotation a contact does not make it spin.
    body.driven = false;
    body.gravityScale = 0;
    body.freezeRotation = true;
    auto& col = root.AddComponent<engine::Collider2D>();
    col.shape = engine::ShapeType::Box;
    col.size = looks.missileBox;
    col.isTrigger = true;
    BulletEnemy12& missile = root.AddComponent<BulletEnemy12>();
    missile.MissileSpeed = looks.missileSpeed;
    missile.rocketRigidbody = &body;
    Node& smoke = root.CreateChild("Smoke");
    // By default the smoke starts at -0.2, just beyond the lower edge of the missile's box, which
    // is 0.36 high and so ends at -0.18.
    smoke.SetLocalPosition(Vec3(looks.missileSmoke.offset));
    engine::Particles& p = AddParticles(smoke, looks.missileSmoke, false);
    p.order = kItemOrder;
    p.additive = false;
    p.direction = -90;
    return root;
}

// Must run after BuildEnemyTemplates: the barrier and the ship are written into arrEnemy by index,
// and that list gets its size there.
void BuildSpecialTemplates(GameSceneContext& ctx, EnemyManager& director, const ParticleLook& jet) {
    SpecialLooks looks;
    ReadSpecials(looks);
    BuildMeteorTemplates(ctx, looks);
    LoadMap& loader = *ctx.loadMap;
    ForEachOfRole(kinds::EnemyRole::Barrier, [&](const kinds::EnemyKind& k) {
        loader.arrEnemy[static_cast<size_t>(k.type)] = &BuildBarrierTemplate(*ctx.templates, k, looks);
    });
    Node* ship = nullptr;
    ForEachOfRole(kinds::EnemyRole::SpaceShip, [&](const kinds::EnemyKind& k) {
        ship = &BuildSpaceShipTemplate(*ctx.templates, k, looks);
        loader.arrEnemy[static_cast<size_t>(k.type)] = ship;
    });
    // Without a space ship in the table there is no use for a pilot or a missile, so neither
    // template is made and director.bullet12 is not set here.
    if (!ship) return;
    // The pilot is a bird of the first kind in a flight suit.
    KindLook pilotLook;
    // The look's eff flag stays false, so the pilot has no trail although the jet is passed along.
    // Its dropped item is the default of KindLook, not the one the designer file gives the first
    // bird.
    pilotLook.frameA = "sprites/game/pilot_a";
    pilotLook.frameB = "sprites/game/pilot_b";
    pilotLook.collider = {0.44f, 0.42f};
    pilotLook.flap = 0.2f;
    Node& pilot = MakeEnemy(*ctx.templates, TypeEnemy::Enemy1, pilotLook, jet);
    // MakeEnemy names the node after Enemy1, which the ordinary bird's template already uses; the
    // new name tells the two apart.
    pilot.SetName("Pilot");
    ship->GetComponent<EnemySpace>()->goPilot = &pilot;
    director.bullet12 = &BuildMissileTemplate(*ctx.templates, looks);
}

void BuildEnemyTemplates(GameSceneContext& ctx, const ParticleLook& jet) {
    const std::vector<KindLook> looks = ReadKinds();
    LoadMap& loader = *ctx.loadMap;
    // Indexed by the TypeEnemy value: the meteor values stay empty (meteors have their own list); the barrier
    // and the space ship come with the special templates.
    loader.arrEnemy.assign(static_cast<size_t>(kinds::kLastEnemy) + 1, nullptr);
    for (TypeEnemy type : EnemyKinds()) {
        const int number = *EnemyKindNumber(type);
        loader.arrEnemy[static_cast<size_t>(type)] =
            &MakeEnemy(*ctx.templates, type, looks[static_cast<size_t>(number - 1)], jet);
    }
}

// ---- Pickups
// -----------------------------------------------------------------------------------------------

struct PickupLook {
    std::string name, sprite, glow;
    TypeItem typeItem = TypeItem::Trung;
    bool circle = false;
    Vec2 size{0.3f, 0.3f};
    // Both the size and the radius are copied to the collider, and its shape decides which one
    // counts.
    float radius = 0.2f;
    bool trigger = true;
};

// Ties a pickup's designer section to the director's pointer for it. The field points into the
// director, which must stay in place until BuildPickups has written the template there.
struct PickupSlot {
    std::string key;  // the director's field, also the key of the designer values
    PickupLook look;
    Item** field;
};

// The built-in pickups from the pickup table, in the order of their values.
std::vector<PickupSlot> DefaultPickups(EnemyManager& director) {
    std::vector<PickupSlot> slots;
    for (int32_t v = 0; v <= kinds::kLastPickup; ++v) {
        const kinds::PickupKind* k = kinds::Find(static_cast<TypeItem>(v));
        // Values without a row, and kinds for which the director has no field, get no slot and so
        // no template here.
        if (!k || k->field.empty()) continue;
        PickupLook l;
        l.name = k->name;
        l.typeItem = k->type;
        l.sprite = k->sprite;
        l.size = {k->width, k->height};
        // Scattering pickups are solid, so that they can bounce and rest on the floor; the others
        // are triggers and pass through what they touch.
        l.trigger = k->role != kinds::PickupRole::Scatter;
        // The glow of the first bullet is a placeholder look for the template; the glows of the
        // single weapons are in the spriteEffBullet table.
        if (k->role == kinds::PickupRole::Weapon) {
            l.circle = true;
            l.glow = "sprites/game/glow_bullet1";
        }
        slots.push_back({std::string(k->field), l, director.TemplateSlot(k->type)});
    }
    return slots;
}

struct FloorLook {
    // The height of the box's centre. With a thickness of 0.5 the surface that pickups rest on is
    // at -6.65 + 0.25 = -6.4.
    float y = -6.65f;
    Vec2 size{24, 0.5f};
    float bounciness = 0.35f;
    float friction = 0.6f;
};

// The picture on the item's own node, its glow (weapon pickups) as the first child, a Dynamic body and the
// collider. Scattering kinds get a simulated body from Init; until then every body is hand-moved.
Item& MakePickup(Node& templates, const PickupLook& look) {
    Node& n = templates.CreateChild(look.name);
    n.SetLayer(layers::kItem);
    if (!look.glow.empty()) {
        Node& glow = n.CreateChild("Glow");
        glow.SetLayer(layers::kItem);
        glow.AddComponent<engine::SpriteView>(LoadSprite(look.glow), 0, kItemOrder - 1);
    }
    n.AddComponent<engine::SpriteView>(LoadSprite(look.sprite), 0, kItemOrder);
    auto& body = n.AddComponent<engine::Body2D>();
    body.type = engine::BodyType::Dynamic;
    body.driven = true;
    // The damping, friction and bounciness have no effect while the body is hand-moved; they are
    // set here for the kinds that Init hands over to the simulation.
    body.angularDamping = 0.5f;
    auto& col = n.AddComponent<engine::Collider2D>();
    col.shape = look.circle ? engine::ShapeType::Circle : engine::ShapeType::Box;
    col.size = look.size;
    col.radius = look.radius;
    col.isTrigger = look.trigger;
    col.friction = 0.6f;
    col.bounciness = 0.3f;
    Item& item = n.AddComponent<Item>();
    item.typeItem = look.typeItem;
    return item;
}

std::vector<engine::SpriteRef> SpriteTable(engine::JsonFields& f, const char* key,
                                           std::vector<std::string> names) {
    // Starts as the built-in list, so a key that is absent from the file leaves the table as it
    // is.
    std::vector<std::string> given = names;
    if (f.Get(key, given)) {
        // An empty name is allowed and keeps its place in the table. The first picture that does
        // not exist rejects the whole list: if it is the third, the message names index 2 and the
        // built-in pictures stay.
        const auto missing = std::find_if(
            given.begin(), given.end(), [](const std::string& s) { return !s.empty() && !PictureExists(s); });
        if (missing == given.end())
            names = std::move(given);
        else
            f.Fail(std::string(key) + "[" + std::to_string(missing - given.begin()) + "]",
                   NoPicture(*missing));
    }
    std::vector<engine::SpriteRef> out;
    // Adds one entry for each name, empty ones included, so that the positions still match the
    // values used as index.
    for (const std::string& s : names) out.push_back(LoadSprite(s));
    return out;
}

// Reads all the designer values first, then makes the templates and the floor. The director must
// exist, since its sprite tables and template pointers are filled here.
void BuildPickups(GameSceneContext& ctx, EnemyManager& director) {
    std::vector<PickupSlot> slots = DefaultPickups(director);
    FloorLook floor;
    DesignerFile file("templates/pickups");
    for (PickupSlot& s : slots) {
        engine::JsonFields f = file.Fields(s.key);
        PickupLook& l = s.look;
        f.Get("name", l.name);
        GetTypeItem(f, "typeItem", l.typeItem);
        GetSprite(f, "sprite", l.sprite);
        GetSprite(f, "glow", l.glow);
        std::string shape;
        // Without a shape the kind keeps its own: a circle for weapon pickups, a box for the
        // others. A wrong word is reported and changes nothing.
        if (f.Get("shape", shape) && !shape.empty()) {
            if (shape == "box" || shape == "circle")
                l.circle = shape == "circle";
            else
                f.Fail("shape", "expected \"box\" or \"circle\", got \"" + shape + "\"");
        }
        f.Get("size", l.size, 0.01f, 5.0f);
        f.Get("radius", l.radius, 0.01f, 5.0f);
        f.Get("trigger", l.trigger);
    }
    engine::JsonFields top = file.Top();
    // By TypeItem value: the built-in picture of each kind the director makes.
    std::vector<std::string> items(static_cast<size_t>(kinds::kLastPickup) + 1);
    for (const kinds::PickupKind& k : kinds::kPickups)
        if (!k.field.empty()) items[static_cast<size_t>(k.type)] = k.sprite;
    director.spriteItems = SpriteTable(top, "spriteItems", std::move(items));
    // The order is that of the glow table below, and both must stay in step: index 5 is the laser
    // in each, and bullets 4 and 5 follow it at 6 and 7. A list in the file replaces the whole
    // table, so it has to keep this order.
    director.spriteBullets =
        SpriteTable(top, "spriteBullets",
                    {"sprites/game/wp_bullet1", "sprites/game/wp_bullet2", "sprites/game/wp_bullet3",
                     "sprites/game/wp_all", "sprites/game/wp_power", "sprites/game/wp_laser",
                     "sprites/game/wp_bullet4", "sprites/game/wp_bullet5"});
    director.spriteEffBullet =
        SpriteTable(top, "spriteEffBullet",
                    {"sprites/game/glow_bullet1", "sprites/game/glow_bullet2", "sprites/game/glow_bullet3",
                     "sprites/game/glow_all", "sprites/game/glow_power", "sprites/game/glow_laser",
                     "sprites/game/glow_bullet4", "sprites/game/glow_bullet5"});
    {
        engine::JsonFields f = file.Fields("floor");
        f.Get("y", floor.y, -20.0f, 0.0f);
        f.Get("size", floor.size, 0.01f, 100.0f);
        f.Get("bounciness", floor.bounciness, 0.0f, 1.0f);
        f.Get("friction", floor.friction, 0.0f, 1.0f);
    }

    // Stores the template's Item through the slot's pointer, directly into the director's field
    // for that pickup.
    for (const PickupSlot& s : slots) *s.field = &MakePickup(*ctx.templates, s.look);

    // The floor at the bottom of the field: scattering pickups bounce and rest on it, the others vanish
    // there.
    Node& nen = ctx.world->CreateChild("NenDuoi");
    nen.SetTag(tags::kFloor);
    nen.SetLayer(layers::kFloor);
    nen.SetLocalPosition({0, floor.y, 0});
    auto& col = nen.AddComponent<engine::Collider2D>();
    col.shape = engine::ShapeType::Box;
    col.size = floor.size;
    col.bounciness = floor.bounciness;
    col.friction = floor.friction;
}

// ---- Effects
// -----------------------------------------------------------------------------------------------

struct BurstLook {
    // Has to last longer than the parts of the effect. By default the flash ends after 0.3 s and
    // the particles after 0.5 s, well within 1 s. A longer particle lifetime in the designer file
    // needs a longer liveTime, or the effect is taken back while bits still fly.
    float liveTime = 1;
    std::string flash = "sprites/game/flash";
    float flashStart = 0.35f, flashEnd = 1.35f, flashDuration = 0.3f;
    ParticleLook sparks, puffs;
};

// The built-in looks are set before the file is read; the other way round they would erase the
// designer's values. Fields not set here keep the defaults of ParticleLook.
void ReadEffects(BurstLook& burst, ParticleLook& jet) {
    burst.sparks.count = 14;
    burst.sparks.speedMin = 2;
    burst.sparks.speedMax = 4.5f;
    burst.sparks.color = {1, 0.9f, 0.45f, 1};
    burst.puffs.sprite = "sprites/game/particle";
    burst.puffs.count = 6;
    burst.puffs.speedMin = 0.4f;
    burst.puffs.speedMax = 1.2f;
    burst.puffs.sizeStart = 0.3f;
    burst.puffs.sizeEnd = 0.1f;
    burst.puffs.color = {1, 0.6f, 0.3f, 0.8f};
    jet.sprite = "sprites/game/particle";
    // A trail uses the rate alone. At 14 particles a second with the default lifetime of up to 0.5
    // s, about 7 are alive at once.
    jet.rate = 14;
    jet.offset = {0, -0.3f};
    jet.color = {1, 0.75f, 0.35f, 0.85f};

    DesignerFile file("templates/effects");
    engine::JsonFields die = file.Fields("enemyDie");
    die.Get("liveTime", burst.liveTime, 0.01f, 30.0f);
    {
        engine::JsonFields f = die.Child("flash");
        GetSprite(f, "sprite", burst.flash);
        f.Get("startScale", burst.flashStart, 0.0f, 20.0f);
        f.Get("endScale", burst.flashEnd, 0.0f, 20.0f);
        f.Get("duration", burst.flashDuration, 0.01f, 10.0f);
    }
    {
        engine::JsonFields f = die.Child("sparks");
        ReadParticles(f, burst.sparks);
    }
    {
        engine::JsonFields f = die.Child("puffs");
        ReadParticles(f, burst.puffs);
    }
    engine::JsonFields j = file.Fields("jet");
    ReadParticles(j, jet);
}

// Sparks and puffs thrown out at once, a flash that grows and fades, the burst sound; back to the pool after
// its lifetime.
Node& MakeDeathEffect(Node& templates, const BurstLook& look) {
    Node& fx = templates.CreateChild("EnemyDieEffect");
    fx.AddComponent<AutoDespawnEffect>().LiveTime = look.liveTime;
    fx.AddComponent<EffectSound>();
    Node& flash = fx.CreateChild("Flash");
    flash.AddComponent<engine::SpriteView>(LoadSprite(look.flash), 0, kEffectOrder);
    auto& f = flash.AddComponent<BurstFlash>();
    f.startScale = look.flashStart;
    f.endScale = look.flashEnd;
    f.duration = look.flashDuration;
    // The puffs are blended normally, so they look like smoke and not like light; the sparks keep
    // the additive blending of a burst.
    AddParticles(fx.CreateChild("Puffs"), look.puffs, true).additive = false;
    AddParticles(fx.CreateChild("Sparks"), look.sparks, true);
    return fx;
}

}  // namespace

// The order matters: the effects file gives the jet look that the enemy templates need, and the
// director must exist before the pickups and the missile are stored in it.
void BuildEnemies(GameSceneContext& ctx) {
    BurstLook burst;
    ParticleLook jet;
    ReadEffects(burst, jet);

    Node& directorNode = ctx.world->CreateChild("EnemyManager");
    EnemyManager& director = directorNode.AddComponent<EnemyManager>();
    director.loadMap = ctx.loadMap;
    director.trnBullet12 = &ctx.world->CreateChild("Bullet12");
    ctx.enemyDirector = &directorNode;
    // Runs without a level loader too, so the director has its pickups in any case; the enemy
    // templates below depend on the loader.
    BuildPickups(ctx, director);

    if (ctx.loadMap) {
        // Comes before the special templates, because it sizes the arrEnemy list that they write
        // into.
        BuildEnemyTemplates(ctx, jet);
        BuildSpecialTemplates(ctx, director, jet);
        // Bought weapon bonuses fall into the field as the director's weapon pickups.
        ctx.loadMap->dropBonus = [](Vec3 pos, TypeBullet id) {
            // The director is looked up at the time of the call and not captured, so the callback
            // holds no pointer that could go stale. Without a director, or when it gives no
            // pickup, the bonus is dropped silently.
            if (EnemyManager* m = EnemyManager::Instance)
                if (Item* pickup = m->InstanceItem({TypeItem::BonusBullet})) pickup->Init(pos, id);
        };
    }

    Node& effects = ctx.world->CreateChild("EffectPool");
    EffectPool& pool = effects.AddComponent<EffectPool>();
    // The pool gets a template and makes its copies from that. This happens without a level loader
    // as well.
    pool.EnemyDieEffect = &MakeDeathEffect(*ctx.templates, burst);
}

}  // namespace game
