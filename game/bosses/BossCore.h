#pragma once
// What every boss kind shares: health and its bar, the hit collider, the clearing listener, the mid-fight
// weapon pickups, the shower of pickups at the death and the death sequence that the game shell hosts (a
// boss node's own sequences stop when it is hidden, the shell's go on).
//
// Template: this component on the boss's root node; the hit colliders on child nodes tagged "Enemy" right
// under it (the ship's shots call OnHit on the collider's parent); `spriteHealth` is the bar, whose local x
// scale is the health ratio; `Eff` the death burst, on a child node that stays off until the death.
#include <initializer_list>
#include <span>
#include <string_view>

#include "engine/anim/SkeletonAnim.h"
#include "engine/core/Node.h"
#include "engine/flow/Sequence.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "game/core/Messages.h"
#include "game/core/Types.h"
#include "game/levels/LevelMessages.h"

namespace game {

class BossCore : public engine::Component,
                 public HitReceiver,
                 public BossInitReceiver,
                 public MoveDoneReceiver {
  public:
    float Health = 300;
    float MaxHealth = 300;
    engine::Handle<engine::Particles> Eff;
    engine::Handle<engine::Node> spriteHealth;
    engine::Handle<engine::Node> healthFrame;  // the bar's frame, shown and hidden with it
    float barReach = 0;  // how far the top of the health bar stands above the boss's centre
    bool isDie = false;
    engine::Handle<engine::Collider2D> coll;
    int id = -1;
    TypeBoss typeBoss = TypeBoss::Boss1;
    // The skeleton that draws the boss (none when the template draws one picture): it plays "idle", and
    // "attack" once at every attack; hits flash it.
    engine::Handle<engine::SkeletonAnim> skeAni;

    // Enables the collider and clears the death flag; the template's health stays. The health bar hides
    // until the boss has come down far enough for all of it to show below the HUD (it enters from above).
    void Init() override;
    // A weapon pickup of one of seven kinds at the boss; the bonus counter becomes prId.
    void EffHit(int prId);

    // How far the drawn boss reaches to either side of its node now: the skeleton's posed parts, or the hit
    // box when there is no skeleton.
    float ReachNow() const;

    // The highest world y the top of a health bar reaches: a line of sky below the HUD's top bar.
    static float BarCeiling();
    // The highest a glide of this boss ends: its health bar (and a bob on top of it) stays below the HUD.
    float GlideTop() const;
    // Whether the health bar shows (from the first frame its top is below BarCeiling after Init).
    bool BarShown() const { return barShown_; }
    // Moves the boss's world position to (x, y) after `delay`, then runs `done`. The x is drawn in by the
    // boss's reach, so that the whole boss stays on screen where it stops; the y goes no higher than
    // GlideTop.
    void MoveTo(float x, float y, float duration, float delay, std::function<void()> done);

    // Shots this boss has fired so far (for the dump and the tests).
    virtual int ShotsFired() const = 0;

    // The boss of the running level when its node is in play, else nullptr (for the dump and the tests).
    static BossCore* Live();
    // Bosses whose node is in play.
    static int CountLive();

  protected:
    BossCore() = default;
    BossCore(const BossCore& o);

    void OnCreate() override;
    // A boss leaving play (a restart, the way home) stops its timers and its glide: their ends start the
    // next attack, which would go on firing its patterns from where it was hidden into the next attempt.
    void OnDeactivate() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnDestroy() override;

    // The skeleton's "attack" once, then "idle" again (nothing without a skeleton or such an animation).
    void PlayAttack();

    // Health minus the damage, not below 0, and the bar follows. Ignored (false) once dead.
    bool TakeDamage(float prDame);
    float Ratio() const { return MaxHealth > 0 ? Health / MaxHealth : 0.0f; }
    void SetBar(float ratio);
    // Health 0, dead, collider off, hazards cleared, the level won, the shower of pickups from `shower`, then
    // the death sequence on the shell.
    void Die(std::span<const TypeItem> shower);
    // A weapon pickup at the boss, of a weapon kind drawn among the first `kinds` of Bullet1, Bullet2,
    // Bullet3, BulletAll, Power, BulletLaser, Bullet4.
    void DropWeapon(int kinds);
    // The mid-fight band of the health ratio: "animation" above 0.6, then "60%", "30%", "10%". Entering a
    // band whose predecessor dropped its pickup drops the band's own (a weapon of the first `kinds`) and
    // moves the bonus counter to the band: one hit that skips a band skips every later one too.
    std::string_view HealthBand(int kinds);
    // The hit of bosses two to seven: no mid-fight bonus; a hit of exactly 15 (the bomb's) is logged.
    void FamilyHit(float prDame, std::span<const TypeItem> shower);
    // Before the death burst (bosses with sequenced controllers stop them all).
    virtual void BeforeDeathEffect() {}
    // How far the boss rises above where its glide ended while it attacks (boss one bobs).
    virtual float BobHeight() const { return 0; }
    bool Alive() const { return Health > 0 && node().activeInHierarchy(); }
    // One of the bosses' enemy sounds (SoundManager::kBossHit, kBossShot, kBossDie).
    static void Play(int sound);

  private:
    engine::Sequence SetDie();
    // A hit tints the skeleton for a moment; under steady fire the tint flickers rather than stays.
    void Flash();
    // After the tweens of the frame: a pose that swings past the play field's side is pushed back in.
    void KeepInside();
    void ShowBar(bool show);

    float reach_ = 0;  // the widest reach seen so far
    bool barShown_ = true;

    float flashLeft_ = 0;   // seconds of tint left
    float flashPause_ = 0;  // seconds before the next hit may tint again
};

// Each boss kind declares one Behaviour over BossCore (or over another kind) to be copied with templates.
template <class Self, class Base = BossCore>
using BossBehaviour = engine::Behaviour<Self, Base>;

}  // namespace game
