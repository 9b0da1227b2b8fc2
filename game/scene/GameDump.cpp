// The game's part of the scenario driver's state dump.
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "game/core/GameManager.h"
#include "game/core/SoundManager.h"
#include "game/scene/GameScene.h"

namespace game {

void DumpGameState(nlohmann::json& out) {
    out["scene"] = std::string(Name(GameManager::scene));
    auto* gm = GameManager::Instance;
    out["coin"] = gm ? gm->coin : 0;
    out["level"] = gm ? gm->level : 0;
    out["endless"] = gm ? gm->isEndless : false;
    auto& audio = out["audio"];
    audio["listenerVolume"] = engine::Audio::ListenerVolume();
    auto* sm = SoundManager::Instance;
    audio["music"] = sm ? sm->musicName() : std::string();
    audio["musicPlaying"] = sm && sm->SoundBG ? sm->SoundBG->IsPlaying() : false;
    audio["musicMuted"] = sm && sm->SoundBG ? sm->SoundBG->mute : false;
}

}  // namespace game
