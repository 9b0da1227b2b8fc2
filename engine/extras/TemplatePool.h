#pragma once
// A pool of instances of templates: Spawn hands out an inactive instance of the template when it has one, else
// copies the template; Despawn deactivates an instance and keeps it for the next Spawn. Instances live under the
// pool's node.
#include <unordered_map>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class TemplatePool : public Behaviour<TemplatePool> {
public:
    Node& Spawn(const Node& tmpl);
    Node& Spawn(const Node& tmpl, Vec3 worldPos);
    void Despawn(Node& instance);
    bool IsSpawned(const Node& instance) const;
    int CountAll(const Node& tmpl) const;
    int CountInactive(const Node& tmpl) const;
    // Pools do not copy their instances when a template holding one is copied.
    TemplatePool() = default;
    TemplatePool(const TemplatePool&) : Behaviour<TemplatePool>() {}

private:
    struct Entry {
        const Node* tmpl;
        std::vector<Node*> instances;
    };
    std::vector<Entry> entries_;
    std::unordered_map<const Node*, const Node*> owner_;  // instance -> template
    Entry& EntryFor(const Node& tmpl);
};

}  // namespace engine
