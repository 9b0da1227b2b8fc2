// Component lifecycle through the frame loop: creation, activation, first frame, every frame, deactivation
// and deferred destruction, including callbacks that change the tree while the engine walks it.
#include <gtest/gtest.h>

#include "engine/flow/Sequence.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"
#include "tests/engine/core/Probe.h"

namespace engine::test {
namespace {

// Drives small node trees through single frames and compares the order of callbacks with an
// expected text. Probes write entries such as "a.create" into one shared journal, so the order
// across components shows as well as the order within one. Take hands over what was written since
// the previous Take, which is why tests call it once just to drop the setup entries before the
// part they check. Hooks on the probes change the tree from inside a callback, and counters on
// them confirm what the journal does not show.
class Lifecycle : public EngineFixture {
  protected:
    Journal journal;
    Probe& AddProbe(Node& n, const std::string& id) { return n.AddComponent<Probe>(id, &journal); }
};

TEST_F(Lifecycle, CallbacksComeInFrameOrder) {
    Node& n = Root("A");
    AddProbe(n, "a");
    EXPECT_EQ(journal.Take(), "a.create a.activate");
    Frame();  // 1/60 s: the physics accumulator is not yet full
    EXPECT_EQ(journal.Take(), "a.first a.frame a.late");
    // Two frames add up to 1/30 s, enough for one physics step, and the step comes before the
    // frame callback.
    Frame();
    EXPECT_EQ(journal.Take(), "a.step a.frame a.late");
}

TEST_F(Lifecycle, ActivatedDuringAFrameRunsFromTheNextFrame) {
    Node& a = Root("A");
    Node& b = Root("B");
    b.SetActive(false);
    AddProbe(b, "b");
    Probe& pa = AddProbe(a, "a");
    pa.journalFrames = false;
    Node* bp = &b;
    Node* ap = &a;
    // frames is already counted when the hook runs, so 2 means the second frame; in other frames
    // the hook does nothing.
    pa.onFrame = [bp, ap, this](Probe& self) {
        if (self.frames != 2) return;
        bp->SetActive(true);
        AddProbe(*ap, "c");  // added to an active node: created at once
    };
    Frame();
    journal.Take();
    Frame();
    EXPECT_EQ(journal.Take(), "b.create b.activate c.create c.activate");
    Frame();
    // Each phase runs over both components before the next one starts, and the first-frame
    // callback comes even before the physics step.
    EXPECT_EQ(journal.Take(), "b.first c.first b.step c.step b.frame c.frame b.late c.late");
}

class Looper : public Behaviour<Looper> {
  public:
    int* alive = nullptr;
    int ticks = 0;
    void Begin() { StartSequence(Loop(alive)); }

  private:
    // The sentinel lives in the coroutine's frame, so the counter reads 1 while the sequence
    // exists and 0 once it is freed. The loop has no exit of its own: only stopping it from
    // outside can bring the count down.
    Sequence Loop(int* counter) {
        Sentinel s(*counter);
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
};

TEST_F(Lifecycle, DeactivatingAParentStopsChildrenAndReactivationDoesNotCreateAgain) {
    int alive = 0;
    Node& parent = Root("P");
    Node& child = parent.CreateChild("C");
    Probe& pc = AddProbe(child, "c");
    auto& loop = child.AddComponent<Looper>();
    loop.alive = &alive;
    loop.Begin();
    Frames(3);
    EXPECT_EQ(alive, 1);
    journal.Take();

    parent.SetActive(false);
    EXPECT_EQ(journal.Take(), "c.deactivate");
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(alive, 0) << "deactivation must free the sequence";
    EXPECT_EQ(Sequencer::RunningCount(loop), 0);
    // Both counters are saved here. After reactivation the probe must go on counting, to frames +
    // 2, while the sequence stays at its old ticks, because nothing calls Begin again.
    int ticks = loop.ticks, frames = pc.frames;
    Frames(3);
    EXPECT_EQ(loop.ticks, ticks);
    EXPECT_EQ(pc.frames, frames);

    parent.SetActive(true);
    EXPECT_EQ(journal.Take(), "c.activate");
    Frames(2);
    EXPECT_EQ(pc.created, 1);
    EXPECT_EQ(pc.firstFrames, 1);
    EXPECT_EQ(pc.frames, frames + 2);
    EXPECT_EQ(loop.ticks, ticks) << "a stopped sequence never resumes";
}

TEST_F(Lifecycle, ComponentAddedWhileItsNodeActivatesIsActivatedOnce) {
    Node& n = Root("N");
    n.SetActive(false);
    Probe& a = AddProbe(n, "a");
    Probe* added = nullptr;
    // Adds a component while SetActive is still walking this node's components. b must be
    // activated once, not both on being added and again by the walk. The null check keeps the hook
    // from adding another.
    a.onActivate = [&added, this](Probe& self) {
        if (!added) added = &AddProbe(self.node(), "b");
    };
    n.SetActive(true);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(journal.Take(), "a.create a.activate b.create b.activate");
    Frames(2);
    EXPECT_EQ(added->frames, 2) << "one entry in the frame list, not two";
}

TEST_F(Lifecycle, BuildCreatesInTreeOrderAfterReferencesAreSet) {
    scene().BeginBuild();
    Node& root = Root("Root");
    Node& child = root.CreateChild("Child");
    Node& other = Root("Other");
    Probe& r = AddProbe(root, "root");
    Probe& c = AddProbe(child, "child");
    Probe& o = AddProbe(other, "other");
    Probe* seen = nullptr;
    Probe* wired = nullptr;
    // Records what wired holds at the moment root is created. It is null until just before
    // EndBuild, so seen equals &c only if creation really waited.
    r.onCreate = [&seen, &wired](Probe&) { seen = wired; };
    EXPECT_EQ(journal.Take(), "") << "nothing is created while building";
    wired = &c;  // the reference a builder sets after adding the components
    scene().EndBuild();
    EXPECT_EQ(journal.Take(),
              "root.create root.activate child.create child.activate other.create other.activate");
    EXPECT_EQ(seen, &c);
    Frame();
    EXPECT_EQ(o.firstFrames, 1);
    // The hook refers to locals of this test while the probe belongs to the scene, so it is
    // cleared before they go away.
    r.onCreate = nullptr;
}

// A component that switches its own node off while being created, as some of the game's holders do.
class SelfHider : public Behaviour<SelfHider, Probe> {
  public:
    using Behaviour::Behaviour;

