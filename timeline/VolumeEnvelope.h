#pragma once
// The shapes of an audio track's volume envelope: per clip a rise at its start
// and a fall at its end, so that consecutive sounds blend instead of clicking.
#include <vector>

#include "platform/base/types.h"
#include "timeline/SrcClip.h"

namespace destl {

// One "Vol" value: seconds from the track's start, the level, and whether it
// ramps from the previous value (else it jumps there).
struct EnvelopeKeyframe {
  float time = 0;
  double value = 0;
  bool interpolate = false;

  bool operator==(const EnvelopeKeyframe&) const = default;
};

// The envelope of a track of `kind` with `volume` over its clips in clip
// order: first the value at time 0, then the timed values. Music and sound
// effects (kinds with bit 2 or 16) follow each clip's own fade times; any
// other kind ramps up and down over each clip, the fall lengthened by the
// clip's slow motion.
std::vector<EnvelopeKeyframe> VolumeEnvelope(const std::vector<SrcClip>& clips, LONG kind, double volume);

}  // namespace destl
