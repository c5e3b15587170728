#pragma once
// The text transform's parameter set for one title or credits: the text, its
// font, colour, box, alignment and shadow, and the keyframe blocks of its
// animations, over the whole length T (the durations' ctIntroDuration).
//
// The animations share two points: A, where the fade-in ends (its length, at
// most 0.4 T), and B, where the fade-out begins (T less its length, at least
// 0.6 T). The fade moves A to 0 when it is shorter than a millisecond and B to
// T when it is within a millisecond of it; the zoom and the colour reverse
// take A and B as the fade left them. Every block is in seconds and ramps
// between its keyframes (strings jump).
#include "engine/TextParams.h"
#include "timeline/MPEffectParam.h"

// "AutoResize" is written only when the text transform offers it.
MPEffectParam MakeTextEffect(const TextParams& params, bool offersAutoResize);