  protected:
    // The base call comes first, so the creation is journalled and counted before the node goes
    // off. Switching off here falls between creation and activation, and the engine has to notice
    // it and leave the activation out.
    void OnCreate() override {
        Probe::OnCreate();
        node().SetActive(false);
    }
};

enum class CreatedBy { AddToActiveNode, EndBuild, Instantiate, Activation };
void PrintTo(CreatedBy c, std::ostream* os) {
    // Indexed by the enumerator's value, so the names must stay in the order of the enum.
    constexpr const char* kNames[] = {"AddToActiveNode", "EndBuild", "Instantiate", "Activation"};
    *os << kNames[static_cast<int>(c)];
}

class SelfDeactivation : public Lifecycle, public ::testing::WithParamInterface<CreatedBy> {};

// Four ways to bring the same tree to life must end alike: the hider is created but not activated,
// and nothing happens yet to the second component or the child.
TEST_P(SelfDeactivation, LeavesAConsistentState) {
    Node* n = nullptr;
    auto fill = [this](Node& node) {
        node.AddComponent<SelfHider>("hider", &journal);
        AddProbe(node, "second");
        AddProbe(node.CreateChild("Kid"), "kid");
    };
    switch (GetParam()) {
        case CreatedBy::AddToActiveNode: {
            n = &Root("N");
            // The node is already active, so the hider is created inside this call and turns it
            // off; what follows is added under an inactive node.
            n->AddComponent<SelfHider>("hider", &journal);
            AddProbe(*n, "second");
            AddProbe(n->CreateChild("Kid"), "kid");
            break;
        }
        case CreatedBy::EndBuild:
            scene().BeginBuild();
            n = &Root("N");
            fill(*n);
            // Here all three components exist before the first is created, so EndBuild has to stop
            // short when the hider turns the node off midway.
            scene().EndBuild();
            break;
        case CreatedBy::Instantiate: {
            // Kept under an inactive holder, the template itself is never created.
            Node& holder = Root("Templates");
            holder.SetActive(false);
            Node& tmpl = holder.CreateChild("Template");
            fill(tmpl);
            n = &Node::Instantiate(tmpl, nullptr);
            break;
        }
        case CreatedBy::Activation:
            n = &Root("N");
            n->SetActive(false);
            fill(*n);
            n->SetActive(true);
            break;
    }
    EXPECT_EQ(journal.Take(), "hider.create");
    EXPECT_FALSE(n->activeSelf());
    EXPECT_FALSE(n->activeInHierarchy());
    EXPECT_FALSE(n->child(0).activeInHierarchy());
    Frames(2);
    EXPECT_EQ(journal.Take(), "");

    // The hider was created already, so it is only activated and does not hide the node a second
    // time. The other two get the creation they missed, each just before its own activation.
    n->SetActive(true);
    EXPECT_EQ(journal.Take(), "hider.activate second.create second.activate kid.create kid.activate");
    Frames(2);
    auto* hider = n->GetComponent<SelfHider>();
    auto* kid = n->child(0).GetComponent<Probe>();
    ASSERT_NE(hider, nullptr);
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(hider->created, 1);
    EXPECT_EQ(hider->firstFrames, 1);
    EXPECT_EQ(hider->frames, 2);
    EXPECT_EQ(kid->frames, 2);
}

INSTANTIATE_TEST_SUITE_P(Contexts, SelfDeactivation,
                         ::testing::Values(CreatedBy::AddToActiveNode, CreatedBy::EndBuild,
                                           CreatedBy::Instantiate, CreatedBy::Activation),
                         testing_names::Readable());

TEST_F(Lifecycle, DestroyedDuringAFrameIsGoneAtItsEnd) {
    Node& a = Root("A");
    Node& x = Root("X");
    Node& kid = x.CreateChild("Kid");
    Probe& pa = AddProbe(a, "a");
    AddProbe(x, "x").journalFrames = false;
    AddProbe(kid, "kid").journalFrames = false;
    pa.journalFrames = false;
    Frame();
    journal.Take();
    Node* xp = &x;
    // The request comes from inside the frame walk, while X and its child still belong to the
    // tree; they go only once the walk is over.
    pa.onFrame = [xp](Probe&) {
        xp->Destroy();
        xp->Destroy();  // twice is once
    };
    Frame();
    EXPECT_EQ(scene().FindPath("X"), nullptr);
    EXPECT_EQ(scene().rootCount(), 1);
    // The whole subtree is deactivated before anything in it is destroyed, parent before child in
    // both passes.
    EXPECT_EQ(journal.Take(), "x.deactivate kid.deactivate x.destroy kid.destroy");
    // xp points at a node that is gone by now, so the hook must not run in the next frames.
    pa.onFrame = nullptr;
    Frames(2);
    EXPECT_EQ(journal.Take(), "");
}

// Destruction requests that reach the same subtree more than once in one frame.
enum class DestroyCase {
    ParentThenChild,
    ChildThenParent,
    ComponentThenNode,
    ChildFromParentsOnDestroy,
    ComponentFromOwnOnDestroy
};
void PrintTo(DestroyCase c, std::ostream* os) {
    constexpr const char* kNames[] = {"ParentThenChild", "ChildThenParent", "ComponentThenNode",
                                      "ChildFromParentsOnDestroy", "ComponentFromOwnOnDestroy"};
    *os << kNames[static_cast<int>(c)];
}

class DestroyOrder : public Lifecycle, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyOrder, EveryComponentIsDestroyedOnceAndTheNodesAreGone) {
    Node& parent = Root("Parent");
    Node& child = parent.CreateChild("Child");
    Node& grandchild = child.CreateChild("Grandchild");
    Probe& pp = AddProbe(parent, "parent");
    Probe& pc = AddProbe(child, "child");
    Probe& pg = AddProbe(grandchild, "grandchild");
    Node* childp = &child;
    switch (GetParam()) {
        case DestroyCase::ParentThenChild:
            parent.Destroy();
            child.Destroy();
            break;
        case DestroyCase::ChildThenParent:
            grandchild.Destroy();
            child.Destroy();
            parent.Destroy();
            break;
        case DestroyCase::ComponentThenNode:
            pc.Destroy();
            parent.Destroy();
            break;
        case DestroyCase::ChildFromParentsOnDestroy:
            // This request arrives while the parent's subtree is already being destroyed, so the
            // child is asked to go by two routes.
            pp.onDestroy = [childp](Probe&) { childp->Destroy(); };
            parent.Destroy();
            break;
        case DestroyCase::ComponentFromOwnOnDestroy:
            pc.onDestroy = [](Probe& self) { self.Destroy(); };
            // Does the same as the child's hook but through a lookup, so the node must still find
            // a component whose destroy callback is running.
            pp.onDestroy = [](Probe& self) { self.node().GetComponent<Probe>()->Destroy(); };
            parent.Destroy();
            break;
    }
    journal.Take();
    Frame();
    // Spaces at both ends let each search match a whole entry: without the leading one,
    // child.destroy would also be found inside grandchild.destroy and count as a repeat.
    std::string j = " " + journal.Take() + " ";
    for (const char* id : {"parent", "child", "grandchild"}) {
        std::string what = " " + std::string(id) + ".destroy ";
        size_t first = j.find(what);
        EXPECT_NE(first, std::string::npos) << what << " missing in: " << j;
        // Starting at first + 1 still covers the space that ends the first match, which is where a
        // repeat right behind it would begin.
        EXPECT_EQ(j.find(what, first + 1), std::string::npos) << what << " twice in: " << j;
    }
    EXPECT_EQ(scene().rootCount(), 0);
    Frames(2);
    EXPECT_EQ(journal.Take(), "");
    (void)pg;
}

INSTANTIATE_TEST_SUITE_P(Cases, DestroyOrder,
                         ::testing::Values(DestroyCase::ParentThenChild, DestroyCase::ChildThenParent,
                                           DestroyCase::ComponentThenNode,
                                           DestroyCase::ChildFromParentsOnDestroy,
                                           DestroyCase::ComponentFromOwnOnDestroy),
                         testing_names::Readable());

TEST_F(Lifecycle, DestroyedComponentLeavesItsNode) {
    Node& n = Root("N");
    Probe& a = AddProbe(n, "a");
    AddProbe(n, "b").journalFrames = false;
    a.journalFrames = false;
    Frame();
    journal.Take();
    a.Destroy();
    EXPECT_TRUE(a.IsDestroyed());
    Frame();
    EXPECT_EQ(journal.Take(), "a.deactivate a.destroy");
    ASSERT_EQ(n.components().size(), 1u);
    EXPECT_EQ(n.GetComponent<Probe>()->id, "b");
}

TEST_F(Lifecycle, LoadingASceneReplacesAllButWhatIsKept) {
    Journal* j = &journal;
    Scene::Register("CoreTestLevel", [j](Scene& s) {
        Node& stage = s.CreateRoot("Stage");
        stage.AddComponent<Probe>("stage", j);
    });
    Node& music = Root("Music");
    music.keepOnLoad = true;
    AddProbe(music, "music").journalFrames = false;
    Node& menu = Root("Menu");
    Probe& pm = AddProbe(menu, "menu");
    pm.journalFrames = false;
    Scene* sp = &scene();
    // Asked for from a frame callback, the load waits until the callbacks are done: the old scene
    // is torn down first, then the new one is built.
    pm.onFrame = [sp](Probe&) { sp->Load("CoreTestLevel"); };
    journal.Take();
    Frame();
    EXPECT_EQ(journal.Take(),
              "music.first menu.first menu.deactivate menu.destroy stage.create stage.activate");
    EXPECT_EQ(scene().name(), "CoreTestLevel");
    ASSERT_EQ(scene().rootCount(), 2);
    EXPECT_EQ(scene().FindPath("Menu"), nullptr);
    EXPECT_NE(scene().FindPath("Music"), nullptr);
    // The physics accumulator carries on across the load, so this second frame brings a step
    // although the stage is new.
    Frame();
    EXPECT_EQ(journal.Take(), "stage.first stage.step stage.frame stage.late");

    LogCapture log;
    scene().LoadNow("NoSuchScene");
    EXPECT_EQ(log.Errors(), 1);
    EXPECT_EQ(scene().rootCount(), 2) << "an unknown scene changes nothing";
}

TEST_F(Lifecycle, ComponentAddedToAnInactiveNodeWaitsForActivation) {
    Node& parent = Root("P");
    parent.SetActive(false);
    Node& child = parent.CreateChild("C");
    // The child's own switch is on; the parent alone keeps it inactive, and that is enough to hold
    // creation back.
    Probe& p = AddProbe(child, "c");
    EXPECT_EQ(p.created, 0);
    Frames(2);
    EXPECT_EQ(journal.Take(), "");
    parent.SetActive(true);
    EXPECT_EQ(journal.Take(), "c.create c.activate");
}

// A copy made hidden is a copy in waiting: nothing of it is created or runs until it is shown, and then it
// starts as a copy made at that moment would.
TEST_F(Lifecycle, AHiddenCopyStartsOnlyWhenShownAndThenAsANewCopy) {
    Node& templates = Root("Templates");
    templates.SetActive(false);
    Node& tmpl = templates.CreateChild("T");
    Node& kid = tmpl.CreateChild("K");
    AddProbe(tmpl, "t").journalFrames = false;
    AddProbe(kid, "k").journalFrames = false;
    Node& holder = Root("Holder");
    Node& copy = Node::InstantiateHidden(tmpl, &holder);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_TRUE(tmpl.activeSelf()) << "the template is left as it is";
    EXPECT_TRUE(copy.child(0).activeSelf()) << "only the copy's own node starts hidden";
    Frames(2);
    EXPECT_EQ(journal.Take(), "") << "the copy created nothing and runs nothing while hidden";
    // Showing the copy reaches its child too, node by node: t is created and activated before k is
    // created.
    copy.SetActive(true);
    EXPECT_EQ(journal.Take(), "t.create t.activate k.create k.activate");
    Frame();
    // journalFrames was copied as false, so step, frame and late stay silent; the first-frame
    // entry is written regardless.
    EXPECT_EQ(journal.Take(), "t.first k.first");
    Node& shown = Node::Instantiate(tmpl, &holder);
    EXPECT_TRUE(shown.activeSelf()) << "a plain copy keeps the template's own state";
    EXPECT_EQ(journal.Take(), "t.create t.activate k.create k.activate");
}

}  // namespace
}  // namespace engine::test
