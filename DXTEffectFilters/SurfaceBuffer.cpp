// SurfaceBuffer: the pixels of a locked DirectX Transform surface.
#include "DXTEffectFilters/SurfaceBuffer.h"

#include <cstring>

#include "platform/d3d9/RowBands.h"

namespace {

// The three formats read in place or by plain row copies; every other format goes through
// UnpackRect.
bool Is32Bit(DXSAMPLEFORMATENUM format) {
  return format == DXPF_PMARGB32 || format == DXPF_ARGB32 || format == DXPF_RGB32;
}

}  // namespace

SurfaceBuffer::SurfaceBuffer(IDXSurface* surface, bool readWrite) {
  if (!surface) return;
  DXBNDS bounds{};
  if (FAILED(surface->GetBounds(&bounds))) return;
  // Computed in 64 bits so Max − Min cannot overflow; Min = −2 with Max = INT32_MAX exceeds
  // INT32_MAX and is rejected below.
  const LONGLONG width = LONGLONG{bounds.u.D[DXB_X].Max} - bounds.u.D[DXB_X].Min;
  const LONGLONG height = LONGLONG{bounds.u.D[DXB_Y].Max} - bounds.u.D[DXB_Y].Min;
  // Returning here leaves width and height 0; later failures keep them but leave Pixels() null.
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return;
  width_ = static_cast<std::int32_t>(width);
  height_ = static_cast<std::int32_t>(height);

  DXBNDS box{};
  box.eType = DXBT_DISCRETE;
  box.u.D[DXB_X] = {0, width_};
  box.u.D[DXB_Y] = {0, height_};
  box.u.D[DXB_Z] = {0, 1};
  box.u.D[DXB_T] = {0, 0x7FFFFFFF};
  // An empty frame is locked with no box rather than with one of zero extent.
  const DXBNDS* lockBox = (width_ < 1 || height_ < 1) ? nullptr : &box;

  GUID formatId{};
  DXSAMPLEFORMATENUM format{};
  if (FAILED(surface->GetPixelFormat(&formatId, &format))) return;
  const HRESULT locked =
      readWrite ? surface->LockSurface(lockBox, INFINITE, DXLOCKF_READWRITE, IID_IDXARGBReadWritePtr,
                                       reinterpret_cast<void**>(&samplePointer_), nullptr)
                : surface->LockSurface(lockBox, INFINITE, DXLOCKF_READ, IID_IDXARGBReadPtr,
                                       reinterpret_cast<void**>(&samplePointer_), nullptr);
  // Release also covers a lock that reported success yet gave no pointer, so nothing stays held.
  if (FAILED(locked) || !samplePointer_) {
    samplePointer_.Release();
    return;
  }
  // Set only after a successful lock, so the destructor writes back only to a surface this buffer
  // locked for writing.
  writeBack_ = readWrite;
  // The product is taken in size_t, so 70000 × 70000 does not overflow 32 bits.
  const std::size_t samples = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  pitch_ = width_;

  if (Is32Bit(format)) {
    samplePointer_->MoveToXY(0, 0);
    DXNATIVETYPEINFO info{};
    samplePointer_->GetNativeType(&info);
    // lPitch is in bytes: a 5-sample row is used in place only at a pitch of 20; an empty surface
    // also keeps the lock's pointer, since there is nothing to copy.
    if (info.lPitch == static_cast<LONG>(width_) * 4 || samples == 0) {
      pixels_ = reinterpret_cast<std::uint32_t*>(info.pCurrentData);
      return;
    }
    // Rows wider than the frame: a copy of the rows as they are (every
    // sample written, so not zeroed first), in bands on the device's pool.
    rows_ = info.pCurrentData;
    rowPitch_ = info.lPitch;
    copy_ = std::make_unique_for_overwrite<std::uint32_t[]>(samples);
    // Row r goes from byte r × rowPitch_ of the surface to sample r × width of the copy; row 2 of
    // a 5-wide surface with a 32-byte pitch goes from byte 64 to sample 10.
    platform::d3d9::ForEachRow(0, height_, [&](int row) {
      std::memcpy(&copy_[static_cast<std::size_t>(row) * width_], rows_ + static_cast<std::ptrdiff_t>(row) * rowPitch_,
                  static_cast<std::size_t>(width_) * 4);
    });
    pixels_ = copy_.get();
    return;
  }
  // An empty surface of another format keeps Pixels() null.
  if (samples == 0) return;
  // Zeroed, unlike the row copy, before UnpackRect fills it.
  copy_ = std::make_unique<std::uint32_t[]>(samples);
  // The rectangle starts at x_, y_ (both 0) with row padding 0, so the unpacked rows lie back to
  // back at exactly the width.
  const DXPACKEDRECTDESC whole{reinterpret_cast<DXBASESAMPLE*>(copy_.get()), FALSE,
                               {x_, y_, x_ + width_, y_ + height_}, 0};
  samplePointer_->UnpackRect(&whole);
  pixels_ = copy_.get();
}

SurfaceBuffer::~SurfaceBuffer() {
  // Only a copy made under a read-write lock goes back; an in-place buffer was written directly.
  if (copy_ && writeBack_) {
    // rows_ is set only on the padded 32-bit path; otherwise the copy came from UnpackRect and is
    // packed back.
    if (rows_) {
      platform::d3d9::ForEachRow(0, height_, [&](int row) {
        std::memcpy(rows_ + static_cast<std::ptrdiff_t>(row) * rowPitch_,
                    &copy_[static_cast<std::size_t>(row) * width_], static_cast<std::size_t>(width_) * 4);
      });
    } else {
      const DXPACKEDRECTDESC whole{reinterpret_cast<DXBASESAMPLE*>(copy_.get()), FALSE,
                                   {x_, y_, x_ + width_, y_ + height_}, 0};
      // writeBack_ means the lock asked for IDXARGBReadWritePtr, so the pointer has PackRect.
      static_cast<IDXARGBReadWritePtr*>(samplePointer_.p)->PackRect(&whole);
    }
  }
  // Comes after the write-back, which needs the surface still locked.
  samplePointer_.Release();  // unlocks
}

bool IsInterlacedFrameSize(std::int32_t width, std::int32_t height) {
  // Checked first because 640 × 480 would otherwise match the 480-line rule; the width matters for
  // no other size, so 704 × 480 gives true and 720 × 486 false.
  if (width == 640 && height == 480) return false;
  return height == 480 || height == 576;
}
