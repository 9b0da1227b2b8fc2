// The node tree: copies of templates, sibling order of holders, lookups, transforms and messages.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Messages.h"
#include "tests/engine/core/EngineFixture.h"
#include "tests/engine/core/Probe.h"

namespace engine::test {
namespace {

using NodeTree = EngineFixture;

// A designer-set component: plain values plus references into its own tree and one outside it.
class Turret : public Behaviour<Turret> {
  public:
    // The defaults differ from what the copy test sets, 1 against 2.5 and ShotA against ShotB, so
    // a component that was merely made anew would be noticed.
    float fireRate = 1;
    std::string shot = "ShotA";
    std::vector<int> pattern;
    Node* muzzle = nullptr;  // inside the template
    Turret* twin = nullptr;  // a component inside the template
    Node* target = nullptr;  // outside: stays as it is
    // Stays false on a template that is kept inactive, so a true value on a copy comes from the
    // copy's own creation.
    bool created = false;

  protected:
    void OnCreate() override { created = true; }
    // Runs on the copy, whose raw pointers still name the template's objects. The map turns those
    // inside the copied tree into their copies and gives target, which lies outside, back
    // unchanged, so all three can go through it alike.
    void OnCloned(const CloneMap& map) override {
        muzzle = map(muzzle);
        twin = map(twin);
        target = map(target);
    }
};

TEST_F(NodeTree, CopiesCarryDesignerValuesAndPointIntoTheCopiedTree) {
    Node& player = Root("Player");
    Node& tmpl = Root("Enemy");
    // Switched off before the turrets are added, so neither is created and left.created can still
    // be false at the end.
    tmpl.SetActive(false);
    tmpl.SetTag("Enemy");
    tmpl.SetLayer(8);
    tmpl.SetLocalPosition({1, 2, 3});
    tmpl.SetLocalRotation(30);
    tmpl.SetLocalScale({2, 3, 1});
    Node& gun = tmpl.CreateChild("Gun");
    gun.SetLocalPosition({0, 0.5f, 0});
    Node& muzzle = gun.CreateChild("Muzzle");
    auto& left = tmpl.AddComponent<Turret>();
    auto& right = gun.AddComponent<Turret>();
    left.fireRate = 2.5f;
    left.shot = "ShotB";
    left.pattern = {1, 2, 3};
    left.muzzle = &muzzle;
    left.twin = &right;
    left.target = &player;
    left.enabled = false;

    Node& copy = Node::Instantiate(tmpl, nullptr);
    ASSERT_NE(&copy, &tmpl);
    EXPECT_EQ(copy.name(), "Enemy");
    EXPECT_EQ(copy.tag(), "Enemy");
    EXPECT_EQ(copy.layer(), 8);
    EXPECT_EQ(copy.localPosition(), (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(copy.localRotation(), 30);
    EXPECT_EQ(copy.localScale(), (Vec3{2, 3, 1}));
    ASSERT_EQ(copy.childCount(), 1);
    Node* copyGun = copy.Find("Gun");
    ASSERT_NE(copyGun, nullptr);
    EXPECT_EQ(copyGun->localPosition(), (Vec3{0, 0.5f, 0}));
    Node* copyMuzzle = copy.FindPath("Gun/Muzzle");
    ASSERT_NE(copyMuzzle, nullptr);

    auto* c = copy.GetComponent<Turret>();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, &left);
    EXPECT_FLOAT_EQ(c->fireRate, 2.5f);
    EXPECT_EQ(c->shot, "ShotB");
    EXPECT_EQ(c->pattern, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(c->enabled);
    EXPECT_EQ(c->muzzle, copyMuzzle);
    EXPECT_EQ(c->twin, copyGun->GetComponent<Turret>());
    EXPECT_EQ(c->target, &player);
    EXPECT_EQ(&c->node(), &copy);
    EXPECT_EQ(left.muzzle, &muzzle) << "the template keeps its own references";

    // An inactive template gives an inactive copy whose components wait for activation.
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_FALSE(c->IsCreated());
    EXPECT_FALSE(c->created);
    copy.SetActive(true);
    EXPECT_TRUE(c->created);
    EXPECT_TRUE(copyGun->GetComponent<Turret>()->created);
    EXPECT_FALSE(left.created);
}

// The template's own switch is on and only its store is off, so a copy under an active holder is
// active at once and is created inside Instantiate.
TEST_F(NodeTree, CopyUnderAParentIsCreatedWhenTheParentIsActive) {
    Node& holder = Root("Holder");
    Node& store = Root("Templates");
    store.SetActive(false);
    Node& tmpl = store.CreateChild("Coin");
    auto& t = tmpl.AddComponent<Turret>();
    Node& copy = Node::Instantiate(tmpl, &holder);
    EXPECT_EQ(copy.parent(), &holder);
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_TRUE(copy.GetComponent<Turret>()->created);
    EXPECT_FALSE(t.created);
}

TEST_F(NodeTree, HoldersKeepHiddenChildrenInFrontAndLiveOnesAtTheBack) {
    Node& holder = Root("Holder");
    for (int i = 0; i < 5; ++i) holder.CreateChild("c" + std::to_string(i));
    auto order = [&] {
        std::string s;
        // The dash marks a child whose own switch is off. Order and switch are separate things, so
        // the test moves the child itself after switching it.
        for (auto& ch : holder.children()) s += ch->name() + (ch->activeSelf() ? "" : "-") + " ";
        return s;
    };
    Node& c3 = *holder.Find("c3");
    c3.SetActive(false);
    c3.SetAsFirstSibling();
    EXPECT_EQ(order(), "c3- c0 c1 c2 c4 ");
    EXPECT_EQ(c3.SiblingIndex(), 0);

    // Taking the hidden one back out: it goes to the back.
    Node& first = holder.child(0);
    first.SetActive(true);
    first.SetAsLastSibling();
    EXPECT_EQ(order(), "c0 c1 c2 c4 c3 ");
    EXPECT_EQ(c3.SiblingIndex(), 4);

    // The index is the final place: c0 is taken out, leaving c1 c2 c4 c3, and put back at 2,
    // between c2 and c4.
    holder.Find("c0")->SetSiblingIndex(2);
    EXPECT_EQ(order(), "c1 c2 c0 c4 c3 ");
    holder.Find("c1")->SetSiblingIndex(99);  // past the end: last
    EXPECT_EQ(order(), "c2 c0 c4 c3 c1 ");
    // An index below zero counts as 0, the front.
    holder.Find("c1")->SetSiblingIndex(-3);
    EXPECT_EQ(order(), "c1 c2 c0 c4 c3 ");

    Node& r2 = Root("Second");
    // Roots are ordered among themselves the same way: Holder is 0, this one 1.
    EXPECT_EQ(r2.SiblingIndex(), 1);
    r2.SetAsFirstSibling();
    EXPECT_EQ(&scene().root(0), &r2);
}

TEST_F(NodeTree, FindByNameAndPath) {
    Node& ui = Root("Canvas");
    Node& panel = ui.CreateChild("Panel");
    Node& button = panel.CreateChild("Play");
    panel.CreateChild("Play");  // a second one of the same name: the first wins
    struct Case {
        const char* path;
        Node* expected;
    };
    const Case cases[] = {
        {"Canvas", &ui},
        {"Canvas/Panel", &panel},
        {"Canvas/Panel/Play", &button},
        {"Canvas/Panel/Missing", nullptr},
        {"Missing/Panel", nullptr},
        {"Panel", nullptr},  // not a root
    };
    for (const auto& c : cases) EXPECT_EQ(scene().FindPath(c.path), c.expected) << c.path;
    // A node's path search starts at its children, so Canvas is left out here, while the scene's
    // search starts at the roots.
    EXPECT_EQ(ui.FindPath("Panel/Play"), &button);
    EXPECT_EQ(ui.Find("Panel"), &panel);
    EXPECT_EQ(ui.Find("Play"), nullptr) << "Find looks at direct children only";
    EXPECT_EQ(button.Path(), "Canvas/Panel/Play");
    EXPECT_TRUE(button.IsDescendantOf(ui));
    EXPECT_FALSE(ui.IsDescendantOf(button));
}

TEST_F(NodeTree, ComponentInChildrenHonoursInactiveNodes) {
    Node& root = Root("Root");
    Node& a = root.CreateChild("A");
    Node& b = root.CreateChild("B");
    Node& a1 = a.CreateChild("A1");
    auto& deep = a1.AddComponent<Turret>();
    auto& late = b.AddComponent<Turret>();
    EXPECT_EQ(root.GetComponentInChildren<Turret>(), &deep) << "depth first in child order";
    // A1's own switch stays on, so the default lookup must skip the whole branch below an inactive
    // node, not just nodes that are off themselves.
    a.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Turret>(), &late);
    EXPECT_EQ(root.GetComponentInChildren<Turret>(true), &deep);
    b.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Turret>(), nullptr);
    std::vector<Turret*> all;
    root.GetComponentsInChildren(all, true);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_FALSE(root.AnyActiveInChildren<Turret>());
    // The scene-wide search finds deep although both branches are off, unlike the default lookup
    // from a node.
    EXPECT_EQ(scene().FindComponent<Turret>(), &deep);
}

constexpr float kEps = 1e-4f;
void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

TEST_F(NodeTree, TransformsComposeThroughParents) {
    Node& parent = Root("Parent");
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotation(90);
    parent.SetLocalScale(2);
    Node& child = parent.CreateChild("Child");
    child.SetLocalPosition({1, 0, 0});
    child.SetLocalRotation(45);
    child.SetLocalScale({1, 3, 1});

    // Scale, then rotation, then translation of the parent: {1, 0, 0} times 2 is {2, 0, 0}, turned
    // by 90 it is {0, 2, 0}, and moved by 10 along x it is {10, 2, 0}.
    ExpectNear(child.position(), {10, 2, 0}, "world position");
    EXPECT_NEAR(child.rotation(), 135, kEps);
    ExpectNear(child.lossyScale(), {2, 6, 2}, "world scale");
    // The same steps on a point: {0, 2, 0} after scaling, {-2, 0, 0} after the turn, {8, 0, 0}
    // after the move.
    ExpectNear(parent.TransformPoint({0, 1, 0}), {8, 0, 0}, "TransformPoint");
    ExpectNear(parent.InverseTransformPoint(parent.TransformPoint({0.3f, -0.7f, 0})), {0.3f, -0.7f, 0},
               "InverseTransformPoint undoes TransformPoint");

    // The parent's steps are undone in reverse: {10, 4, 0} less the parent's position is {0, 4,
    // 0}, turned back by 90 it is {4, 0, 0}, and halved it is {2, 0, 0}.
    child.SetPosition({10, 4, 0});
    ExpectNear(child.localPosition(), {2, 0, 0}, "SetPosition through the parent");
    child.SetRotation(90);
    EXPECT_NEAR(child.localRotation(), 0, kEps);

    // Reparenting keeps the world pose.
    child.SetParent(nullptr);
    EXPECT_EQ(child.parent(), nullptr);
    // Without a parent the local values have to take over the world ones: scale {1, 3, 1} under a
    // parent of 2 becomes {2, 6, 2}.
    ExpectNear(child.position(), {10, 4, 0}, "after SetParent(nullptr)");
    EXPECT_NEAR(child.rotation(), 90, kEps);
    ExpectNear(child.localScale(), {2, 6, 2}, "scale after SetParent(nullptr)");
    child.SetParent(&parent);
    ExpectNear(child.position(), {10, 4, 0}, "after SetParent back");
    ExpectNear(child.localPosition(), {2, 0, 0}, "local after SetParent back");
}

TEST_F(NodeTree, AxesAndTranslate) {
    Node& n = Root("N");
    struct Case {
        Vec3 up;
        float rotation;
        Vec3 right;
    };
    const Case cases[] = {
        {{0, 1, 0}, 0, {1, 0, 0}},
        {{1, 0, 0}, -90, {0, -1, 0}},
        {{-1, 0, 0}, 90, {0, 1, 0}},
        {{0, -2, 0}, 180, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        n.SetUp(c.up);
        // Angles that differ by full turns are the same pose: 270 against -90 differs by 360,
        // which leaves a remainder of 0.
        float r = std::remainder(n.rotation() - c.rotation, 360.0f);
        EXPECT_NEAR(r, 0, kEps) << "SetUp " << c.up.x << "," << c.up.y;
        ExpectNear(n.up(), c.up.Normalized(), "up()");
        ExpectNear(n.right(), c.right, "right()");
        n.SetRight(c.right);
        ExpectNear(n.up(), c.up.Normalized(), "SetRight gives the same pose");
    }
    n.SetUp({0, 0, 0});  // no direction: unchanged
    // The pose is still that of the last case, whose up was {0, -2, 0}.
    ExpectNear(n.up(), {0, -1, 0}, "zero direction");

    n.SetPosition({0, 0, 0});
    n.SetRotation(90);
    n.Translate({1, 0, 0});  // self space: along its right axis, which points up the screen
    ExpectNear(n.position(), {0, 1, 0}, "Translate self");
    n.Translate({1, 0, 0}, false);
    ExpectNear(n.position(), {1, 1, 0}, "Translate world");

    Node& kid = n.CreateChild("Kid");
    kid.SetLocalRotation(-90);
    // The kid starts at its parent's {1, 1, 0}, and with world rotation 0 its own up axis is the
    // world's, so 2 is added to y.
    kid.Translate({0, 2, 0});  // kid's world rotation is 0
    ExpectNear(kid.position(), {1, 3, 0}, "Translate self under a rotated parent");
}

// ---- Messages
// --------------------------------------------------------------------------------------------------

struct HitReceiver {
    virtual ~HitReceiver() = default;
    // Send is given this member, and the handlers are the components that implement the interface;
    // a Turret does not and is passed over.
    virtual void OnHit(float damage) = 0;
};

class Hull : public Behaviour<Hull>, public HitReceiver {
  public:
    float taken = 0;
    int calls = 0;
    void OnHit(float damage) override {
        taken += damage;
        ++calls;
    }
};

// Derives from Hull, so it is one component with one final override: a hit of 4 reaches it once,
// is halved to 2 and then goes through Hull's own counting.
class ArmouredHull : public Behaviour<ArmouredHull, Hull> {
  public:
    void OnHit(float damage) override { Hull::OnHit(damage / 2); }
};

class Shield : public Behaviour<Shield>, public HitReceiver {
  public:
    int calls = 0;
    void OnHit(float) override { ++calls; }
};

TEST_F(NodeTree, MessagesReachEveryHandlerAndADerivedOverrideWins) {
    Node& ship = Root("Ship");
    auto& hull = ship.AddComponent<Hull>();
    auto& shield = ship.AddComponent<Shield>();
    ship.AddComponent<Turret>();
    EXPECT_EQ(Send(ship, &HitReceiver::OnHit, 4.0f), 2);
    EXPECT_FLOAT_EQ(hull.taken, 4);
    EXPECT_EQ(shield.calls, 1);

    Node& tank = Root("Tank");
    auto& armour = tank.AddComponent<ArmouredHull>();
    EXPECT_EQ(Send(tank, &HitReceiver::OnHit, 4.0f), 1);
    EXPECT_FLOAT_EQ(armour.taken, 2);

    Node& rock = Root("Rock");
    rock.AddComponent<Turret>();
    EXPECT_EQ(Send(rock, &HitReceiver::OnHit, 4.0f), 0);
    // The cast gives the null a node type; a null target counts as having no handlers.
    EXPECT_EQ(Send(static_cast<Node*>(nullptr), &HitReceiver::OnHit, 4.0f), 0);

    // A component waiting to be destroyed no longer answers.
    shield.Destroy();
    // No frame has passed since Destroy, so the pending destruction alone takes the shield out and
    // only the hull answers.
    EXPECT_EQ(Send(ship, &HitReceiver::OnHit, 1.0f), 1);
    EXPECT_EQ(shield.calls, 1);
}

}  // namespace
}  // namespace engine::test
