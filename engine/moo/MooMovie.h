#pragma once
// What MooReader makes of a .moo file: the root track, the symbols by id, the
// element pictures by element id, the colour, and, when reading stopped before
// the end of the file, why.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/moo/MooElementImage.h"
#include "engine/moo/MooSymbol.h"
#include "engine/moo/MooTrack.h"

// Why reading stopped early: what was being read, and the offset of its first
// byte in the file.
struct MooReadProblem {
  std::string reason;
  std::uint64_t offset = 0;

  std::string Text() const { return reason + " at byte " + std::to_string(offset); }
};

struct MooMovie {
  std::optional<MooTrack> root;  // the last track record read
  std::map<std::uint32_t, MooSymbol> symbols;
  std::map<std::uint32_t, MooElementImage> images;
  std::optional<std::uint32_t> colour;
  std::optional<MooReadProblem> problem;
};
