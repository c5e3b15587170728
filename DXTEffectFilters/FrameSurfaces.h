#pragma once
// FrameSurfaces: the surfaces of one frame, locked as SurfaceBuffers and seen
// as FrameImages of the frame's size (the work unit's output bounds): the
// inputs for reading, the output for reading and writing. The frame can be
// drawn only when Opened(): every surface given could be locked and holds the
// frame (rows of exactly its width, at least its height of them), and the
// frame is not empty. An input that is not connected (null) has no image.
// The images go before the buffers whose pixels they show.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "DXTEffectFilters/FrameImage.h"
#include "DXTEffectFilters/SurfaceBuffer.h"
#include "platform/dxtrans/CDXBaseNTo1.h"

class FrameSurfaces {
 public:
  FrameSurfaces(const CDXTWorkInfoNTo1& work, std::initializer_list<IDXSurface*> inputs, IDXSurface* output);
  FrameSurfaces(const FrameSurfaces&) = delete;
  FrameSurfaces& operator=(const FrameSurfaces&) = delete;

  bool Opened() const { return opened_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // Null for an input that is not connected.
  FrameImage* Input(std::size_t index) const { return images_[index].get(); }
  FrameImage& Output() const { return *images_.back(); }

 private:
  std::int32_t width_ = 0, height_ = 0;
  std::vector<std::unique_ptr<SurfaceBuffer>> buffers_;  // the inputs, then the output
  std::vector<std::unique_ptr<FrameImage>> images_;      // the same order
  bool opened_ = false;
};
