/*
 * Fires volleys of pooled bullets on a timeline. A ShotSequence walks its steps and calls Shoot on
 * their patterns; a ShotPattern works out the headings of each volley, takes bullets from its
 * ShotPool and starts them through ShotMover::Launch, after which each mover flies its own node. A
 * bullet is in use while its node is active, so deactivating the node is what gives it back to the
 * pool. Patterns and sequences count down on scaled frame time and carry the overshoot into the
 * next delay.
 */
#include "engine/extras/ShotPattern.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/assets/Json.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// Every pool that exists, for clearing them all at once.
std::vector<ShotPool*>& Pools() {
    static std::vector<ShotPool*> pools;
    return pools;
}

// A volley never has more bullets than this; designer files are held to it.
constexpr int kMaxCount = 64;

// 0 degrees points up and angles grow anticlockwise: 90 gives (-1, 0) and 180 gives (0, -1).
Vec3 Heading(float deg) {
    const float r = deg * kDeg2Rad;
    return {-std::sin(r), std::cos(r), 0};
}

}  // namespace

// ---- ShotMover
// -------------------------------------------------------------------------------------------------

void ShotMover::Launch(Vec3 worldPos, float headingDeg, float startSpeed, float acceleration) {
    angle = headingDeg;
    speed = startSpeed;
    accel = acceleration;
    node().SetPosition(worldPos);
    node().SetRotation(headingDeg);
}

void ShotMover::OnFrame() {
    const float dt = Time::DeltaTime();
    // Held at 0 so that a braking bullet stops and does not fly backwards: speed 2 with accel -4
    // stands still after half a second. It stays in use until its node is deactivated.
    speed = std::max(0.0f, speed + accel * dt);
    Vec3 p = node().position() + Heading(angle) * (speed * dt);
    node().SetPosition(p);
}

// ---- ShotPool
// --------------------------------------------------------------------------------------------------

void ShotPool::OnCreate() {
    Pools().push_back(this);
    if (!shotTemplate) return;
    for (int i = 0; i < capacity; ++i) {
        // The copies become children of the pool's node, and Take treats every child there as a
        // bullet, so nothing else should hang below it.
        Node& shot = Node::Instantiate(*shotTemplate, &node());
        shot.SetActive(
            false);  // an inactive template makes inactive copies, whose parts wait for their flight
        if (!shot.GetComponent<ShotMover>()) shot.AddComponent<ShotMover>();
    }
}

void ShotPool::OnDestroy() {
    auto& pools = Pools();
    // The list holds raw pointers, so a pool has to leave it before it is freed.
    pools.erase(std::remove(pools.begin(), pools.end(), this), pools.end());
}

Node* ShotPool::Take() {
    const auto& shots = node().children();
    const std::size_t n = shots.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The search starts after the bullet taken last and wraps round: with 4 bullets and
        // cursor_ at 3 it tries 3, 0, 1, 2. If 0 is free, the next search starts at 1. An empty
        // pool has n = 0 and never reaches the modulo.
        const std::size_t k = (cursor_ + i) % n;
        Node& shot = *shots[k];
        if (shot.activeSelf()) continue;
        cursor_ = (k + 1) % n;
        shot.SetActive(true);
        return &shot;
    }
    ++missed_;
    return nullptr;
}

void ShotPool::Clear() {
    for (const auto& shot : node().children()) shot->SetActive(false);
}

int ShotPool::LiveCount() const {
    int live = 0;
    for (const auto& shot : node().children()) live += shot->activeSelf();
    return live;
}

const std::vector<ShotPool*>& ShotPool::Existing() {
    return Pools();
}

void ShotPool::ClearAll() {
    for (ShotPool* p : Pools()) p->Clear();
}

int ShotPool::LiveCountAll() {
    int live = 0;
    for (const ShotPool* p : Pools()) live += p->LiveCount();
    return live;
}

// ---- Designer values
// -------------------------------------------------------------------------------------------

const char* ShotKindName(ShotKind kind) {
    switch (kind) {
        case ShotKind::NWay:
            return "nway";
        case ShotKind::Aimed:
            return "aimed";
        case ShotKind::Spiral:
            return "spiral";
        case ShotKind::Random:
            return "random";
    }
    return "nway";
}

