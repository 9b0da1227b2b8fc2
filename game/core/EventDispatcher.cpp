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
    _listeners[eventID].Add({owner, std::move(callback)});
}

void EventDispatcher::RemoveListener(EventID eventID, const void* owner) {
    auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return;
    it->second.Remove([owner](const Entry& e) { return e.owner == owner; }, /*last=*/true);
}

void EventDispatcher::PostEvent(EventID eventID, Payload payload) {
    auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return;
    if (it->second.Empty()) {
        if (!it->second.Walking()) _listeners.erase(it);
        return;
    }
    // The callbacks registered at the moment of the post run, but not one removed before its turn; those
    // registered meanwhile run from the next post on.
    it->second.ForEach([&payload](Entry& e) { e.fn(payload); });
}

void EventDispatcher::ClearAllListener() {
    // A list that is being posted goes once its post is over.
    for (auto& [id, list] : _listeners) list.Clear();
    std::erase_if(_listeners, [](const auto& entry) { return !entry.second.Walking(); });
}

void EventDispatcher::RegisterGamePlay(std::function<void()> callback) {
    _listenerGamePlay.Add(std::move(callback));
}

void EventDispatcher::PostEventGamePlay() {
    _listenerGamePlay.ForEach([](std::function<void()>& fn) { fn(); });
}

int EventDispatcher::ListenerCount(EventID id) const {
    auto it = _listeners.find(id);
    return it == _listeners.end() ? 0 : it->second.Count();
}

}  // namespace game
