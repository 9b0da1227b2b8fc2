/*
 * Runs the inherited per-frame work, which ends hit tints, before polling the two keys.
 */
#include "game/bosses/Boss4.h"

#include "engine/input/Input.h"

namespace game {

void Boss4::OnFrame() {
    Boss3::OnFrame();
    if (engine::Input::KeyPressed(engine::Key::Num1)) ShotControl(0);
    if (engine::Input::KeyPressed(engine::Key::Num2)) ShotControl(1);
}

}  // namespace game
