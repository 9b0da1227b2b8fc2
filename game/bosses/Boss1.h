#pragma once
// The first boss: drifts from point to point above the ship, bobbing out bursts of nine eggs through the
// enemy director, drops a weapon pickup as its health passes 60 %, 30 % and 10 %, and showers pickups when it
// dies.
#include "game/bosses/Boss.h"

namespace game {

class Boss1 : public BossBehaviour<Boss1, Boss> {
  public:
    Boss1() { Health = 300; }

    void Init() override;
    void MoveDone() override;
    void OnHit(float prDame) override;

    void Move();
    void Attack();
    void ShotControl(int index);
    void Shot();
    int ShotsFired() const override { return eggs_; }
    // Each egg of a burst comes at the top of a bob this high.
    static constexpr float kBob = 0.3f;
    float BobHeight() const override { return kBob; }

  protected:
    void OnCreate() override;

  private:
    int eggs_ = 0;
};

}  // namespace game