// Values go into out as they are read, so after a false result it may be partly changed and should
// not be used.
bool ReadShotParams(JsonFields& f, ShotParams& out) {
    std::string kind = ShotKindName(out.kind);
    if (f.Get("kind", kind)) {
        bool known = false;
        for (ShotKind k : {ShotKind::NWay, ShotKind::Aimed, ShotKind::Spiral, ShotKind::Random}) {
            if (kind == ShotKindName(k)) {
                out.kind = k;
                known = true;
            }
        }
        if (!known)
            f.Fail("kind", "expected \"nway\", \"aimed\", \"spiral\" or \"random\", got \"" + kind + "\"");
    }
    f.Get("count", out.count);
    f.Get("spread", out.spread);
    f.Get("angle", out.angle);
    f.Get("speed", out.speed);
    f.Get("accel", out.accel);
    f.Get("volleys", out.volleys);
    f.Get("volleyDelay", out.volleyDelay);
    f.Get("spin", out.spin);
    f.Get("speedRange", out.speedRange);
    f.Get("offset", out.offset);
    if (!f.ok()) return false;
    auto check = [&f](bool good, const char* key, const std::string& what) {
        if (!good) f.Fail(key, what);
        return good;
    };
    // The chain stops at the first bad value, so one range error is reported at a time.
    return check(
               out.count >= 1 && out.count <= kMaxCount, "count",
               "expected 1 to " + std::to_string(kMaxCount) + " bullets, got " + std::to_string(out.count)) &&
           check(out.spread >= 0 && out.spread <= 720, "spread", "expected 0 to 720 degrees") &&
           check(std::isfinite(out.angle), "angle", "expected a number of degrees") &&
           check(out.speed > 0 && out.speed <= 50, "speed",
                 "expected more than 0 and at most 50 units a second") &&
           check(std::isfinite(out.accel) && std::abs(out.accel) <= 50, "accel", "expected -50 to 50") &&
           check(out.volleys >= 1, "volleys", "expected at least 1") &&
           check(out.volleyDelay >= 0, "volleyDelay", "expected 0 or more seconds") &&
           check(std::isfinite(out.spin), "spin", "expected a number of degrees") &&
           check(out.speedRange >= 0, "speedRange", "expected 0 or more");
}

// ---- ShotPattern
// -----------------------------------------------------------------------------------------------

void ShotPattern::SpreadAngles(int count, float spread, float centre, std::span<float> out) {
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), out.size());
    if (n == 0) return;
    if (n == 1) {
        out[0] = centre;
        return;
    }
    // A full ring would put the last bullet on top of the first: spread it over n gaps instead of n - 1.
    const float gaps = spread >= 360.0f ? static_cast<float>(n) : static_cast<float>(n - 1);
    // Five bullets over 60 degrees around 180 are 15 apart, from 150 to 210. Four over 360 are 90
    // apart, with the first on the centre.
    const float step = spread / gaps;
    const float first = spread >= 360.0f ? centre : centre - spread * 0.5f;
    for (std::size_t i = 0; i < n; ++i) out[i] = first + step * static_cast<float>(i);
}

float ShotPattern::AngleTowards(Vec3 from, Vec3 to) {
    // dx is taken backwards to match Heading, which points left at 90: a target straight to the
    // left gives atan2(1, 0), also 90.
    const float dx = from.x - to.x, dy = to.y - from.y;
    // Two points this close give no usable direction, so the shot goes straight down.
    if (dx * dx + dy * dy < 1e-12f) return 180.0f;
    return std::atan2(dx, dy) * kRad2Deg;
}

void ShotPattern::Shoot() {
    if (silent || !pool) return;
    // Shooting again drops volleys still owed from the last call and starts afresh; the first
    // volley leaves within this call.
    volleysLeft_ = std::max(params.volleys, 1);
    untilNext_ = 0;
    spinNow_ = 0;
    Volley();
}

void ShotPattern::Stop() {
    volleysLeft_ = 0;
}

void ShotPattern::OnDeactivate() {
    Stop();
}

