#pragma once
// Operations reached by name between game objects (see engine/core/Messages.h for Send). Damage goes to the
// parent of the collider that was touched: enemies keep their collider on a child tagged "Enemy" and their
// hit handler on the parent. Harmful drops and enemy shots call the ship's parameterless OnHit.
namespace game {

struct HitReceiver {  // OnHit(float damage): enemies, meteors, bosses
    virtual ~HitReceiver() = default;
    virtual void OnHit(float prDame) = 0;
};

struct ShipHitReceiver {  // OnHit(): the player's ship
    virtual ~ShipHitReceiver() = default;
    virtual void OnHit() = 0;
};

struct AttackReceiver {  // Attack(): fire once (the enemy director)
    virtual ~AttackReceiver() = default;
    virtual void Attack() = 0;
};

struct MoveAttackReceiver {  // MoveAttack(): dive at the ship (the enemy director)
    virtual ~MoveAttackReceiver() = default;
    virtual void MoveAttack() = 0;
};

}  // namespace game
