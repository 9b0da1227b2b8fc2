/*
 * Answers point, ray and box queries against the Box2D world and passes settings and steps on to
 * PhysicsWorld. A query first syncs the world through Ready, lets Box2D's broad phase propose
 * fixtures, filters them by layer mask and exact shape, and sorts lists into tree order. The
 * sort's work lists, the scratch list and the batch state are static and shared between calls, so
 * queries must not run on several threads at once.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Nothing reads this constant: initialising it is what registers Reset.
[[maybe_unused]] static const bool joinedPhysics2DResets = Resets::Join(&Physics2D::Reset);
namespace {

constexpr float kMaxRayLength = 1.0e5f;  // a "forever" ray stays within what floats can sweep

// A layer outside 0..31 has no bit to test, so it matches only the full mask. Layer 3 passes mask
// 8 (1 << 3); layer 40 passes kAllLayers alone.
bool InMask(const Collider2D& c, uint32_t mask) {
    int layer = c.node().layer();
    if (layer < 0 || layer > 31) return mask == kAllLayers;
    return (mask & LayerBit(layer)) != 0;
}

// Depth-first order: sibling indices from the root down, then the component index on the node. A prefix comes
// first (a node before its children). Each parent's children are scanned once, whatever the number of
// results. The work lists are kept from call to call (a query a frame, and the autopilot's every frame, need
// not grow them again).
void SortTreeOrder(std::vector<Collider2D*>& v) {
    if (v.size() < 2) return;
    struct Keyed {
        // Offsets rather than pointers, since `path` may reallocate while later entries are added.
        size_t begin, end;  // its sibling indices, root first, in `path`
        int component;
        Collider2D* collider;
    };
    static std::unordered_map<const Node*, int> index;
    static std::unordered_set<const void*> scanned;
    static std::vector<int> path;
    static std::vector<Keyed> keyed;
    index.clear();
    scanned.clear();
    path.clear();
    keyed.clear();
    // Collects the results' nodes and all their ancestors, with -1 for a sibling index not known
    // yet.
    for (Collider2D* c : v)
        for (const Node* n = &c->node(); n; n = n->parent())
            if (!index.emplace(n, -1).second) break;  // its ancestors are in already
    for (auto& [n, i] : index) {
        if (i >= 0) continue;
        const auto& list = n->parent() ? n->parent()->children() : n->scene()->roots();
        // Siblings share one list, so its address tells whether it has been scanned; one scan
        // fills in the index of every collected node in it.
        if (!scanned.insert(&list).second) continue;
        for (size_t k = 0; k < list.size(); ++k)
            if (auto it = index.find(list[k].get()); it != index.end()) it->second = static_cast<int>(k);
    }
    for (Collider2D* c : v) {
        const Node& n = c->node();
        const size_t begin = path.size();
        for (const Node* p = &n; p; p = p->parent()) path.push_back(index[p]);
        // The walk went from node to root; comparing needs the root's index first.
        std::reverse(path.begin() + static_cast<std::ptrdiff_t>(begin), path.end());
        int component = 0;
        const auto& comps = n.components();
        for (size_t i = 0; i < comps.size(); ++i)
            if (comps[i].get() == c) component = static_cast<int>(i);
        keyed.push_back({begin, path.size(), component, c});
    }
    // Paths compare like words: {0,2} comes before {0,2,1}, and that before {0,3}. Equal paths
    // mean the same node, where the component index decides.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const auto at = [](size_t i) { return path.begin() + static_cast<std::ptrdiff_t>(i); };
        if (std::lexicographical_compare(at(a.begin), at(a.end), at(b.begin), at(b.end))) return true;
        if (std::lexicographical_compare(at(b.begin), at(b.end), at(a.begin), at(a.end))) return false;
        return a.component < b.component;
    });
    for (size_t i = 0; i < v.size(); ++i) v[i] = keyed[i].collider;
}

int batchDepth = 0;
bool batchSynced = false;

// Queries bring the world up to the nodes' poses, once per batch when inside one.
PhysicsWorld& Ready() {
    PhysicsWorld& w = PhysicsWorld::Get();
    if (batchDepth == 0 || !batchSynced) w.Sync();
    // Outside a batch this stays false, so the next query syncs again.
    batchSynced = batchDepth > 0;
    return w;
}

// Runs `test` on the fixtures whose broad-phase bounds meet the box. Those bounds are looser than
// the shapes, hence the exact test. Results are appended in Box2D's order, so callers clear `out`
// before and sort it after.
struct Gather {
    template <class Test>
    static void Run(b2World& w, const b2AABB& box, uint32_t mask, std::vector<Collider2D*>& out, Test test) {
        struct Cb : b2QueryCallback {
            Test& test;
            uint32_t mask;
            std::vector<Collider2D*>& out;
            Cb(Test& t, uint32_t m, std::vector<Collider2D*>& o) : test(t), mask(m), out(o) {}
            bool ReportFixture(b2Fixture* f) override {
                Collider2D* c = PhysicsWorld::ColliderOf(f);
                if (c && InMask(*c, mask) && test(*f)) out.push_back(c);
                // True asks Box2D to go on to the next fixture.
                return true;
            }
        } cb(test, mask, out);
        w.QueryAABB(&cb, box);
    }
};

// Expects the caller to have run Ready. The tiny box only finds candidates; TestPoint decides.
void PointAll(Vec2 p, std::vector<Collider2D*>& out, uint32_t mask) {
    out.clear();
    constexpr float e = 1e-4f;
    b2AABB box;
    box.lowerBound = {p.x - e, p.y - e};
    box.upperBound = {p.x + e, p.y + e};
    b2Vec2 bp{p.x, p.y};
    Gather::Run(PhysicsWorld::Get().world(), box, mask, out,
                [&](const b2Fixture& f) { return f.TestPoint(bp); });
    SortTreeOrder(out);
}

// One list shared by OverlapPoint and Raycast, overwritten by the next of either; it must not be
// handed out to callers.
std::vector<Collider2D*>& Scratch() {
    static std::vector<Collider2D*> v;
    return v;
}

}  // namespace

Vec2 Physics2D::Gravity() {
    b2Vec2 g = PhysicsWorld::Get().world().GetGravity();
    return {g.x, g.y};
}

void Physics2D::SetGravity(Vec2 g) {
    PhysicsWorld::Get().world().SetGravity({g.x, g.y});
}

void Physics2D::SetLayersCollide(int layerA, int layerB, bool collide) {
    PhysicsWorld::Get().SetLayersCollide(layerA, layerB, collide);
}
bool Physics2D::LayersCollide(int layerA, int layerB) {
    return PhysicsWorld::Get().LayersCollide(layerA, layerB);
}
void Physics2D::Reset() {
    PhysicsWorld::Get().Reset();
}

void Physics2D::PrepareStorage(Node& root) {
    PhysicsWorld::Get().PrepareStorage(root);
}

Physics2D::Batch::Batch() {
    // Only the outermost batch clears the flag, so a nested one reuses a sync already done.
    if (batchDepth++ == 0) batchSynced = false;
}
Physics2D::Batch::~Batch() {
    --batchDepth;
}

Collider2D* Physics2D::OverlapPoint(Vec2 p, uint32_t layerMask) {
    Ready();
    auto& v = Scratch();
    PointAll(p, v, layerMask);
    return v.empty() ? nullptr : v.back();
}

void Physics2D::OverlapPointAll(Vec2 p, std::vector<Collider2D*>& out, uint32_t layerMask) {
    Ready();
    PointAll(p, out, layerMask);
}

RaycastHit Physics2D::Raycast(Vec2 origin, Vec2 dir, float distance, uint32_t layerMask) {
    RaycastHit hit;
    Vec2 n = dir.Normalized();
    // A direction without length gives no hit, even when a collider contains the origin.
    if (n.SqrLength() == 0) return hit;
    PhysicsWorld& w = Ready();
    auto& inside = Scratch();
    PointAll(origin, inside, layerMask);
    // Box2D's ray cast does not report a shape the ray starts in, so those are looked up first.
    // This comes before the distance check, so a ray of zero length still finds them.
    if (!inside.empty()) {
        hit.collider = inside.back();
        hit.point = origin;
        return hit;
    }
    // Written as a negation so that NaN is turned away too; Box2D needs a ray with some length.
    if (!(distance > 1e-6f)) return hit;
    distance = std::min(distance, kMaxRayLength);

    struct Cb : b2RayCastCallback {
        uint32_t mask;
        // Fractions run from 0 to 1, so the first accepted hit always beats 2.
        float best = 2;
        RaycastHit hit;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            Collider2D* c = PhysicsWorld::ColliderOf(f);
            if (!c || !InMask(*c, mask)) return -1;  // look through it
            if (fraction < best) {
                best = fraction;
                hit.collider = c;
                hit.point = {point.x, point.y};
                hit.normal = {normal.x, normal.y};
            }
            return fraction;  // only nearer hits from now on
        }
    } cb;
    cb.mask = layerMask;
    Vec2 end = origin + n * distance;
    w.world().RayCast(&cb, {origin.x, origin.y}, {end.x, end.y});
    if (cb.hit) {
        hit = cb.hit;
        // The fraction is of the shortened ray: 0.25 along 8 metres gives 2.
        hit.distance = cb.best * distance;
    }
    return hit;
}

void Physics2D::OverlapBox(Vec2 center, Vec2 size, float angleDeg, std::vector<Collider2D*>& out,
                           uint32_t layerMask) {
    out.clear();
    PhysicsWorld& w = Ready();
    b2PolygonShape box;
    // SetAsBox takes half sizes: a size of (-4, 2) gives 2 and 1. A zero size becomes a sliver,
    // since Box2D needs a polygon with area.
    box.SetAsBox(std::max(std::fabs(size.x) * 0.5f, 1e-4f), std::max(std::fabs(size.y) * 0.5f, 1e-4f));
    box.m_radius = 0;  // the query box is exact; only the colliders keep Box2D's thin skin
    b2Transform xf({center.x, center.y}, b2Rot(angleDeg * kDeg2Rad));
    b2AABB aabb;
    // The upright bounds of the turned box: a 2 by 2 box at 45 degrees reaches about 1.41 each
    // way. The overlap test below drops what only touches the corners of these bounds.
    box.ComputeAABB(&aabb, xf, 0);
    Gather::Run(w.world(), aabb, layerMask, out, [&](const b2Fixture& f) {
        // Circles and polygons have a single child shape, hence index 0 for both.
        return b2TestOverlap(&box, 0, f.GetShape(), 0, xf, f.GetBody()->GetTransform());
    });
    SortTreeOrder(out);
}

int Physics2D::BodyCount() {
    return PhysicsWorld::Get().bodyCount();
}
int Physics2D::ColliderCount() {
    return PhysicsWorld::Get().colliderCount();
}

PhysicsSystem::PhysicsSystem() {
    // Creates the world now rather than at the first step or query.
    PhysicsWorld::Get();
}
PhysicsSystem::~PhysicsSystem() {
    FrameSystems::Remove(*this);
}

// A step asked for from inside a contact hook is logged and skipped by the world.
void PhysicsSystem::PhysicsStep(float dt) {
    PhysicsWorld::Get().Step(dt);
}

}  // namespace engine
