#pragma once
// The one scene: root nodes, the list of live components the frame loop walks, deferred destruction and
// loading a scene by name in place of the current one.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Scene {
  public:
    using Factory = std::function<void(Scene&)>;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene the game runs in. Tests make their own and it becomes current while it lives.
    static Scene* Current() { return current_; }

    const std::string& name() const { return name_; }
    Node& CreateRoot(std::string name);
    int rootCount() const { return static_cast<int>(roots_.size()); }
    Node& root(int i) const { return *roots_[static_cast<size_t>(i)]; }
    const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
    // A root or any node below the roots, by path "Root/child/grandchild".
    Node* FindPath(std::string_view path) const;
    template <class T>
    T* FindComponent(bool includeInactive = true) const {
        for (auto& r : roots_)
            if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    // While building, components are not created; EndBuild creates everything that is active, in tree order,
    // so that references set between the two calls are in place when components are created.
    void BeginBuild() { building_ = true; }
    void EndBuild();
    bool building() const { return building_; }

    // Scenes by name: the factory fills an empty scene.
    static void Register(const std::string& name, Factory f);
    static bool IsRegistered(const std::string& name);
    // Replaces the current content by the named scene at the next scene-load point of the frame loop.
    void Load(const std::string& name);
    // Builds the named scene now (used at start-up).
    void LoadNow(const std::string& name);
    bool ProcessPendingLoad();

    // Frame passes, called by the frame loop.
    void RunStartPass();
    void RunFramePass();
    void RunLatePass();
    void RunPhysicsPass();
    void ProcessDestroys();

    // Destroys every node now (tests, shutdown).
    void Clear();

    // Internal bookkeeping used by Node and Component.
    void QueueDestroy(Node& n);
    void QueueDestroy(Component& c);
    // Called by destructors: a queued node or component that goes before its entry was handled.
    void ForgetQueued(Node& n);
    void ForgetQueued(Component& c);
    void Register(Component& c);
    void Unregister(Component& c);
    std::unique_ptr<Node> DetachRoot(Node& n);
    void AdoptRoot(std::unique_ptr<Node> n, int index = -1);

  private:
    void DestroyNodeNow(Node& n);
    void RunDestroyCallbacks(Node& n);
    void Compact();

    static inline Scene* current_ = nullptr;
    Scene* previous_ = nullptr;
    std::string name_;
    std::string pendingLoad_;
    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<Component*> live_;      // started, walked every frame (holes are nullptr)
    std::vector<Component*> incoming_;  // activated since the last start pass
    std::vector<Component*> batch_;
    std::vector<Node*> destroyNodes_;
    std::vector<Component*> destroyComponents_;
    bool building_ = false;
    int holes_ = 0;
};

}  // namespace engine
