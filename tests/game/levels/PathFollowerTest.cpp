// Following waypoint paths: where a follow starts, how the index moves on, what a once-through enemy does at
// the end of its path, and the calls by path name.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/LoadMap.h"
#include "game/levels/PathFollower.h"
#include "game/levels/WaypointManager.h"
#include "game/levels/WaypointProExtensions.h"
#include "tests/game/GameFixture.h"
#include "tests/game/levels/LevelRunKit.h"

namespace game {
namespace {

using engine::Vec3;

// A path drawn the way the path tool draws straight segments: 20 line points per control segment, then the
// end.
PathData Straight(std::vector<Vec3> controls) {
    PathData p;
    p.points = controls;
    // Writing the condition as k + 1 < size avoids the unsigned wrap of size - 1 on an empty list.
    // With n control points the result has 20 (n - 1) + 1 line points, and control k sits at index
    // 20 k.
    for (std::size_t k = 0; k + 1 < controls.size(); ++k)
        for (int i = 0; i < kLinePointsPerSegment; ++i)
            p.linePoints.push_back(Vec3::Lerp(controls[k], controls[k + 1], static_cast<float>(i) / 20.0f));
    // The inner loop stops at 19/20 of a segment, so the last control point is added here. This
    // needs at least one control point, since back() on an empty vector is undefined.
    p.linePoints.push_back(controls.back());
    return p;
}

// The choice has two steps: first the nearest segment, then the nearest line point within it. For
// (10.2, 5.1) that is segment 1, which starts at index 20; its points are 0.5 apart, y = 5 is ten
// steps up, and the result is 30.
TEST(PathFollowerRules, StartsAtTheNearestPointOfTheNearestSegment) {
    // An L: (0,0) -> (10,0) -> (10,10); line points every 0.5.
    const PathData l = Straight({{0, 0}, {10, 0}, {10, 10}});
    // Three segments at equal distance from (5, 1): a there-and-back path keeps the earliest.
    const PathData back = Straight({{0, 0}, {10, 0}, {0, 0}, {10, 0}});
    // A coarse segment through the start position and a dense one beside it: the dense one holds the nearest
    // line point (index 50), but the nearest segment is the coarse one.
    const PathData cross = Straight({{-10, 0}, {10, 0}, {0.8f, -1}, {0.8f, 1}});
    // The rows refer to the paths above instead of copying them, so those must outlive the table.
    // In the last row the coarse segment passes 0.05 from the start position and the dense one
    // 0.3. The coarse line points at x = 0 and x = 1 are equally far from 0.5, and the earlier,
    // index 10, is expected.
    struct Case {
        const char* what;
        const PathData& path;
        Vec3 from;
        int index;
    } cases[] = {
        {"on the first point", l, {0, 0}, 0},
        {"middle of segment 1", l, {10.2f, 5.1f}, 30},
        {"end of the path", l, {10, 12}, 40},
        {"before the start", l, {-3, 0}, 0},
        {"z plays no part in the segment choice", l, {9.6f, 5, 50}, 30},
        {"tie: the earliest segment", back, {3, 1}, 6},
        {"the nearest segment, not the nearest point", cross, {0.5f, 0.05f}, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(PathFollower::StartIndex(c.path, c.from), c.index) << c.what;

    PathData one;
    one.points = {{1, 2}};
    one.linePoints = {{1, 2}};
    // With a single point there is no segment to choose, and the answer must still be a valid
    // index.
    EXPECT_EQ(PathFollower::StartIndex(one, {7, 7}), 0);
}

// The path here has 10 points, so 9 is the last index, and -1 means that the follow is over.
// PingPong turns round by stepping straight from 9 to 8, so the end point is not visited twice in
// a row.
TEST(PathFollowerRules, NextIndexForEveryTypeAndDirection) {
    using D = FollowDirection;
    using T = FollowType;
    struct Case {
        T type;
        D dir;
        int from;
        int next;
        D dirAfter;
    } cases[] = {
        {T::Once, D::Forward, 3, 4, D::Forward},      {T::Once, D::Forward, 9, -1, D::Forward},
        {T::Once, D::Backward, 3, 2, D::Backward},    {T::Once, D::Backward, 0, -1, D::Backward},
        {T::Loop, D::Forward, 9, 0, D::Forward},      {T::Loop, D::Backward, 0, 9, D::Backward},
        {T::PingPong, D::Forward, 9, 8, D::Backward}, {T::PingPong, D::Backward, 0, 1, D::Forward},
        {T::PingPong, D::Forward, 4, 5, D::Forward},  {T::Loop, D::Backward, 5, 4, D::Backward},
    };
    for (const Case& c : cases) {
        // NextIndex changes the direction through its argument, so it gets a copy and the row
        // keeps the original for the failure text.
        D dir = c.dir;
        EXPECT_EQ(PathFollower::NextIndex(c.from, 10, c.type, dir), c.next)
            << Name(c.type) << " " << static_cast<int>(c.dir) << " from " << c.from;
        EXPECT_EQ(dir, c.dirAfter);
    }
}

// The smallest enemy a follower can send home: PosInit reports whatever slot the test has set, and
// SetPath does nothing.
class PathEnemyStub : public engine::Behaviour<PathEnemyStub>, public PathEnemy {
  public:
    Vec3 slot{};
    void SetPath(const std::string&, const InfoEnemy&, float, bool) override {}
    Vec3 PosInit() const override { return slot; }
};

// The enemy hangs under a formation placed at (0, 4, 0), so its local and world positions differ.
// A test that mixed up the two spaces would be off by 4 in y.
class Following : public testing::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        formation_ = &scene().CreateRoot("Formation");
        formation_->SetLocalPosition({0, 4, 0});
        enemy_ = &formation_->CreateChild("Enemy7");
        stub_ = &enemy_->AddComponent<PathEnemyStub>();
        stub_->slot = {1.2f, -0.8f, 0};
        wave_.Loop = false;
        // The level code sees wave_ through this static pointer, so a test can change wave_.Loop
        // later and the follower meets the new value.
        LoadMap::infoMap = &wave_;
    }
    void TearDown() override {
        // The pointer is static and wave_ dies with the fixture, so it must be cleared or it would
        // dangle into the next test.
        LoadMap::infoMap = nullptr;
        GameFixture::TearDown();
    }
    InfoMap wave_;
    engine::Node* formation_ = nullptr;
    engine::Node* enemy_ = nullptr;
    PathEnemyStub* stub_ = nullptr;
};

TEST_F(Following, OnePointPathEndsAtOnceAndGlidesToTheSlotUnlessTheWaveLoops) {
    PathData one;
    one.points = {{-2, 6}};
    one.linePoints = {{-2, 6}};
    for (bool loop : {false, true}) {
        wave_.Loop = loop;
        // The first round leaves the enemy in its slot, so each round puts it back on the path's
        // only point.
        enemy_->SetPosition({-2, 6, 0});
        PathFollower& f = PathFollower::Create(*enemy_);
        f.Follow(one, 8, FollowType::Once, FollowDirection::Forward);
        Frames(2);
        EXPECT_FALSE(f.IsFollowing()) << "on its only point: the path is over";
        Frames(61);
        if (loop) {
            EXPECT_EQ(enemy_->position(), Vec3(-2, 6, 0));
        } else {
            // The slot is a place within the formation, which is why the local position is
            // compared here, while the looping case above checks the world position.
            EXPECT_NEAR((enemy_->localPosition() - stub_->slot).Length(), 0, 1e-4f);
        }
    }
}

TEST_F(Following, LoopJumpsFromTheEndBackToTheStartInAStraightLine) {
    // Out along x and up: the return from (4, 2) to (0, 0) is a straight diagonal no line point lies on.
    const PathData p = Straight({{0, 0}, {4, 0}, {4, 2}});
    enemy_->SetPosition({0, 0, 0});
    PathFollower& f = PathFollower::Create(*enemy_);
    f.Follow(p, 6, FollowType::Loop, FollowDirection::Forward);
    // The limit of 600 frames turns a follower that never gets there into a failure instead of a
    // hang. Two segments give 41 line points, so index 40 is the end of the path.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 600; ++i, Frames(1))
            if (f._currentIndex == 40) return true;
        return false;
    }());
    ASSERT_TRUE([&] {
        for (int i = 0; i < 120; ++i, Frames(1))
            if (f._currentIndex == 0) return true;
        return false;
    }());
    // Heading home in a straight line from where it turned, through no line point of the way out.
    const Vec3 turn = enemy_->position();
    // This shows that the turn came near (4, 2). It also gives the check below its meaning, since
    // a turn at the origin would make the product zero for any position.
    ASSERT_GT(turn.y, 1.5f);
    // Once the index leaves 0 the enemy is on its way out again, so the straight-line check has to
    // stop.
    for (int i = 0; i < 20 && f._currentIndex == 0; ++i) {
        Frames(1);
        const Vec3 at = enemy_->position();
        // The cross product is zero only on the line through the origin and the turning point. At
        // (4, 1), a point on the way out, it would be about 4 * 2 - 1 * 4 = 4.
        EXPECT_NEAR(at.x * turn.y - at.y * turn.x, 0, 1e-3f) << "frame " << i;
        EXPECT_LT(at.x, turn.x);
    }
    EXPECT_TRUE(f.IsFollowing()) << "a loop never ends by itself";
}

