#pragma once
// Every static slot of the game, put back to its start value (tests, a fresh run).
namespace game {
void ResetGameStatics();
}  // namespace game
