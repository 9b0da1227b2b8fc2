// Every volley of the four volley weapons at every level, fired through the manager into real projectiles and
// read back from them, and the rule by which the manager gathers its projectiles.
#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include "game/player/Bullet.h"
#include "game/player/Bullet4.h"
#include "tests/game/player/PlayerFixture.h"

namespace game {
namespace {

using testing::PlayerFixture;

// One level of a volley table as the designer writes it: the shots (x, y, angle) in order, then one damage
// and one speed argument for all shots or one per shot.
struct Row {
    // The order matters only where damage or speed is listed per shot, since the comparison sorts
    // the shots.
    std::vector<std::array<float, 3>> shots;
    // Either one entry or exactly as many as there are shots; Expected throws on a list that is
    // too short.
    std::vector<float> damage;
    std::vector<float> speed;
};
using Table = std::array<Row, 12>;

// Shared by levels 10 and 11 of Bullet1 and the base of level 12. The two straight shots stand
// first because level 10 gives its damage of 2 to the first two entries.
const std::vector<std::array<float, 3>> kTen = {
    {0.08f, 0, 0},     {-0.08f, 0, 0}, {0.08f, 0, -7.5f}, {0.08f, 0, 7.5f}, {-0.08f, 0, -7.5f},
    {-0.08f, 0, 7.5f}, {0.08f, 0, 15}, {0.08f, 0, -15},   {-0.08f, 0, -15}, {-0.08f, 0, 15}};

Table Bullet1Table() {
    // A copy, so that kTen keeps its ten shots for the two rows below that use it as it is.
    auto twelve = kTen;
    twelve.push_back({-0.1f, 0, -22.5f});
    twelve.push_back({0.1f, 0, 22.5f});
    return {{
        {{{0, 0, 0}}, {1}, {8}},
        {{{0.08f, 0, 0}, {-0.08f, 0, 0}}, {1}, {8}},
        {{{0, 0, 0}, {-0.08f, 0, 7.5f}, {0.08f, 0, -7.5f}}, {1}, {8}},
        {{{0, 0, -3.75f}, {0, 0, 3.75f}, {0, 0, -11.5f}, {0, 0, 11.5f}}, {1}, {8}},
        {{{0, 0, 0}, {0, 0, -7.5f}, {0, 0, 7.5f}, {0, 0, -15}, {0, 0, 15}}, {1}, {8}},
        {{{0.08f, 0, 0}, {-0.08f, 0, 0}, {0, 0, -7.5f}, {0, 0, 7.5f}, {0, 0, -15}, {0, 0, 15}}, {1}, {8}},
        {{{0, 0.1f, 0},
          {-0.08f, 0, 7.5f},
          {-0.08f, 0, 15},
          {0.08f, 0, -7.5f},
          {0.08f, 0, -15},
          {-0.08f, 0, -7.5f},
          {0.08f, 0, 7.5f}},
         {1},
         {8}},
        {{{0.08f, 0, 0},
          {-0.08f, 0, 0},
          {0.08f, 0, -7.5f},
          {0.08f, 0, 7.5f},
          {-0.08f, 0, -7.5f},
          {-0.08f, 0, 7.5f},
          {0, 0, 15},
          {0, 0, -15}},
         {1},
         {8}},
        {{{0, 0, 0},
          {-0.08f, 0, -7.5f},
          {-0.08f, 0, 7.5f},
          {0.08f, 0, 7.5f},
          {0.08f, 0, -7.5f},
          {0.08f, 0, -15},
          {0.08f, 0, 15},
          {-0.08f, 0, -15},
          {-0.08f, 0, 15}},
         {2, 1, 1, 1, 1, 1, 1, 1, 1},
         {8}},
        {kTen, {2, 2, 1, 1, 1, 1, 1, 1, 1, 1}, {8}},
        {kTen, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, {10}},  // ten shots at level 11, not eleven
        {twelve, {2}, {12}},
    }};
}

// The five-shot rows of Bullet2 and Bullet3 from level 5 on.
std::vector<std::array<float, 3>> Five(float inner, float outer) {
    // The order is centre, inner left, inner right, outer left, outer right. A damage list such as
    // {3, 3, 3, 2, 2} therefore favours the centre and the inner pair.
    return {{0, 0.15f, 0}, {-inner, 0, 0}, {inner, 0, 0}, {-outer, -0.15f, 0}, {outer, -0.15f, 0}};
}

// Offsets are written before the manager's rates are applied; Expected multiplies them in. All
// shots fly parallel, and where the speeds differ (6.1 against 6) the front ones slowly pull
// ahead.
Table Bullet2Table() {
    return {{
        {{{0, 0, 0}}, {1.8f}, {6}},
        {{{0.12f, 0, 0}, {-0.12f, 0, 0}}, {1.8f}, {6}},
        {{{0, 0, 0}, {-0.17f, -0.1f, 0}, {0.17f, -0.1f, 0}}, {1.8f}, {6}},
        {{{0, 0, 0}, {-0.15f, -0.15f, 0}, {0.15f, -0.15f, 0}},
         {1.8f},
         {6.1f, 6, 6}},  // three shots, not four
        {Five(0.15f, 0.3f), {1.8f}, {6}},
        {Five(0.17f, 0.32f), {1.8f}, {6.1f, 6, 6, 6, 6}},
        {Five(0.19f, 0.34f), {2.8f, 1.8f, 1.8f, 1.8f, 1.8f}, {6.1f, 6, 6, 6, 6}},
        {Five(0.17f, 0.32f), {1.9f, 1.9f, 1.9f, 1, 1}, {6.1f, 6.1f, 6.1f, 6, 6}},
        {Five(0.19f, 0.36f), {2.8f, 2, 2, 1, 1}, {6.2f, 6.1f, 6.1f, 6, 6}},
        {Five(0.17f, 0.34f), {2}, {6.1f}},
        {Five(0.19f, 0.36f), {3, 2, 2, 2, 2}, {6.2f, 6.1f, 6.1f, 6.1f, 6.1f}},
        {Five(0.19f, 0.38f), {3, 3, 3, 2, 2}, {6.2f, 6.2f, 6.2f, 6.1f, 6.1f}},
    }};
}

// The speed argument is 30 at every level and no shot is turned, so the levels differ only in
// offsets, damage and number of shots.
Table Bullet3Table() {
    return {{
        {{{0, 0, 0}}, {0.75f}, {30}},
        {{{0.12f, 0, 0}, {-0.12f, 0, 0}}, {0.75f}, {30}},
        {{{0, 0, 0}, {-0.17f, -0.12f, 0}, {0.17f, -0.12f, 0}}, {0.8f, 0.9f, 0.8f}, {30}},
        {{{-0.25f, -0.15f, 0}, {0.25f, -0.15f, 0}, {0.08f, 0, 0}, {-0.08f, 0, 0}}, {0.8f}, {30}},
        {Five(0.15f, 0.3f), {0.9f}, {30}},
        {Five(0.17f, 0.32f), {1.6f, 0.9f, 0.9f, 0.9f, 0.9f}, {30}},
        {Five(0.19f, 0.34f), {2, 0.9f, 0.9f, 0.9f, 0.9f}, {30}},
        {Five(0.17f, 0.32f), {1.8f, 1.8f, 1.8f, 1, 1}, {30}},
        {Five(0.19f, 0.36f), {2, 1.8f, 1.8f, 1.2f, 1.2f}, {30}},
        {Five(0.17f, 0.34f), {1.6f}, {30}},
        {Five(0.19f, 0.36f), {2, 1.7f, 1.7f, 1.7f, 1.7f}, {30}},
        {Five(0.19f, 0.38f), {2, 2, 2, 1.9f, 1.9f}, {30}},
    }};
}

// Starts from Bullet3's rows and replaces five of them. The index is the level minus one, so
// levels 2 to 8 stay shared, and a change to those rows in Bullet3Table changes what is expected
// here too.
Table Bullet4Table() {
    Table t = Bullet3Table();
    // Level 1 hits harder and flies slower than Bullet3's: damage 1.2 instead of 0.75, speed 15
    // instead of 30.
    t[0] = {{{0, 0, 0}}, {1.2f}, {15}};
    // From level 9 on only the offsets differ from Bullet3: the formation is wider and deeper,
    // while damage and speed repeat the rows they replace.
    t[8] = {{{0, 0.15f, 0}, {-0.19f, -0.25f, 0}, {0.19f, -0.25f, 0}, {-0.36f, -0.5f, 0}, {0.36f, -0.5f, 0}},
            {2, 1.8f, 1.8f, 1.2f, 1.2f},
            {30}};
    t[9] = {{{0, 0.15f, 0}, {-0.4f, -0.3f, 0}, {0.4f, -0.3f, 0}, {-0.8f, -0.6f, 0}, {0.8f, -0.6f, 0}},
            {1.6f},
            {30}};
    // The inner pair stands closer at this level (0.3) than at the one before (0.4), while the
    // outer pair stays at 0.8.
    t[10] = {{{0, 0.15f, 0}, {-0.3f, -0.3f, 0}, {0.3f, -0.3f, 0}, {-0.8f, -0.6f, 0}, {0.8f, -0.6f, 0}},
             {2, 1.7f, 1.7f, 1.7f, 1.7f},
             {30}};
    t[11] = {{{0, 0.15f, 0}, {-0.5f, -0.3f, 0}, {0.5f, -0.3f, 0}, {-0.8f, -0.6f, 0}, {0.8f, -0.6f, 0}},
             {2, 2, 2, 1.9f, 1.9f},
             {30}};
    return t;
}

// A shot as the projectile shows it: offset from the gun point, turn, damage and speed arguments.
using Shot = std::tuple<float, float, float, float, float>;

// Turns a table row into the shots Fire should read back. The rates scale the offsets and leave
// angle, damage and speed alone: Bullet2's 0.12 at level 2 becomes 0.24 with a rateX of 2.
std::vector<Shot> Expected(const Row& r, float rateX, float rateY) {
    std::vector<Shot> out;
    for (size_t k = 0; k < r.shots.size(); ++k) {
        const float d = r.damage.size() == 1 ? r.damage[0] : r.damage.at(k);
        const float s = r.speed.size() == 1 ? r.speed[0] : r.speed.at(k);
        out.emplace_back(r.shots[k][0] * rateX, r.shots[k][1] * rateY, r.shots[k][2], d, s);
    }
    return out;
}

class Volleys : public PlayerFixture {
  protected:
    // Fires one volley of `kind` at `level` and reads back every projectile it put in flight.
    std::vector<Shot> Fire(TypeBullet kind, int level, bool maxFire = false) {
        // Hides what earlier volleys left, so that only the new projectiles are active when they
        // are read back; the hidden ones stay in the holder for reuse. It also stops the timer
        // from adding a volley.
        HoldFire();
        session().typeBullet = kind;
        session().bullet = level;
        ship().isMaxBullet = maxFire;
        manager().AddBullet();
        // No frame runs between the volley and the reading, so the projectiles still stand at
        // their launch points and the difference from the gun is the table's offset.
        const engine::Vec3 gun = gunPos();
        std::vector<Shot> out;
        // Bullet4 projectiles are another component under a holder of their own, so they are
        // looked up separately.
        if (kind == TypeBullet::Bullet4) {
            std::vector<Bullet4*> shots;
            manager().trnBullet4Manager->GetComponentsInChildren(shots);
            for (Bullet4* b : shots) {
                const engine::Vec3 p = b->node().position() - gun;
                // Undoes the scaling of the stored speed, half the argument for a Bullet4: 15 is
                // kept as 7.5. The damage is stored unscaled at power 1.
                out.emplace_back(p.x, p.y, b->node().localRotation(), b->damage, b->speed / 0.5f);
            }
        } else {
            std::vector<Bullet*> shots;
            manager().node().GetComponentsInChildren(shots);
            for (Bullet* b : shots) {
                const engine::Vec3 p = b->node().position() - gun;
                // A Bullet stores half the damage argument and one and a half times the speed
                // argument: 1 and 8 are kept as 0.5 and 12, and are divided back here.
                out.emplace_back(p.x, p.y, b->node().localRotation(), b->damage / 0.5f, b->speed / 1.5f);
            }
        }
        return out;
    }
};

// Takes both lists by value because it sorts them. The holder's order depends on which projectiles
// were reused, so shots are matched by position and angle, not by firing order.
void ExpectSameShots(std::vector<Shot> got, std::vector<Shot> want, const std::string& what) {
    // A mismatch leaves the function here, before the loop indexes both lists with one counter.
    ASSERT_EQ(got.size(), want.size()) << what;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    for (size_t i = 0; i < got.size(); ++i) {
        const auto& [gx, gy, ga, gd, gs] = got[i];
        const auto& [wx, wy, wa, wd, ws] = want[i];
        EXPECT_NEAR(gx, wx, 1e-4f) << what << " shot " << i;
        EXPECT_NEAR(gy, wy, 1e-4f) << what << " shot " << i;
        EXPECT_NEAR(ga, wa, 1e-4f) << what << " shot " << i;
        EXPECT_NEAR(gd, wd, 1e-4f) << what << " shot " << i;
        EXPECT_NEAR(gs, ws, 1e-4f) << what << " shot " << i;
    }
}

TEST_F(Volleys, EveryKindAtEveryLevelFiresItsTable) {
    struct Kind {
        TypeBullet kind;
        Table table;
        float rateX, rateY;
    };
    // Bullet2's offsets are scaled by the manager's rates (2.0 and 1.2 as the scene sets them).
    const Kind kinds[] = {{TypeBullet::Bullet1, Bullet1Table(), 1, 1},
                          {TypeBullet::Bullet2, Bullet2Table(), 2.0f, 1.2f},
                          {TypeBullet::Bullet3, Bullet3Table(), 1, 1},
                          {TypeBullet::Bullet4, Bullet4Table(), 1, 1}};
    // The expected offsets use these rates as literals, so a changed scene value is reported here
    // by name and not as a long run of wrong offsets.
    ASSERT_FLOAT_EQ(manager().Bullet1Rate, 2.0f);
    ASSERT_FLOAT_EQ(manager().Bullet1Rate2, 1.2f);
    for (const Kind& k : kinds) {
        // 0 and 15 lie outside the table and check the clamping: 0 fires the row of level 1, and
        // 15 that of level 12.
        for (int level : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15}) {
            const Row& row = k.table[static_cast<size_t>(std::clamp(level, 1, 12) - 1)];
            ExpectSameShots(Fire(k.kind, level), Expected(row, k.rateX, k.rateY),
                            std::string(Name(k.kind)) + " level " + std::to_string(level));
        }
        // Maximum fire is the top level whatever the weapon level.
        ExpectSameShots(Fire(k.kind, 2, true), Expected(k.table[11], k.rateX, k.rateY),
                        std::string(Name(k.kind)) + " in maximum fire");
    }
}

// States the shot counts as plain numbers, independent of the tables above, so that a row edited
// there by mistake is still noticed.
TEST_F(Volleys, TheIrregularRows) {
    EXPECT_EQ(Fire(TypeBullet::Bullet1, 11).size(), 10u);
    EXPECT_EQ(Fire(TypeBullet::Bullet2, 4).size(), 3u);
    for (TypeBullet kind : {TypeBullet::Bullet2, TypeBullet::Bullet3, TypeBullet::Bullet4})
        for (int level = 5; level <= 12; ++level)
            EXPECT_EQ(Fire(kind, level).size(), 5u) << Name(kind) << level;
    int outer = 0;
    // The outer pair of Five(0.19, 0.38) after the rates: 0.38 * 2 = 0.76 to either side and -0.15
    // * 1.2 = -0.18 behind the gun point.
    for (const auto& [x, y, angle, d, s] : Fire(TypeBullet::Bullet2, 12))
        if (std::abs(std::abs(x) - 0.76f) < 1e-4f && std::abs(y + 0.18f) < 1e-4f) ++outer;
    EXPECT_EQ(outer, 2);
}

TEST_F(Volleys, ContinuousWeaponsFireNoVolley) {
    // Even level 12 with maximum fire, the case with the most shots for the volley weapons, gives
    // none for these two kinds.
    for (TypeBullet kind : {TypeBullet::BulletLaser, TypeBullet::Bullet5})
        EXPECT_TRUE(Fire(kind, 12, true).empty()) << Name(kind);
    session().typeBullet = TypeBullet::Bullet1;
    // Outside PLAY the manager fires nothing, even for a kind that has volleys.
    GamePlayManager::state = StateGame::PAUSE;
    EXPECT_TRUE(Fire(TypeBullet::Bullet1, 3).empty());
}

TEST_F(Volleys, EachKindShowsItsOwnPicture) {
    const char* pictures[] = {"sprites/game/bullet1", "sprites/game/bullet2", "sprites/game/bullet3"};
    for (int k = 0; k < 3; ++k) {
        // Each pass hides the previous kind's projectile, and a hidden one at the front is taken
        // again, so picture and idBullet must be set on reuse and not only on creation.
        Fire(static_cast<TypeBullet>(k), 1);
        std::vector<Bullet*> shots;
        manager().node().GetComponentsInChildren(shots);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]->_spriteRender->sprite->logicalPath(), pictures[k]);
        EXPECT_EQ(shots[0]->idBullet, static_cast<TypeBullet>(k));
    }
}

