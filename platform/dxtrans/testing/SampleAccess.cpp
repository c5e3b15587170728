/*
 * Locks a whole IDXSurface for the life of the object and hands out its samples as DXSAMPLE rows.
 * For the three 32-bit formats the lock's own buffer is addressed in place. Any other format is
 * unpacked into copy_, and a write lock packs that copy back in the destructor. Callers check
 * result() before at(), because a failed step leaves first_ null.
 */
#include "platform/dxtrans/testing/SampleAccess.h"

namespace {

bool InPlace(DXSAMPLEFORMATENUM format) {
  return format == DXPF_PMARGB32 || format == DXPF_ARGB32 || format == DXPF_RGB32;
}

}  // namespace

SampleAccess::SampleAccess(IDXSurface* surface, bool write) : write_(write) {
  DXBNDS bounds;
  DXSAMPLEFORMATENUM format{};
  // result_ keeps the HRESULT of the first step that fails, so result() reports why no samples are
  // available.
  if (FAILED(result_ = surface->GetBounds(&bounds)) || FAILED(result_ = surface->GetPixelFormat(nullptr, &format)))
    return;
  width_ = bounds.u.D[DXB_X].Max - bounds.u.D[DXB_X].Min;
  height_ = bounds.u.D[DXB_Y].Max - bounds.u.D[DXB_Y].Min;
  result_ = surface->LockSurface(nullptr, INFINITE, write ? DXLOCKF_READWRITE : DXLOCKF_READ,
                                 write ? IID_IDXARGBReadWritePtr : IID_IDXARGBReadPtr,
                                 reinterpret_cast<void**>(&pointer_), nullptr);
  if (FAILED(result_)) return;
  if (InPlace(format)) {
    pointer_->MoveToXY(0, 0);
    DXNATIVETYPEINFO info;
    pointer_->GetNativeType(&info);
    first_ = info.pCurrentData;
    pitch_ = info.lPitch;
    return;
  }
  // The product is taken in size_t so that a large width × height cannot overflow LONG.
  copy_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  const DXPACKEDRECTDESC whole{copy_.data(), FALSE, {0, 0, width_, height_}, 0};
  pointer_->UnpackRect(&whole);
  first_ = reinterpret_cast<BYTE*>(copy_.data());
  // The copy has no padding, so a row is exactly width samples wide.
  pitch_ = width_ * static_cast<LONG>(sizeof(DXSAMPLE));
}

SampleAccess::~SampleAccess() {
  // Only a write lock over a copy packs back: in-place writes already went to the surface, and a
  // read lock has nothing to return.
  if (!write_ || copy_.empty() || !pointer_) return;
  const DXPACKEDRECTDESC whole{copy_.data(), FALSE, {0, 0, width_, height_}, 0};
  static_cast<IDXARGBReadWritePtr*>(pointer_.p)->PackRect(&whole);
}
