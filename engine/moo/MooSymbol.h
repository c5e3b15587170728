#pragma once
// A symbol of a .moo file: bounds and the elements it is drawn from. Each
// element's picture lies beside the file (see MooReader).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/moo/MooMatrix.h"
#include "engine/moo/PlaceholderKind.h"

struct MooElement {
  std::uint32_t id = 0;
  MooMatrix matrix;
  // None when the element's picture is missing (or was not read).
  std::optional<PlaceholderKind> kind;
};

struct MooSymbol {
  std::uint32_t id = 0;
  std::array<double, 4> bounds{};
  std::vector<MooElement> elements;
};
