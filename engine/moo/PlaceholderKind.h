#pragma once
// Element pictures that stand for the movie's own video carry a text in their
// first pixels; the moo transform puts video where it finds one.
#include <cstdint>
#include <span>

enum class PlaceholderKind : std::int32_t {
  VideoA = 0,        // "VIDEO - A"
  VideoB = 1,        // "VIDEO - B"
  MaskedVideoA = 2,  // "MASKED-VIDEO-A"
  MaskedVideoB = 3,  // "MASKED-VIDEO-B"
  None = 4,          // a plain picture
};

// The kind of a picture from its pixels (rows of B, G, R, A bytes, in memory
// order): the red, green and blue bytes of its first 8 pixels form a text of up
// to 24 characters, which must equal one of the placeholder texts up to its
// first zero byte. Fewer than 8 pixels give None.
PlaceholderKind ClassifyPlaceholder(std::span<const std::uint8_t> bgra);
