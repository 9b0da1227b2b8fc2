#pragma once
// Operations reached by name: a message goes to every component of a node that implements the receiving
// interface; a node without one ignores it. A derived kind overrides the handler like any virtual function.
//
//   struct HitReceiver { virtual void OnHit(float damage) = 0; };
//   Send(node, &HitReceiver::OnHit, 7.0f);
#include "engine/core/Node.h"

namespace engine {

template <class I, class... P, class... A>
int Send(Node& n, void (I::*fn)(P...), A&&... args) {
    int delivered = 0;
    const auto& comps = n.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        if (auto* r = dynamic_cast<I*>(comps[i].get()); r && !comps[i]->IsDestroyed()) {
            (r->*fn)(args...);
            ++delivered;
        }
    }
    return delivered;
}

// The same for a node that may be missing (a parent that does not exist).
template <class I, class... P, class... A>
int Send(Node* n, void (I::*fn)(P...), A&&... args) {
    return n ? Send(*n, fn, std::forward<A>(args)...) : 0;
}

}  // namespace engine
