// The ship with its guns, laser, particle gun and bomb, the projectile holders and templates, and the bomb
// button.
//
// World layout (all under World/Player, shown only while the gameplay screen is; see PlayerStage.h):
//   Ship            tag "Player", player layer, polygon collider, PlayerController
//     Gun           arrGun1[0], with the muzzle flash
//     Flame, Sparks the engine (eff)
//     Shield        goSafe
//     Laser         BulletLaser -> Beam (width) -> Render (the scrolling quad); Impact
//     ParticleGun   Bullet5 on its emitter
//     PickupBurst   effBullet
//     Explosion     effDie
//     RocketMarker  trRocket: the bomb button appears here, just below the ship
//   BulletManager   holder of the Bullet projectiles
//   Bullet4Manager  holder of the Bullet4 projectiles
//   Rockets         trContent: bombs in flight and their explosions
//   Gate            puts the stage away once the ship has taken its slot
#include <string>
#include <utility>

#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteView.h"
#include "engine/ui/Ui.h"
#include "game/core/Extensions.h"
#include "game/core/Layers.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/Bullet.h"
#include "game/player/Bullet4.h"
#include "game/player/Bullet5.h"
#include "game/player/BulletLaser.h"
#include "game/player/BulletManager.h"
#include "game/player/BulletPet.h"
#include "game/player/Pet.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerStage.h"
#include "game/player/Rocket.h"
#include "game/scene/DesignerValues.h"
#include "game/scene/GameScene.h"
#include "game/scene/UiKit.h"