// Hidden projectiles gather at the front of the holder; a volley takes them from there and makes the rest.
class Gathering : public Volleys {
  protected:
    engine::Node& holder() { return manager().node(); }
    // The holder's children as letters: upper case active, lower case hidden, by the order they were first
    // seen.
    std::string Layout() {
        // A letter belongs to a node and not to a place, so moves within the holder show up as
        // reordered letters: "CdABE" means that the first two nodes seen went behind the third and
        // fourth.
        std::string s;
        for (int i = 0; i < holder().childCount(); ++i) {
            const engine::Node* n = &holder().child(i);
            auto it = std::find(seen_.begin(), seen_.end(), n);
            if (it == seen_.end()) it = seen_.insert(seen_.end(), n);
            const char c = static_cast<char>('a' + (it - seen_.begin()));
            s += n->activeSelf() ? static_cast<char>(c - 'a' + 'A') : c;
        }
        return s;
    }
    // To be called before the first Layout: seen_ is never cleared, so the letters start at a only
    // if no earlier node has been recorded.
    void EmptyHolder() {
        HoldFire();
        // The upward loop counts on Destroy leaving the child in the list until the next frame; if
        // children left at once, every second one would be skipped. The frame after it completes
        // the removal.
        for (int i = 0; i < holder().childCount(); ++i) holder().child(i).Destroy();
        Frames(1);
        ASSERT_EQ(holder().childCount(), 0);
    }
    // Grows in the order of first sight; the index of a node is its letter.
    std::vector<const engine::Node*> seen_;
};

