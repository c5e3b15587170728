/*
 * Recognises placeholder pictures by reading the colour bytes of their first eight pixels as text
 * and matching it against a fixed table of names, or returning None.
 */
#include "engine/moo/PlaceholderKind.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

struct PlaceholderText {
  std::string_view text;
  PlaceholderKind kind;
};

// In the order they are compared.
constexpr PlaceholderText kPlaceholderTexts[] = {
    {"MASKED-VIDEO-A", PlaceholderKind::MaskedVideoA},
    {"MASKED-VIDEO-B", PlaceholderKind::MaskedVideoB},
    {"VIDEO - A", PlaceholderKind::VideoA},
    {"VIDEO - B", PlaceholderKind::VideoB},
};

constexpr std::size_t kTextPixels = 8;

}  // namespace

PlaceholderKind ClassifyPlaceholder(std::span<const std::uint8_t> bgra) {
  if (bgra.size() < kTextPixels * 4) return PlaceholderKind::None;
  // The extra zero byte stops strlen inside the buffer when all 24 bytes are non-zero.
  std::array<char, kTextPixels * 3 + 1> text{};
  for (std::size_t i = 0; i < kTextPixels; ++i) {
    // Bytes go red, green, blue: a pixel stored as B,G,R = 'D','I','V' adds "VID".
    text[3 * i] = static_cast<char>(bgra[4 * i + 2]);
    text[3 * i + 1] = static_cast<char>(bgra[4 * i + 1]);
    text[3 * i + 2] = static_cast<char>(bgra[4 * i]);
  }
  const std::string_view hidden(text.data(), std::strlen(text.data()));
  for (const PlaceholderText& p : kPlaceholderTexts)
    if (hidden == p.text) return p.kind;
  return PlaceholderKind::None;
}
