#pragma once
// The sixth boss, and the pattern of the seventh: n-way shots instead of sequenced controllers. The moving
// pattern (entry 0 of lsShotList) keeps the centre angle of its template; each attack swings the attack
// pattern's centre to 160, 180 or 200 degrees (straight down or 20 degrees to either side).
//
//   MoveDone: the bar full, the bonus counter reset, Move at once (so the first shot comes from Move)
//   Move:     pattern 0, fly to a point in x -2.5..2.5, y 0..3.5 over 3 to 6 s after 1 s, then Attack
//   Attack:   pattern 1, Move after 5 to 6 s
#include <string_view>
#include <vector>

#include "engine/extras/ShotPattern.h"
#include "game/bosses/BossCore.h"

namespace game {

class Boss6 : public BossBehaviour<Boss6> {
  public:
    std::vector<engine::Handle<engine::ShotPattern>> lsShotList;
    engine::ShotPattern* shotCtrl = nullptr;

    void MoveDone() override;
    void OnHit(float prDame) override;
    virtual void Move();
    void Attack();
    void ShotControl(int index);
    int ShotsFired() const override;
    std::string_view stateNormal() { return HealthBand(7); }

  protected:
    // Where Move flies to.
    virtual engine::Vec2 Destination() const;
};

}  // namespace game
