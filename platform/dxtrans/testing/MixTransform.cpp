/*
 * Blends input 0 toward input 1, or toward input 0's colour negative when no second input is
 * connected, by the effect's progress, writing every channel, alpha included, into the output
 * area. WorkProc records each call's output bounds under the object lock, which get_WorkCalls and
 * GetWorkBounds also take to read them back.
 */
#include "platform/dxtrans/testing/MixTransform.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/dxtrans/testing/SampleAccess.h"

namespace {

// Rounds from + (to - from) * progress to the nearest integer, maps NaN to 0 and clamps to 0..255;
// e.g. from 100, to 200, progress 0.25 gives 125, and from 0, to 255, progress 2 gives 510,
// clamped to 255.
BYTE Mix(BYTE from, BYTE to, float progress) {
  const double mixed = std::round(from + (to - from) * static_cast<double>(progress));
  return static_cast<BYTE>(std::clamp(std::isnan(mixed) ? 0.0 : mixed, 0.0, 255.0));
}

// Inverts the colour channels and keeps alpha: Blue 40 becomes 215, and at progress 0.5 Mix gives
// 127.5, rounded to 128.
DXSAMPLE Negative(DXSAMPLE s) {
  return {static_cast<BYTE>(255 - s.Blue), static_cast<BYTE>(255 - s.Green), static_cast<BYTE>(255 - s.Red), s.Alpha};
}

}  // namespace

HRESULT MixTransform::FinalConstruct() {
  m_ulMaxInputs = 2;
  m_ulNumInRequired = 1;
  m_dwOptionFlags = DXBOF_SAME_SIZE_INPUTS | DXBOF_CENTER_INPUTS;
  m_ulMaxImageBands = 1;
  return CoCreateFreeThreadedMarshaler(GetControllingUnknown(), &marshaler_);
}

HRESULT MixTransform::WorkProc(const CDXTWorkInfoNTo1& WI, BOOL*) {
  {
    // Recorded before any surface is opened, so calls that fail later are counted too; the scope
    // drops the lock before the surfaces are locked.
    ObjectLock lock(this);
    RECT bounds;
    WI.OutputBnds.GetXYRect(bounds);
    workBounds_.push_back(bounds);
  }
  SampleAccess from(InputSurface(0), false);
  if (FAILED(from.result())) return from.result();
  std::optional<SampleAccess> to;
  if (HaveInput(1)) {
    to.emplace(InputSurface(1), false);
    if (FAILED(to->result())) return to->result();
  }
  SampleAccess output(OutputSurface(), true);
  if (FAILED(output.result())) return output.result();
  const float progress = GetEffectProgress();
  RECT area;
  WI.OutputBnds.GetXYRect(area);
  // Without the same-size option a second input may not cover the area.
  if (to && (to->width() < area.right || to->height() < area.bottom)) return E_INVALIDARG;
  for (LONG y = area.top; y < area.bottom; ++y) {
    for (LONG x = area.left; x < area.right; ++x) {
      const DXSAMPLE a = from.at(x, y);
      const DXSAMPLE b = to ? to->at(x, y) : Negative(a);
      output.at(x, y) = {Mix(a.Blue, b.Blue, progress), Mix(a.Green, b.Green, progress),
                         Mix(a.Red, b.Red, progress), Mix(a.Alpha, b.Alpha, progress)};
    }
  }
  return S_OK;
}

STDMETHODIMP MixTransform::put_RawProgress(float value) {
  // No range check here, so progress outside 0..1 reaches Mix, whose clamp keeps each channel
  // within a byte.
  m_Progress = value;
  return S_OK;
}

STDMETHODIMP MixTransform::SetOptions(ULONG maxInputs, ULONG required, DWORD flags, ULONG bands) {
  m_ulMaxInputs = maxInputs;
  m_ulNumInRequired = required;
  m_dwOptionFlags = flags;
  m_ulMaxImageBands = bands;
  return S_OK;
}

STDMETHODIMP MixTransform::get_WorkCalls(LONG* count) {
  if (!count) return E_POINTER;
  ObjectLock lock(this);
  *count = static_cast<LONG>(workBounds_.size());
  return S_OK;
}

STDMETHODIMP MixTransform::GetWorkBounds(LONG call, RECT* bounds) {
  if (!bounds) return E_POINTER;
  ObjectLock lock(this);
  if (call < 0 || static_cast<std::size_t>(call) >= workBounds_.size()) return E_INVALIDARG;
  *bounds = workBounds_[static_cast<std::size_t>(call)];
  return S_OK;
}
