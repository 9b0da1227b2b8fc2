/*
 * Plays enemy sound 1 on each activation, if a SoundManager exists.
 */
#include "game/enemies/EffectSound.h"

#include "game/core/SoundManager.h"

namespace game {

void EffectSound::OnActivate() {
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundEnemy(1);
}

}  // namespace game