TEST_F(Gathering, ReusesFromTheFrontStoresFromTheEndAndCreatesTheRest) {
    // Four projectiles a, b, c, d; c is still in flight.
    EmptyHolder();
    Fire(TypeBullet::Bullet1, 4);
    HoldFire();
    ASSERT_EQ(holder().childCount(), 4);
    ASSERT_EQ(Layout(), "abcd");
    // HoldFire has hidden all four; waking the third imitates a projectile still in flight between
    // two free ones.
    holder().child(2).SetActive(true);
    ASSERT_EQ(Layout(), "abCd");

    session().bullet = 3;
    // Three shots are needed. Taking a moves it to the end (bCdA), taking b does the same (CdAB),
    // and now the active c is in front. The hidden d behind it is not looked at, and e is made
    // new.
    manager().AddBullet();
    // a and b are reused (a into the last element, b into the one before), c stops the reuse, one is new.
    EXPECT_EQ(Layout(), "CdABE");
    // Element 0 (new) flies straight, element 1 (b) leans left, element 2 (a) leans right.
    EXPECT_FLOAT_EQ(holder().child(4).localRotation(), 0);
    // Bullet1's level 3 lists its angles as 0, 7.5 and -7.5 for elements 0, 1 and 2.
    EXPECT_FLOAT_EQ(holder().child(3).localRotation(), 7.5f);
    EXPECT_FLOAT_EQ(holder().child(2).localRotation(), -7.5f);
}

