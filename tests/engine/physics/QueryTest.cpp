// Point, line and box queries with layer masks, before any frame has run.
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

class QueryTest : public PhysicsFixture {
  protected:
    // A: box on layer 1 without a body. B: trigger circle on layer 2 with a hand-moved body, drawn after A.
    // Enemy: one body, two child colliders on layer 3. Bar: a thin bar turned 45 degrees on layer 4.
    // Hidden (inactive) and Off (disabled) sit on A and must never be found. Tri: a right triangle on
    // layer 5.
    void SetUp() override {
        Node& a = At(Root("A"), {0, 0});
        Node& b = At(Root("B"), {0.3f, 0});
        Node& enemy = At(Root("Enemy"), {5, 0});
        Node& left = At(enemy.CreateChild("Left"), {-0.5f, 0});
        Node& right = At(enemy.CreateChild("Right"), {0.5f, 0});
        Node& bar = At(Root("Bar"), {0, 4}, 45);
        Node& hidden = At(Root("Hidden"), {0, 0});
        Node& off = At(Root("Off"), {0, 0});
        Node& tri = At(Root("Tri"), {-5, 0});
        a.SetLayer(1);
        b.SetLayer(2);
        left.SetLayer(3);
        right.SetLayer(3);
        bar.SetLayer(4);
        hidden.SetLayer(1);
        off.SetLayer(1);
        tri.SetLayer(5);
        Build([&] {
            Box(a, {1, 1});
            Driven(b);
            Circle(b, 0.5f, true);
            Driven(enemy);
            Box(left, {0.6f, 0.6f});
            Box(right, {0.6f, 0.6f});
            Box(bar, {4, 0.2f});
            Box(hidden, {1, 1});
            Box(off, {1, 1});
            auto& t = tri.AddComponent<Collider2D>();
            t.shape = ShapeType::Polygon;
            t.points = {{0, 0}, {1, 0}, {0, 1}};
        });
        hidden.SetActive(false);
        off.GetComponent<Collider2D>()->SetEnabled(false);
    }

    static std::string Names(const std::vector<Collider2D*>& v) {
        std::string s;
        for (auto* c : v) s += (s.empty() ? "" : " ") + c->node().Path();
        return s;
    }
    static std::string Name(const Collider2D* c) { return c ? c->node().Path() : "-"; }
};

TEST_F(QueryTest, PointFindsTheTopmostOrEveryColliderInTheMask) {
    struct Case {
        Vec2 p;
        uint32_t mask;
        const char* top;
        const char* all;
    };
    const Case cases[] = {
        {{0.1f, 0}, kAllLayers, "B", "A B"},
        {{0.1f, 0}, LayerBit(1), "A", "A"},
        {{0.1f, 0}, LayerBit(5), "-", ""},
        {{0.7f, 0}, kAllLayers, "B", "B"},                       // past A's edge, inside B
        {{4.5f, 0.2f}, kAllLayers, "Enemy/Left", "Enemy/Left"},  // a child collider, not its body
        {{1, 5}, kAllLayers, "Bar", "Bar"},                      // on the turned bar's axis
        {{1, 4}, kAllLayers, "-", ""},                           // where it would be unturned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " mask " << c.mask);
        std::vector<Collider2D*> all{nullptr};  // replaced, not appended to
        Physics2D::OverlapPointAll(c.p, all, c.mask);
        EXPECT_EQ(Names(all), c.all);
        EXPECT_EQ(Name(Physics2D::OverlapPoint(c.p, c.mask)), c.top);
    }
}

