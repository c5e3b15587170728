#pragma once
// The overlay entries of the styles' sequences: animations numbered "001",
// "002", ..., each played as authored, and a middle list made of passes that
// each shuffle the one before.
#include <cstdint>
#include <string>

#include "engine/effects/MooSequencer.h"

// "002" for 2.
std::string OverlayName(std::int32_t number);

// An entry as every style plays it: speed as authored, no gaps of its own, no wrapper.
SequenceEntry PlainEntry(std::string name);

// Appends `passes` passes over the animations numbered `first` to
// `first + count - 1` to the sequencer's middle list. The order starts as the
// numbers' own; before each pass it is shuffled in place with
// ProbabilisticShuffle at keep fraction 0, so that no animation keeps its
// place from one pass to the next. Draws from the C generator.
void AddShuffledMiddlePasses(MooSequencer& sequencer, std::int32_t first, std::int32_t count, std::int32_t passes);
