#pragma once
// The behaviour of every wave enemy: it flies into its grid slot (computed entry points in grid waves, a
// named waypoint path in path waves), holds its place in the swaying formation, fires when the director says
// so, dives at the ship and comes back, takes damage from the ship's fire and, at zero health, drops its
// weapon bonus and a food or coin pickup, shows the death effect and hides itself for reuse.
//
// Templates: the component on the enemy's node (with a driven Body2D); its first child is the body, which
// carries the picture and the collider, tagged "Enemy". Hits arrive on the parent of the touched collider.
#include <string>

#include "engine/core/Node.h"
#include "engine/flow/Sequence.h"
#include "engine/render/Particles.h"
#include "game/core/Messages.h"
#include "game/core/Types.h"
#include "game/levels/LevelMessages.h"

namespace game {

class Enemy : public engine::Behaviour<Enemy>,
              public HitReceiver,
              public AttackReceiver,
              public MoveAttackReceiver,
              public SetBonusReceiver,
              public GridInitReceiver,
              public PathEnemy,
              public CountsForWave {
  public:
    float Health = 10;
    float MaxHealth = 0;
    engine::Handle<engine::Particles> Eff;  // the kind's particle effect, may be absent
    TypeEnemy typeEnemy = TypeEnemy::Enemy1;
    bool isDone = false;  // in formation: the grid entry has finished; dives only then
    bool isMove = false;  // an entry or a dive is under way
    TypeBullet idBonus = TypeBullet::Bullet1;
    bool isDie = false;
    engine::Vec3 posInit{};  // the grid slot, in the formation root's space
    TypeItem typeItem = TypeItem::Trung;

    // Grid entry (the grid spawner, by name).
    void Init(const GridInit& param) override;
    // Path entry (the path spawner).
    void SetPath(const std::string& namePath, const InfoEnemy& info, float speed, bool rotation) override;
    engine::Vec3 PosInit() const override { return posInit; }
    void SetBonus(TypeBullet value) override { idBonus = value; }
    void Attack() override;
    // Two shots at once, the second from the kind-9 shot template; for templates whose animation fires it.
    void Enemy9Attack();
    void MoveAttack() override;
    void OnHit(float prDame) override;
    // Flies from where it is now to `slot` (in the formation root's space) and takes its place in the
    // formation there: the pilot a space ship leaves behind, so that it never stays where its ship fell.
    void TakeSlot(engine::Vec3 slot);

    static constexpr float kSlotTime = 1.0f;

    // True while the loading screen covers the field.
    static bool LoadingShown();

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

    engine::Sequence Load1(GridInit param);
    engine::Sequence Load2(std::string namePath, InfoEnemy info, float speed, bool rotation);
    engine::Sequence Disable();

  private:
    // The dive under way: kept on the enemy so that its three chained tweens capture only `this` (a
    // capture that small is stored without a heap allocation).
    engine::Vec3 diveTarget_{};
    float diveTime_ = 0;
    float divePause_ = 0;
};

}  // namespace game
