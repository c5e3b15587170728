#pragma once
// Lays the host's music sections on the movie's timeline, in order, and ends
// the music with the movie: the section that reaches the movie's end is cut
// there with a fade-out that fits, and no section starts at or after it. With
// the user's peak flag each section's gain brings its loudest sample to 0.9 of
// full scale. A work object made for each construction.
//
// The host's sections are outside input. The music ends before the first
// section the composer cannot use: one the host gives no descriptor for (a
// failing call, or a section count claiming more sections than there are), one
// with a point that is not a time (not a number, infinite or negative), and
// one that ends on the timeline before it starts. Sections whose fades
// overlap, and sections that start with or before the one before them, are
// laid as the host gives them. A music length that is not a finite number lays
// no music.
#include "engine/HostDataRef.h"
#include "engine/construct/WorkingLists.h"

namespace constr {

class MusicSectionComposer {
 public:
  // Appends the sections to `sections`.
  void ComposeSections(MusicSectionList& sections, DWORD userFlags, HostDataRef<IMusicData>& music);
};

}  // namespace constr
