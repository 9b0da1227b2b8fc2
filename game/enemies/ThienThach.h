#pragma once
// A meteor of a meteor wave: it crosses the screen in a straight line (straight down, or slanting in from a
// side as the wave's idThienThach says), is destroyed by hits (explosion, score, its weapon bonus) or leaves
// at the bottom edge without any of that. Meteors live under the meteor root and hold the next wave back.
//
// Template: the component on the meteor's node (with a driven Body2D); the first child is the body (goBody:
// the picture and the collider tagged "Enemy"); effExplode sits on another child that is shown when the
// meteor breaks.
#include "engine/core/Node.h"
#include "engine/flow/Sequence.h"
#include "engine/render/Particles.h"
#include "game/core/Messages.h"
#include "game/core/Types.h"
#include "game/levels/LevelMessages.h"

namespace game {

class ThienThach : public engine::Behaviour<ThienThach>,
                   public HitReceiver,
                   public SetBonusReceiver,
                   public MeteorInitReceiver,
                   public CountsForWave {
  public:
    engine::Handle<engine::Particles> effExplode;
    engine::Handle<engine::Node> goBody;
    float speed = 0;
    TypeBullet idBonus = TypeBullet::None;
    float HP = 0;
    int id = 0;
    engine::Vec3 arrow{0, -1, 0};

    // Every move step goes 0.1 x speed along arrow, 50 steps a second of game time.
    static constexpr float kStep = 0.02f;
    // At this world y or below the meteor has left the screen.
    static constexpr float kBottom = -7.0f;

    void SetBonus(TypeBullet value) override { idBonus = value; }
    void Init(const InfoEnemy& info) override;
    void OnHit(float prDame) override;
    // The direction of travel for a wave's idThienThach: 1 straight down, 2 from the right, else from the
    // left.
    static engine::Vec3 Direction(int idThienThach);
    // While the body is hidden after a hit, further hits are ignored.
    bool destroyed() const { return HP <= 0; }

  protected:
    void OnCreate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

  private:
    void Move();
    engine::Sequence DisableEnemy(bool isVaCham);

    engine::SequenceHandle removal_;
};

}  // namespace game
