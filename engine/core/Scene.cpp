/*
 * Keeps a scene's node tree and the flat lists that turn it into frame callbacks. An activated
 * component waits in incoming_ until RunStartPass moves it to live_, which the frame, late and
 * physics passes then walk by index. Unregister leaves a null hole in live_ so that a running pass
 * keeps its place, and Compact closes the holes later. QueueDestroy and Load only note what is
 * wanted; ProcessDestroys and ProcessPendingLoad carry it out, so a callback that asks for either
 * does not free nodes under itself.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// Built on first use, so a static initialiser in another file can register a scene whatever order
// the files are initialised in.
std::map<std::string, Scene::Factory>& Factories() {
    static std::map<std::string, Scene::Factory> f;
    return f;
}
}  // namespace

// Scenes stack: the destructor makes the previous one current again. They have to end in reverse
// order of creation, since previous_ is a raw pointer.
Scene::Scene() : previous_(current_) {
    current_ = this;
}

Scene::~Scene() {
    Clear();
    if (current_ == this) current_ = previous_;
}

Node& Scene::CreateRoot(std::string name) {
    auto n = std::make_unique<Node>(std::move(name));
    Node& ref = *n;
    ref.scene_ = this;
    ref.activeInHierarchy_ = true;
    roots_.push_back(std::move(n));
    return ref;
}

// Roots may share a name, so a failed search below one goes on to the next. For "A/B/C" a root
// named "A" is asked for "B/C".
Node* Scene::FindPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Node* n = r->FindPath(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

void Scene::EndBuild() {
    building_ = false;
    for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->CreateComponents();
}

void Scene::Register(const std::string& name, Factory f) {
    Factories()[name] = std::move(f);
}
bool Scene::IsRegistered(const std::string& name) {
    return Factories().count(name) != 0;
}

void Scene::Load(const std::string& name) {
    pendingLoad_ = name;
}

void Scene::LoadNow(const std::string& name) {
    // Looked up before anything is torn down, so an unknown name leaves the current content as it
    // was.
    auto it = Factories().find(name);
    if (it == Factories().end()) {
        Log::Error("Scene::Load: no scene named '" + name + "'");
        return;
    }
    // Everything not marked to survive goes, with its destroy callbacks, before the new scene exists.
    std::vector<std::unique_ptr<Node>> kept;
    // All callbacks run before the first node is freed, so an OnDestroy can still reach nodes
    // under another root.
    for (size_t i = 0; i < roots_.size(); ++i) {
        if (!roots_[i]->keepOnLoad) RunDestroyCallbacks(*roots_[i]);
    }
    for (auto& r : roots_)
        if (r->keepOnLoad) kept.push_back(std::move(r));
    roots_.clear();
    roots_ = std::move(kept);
    Compact();
    name_ = name;
    BeginBuild();
    it->second(*this);
    EndBuild();
}

bool Scene::ProcessPendingLoad() {
    if (pendingLoad_.empty()) return false;
    // Taken out before the load, so a Load called while the new scene is being built stays pending
    // for the next call.
    std::string n = std::move(pendingLoad_);
    pendingLoad_.clear();
    LoadNow(n);
    return true;
}

void Scene::Register(Component& c) {
    if (c.activeIndex_ != -1) return;
    incoming_.push_back(&c);
    // activeIndex_ tells where a component is: -1 nowhere, 0 and up its place in live_, -2 and
    // down its place in incoming_. The third one waiting has place 2 and gets -4, from which
    // Unregister works out -2 + 4 = 2.
    c.activeIndex_ = -2 - static_cast<int>(incoming_.size() - 1);
}

void Scene::Unregister(Component& c) {
    if (c.activeIndex_ >= 0) {
        if (static_cast<size_t>(c.activeIndex_) < live_.size() &&
            live_[static_cast<size_t>(c.activeIndex_)] == &c) {
            live_[static_cast<size_t>(c.activeIndex_)] = nullptr;
            ++holes_;
        }
    } else if (c.activeIndex_ <= -2) {
        size_t i = static_cast<size_t>(-2 - c.activeIndex_);
        if (i < incoming_.size() && incoming_[i] == &c) incoming_[i] = nullptr;
    }
    c.activeIndex_ = -1;
}

void Scene::RunStartPass() {
    // Components activated since the last pass join the live list; those that never ran get their first
    // frame. Anything activated during these callbacks waits for the next frame. The two buffers trade places
    // so that a steady frame allocates nothing.
    batch_.clear();
    batch_.swap(incoming_);
    for (Component* c : batch_) {
        if (!c) continue;
        // The whole batch gets its place in live_ before any callback runs, so a callback that
        // deactivates another member finds it there.
        c->activeIndex_ = static_cast<int>(live_.size());
        live_.push_back(c);
    }
    for (size_t i = 0; i < batch_.size(); ++i) {
        Component* c = batch_[i];
        // A negative index means an earlier callback deactivated this one; if it was activated
        // again it is back in incoming_ and waits. started_ keeps a reactivated component from
        // having a second first frame.
        if (!c || c->activeIndex_ < 0 || c->started_) continue;
        c->started_ = true;
        c->OnFirstFrame();
    }
    batch_.clear();
}

void Scene::RunFramePass() {
    // Each slot is read just before its call, so a component unregistered earlier in the pass is
    // null by then and is skipped.
    size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = live_[i]) c->OnFrame();
}

void Scene::RunLatePass() {
    size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = live_[i]) c->OnLateFrame();
}

void Scene::RunPhysicsPass() {
    size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = live_[i]) c->OnPhysicsStep();
}

void Scene::QueueDestroy(Node& n) {
    n.queued_ = true;
    destroyNodes_.push_back(&n);
}
void Scene::QueueDestroy(Component& c) {
    c.queued_ = true;
    destroyComponents_.push_back(&c);
}

void Scene::ForgetQueued(Node& n) {
    n.queued_ = false;
    // Entries are nulled, not erased, because ProcessDestroys may be walking the queue by index.
    for (auto& p : destroyNodes_)
        if (p == &n) p = nullptr;
}
void Scene::ForgetQueued(Component& c) {
    c.queued_ = false;
    for (auto& p : destroyComponents_)
        if (p == &c) p = nullptr;
}

void Scene::RunDestroyCallbacks(Node& n) {
    // Deactivation first (so the components see the usual order), then the destroy hooks, deepest last.
    bool wasActive = n.activeInHierarchy_;
    if (wasActive) {
        n.activeSelf_ = false;
        n.UpdateActiveInHierarchy(n.parent_ ? n.parent_->activeInHierarchy_ : true);
    }
    struct Walk {
        static void Run(Node& x) {
            for (size_t i = 0; i < x.components_.size(); ++i) {
                Component& c = *x.components_[i];
                Lifecycle::ComponentDestroying(c);
                // A component that was never created gets no OnDestroy.
                if (c.created_) c.OnDestroy();
            }
            for (size_t i = 0; i < x.children_.size(); ++i) Run(*x.children_[i]);
        }
    };
    Walk::Run(n);
}

void Scene::DestroyNodeNow(Node& n) {
    RunDestroyCallbacks(n);
    if (n.parent_) {
        auto owned = n.parent_->DetachChild(n);
        owned.reset();
    } else {
        auto owned = DetachRoot(n);
        owned.reset();
    }
}

void Scene::ProcessDestroys() {
    // The queues are walked by index, not copied: destroy callbacks may queue more (handled in the same
    // pass), and an object freed with an ancestor has its entries cleared by its destructor, so no entry is
    // ever dangling.
    size_t ci = 0, ni = 0;
    // Each inner loop also takes what is added to its own queue as it runs. A further round is
    // needed when destroying a node queues a component, and the limit stops callbacks that keep
    // queueing.
    for (int guard = 0; guard < 16 && (ci < destroyComponents_.size() || ni < destroyNodes_.size());
         ++guard) {
        for (; ci < destroyComponents_.size(); ++ci) {
            Component* c = destroyComponents_[ci];
            if (!c) continue;
            destroyComponents_[ci] = nullptr;
            c->queued_ = false;
            // A component whose node is also going is handled with the node.
            bool nodeGoing = false;
            for (Node* p = &c->node(); p; p = p->parent()) nodeGoing |= p->IsDestroyPending();
            if (nodeGoing) continue;
            Node& owner = c->node();
            if (c->activeIndex_ != -1) {
                Unregister(*c);
                Lifecycle::ComponentDeactivating(*c);
                c->OnDeactivate();
            }
            Lifecycle::ComponentDestroying(*c);
            if (c->created_) c->OnDestroy();
            // Searched for only now, since OnDestroy may have changed the owner's list. Erasing
            // the entry frees the component.
            auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                                   [&](auto& p) { return p.get() == c; });
            if (it != owner.components_.end()) owner.components_.erase(it);
        }
        for (; ni < destroyNodes_.size(); ++ni) {
            Node* n = destroyNodes_[ni];
            if (!n) continue;
            destroyNodes_[ni] = nullptr;
            n->queued_ = false;
            // A node whose ancestor is also going goes with it.
            bool ancestorGoing = false;
            // This matters when a child was queued before its parent: the child is passed over
            // here and freed when the parent's own entry comes up.
            for (Node* p = n->parent(); p; p = p->parent()) ancestorGoing |= p->IsDestroyPending();
            if (!ancestorGoing) DestroyNodeNow(*n);
        }
    }
    // What the guard left over waits for the next frame.
    destroyComponents_.erase(destroyComponents_.begin(),
                             destroyComponents_.begin() + static_cast<std::ptrdiff_t>(ci));
    destroyNodes_.erase(destroyNodes_.begin(), destroyNodes_.begin() + static_cast<std::ptrdiff_t>(ni));
    Compact();
}

void Scene::Compact() {
    if (holes_ == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < live_.size(); ++r) {
        if (Component* c = live_[r]) {
            // The index has to follow the move, or Unregister would miss the component: in {A,
            // null, B}, B goes from 2 to 1.
            c->activeIndex_ = static_cast<int>(w);
            live_[w++] = c;
        }
    }
    live_.resize(w);
    holes_ = 0;
}

std::unique_ptr<Node> Scene::DetachRoot(Node& n) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == &n; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

void Scene::AdoptRoot(std::unique_ptr<Node> n, int index) {
    n->parent_ = nullptr;
    n->SetSceneRecursive(this);
    if (index < 0 || index >= static_cast<int>(roots_.size()))
        roots_.push_back(std::move(n));
    else
        roots_.insert(roots_.begin() + index, std::move(n));
}

void Scene::Clear() {
    // Nodes go before the queues are cleared, because their destructors may still look for their
    // entries there.
    for (size_t i = 0; i < roots_.size(); ++i) RunDestroyCallbacks(*roots_[i]);
    roots_.clear();
    live_.clear();
    incoming_.clear();
    destroyNodes_.clear();
    destroyComponents_.clear();
    holes_ = 0;
}

}  // namespace engine
