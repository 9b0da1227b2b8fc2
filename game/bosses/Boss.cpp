/*
 * Relays the skeleton's notices to the multicasts that have handlers, with one flag so that a boss
 * registers once however often Start runs.
 */
#include "game/bosses/Boss.h"

namespace game {

void Boss::Start() {
    if (skeAni && !listening_) {
        skeAni->AddListener(*this);
        listening_ = true;
    }
}

void Boss::OnDestroy() {
    // A skeleton going away with the boss needs no goodbye.
    if (skeAni && listening_ && !skeAni->IsDestroyed() && !skeAni->node().IsDestroyPending())
        skeAni->RemoveListener(*this);
    listening_ = false;
    // The base step must still run: it takes this boss's raw pointer out of the shared boss list.
    BossCore::OnDestroy();
}

void Boss::OnAnimStart(std::string_view anim) {
    if (CallbackStart.HasHandlers()) CallbackStart(anim);
}

void Boss::OnAnimComplete(std::string_view anim) {
    if (CallbackComplete.HasHandlers()) CallbackComplete(anim);
}

void Boss::OnAnimEvent(std::string_view anim, std::string_view event) {
    if (CallbackEvent.HasHandlers()) CallbackEvent(anim, event);
}

}  // namespace game
