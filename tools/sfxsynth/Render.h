#pragma once

#include "tools/sfxsynth/Params.h"
#include "tools/sfxsynth/Synth.h"

namespace sfxsynth {

// A one-shot effect: voices mixed into a mono clip of an exact duration.
Clip renderEffect(const Node& root);

// A seamless music loop: tracks of note or step patterns over a fixed number of bars.
Clip renderMusic(const Node& root);

// Frames of a loop of `bars` bars at `tempo` quarter notes per minute.
std::size_t loopFrames(double tempo, int beatsPerBar, int bars);

}  // namespace sfxsynth
