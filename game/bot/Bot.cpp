#include "game/bot/Bot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdOverlay.h"
#include "game/ads/ManagerAds.h"
#include "game/bosses/BossCore.h"
#include "game/core/GameManager.h"
#include "game/core/Layers.h"
#include "game/enemies/BulletEnemy12.h"
#include "game/enemies/Enemy.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/PanelComplete.h"
#include "game/gameplay/PanelGameOver.h"
#include "game/gameplay/PanelMoreLive.h"
#include "game/gameplay/PanelPause.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"
#include "game/player/PlayerController.h"

namespace game {
namespace {

using engine::Vec2;

Bot::Stats gStats;

// The moments looked at: close together at first (a falling egg crosses the ship in a few frames), then
// wider apart.
constexpr float kFineStep = 0.025f, kFineUntil = 0.3f, kCoarseStep = 0.1f;
constexpr float kWallWeight = 0.5f, kWallRoom = 0.9f, kFloorRoom = 0.4f;
constexpr float kRestY = -4.6f;          // where the ship likes to sit: low, with room to dodge upwards
constexpr float kMissileHorizon = 0.5f;  // a missile is run from in short legs, see Danger
constexpr float kMissileChase = 1.4f;    // ... and kept away from for longer, see Chased
constexpr float kFileSpeed = 4.0f;       // units a second: faster than a dive, an entry flight
constexpr float kDiverLowY = -1.5f, kDiverReturn = 8.0f;
constexpr float kTwoLegGain = 0.05f;  // what a way round in two legs must gain over the best single move
constexpr float kBombLead = 0.4f;     // seconds: the bomb's flight (0.3 s) and a frame to lift and press
// Against a boss's pattern the bomb goes when the room runs out this soon: the button's press (0.2 s) and the
// flight come before the blast.
constexpr float kPatternBombLead = 0.6f;
constexpr float kMaxAccel = 4.0f;  // units a second per second: more is a jump, not a speeding shot
// A pressed bomb takes the button's press and its flight to go off: against a boss's pattern, whose shots
// it clears, a second press meanwhile wastes one.
constexpr int64_t kBombAgain = 36;
constexpr float kMissileBirdFirst = 4.0f;  // rows a missile bird counts ahead of the others when aiming
constexpr float kKeepBonus = 0.4f;  // what a change of mind must gain: a finger that dithers gets nowhere
// Menu pauses count frames (60 a second), not the clock: in a window the frame times follow the machine's
// load, and a restart must not move with them.
constexpr int64_t kMenuPause = 27;   // frames between two presses in the menus (0.45 s)
constexpr int64_t kPanelPause = 72;  // a result panel is read before it is left (1.2 s)
constexpr int64_t kFirstLook = 60;   // frames before the first press on a screen it has just been given
// A boss's fan spreads wide by the time it is low: in a bottom corner the ship has one way out of the outer
// rays, and the wall meets them there. While a pattern flies it keeps this much room from a side wall when
// it is this low.
constexpr float kPatternWallWeight = 2.0f, kPatternWallRoom = 1.2f, kCornerFloorRoom = 0.7f;
// What a move that leaves no room at all costs, against one that leaves room enough.
constexpr float kRoomWeight = 30.0f;

// Half the width and height a collider covers, in world units.
Vec2 HalfExtents(const engine::Collider2D& c) {
    const engine::Vec3 s = c.node().lossyScale();
    Vec2 h;
    switch (c.shape) {
        case engine::ShapeType::Circle:
            h = {c.radius, c.radius};
            break;
        case engine::ShapeType::Box:
            h = c.size * 0.5f;
            break;
        case engine::ShapeType::Polygon:
            for (const Vec2& p : c.points) h = {std::max(h.x, std::fabs(p.x)), std::max(h.y, std::fabs(p.y))};
            break;
    }
    return {h.x * std::fabs(s.x), h.y * std::fabs(s.y)};
}

// A convex polygon collider's outline in bands across its height: in each, how far it reaches left and right.
std::vector<Bot::Band> Outline(const engine::Collider2D& c) {
    std::vector<Bot::Band> bands;
    if (c.shape != engine::ShapeType::Polygon || c.points.size() < 3) return bands;
    const engine::Vec3 s = c.node().lossyScale();
    std::vector<Vec2> pts;
    pts.reserve(c.points.size());
    float lo = 1e30f, hi = -1e30f;
    for (const Vec2& p : c.points) {
        pts.push_back({(p.x + c.offset.x) * s.x, (p.y + c.offset.y) * s.y});
        lo = std::min(lo, pts.back().y);
        hi = std::max(hi, pts.back().y);
    }
    for (int i = 0; i < Bot::kBands; ++i) {
        const float y0 = lo + (hi - lo) * static_cast<float>(i) / Bot::kBands;
        const float y1 = lo + (hi - lo) * static_cast<float>(i + 1) / Bot::kBands;
        float x0 = 1e30f, x1 = -1e30f;
        for (size_t j = 0; j < pts.size(); ++j) {
            const Vec2 a = pts[j], b = pts[(j + 1) % pts.size()];
            if (a.y >= y0 && a.y <= y1) x0 = std::min(x0, a.x), x1 = std::max(x1, a.x);
            for (const float y : {y0, y1}) {
                if ((a.y - y) * (b.y - y) > 0 || a.y == b.y) continue;
                const float x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
        }
        if (x0 <= x1) bands.push_back({y0, y1, x0, x1});
    }
    return bands;
}

bool Shown(const engine::Component* c) {
    return c && c->node().activeInHierarchy();
}

Vec2 ToScreen(Vec2 world) {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->WorldToScreen({world.x, world.y, 0}) : world;
}

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The ship's way from `from` towards `to`, at the finger's speed; the length is taken once for the many
// moments looked at along it.
struct Leg {
    Vec2 from, to, d;
    float len;
    Leg(Vec2 a, Vec2 b) : from(a), to(b), d(b - a), len(Length(d)) {}
    // Where the ship is `t` seconds after it starts.
    Vec2 At(float t) const {
        const float reach = Bot::kFingerSpeed * t;
        if (len <= reach || len <= 0) return to;
        return from + d * (reach / len);
    }
};

// Whether `th` and a ship going from `from` to `to` stay too far apart to meet within `horizon` seconds, told
// without walking the moments: the ship keeps to the box of its straight leg, a straight threat to the box of
// its path and a missile to its reach around where it is. Most threats are far from most places looked at,
// and this spares them the walk; a small slack keeps the answer on the safe side of rounding.
bool Apart(Vec2 from, Vec2 to, const Bot::Threat& th, float horizon, float rx, float ry) {
    constexpr float kSlack = 1e-3f;
    const float last = horizon + kCoarseStep;  // beyond the last moment looked at
    Vec2 lo = th.pos, hi = th.pos;
    if (th.homing > 0) {
        const float r = th.homing * last;
        lo = lo - Vec2{r, r};
        hi = hi + Vec2{r, r};
    } else {
        const Vec2 end = th.At(last);
        lo = {std::min(lo.x, end.x), std::min(lo.y, end.y)};
        hi = {std::max(hi.x, end.x), std::max(hi.y, end.y)};
    }
    const float gx = std::max(lo.x - std::max(from.x, to.x), std::min(from.x, to.x) - hi.x);
    const float gy = std::max(lo.y - std::max(from.y, to.y), std::min(from.y, to.y) - hi.y);
    return gx >= rx + kSlack || gy >= ry + kSlack;
}

float LureWeight(TypeItem t) {
    switch (t) {
        case TypeItem::BonusBullet:
            return 3.0f;
        case TypeItem::Gold:
        case TypeItem::Silver:
            return 1.2f;
        default:
            return 0.8f;
    }
}

// The screen bomb clears drops and boss projectiles but not missiles: only running from a missile helps.
Bot::Field WithoutMissiles(const Bot::Field& f) {
    Bot::Field g = f;
    std::erase_if(g.threats, [](const Bot::Threat& t) { return t.homing > 0; });
    return g;
}

// The clear room of the coming moment, as a finger sees a boss's pattern: the ship's rectangle cut into small
// cells and the next second and a bit into slices. A cell is clear in a slice when the ship centred on it
// touches no threat's predicted path during that slice; a move is judged by the cells a ship at finger speed
// can still be at, slice after slice, going only through clear ones. A ship running ahead of a sweeping arm
// to a wall sees its room shrink to nothing; one that slips through the arm's gap finds the open field
// behind.
class RoomGrid {
  public:
    static constexpr float kCell = 0.2f, kSlice = 0.05f;
    static constexpr int kCols = 32, kMaxRows = 24, kSlices = 24;
    // Cells a ship crosses in one slice at finger speed (a step at a time, so it never jumps a shot).
    static constexpr int kReach = static_cast<int>(Bot::kFingerSpeed * kSlice / kCell + 0.5f);
    // This many cells a slice is room enough: more does not make a place better.
    static constexpr int kComfort = 48;

    explicit RoomGrid(const Bot::Field& f) : y0_(f.floor) {
        rows_ = std::clamp(static_cast<int>((Bot::kMaxY - f.floor) / kCell + 1e-3f) + 1, 1, kMaxRows);
        const uint32_t all = ~uint32_t{0};
        for (Rows& r : free_) r.fill(all);
        const std::vector<Bot::Band> hull = Bot::Hull(f);
        for (const Bot::Threat& th : f.threats) {
            if (th.homing > 0) continue;  // a missile turns after the ship: Danger and Chased weigh it
            const float hx = th.half.x + th.margin, hy = th.half.y + th.margin;
            for (int k = 0; k < kSlices; ++k) {
                const Vec2 a = th.At(kSlice * static_cast<float>(k));
                const Vec2 b = th.At(kSlice * static_cast<float>(k + 1));
                const float ax = std::min(a.x, b.x) - hx, bx = std::max(a.x, b.x) + hx;
                const float ay = std::min(a.y, b.y) - hy, by = std::max(a.y, b.y) + hy;
                // Ship centres whose band meets the threat's box over the slice.
                for (const Bot::Band& band : hull) {
                    const int c0 =
                        std::max(0, static_cast<int>(std::floor((ax - band.x1 - Bot::kMinX) / kCell)) + 1);
                    const int c1 = std::min(
                        kCols - 1, static_cast<int>(std::ceil((bx - band.x0 - Bot::kMinX) / kCell)) - 1);
                    const int r0 =
                        std::max(0, static_cast<int>(std::floor((ay - band.y1 - y0_) / kCell)) + 1);
                    const int r1 =
                        std::min(rows_ - 1, static_cast<int>(std::ceil((by - band.y0 - y0_) / kCell)) - 1);
                    if (c0 > c1 || r0 > r1) continue;
                    const uint32_t bits = (c1 - c0 == 31 ? all : ((uint32_t{1} << (c1 - c0 + 1)) - 1)) << c0;
                    for (int r = r0; r <= r1; ++r) free_[k][r] &= ~bits;
                    open_ = false;
                }
            }
        }
        memo_.fill(-1);
    }

    // The cell nearest a place of the ship's rectangle.
    int Col(Vec2 p) const {
        return std::clamp(static_cast<int>(std::lround((p.x - Bot::kMinX) / kCell)), 0, kCols - 1);
    }
    int Row(Vec2 p) const {
        return std::clamp(static_cast<int>(std::lround((p.y - y0_) / kCell)), 0, rows_ - 1);
    }

    // The room left to a ship that is at `at` when the first slice ends: 0 (caught within the look) to 1
    // (room enough in every slice). `alive`, when given, gets the seconds until no clear cell is left to it.
    float Room(Vec2 at, float* alive = nullptr) {
        if (open_) {
            if (alive) *alive = kSlice * kSlices;
            return 1;
        }
        const int col = Col(at), row = Row(at);
        float& memo = memo_[static_cast<size_t>(row * kCols + col)];
        float& lasts = alive_[static_cast<size_t>(row * kCols + col)];
        if (memo < 0) Flood(col, row, memo, lasts);
        if (alive) *alive = lasts;
        return memo;
    }

  private:
    using Rows = std::array<uint32_t, kMaxRows>;

    void Flood(int col, int row, float& room, float& alive) const {
        Rows cur{};
        cur[static_cast<size_t>(row)] = uint32_t{1} << col;
        int lo = row, hi = row;  // the rows the reachable cells can be in
        float sum = 0;
        alive = kSlice * kSlices;
        for (int k = 1; k < kSlices; ++k) {
            const Rows& clear = free_[static_cast<size_t>(k)];
            int count = 0;
            for (int r = lo; r <= hi; ++r) cur[r] &= clear[r];
            for (int step = 0; step < kReach; ++step) {
                // Alternate square and cross steps: after a few the reach is nearly round.
                Rows next{};
                for (int r = lo; r <= hi; ++r) {
                    const uint32_t x = cur[r];
                    const uint32_t side = x | (x << 1) | (x >> 1);
                    next[r] |= side;
                    const uint32_t up = step % 2 == 0 ? side : x;
                    if (r > 0) next[r - 1] |= up;
                    if (r + 1 < rows_) next[r + 1] |= up;
                }
                lo = std::max(0, lo - 1);
                hi = std::min(rows_ - 1, hi + 1);
                for (int r = lo; r <= hi; ++r) cur[r] = next[r] & clear[r];
            }
            for (int r = lo; r <= hi; ++r) count += std::popcount(cur[r]);
            if (count == 0) {
                alive = kSlice * static_cast<float>(k);
                break;
            }
            sum += std::min(1.0f, static_cast<float>(count) / kComfort);
        }
        room = sum / (kSlices - 1);
    }

    std::array<Rows, kSlices> free_;
    int rows_ = 1;
    float y0_ = Bot::kMinY;
    bool open_ = true;  // no threat comes near the ship's rectangle within the look
    std::array<float, kCols * kMaxRows> memo_{}, alive_{};
};

}  // namespace

const Bot::Stats& Bot::stats() {
    return gStats;
}

void Bot::Stats::Progress(int64_t frame) {
    longestQuiet = std::max(longestQuiet, frame - lastProgressFrame);
    lastProgressFrame = frame;
}

void Bot::ResetStats() {
    gStats = Stats{};
}

void Bot::NoteHanded() {
    gStats.handed = true;
}

// Seconds until `th` would overlap a ship going to `to`, or a negative number when it stays clear.
float Bot::HitTime(const Field& f, const Threat& th, Vec2 to, float until) {
    Vec2 p = th.pos;
    float before = 0;
    // A missile catches any ship that stops within its reach: what counts is where it is in the next half
    // second, and the looks after that pick the next way out.
    const float horizon = std::min(until, th.homing > 0 ? kMissileHorizon : kHorizon);
    // The two shapes' reach together (a pattern's shots meet the hull's bands, which lie within its box).
    float ex = f.shipHalf.x, ey = f.shipHalf.y;
    if (f.pattern)
        for (const Band& b : f.hull) {
            ex = std::max({ex, -b.x0, b.x1});
            ey = std::max({ey, -b.y0, b.y1});
        }
    if (Apart(f.ship, to, th, horizon, th.half.x + th.margin + ex, th.half.y + th.margin + ey)) return -1;
    const Leg leg(f.ship, to);
    for (float t = 0; t <= horizon + 1e-4f; t += t < kFineUntil ? kFineStep : kCoarseStep) {
        const Vec2 s = leg.At(t);
        if (th.homing > 0) {
            // A missile turns after the ship wherever it goes: only running from it helps.
            const Vec2 d = s - p;
            const float len = Length(d), reach = th.homing * (t - before);
            p = len <= reach ? s : p + d * (reach / len);
        } else {
            p = th.At(t);
        }
        before = t;
        if (Touches(f, th, p, s)) return t;
    }
    return -1;
}

Vec2 Bot::Threat::At(float t) const {
    if (accel == 0) return pos + vel * t;
    const float speed = Length(vel);
    if (speed <= 0) return pos;
    // Its speed changes evenly and stops at nothing.
    const float stop = accel < 0 ? speed / -accel : 1e30f;
    const float u = std::min(t, stop);
    return pos + vel * ((u + 0.5f * accel * u * u / speed));
}

std::vector<Bot::Band> Bot::Hull(const Field& f) {
    if (!f.hull.empty()) return f.hull;
    return {{-f.shipHalf.y, f.shipHalf.y, -f.shipHalf.x, f.shipHalf.x}};
}

// Whether a threat at `at` meets the ship at `ship`: while a boss's pattern flies its shots are threaded past
// the hull's outline, anything else keeps clear of the ship's whole box.
bool Bot::Touches(const Field& f, const Threat& th, Vec2 at, Vec2 ship) {
    const float hx = th.half.x + th.margin, hy = th.half.y + th.margin;
    if (!f.pattern || f.hull.empty() || th.homing > 0)
        return std::fabs(at.x - ship.x) < hx + f.shipHalf.x && std::fabs(at.y - ship.y) < hy + f.shipHalf.y;
    const Vec2 d = at - ship;
    for (const Band& b : f.hull)
        if (d.x + hx > b.x0 && d.x - hx < b.x1 && d.y + hy > b.y0 && d.y - hy < b.y1) return true;
    return false;
}

float Bot::Danger(const Field& f, Vec2 to, float until, float straightUntil) {
    float danger = 0;
    for (const Threat& th : f.threats) {
        const float t = HitTime(f, th, to, th.homing > 0 ? until : std::min(until, straightUntil));
        if (t < 0) continue;
        // Sooner is much worse: one shot now outweighs a few that a later look can still avoid.
        const float horizon = (th.homing > 0 ? kMissileHorizon : kHorizon) + kCoarseStep;
        const float soon = (horizon - t) / horizon;
        danger += horizon * soon * soon;
    }
    return danger;
}

float Bot::FirstHit(const Field& f, Vec2 to) {
    float first = 1e30f;
    for (const Threat& th : f.threats)
        if (const float t = HitTime(f, th, to); t >= 0) first = std::min(first, t);
    return first;
}

// How hard the missiles would press a ship going to `to`: a missile that catches it after the first leg
// (within what is left of its flight) weighs by how soon, one that ends its flight near the ship a little.
// A ship that only looks at the next half second runs into a corner or back past the missile.
float Bot::Chased(const Field& f, Vec2 to) {
    float pressure = 0;
    for (const Threat& th : f.threats) {
        if (th.homing <= 0) continue;
        const float rx = th.half.x + f.shipHalf.x + kMargin;
        const float ry = th.half.y + f.shipHalf.y + kMargin;
        const float until = std::min(th.life, kMissileChase);
        Vec2 p = th.pos, s = f.ship;
        bool caught = false;
        const Leg leg(f.ship, to);
        for (float t = kCoarseStep; t <= until + 1e-4f; t += kCoarseStep) {
            s = leg.At(t);
            const Vec2 d = s - p;
            const float len = Length(d), reach = th.homing * kCoarseStep;
            p = len <= reach ? s : p + d * (reach / len);
            if (std::fabs(p.x - s.x) < rx && std::fabs(p.y - s.y) < ry) {
                pressure += kMissileChase + kCoarseStep - t;
                caught = true;
                break;
            }
        }
        if (!caught) pressure += 0.3f * std::max(0.0f, 2.0f - Length(s - p));
    }
    return pressure;
}

bool Bot::Cornered(const Field& f, Vec2 target) {
    const Field g = WithoutMissiles(f);
    if (!f.pattern) return FirstHit(g, target) < kBombLead;
    float alive = 0;
    Room(g, target, &alive);
    float leg = 1e30f;
    for (const Threat& th : g.threats)
        if (const float t = HitTime(g, th, target, RoomGrid::kSlice); t >= 0) leg = std::min(leg, t);
    return std::min(leg, alive) < kPatternBombLead;
}

const Bot::Threat* Bot::Culprit(const Field& f) {
    const Threat* best = nullptr;
    float nearest = 1e30f;
    for (const Threat& th : f.threats) {
        // How many times its reach (both shapes together) the threat is from the ship, a frame on.
        const Vec2 p = th.pos + th.vel * (1.0f / 60.0f);
        const float d = std::max(std::fabs(p.x - f.ship.x) / (th.half.x + f.shipHalf.x),
                                 std::fabs(p.y - f.ship.y) / (th.half.y + f.shipHalf.y));
        if (d < nearest) {
            nearest = d;
            best = &th;
        }
    }
    return nearest < 2.0f ? best : nullptr;
}

float Bot::Room(const Field& f, Vec2 to, float* alive) {
    RoomGrid grid(f);
    return grid.Room(Leg(f.ship, to).At(RoomGrid::kSlice), alive);
}

Vec2 Bot::ChooseTarget(const Field& f) {
    float alive = 0;
    const Vec2 to = Choose(f, &alive);
    if (!f.pattern || alive >= RoomGrid::kSlice * RoomGrid::kSlices - 1e-4f) return to;
    // No way keeps its margin from the pattern through the look (a wide fan's rays leave gaps only a little
    // wider than the wings): the shots' own outlines are threaded instead.
    Field exact = f;
    for (Threat& th : exact.threats)
        if (th.margin == kPatternMargin) th.margin = 0;
    return Choose(exact, &alive);
}

Vec2 Bot::Choose(const Field& f, float* alive) {
    Vec2 best = f.ship;
    float bestScore = 1e30f;
    // Above a banner the ship's floor rises: the resting row keeps its room to dodge downwards.
    const float restY = std::max(kRestY, f.floor + (kRestY - kMinY));
    std::optional<RoomGrid> grid;
    if (f.pattern) grid.emplace(f);
    // The score of going to `c`, from what its threats weigh (`score`) on.
    auto rest = [&](Vec2 c, float score) {
        if (f.hasAim) score += 0.7f * std::fabs(c.x - f.aimX);
        score += 0.25f * Length(c - f.ship) + 0.4f * std::fabs(c.y - restY);
        // A wall or the floor leaves one way out: a sweeping pattern or a missile pins the ship there.
        if (f.pinning)
            score += kWallWeight * (std::max(0.0f, kWallRoom - (kMaxX - std::fabs(c.x))) +
                                    std::max(0.0f, kFloorRoom - (c.y - f.floor)));
        if (f.pattern && c.y - f.floor < kCornerFloorRoom)
            score += kPatternWallWeight * std::max(0.0f, kPatternWallRoom - (kMaxX - std::fabs(c.x)));
        for (const Lure& l : f.lures) {
            const float d = Length(c - l.pos);
            if (d < 1.6f) score -= l.weight * (1.6f - d);
        }
        return score;
    };
    auto consider = [&](Vec2 c, float bonus = 0) {
        // Threats only add to a score (and rounding keeps that order): a place that cannot beat the best
        // even with none is not weighed against them.
        if (rest(c, bonus) >= bestScore - 1e-4f) return;
        float score = 0;
        if (grid) {
            // While a boss's pattern flies, a move is judged by its first slice and by the room it leaves
            // after it, not by standing at its end for the whole look: the pattern is crossed, not waited
            // out. The room only adds too, and its flood is the costly part.
            score = rest(c, Danger(f, c, 1e30f, RoomGrid::kSlice) * 100.0f + Chased(f, c) * 8.0f + bonus);
            if (score >= bestScore - 1e-4f) return;
            score += kRoomWeight * (1.0f - grid->Room(Leg(f.ship, c).At(RoomGrid::kSlice)));
        } else {
            score = rest(c, Danger(f, c) * 100.0f + Chased(f, c) * 8.0f + bonus);
        }
        if (score < bestScore - 1e-4f) {
            bestScore = score;
            best = c;
        }
    };
    consider({std::clamp(f.ship.x, kMinX, kMaxX), std::clamp(f.ship.y, f.floor, kMaxY)});
    if (f.hasKeep) consider(f.keep, -kKeepBonus);
    // Close around the ship, for threading a dense pattern.
    for (float r : {0.35f, 0.7f})
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * (2 * 3.14159265f / 12);
            consider({std::clamp(f.ship.x + r * std::cos(a), kMinX, kMaxX),
                      std::clamp(f.ship.y + r * std::sin(a), f.floor, kMaxY)});
        }
    for (float y : {restY, -3.9f, -3.2f, -2.5f, -1.8f, -1.1f})
        for (float x = kMinX; x <= kMaxX + 1e-4f; x += 0.2f) consider({x, y});
    if (grid) {  // the room already looks past the first slice
        grid->Room(Leg(f.ship, best).At(RoomGrid::kSlice), alive);
        return best;
    }
    if (const float danger = Danger(f, best); danger > 0) {
        if (const Vec2 way = TwoLegs(f, danger); way.x != f.ship.x || way.y != f.ship.y) return way;
    }
    return best;
}

// No single move is safe: a way round in two legs, a short step first and then on from there, as a finger
// threads a closing pattern. Returns the first leg's end when the two legs together beat `danger` (the best
// single move's), else the ship's own position.
Vec2 Bot::TwoLegs(const Field& f, float danger) {
    Vec2 way = f.ship;
    float best = danger - kTwoLegGain;
    auto around = [&f](Vec2 c, float r, int i, int n) {
        const float a = static_cast<float>(i) * (2 * 3.14159265f / static_cast<float>(n));
        return Vec2{std::clamp(c.x + r * std::cos(a), kMinX, kMaxX),
                    std::clamp(c.y + r * std::sin(a), f.floor, kMaxY)};
    };
    for (float r : {0.6f, 1.2f})
        for (int i = 0; i < 16; ++i) {
            const Vec2 w = around(f.ship, r, i, 16);
            const float t1 = Length(w - f.ship) / kFingerSpeed;
            const float first = Danger(f, w, t1);
            if (first >= best) continue;
            // The field as it will be when the first leg ends.
            Field g;
            g.ship = w;
            g.shipHalf = f.shipHalf;
            g.threats.reserve(f.threats.size());
            for (Threat th : f.threats) {
                if (th.homing > 0) {
                    const Vec2 d = w - th.pos;
                    const float len = Length(d), reach = th.homing * t1;
                    th.pos = len <= reach ? w : th.pos + d * (reach / len);
                    th.life -= t1;
                } else {
                    th.pos = th.pos + th.vel * t1;
                }
                g.threats.push_back(th);
            }
            float second = Danger(g, w);
            for (int j = 0; j < 12 && second > 0; ++j)
                second = std::min(second, Danger(g, around(w, 0.6f, j, 12)));
            if (first + second < best) {
                best = first + second;
                way = w;
            }
        }
    return way;
}

Bot::Field Bot::Look() {
    Field f;
    const PlayerController* ship = PlayerController::Instance;
    f.ship = ship ? ship->node().position().xy() : Vec2{};
    if (ship && ship->collider) {
        f.shipHalf = HalfExtents(*ship->collider);
        f.hull = Outline(*ship->collider);
    }
    if (ship) f.floor = std::max(kMinY, ship->FloorY());
    const uint32_t mask = engine::LayerBit(layers::kEnemy) | engine::LayerBit(layers::kItem) |
                          engine::LayerBit(layers::kEnemyShot);
    engine::Physics2D::OverlapBox({0, 0}, {7.6f, 13.2f}, 0, found_, mask);
    const float dt = engine::Time::DeltaTime();
    seen_.clear();
    seen_.reserve(found_.size());
    float lowestEnemy = 1e9f;
    for (engine::Collider2D* c : found_) {
        engine::Node& n = c->node();
        if (!n.activeInHierarchy() || !c->IsEnabled()) continue;
        const engine::Vec3 scale = n.lossyScale();
        const Vec2 pos = n.position().xy() + Vec2{c->offset.x * scale.x, c->offset.y * scale.y};
        const Vec2 half = HalfExtents(*c);
        // Objects moved by the physics steps (every 0.02 s) stand still in the frames between two steps: the
        // speed is measured from one move to the next, and kept in between.
        Track track{pos, {}, 0, 0};
        if (const Track* last = LastTrack(c)) {
            const Track& was = *last;
            track = was;
            track.since += dt;
            track.age += dt;
            if (pos.x != was.pos.x || pos.y != was.pos.y) {
                track.vel = track.since > 0 ? (pos - was.pos) * (1.0f / track.since) : Vec2{};
                track.pos = pos;
                track.since = 0;
            }
            // Six frames hold five physics steps exactly: over them the speed is the true one, not the
            // step-to-frame stutter of one frame's move.
            if (track.count == Track::kFrames) {
                const float span = track.age - track.wasAge[track.next];
                if (span > 0) track.vel = (pos - track.was[track.next]) * (1.0f / span);
            }
        }
        // A jump (a reused object placed elsewhere) is no speed.
        if (Length(track.vel) > 30.0f) track.vel = {};
        const float speed = Length(track.vel);
        // Only a speed measured over the whole ring is true (a young shot's first frames stutter with the
        // physics steps): the growth is told from two of them, a jump or a start counting as none.
        const bool whole = track.count == Track::kFrames;
        if (whole) {
            const float span = track.age - track.wasAge[track.next], was = track.wasSpeed[track.next];
            track.accel = span > 0 && was > 0 && speed > 0
                              ? std::clamp((speed - was) / span, -kMaxAccel, kMaxAccel)
                              : 0;
        }
        track.was[track.next] = pos;
        track.wasAge[track.next] = track.age;
        track.wasSpeed[track.next] = whole ? speed : -1;
        track.next = (track.next + 1) % Track::kFrames;
        track.count = std::min(track.count + 1, Track::kFrames);
        const Vec2 vel = track.vel;
        seen_.push_back({c, track});
        const int layer = n.layer();
        if (layer == layers::kItem) {
            const Item* item = c->BodyNode().GetComponent<Item>();
            if (!item) item = n.GetComponent<Item>();
            if (!item) continue;
            if (Item::IsHarmful(item->typeItem)) {
                const bool shot =
                    item->typeItem == TypeItem::BulletSpace || item->typeItem == TypeItem::BulletEnemy9;
                f.threats.push_back({pos, vel, half, shot ? Kind::Shot : Kind::Drop});
            } else if (pos.y < 2.0f) {
                f.lures.push_back({pos + vel * 0.3f, LureWeight(item->typeItem)});
            }
            continue;
        }
        if (layer == layers::kEnemyShot) {
            const BulletEnemy12* missile = n.GetComponent<BulletEnemy12>();
            f.pinning = true;
            if (missile) {
                f.threats.push_back({pos, vel, half, Kind::Shot, missile->MissileSpeed,
                                     std::max(0.0f, BulletEnemy12::kLifeTime - track.age)});
            } else {
                // A boss's pattern flies slow and straight: it is threaded closely, as a player does.
                f.pattern = true;
                f.threats.push_back({pos, vel, half, Kind::Shot, 0, 0, kPatternMargin, track.accel});
            }
            continue;
        }
        f.threats.push_back({pos, vel, half, Kind::Body});
        // Entering enemies come in files along one curve: where the first is now, the next one will be.
        if (Length(vel) > kFileSpeed) f.threats.push_back({pos, {}, half, Kind::Body});
        const Enemy* e = n.parent() ? n.parent()->GetComponent<Enemy>() : nullptr;
        // A diver that has come to rest low down flies back up to its slot at any moment, in a second.
        if (pos.y < kDiverLowY && Length(vel) < 1.0f) {
            Vec2 back{0, kDiverReturn};
            if (e && e->node().parent()) back = e->node().parent()->position().xy() + e->posInit.xy() - pos;
            f.threats.push_back({pos, back, half, Kind::Body});
        }
        if (e && e->isDie && !dying_.contains(e)) {
            dying_.insert(e);
            ++f.kills;
        } else if (e && !e->isDie) {
            dying_.erase(e);
        }
        // Aim at the lowest opponent ahead of the ship: it is the one that dives or drops first; a missile
        // bird goes first, whatever its row.
        const float rank = pos.y - (e && e->typeEnemy == TypeEnemy::Enemy12 ? kMissileBirdFirst : 0.0f);
        if (layer == layers::kEnemy && pos.y > f.ship.y + 1.5f && rank < lowestEnemy &&
            std::fabs(pos.x) < 3.6f) {
            lowestEnemy = rank;
            f.aimX = pos.x;
            f.hasAim = true;
        }
    }
    if (const BossCore* boss = BossCore::Live()) {
        f.aimX = boss->node().position().x;
        f.hasAim = true;
    }
    // A collider with several fixtures is found once per fixture, with the same track each time: one is kept.
    const auto byCollider = [](const Seen& a, const Seen& b) {
        return std::less<>{}(a.collider, b.collider);
    };
    std::sort(seen_.begin(), seen_.end(), byCollider);
    seen_.erase(std::unique(seen_.begin(), seen_.end(),
                            [](const Seen& a, const Seen& b) { return a.collider == b.collider; }),
                seen_.end());
    std::swap(lastPos_, seen_);
    return f;
}

const Bot::Track* Bot::LastTrack(const engine::Collider2D* c) const {
    const auto it = std::lower_bound(
        lastPos_.begin(), lastPos_.end(), c,
        [](const Seen& s, const engine::Collider2D* k) { return std::less<>{}(s.collider, k); });
    return it != lastPos_.end() && it->collider == c ? &it->track : nullptr;
}

void Bot::Tap(Vec2 world) {
    const Vec2 screen = ToScreen(world);
    engine::Input::FeedTouchDown(0, screen);
    releasePending_ = true;
    releaseAt_ = screen;
}

bool Bot::Press(std::string_view button) {
    std::vector<engine::UiButton*> buttons;
    engine::UiRouter::ActiveButtons(buttons);
    for (engine::UiButton* b : buttons) {
        if (!b->interactable || b->node().name() != button) continue;
        const auto* rect = b->node().GetComponent<engine::UiRect>();
        Tap(rect ? rect->CenterWorld() : b->node().position().xy());
        waitUntil_ = engine::Time::FrameCount() + kMenuPause;
        return true;
    }
    return false;
}

void Bot::Lift() {
    if (!fingerDown_) return;
    engine::Input::FeedTouchUp(0, ToScreen(finger_));
    fingerDown_ = false;
}

void Bot::TakeOver() {
    waitUntil_ = engine::Time::FrameCount() + kFirstLook;
}

void Bot::LetGo() {
    if (releasePending_) {
        engine::Input::FeedTouchUp(0, releaseAt_);
        releasePending_ = false;
    }
    Lift();
    bomb_ = BombStep::None;
}

void Bot::Menus() {
    if (engine::Time::FrameCount() < waitUntil_) return;
    switch (GameManager::scene) {
        case Scene::HOME:
            Press("Start");
            break;
        case Scene::SELECTLEVEL: {
            if (Press("Play")) return;  // the bonus shop's start
            // The highest open level that the map shows.
            std::vector<engine::UiButton*> buttons;
            engine::UiRouter::ActiveButtons(buttons);
            engine::UiButton* pick = nullptr;
            int pickNumber = 0;
            for (engine::UiButton* b : buttons) {
                const std::string& name = b->node().name();
                if (!b->interactable || !name.starts_with("Level")) continue;
                const int number = std::atoi(name.c_str() + 5);
                const auto* rect = b->node().GetComponent<engine::UiRect>();
                const Vec2 at = rect ? rect->CenterWorld() : b->node().position().xy();
                if (std::fabs(at.y) > 5.6f || std::fabs(at.x) > 3.4f) continue;
                if (number > pickNumber) {
                    pickNumber = number;
                    pick = b;
                }
            }
            if (pick) {
                Press(pick->node().name());
            } else {
                Press("Back");
            }
            break;
        }
        case Scene::SHOP:
            Press("Back");
            break;
        default:
            break;
    }
}

// Counts the hit that ended the ship's life by what came nearest to it in the last look.
void Bot::NoteHit() {
    ++gStats.hits;
    const Threat* th = Culprit(last_);
    if (!th) return;
    switch (th->kind) {
        case Kind::Body:
            ++gStats.diveHits;
            break;
        case Kind::Shot:
            ++gStats.shotHits;
            break;
        case Kind::Drop:
            ++gStats.dropHits;
            break;
    }
}

// Progress is the attempt getting further than it got so far: a later wave, a kill in the furthest wave, the
// boss's health lower than ever. A continue goes on with the attempt; a restart begins a new one.
void Bot::NoteProgress() {
    const int64_t frame = engine::Time::FrameCount();
    if (LoadMap::idMap != lastMap_) {
        lastMap_ = LoadMap::idMap;
        furthestWave_ = 0;
        lowestBossHealth_ = -1;
        gStats.Progress(frame);
    }
    // The level started again (only a restart takes the wave back): a new attempt, and getting as far as the
    // last one is progress again.
    if (LoadMap::currentWave < furthestWave_) {
        furthestWave_ = 0;
        lowestBossHealth_ = -1;
    }
    if (LoadMap::currentWave > furthestWave_) {
        furthestWave_ = LoadMap::currentWave;
        gStats.Progress(frame);
    }
    if (const BossCore* boss = BossCore::Live();
        boss && (lowestBossHealth_ < 0 || boss->Health < lowestBossHealth_)) {
        lowestBossHealth_ = boss->Health;
        gStats.Progress(frame);
    }
}

void Bot::Play() {
    PlayerController* ship = PlayerController::Instance;
    if (!ship || PlayerController::isDie || !ship->node().activeInHierarchy()) {
        if (shipAlive_ && PlayerController::isDie) NoteHit();
        shipAlive_ = false;
        hasTarget_ = false;
        Lift();
        lastPos_.clear();
        return;
    }
    shipAlive_ = true;
    Field f = Look();
    if (f.kills > 0 && LoadMap::currentWave == furthestWave_) gStats.Progress(engine::Time::FrameCount());
    last_ = f;
    ++gStats.playFrames;
    if (bomb_ == BombStep::Lifted) {
        bomb_ = Press("Rocket") ? BombStep::Pressed : BombStep::None;
        if (bomb_ == BombStep::Pressed) {
            ++gStats.bombs;
            bombAgainAt_ = engine::Time::FrameCount() + kBombAgain;
        }
        waitUntil_ = 0;
        return;
    }
    if (bomb_ == BombStep::Pressed) bomb_ = BombStep::None;
    if (!fingerDown_) {
        finger_ = f.ship;
        pressOffset_ = {};
        engine::Input::FeedTouchDown(0, ToScreen(finger_));
        fingerDown_ = true;
        return;
    }
    f.keep = target_;
    f.hasKeep = hasTarget_;
    // The ship shows the finger's last move in the next frame: a pattern is threaded from where it will be, a
    // step of the finger ahead of where it is seen.
    if (f.pattern) {
        const Vec2 next = finger_ - pressOffset_;
        f.ship = {std::clamp(next.x, kMinX, kMaxX), std::clamp(next.y, f.floor, kMaxY)};
    }
    const Vec2 target = ChooseTarget(f);
    target_ = target;
    hasTarget_ = true;
    // Cornered: whatever way it goes, something hits it within a moment.
    const GamePlayManager* gpm = GamePlayManager::Instance;
    if (gpm && gpm->rocket > 0 && (!f.pattern || engine::Time::FrameCount() >= bombAgainAt_) &&
        Cornered(f, target)) {
        Lift();
        bomb_ = BombStep::Lifted;
        return;
    }
    // The finger heads for the target itself (the ship keeps the offset it had when pressed, and shows a move
    // a frame later): steering by the ship's lagging position would overshoot and sway.
    Vec2 step = (target + pressOffset_) - finger_;
    const float reach = kFingerSpeed * engine::Time::UnscaledDeltaTime();
    if (const float len = Length(step); len > reach && len > 0) step = step * (reach / len);
    finger_ = finger_ + step;
    engine::Input::FeedTouchMove(0, ToScreen(finger_));
}

void Bot::OnFrame() {
    if (releasePending_) {
        engine::Input::FeedTouchUp(0, releaseAt_);
        releasePending_ = false;
        return;
    }
    NoteProgress();

    // An ad covers the game: a video is watched to its end, anything else is closed when it lets itself be.
    if (const ManagerAds* ads = ManagerAds::Ins;
        ads && ads->Showing() != "none" && ads->Showing() != "banner") {
        Lift();
        const bool watching = ads->overlay && ads->overlay->CardRewarded() && !ads->overlay->CardEnded();
        if (!watching && engine::Time::FrameCount() >= waitUntil_) Press("AdClose");
        return;
    }
    if (GameManager::scene != Scene::GAMEPLAY) {
        Lift();
        sawGameOver_ = sawComplete_ = false;
        Menus();
        return;
    }
    const GamePlayManager* gpm = GamePlayManager::Instance;
    const int64_t now = engine::Time::FrameCount();
    if (gpm && Shown(gpm->panelComplete)) {
        Lift();
        if (!sawComplete_) {
            sawComplete_ = true;
            ++gStats.levelsWon;
            gStats.Progress(engine::Time::FrameCount());
            waitUntil_ = now + kPanelPause;
        }
        if (now >= waitUntil_) Press("Next");
        return;
    }
    sawComplete_ = false;
    if (gpm && Shown(gpm->panelGameOver)) {
        Lift();
        if (!sawGameOver_) {
            sawGameOver_ = true;
            triedContinue_ = false;
            ++gStats.deaths;
            waitUntil_ = now + kPanelPause;
        }
        if (now < waitUntil_) return;
        const bool offer = Shown(gpm->panelGameOver->moreLive);
        if (allowContinue) {
            if (offer && (Press("ShowVideo") || Press("BuyCoin"))) {
                ++gStats.continues;
                return;
            }
            if (!offer && !triedContinue_ && Press("Continues")) {
                triedContinue_ = true;
                return;
            }
        }
        if (offer) {
            Tap({0, 5.9f});  // beside the offer's card: it closes
            waitUntil_ = now + kMenuPause;
            return;
        }
        if (Press("Restart")) ++gStats.restarts;
        return;
    }
    sawGameOver_ = false;
    if (gpm && Shown(gpm->panelPause)) {
        Lift();
        if (now >= waitUntil_) Press("Resume");
        return;
    }
    if (GamePlayManager::state == StateGame::PLAY) {
        Play();
    } else {
        Lift();
    }
}

}  // namespace game