void ShotPattern::OnFrame() {
    if (volleysLeft_ <= 0) return;
    // With a delay of 0.03 left to run and a frame of 0.1 the countdown falls to -0.07, and three
    // volleys bring it to -0.04, -0.01 and 0.02.
    untilNext_ -= Time::DeltaTime();
    // A long frame may owe several volleys; they leave together.
    while (volleysLeft_ > 0 && untilNext_ <= 0) Volley();
}

void ShotPattern::Volley() {
    --volleysLeft_;
    untilNext_ += params.volleyDelay;
    if (params.volleyDelay <= 0) untilNext_ = 0;
    const Vec3 origin = node().position() + Vec3(params.offset);
    float centre = params.angle;
    if (params.kind == ShotKind::Aimed && target) centre = AngleTowards(origin, target->position());
    if (params.kind == ShotKind::Spiral) centre += spinNow_;
    std::array<float, kMaxCount> angles{};
    // Clamped again because params need not have come through ReadShotParams, and angles has room
    // for kMaxCount only.
    const int count = std::clamp(params.count, 1, kMaxCount);
    if (params.kind == ShotKind::Random) {
        for (int i = 0; i < count; ++i)
            angles[static_cast<std::size_t>(i)] =
                centre + Random::Range(-params.spread * 0.5f, params.spread * 0.5f);
    } else {
        SpreadAngles(count, params.spread, centre, angles);
    }
    for (int i = 0; i < count; ++i) {
        Node* shot = pool->Take();
        // The rest of the volley is dropped, so a short volley adds one to the pool's missed
        // count, however many bullets it lacked.
        if (!shot) break;
        float speed = params.speed;
        if (params.kind == ShotKind::Random && params.speedRange > 0)
            speed += Random::Range(0.0f, params.speedRange);
        if (auto* mover = shot->GetComponent<ShotMover>())
            mover->Launch(origin, angles[static_cast<std::size_t>(i)], speed, params.accel);
        ++fired_;
    }
    // Only Spiral uses this: with a spin of 10, three volleys are turned by 0, 10 and 20 degrees.
    spinNow_ += params.spin;
    // With no delay between volleys they all leave at once; the loop in OnFrame would never end otherwise.
    if (params.volleyDelay <= 0)
        while (volleysLeft_ > 0) Volley();
}

// ---- ShotSequence
// ----------------------------------------------------------------------------------------------

void ShotSequence::StartShotRoutine() {
    if (silent || steps.empty()) return;
    running_ = true;
    step_ = 0;
    fired_ = 0;
    wait_ = 0;
    RunStep();
}

void ShotSequence::StopShotRoutine() {
    // Volleys that a pattern has already begun still run out; StopAllRoutines ends those too.
    running_ = false;
}

void ShotSequence::StopAllRoutines() {
    running_ = false;
    for (const Step& s : steps)
        if (s.pattern) s.pattern->Stop();
}

void ShotSequence::OnDeactivate() {
    running_ = false;
}

void ShotSequence::RunStep() {
    // Delays carry over, so the steps keep their timeline whatever the frame length. Each call fires at
    // most one round of the list: a list of zero-delay steps would spin forever otherwise.
    for (std::size_t guard = 0; running_ && wait_ <= 0 && guard <= steps.size(); ++guard) {
        if (step_ >= steps.size()) {
            // The end is noticed only once the last delay has passed, so running_ stays true
            // through that delay.
            if (!loop) {
                running_ = false;
                return;
            }
            step_ = 0;
        }
        const Step& s = steps[step_];
        if (s.pattern) s.pattern->Shoot();
        wait_ += std::max(s.delay, 0.0f);
        // The delay follows each repeat: 3 repeats with a delay of 0.2 fire at 0, 0.2 and 0.4, and
        // the next step comes at 0.6.
        if (++fired_ >= std::max(s.repeat, 1)) {
            fired_ = 0;
            ++step_;
        }
    }
    // Time still owed when the guard ends the loop is dropped, so it does not pile up from frame
    // to frame.
    if (wait_ <= 0) wait_ = 0;
}

void ShotSequence::OnFrame() {
    if (!running_) return;
    wait_ -= Time::DeltaTime();
    if (wait_ <= 0) RunStep();
}

}  // namespace engine
