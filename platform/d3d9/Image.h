#pragma once
// The pixels of one surface or texture level: zero-filled, rows padded by 64
// bytes beyond width × bytes per pixel so that code ignoring the pitch shows.
// The zeros come from calloc: memory new to the process is zero already, its
// pages are then faulted in by whatever first writes them (a clear's bands,
// on the pool) rather than all by the thread that makes the surface.
#include <cstdint>
#include <memory>

#include "platform/d3d9/d3d9.h"

namespace platform::d3d9 {

// Sizes beyond this are refused (D3DERR_INVALIDCALL), as a card refuses
// surfaces larger than it can hold.
inline constexpr UINT kMaxSurfaceSize = 8192;

// Bytes per pixel of a format the renderer reads and writes, 0 for any other.
int BytesPerPixel(D3DFORMAT format);

class Image {
 public:
  // Throws D3DError for an unsupported format or size.
  Image(D3DFORMAT format, UINT width, UINT height);

  D3DFORMAT format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  std::uint8_t* Row(int y) { return bytes_.get() + static_cast<std::size_t>(y) * pitch_; }
  const std::uint8_t* Row(int y) const { return bytes_.get() + static_cast<std::size_t>(y) * pitch_; }

 private:
  D3DFORMAT format_;
  int width_;
  int height_;
  int pitch_;
  struct Free {
    void operator()(std::uint8_t* bytes) const;
  };
  std::unique_ptr<std::uint8_t[], Free> bytes_;
};

// Sets every pixel of rows y0 .. y1 - 1 (not the rows' padding) to `value`:
// its low 4 bytes for a colour format, its low 2 for D16.
void FillRows(Image& image, int y0, int y1, std::uint32_t value);

}  // namespace platform::d3d9
