#pragma once
// Scene nodes and the components attached to them.
//
// Lifecycle of a component (the frame order is in engine/app/FrameLoop.cpp):
//   created      the first time its node is active in the hierarchy (at once when added to an active node)
//   activated    each time the node becomes active in the hierarchy (the first time right after created)
//   deactivated  each time it stops being so; its timed sequences are stopped and freed then
//   first frame  once, before its first every-frame call, on the frame after it was activated
//   every frame / every physics step (fixed 0.02 s of scaled time)
//   destroyed    when the node (or the component) is destroyed; destruction waits for the end of the frame
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class Node;
class Scene;
class Collider2D;
class Sequence;
struct SequenceHandle;

// Maps objects of a template to their copies while a node tree is copied, so that references a component
// holds into its own tree point into the copy afterwards. Handles are mapped as they are copied; raw pointers
// only where a component's OnCloned asks the map (state a copy must not carry at all is NotCopied, below).
class CloneMap : public detail::HandleTranslation {
  public:
    template <class T>
    T* operator()(T* p) const {
        if (!p) return p;
        auto it = map_.find(static_cast<const void*>(p));
        return it == map_.end() ? p : static_cast<T*>(const_cast<void*>(it->second));
    }
    void Add(const void* from, const void* to) { map_[from] = to; }
    void AddId(HandleId from, HandleId to) { ids_[from.slot] = {from.gen, to}; }
    // The copy's id for an object of the template; anything else keeps its own.
    HandleId Translate(HandleId original) const override {
        auto it = ids_.find(original.slot);
        return it != ids_.end() && it->second.first == original.gen ? it->second.second : original;
    }

  private:
    std::unordered_map<const void*, const void*> map_;
    std::unordered_map<uint32_t, std::pair<uint32_t, HandleId>> ids_;
};

// Runtime state that a copy starts without (a list of shots made, a running tween): a copy of a template
// carries its designer values only, so this value starts empty in the copy, whatever the original holds.
template <class T>
class NotCopied : public T {
  public:
    NotCopied() = default;
    NotCopied(const NotCopied&) : T() {}
    NotCopied& operator=(const NotCopied&) = delete;
    NotCopied& operator=(T v) {
        T::operator=(std::move(v));
        return *this;
    }
};

class Component {
  public:
    Component() : id_(HandleTable::Take(this)) {}
    // Copies carry designer values (in derived classes), never runtime state. A copy made while a tree is
    // copied takes the slot reserved for it, so that handles copied before it was made already name it.
    Component(const Component& o);
    Component& operator=(const Component&) = delete;
    virtual ~Component() { HandleTable::Release(id_); }

    HandleId handleId() const { return id_; }
    Node& node() const { return *node_; }
    bool IsCreated() const { return created_; }
    bool IsDestroyed() const { return destroyPending_; }
    // True while the node is active in the hierarchy.
    bool IsActive() const;

    // A generic flag used by drawables, colliders and UI widgets; behaviour callbacks run regardless.
    bool enabled = true;

    // Timed sequences owned by this component, and below its timers: flow keeps them and defines these
    // (engine/flow/Sequence.h, Timers.h); it hears through engine/core/Lifecycle.h when they must end.
    SequenceHandle StartSequence(Sequence seq);
    void StopSequence(SequenceHandle& h);
    void StopAllSequences();

    // Timers by name, on scaled time. They keep running while the node is inactive.
    void Invoke(std::string_view name, float delay, std::function<void()> fn);
    void InvokeEvery(std::string_view name, float delay, float interval, std::function<void()> fn);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();  // every timer of this component
    bool IsInvoking(std::string_view name) const;

    // Deferred to the end of the frame.
    void Destroy();

    virtual std::unique_ptr<Component> CloneComponent() const = 0;

  protected:
    friend class Node;
    friend class Scene;
    friend class Sequencer;
    friend class Timers;
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnDestroy() {}
    // After the node tree was copied: remap references into the copied tree.
    virtual void OnCloned(const CloneMap&) {}

  public:
    // Contact hooks, called by the physics layer with the other collider.
    virtual void OnTriggerBegin(Collider2D&) {}
    virtual void OnCollisionBegin(Collider2D&) {}
    // Pointer press and release on a collider of this node (world input).
    virtual void OnPointerPress(Vec2 /*worldPoint*/) {}
    virtual void OnPointerRelease(Vec2 /*worldPoint*/) {}

