/*
 * Holds the glide to one height and kills old tweens before Boss6::Move adds its own; the reverse
 * order would kill the new glide too.
 */
#include "game/bosses/Boss7.h"

#include "engine/core/Random.h"
#include "engine/flow/Tween.h"

namespace game {

engine::Vec2 Boss7::Destination() const {
    return {engine::Random::Range(-2.5f, 2.5f), 2.0f};
}

void Boss7::Move() {
    engine::Tweens::Kill(node());
    Boss6::Move();
}

}  // namespace game
