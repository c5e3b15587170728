/*
 * Makes Surface objects, either zero-filled from a size or filled from a Picture, and reads any
 * IDXSurface back into a Picture. Both filling and reading lock the surface through its own
 * LockSurface. They then run PackRect or UnpackRect over the whole picture, whose samples form one
 * tightly packed rectangle.
 */
#include "platform/dxtrans/SurfaceFactory.h"

#include <new>

#include "platform/com/ComRef.h"
#include "platform/dxtrans/SampleFormat.h"
#include "platform/dxtrans/Surface.h"

namespace platform::dxtrans {
namespace {

// Bytes added to each padded row once it has been rounded up to a multiple of four.
constexpr LONG kPaddingBytes = 64;

DXPACKEDRECTDESC WholePicture(const Picture& picture) {
  // Whole-picture rectangle, not premultiplied, with no row padding. The descriptor's sample
  // pointer is not const, hence the cast.
  return {const_cast<DXBASESAMPLE*>(picture.samples.data()), FALSE, {0, 0, picture.width, picture.height}, 0};
}

bool Consistent(const Picture& picture) {
  // The samples must fill width × height exactly, so Picture{2,2,{}}, which holds no samples, is
  // refused.
  return picture.width >= 0 && picture.height >= 0 &&
         picture.samples.size() == static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
}

}  // namespace

HRESULT CreateSurface(LONG width, LONG height, DXSAMPLEFORMATENUM format, RowPitch pitch, IDXSurface** surface) {
  if (!surface) return E_POINTER;
  *surface = nullptr;
  const int bytes = BytesPerSample(format);
  // BytesPerSample gives 0 for a format no surface is made in.
  if (bytes == 0 || width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
    return E_INVALIDARG;
  // At most 16384 × 4 bytes, so this cannot overflow. For example, 3 RGB24 samples take 9 bytes,
  // which are rounded up to 12 and padded to a pitch of 76; Exact keeps 9.
  LONG rowBytes = width * bytes;
  if (pitch == RowPitch::Padded) rowBytes = (rowBytes + 3) / 4 * 4 + kPaddingBytes;
  try {
    *surface = new Surface(width, height, format, rowBytes);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CreateSurface(const Picture& picture, DXSAMPLEFORMATENUM format, RowPitch pitch, IDXSurface** surface) {
  if (!surface) return E_POINTER;
  *surface = nullptr;
  if (!Consistent(picture)) return E_INVALIDARG;
  com::ComRef<IDXSurface> made;
  HRESULT hr = CreateSurface(picture.width, picture.height, format, pitch, made.put());
  if (FAILED(hr)) return hr;
  com::ComRef<IDXARGBReadWritePtr> pointer;
  // A write lock over the whole new surface, which has no other holder yet, so INFINITE does not
  // wait.
  hr = made->LockSurface(nullptr, INFINITE, DXLOCKF_READWRITE, IID_IDXARGBReadWritePtr,
                         reinterpret_cast<void**>(pointer.put()), nullptr);
  if (FAILED(hr)) return hr;
  const DXPACKEDRECTDESC whole = WholePicture(picture);
  pointer->PackRect(&whole);
  // Dropping the pointer ends the write lock, which advances the generation, before the surface is
  // handed out.
  pointer.reset();
  *surface = made.get();
  (*surface)->AddRef();
  return S_OK;
}

HRESULT ReadSurface(IDXSurface* surface, Picture* picture) {
  if (!surface || !picture) return E_POINTER;
  DXBNDS bounds;
  HRESULT hr = surface->GetBounds(&bounds);
  if (FAILED(hr)) return hr;
  // Computed in 64 bits so that Max − Min of any LONG bounds cannot overflow before the range
  // check.
  const LONGLONG width = LONGLONG{bounds.u.D[DXB_X].Max} - bounds.u.D[DXB_X].Min;
  const LONGLONG height = LONGLONG{bounds.u.D[DXB_Y].Max} - bounds.u.D[DXB_Y].Min;
  // Bounds of a foreign surface get the same limits as made ones, so the allocation below stays
  // bounded.
  if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return E_UNEXPECTED;
  Picture read;
  read.width = static_cast<LONG>(width);
  read.height = static_cast<LONG>(height);
  try {
    read.samples.resize(static_cast<std::size_t>(read.width) * static_cast<std::size_t>(read.height));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  com::ComRef<IDXARGBReadPtr> pointer;
  // The lock's area is the reported bounds, so the unpacked rectangle from 0,0 lines up with the
  // picture.
  hr = surface->LockSurface(&bounds, INFINITE, DXLOCKF_READ, IID_IDXARGBReadPtr,
                            reinterpret_cast<void**>(pointer.put()), nullptr);
  if (FAILED(hr)) return hr;
  const DXPACKEDRECTDESC whole = WholePicture(read);
  pointer->UnpackRect(&whole);
  *picture = std::move(read);
  return S_OK;
}

}  // namespace platform::dxtrans
