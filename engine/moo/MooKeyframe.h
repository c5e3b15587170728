#pragma once
// One keyframe of a .moo track: when a symbol shows, and how it is placed.
#include <cstdint>
#include <optional>

#include "engine/moo/MooMatrix.h"

// The file's timed objects share a kind code; keyframes are the only kind the
// files hold, so the class is final and its one virtual operation answers 2.
class MooKeyframe final {
 public:
  virtual std::int32_t Kind() const;

  double time = 0;
  std::uint32_t symbol = 0;
  bool interpolate = false;
  bool last = false;
  std::optional<MooMatrix> matrix;  // none without a matrix sub-record
  std::optional<MooColourTransform> colourTransform;
  std::uint32_t reserved = 0;  // the reader's reserved value
};
