// Bullet patterns: the headings of a volley, the pool's reuse, the sequenced controller's timing and the
// designer values a pattern refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/assets/Json.h"
#include "engine/extras/ShotPattern.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

// Fires bullet patterns through the frame loop and checks the headings, positions and number of
// live shots, next to table tests for the angle functions and the JSON reader. The fixture sets up
// a pool of eight shots and an emitter. Patterns take their shots from that pool, and sequences
// start patterns step by step. Tests advance frames of 1/60 s to let delays pass and then count
// live shots, so frame counts are chosen to fall between two volleys. Headings are degrees counted
// counter-clockwise from up, which makes 180 straight down.
struct SpreadCase {
    int count;
    // The spread is the whole width of the fan, half to each side: 60 around 180 runs from 150 to
    // 210.
    float spread, centre;
    std::vector<float> headings;
};
void PrintTo(const SpreadCase& c, std::ostream* os) {
    *os << "count " << c.count << " spread " << c.spread << " centre " << c.centre;
}

class SpreadAngles : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadAngles, AreEvenAroundTheCentre) {
    const SpreadCase& c = GetParam();
    // The caller provides one slot per bullet. The -1 filling is no heading in the table, so a
    // slot left unwritten shows up.
    std::vector<float> out(static_cast<std::size_t>(c.count), -1.0f);
    ShotPattern::SpreadAngles(c.count, c.spread, c.centre, out);
    // Stops the test on a row whose list has the wrong length, before the loop indexes past its
    // end.
    ASSERT_EQ(out.size(), c.headings.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.headings[i], 1e-4f) << "bullet " << i;
}

// In a fan both edges get a bullet, so the gap is spread / (count - 1): 40 / 4 = 10, starting at
// 140. At 360 the two edges would coincide, so the gap is spread / count, 360 / 4 = 90, starting
// at the centre. Headings are not wrapped, hence 450. A single bullet has no gap to divide by and
// takes the centre.
INSTANTIATE_TEST_SUITE_P(
    Table, SpreadAngles,
    ::testing::Values(SpreadCase{1, 60, 180, {180}},                      // one bullet flies at the centre
                      SpreadCase{3, 60, 180, {150, 180, 210}},            // straight down, fanned
                      SpreadCase{5, 40, 160, {140, 150, 160, 170, 180}},  // swung 20 degrees to the right
                      SpreadCase{5, 40, 200, {180, 190, 200, 210, 220}},  // and to the left
                      SpreadCase{2, 90, 0, {-45, 45}},                    // straight up
                      SpreadCase{4, 0, 180, {180, 180, 180, 180}},        // no spread: a stream
                      SpreadCase{4, 360, 180, {180, 270, 360, 450}},      // a ring without a doubled bullet
                      SpreadCase{6, 360, 0, {0, 60, 120, 180, 240, 300}}),
    testing_names::Readable());

struct AimCase {
    Vec3 from, to;
    float heading;
};
void PrintTo(const AimCase& c, std::ostream* os) {
    *os << "from " << c.from.x << " " << c.from.y << " to " << c.to.x << " " << c.to.y;
}

class AngleTowards : public ::testing::TestWithParam<AimCase> {};

TEST_P(AngleTowards, CountsCounterClockwiseFromUp) {
    const AimCase& c = GetParam();
    EXPECT_NEAR(ShotPattern::AngleTowards(c.from, c.to), c.heading, 1e-3f);
}

// From (1, 1) to (2, 0) the direction is right and down, 135 degrees clockwise from up. The result
// is signed, so -135 is expected and not 225.
INSTANTIATE_TEST_SUITE_P(Table, AngleTowards,
                         ::testing::Values(AimCase{{0, 0, 0}, {0, 5, 0}, 0},
                                           AimCase{{0, 0, 0}, {-3, 0, 0}, 90},
                                           AimCase{{0, 2, 0}, {0, -4, 0}, 180},
                                           AimCase{{1, 1, 0}, {2, 0, 0}, -135}),
                         testing_names::Readable());

