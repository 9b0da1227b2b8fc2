#include "game/bosses/Boss.h"

namespace game {

void Boss::Start() {}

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