  private:
    HandleId id_;
    Node* node_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    bool destroyPending_ = false;
    bool queued_ = false;   // an entry in the scene's destroy queue still points here
    int activeIndex_ = -1;  // slot in the scene's list of live components
    // Running sequences and pending timers of this component (never fewer than there are), so that stopping
    // or cancelling them all is free for the many components that have none.
    int sequenceCount_ = 0, timerCount_ = 0;
};

// Derive components from Behaviour<Self> to get copying for free (the copy constructor copies designer
// values).
template <class Self, class Base = Component>
class Behaviour : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

class Node {
  public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Identity
    HandleId handleId() const { return id_; }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    // Activity
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    // Survives Scene::Load (root nodes only).
    bool keepOnLoad = false;

    // Hierarchy
    Node* parent() const { return parent_; }
    Scene* scene() const { return scene_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Node& child(int i) const { return *children_[static_cast<size_t>(i)]; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    // Room for `n` children, so that adding up to that many allocates nothing.
    void ReserveChildren(int n) { children_.reserve(static_cast<size_t>(std::max(n, 0))); }
    Node& CreateChild(std::string name);
    // Moves this node under `newParent` (nullptr: a root of its scene), keeping its world pose by default.
    void SetParent(Node* newParent, bool keepWorld = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Node* Find(std::string_view childName) const;  // direct child by name
    Node* FindPath(std::string_view path) const;   // "a/b/c" below this node
    std::string Path() const;                      // names from the root, joined by '/'
    bool IsDescendantOf(const Node& other) const;

    // Copies `tmpl` with all its components and designer values into `parent` (nullptr: a root of the current
    // scene). An inactive template gives an inactive copy.
    static Node& Instantiate(const Node& tmpl, Node* parent);
    // The same copy, hidden (activeSelf false) from the start: its components are copied, but none is created
    // or activated until it is shown, and then they start as those of a copy made at that moment.
    static Node& InstantiateHidden(const Node& tmpl, Node* parent);

    // Components
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    }
    // Searches this node then its descendants, depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents(out);
        for (auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
    }
    // True when any component of type T exists on an active node in this subtree (no allocation).
    template <class T>
    bool AnyActiveInChildren() const {
        if (!activeInHierarchy_) return false;
        if (GetComponent<T>()) return true;
        for (auto& ch : children_)
            if (ch->AnyActiveInChildren<T>()) return true;
        return false;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Transform. Rotation is about z, in degrees.
    Vec3 localPosition() const { return localPos_; }
    void SetLocalPosition(Vec3 p) { localPos_ = p; }
    float localRotation() const { return localRot_; }
    void SetLocalRotation(float deg) { localRot_ = deg; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    void SetLocalScale(float s) { localScale_ = {s, s, s}; }
    Vec3 position() const;  // world
    void SetPosition(Vec3 world);
    float rotation() const;  // world
    void SetRotation(float worldDeg);
    Vec3 lossyScale() const;
    Vec3 up() const;     // world up axis
    Vec3 right() const;  // world right axis
    void SetUp(Vec3 dir);
    void SetRight(Vec3 dir);
    void Translate(Vec3 delta, bool selfSpace = true);
    Vec3 TransformPoint(Vec3 local) const;         // this node's space -> world
    Vec3 InverseTransformPoint(Vec3 world) const;  // world -> this node's space

    // Deferred to the end of the frame.
    void Destroy();
    bool IsDestroyPending() const { return destroyPending_; }

  private:
    friend class Scene;
    friend class Component;
    friend struct NodeTweenCount;  // engine/flow/Tween.cpp keeps tweenCount_
    void Attach(std::unique_ptr<Component> c);
    void UpdateActiveInHierarchy(bool parentActive);
    void CreateComponents();  // for nodes active in the hierarchy: create what was not yet
    // Creates (the first time) and activates every component not yet active; false when a callback switched
    // this node off meanwhile.
    bool ActivateComponents();
    void SetSceneRecursive(Scene* s);
    std::unique_ptr<Node> DetachChild(Node& ch);
    Node(std::string name, HandleId reserved);
    static Node& Copy(const Node& tmpl, Node* parent, bool activeSelf);
    static void ReserveTree(const Node& src, CloneMap& map);
    static std::unique_ptr<Node> CloneTree(const Node& src, CloneMap& map, std::vector<Component*>& made);

    HandleId id_;
    std::string name_, tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true, activeInHierarchy_ = false, destroyPending_ = false;
    bool queued_ = false;  // an entry in the scene's destroy queue still points here
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPos_{}, localScale_{1, 1, 1};
    float localRot_ = 0;
    int tweenCount_ = 0;  // live tweens aimed at this node: killing them all is free when there are none
};

}  // namespace engine
