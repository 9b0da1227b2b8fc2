#include "game/core/EventDispatcher.h"

#include "engine/core/Scene.h"

namespace game {

EventDispatcher& EventDispatcher::Instance() {
    if (!s_instance) {
        engine::Scene* scene = engine::Scene::Current();
        engine::Node& n = scene->CreateRoot("Singleton - EventDispatcher");
        auto& d = n.AddComponent<EventDispatcher>();
        // While a scene is being built components are created later; the bus must answer at once.
        if (!s_instance) s_instance.Set(&d);
    }
    return *s_instance;
}

void EventDispatcher::OnCreate() {
    if (s_instance && s_instance != this) {
        node().Destroy();
        return;
    }
    s_instance.Set(this);
}

void EventDispatcher::OnDestroy() {
    if (s_instance == this) {
        ClearAllListener();
        s_instance.Set(nullptr);
    }
}

void EventDispatcher::RegisterListener(EventID eventID, const void* owner, Callback callback) {
    _listeners[eventID].push_back({owner, std::move(callback)});
}

void EventDispatcher::RemoveListener(EventID eventID, const void* owner) {
    auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return;
    auto& list = it->second;
    for (auto r = list.rbegin(); r != list.rend(); ++r) {
        if (r->owner == owner) {
            list.erase(std::next(r).base());
            return;
        }
    }
}

void EventDispatcher::PostEvent(EventID eventID, Payload payload) {
    auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return;
    if (it->second.empty()) {
        _listeners.erase(it);
        return;
    }
    // The callbacks registered at the moment of the post run; changes they make apply to later posts.
    auto callbacks = it->second;
    for (auto& e : callbacks) e.fn(payload);
}

void EventDispatcher::ClearAllListener() {
    _listeners.clear();
}

void EventDispatcher::RegisterGamePlay(std::function<void()> callback) {
    _listenerGamePlay.push_back(std::move(callback));
}

void EventDispatcher::PostEventGamePlay() {
    for (size_t i = 0; i < _listenerGamePlay.size(); ++i) _listenerGamePlay[i]();
}

int EventDispatcher::ListenerCount(EventID id) const {
    auto it = _listeners.find(id);
    return it == _listeners.end() ? 0 : static_cast<int>(it->second.size());
}

}  // namespace game
