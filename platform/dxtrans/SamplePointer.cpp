/*
 * Implements the read and read-write sample pointer over a locked area of a Surface. The
 * constructor takes over an existing lock, the destructor releases it, and MoveToXY keeps a
 * position relative to that area, which GetNativeType reports. UnpackRect and PackRect check the
 * described rectangle against the area, then convert each row with UnpackRow or PackRow in the
 * surface's format. Both first ask fault::Take with their own name and return without touching any
 * samples when it answers true.
 */
#include "platform/dxtrans/SamplePointer.h"

#include <span>

#include "platform/base/fault.h"
#include "platform/dxtrans/SampleFormat.h"

namespace platform::dxtrans {
namespace {

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

SamplePointer::SamplePointer(com::ComRef<Surface> surface, const RECT& area, bool writable)
    : surface_(std::move(surface)), area_(area), writable_(writable) {}

// Unlocks with the same writable flag the lock was taken with, since the pointer owns that lock
// for its whole life.
SamplePointer::~SamplePointer() { surface_->Unlock(writable_); }

STDMETHODIMP SamplePointer::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // A read-only pointer refuses IDXARGBReadWritePtr. Every interface it answers is this one
  // object, because IUnknown and IDXARGBReadPtr are bases of IDXARGBReadWritePtr.
  if (riid != IID_IUnknown && riid != IID_IDXARGBReadPtr && !(writable_ && riid == IID_IDXARGBReadWritePtr))
    return E_NOINTERFACE;
  *ppv = static_cast<IDXARGBReadWritePtr*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(DXSAMPLEFORMATENUM) SamplePointer::GetNativeType(DXNATIVETYPEINFO* pInfo) {
  if (pInfo) {
    // pFirstByte is the locked area's top-left byte; pCurrentData follows the position set by
    // MoveToXY.
    pInfo->pFirstByte = surface_->At(area_.left, area_.top);
    pInfo->pCurrentData = surface_->At(area_.left + x_, area_.top + y_);
    pInfo->lPitch = surface_->pitch();
    pInfo->dwColorKey = 0;
  }
  return surface_->format();
}

// The position may stand just past the last column or row, as an end does.
STDMETHODIMP_(void) SamplePointer::MoveToXY(ULONG x, ULONG y) {
  // A position beyond the end, such as x = width + 1, is ignored and the previous position is
  // kept; x = width is accepted.
  if (x > static_cast<ULONG>(Width(area_)) || y > static_cast<ULONG>(Height(area_))) return;
  x_ = static_cast<LONG>(x);
  y_ = static_cast<LONG>(y);
}

// Coordinates are relative to the locked area. An empty rectangle (left == right) counts as inside
// and leads to no row work.
bool SamplePointer::Inside(const RECT& rect) const {
  return rect.left >= 0 && rect.left <= rect.right && rect.right <= Width(area_) && rect.top >= 0 &&
         rect.top <= rect.bottom && rect.bottom <= Height(area_);
}

template <class RowCall>
void SamplePointer::ForEachRow(const DXPACKEDRECTDESC* desc, RowCall&& call) {
  // Unusable descriptions are dropped silently because the calling methods return void: a null
  // description or buffer, negative padding, or a rectangle outside the area.
  if (!desc || !desc->pSamples || desc->lRowPadding < 0 || !Inside(desc->rect)) return;
  const RECT& r = desc->rect;
  const std::size_t count = static_cast<std::size_t>(Width(r));
  // Each caller row holds the rectangle's width plus lRowPadding samples. For example, 10 wide
  // with padding 2 puts row y at sample (y − top) × 12.
  const std::size_t stride = count + static_cast<std::size_t>(desc->lRowPadding);
  for (LONG y = r.top; y < r.bottom; ++y)
    call(surface_->At(area_.left + r.left, area_.top + y), desc->pSamples + static_cast<std::size_t>(y - r.top) * stride,
         count);
}

STDMETHODIMP_(void) SamplePointer::UnpackRect(const DXPACKEDRECTDESC* pRectDesc) {
  if (fault::Take("IDXARGBReadPtr::UnpackRect")) return;
  ForEachRow(pRectDesc, [&](BYTE* row, DXBASESAMPLE* samples, std::size_t count) {
    // bPremult selects the form the caller's samples are in, premultiplied or plain.
    UnpackRow(surface_->format(), row, std::span(samples, count), pRectDesc->bPremult != FALSE);
  });
}

STDMETHODIMP_(void) SamplePointer::PackRect(const DXPACKEDRECTDESC* pRectDesc) {
  if (fault::Take("IDXARGBReadWritePtr::PackRect")) return;
  // A read-only pointer never writes to the surface's bytes.
  if (!writable_) return;
  ForEachRow(pRectDesc, [&](BYTE* row, DXBASESAMPLE* samples, std::size_t count) {
    PackRow(surface_->format(), std::span<const DXBASESAMPLE>(samples, count), row, pRectDesc->bPremult != FALSE);
  });
}

}  // namespace platform::dxtrans
