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
constexpr int kShotOrder = 12;
constexpr int kImpactOrder = 13;
constexpr int kFlameOrder = 15;
constexpr int kShipOrder = 16;
constexpr int kShieldOrder = 17;
constexpr int kRocketOrder = 25;
constexpr int kBlastOrder = 35;

engine::SpriteRef Pic(const char* name) {
    return engine::Sprite::Load(std::string("sprites/game/") + name);
}

// A particle emitter with the settings every effect here starts from: world-space sparks that fade out.
Particles& Emitter(Node& n, const char* sprite, int order) {
    auto& p = n.AddComponent<Particles>();
    p.sprite = Pic(sprite);
    p.order = order;
    p.maxParticles = 96;
    return p;
}

// A one-shot burst of `count` particles flying out all around.
Particles& Burst(Node& n, const char* sprite, int order, int count) {
    Particles& p = Emitter(n, sprite, order);
    p.loop = false;
    p.duration = 0.1f;
    p.emissionRate = 0;
    p.bursts = {engine::Burst{0, count}};
    p.spread = 360;
    return p;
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
    n.AddComponent<engine::SpriteView>(Pic(sprite), 0, kShotOrder);
    auto& body = n.AddComponent<engine::Body2D>();
    body.type = engine::BodyType::Dynamic;
    body.driven = true;
    auto& col = n.AddComponent<engine::Collider2D>();
    col.shape = engine::ShapeType::Box;
    col.size = box;
    col.isTrigger = true;
    return n;
}

