#pragma once
// Pixels of a bitmap: rows of 32-bit ARGB samples (bytes B, G, R, A, alpha not
// premultiplied), in the layer's own memory or in a caller's.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdiplus/gdiplustypes.h"

namespace platform::gdiplus {

// The most pixels a bitmap the layer allocates may have (1 GiB of samples).
inline constexpr std::uint64_t kMaxBitmapPixels = std::uint64_t{1} << 28;

class Surface {
 public:
  // Zero-filled pixels of the layer's own (transparent black).
  static std::shared_ptr<Surface> Blank(int width, int height);
  // Takes rows of width x 4 bytes.
  static std::shared_ptr<Surface> Adopt(int width, int height, std::vector<std::uint8_t> bgra);
  // The caller's rows; `stride` in bytes, negative for rows bottom-up.
  static std::shared_ptr<Surface> Over(int width, int height, std::ptrdiff_t stride, std::uint8_t* first);
  // A copy with pixels of its own.
  std::shared_ptr<Surface> Copy() const;

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint8_t* Row(int y) { return first_ + stride_ * y; }
  const std::uint8_t* Row(int y) const { return first_ + stride_ * y; }

  // Inline, with the four bytes moved at once: drawing reads and writes a
  // pixel at a time, and the sanitized builds check each access.
  Gdiplus::ARGB Get(int x, int y) const { return Load(Row(y) + std::ptrdiff_t{x} * 4); }
  void Set(int x, int y, Gdiplus::ARGB argb) { Store(Row(y) + std::ptrdiff_t{x} * 4, argb); }
  // Source over: `argb` drawn over the pixel at (x, y). Nothing to mix when the
  // source is transparent or opaque, or the target transparent.
  void Blend(int x, int y, Gdiplus::ARGB argb) { BlendAt(Row(y) + std::ptrdiff_t{x} * 4, argb); }
  [[gnu::always_inline]] static void BlendAt(std::uint8_t* p, Gdiplus::ARGB argb) {
    const unsigned sourceAlpha = argb >> 24;
    if (sourceAlpha == 0) return;
    if (sourceAlpha == 255 || p[3] == 0) {
      Store(p, argb);
      return;
    }
    Mix(p, argb);
  }

  // The pixel at `p` (bytes B, G, R, A), and back.
  [[gnu::always_inline]] static Gdiplus::ARGB Load(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
      Gdiplus::ARGB argb;
      std::memcpy(&argb, p, 4);
      return argb;
    }
    return Gdiplus::ARGB{p[0]} | (Gdiplus::ARGB{p[1]} << 8) | (Gdiplus::ARGB{p[2]} << 16) | (Gdiplus::ARGB{p[3]} << 24);
  }
  [[gnu::always_inline]] static void Store(std::uint8_t* p, Gdiplus::ARGB argb) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &argb, 4);
      return;
    }
    p[0] = static_cast<std::uint8_t>(argb);
    p[1] = static_cast<std::uint8_t>(argb >> 8);
    p[2] = static_cast<std::uint8_t>(argb >> 16);
    p[3] = static_cast<std::uint8_t>(argb >> 24);
  }

  Surface(int width, int height, std::ptrdiff_t stride, std::uint8_t* first, std::vector<std::uint8_t> own)
      : width_(width), height_(height), stride_(stride), first_(first), own_(std::move(own)) {}

 private:
  int width_;
  int height_;
  std::ptrdiff_t stride_;
  std::uint8_t* first_;
  std::vector<std::uint8_t> own_;

  // Blend's translucent source over a translucent target.
  static void Mix(std::uint8_t* p, Gdiplus::ARGB argb);
};

}  // namespace platform::gdiplus