namespace game {

using engine::Color;
using engine::Node;
using engine::Particles;
using engine::Vec2;
using engine::Vec3;

namespace {

// Draw order inside the world, between the enemies (10), their drops (20) and their bursts (30).
constexpr int kBeamOrder = 11;
constexpr int kPlayerShotOrder = 12;
constexpr int kImpactOrder = 13;
constexpr int kFlameOrder = 15;
constexpr int kShipOrder = 16;
constexpr int kShieldOrder = 17;
constexpr int kRocketOrder = 25;
constexpr int kBlastOrder = 35;

engine::SpriteRef Pic(const char* name) {
    return engine::Sprite::Load(std::string("sprites/game/") + name);
}

using designer::AddEmitter;
using designer::EmitterLook;

// Where the ship's parts sit and how big its shots are, in world units.
struct ShipLook {
    Vec2 gun{0, 0.5f};  // the gun point every volley starts from
    Vec2 laser{0, 0.45f};
    float beamWidth = 0.4f;
    Vec2 particleGun{0, 0.45f};
    Vec2 rocketMarker{0, -0.95f};  // where the bomb button shows, just below the ship
    Vec2 pet{-0.8f, -0.25f};       // off the left wing
    Vec2 bullet{0.12f, 0.35f}, bullet4{0.16f, 0.4f}, petShot{0.08f, 0.22f};  // the shots' boxes
};

// The built-in designer values of the ship, its guns and its bomb; templates/player.json may replace any of
// them.
struct PlayerLooks {
    ShipLook ship;
    // The engine flame, hanging under the ship wherever it goes.
    EmitterLook flame{.sprite = "sprites/game/ship_flame",
                      .offset = {0, -0.46f},
                      .rate = 40,
                      .direction = -90,
                      .spread = 6,
                      .speed = {0.8f, 1.2f},
                      .lifetime = {0.1f, 0.16f},
                      .size = {0.4f, 0.15f},
                      .colorEnd = {1, 0.6f, 0.3f, 0},
                      .worldSpace = false,
                      .additive = true};
    // The sparks the engine throws behind
    EmitterLook engineSparks{.offset = {0, -0.55f},
                             .rate = 14,
                             .direction = -90,
                             .spread = 30,
                             .speed = {1.5f, 2.5f},
                             .lifetime = {0.3f, 0.5f},
                             .size = {0.09f, 0.02f},
                             .colorStart = {1, 0.75f, 0.35f, 1},
                             .colorEnd = {1, 0.3f, 0.1f, 0},
                             .additive = true};
    // The muzzle flash, one particle a shot
    EmitterLook gunFlash{.sprite = "sprites/game/gun_flash",
                         .rate = 0,
                         .spread = 0,
                         .speed = {0, 0},
                         .lifetime = {0.06f, 0.06f},
                         .size = {0.34f, 0.22f},
                         .colorEnd = {1, 1, 1, 0.3f},
                         .worldSpace = false,
                         .additive = true};
    // Where the laser beam burns
    EmitterLook laserSparks{.rate = 30,
                            .direction = -90,
                            .spread = 160,
                            .speed = {1.5f, 3},
                            .lifetime = {0.15f, 0.3f},
                            .size = {0.1f, 0.02f},
                            .colorStart = {0.7f, 1, 1, 1},
                            .colorEnd = {0.2f, 0.6f, 1, 0},
                            .additive = true};
    // The particle gun's level-1 stream (hits retune its rate to the level)
    EmitterLook particleGun{.sprite = "sprites/game/particle",
                            .rate = 12,
                            .direction = 90,
                            .spread = 10,
                            .speed = {10, 12},
                            .lifetime = {1.2f, 1.2f},
                            .size = {0.32f, 0.2f},
                            .colorEnd = {0.6f, 0.9f, 1, 0.6f},
                            .maxParticles = 64};
    // The ring of sparks when a weapon pickup is taken
    EmitterLook pickupBurst{.count = 24,
                            .spread = 360,
                            .speed = {1.5f, 2.5f},
                            .lifetime = {0.3f, 0.5f},
                            .size = {0.14f, 0.03f},
                            .colorStart = {1, 0.9f, 0.35f, 1},
                            .colorEnd = {1, 1, 0.8f, 0},
                            .emitRadius = 0.3f,
                            .worldSpace = false,
                            .additive = true};
    // The ship's explosion
    EmitterLook explosion{.sprite = "sprites/game/explosion",
                          .count = 5,
                          .spread = 360,
                          .speed = {0.2f, 0.9f},
                          .lifetime = {0.5f, 0.9f},
                          .size = {0.9f, 1.8f},
                          .colorEnd = {1, 0.5f, 0.2f, 0},
                          .emitRadius = 0.25f};
    // The sparks of the ship's explosion
    EmitterLook debris{.count = 36,
                       .spread = 360,
                       .speed = {2, 5},
                       .lifetime = {0.4f, 0.9f},
                       .size = {0.16f, 0.03f},
                       .colorStart = {1, 0.85f, 0.4f, 1},
                       .colorEnd = {1, 0.3f, 0.1f, 0},
                       .additive = true};
    // The bomb's trail
    EmitterLook rocketTrail{.offset = {0, -0.33f},
                            .rate = 60,
                            .direction = -90,
                            .spread = 25,
                            .speed = {1, 2.5f},
                            .lifetime = {0.2f, 0.35f},
                            .size = {0.16f, 0.03f},
                            .colorStart = {1, 0.8f, 0.3f, 1},
                            .colorEnd = {1, 0.25f, 0.1f, 0},
                            .additive = true};
    // The bomb's ring that swells over the whole field
    EmitterLook blastRing{.sprite = "sprites/game/blast",
                          .count = 1,
                          .spread = 360,
                          .speed = {0, 0},
                          .lifetime = {0.7f, 0.7f},
                          .size = {1.5f, 9},
                          .colorEnd = {1, 0.7f, 0.3f, 0},
                          .additive = true};
    // The white flash under the ring
    EmitterLook blastFlash{.sprite = "sprites/game/flash",
                           .count = 1,
                           .spread = 360,
                           .speed = {0, 0},
                           .lifetime = {0.35f, 0.35f},
                           .size = {6, 9},
                           .colorStart = {1, 1, 0.9f, 0.9f},
                           .additive = true};
    // The shower of sparks of the blast
    EmitterLook blastSparks{.count = 60,
                            .spread = 360,
                            .speed = {3, 7},
                            .lifetime = {0.4f, 0.8f},
                            .size = {0.2f, 0.04f},
                            .colorStart = {1, 0.9f, 0.5f, 1},
                            .colorEnd = {1, 0.4f, 0.1f, 0},
                            .additive = true};
    // The small explosion copied onto everything the blast hits
    EmitterLook hitBurst{.sprite = "sprites/game/explosion_small",
                         .count = 3,
                         .spread = 360,
                         .speed = {0.2f, 0.6f},
                         .lifetime = {0.35f, 0.5f},
                         .size = {0.5f, 0.9f},
                         .colorEnd = {1, 0.6f, 0.2f, 0}};
    // Its sparks
    EmitterLook hitSparks{.count = 10,
                          .spread = 360,
                          .speed = {1.5f, 3},
                          .lifetime = {0.25f, 0.45f},
                          .size = {0.12f, 0.02f},
                          .colorStart = {1, 0.85f, 0.4f, 1},
                          .colorEnd = {1, 0.3f, 0.1f, 0},
                          .additive = true};
};

void ReadShip(designer::DesignerFile& file, ShipLook& s) {
    engine::JsonFields f = file.Fields("ship");
    for (auto [key, v] : {std::pair{"gun", &s.gun},
                          {"laser", &s.laser},
                          {"particleGun", &s.particleGun},
                          {"rocketMarker", &s.rocketMarker},
                          {"pet", &s.pet}})
        f.Get(key, *v, -5.0f, 5.0f);
    f.Get("beamWidth", s.beamWidth, 0.01f, 5.0f);
    for (auto [key, v] : {std::pair{"bullet", &s.bullet}, {"bullet4", &s.bullet4}, {"petShot", &s.petShot}})
        f.Get(key, *v, 0.01f, 5.0f);
}

PlayerLooks ReadPlayerLooks() {
    PlayerLooks l;
    designer::DesignerFile file("templates/player");
    ReadShip(file, l.ship);
    const std::pair<const char*, EmitterLook*> emitters[] = {
        {"flame", &l.flame},
        {"engineSparks", &l.engineSparks},
        {"gunFlash", &l.gunFlash},
        {"laserSparks", &l.laserSparks},
        {"particleGun", &l.particleGun},
        {"pickupBurst", &l.pickupBurst},
        {"explosion", &l.explosion},
        {"debris", &l.debris},
        {"rocketTrail", &l.rocketTrail},
        {"blastRing", &l.blastRing},
        {"blastFlash", &l.blastFlash},
        {"blastSparks", &l.blastSparks},
        {"hitBurst", &l.hitBurst},
        {"hitSparks", &l.hitSparks},
    };
    for (auto [key, look] : emitters) {
        engine::JsonFields f = file.Fields(key);
        designer::ReadEmitter(f, *look);
    }
    return l;
}

// The emitter on a child of its own, placed at the look's offset.
engine::Particles& EmitterChild(Node& parent, const char* name, const EmitterLook& look, int order) {
    Node& n = parent.CreateChild(name);
    n.SetLocalPosition(Vec3(look.offset));
    return AddEmitter(n, look, order);
}

void ShotsIgnoreEachOther() {
    using engine::Physics2D;
    // Hundreds of player shots meet only enemies (and what the scene tags "BulletManager").
    for (int other :
         {layers::kPlayerShot, layers::kPlayer, layers::kItem, layers::kEnemyShot, layers::kFloor})
        Physics2D::SetLayersCollide(layers::kPlayerShot, other, false);
}

// A hand-moved projectile: picture, driven body and a trigger box on the shot layer.
Node& ProjectileTemplate(Node& templates, const char* name, const char* sprite, Vec2 box) {
    Node& n = templates.CreateChild(name);
    n.SetActive(false);  // copies show only once a shot fires them
    n.SetLayer(layers::kPlayerShot);
    n.AddComponent<engine::SpriteView>(Pic(sprite), 0, kPlayerShotOrder);
    auto& body = n.AddComponent<engine::Body2D>();
    body.type = engine::BodyType::Dynamic;
    body.driven = true;
    auto& col = n.AddComponent<engine::Collider2D>();
    col.shape = engine::ShapeType::Box;
    col.size = box;
    col.isTrigger = true;
    return n;
}

BulletManager& BuildProjectiles(GameSceneContext& ctx, Node& stage, const ShipLook& look) {
    Node& bulletT = ProjectileTemplate(*ctx.templates, "Bullet", "bullet1", look.bullet);
    Bullet& bullet = bulletT.AddComponent<Bullet>();
    bullet.arrSprite = {Pic("bullet1"), Pic("bullet2"), Pic("bullet3")};
    Node& bullet4T = ProjectileTemplate(*ctx.templates, "Bullet4", "bullet4", look.bullet4);
    Bullet4& bullet4 = bullet4T.AddComponent<Bullet4>();

    Node& holder = stage.CreateChild("BulletManager");
    BulletManager& manager = holder.AddComponent<BulletManager>();
    manager.prbBullet = {&bullet};
    manager.trnBullet4Manager = &stage.CreateChild("Bullet4Manager");
    manager.prefabBullet4 = &bullet4;
    return manager;
}

// The bomb: the flying picture with its trail, the blast shown at detonation, and the small explosion copied
// onto everything the blast hits.
Node& BuildRocketTemplate(GameSceneContext& ctx, const PlayerLooks& looks) {
    Node& fx = ctx.templates->CreateChild("RocketExplosion");
    AddEmitter(fx, looks.hitBurst, kBlastOrder);
    EmitterChild(fx, "Sparks", looks.hitSparks, kBlastOrder);

    Node& bomb = ctx.templates->CreateChild("Rocket");
    bomb.AddComponent<engine::SpriteView>(Pic("rocket"), 0, kRocketOrder);
    Rocket& rocket = bomb.AddComponent<Rocket>();
    rocket.goEff3 = &fx;
    rocket.goEff1 = &EmitterChild(bomb, "Trail", looks.rocketTrail, kRocketOrder - 1);

    Node& blast = bomb.CreateChild("Blast");
    blast.SetActive(false);
    // One ring that swells over the whole field, a white flash under it and a shower of sparks.
    rocket.goEff = &AddEmitter(blast, looks.blastRing, kBlastOrder);
    EmitterChild(blast, "Flash", looks.blastFlash, kBlastOrder - 1);
    EmitterChild(blast, "Sparks", looks.blastSparks, kBlastOrder);
    return bomb;
}

void BuildEngine(Node& ship, PlayerController& pc, const PlayerLooks& looks) {
    Particles& f = EmitterChild(ship, "Flame", looks.flame, kFlameOrder);
    Particles& s = EmitterChild(ship, "Sparks", looks.engineSparks, kFlameOrder);
    pc.eff = {&f, &s};
}

void BuildGun(Node& ship, PlayerController& pc, const PlayerLooks& looks) {
    Node& gun = ship.CreateChild("Gun");
    gun.SetLocalPosition(Vec3(looks.ship.gun));
    pc.arrGun1 = {&gun};
    Particles& flash = AddEmitter(gun, looks.gunFlash, kImpactOrder);
    flash.playOnActivate = false;  // each volley plays it
    pc.gunFlash = &flash;
}

void BuildLaser(Node& ship, PlayerController& pc, const PlayerLooks& looks) {
    Node& laser = ship.CreateChild("Laser");
    laser.SetLocalPosition(Vec3(looks.ship.laser));
    laser.SetActive(false);
    BulletLaser& bl = laser.AddComponent<BulletLaser>();
    bl.layerMask = engine::LayerBit(layers::kEnemy);
    Node& beam = laser.CreateChild("Beam");
    Node& render = beam.CreateChild("Render");
    auto& quad = render.AddComponent<engine::QuadView>();
    auto mat = std::make_shared<engine::Material>();
    mat->texture = Pic("laser_beam");
    quad.material = mat;
    quad.size = {looks.ship.beamWidth, BulletLaser::kLength};
    quad.pivot = {0.5f, 0};  // grows up from the gun
    quad.order = kBeamOrder;
    bl.render = &quad;
    bl.trnBullet = &beam;
    bl.trnRender = &render;

    Node& impact = laser.CreateChild("Impact");
    impact.SetActive(false);
    impact.AddComponent<engine::SpriteView>(Pic("laser_impact"), 0, kImpactOrder);
    EmitterChild(impact, "Sparks", looks.laserSparks, kImpactOrder);
    bl.goEff = &impact;
    pc.laser = &laser;
}

void BuildParticleGun(Node& ship, PlayerController& pc, const PlayerLooks& looks) {
    Node& gunNode = ship.CreateChild("ParticleGun");
    gunNode.SetLocalPosition(Vec3(looks.ship.particleGun));
    gunNode.SetActive(false);
    Particles& p = AddEmitter(gunNode, looks.particleGun, kPlayerShotOrder);
    p.collision = true;
    p.collisionMask = engine::LayerBit(layers::kEnemy);
    Bullet5& b5 = gunNode.AddComponent<Bullet5>();
    b5.effBullet = &p;
    pc.bullet5 = &b5;
}

void BuildEffects(Node& ship, PlayerController& pc, const PlayerLooks& looks) {
    Particles& pickup = EmitterChild(ship, "PickupBurst", looks.pickupBurst, kShieldOrder);
    pickup.playOnActivate = false;
    pc.effBullet = &pickup;

    Node& die = ship.CreateChild("Explosion");
    die.SetActive(false);
    Particles& boom = AddEmitter(die, looks.explosion, kBlastOrder);
    boom.playOnActivate = false;  // the death sequence plays it
    EmitterChild(die, "Sparks", looks.debris, kBlastOrder);
    pc.effDie = &boom;
}

PlayerController& BuildShip(Node& stage, const PlayerLooks& looks) {
    Node& ship = stage.CreateChild("Ship");
    ship.SetTag(tags::kPlayer);
    ship.SetLayer(layers::kPlayer);
    ship.SetLocalPosition({0, -8, 0});
    ship.AddComponent<engine::SpriteView>(Pic("ship"), 0, kShipOrder);
    auto& body = ship.AddComponent<engine::Body2D>();
    body.type = engine::BodyType::Dynamic;
    body.driven = true;
    auto& col = ship.AddComponent<engine::Collider2D>();
    col.shape = engine::ShapeType::Polygon;
    // The hull without the wing tips' last pixels: a graze of a wing tip is forgiven.
    col.points = {{0, 0.45f},      {0.3f, 0.05f},    {0.42f, -0.22f}, {0.33f, -0.4f},
                  {-0.33f, -0.4f}, {-0.42f, -0.22f}, {-0.3f, 0.05f}};
    PlayerController& pc = ship.AddComponent<PlayerController>();

    BuildEngine(ship, pc, looks);
    BuildGun(ship, pc, looks);
    Node& shield = ship.CreateChild("Shield");
    shield.AddComponent<engine::SpriteView>(Pic("shield"), 0, kShieldOrder).color = {1, 1, 1, 0.85f};
    pc.goSafe = &shield;
    BuildLaser(ship, pc, looks);
    BuildParticleGun(ship, pc, looks);
    BuildEffects(ship, pc, looks);
    Node& marker = ship.CreateChild("RocketMarker");
    marker.SetLocalPosition(Vec3(looks.ship.rocketMarker));
    pc.trRocket = &marker;
    return pc;
}

// The pet drone flies off the ship's left wing; its shots go into a holder of their own. It stays hidden
// until a level asks for it.
void BuildPet(GameSceneContext& ctx, Node& stage, Node& ship, const ShipLook& look) {
    Node& shotT = ProjectileTemplate(*ctx.templates, "BulletPet", "pet_shot", look.petShot);
    BulletPet& shot = shotT.AddComponent<BulletPet>();
    Node& pet = ship.CreateChild("Pet");
    pet.SetLocalPosition(Vec3(look.pet));
    pet.AddComponent<engine::SpriteView>(Pic("pet"), 0, kShipOrder);
    Pet& p = pet.AddComponent<Pet>();
    p.trnBulletPet = &stage.CreateChild("PetShots");
    p.bulletPet = &shot;
    pet.SetActive(false);
    if (ctx.loadMap) ctx.loadMap->goPet = &pet;
}

// The bomb button sits with the pause button, above the playfield and under the panels and the loading
// screen.
void BuildButtons(GameSceneContext& ctx, PlayerController& pc) {
    Node& screen = *ctx.gameplayScreen;
    engine::UiButton& rocket = ui::Button(screen, "Rocket", "ui/icon_rocket", "", {0, 0}, {88, 88});
    rocket.AddListener([&pc, &rocket] { Extensions::Click(rocket, [&pc] { pc.ClickRocket(); }); });
    rocket.node().SetActive(false);
    ui::FingerOnly(rocket);
    pc.btnRocket = &rocket;
    if (Node* pause = screen.Find("Pause")) {
        rocket.node().SetSiblingIndex(pause->SiblingIndex() + 1);
        pc.btnPause = pause->GetComponent<engine::UiButton>();
    }
}

}  // namespace

void BuildPlayer(GameSceneContext& ctx) {
    ShotsIgnoreEachOther();
    Node& stage = ctx.world->CreateChild("Player");
    ctx.gameplayScreen->AddComponent<PlayerStage>().stage = &stage;

    const PlayerLooks looks = ReadPlayerLooks();
    BuildProjectiles(ctx, stage, looks.ship);
    Node& rockets = stage.CreateChild("Rockets");
    Node& bombTemplate = BuildRocketTemplate(ctx, looks);
    PlayerController& pc = BuildShip(stage, looks);
    pc.goRocket = &bombTemplate;
    pc.trContent = &rockets;
    BuildButtons(ctx, pc);
    BuildPet(ctx, stage, pc.node(), looks.ship);
    ctx.ship = &pc.node();
    stage.CreateChild("Gate").AddComponent<PlayerStageGate>().screen = ctx.gameplayScreen;
}

}  // namespace game
