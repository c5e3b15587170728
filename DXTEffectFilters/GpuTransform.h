#pragma once
// GpuTransform: what Shadework's two transforms are made of besides their
// properties and frame roads: the transform base with its options, the
// free-threaded marshaler aggregated on the controlling unknown, a GDI+
// session for the instance's life, and the stored property values (`Values`)
// under a small lock of the instance's own. Puts take only that lock, never
// RenderLock, so they never wait for a frame; a frame works on a copy.
#include <mutex>
#include <tuple>

#include "DXTEffectFilters/FrameImage.h"
#include "DXTEffectFilters/GdiplusSession.h"
#include "DXTEffectFilters/GpuRenderer.h"
#include "DXTEffectFilters/TransformFrame.h"
#include "platform/atl/atl.h"
#include "platform/dxtrans/CDXBaseNTo1.h"

template <class Values>
class GpuTransform : public CDXBaseNTo1 {
 public:
  // One whole frame; S_OK whatever happened, and no exception leaves it.
  HRESULT WorkProc(const CDXTWorkInfoNTo1& WI, BOOL*) override {
    try {
      RenderFrame(WI);
    } catch (...) {
      // The frame's lock is released by its guard.
    }
    currentOutput_ = nullptr;
    return S_OK;
  }

  // A copy of the stored values, as a frame takes it.
  Values Properties() const {
    std::lock_guard lock(propertiesLock_);
    return properties_;
  }

 protected:
  // The base's options (at most `maxInputs` inputs, one of them required, of
  // one size and centred, one band), the marshaler on `controlling` (its
  // failure is the result) and the values' defaults.
  HRESULT Construct(ULONG maxInputs, IUnknown* controlling) {
    m_ulMaxInputs = maxInputs;
    m_ulNumInRequired = 1;
    m_dwOptionFlags = DXBOF_SAME_SIZE_INPUTS | DXBOF_CENTER_INPUTS;
    m_ulMaxImageBands = 1;
    const HRESULT hr = CoCreateFreeThreadedMarshaler(controlling, &marshaler_);
    if (FAILED(hr)) return hr;
    std::lock_guard lock(propertiesLock_);
    properties_ = Values{};
    return S_OK;
  }

  // The frame road, under RenderLock from start to end.
  virtual void RenderFrame(const CDXTWorkInfoNTo1& WI) = 0;

  template <class T>
  HRESULT Store(T Values::*field, T value) {
    std::lock_guard lock(propertiesLock_);
    properties_.*field = value;
    return S_OK;
  }

  // Once per instance, with Randomize on, a random centre in the middle third
  // of `renderer`'s grid; the frame then takes the stored centre.
  void PickCentre(const GpuRenderer& renderer) {
    std::lock_guard lock(propertiesLock_);
    if (!properties_.centrePicked && properties_.randomize) {
      std::tie(properties_.centreX, properties_.centreY) = RandomCentre(renderer.GridExtentX(), renderer.GridExtentY());
      properties_.centrePicked = true;
    }
    frame_.centreX = properties_.centreX;
    frame_.centreY = properties_.centreY;
  }

  CComPtr<IUnknown> marshaler_;
  FrameImage* currentOutput_ = nullptr;  // the output image of the frame in progress
  GdiplusSession gdiplus_;
  mutable std::mutex propertiesLock_;
  Values properties_;
  Values frame_;  // the values the frame in progress works on
};
