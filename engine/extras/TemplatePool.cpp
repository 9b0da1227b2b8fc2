#include "engine/extras/TemplatePool.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

TemplatePool::Entry& TemplatePool::EntryFor(const Node& tmpl) {
    for (auto& e : entries_)
        if (e.tmpl == &tmpl) return e;
    entries_.push_back({&tmpl, {}});
    return entries_.back();
}

Node& TemplatePool::Spawn(const Node& tmpl) {
    Entry& e = EntryFor(tmpl);
    for (Node* n : e.instances) {
        if (!n->activeSelf() && !n->IsDestroyPending()) {
            n->SetActive(true);
            return *n;
        }
    }
    Node& made = Node::Instantiate(tmpl, &node());
    made.SetName(tmpl.name());
    e.instances.push_back(&made);
    owner_[&made] = &tmpl;
    made.SetActive(true);
    return made;
}

Node& TemplatePool::Spawn(const Node& tmpl, Vec3 worldPos) {
    Node& n = Spawn(tmpl);
    n.SetPosition(worldPos);
    return n;
}

void TemplatePool::Despawn(Node& instance) {
    if (!owner_.count(&instance)) {
        Log::Warning("TemplatePool: '" + instance.name() + "' was not spawned by this pool");
        instance.SetActive(false);
        return;
    }
    instance.SetActive(false);
}

bool TemplatePool::IsSpawned(const Node& instance) const {
    return owner_.count(&instance) && instance.activeSelf();
}

int TemplatePool::CountAll(const Node& tmpl) const {
    for (auto& e : entries_)
        if (e.tmpl == &tmpl) return static_cast<int>(e.instances.size());
    return 0;
}

int TemplatePool::CountInactive(const Node& tmpl) const {
    for (auto& e : entries_)
        if (e.tmpl == &tmpl)
            return static_cast<int>(std::count_if(e.instances.begin(), e.instances.end(),
                                                  [](Node* n) { return !n->activeSelf(); }));
    return 0;
}

}  // namespace engine
