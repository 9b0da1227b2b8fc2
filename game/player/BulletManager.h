#pragma once
// Turns one tick of the ship's fire timer into one volley of the held weapon kind: gathers as many
// projectiles as the weapon level from a holder (hidden ones wait at its front), creates the rest from the
// template, and fires each with the offset, turn, damage and speed of its place in the kind's volley table
// (Volleys.h).
//
// The manager's own node holds the Bullet projectiles; `trnBullet4Manager` holds the Bullet4 ones.
#include <span>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Resets.h"

namespace game {

class Bullet;
class Bullet4;

class BulletManager : public engine::Behaviour<BulletManager> {
  public:
    std::vector<Bullet*> prbBullet;  // [0]: the template of every Bullet projectile, stored inactive
    static inline engine::InstanceSlot<BulletManager> Instance;
    engine::Node* trnBullet4Manager = nullptr;
    Bullet4* prefabBullet4 = nullptr;  // stored inactive
    float Bullet1Rate = 2.0f;          // multiplies every x offset of the Bullet2 volleys
    float Bullet1Rate2 = 1.2f;         // multiplies every y offset of the Bullet2 volleys

    // One volley, in PLAY and while the manager's node is active.
    void AddBullet();
    // The Bullet volley of the held kind into the gathered projectiles (Bullet1, Bullet2, Bullet3; nothing
    // else).
    void IntanceBullet(std::span<Bullet* const> prArrBullet);
    // The volleys of Bullet1, Bullet2, Bullet3 and Bullet4, chosen by the number of projectiles (the level).
    // Projectiles beyond the volley's shots are not fired and stay hidden.
    void Fire0(std::span<Bullet* const> x);
    void Fire1(std::span<Bullet* const> x);
    void Fire2(std::span<Bullet* const> x);
    void Fire3(std::span<Bullet4* const> x);

    // The weapon level of a volley: 12 in maximum fire, else the session's level with 0 read as 1.
    static int VolleyLevel();
    // Player projectiles in flight (both holders), for the state dump and tests.
    int CountActive() const;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    // The projectiles of the volley being fired, kept between volleys so that firing allocates nothing.
    std::vector<Bullet*> volley_;
    std::vector<Bullet4*> volley4_;
};

}  // namespace game