TEST_F(QueryTest, RaycastReportsTheFirstHitInTheMask) {
    struct Case {
        Vec2 origin, dir;
        float distance;
        uint32_t mask;
        const char* hit;
        Vec2 point;
        float dist;
    };
    const Case cases[] = {
        {{-3, 0}, {1, 0}, 10, kAllLayers, "A", {-0.5f, 0}, 2.5f},
        {{-3, 0}, {2, 0}, 10, LayerBit(2), "B", {-0.2f, 0}, 2.8f},  // triggers count; dir need not be unit
        {{-3, 0}, {1, 0}, 10, LayerBit(3), "Enemy/Left", {4.2f, 0}, 7.2f},
        {{-3, 0}, {1, 0}, 5, LayerBit(3), "-", {}, 0},  // too short
        {{8, 0}, {-1, 0}, 10, LayerBit(3), "Enemy/Right", {5.8f, 0}, 2.2f},
        {{0, 0}, {1, 0}, 10, LayerBit(1), "A", {0, 0}, 0},  // starting inside
        {{0, 2}, {0, 1}, 10, kAllLayers, "Bar", {0, 4 - 0.1f * 1.41421f}, 2 - 0.1f * 1.41421f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.origin.x << "," << c.origin.y << " mask " << c.mask);
        RaycastHit h = Physics2D::Raycast(c.origin, c.dir, c.distance, c.mask);
        EXPECT_EQ(Name(h.collider), c.hit);
        if (!h) continue;
        // Box2D keeps a centimetre of skin around polygons.
        EXPECT_NEAR(h.point.x, c.point.x, 0.011f);
        EXPECT_NEAR(h.point.y, c.point.y, 0.015f);
        EXPECT_NEAR(h.distance, c.dist, 0.015f);
    }
}

TEST_F(QueryTest, BoxFindsEveryColliderItOverlapsInTreeOrder) {
    struct Case {
        Vec2 center, size;
        float angle;
        uint32_t mask;
        const char* found;
    };
    const Case cases[] = {
        {{5, 0}, {3, 0.2f}, 0, LayerBit(3), "Enemy/Left Enemy/Right"},  // two colliders of one body
        {{5, 0}, {0.2f, 0.2f}, 0, kAllLayers, ""},                      // in the gap between them
        {{5, 0}, {0.2f, 3}, 90, kAllLayers, "Enemy/Left Enemy/Right"},  // turned to lie across both
        {{0, 0}, {20, 20}, 0, LayerBit(1) | LayerBit(2), "A B"},
        {{0, 0}, {20, 20}, 0, kAllLayers, "A B Enemy/Left Enemy/Right Bar Tri"},
        // A long thin box beside the bar: along it, it misses; across it, it reaches the bar.
        {{1.3f, 4.7f}, {1, 0.1f}, 45, LayerBit(4), ""},
        {{1.3f, 4.7f}, {1, 0.1f}, -45, LayerBit(4), "Bar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "box at " << c.center.x << "," << c.center.y << " angle " << c.angle);
        std::vector<Collider2D*> out;
        Physics2D::OverlapBox(c.center, c.size, c.angle, out, c.mask);
        EXPECT_EQ(Names(out), c.found);
    }
}

TEST_F(QueryTest, QueriesSeeNodesWhereTheGameJustPutThem) {
    Node& a = *scene().FindPath("A");
    Node& b = *scene().FindPath("B");
    a.SetLocalPosition({10, 10, 0});  // bodiless
    b.SetLocalPosition({-10, 0, 0});  // hand-moved body
    EXPECT_EQ(Name(Physics2D::OverlapPoint({10, 10})), "A");
    EXPECT_EQ(Name(Physics2D::OverlapPoint({-10, 0})), "B");
    EXPECT_EQ(Name(Physics2D::OverlapPoint({0.1f, 0})), "-");
    b.SetLocalScale(0.2f);  // circle of 0.1
    EXPECT_EQ(Name(Physics2D::OverlapPoint({-10.3f, 0})), "-");
    EXPECT_EQ(Name(Physics2D::OverlapPoint({-10.05f, 0})), "B");
    scene().FindPath("Enemy")->SetActive(false);
    std::vector<Collider2D*> out;
    Physics2D::OverlapBox({5, 0}, {3, 1}, 0, out);
    EXPECT_EQ(Names(out), "") << "an inactive enemy is not found";
}

TEST_F(QueryTest, APolygonWithoutAreaIsNamedAndStandsInAsASpeck) {
    LogCapture log;
    Node& n = At(Root("Flat"), {-8, 0});
    Build([&] {
        auto& c = n.AddComponent<Collider2D>();
        c.shape = ShapeType::Polygon;
        c.points = {{0, 0}, {1, 0}, {2, 0}};
    });
    EXPECT_EQ(log.Warnings(), 1);
    EXPECT_TRUE(log.Contains("'Flat'")) << log.Text();
    EXPECT_EQ(Name(Physics2D::OverlapPoint({-8, 0})), "Flat");
    EXPECT_EQ(Name(Physics2D::OverlapPoint({-7, 0})), "-");
}

}  // namespace
}  // namespace engine::test
