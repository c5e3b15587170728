// FrameSurfaces: one frame's surfaces as images.
#include "DXTEffectFilters/FrameSurfaces.h"

FrameSurfaces::FrameSurfaces(const CDXTWorkInfoNTo1& work, std::initializer_list<IDXSurface*> inputs,
                             IDXSurface* output) {
  RECT bounds;
  work.OutputBnds.GetXYRect(bounds);
  width_ = bounds.right - bounds.left;
  height_ = bounds.bottom - bounds.top;
  // A null input still takes a slot, as a null buffer, so image indices match input indices. The
  // output is always appended last.
  for (IDXSurface* input : inputs) buffers_.push_back(input ? std::make_unique<SurfaceBuffer>(input, false) : nullptr);
  buffers_.push_back(std::make_unique<SurfaceBuffer>(output, true));
  // An empty frame returns with opened_ still false. The locked buffers stay held until the object
  // is destroyed.
  if (width_ <= 0 || height_ <= 0) return;
  // One unusable buffer stops everything before any image is made. Every image is then built with
  // row length width_, so a buffer whose width differs would have its rows misread.
  for (const auto& buffer : buffers_)
    if (buffer && (!buffer->Pixels() || buffer->Width() != width_ || buffer->Height() < height_)) return;
  for (const auto& buffer : buffers_) {
    if (!buffer) {
      images_.push_back(nullptr);
      continue;
    }
    images_.push_back(std::make_unique<FrameImage>(buffer->Pixels(), width_, height_, width_));
    images_.back()->AttachGdiplus();
  }
  opened_ = true;
}