class Patterns : public EngineFixture {
  protected:
    Patterns() {
        Node& store = Root("Templates");
        // An inactive parent keeps the template itself out of play while the pool refers to it.
        store.SetActive(false);
        shot = &store.CreateChild("Shot");
        Node& poolNode = Root("Pool");
        // The pool's node stays inactive until template and capacity are set, so the pool finds
        // both in place when it becomes active. Adding the component to an active node would let
        // it start with its defaults.
        poolNode.SetActive(false);
        pool = &poolNode.AddComponent<ShotPool>();
        pool->shotTemplate = shot;
        pool->capacity = 8;
        poolNode.SetActive(true);
        emitter = &Root("Emitter");
        // Away from the origin, so a shot that started at the pool's node instead of the emitter
        // would be noticed.
        emitter->SetPosition({1, 2, 0});
    }
    // Puts the pattern on a new child of the given node, or of the emitter if none is given.
    // Sequence tests pass their controller, so its patterns belong to its own subtree.
    ShotPattern& Pattern(ShotParams p, Node* at = nullptr) {
        Node& n = (at ? *at : *emitter).CreateChild("Pattern");
        auto& pat = n.AddComponent<ShotPattern>();
        pat.params = p;
        pat.pool = pool;
        return pat;
    }
    // Relies on the pool keeping its shots as children of its node, with the active ones in
    // flight. The result is sorted because the order in the pool says nothing about headings.
    std::vector<float> LiveHeadings() const {
        std::vector<float> h;
        for (const auto& s : pool->node().children())
            if (s->activeSelf()) h.push_back(s->GetComponent<ShotMover>()->angle);
        std::sort(h.begin(), h.end());
        return h;
    }
    Node* shot;
    ShotPool* pool;
    Node* emitter;
};

TEST_F(Patterns, PoolMakesEveryShotUpFrontAndReusesThem) {
    EXPECT_EQ(pool->Capacity(), 8);
    EXPECT_EQ(pool->LiveCount(), 0);
    std::vector<Node*> taken;
    for (int i = 0; i < 8; ++i) taken.push_back(pool->Take());
    for (Node* n : taken) ASSERT_NE(n, nullptr);
    EXPECT_EQ(pool->Take(), nullptr) << "a full pool skips the shot rather than making one";
    // The failed ninth Take is counted, while the capacity stays at 8: the pool does not grow
    // under load.
    EXPECT_EQ(pool->Missed(), 1);
    EXPECT_EQ(pool->Capacity(), 8);
    // Deactivating its node is all it takes to give a shot back; there is no separate call to the
    // pool.
    taken[3]->SetActive(false);
    EXPECT_EQ(pool->Take(), taken[3]) << "a projectile back from flight is reused";
    EXPECT_EQ(ShotPool::LiveCountAll(), 8);
    // Clearing ends the flights but keeps the nodes, so the capacity is still 8 afterwards.
    ShotPool::ClearAll();
    EXPECT_EQ(pool->LiveCount(), 0);
    EXPECT_EQ(pool->Capacity(), 8);
}

TEST_F(Patterns, NWayVolleysLeaveFromTheEmitterAtTheirDelay) {
    ShotParams p;
    p.count = 3;
    p.spread = 60;
    p.angle = 180;
    p.speed = 2;
    p.volleys = 2;
    p.volleyDelay = 0.5f;
    ShotPattern& pat = Pattern(p);
    pat.Shoot();
    EXPECT_EQ(pool->LiveCount(), 3) << "the first volley leaves at once";
    EXPECT_EQ(LiveHeadings(), (std::vector<float>{150, 180, 210}));
    EXPECT_TRUE(pat.IsShooting());
    // Stops short of the 0.5 s delay; the six frames after it bring the total to 0.55 s, past the
    // second volley.
    Frames(27);  // 0.45 s
    EXPECT_EQ(pool->LiveCount(), 3);
    Frames(6);
    EXPECT_EQ(pool->LiveCount(), 6);
    // Shooting is over once the last volley has left, even though its bullets are still flying.
    EXPECT_FALSE(pat.IsShooting());
    // The straight-down bullet of the first volley has flown about 0.55 s at 2 units a second.
    Node* down = nullptr;
    // Both volleys have a bullet at 180. The first match is kept, and the distance checked below
    // is that of the earlier volley.
    for (const auto& s : pool->node().children())
        if (s->activeSelf() && s->GetComponent<ShotMover>()->angle == 180 && !down) down = s.get();
    ASSERT_NE(down, nullptr);
    EXPECT_NEAR(down->position().x, 1.0f, 1e-4f);
    // It starts at y = 2 and falls 2 * 0.55 = 1.1, to 0.9. The tolerance is less than one frame's
    // travel of 0.033, so a bullet that is a frame off fails.
    EXPECT_NEAR(down->position().y, 2.0f - 2.0f * 33.0f / 60.0f, 0.02f);
}

