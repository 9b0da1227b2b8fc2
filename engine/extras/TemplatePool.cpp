/*
 * Hands out instances of templates and takes them back by switching them off, not by destroying
 * them. Take serves both Spawn forms and tries, in order, a switched-off instance, the one out
 * longest once the limit is reached, and a fresh copy. The pool node's children are the real list
 * of instances; owner_ only adds the template and the number of the last handout to each, so
 * lookups start from a child.
 */
#include "engine/extras/TemplatePool.h"

#include <unordered_set>

#include "engine/core/Log.h"

namespace engine {

const Node* TemplatePool::TemplateOf(const Node& child) const {
    auto it = owner_.find(&child);
    return it == owner_.end() ? nullptr : it->second.tmpl;
}

// Null means there is room for another copy, or no limit at all. Take calls this after finding no
// idle instance, so those counted here are all out.
Node* TemplatePool::Oldest(const Node& tmpl) const {
    if (capacity <= 0) return nullptr;
    Node* oldest = nullptr;
    uint64_t first = UINT64_MAX;
    int count = 0;
    for (auto& ch : node().children()) {
        auto it = owner_.find(ch.get());
        // A node about to be destroyed uses up no capacity, so its replacement can be made while
        // it is still a child.
        if (ch->IsDestroyPending() || it == owner_.end() || it->second.tmpl != &tmpl) continue;
        ++count;
        if (it->second.spawned < first) {
            first = it->second.spawned;
            oldest = ch.get();
        }
    }
    return count >= capacity ? oldest : nullptr;
}

void TemplatePool::ForgetGone() {
    // Entries of destroyed instances are only keys now (never followed); drop them before a new node could
    // take one of their addresses.
    std::unordered_set<const Node*> present;
    for (auto& ch : node().children()) present.insert(ch.get());
    std::erase_if(owner_, [&](const auto& kv) { return !present.count(kv.first); });
}

Node& TemplatePool::Take(const Node& tmpl, const Vec3* worldPos) {
    for (auto& ch : node().children()) {
        Node& n = *ch;
        if (n.activeSelf() || n.IsDestroyPending() || TemplateOf(n) != &tmpl) continue;
        if (worldPos) n.SetPosition(*worldPos);
        owner_[&n].spawned = ++spawns_;
        n.SetActive(true);
        return n;
    }
    if (Node* oldest = Oldest(tmpl)) {
        oldest->SetActive(false);
        if (worldPos) oldest->SetPosition(*worldPos);
        // With a capacity of 2 and handouts 1 and 2 both out, a third Spawn takes back 1 and
        // renumbers it 3, so a fourth takes back 2.
        owner_[oldest].spawned = ++spawns_;
        oldest->SetActive(true);
        return *oldest;
    }
    ForgetGone();
    Node& made = Node::Instantiate(tmpl, &node());
    made.SetName(tmpl.name());
    owner_[&made] = {&tmpl, ++spawns_};
    if (worldPos) made.SetPosition(*worldPos);
    made.SetActive(true);
    return made;
}

Node& TemplatePool::Spawn(const Node& tmpl) {
    return Take(tmpl, nullptr);
}
Node& TemplatePool::Spawn(const Node& tmpl, Vec3 worldPos) {
    return Take(tmpl, &worldPos);
}

void TemplatePool::Despawn(Node& instance) {
    if (instance.parent() != &node() || !TemplateOf(instance))
        Log::Warning("TemplatePool: '" + instance.name() + "' was not spawned by this pool");
    instance.SetActive(false);
}

bool TemplatePool::IsSpawned(const Node& instance) const {
    return instance.parent() == &node() && TemplateOf(instance) && instance.activeSelf();
}

int TemplatePool::CountAll(const Node& tmpl) const {
    int n = 0;
    for (auto& ch : node().children()) n += TemplateOf(*ch) == &tmpl;
    return n;
}

int TemplatePool::CountInactive(const Node& tmpl) const {
    int n = 0;
    for (auto& ch : node().children()) n += TemplateOf(*ch) == &tmpl && !ch->activeSelf();
    return n;
}

}  // namespace engine
