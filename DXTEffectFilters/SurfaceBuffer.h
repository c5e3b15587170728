#pragma once
// SurfaceBuffer: one DirectX Transform surface, locked whole and seen as rows
// of 32-bit samples (B, G, R, A) exactly `Width()` samples long.
//
// The 32-bit formats (DXPF_PMARGB32, DXPF_ARGB32, DXPF_RGB32) are used in
// place when their rows are exactly that long; rows with a wider pitch are
// copied as they are (no format conversion, so the results equal those in
// place) and, for a read-write buffer, copied back the same way. Other formats
// are unpacked into a private copy, not premultiplied, and packed back for a
// read-write buffer. A surface that cannot be locked gives a buffer without
// pixels. The buffer unlocks the surface when it goes.
#include <cstdint>
#include <memory>

#include "platform/atl/atl.h"
#include "platform/dxtrans/dxtrans.h"

class SurfaceBuffer {
 public:
  SurfaceBuffer(IDXSurface* surface, bool readWrite);
  ~SurfaceBuffer();
  SurfaceBuffer(const SurfaceBuffer&) = delete;
  SurfaceBuffer& operator=(const SurfaceBuffer&) = delete;

  // Null when the lock failed.
  std::uint32_t* Pixels() const { return pixels_; }
  // Samples from one row to the next: always the width.
  std::int32_t Pitch() const { return pitch_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // Whether the pixels are a private copy (written back when closing).
  bool OwnsCopy() const { return copy_ != nullptr; }

 private:
  std::uint32_t* pixels_ = nullptr;
  std::int32_t pitch_ = 0;
  CComPtr<IDXARGBReadPtr> samplePointer_;
  bool writeBack_ = false;
  std::unique_ptr<std::uint32_t[]> copy_;
  // For a 32-bit surface whose rows are padded: where its rows lie.
  BYTE* rows_ = nullptr;
  LONG rowPitch_ = 0;
  std::int32_t x_ = 0, y_ = 0;
  std::int32_t width_ = 0, height_ = 0;
};

// Whether a frame of this size is rendered as two fields: 480 and 576 lines,
// except 640 × 480.
bool IsInterlacedFrameSize(std::int32_t width, std::int32_t height);