TEST_F(Gathering, AnActiveFrontChildMakesTheWholeVolleyNew) {
    EmptyHolder();
    Fire(TypeBullet::Bullet1, 2);
    HoldFire();
    // The hidden b behind it could be reused, but the search ends at the first active child, so
    // both shots are made new.
    holder().child(0).SetActive(true);
    ASSERT_EQ(Layout(), "Ab");
    session().bullet = 2;
    manager().AddBullet();
    EXPECT_EQ(Layout(), "AbCD");
}

TEST_F(Gathering, NeverTakesTheSameProjectileTwiceForOneVolley) {
    EmptyHolder();
    Fire(TypeBullet::Bullet1, 2);
    HoldFire();
    ASSERT_EQ(Layout(), "ab");
    session().bullet = 5;
    // Five shots with two free projectiles: a and b are taken and moved to the end, which brings a
    // back to the front. It is active by now and ends the reuse, so three are made new.
    manager().AddBullet();
    EXPECT_EQ(Layout(), "ABCDE");
}

TEST_F(Gathering, ASteadyStreamStopsMakingProjectiles) {
    HoldFire();
    session().typeBullet = TypeBullet::Bullet1;
    session().bullet = 12;
    // HoldFire cancelled the timer; this arms the ship again for the kind and level just set.
    ship().SetBullet2();
    Seconds(3);
    const int made = holder().childCount();
    // Twelve shots every 0.12 s are about 300 in these 3 s, so an unchanged child count means that
    // all of them were reused ones.
    Seconds(3);
    EXPECT_EQ(holder().childCount(), made);
    // More than one volley is in the air at once, so the reuse is shown with active and hidden
    // projectiles side by side in the holder.
    EXPECT_GT(manager().CountActive(), 12);
}

}  // namespace
}  // namespace game
