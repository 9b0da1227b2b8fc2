#pragma once
// A pool of instances of templates: Spawn hands out an inactive instance of the template when it has one,
// else copies the template; Despawn deactivates an instance and keeps it for the next Spawn. Instances live
// under the pool's node. An instance that someone destroys simply leaves the pool: the pool finds its
// instances among its node's children, so it never holds on to a node that is gone. With a `capacity`, a
// template has at most that many instances: when all of them are out, Spawn takes back the one handed out
// longest ago and shows it again (switched off and on, so it starts over).
#include <cstdint>
#include <unordered_map>

#include "engine/core/Node.h"

namespace engine {

class TemplatePool : public Behaviour<TemplatePool> {
  public:
    Node& Spawn(const Node& tmpl);
    // The position is set before the instance is switched on (a reused one), so its activation sees it.
    Node& Spawn(const Node& tmpl, Vec3 worldPos);
    void Despawn(Node& instance);
    bool IsSpawned(const Node& instance) const;
    int CountAll(const Node& tmpl) const;
    int CountInactive(const Node& tmpl) const;
    // Instances per template at most (0: no limit).
    int capacity = 0;
    // Pools do not copy their instances when a template holding one is copied.
    TemplatePool() = default;
    TemplatePool(const TemplatePool& o) : Behaviour<TemplatePool>(), capacity(o.capacity) {}

  private:
    Node& Take(const Node& tmpl, const Vec3* worldPos);
    const Node* TemplateOf(const Node& child) const;
    void ForgetGone();
    // The instance of `tmpl` handed out longest ago, when the template has `capacity` instances already.
    Node* Oldest(const Node& tmpl) const;
    struct Instance {
        const Node* tmpl = nullptr;
        uint64_t spawned = 0;  // the Spawn that last handed it out
    };
    std::unordered_map<const Node*, Instance> owner_;  // by instance
    uint64_t spawns_ = 0;
};

}  // namespace engine