TEST_F(Patterns, CentreAngleIsSetBeforeShooting) {
    ShotParams p;
    p.count = 3;
    p.spread = 20;
    ShotPattern& pat = Pattern(p);
    for (float centre : {160.0f, 180.0f, 200.0f}) {
        // Without clearing, LiveHeadings would also return the bullets of the previous centre, and
        // nine shots would not fit in a pool of eight.
        ShotPool::ClearAll();
        pat.SetCentreAngle(centre);
        pat.Shoot();
        EXPECT_EQ(LiveHeadings(), (std::vector<float>{centre - 10, centre, centre + 10}));
    }
}

TEST_F(Patterns, AimedSpiralAndRandomKinds) {
    Node& target = Root("Target");
    // Straight below the emitter, which stands at (1, 2), so the aimed heading is exactly 180.
    target.SetPosition({1, -3, 0});
    ShotParams aimed;
    aimed.kind = ShotKind::Aimed;
    ShotPattern& a = Pattern(aimed);
    a.target = &target;
    a.Shoot();
    EXPECT_EQ(LiveHeadings(), (std::vector<float>{180}));

    ShotPool::ClearAll();
    ShotParams spiral;
    spiral.kind = ShotKind::Spiral;
    spiral.count = 2;
    spiral.spread = 360;
    spiral.angle = 0;
    spiral.spin = 15;
    spiral.volleys = 3;
    // With no delay all three volleys leave inside Shoot(), so the check needs no frames.
    spiral.volleyDelay = 0;
    Pattern(spiral).Shoot();
    // Two bullets on a full ring start at 0 and 180, and each volley turns both by the spin of 15:
    // 0/180, 15/195, 30/210.
    EXPECT_EQ(LiveHeadings(), (std::vector<float>{0, 15, 30, 180, 195, 210}));

    ShotPool::ClearAll();
    ShotParams random;
    random.kind = ShotKind::Random;
    // As many as the pool holds, so the loop below can look at every child without asking whether
    // it is active.
    random.count = 8;
    random.spread = 40;
    random.speedRange = 1;
    Pattern(random).Shoot();
    for (const auto& s : pool->node().children()) {
        auto* m = s->GetComponent<ShotMover>();
        EXPECT_GE(m->angle, 160);
        EXPECT_LE(m->angle, 200);
        // The speed is left at its default here, and speedRange adds up to 1 on top, which gives 3
        // to 4.
        EXPECT_GE(m->speed, 3);
        EXPECT_LE(m->speed, 4);
    }
}

TEST_F(Patterns, SequenceRunsStepsWithRepeatsAndDelaysThenLoops) {
    ShotParams one;
    ShotParams three;
    three.count = 3;
    three.spread = 30;
    Node& ctrl = Root("Controller");
    auto& seq = ctrl.AddComponent<ShotSequence>();
    // Each step holds a pattern, the wait after each shot and the number of repeats. The first
    // fires at 0 and 0.25 s, the second at 0.5 s, and its wait of 0.5 s also separates it from the
    // restart at 1.0 s.
    seq.steps = {{&Pattern(one, &ctrl), 0.25f, 2}, {&Pattern(three, &ctrl), 0.5f, 1}};
    seq.StartShotRoutine();
    // t=0 one, t=0.25 one, t=0.5 three, t=1.0 (loop) one ...
    EXPECT_EQ(pool->LiveCount(), 1);
    Frames(16);  // 0.27 s
    EXPECT_EQ(pool->LiveCount(), 2);
    Frames(15);  // 0.52 s
    EXPECT_EQ(pool->LiveCount(), 5);
    Frames(25);  // 0.93 s
    EXPECT_EQ(pool->LiveCount(), 5);
    Frames(6);  // 1.03 s
    EXPECT_EQ(pool->LiveCount(), 6) << "the list starts over";

    seq.StopShotRoutine();
    EXPECT_FALSE(seq.IsRunning());
    Frames(120);
    EXPECT_EQ(pool->LiveCount(), 6) << "a stopped sequence fires nothing more";
}

TEST_F(Patterns, StopAllStopsThePatternsVolleysToo) {
    ShotParams slow;
    slow.volleys = 10;
    slow.volleyDelay = 0.1f;
    Node& ctrl = Root("Controller");
    auto& seq = ctrl.AddComponent<ShotSequence>();
    ShotPattern& pat = Pattern(slow, &ctrl);
    // The wait of 5 s is longer than the whole test, so the sequence starts the pattern once and
    // the later volleys come from the pattern alone.
    seq.steps = {{&pat, 5, 1}};
    seq.StartShotRoutine();
    // 13 frames are 0.22 s, so the volleys at 0, 0.1 and 0.2 s are out; the seven frames after the
    // plain stop reach 0.33 s and let the one at 0.3 s go.
    Frames(13);
    EXPECT_EQ(pool->LiveCount(), 3);
    seq.StopShotRoutine();
    Frames(7);
    EXPECT_EQ(pool->LiveCount(), 4) << "volleys under way finish after a plain stop";
    // Unlike StopShotRoutine, this also ends the volleys of the patterns in the steps; otherwise
    // the next 60 frames would bring more shots.
    seq.StopAllRoutines();
    Frames(60);
    EXPECT_EQ(pool->LiveCount(), 4);
    EXPECT_FALSE(pat.IsShooting());
}

