/*
 * Builds, moves, copies, switches on and off and tears down the tree of scene nodes, and computes
 * their 2D transforms. A node owns its children and components through unique pointers, while
 * parent_ and scene_ are plain back pointers. Activity flows downwards: a switch updates
 * activeInHierarchy_, runs the component callbacks, then visits the children. These callbacks may
 * re-enter the same code, so the loops go by index and read the flags again after each call.
 * Copying reserves handle slots, clones the tree, lets components remap their pointers, places the
 * copy in a scene, and then starts its components.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

// ---- Component
// -------------------------------------------------------------------------------------------------

Component::Component(const Component& o) : id_(detail::CopyId(o.id_)) {
    // An unchanged id means that no slot was reserved for this copy, so it takes a fresh one.
    // Sharing the original's id would let the destructor of either object release the handle of
    // both.
    if (id_ == o.id_)
        id_ = HandleTable::Take(this);
    else
        HandleTable::Bind(id_, this);
}

bool Component::IsActive() const {
    return node_ && node_->activeInHierarchy();
}

void Component::Destroy() {
    // A component not yet attached has no node and so no scene to queue it; the request is dropped
    // without setting the flag.
    if (destroyPending_ || !node_) return;
    destroyPending_ = true;
    if (node_->scene_) node_->scene_->QueueDestroy(*this);
}

// ---- Node
// ------------------------------------------------------------------------------------------------------

Node::Node(std::string name) : id_(HandleTable::Take(this)), name_(std::move(name)) {}

Node::Node(std::string name, HandleId reserved) : id_(reserved), name_(std::move(name)) {
    HandleTable::Bind(id_, this);
}

Node::~Node() {
    HandleTable::Release(id_);  // handles read as empty while the rest of the tree goes
    Lifecycle::NodeFreed(*this);
    // Children first, then our components (their destructors unhook timers and sequences).
    children_.clear();
    // The components are still alive in this loop, so the scene and the lifecycle listeners get
    // valid references; their destructors run at the clear() below.
    for (auto& c : components_) {
        if (scene_) {
            scene_->Unregister(*c);
            // Going with its node before its own destroy request was handled: the request must not outlive
            // it.
            if (c->queued_) scene_->ForgetQueued(*c);
        }
        Lifecycle::ComponentFreed(*c);
    }
    components_.clear();
    if (scene_ && queued_) scene_->ForgetQueued(*this);
}

// No callbacks are needed here, because the new child has no components yet; AddComponent runs
// them later through Attach.
Node& Node::CreateChild(std::string name) {
    auto n = std::make_unique<Node>(std::move(name));
    Node& ref = *n;
    ref.parent_ = this;
    ref.scene_ = scene_;
    children_.push_back(std::move(n));
    // A fresh node is active by itself; it is active in the hierarchy when we are.
    ref.activeInHierarchy_ = activeInHierarchy_;
    return ref;
}

void Node::Attach(std::unique_ptr<Component> c) {
    c->node_ = this;
    components_.push_back(std::move(c));
    // The reference is to the heap object, not to the vector's element, so it stays good when
    // OnCreate adds components and the vector reallocates.
    Component& ref = *components_.back();
    if (activeInHierarchy_ && scene_ && !scene_->building()) {
        ref.created_ = true;
        ref.OnCreate();
        // OnCreate may have switched the node off or destroyed this component, so both are checked
        // again before activation.
        if (activeInHierarchy_ && !ref.destroyPending_) {
            scene_->Register(ref);
            ref.OnActivate();
        }
    }
}

void Node::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // A root counts as having an active parent once it is in a scene; a loose root stays inactive.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ != nullptr);
    UpdateActiveInHierarchy(parentActive);
}

void Node::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Stopping here also skips the subtree, whose state depends on this node only through this
    // flag. Switching off the parent of a node that is already off by itself thus changes nothing
    // below that node.
    if (now == activeInHierarchy_) return;
    // Set before any callback runs, so that callbacks read the new state and a nested SetActive is
    // seen as a change.
    activeInHierarchy_ = now;
    bool lifecycle = scene_ && !scene_->building();
    if (now) {
        if (lifecycle && !ActivateComponents()) return;
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            // A callback switched the node on again; that nested call has dealt with the
            // components and children, so this outdated pass must not go on.
            if (activeInHierarchy_) return;
            Component& c = *components_[i];
            if (!lifecycle || !c.created_) continue;
            if (c.activeIndex_ == -1) continue;  // never activated (destroy pending before activation)
            scene_->Unregister(c);
            Lifecycle::ComponentDeactivating(c);
            c.OnDeactivate();
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        // A child's callbacks can switch this node too, in which case the nested call has already
        // visited the children with the newer value.
        if (activeInHierarchy_ != now) return;
        children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
    }
}

bool Node::ActivateComponents() {
    for (size_t i = 0; i < components_.size(); ++i) {
        if (!activeInHierarchy_) return false;  // a callback switched us off again
        Component& c = *components_[i];
        // Already active: added by an earlier component's callback (Attach ran its lifecycle) or activated by
        // a nested switch off and on again.
        if (c.destroyPending_ || c.activeIndex_ != -1) continue;
        if (!c.created_) {
            c.created_ = true;
            c.OnCreate();
            if (!activeInHierarchy_) return false;
        }
        scene_->Register(c);
        c.OnActivate();
    }
    // The last component's OnActivate may have switched the node off, which the check at the top
    // of the loop would miss.
    return activeInHierarchy_;
}

// Relies on activeInHierarchy_ being set throughout the subtree beforehand, as Copy does. Parents
// start before their children, and an inactive node ends the descent.
void Node::CreateComponents() {
    if (!activeInHierarchy_ || !ActivateComponents()) return;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (!activeInHierarchy_) return;
        children_[i]->CreateComponents();
    }
}

void Node::SetSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& ch : children_) ch->SetSceneRecursive(s);
}

std::unique_ptr<Node> Node::DetachChild(Node& ch) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == &ch; });
    if (it == children_.end()) return nullptr;
    // Ownership is moved out first, so that erase destroys an empty pointer and not the node. The
    // scene_ pointer is left for the caller to update.
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void Node::SetParent(Node* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // Such a move would make the subtree own itself and cut it off from the root. IsDescendantOf
    // does not count the node itself, hence the separate test.
    if (newParent == this || (newParent && newParent->IsDescendantOf(*this))) {
        Log::Error("Node::SetParent: '" + name_ + "' cannot become a child of its own descendant");
        return;
    }
    // The world pose has to be read before detaching, since it is computed through the old parent.
    Vec3 wp = position();
    float wr = rotation();
    Vec3 ws = lossyScale();
    std::unique_ptr<Node> self =
        parent_ ? parent_->DetachChild(*this) : (scene_ ? scene_->DetachRoot(*this) : nullptr);
    // A loose root has no owner to take it from, so it stays as it was.
    if (!self) return;
    if (newParent) {
        self->parent_ = newParent;
        if (self->scene_ != newParent->scene_) self->SetSceneRecursive(newParent->scene_);
        newParent->children_.push_back(std::move(self));
    } else if (scene_) {
        scene_->AdoptRoot(std::move(self));
    }
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // World scale 6 under a parent scale of 2 gives a local scale of 3. On an axis where the
        // parent's scale is nearly zero, the world value is kept as the local one.
        auto div = [](float a, float b) { return std::fabs(b) < 1e-9f ? a : a / b; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ != nullptr);
    // Callbacks run only if the move changes the activity; going from one active parent to another
    // triggers none.
    UpdateActiveInHierarchy(parentActive);
}

int Node::SiblingIndex() const {
    if (!parent_ && !scene_) return -1;  // a loose node has no siblings
    const auto& list = parent_ ? parent_->children_ : scene_->roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_ && !scene_) return;
    auto& list =
        parent_ ? parent_->children_ : const_cast<std::vector<std::unique_ptr<Node>>&>(scene_->roots());
    int cur = SiblingIndex();
    if (cur < 0) return;
    int n = static_cast<int>(list.size());
    index = std::clamp(index, 0, n - 1);
    if (index == cur) return;
    auto owned = std::move(list[static_cast<size_t>(cur)]);
    list.erase(list.begin() + cur);
    // The index is the final position, counted after the removal: moving A to 2 in A B C D leaves
    // B C D, then gives B C A D. The clamp to n - 1 keeps it within the shortened list.
    list.insert(list.begin() + index, std::move(owned));
}

void Node::SetAsLastSibling() {
    if (!parent_ && !scene_) return;
    const auto& list = parent_ ? parent_->children_ : scene_->roots();
    SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

Node* Node::Find(std::string_view childName) const {
    for (auto& ch : children_)
        if (ch->name_ == childName) return ch.get();
    return nullptr;
}

Node* Node::FindPath(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // Empty parts are skipped, so "a//b" finds the same node as "a/b", and an empty path gives
        // this node. Among children of the same name the first is followed, without trying the
        // others.
        cur = part.empty() ? cur : cur->Find(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(cur);
}

std::string Node::Path() const {
    std::string p = name_;
    for (Node* n = parent_; n; n = n->parent_) p = n->name_ + "/" + p;
    return p;
}

bool Node::IsDescendantOf(const Node& other) const {
    for (Node* n = parent_; n; n = n->parent_)
        if (n == &other) return true;
    return false;
}

void Node::ReserveTree(const Node& src, CloneMap& map) {
    map.AddId(src.id_, HandleTable::Take(nullptr));
    // The components skipped here must be the same as in CloneTree, or a reserved slot would never
    // be bound to a copy.
    for (auto& c : src.components_)
        if (!c->destroyPending_) map.AddId(c->id_, HandleTable::Take(nullptr));
    for (auto& ch : src.children_) ReserveTree(*ch, map);
}

std::unique_ptr<Node> Node::CloneTree(const Node& src, CloneMap& map, std::vector<Component*>& made) {
    auto n = std::unique_ptr<Node>(new Node(src.name_, map.Translate(src.id_)));
    map.Add(&src, n.get());
    n->tag_ = src.tag_;
    n->layer_ = src.layer_;
    n->activeSelf_ = src.activeSelf_;
    n->keepOnLoad = false;
    n->localPos_ = src.localPos_;
    n->localRot_ = src.localRot_;
    n->localScale_ = src.localScale_;
    for (auto& c : src.components_) {
        if (c->destroyPending_) continue;
        auto copy = c->CloneComponent();
        copy->node_ = n.get();
        // Component's copy constructor does not carry this flag over, so it is set by hand.
        copy->enabled = c->enabled;
        map.Add(c.get(), copy.get());
        made.push_back(copy.get());
        n->components_.push_back(std::move(copy));
    }
    for (auto& ch : src.children_) {
        auto cc = CloneTree(*ch, map, made);
        cc->parent_ = n.get();
        n->children_.push_back(std::move(cc));
    }
    return n;
}

Node& Node::Instantiate(const Node& tmpl, Node* parent) {
    return Copy(tmpl, parent, tmpl.activeSelf_);
}

Node& Node::InstantiateHidden(const Node& tmpl, Node* parent) {
    return Copy(tmpl, parent, false);
}

Node& Node::Copy(const Node& tmpl, Node* parent, bool activeSelf) {
    CloneMap map;
    std::vector<Component*> made;
    // Every copy's slot is known before the first component is copied, so that a handle into the template's
    // tree is turned into one into the copy as it is copied, wherever in the tree its target lies.
    ReserveTree(tmpl, map);
    std::unique_ptr<Node> copy;
    {
        // The outer translation is kept and put back afterwards, so that a copy made while another
        // is in progress does not disturb it.
        const detail::HandleTranslation* outer = std::exchange(detail::copying, &map);
        copy = CloneTree(tmpl, map, made);
        detail::copying = outer;
    }
    // Runs after the whole tree is cloned, when the map knows the raw pointers of all the copies,
    // and before any OnCreate.
    for (Component* c : made) c->OnCloned(map);
    Node& ref = *copy;
    ref.activeSelf_ = activeSelf;
    Scene* s = parent ? parent->scene_ : Scene::Current();
    ref.SetSceneRecursive(s);
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(std::move(copy));
    } else if (s) {
        s->AdoptRoot(std::move(copy));
    }
    bool parentActive = parent ? parent->activeInHierarchy_ : (s != nullptr);
    // Mark the whole tree as active where it is, then run creation in tree order.
    struct Mark {
        static void Run(Node& n, bool pa) {
            // Setting the flags directly runs no callbacks, so the first OnCreate already sees the
            // later nodes of the tree as active.
            n.activeInHierarchy_ = pa && n.activeSelf_;
            for (auto& ch : n.children_) Run(*ch, n.activeInHierarchy_);
        }
    };
    Mark::Run(ref, parentActive);
    if (s && !s->building()) ref.CreateComponents();
    return ref;
}

// ---- Transform
// -------------------------------------------------------------------------------------------------

namespace {
// Counterclockwise about z for positive angles: (0, 1, 0) turned by 90 gives (-1, 0, 0).
Vec3 Rotate(Vec3 v, float deg) {
    float r = deg * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

Vec3 Node::TransformPoint(Vec3 local) const {
    // Scale, then rotation, then offset, then the parent's space. With scale 2, rotation 90 and
    // position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), (0, 2, 0) and finally (5, 2, 0).
    Vec3 p{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
    p = Rotate(p, localRot_) + localPos_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Node::InverseTransformPoint(Vec3 world) const {
    // Undoes TransformPoint in reverse, outermost parent first. An axis with almost no scale
    // cannot be inverted and gives 0.
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = Rotate(p - localPos_, -localRot_);
    auto div = [](float a, float b) { return std::fabs(b) < 1e-9f ? 0.0f : a / b; };
    return {div(p.x, localScale_.x), div(p.y, localScale_.y), div(p.z, localScale_.z)};
}

Vec3 Node::position() const {
    return parent_ ? parent_->TransformPoint(localPos_) : localPos_;
}

void Node::SetPosition(Vec3 world) {
    localPos_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

float Node::rotation() const {
    // Angles are summed without wrapping, so 350 under a parent at 20 reads 370.
    return parent_ ? parent_->rotation() + localRot_ : localRot_;
}

void Node::SetRotation(float worldDeg) {
    localRot_ = parent_ ? worldDeg - parent_->rotation() : worldDeg;
}

Vec3 Node::lossyScale() const {
    // Multiplies axis by axis and ignores rotation, so it is inexact when a turned node sits under
    // an unevenly scaled parent.
    Vec3 p = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

Vec3 Node::up() const {
    return Rotate({0, 1, 0}, rotation());
}
Vec3 Node::right() const {
    return Rotate({1, 0, 0}, rotation());
}

void Node::SetUp(Vec3 dir) {
    if (dir.x * dir.x + dir.y * dir.y < 1e-12f) return;
    // The up axis at angle r is (-sin r, cos r), which explains the swapped arguments: for (1, 0,
    // 0) this gives -90. A direction with almost no length in x and y has no angle and is ignored
    // above.
    SetRotation(std::atan2(-dir.x, dir.y) * kRad2Deg);
}

void Node::SetRight(Vec3 dir) {
    if (dir.x * dir.x + dir.y * dir.y < 1e-12f) return;
    SetRotation(std::atan2(dir.y, dir.x) * kRad2Deg);
}

void Node::Translate(Vec3 delta, bool selfSpace) {
    if (selfSpace) {
        // The delta is turned but not scaled, so its length stays in world units.
        Vec3 worldDelta = Rotate(delta, rotation());
        SetPosition(position() + worldDelta);
    } else {
        SetPosition(position() + delta);
    }
}

void Node::Destroy() {
    if (destroyPending_) return;
    if (scene_) scene_->QueueDestroy(*this);
    destroyPending_ = true;
}

}  // namespace engine
