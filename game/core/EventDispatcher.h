#pragma once
// The game's event bus. Callbacks registered under an EventID all run, in registration order, inside
// PostEvent. A second, parameterless list runs whenever the shell leaves for a screen other than gameplay.
#include <functional>
#include <map>
#include <variant>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/core/WalkList.h"
#include "game/core/Types.h"

namespace game {

// Nothing, a 32-bit integer or a weapon kind.
using Payload = std::variant<std::monostate, int32_t, TypeBullet>;

class EventDispatcher : public engine::Behaviour<EventDispatcher> {
  public:
    using Callback = std::function<void(const Payload&)>;

    // The live dispatcher; the first use creates a node "Singleton - EventDispatcher" carrying one.
    static EventDispatcher& Instance();
    static EventDispatcher* Existing() { return s_instance; }

    // `owner` identifies the callback for RemoveListener (a component passes itself). The same owner
    // registered twice runs twice.
    void RegisterListener(EventID eventID, const void* owner, Callback callback);
    // Removes the last callback registered by `owner`; the entry stays, possibly empty, until the next post.
    void RemoveListener(EventID eventID, const void* owner);
    void PostEvent(EventID eventID, Payload payload = {});
    void ClearAllListener();
    void RegisterGamePlay(std::function<void()> callback);
    void PostEventGamePlay();

    bool HasEntry(EventID id) const { return _listeners.count(id) != 0; }
    int ListenerCount(EventID id) const;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    struct Entry {
        const void* owner;
        Callback fn;
    };
    static inline engine::InstanceSlot<EventDispatcher> s_instance;
    std::map<EventID, engine::WalkList<Entry>> _listeners;
    engine::WalkList<std::function<void()>> _listenerGamePlay;
};

// Free-standing shorthands every component uses.
namespace EventDispatcherExtension {
inline void RegisterListener(const void* listener, EventID eventID, EventDispatcher::Callback callback) {
    EventDispatcher::Instance().RegisterListener(eventID, listener, std::move(callback));
}
inline void PostEvent(const void* /*sender*/, EventID eventID, Payload payload) {
    EventDispatcher::Instance().PostEvent(eventID, payload);
}
inline void PostEvent(const void* /*sender*/, EventID eventID) {
    EventDispatcher::Instance().PostEvent(eventID, {});
}
}  // namespace EventDispatcherExtension

}  // namespace game
