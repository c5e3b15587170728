#pragma once
// Pixels of a bitmap: rows of 32-bit ARGB samples (bytes B, G, R, A, alpha not
// premultiplied), in the layer's own memory or in a caller's.
#include <cstddef>
#include <cstdint>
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

  Gdiplus::ARGB Get(int x, int y) const;
  void Set(int x, int y, Gdiplus::ARGB argb);
  // Source over: `argb` drawn over the pixel at (x, y).
  void Blend(int x, int y, Gdiplus::ARGB argb);

  Surface(int width, int height, std::ptrdiff_t stride, std::uint8_t* first, std::vector<std::uint8_t> own)
      : width_(width), height_(height), stride_(stride), first_(first), own_(std::move(own)) {}

 private:
  int width_;
  int height_;
  std::ptrdiff_t stride_;
  std::uint8_t* first_;
  std::vector<std::uint8_t> own_;
};

}  // namespace platform::gdiplus
