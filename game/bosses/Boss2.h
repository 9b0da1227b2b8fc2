#pragma once
// The second boss, and the pattern of bosses three to five: sequenced shot controllers, the moving pattern
// (entry 0 of goShotList) while it travels and the attack pattern (entry 1) while it stands.
//
//   MoveDone: pattern 0, the bar full, Move after 2 to 5 s
//   Move:     pattern 0, fly to a point in x -2.5..2.5, y 0..3.5 over 3 to 6 s after 1 s, then Attack
//   Attack:   pattern 1, Move after 5 to 6 s
#include <span>
#include <vector>

#include "engine/extras/ShotPattern.h"
#include "game/bosses/BossCore.h"

namespace game {

class Boss2 : public BossBehaviour<Boss2> {
  public:
    std::vector<engine::Handle<engine::Node>> goShotList;  // each carries a ShotSequence
    engine::ShotSequence* shotCtrl = nullptr;

    void MoveDone() override;
    void OnHit(float prDame) override;
    virtual void Move();
    void Attack();
    void ShotControl(int index);
    int ShotsFired() const override;

  protected:
    void BeforeDeathEffect() override;
    // The pickups of the death shower.
    virtual std::span<const TypeItem> ShowerList() const;
};

// The shower of bosses three to seven: coins and food without the drumstick.
std::span<const TypeItem> CoinsAndMeat();

}  // namespace game
