// Handles to nodes and components: empty once their object is gone, and turned towards the copy when a
// template is copied.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Handle.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

using Handles = EngineFixture;

class Part : public Behaviour<Part> {
  public:
    int value = 0;
};

// Designer references held by handle, with no remapping of its own.
class Rig : public Behaviour<Rig> {
  public:
    Handle<Node> muzzle;              // a grandchild of the template
    Handle<Part> part;                // a component of the template's child
    Handle<Node> root;                // the template itself
    Handle<Node> target;              // outside the template: stays as it is
    std::vector<Handle<Node>> wings;  // several, in a list
};

TEST_F(Handles, AStaleHandleReadsEmptyOnceItsObjectIsGone) {
    Node& ship = Root("Ship");
    Node& wing = ship.CreateChild("Wing");
    Part& part = wing.AddComponent<Part>();
    Part& spare = ship.AddComponent<Part>();
    Handle<Node> shipH = ship, wingH = wing;
    Handle<Part> partH = part, spareH = spare;
    Handle<Component> asComponent = partH;
    ASSERT_EQ(wingH.get(), &wing);
    ASSERT_EQ(asComponent.get(), &part);

    // Destruction waits for the end of the frame: until then the handles still reach their objects.
    spare.Destroy();
    wing.Destroy();
    EXPECT_EQ(wingH.get(), &wing);
    EXPECT_EQ(spareH.get(), &spare);
    Frame();
    EXPECT_FALSE(wingH);
    EXPECT_EQ(wingH.get(), nullptr);
    EXPECT_EQ(partH.get(), nullptr) << "a component goes with its node";
    EXPECT_EQ(asComponent.get(), nullptr);
    EXPECT_EQ(spareH.get(), nullptr) << "a component destroyed alone";
    EXPECT_EQ(shipH.get(), &ship);
    EXPECT_TRUE(wingH.assigned()) << "it named something once";
    EXPECT_FALSE(Handle<Node>().assigned());
}

TEST_F(Handles, AReusedSlotBumpsTheGenerationSoOldHandlesStayEmpty) {
    auto first = std::make_unique<Node>("First");
    Handle<Node> old = *first;
    HandleId oldId = old.id();
    first.reset();
    auto second = std::make_unique<Node>("Second");
    Handle<Node> now = *second;
    ASSERT_EQ(now.id().slot, oldId.slot) << "the freed slot is taken again";
    EXPECT_NE(now.id().gen, oldId.gen);
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(now.get(), second.get());
    EXPECT_FALSE(old == now);
}

TEST_F(Handles, ACopiedTreesReferencesPointIntoTheCopy) {
    Node& player = Root("Player");
    Node& store = Root("Templates");
    store.SetActive(false);
    Node& tmpl = store.CreateChild("Enemy");
    Node& gun = tmpl.CreateChild("Gun");
    Node& muzzle = gun.CreateChild("Muzzle");
    Node& left = tmpl.CreateChild("Left");
    Node& right = tmpl.CreateChild("Right");
    Part& part = gun.AddComponent<Part>();
    part.value = 7;
    // The rig sits on the child that is copied before the parts it names: their copies do not exist yet when
    // the rig is copied.
    Rig& rig = left.AddComponent<Rig>();
    rig.muzzle = muzzle;
    rig.part = part;
    rig.root = tmpl;
    rig.target = player;
    rig.wings = {left, right};

    Node& copy = Node::Instantiate(tmpl, &Root("Holder"));
    Rig* c = copy.FindPath("Left")->GetComponent<Rig>();
    ASSERT_NE(c, nullptr);
    Handle<Rig> copiedRig = *c;
    EXPECT_EQ(c->muzzle.get(), copy.FindPath("Gun/Muzzle"));
    EXPECT_EQ(c->part.get(), copy.FindPath("Gun")->GetComponent<Part>());
    EXPECT_EQ(c->part->value, 7);
    EXPECT_EQ(c->root.get(), &copy);
    EXPECT_EQ(c->target.get(), &player);
    ASSERT_EQ(c->wings.size(), 2u);
    EXPECT_EQ(c->wings[0].get(), copy.Find("Left"));
    EXPECT_EQ(c->wings[1].get(), copy.Find("Right"));
    EXPECT_EQ(rig.muzzle.get(), &muzzle) << "the template keeps its own references";
    EXPECT_EQ(rig.root.get(), &tmpl);

    // A copy of the copy points into itself, and taking the copy away leaves the template's intact.
    Node& again = Node::Instantiate(copy, nullptr);
    EXPECT_EQ(again.FindPath("Left")->GetComponent<Rig>()->muzzle.get(), again.FindPath("Gun/Muzzle"));
    copy.Destroy();
    Frame();
    EXPECT_EQ(copiedRig.get(), nullptr);
    EXPECT_EQ(rig.muzzle.get(), &muzzle);
    EXPECT_EQ(again.FindPath("Left")->GetComponent<Rig>()->part->value, 7);
}

TEST_F(Handles, HandlesCopiedOutsideATreeCopyKeepTheirTarget) {
    Node& a = Root("A");
    Rig& rig = a.AddComponent<Rig>();
    rig.root = a;
    Node& copy = Node::Instantiate(a, nullptr);
    // After the copy, copying a handle is a plain copy again.
    Handle<Node> h = rig.root;
    EXPECT_EQ(h.get(), &a);
    EXPECT_EQ(copy.GetComponent<Rig>()->root.get(), &copy);
}

}  // namespace
}  // namespace engine::test
