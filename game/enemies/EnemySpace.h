#pragma once
// The space ship: an enemy that slides in from the side of its row to its slot and fires aimed shots on its
// own timer (the director's attack tick does nothing to it). Shot down, it leaves its pilot behind, an
// ordinary enemy that takes over its slot and its weapon bonus, while the wreck tumbles down under gravity
// and can be shot to pieces.
//
// Template: the component on the ship's node; its first child is the body (rigid2d: a Body2D that follows
// the node while the ship flies and falls freely as the wreck, the picture and the collider tagged
// "Enemy"); Eff, on another child, is the wreck's explosion; goBullet is the aimed shot (an Item of kind
// BulletSpace).
#include "engine/physics/Physics2D.h"
#include "game/enemies/Enemy.h"

namespace game {

class EnemySpace : public engine::Behaviour<EnemySpace, Enemy>, public SpaceShipReceiver {
  public:
    float Health2 = 0;
    float FullHealth = 0;
    bool isInit = false;
    engine::Handle<engine::Body2D> rigid2d;
    engine::Node* goBullet = nullptr;
    engine::Node* goPilot = nullptr;  // the pilot's template (an Enemy1 in a flight suit)
    // The wreck's look (the ship's own look comes back when it is spawned again).
    engine::SpriteRef spriteWreck;

    static constexpr float kShotTime = 8.0f;
    static constexpr float kShotReach = 20.0f;
    static constexpr int kPilotScore = 5;

    void InitEnemy(const InfoEnemy& prInfo) override;
    void Attack() override {}
    void Attack2();
    void OnHit(float prDame) override;

  protected:
    void OnActivate() override;

  private:
    void DropDown();
    engine::Sequence EnemyMove();
    engine::Sequence SetHealth();
    engine::Sequence DisableSpace();
    engine::Sequence DisableSpace2();
    engine::Vec3 BodyPosition() const;

    engine::SpriteRef spriteShip_;
};

}  // namespace game