// The three facing modes share one slot in effect: switching one on clears the one set before it,
// whichever order the calls come in.
TEST_F(Following, FacingFlagsExcludeEachOtherAndLookForwardFacesTheTravel) {
    PathFollower& f = PathFollower::Create(*enemy_);
    f.SetFlip(true);
    f.SetLookForward(true);
    EXPECT_FALSE(f._flip);
    f.SetSmoothLookForward(true, 4);
    EXPECT_FALSE(f._lookForward);
    EXPECT_EQ(f.rotateSpeed, 4);
    f.SetLookForward(true);
    EXPECT_FALSE(f._smoothLookForward);

    const PathData right = Straight({{0, 0}, {6, 0}});
    enemy_->SetPosition({0, 0, 0});
    f.Follow(right, 3, FollowType::Once, FollowDirection::Forward);
    Frames(10);
    EXPECT_NEAR(enemy_->up().x, 1, 1e-4f) << "up points along +x, the way it flies";
}

TEST_F(Following, ByNameThroughTheRegistry) {
    scene().CreateRoot("WaypointManager").AddComponent<WaypointManager>();
    testing::LogLines log;
    // An unknown name is logged once, and the caller still gets a usable reference to a follower
    // that is idle, so chained calls need no null check.
    PathFollower& missing = WaypointProExtensions::FollowPath(*enemy_, "no_such_path", 4, FollowType::Once,
                                                              FollowDirection::Forward);
    EXPECT_EQ(log.Count("[WaypointManager] couldn't find path('no_such_path')"), 1);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(&missing, enemy_->GetComponent<PathFollower>());
    EXPECT_FALSE(missing.IsFollowing());

    const PathData* swoop = WaypointManager::instance()->GetPathData("swoop_left");
    ASSERT_NE(swoop, nullptr);
    enemy_->SetPosition(swoop->startPoint());
    PathFollower& f = WaypointProExtensions::FollowPath(*enemy_, "swoop_left", 12, FollowType::Once,
                                                        FollowDirection::Forward);
    EXPECT_EQ(&f, &missing) << "the follower is reused";
    WaypointProExtensions::LookForward(f, true);
    wave_.Loop = true;  // stay at the end instead of gliding home
    ASSERT_TRUE([&] {
        for (int i = 0; i < 60 * 60; ++i, Frames(1))
            if (!f.IsFollowing()) return true;
        return false;
    }());
    // Both sides are squared distances, which avoids a square root; the enemy may stop within that
    // radius of the end and need not hit it exactly.
    EXPECT_LT((enemy_->position() - swoop->endPoint()).SqrLength(), PathFollower::kOnPointSqr);

    // Stopped after a set time, however long the path.
    enemy_->SetPosition(swoop->startPoint());
    // A Loop follow does not end by itself, so only the time limit can stop it. Half a second is
    // 30 frames at 60 a second, and the checks at 29 and 32 frames lie on either side. Since the
    // follower is reused, f still refers to the one started here.
    WaypointProExtensions::Duration(WaypointProExtensions::FollowPath(
                                        *enemy_, "swoop_left", 1, FollowType::Loop, FollowDirection::Forward),
                                    0.5f);
    Frames(29);
    EXPECT_TRUE(f.IsFollowing());
    Frames(3);
    EXPECT_FALSE(f.IsFollowing());
}

}  // namespace
}  // namespace game
