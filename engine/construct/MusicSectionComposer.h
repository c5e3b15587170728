#pragma once
// Lays the host's music sections on the movie's timeline, ending the music with
// the movie. A work object made for each construction.
//
// Not built yet: ComposeSections throws NotYetBuiltError.
#include "engine/HostDataRef.h"
#include "engine/construct/WorkingLists.h"

namespace constr {

class MusicSectionComposer {
 public:
  // Appends the sections to `sections`.
  void ComposeSections(MusicSectionList& sections, DWORD userFlags, HostDataRef<IMusicData>& music);
};

}  // namespace constr
