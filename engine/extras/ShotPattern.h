#pragma once
// Bullet patterns: pools of projectiles, patterns that fire volleys of them, and sequenced controllers that
// run patterns one after the other.
//
//   ShotPool     one per projectile template: every projectile is made when the pool is created, then reused;
//                a pool never makes another in play (a projectile's components are set up at its first
//                flight). When all are flying a shot is skipped. Clear() takes every projectile out of play
//                at once.
//   ShotPattern  fires `volleys` volleys `volleyDelay` seconds apart (scaled time) from its node's world
//                position plus `offset`. Angles are degrees counter-clockwise from straight up the screen
//                (180 is straight down). Kinds:
//                  nway    `count` bullets evenly over `spread` degrees around the centre angle (a spread of
//                          360 or more rings the circle without doubling the last bullet on the first)
//                  aimed   an n-way whose centre points at `target` at each volley (the centre angle when
//                          there is no target)
//                  spiral  an n-way whose centre turns by `spin` degrees after every volley
//                  random  `count` bullets at angles drawn in centre +- spread / 2, speeds drawn in
//                          [speed, speed + speedRange]
//                Every bullet flies straight along its heading at `speed`, changing by `accel` per second
//                (never below 0). A pattern marked silent (a bad designer value) fires nothing.
//   ShotSequence a list of steps (pattern, delay, repeat): a step fires its pattern `repeat` times, waiting
//                `delay` seconds after each; the list then starts over when `loop` is set.
//
// The projectile template carries its own look, collider and game behaviour; the pool adds a ShotMover for
// the flight when the template has none. Nothing here allocates once the pools exist.
#include <span>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class JsonFields;

// The flight of one projectile.
class ShotMover : public Behaviour<ShotMover> {
  public:
    float angle = 180;  // heading, degrees counter-clockwise from straight up
    float speed = 0;    // units per second
    float accel = 0;    // units per second, per second

    // Places the projectile at `worldPos`, turned to its heading, and sets it flying.
    void Launch(Vec3 worldPos, float headingDeg, float startSpeed, float acceleration);

  protected:
    void OnFrame() override;
};

class ShotPool : public Behaviour<ShotPool> {
  public:
    const Node* shotTemplate = nullptr;  // set before the pool's node is switched on
    int capacity = 64;

    // A projectile taken out of the pool and switched on, or nullptr when every one is flying.
    Node* Take();
    // Switches every projectile off.
    void Clear();
    int LiveCount() const;
    int Capacity() const { return static_cast<int>(node().children().size()); }
    // Shots skipped because every projectile was flying.
    int Missed() const { return missed_; }

    // Over every pool that exists.
    static const std::vector<ShotPool*>& Existing();
    static void ClearAll();
    static int LiveCountAll();

    ShotPool() = default;
    ShotPool(const ShotPool& o)
        : Behaviour<ShotPool>(o), shotTemplate(o.shotTemplate), capacity(o.capacity) {}

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    std::size_t cursor_ = 0;
    int missed_ = 0;
};

enum class ShotKind { NWay, Aimed, Spiral, Random };

// A pattern's designer values.
struct ShotParams {
    ShotKind kind = ShotKind::NWay;
    int count = 1;
    float spread = 0;   // degrees
    float angle = 180;  // centre angle, degrees counter-clockwise from straight up
    float speed = 3;
    float accel = 0;
    int volleys = 1;
    float volleyDelay = 0.2f;
    float spin = 0;        // spiral: degrees the centre turns after every volley
    float speedRange = 0;  // random: extra speed drawn per bullet
    Vec2 offset{};         // from the pattern's node, world units
};

// Reads a pattern from JSON; the first bad value is written into the fields' error (with its field name).
// Keys: kind ("nway", "aimed", "spiral", "random"), count, spread, angle, speed, accel, volleys, volleyDelay,
// spin, speedRange, offset. Absent keys keep the values already in `out`.
bool ReadShotParams(JsonFields& f, ShotParams& out);
const char* ShotKindName(ShotKind kind);

class ShotPattern : public Behaviour<ShotPattern> {
  public:
    ShotParams params;
    ShotPool* pool = nullptr;
    Node* target = nullptr;  // aimed patterns
    bool silent = false;

    void SetCentreAngle(float deg) { params.angle = deg; }
    float CentreAngle() const { return params.angle; }
    // Starts the volleys: the first one at once. A pattern already firing starts over.
    void Shoot();
    void Stop();
    bool IsShooting() const { return volleysLeft_ > 0; }
    // Bullets that left this pattern since it was created.
    int Fired() const { return fired_; }

    // The headings of one evenly spread volley, written into `out` (count entries).
    static void SpreadAngles(int count, float spread, float centre, std::span<float> out);
    // The heading from `from` to `to`, degrees counter-clockwise from straight up.
    static float AngleTowards(Vec3 from, Vec3 to);

  protected:
    void OnFrame() override;
    void OnDeactivate() override;

  private:
    void Volley();

    int volleysLeft_ = 0;
    float untilNext_ = 0;
    float spinNow_ = 0;
    int fired_ = 0;
};

class ShotSequence : public Behaviour<ShotSequence> {
  public:
    struct Step {
        Handle<ShotPattern> pattern;
        float delay = 0.5f;
        int repeat = 1;
    };
    std::vector<Step> steps;
    bool loop = true;
    bool silent = false;

    void StartShotRoutine();
    // Stops the stepping; volleys already under way finish.
    void StopShotRoutine();
    // Stops the stepping and every pattern of its steps.
    void StopAllRoutines();
    bool IsRunning() const { return running_; }

  protected:
    void OnFrame() override;
    void OnDeactivate() override;

  private:
    void RunStep();

    bool running_ = false;
    std::size_t step_ = 0;
    int fired_ = 0;
    float wait_ = 0;
};

}  // namespace engine
