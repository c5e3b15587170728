#pragma once
// A movie read back as the .moo writer's description, so that tests and the
// fuzz harness can compare movies by their encoded bytes (NaN included) and
// write a movie again. Keyframe ids, which the reader does not keep, are 0;
// the records come as symbols by id, the colour, then the root.
#include "engine/moo/MooMovie.h"
#include "tests/fixtures/MooFiles.h"

namespace moo_testing {

namespace moo = testing_support::moo;

inline moo::Matrix Describe(const MooMatrix& m) {
  return {m.scaleX, m.scaleY, m.rotate0, m.rotate1, m.translateX, m.translateY};
}

inline moo::Track Describe(const MooTrack& track) {
  moo::Track t;
  t.depth = track.depth;
  t.begin = track.begin;
  t.end = track.end;
  for (const MooKeyframe& k : track.keyframes) {
    moo::Keyframe d;
    d.time = k.time;
    d.symbol = k.symbol;
    d.interpolate = k.interpolate;
    d.last = k.last;
    if (k.matrix) d.subRecords.push_back(moo::SubRecord::Of(Describe(*k.matrix)));
    if (k.colourTransform) {
      moo::ColourTransform c;
      c.multiply = k.colourTransform->multiply;
      c.add = k.colourTransform->add;
      d.subRecords.push_back(moo::SubRecord::Of(c));
    }
    t.keyframes.push_back(d);
  }
  for (const MooTrack& child : track.children) t.children.push_back(Describe(child));
  return t;
}

inline moo::File Describe(const MooMovie& movie) {
  moo::File file;
  for (const auto& [id, symbol] : movie.symbols) {
    moo::Symbol s;
    s.id = symbol.id;
    s.bounds = symbol.bounds;
    for (const MooElement& e : symbol.elements) s.elements.push_back({e.id, Describe(e.matrix)});
    file.records.push_back(moo::Record::Of(s));
  }
  if (movie.colour) file.records.push_back(moo::Record::Colour(*movie.colour));
  if (movie.root) file.records.push_back(moo::Record::Of(Describe(*movie.root)));
  return file;
}

inline moo::Bytes Encoded(const MooMovie& movie) { return moo::Encode(Describe(movie)); }

}  // namespace moo_testing
