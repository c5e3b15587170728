#pragma once
// FrameImage: a frame's 32-bit pixels (rows of `rowLength` samples, B, G, R, A)
// with a GDI+ bitmap over them and a graphics to draw on it, so that drawing
// writes into the pixels themselves. GDI+ failures are kept in the objects'
// last status and not reported: drawing then does nothing.
#include <cstdint>
#include <vector>

#include "platform/gdiplus/gdiplus.h"

class FrameImage {
 public:
  // Pixels that belong to someone else (a SurfaceBuffer, which must outlive
  // the image).
  FrameImage(std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::int32_t rowLength);
  // Zero-filled pixels of the image's own.
  FrameImage(std::int32_t width, std::int32_t height);
  ~FrameImage();
  FrameImage(const FrameImage&) = delete;
  FrameImage& operator=(const FrameImage&) = delete;

  // The bitmap over the pixels and the graphics on it.
  void AttachGdiplus();

  std::uint32_t* Pixels() const { return pixels_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t RowLength() const { return rowLength_; }
  Gdiplus::GpGraphics* Graphics() const { return graphics_; }

 private:
  Gdiplus::GpBitmap* bitmap_ = nullptr;
  Gdiplus::GpGraphics* graphics_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  std::int32_t width_ = 0, height_ = 0;
  std::int32_t rowLength_ = 0;
  std::vector<std::uint32_t> own_;  // the pixels when the image owns them
};