BulletManager& BuildProjectiles(GameSceneContext& ctx, Node& stage) {
    Node& bulletT = ProjectileTemplate(*ctx.templates, "Bullet", "bullet1", {0.12f, 0.35f});
    Bullet& bullet = bulletT.AddComponent<Bullet>();
    bullet.arrSprite = {Pic("bullet1"), Pic("bullet2"), Pic("bullet3")};
    Node& bullet4T = ProjectileTemplate(*ctx.templates, "Bullet4", "bullet4", {0.16f, 0.4f});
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
Node& BuildRocketTemplate(GameSceneContext& ctx) {
    Node& fx = ctx.templates->CreateChild("RocketExplosion");
    Particles& boom = Burst(fx, "explosion_small", kBlastOrder, 3);
    boom.speedMin = 0.2f;
    boom.speedMax = 0.6f;
    boom.lifetimeMin = 0.35f;
    boom.lifetimeMax = 0.5f;
    boom.sizeStart = 0.5f;
    boom.sizeEnd = 0.9f;
    boom.colorEnd = {1, 0.6f, 0.2f, 0};
    Particles& bits = Burst(fx.CreateChild("Sparks"), "spark", kBlastOrder, 10);
    bits.speedMin = 1.5f;
    bits.speedMax = 3;
    bits.lifetimeMin = 0.25f;
    bits.lifetimeMax = 0.45f;
    bits.sizeStart = 0.12f;
    bits.sizeEnd = 0.02f;
    bits.colorStart = {1, 0.85f, 0.4f, 1};
    bits.colorEnd = {1, 0.3f, 0.1f, 0};
    bits.additive = true;

    Node& bomb = ctx.templates->CreateChild("Rocket");
    bomb.AddComponent<engine::SpriteView>(Pic("rocket"), 0, kRocketOrder);
    Rocket& rocket = bomb.AddComponent<Rocket>();
    rocket.goEff3 = &fx;

    Node& trail = bomb.CreateChild("Trail");
    trail.SetLocalPosition({0, -0.33f, 0});
    Particles& t = Emitter(trail, "spark", kRocketOrder - 1);
    t.emissionRate = 60;
    t.direction = -90;
    t.spread = 25;
    t.speedMin = 1;
    t.speedMax = 2.5f;
    t.lifetimeMin = 0.2f;
    t.lifetimeMax = 0.35f;
    t.sizeStart = 0.16f;
    t.sizeEnd = 0.03f;
    t.colorStart = {1, 0.8f, 0.3f, 1};
    t.colorEnd = {1, 0.25f, 0.1f, 0};
    t.additive = true;
    rocket.goEff1 = &t;

    Node& blast = bomb.CreateChild("Blast");
    blast.SetActive(false);
    // One ring that swells over the whole field, a white flash under it and a shower of sparks.
    Particles& ring = Burst(blast, "blast", kBlastOrder, 1);
    ring.speedMin = ring.speedMax = 0;
    ring.lifetimeMin = ring.lifetimeMax = 0.7f;
    ring.sizeStart = 1.5f;
    ring.sizeEnd = 9.0f;
    ring.colorEnd = {1, 0.7f, 0.3f, 0};
    ring.additive = true;
    rocket.goEff = &ring;
    Particles& flash = Burst(blast.CreateChild("Flash"), "flash", kBlastOrder - 1, 1);
    flash.speedMin = flash.speedMax = 0;
    flash.lifetimeMin = flash.lifetimeMax = 0.35f;
    flash.sizeStart = 6;
    flash.sizeEnd = 9;
    flash.colorStart = {1, 1, 0.9f, 0.9f};
    flash.additive = true;
    Particles& shower = Burst(blast.CreateChild("Sparks"), "spark", kBlastOrder, 60);
    shower.speedMin = 3;
    shower.speedMax = 7;
    shower.lifetimeMin = 0.4f;
    shower.lifetimeMax = 0.8f;
    shower.sizeStart = 0.2f;
    shower.sizeEnd = 0.04f;
    shower.colorStart = {1, 0.9f, 0.5f, 1};
    shower.colorEnd = {1, 0.4f, 0.1f, 0};
    shower.additive = true;
    return bomb;
}

void BuildEngine(Node& ship, PlayerController& pc) {
    Node& flame = ship.CreateChild("Flame");
    flame.SetLocalPosition({0, -0.46f, 0});
    Particles& f = Emitter(flame, "ship_flame", kFlameOrder);
    f.worldSpace = false;  // the flame hangs under the ship wherever it goes
    f.emissionRate = 40;
    f.direction = -90;
    f.spread = 6;
    f.speedMin = 0.8f;
    f.speedMax = 1.2f;
    f.lifetimeMin = 0.1f;
    f.lifetimeMax = 0.16f;
    f.sizeStart = 0.4f;
    f.sizeEnd = 0.15f;
    f.colorEnd = {1, 0.6f, 0.3f, 0};
    f.additive = true;
    Node& sparks = ship.CreateChild("Sparks");
    sparks.SetLocalPosition({0, -0.55f, 0});
    Particles& s = Emitter(sparks, "spark", kFlameOrder);
    s.emissionRate = 14;
    s.direction = -90;
    s.spread = 30;
    s.speedMin = 1.5f;
    s.speedMax = 2.5f;
    s.lifetimeMin = 0.3f;
    s.lifetimeMax = 0.5f;
    s.sizeStart = 0.09f;
    s.sizeEnd = 0.02f;
    s.colorStart = {1, 0.75f, 0.35f, 1};
    s.colorEnd = {1, 0.3f, 0.1f, 0};
    s.additive = true;
    pc.eff = {&f, &s};
}

void BuildGun(Node& ship, PlayerController& pc) {
    Node& gun = ship.CreateChild("Gun");
    gun.SetLocalPosition({0, 0.5f, 0});
    pc.arrGun1 = {&gun};
    Particles& flash = Emitter(gun, "gun_flash", kImpactOrder);
    flash.worldSpace = false;
    flash.playOnActivate = false;
    flash.emissionRate = 0;
    flash.speedMin = flash.speedMax = 0;
    flash.spread = 0;
    flash.lifetimeMin = flash.lifetimeMax = 0.06f;
    flash.sizeStart = 0.34f;
    flash.sizeEnd = 0.22f;
    flash.colorEnd = {1, 1, 1, 0.3f};
    flash.additive = true;
    pc.gunFlash = &flash;
}

void BuildLaser(Node& ship, PlayerController& pc) {
    Node& laser = ship.CreateChild("Laser");
    laser.SetLocalPosition({0, 0.45f, 0});
    laser.SetActive(false);
    BulletLaser& bl = laser.AddComponent<BulletLaser>();
    bl.layerMask = engine::LayerBit(layers::kEnemy);
    Node& beam = laser.CreateChild("Beam");
    Node& render = beam.CreateChild("Render");
    auto& quad = render.AddComponent<engine::QuadView>();
    auto mat = std::make_shared<engine::Material>();
    mat->texture = Pic("laser_beam");
    quad.material = mat;
    quad.size = {0.4f, BulletLaser::kLength};
    quad.pivot = {0.5f, 0};  // grows up from the gun
    quad.order = kBeamOrder;
    bl.render = &quad;
    bl.trnBullet = &beam;
    bl.trnRender = &render;

    Node& impact = laser.CreateChild("Impact");
    impact.SetActive(false);
    impact.AddComponent<engine::SpriteView>(Pic("laser_impact"), 0, kImpactOrder);
    Particles& sparks = Emitter(impact.CreateChild("Sparks"), "spark", kImpactOrder);
    sparks.emissionRate = 30;
    sparks.spread = 160;
    sparks.direction = -90;
    sparks.speedMin = 1.5f;
    sparks.speedMax = 3;
    sparks.lifetimeMin = 0.15f;
    sparks.lifetimeMax = 0.3f;
    sparks.sizeStart = 0.1f;
    sparks.sizeEnd = 0.02f;
    sparks.colorStart = {0.7f, 1, 1, 1};
    sparks.colorEnd = {0.2f, 0.6f, 1, 0};
    sparks.additive = true;
    bl.goEff = &impact;
    pc.laser = &laser;
}

void BuildParticleGun(Node& ship, PlayerController& pc) {
    Node& gunNode = ship.CreateChild("ParticleGun");
    gunNode.SetLocalPosition({0, 0.45f, 0});
    gunNode.SetActive(false);
    Particles& p = Emitter(gunNode, "particle", kShotOrder);
    p.emissionRate = 12;  // the level-1 stream; hits retune it to the level
    p.direction = 90;
    p.spread = 10;
    p.speedMin = 10;
    p.speedMax = 12;
    p.lifetimeMin = p.lifetimeMax = 1.2f;
    p.sizeStart = 0.32f;
    p.sizeEnd = 0.2f;
    p.colorEnd = {0.6f, 0.9f, 1, 0.6f};
    p.collision = true;
    p.collisionMask = engine::LayerBit(layers::kEnemy);
    p.maxParticles = 64;
    Bullet5& b5 = gunNode.AddComponent<Bullet5>();
    b5.effBullet = &p;
    pc.bullet5 = &b5;
}

void BuildEffects(Node& ship, PlayerController& pc) {
    Particles& pickup = Burst(ship.CreateChild("PickupBurst"), "spark", kShieldOrder, 24);
    pickup.playOnActivate = false;
    pickup.worldSpace = false;
    pickup.emitRadius = 0.3f;
    pickup.speedMin = 1.5f;
    pickup.speedMax = 2.5f;
    pickup.lifetimeMin = 0.3f;
    pickup.lifetimeMax = 0.5f;
    pickup.sizeStart = 0.14f;
    pickup.sizeEnd = 0.03f;
    pickup.colorStart = {1, 0.9f, 0.35f, 1};
    pickup.colorEnd = {1, 1, 0.8f, 0};
    pickup.additive = true;
    pc.effBullet = &pickup;

    Node& die = ship.CreateChild("Explosion");
    die.SetActive(false);
    Particles& boom = Burst(die, "explosion", kBlastOrder, 5);
    boom.playOnActivate = false;  // the death sequence plays it
    boom.emitRadius = 0.25f;
    boom.speedMin = 0.2f;
    boom.speedMax = 0.9f;
    boom.lifetimeMin = 0.5f;
    boom.lifetimeMax = 0.9f;
    boom.sizeStart = 0.9f;
    boom.sizeEnd = 1.8f;
    boom.colorEnd = {1, 0.5f, 0.2f, 0};
    Particles& debris = Burst(die.CreateChild("Sparks"), "spark", kBlastOrder, 36);
    debris.speedMin = 2;
    debris.speedMax = 5;
    debris.lifetimeMin = 0.4f;
    debris.lifetimeMax = 0.9f;
    debris.sizeStart = 0.16f;
    debris.sizeEnd = 0.03f;
    debris.colorStart = {1, 0.85f, 0.4f, 1};
    debris.colorEnd = {1, 0.3f, 0.1f, 0};
    debris.additive = true;
    pc.effDie = &boom;
}

PlayerController& BuildShip(Node& stage) {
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

    BuildEngine(ship, pc);
    BuildGun(ship, pc);
    Node& shield = ship.CreateChild("Shield");
    shield.AddComponent<engine::SpriteView>(Pic("shield"), 0, kShieldOrder).color = {1, 1, 1, 0.85f};
    pc.goSafe = &shield;
    BuildLaser(ship, pc);
    BuildParticleGun(ship, pc);
    BuildEffects(ship, pc);
    Node& marker = ship.CreateChild("RocketMarker");
    marker.SetLocalPosition({0, -0.95f, 0});
    pc.trRocket = &marker;
    return pc;
}

// The pet drone flies off the ship's left wing; its shots go into a holder of their own. It stays hidden
// until a level asks for it.
void BuildPet(GameSceneContext& ctx, Node& stage, Node& ship) {
    Node& shotT = ProjectileTemplate(*ctx.templates, "BulletPet", "pet_shot", {0.08f, 0.22f});
    BulletPet& shot = shotT.AddComponent<BulletPet>();
    Node& pet = ship.CreateChild("Pet");
    pet.SetLocalPosition({-0.8f, -0.25f, 0});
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

    BuildProjectiles(ctx, stage);
    Node& rockets = stage.CreateChild("Rockets");
    Node& bombTemplate = BuildRocketTemplate(ctx);
    PlayerController& pc = BuildShip(stage);
    pc.goRocket = &bombTemplate;
    pc.trContent = &rockets;
    BuildButtons(ctx, pc);
    BuildPet(ctx, stage, pc.node());
    ctx.ship = &pc.node();
    stage.CreateChild("Gate").AddComponent<PlayerStageGate>().screen = ctx.gameplayScreen;
}

}  // namespace game