TEST_F(Patterns, SilentPatternsFireNothing) {
    ShotPattern& pat = Pattern(ShotParams{});
    pat.silent = true;
    pat.Shoot();
    Node& ctrl = Root("Controller");
    auto& seq = ctrl.AddComponent<ShotSequence>();
    seq.steps = {{&Pattern(ShotParams{}, &ctrl), 0.1f, 1}};
    // The flag works on the controller too: the pattern in its step is not silent itself, yet must
    // not fire.
    seq.silent = true;
    seq.StartShotRoutine();
    Frames(30);
    EXPECT_EQ(pool->LiveCount(), 0);
}

TEST_F(Patterns, CopiedControllersPointAtTheirOwnPatterns) {
    Node& tmpl = Root("Boss");
    auto& seq = tmpl.AddComponent<ShotSequence>();
    seq.steps = {{&Pattern(ShotParams{}, &tmpl), 0.1f, 1}};
    Node& copy = Node::Instantiate(tmpl, nullptr);
    auto* copied = copy.GetComponent<ShotSequence>();
    ASSERT_NE(copied, nullptr);
    // Steps refer to patterns by pointer, so copying must redirect them into the copied subtree.
    // Otherwise the copy would fire the patterns of the node it was made from.
    EXPECT_EQ(copied->steps[0].pattern, copy.child(0).GetComponent<ShotPattern>());
}

struct BadValue {
    const char* json;
    const char* field;
};
void PrintTo(const BadValue& c, std::ostream* os) {
    *os << c.json;
}

class ShotValues : public ::testing::TestWithParam<BadValue> {};

TEST_P(ShotValues, NameTheBadField) {
    const auto j = nlohmann::json::parse(GetParam().json);
    std::string err;
    JsonFields f(j, "Boss6.patterns[1]", err);
    ShotParams p;
    EXPECT_FALSE(ReadShotParams(f, p));
    // The message must hold the path given to JsonFields joined to the field by a dot, such as
    // "Boss6.patterns[1].count". Searching for it leaves the rest of the wording free.
    EXPECT_NE(err.find(std::string("Boss6.patterns[1].") + GetParam().field), std::string::npos) << err;
}

// The rows cover an unknown name, a wrong type and values beyond either limit: a count is refused
// at 0 and also at 500.
INSTANTIATE_TEST_SUITE_P(
    Table, ShotValues,
    ::testing::Values(BadValue{R"({"kind": "laser"})", "kind"}, BadValue{R"({"count": 0})", "count"},
                      BadValue{R"({"count": 500})", "count"}, BadValue{R"({"speed": -1})", "speed"},
                      BadValue{R"({"speed": "fast"})", "speed"}, BadValue{R"({"volleys": 0})", "volleys"},
                      BadValue{R"({"spread": -5})", "spread"},
                      BadValue{R"({"volleyDelay": -0.1})", "volleyDelay"}),
    testing_names::Readable());

TEST(ShotValuesRead, GoodOnesAreTaken) {
    const auto j = nlohmann::json::parse(
        R"({"kind": "spiral", "count": 4, "spread": 360, "angle": 90, "speed": 2.5, "accel": 1,
            "volleys": 12, "volleyDelay": 0.1, "spin": 11, "offset": [0, -1]})");
    std::string err;
    JsonFields f(j, "", err);
    ShotParams p;
    // Stops here with the reader's message on failure, since the fields checked below would mean
    // nothing then.
    ASSERT_TRUE(ReadShotParams(f, p)) << err;
    EXPECT_EQ(p.kind, ShotKind::Spiral);
    EXPECT_EQ(p.count, 4);
    EXPECT_EQ(p.volleys, 12);
    EXPECT_FLOAT_EQ(p.spin, 11);
    // The offset is given as an array, whose second number becomes y.
    EXPECT_FLOAT_EQ(p.offset.y, -1);
}

}  // namespace
}  // namespace engine::test
