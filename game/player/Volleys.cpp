#include "game/player/Volleys.h"

#include <algorithm>
#include <array>
#include <vector>

namespace game::volleys {

namespace {

using Level = std::vector<Shot>;
using Table = std::array<Level, kMaxLevel>;

// A row of shots sharing one damage and one speed argument.
struct Aim {
    float x, y, angle;
};
Level Row(std::initializer_list<Aim> aims, float damage, float speed) {
    Level out;
    for (const Aim& a : aims) out.push_back({a.x, a.y, a.angle, damage, speed});
    return out;
}
// Per-shot damage (and optionally speed) arguments, in the order of the shots.
Level Damages(Level row, std::initializer_list<float> damage) {
    size_t i = 0;
    for (float d : damage) row[i++].damage = d;
    return row;
}
Level Speeds(Level row, std::initializer_list<float> speed) {
    size_t i = 0;
    for (float s : speed) row[i++].speed = s;
    return row;
}

// Bullet1 fans out by turning its shots; the last two levels speed up.
Table MakeBullet1() {
    const std::initializer_list<Aim> ten = {
        {0.08f, 0, 0},     {-0.08f, 0, 0}, {0.08f, 0, -7.5f}, {0.08f, 0, 7.5f}, {-0.08f, 0, -7.5f},
        {-0.08f, 0, 7.5f}, {0.08f, 0, 15}, {0.08f, 0, -15},   {-0.08f, 0, -15}, {-0.08f, 0, 15}};
    Table t;
    t[0] = Row({{0, 0, 0}}, 1, 8);
    t[1] = Row({{0.08f, 0, 0}, {-0.08f, 0, 0}}, 1, 8);
    t[2] = Row({{0, 0, 0}, {-0.08f, 0, 7.5f}, {0.08f, 0, -7.5f}}, 1, 8);
    t[3] = Row({{0, 0, -3.75f}, {0, 0, 3.75f}, {0, 0, -11.5f}, {0, 0, 11.5f}}, 1, 8);
    t[4] = Row({{0, 0, 0}, {0, 0, -7.5f}, {0, 0, 7.5f}, {0, 0, -15}, {0, 0, 15}}, 1, 8);
    t[5] = Row({{0.08f, 0, 0}, {-0.08f, 0, 0}, {0, 0, -7.5f}, {0, 0, 7.5f}, {0, 0, -15}, {0, 0, 15}}, 1, 8);
    t[6] = Row({{0, 0.1f, 0},
                {-0.08f, 0, 7.5f},
                {-0.08f, 0, 15},
                {0.08f, 0, -7.5f},
                {0.08f, 0, -15},
                {-0.08f, 0, -7.5f},
                {0.08f, 0, 7.5f}},
               1, 8);
    t[7] = Row({{0.08f, 0, 0},
                {-0.08f, 0, 0},
                {0.08f, 0, -7.5f},
                {0.08f, 0, 7.5f},
                {-0.08f, 0, -7.5f},
                {-0.08f, 0, 7.5f},
                {0, 0, 15},
                {0, 0, -15}},
               1, 8);
    t[8] = Damages(Row({{0, 0, 0},
                        {-0.08f, 0, -7.5f},
                        {-0.08f, 0, 7.5f},
                        {0.08f, 0, 7.5f},
                        {0.08f, 0, -7.5f},
                        {0.08f, 0, -15},
                        {0.08f, 0, 15},
                        {-0.08f, 0, -15},
                        {-0.08f, 0, 15}},
                       1, 8),
                   {2});
    t[9] = Damages(Row(ten, 1, 8), {2, 2});
    // Level 11 fires ten shots, not eleven: the eleventh projectile stays unfired.
    t[10] = Damages(Row(ten, 1, 10), {1, 2, 1, 2, 1, 2, 1, 2, 1, 2});
    t[11] = Row(ten, 2, 12);
    t[11].push_back({-0.1f, 0, -22.5f, 2, 12});
    t[11].push_back({0.1f, 0, 22.5f, 2, 12});
    return t;
}

// The five-shot arrow head shared by Bullet2, Bullet3 and Bullet4 from level 5 on: a nose shot, an inner pair
// at `inner` and an outer pair at `outer`, `back` behind the gun point.
Level Arrow(float inner, float outer, float damage, float speed, float innerY = 0, float outerY = -0.15f) {
    return Row(
        {{0, 0.15f, 0}, {-inner, innerY, 0}, {inner, innerY, 0}, {-outer, outerY, 0}, {outer, outerY, 0}},
        damage, speed);
}

// Bullet2: slow heavy shots that spread sideways (the manager scales the offsets).
Table MakeBullet2() {
    Table t;
    t[0] = Row({{0, 0, 0}}, 1.8f, 6);
    t[1] = Row({{0.12f, 0, 0}, {-0.12f, 0, 0}}, 1.8f, 6);
    t[2] = Row({{0, 0, 0}, {-0.17f, -0.1f, 0}, {0.17f, -0.1f, 0}}, 1.8f, 6);
    // Level 4 fires three shots, not four.
    t[3] = Speeds(Row({{0, 0, 0}, {-0.15f, -0.15f, 0}, {0.15f, -0.15f, 0}}, 1.8f, 6), {6.1f});
    t[4] = Arrow(0.15f, 0.3f, 1.8f, 6);
    t[5] = Speeds(Arrow(0.17f, 0.32f, 1.8f, 6), {6.1f});
    t[6] = Speeds(Damages(Arrow(0.19f, 0.34f, 1.8f, 6), {2.8f}), {6.1f});
    t[7] = Speeds(Damages(Arrow(0.17f, 0.32f, 1.9f, 6), {1.9f, 1.9f, 1.9f, 1, 1}), {6.1f, 6.1f, 6.1f});
    t[8] = Speeds(Damages(Arrow(0.19f, 0.36f, 1, 6), {2.8f, 2, 2}), {6.2f, 6.1f, 6.1f});
    t[9] = Arrow(0.17f, 0.34f, 2, 6.1f);
    t[10] = Speeds(Damages(Arrow(0.19f, 0.36f, 2, 6.1f), {3}), {6.2f});
    t[11] = Speeds(Damages(Arrow(0.19f, 0.38f, 2, 6.1f), {3, 3, 3}), {6.2f, 6.2f, 6.2f});
    return t;
}

// Bullet3: light fast needles.
Table MakeBullet3() {
    Table t;
    t[0] = Row({{0, 0, 0}}, 0.75f, 30);
    t[1] = Row({{0.12f, 0, 0}, {-0.12f, 0, 0}}, 0.75f, 30);
    t[2] = Damages(Row({{0, 0, 0}, {-0.17f, -0.12f, 0}, {0.17f, -0.12f, 0}}, 0.8f, 30), {0.8f, 0.9f, 0.8f});
    t[3] = Row({{-0.25f, -0.15f, 0}, {0.25f, -0.15f, 0}, {0.08f, 0, 0}, {-0.08f, 0, 0}}, 0.8f, 30);
    t[4] = Arrow(0.15f, 0.3f, 0.9f, 30);
    t[5] = Damages(Arrow(0.17f, 0.32f, 0.9f, 30), {1.6f});
    t[6] = Damages(Arrow(0.19f, 0.34f, 0.9f, 30), {2});
    t[7] = Damages(Arrow(0.17f, 0.32f, 1, 30), {1.8f, 1.8f, 1.8f});
    t[8] = Damages(Arrow(0.19f, 0.36f, 1.2f, 30), {2, 1.8f, 1.8f});
    t[9] = Arrow(0.17f, 0.34f, 1.6f, 30);
    t[10] = Damages(Arrow(0.19f, 0.36f, 1.7f, 30), {2});
    t[11] = Damages(Arrow(0.19f, 0.38f, 1.9f, 30), {2, 2, 2});
    return t;
}

// Bullet4: Bullet3's rows in the middle; a slow first level and wider, swept-back heads at the top.
Table MakeBullet4(const Table& bullet3) {
    Table t = bullet3;
    t[0] = Row({{0, 0, 0}}, 1.2f, 15);
    t[8] = Damages(Arrow(0.19f, 0.36f, 1.2f, 30, -0.25f, -0.5f), {2, 1.8f, 1.8f});
    t[9] = Arrow(0.4f, 0.8f, 1.6f, 30, -0.3f, -0.6f);
    t[10] = Damages(Arrow(0.3f, 0.8f, 1.7f, 30, -0.3f, -0.6f), {2});
    t[11] = Damages(Arrow(0.5f, 0.8f, 1.9f, 30, -0.3f, -0.6f), {2, 2, 2});
    return t;
}

struct Tables {
    Table bullet1 = MakeBullet1();
    Table bullet2 = MakeBullet2();
    Table bullet3 = MakeBullet3();
    Table bullet4 = MakeBullet4(bullet3);
};

const Tables& All() {
    static const Tables tables;
    return tables;
}

}  // namespace

std::span<const Shot> Of(TypeBullet kind, int level) {
    const size_t i = static_cast<size_t>(std::clamp(level, 1, kMaxLevel) - 1);
    const Tables& t = All();
    switch (kind) {
        case TypeBullet::Bullet1:
            return t.bullet1[i];
        case TypeBullet::Bullet2:
            return t.bullet2[i];
        case TypeBullet::Bullet3:
            return t.bullet3[i];
        case TypeBullet::Bullet4:
            return t.bullet4[i];
        default:
            return {};
    }
}

}  // namespace game::volleys
