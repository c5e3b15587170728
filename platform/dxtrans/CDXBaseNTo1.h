#pragma once
// CDXBaseNTo1: the base of a transform with N inputs and one output, compiled
// into the module that derives from it, as the server frame is. It answers
// IDXTransform, IDXBaseObject, IObjectWithSite, IObjectSafety and
// IDXSurfacePick, keeps the IDXEffect progress and duration, connects the
// surfaces at Setup and calls the class's WorkProc at Execute. Operations that
// nothing here calls answer E_NOTIMPL.
//
//   struct IWidget : IDXEffect { ... };    // the class's dual interface
//   class Widget : public CDXBaseNTo1,
//                  public IDispatchImpl<IWidget, kWidgetMembers>,
//                  public CComCoClass<Widget, &CLSID_Widget> {
//    public:
//     DECLARE_IDXEFFECT_METHODS(0)
//     BEGIN_COM_MAP(Widget)
//       COM_INTERFACE_ENTRY(IWidget)
//       COM_INTERFACE_ENTRY(IDXEffect)
//       COM_INTERFACE_ENTRY2(IDispatch, IWidget)
//       COM_INTERFACE_ENTRY_CHAIN(CDXBaseNTo1)
//     END_COM_MAP()
//     HRESULT FinalConstruct() { m_ulMaxInputs = 2; m_dwOptionFlags = DXBOF_SAME_SIZE_INPUTS; ...; }
//     HRESULT WorkProc(const CDXTWorkInfoNTo1& WI, BOOL* pbContinueProcessing) override;
//   };
//
// Setup takes 1 output and between m_ulNumInRequired and m_ulMaxInputs inputs
// (optional ones may be null), each answering IDXSurface; with
// DXBOF_SAME_SIZE_INPUTS the connected inputs must be of one size. A refused
// Setup keeps the previous connection. Execute splits the output bounds (the
// first input's bounds clipped to the output's, or the output's without
// inputs) into at most m_ulMaxImageBands bands of whole rows and calls WorkProc
// for each in turn, until one fails or clears its continue flag. Setup and
// Execute exclude each other; the property puts never wait for a frame.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/atl/CComObjectRoot.h"
#include "platform/atl/CComPtr.h"
#include "platform/dxtrans/CDXDBnds.h"

// Options of the base (m_dwOptionFlags).
inline constexpr DWORD DXBOF_SAME_SIZE_INPUTS = 0x4;
// Accepted; the base does not move inputs (inputs of one size are centred already).
inline constexpr DWORD DXBOF_CENTER_INPUTS = 0x8;

// What one call of WorkProc computes.
struct CDXTWorkInfoNTo1 {
  CDXDBnds DoBnds;      // the area of the inputs to compute from
  CDXDBnds OutputBnds;  // where the result goes in the output (the same area)
};

class CDXBaseNTo1 : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                    public IDXTransform,
                    public IDXSurfacePick,
                    public IObjectWithSite,
                    public IObjectSafety {
 public:
  BEGIN_COM_MAP(CDXBaseNTo1)
    COM_INTERFACE_ENTRY(IDXTransform)
    COM_INTERFACE_ENTRY2(IDXBaseObject, IDXTransform)
    COM_INTERFACE_ENTRY(IDXSurfacePick)
    COM_INTERFACE_ENTRY(IObjectWithSite)
    COM_INTERFACE_ENTRY(IObjectSafety)
  END_COM_MAP()

  // The class's computation of one band of the output.
  virtual HRESULT WorkProc(const CDXTWorkInfoNTo1& WI, BOOL* pbContinueProcessing) = 0;

  // IDXBaseObject
  STDMETHOD(GetGenerationId)(ULONG* pID) override {
    if (!pID) return E_POINTER;
    *pID = m_ulGenerationId;
    return S_OK;
  }
  STDMETHOD(IncrementGenerationId)(BOOL) override {
    ++m_ulGenerationId;
    return S_OK;
  }
  STDMETHOD(GetObjectSize)(ULONG*) override { return E_NOTIMPL; }

  // IDXTransform
  STDMETHOD(Setup)(IUnknown* const* punkInputs, ULONG ulNumInputs, IUnknown* const* punkOutputs, ULONG ulNumOutputs,
                   DWORD dwFlags) override {
    std::lock_guard executing(m_executeMutex);
    if (dwFlags != 0) return E_INVALIDARG;
    if (ulNumInputs == 0 && ulNumOutputs == 0) {
      m_inputs.clear();
      m_output.Release();
      ++m_ulGenerationId;
      return S_OK;
    }
    if (ulNumOutputs != 1 || !punkOutputs || !punkOutputs[0]) return E_INVALIDARG;
    if (ulNumInputs > m_ulMaxInputs || ulNumInputs < m_ulNumInRequired || (ulNumInputs && !punkInputs))
      return E_INVALIDARG;
    std::vector<ATL::CComPtr<IDXSurface>> inputs(ulNumInputs);
    for (ULONG i = 0; i < ulNumInputs; ++i) {
      if (!punkInputs[i]) {
        if (i < m_ulNumInRequired) return E_INVALIDARG;
        continue;
      }
      HRESULT hr = punkInputs[i]->QueryInterface(&inputs[i].p);
      if (FAILED(hr)) return hr;
    }
    ATL::CComPtr<IDXSurface> output;
    HRESULT hr = punkOutputs[0]->QueryInterface(&output.p);
    if (FAILED(hr)) return hr;
    if (m_dwOptionFlags & DXBOF_SAME_SIZE_INPUTS) {
      hr = CheckSameSize(inputs);
      if (FAILED(hr)) return hr;
    }
    m_inputs = std::move(inputs);
    m_output = output;
    ++m_ulGenerationId;
    return S_OK;
  }

  // The request id is not used; clipping and placement are not offered.
  STDMETHOD(Execute)(const GUID*, const DXBNDS* pClipBnds, const DXVEC* pPlacement) override {
    if (pClipBnds || pPlacement) return E_NOTIMPL;
    std::lock_guard executing(m_executeMutex);
    if (!m_output) return E_UNEXPECTED;
    RECT area;
    HRESULT hr = OutputArea(area);
    if (FAILED(hr)) return hr;
    const LONGLONG height = area.bottom - area.top;
    const LONGLONG bands = std::clamp<LONGLONG>(m_ulMaxImageBands, 1, std::max<LONGLONG>(height, 1));
    for (LONGLONG band = 0; band < bands; ++band) {
      RECT rows = area;
      rows.top = area.top + static_cast<LONG>(height * band / bands);
      rows.bottom = area.top + static_cast<LONG>(height * (band + 1) / bands);
      const CDXTWorkInfoNTo1 work{CDXDBnds(rows), CDXDBnds(rows)};
      BOOL proceed = TRUE;
      hr = WorkProc(work, &proceed);
      if (FAILED(hr) || !proceed) return hr;
    }
    return S_OK;
  }

  STDMETHOD(MapBoundsIn2Out)(const DXBNDS*, ULONG, ULONG, DXBNDS*) override { return E_NOTIMPL; }
  STDMETHOD(MapBoundsOut2In)(ULONG, const DXBNDS*, ULONG, DXBNDS*) override { return E_NOTIMPL; }
  STDMETHOD(SetMiscFlags)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetMiscFlags)(DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(GetInOutInfo)(BOOL, ULONG, DWORD*, GUID*, ULONG*, IUnknown**) override { return E_NOTIMPL; }
  STDMETHOD(SetQuality)(float) override { return E_NOTIMPL; }
  STDMETHOD(GetQuality)(float*) override { return E_NOTIMPL; }

  // IDXSurfacePick
  STDMETHOD(PointPick)(const DXVEC*, ULONG*, DXVEC*) override { return E_NOTIMPL; }

  // IObjectWithSite
  STDMETHOD(SetSite)(IUnknown*) override { return E_NOTIMPL; }
  STDMETHOD(GetSite)(REFIID, void** ppvSite) override {
    if (ppvSite) *ppvSite = nullptr;
    return E_NOTIMPL;
  }

  // IObjectSafety
  STDMETHOD(GetInterfaceSafetyOptions)(REFIID, DWORD*, DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(SetInterfaceSafetyOptions)(REFIID, DWORD, DWORD) override { return E_NOTIMPL; }

  // The IDXEffect properties, which DECLARE_IDXEFFECT_METHODS forwards here. A
  // put of Progress outside 0..1 (or of a Duration that is not a positive
  // number) is refused; a successful put bumps the generation.
  HRESULT GetEffectProgressInto(float* pVal) const { return Read(m_Progress, pVal); }
  HRESULT PutEffectProgress(float newVal) {
    if (!(newVal >= 0.0f && newVal <= 1.0f)) return E_INVALIDARG;
    ObjectLock lock(this);
    m_Progress = newVal;
    ++m_ulGenerationId;
    return S_OK;
  }
  HRESULT GetEffectStepResolutionInto(float* pVal) const { return Read(m_StepResolution, pVal); }
  HRESULT GetEffectDurationInto(float* pVal) const { return Read(m_Duration, pVal); }
  HRESULT PutEffectDuration(float newVal) {
    if (!(newVal > 0.0f) || !std::isfinite(newVal)) return E_INVALIDARG;
    ObjectLock lock(this);
    m_Duration = newVal;
    ++m_ulGenerationId;
    return S_OK;
  }

  float GetEffectProgress() const { return m_Progress; }
  float GetEffectDuration() const { return m_Duration; }

  // The connected surfaces (null when not connected), for WorkProc.
  IDXSurface* InputSurface(ULONG index = 0) const { return index < m_inputs.size() ? m_inputs[index].p : nullptr; }
  IDXSurface* OutputSurface() const { return m_output.p; }
  bool HaveInput(ULONG index = 0) const { return InputSurface(index) != nullptr; }

 protected:
  CDXBaseNTo1() = default;

  // Options, set by the class before the first Setup.
  ULONG m_ulMaxInputs = 1;
  ULONG m_ulNumInRequired = 1;
  DWORD m_dwOptionFlags = 0;
  ULONG m_ulMaxImageBands = 1;

  // IDXEffect's values. A class may write the progress directly (no range
  // check, no generation change); atomics, so frames may read while it does.
  std::atomic<float> m_Progress{0.0f};
  std::atomic<float> m_Duration{1.0f};
  std::atomic<float> m_StepResolution{0.0f};  // 0: a continuous effect
  std::atomic<ULONG> m_ulGenerationId{1};

 private:
  static HRESULT Read(const std::atomic<float>& value, float* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }

  // A surface's width and height; bounds that are no size are refused.
  static HRESULT SizeOf(IDXSurface* surface, SIZE& size) {
    DXBNDS bounds;
    HRESULT hr = surface->GetBounds(&bounds);
    if (FAILED(hr)) return hr;
    const LONGLONG width = LONGLONG{bounds.u.D[DXB_X].Max} - bounds.u.D[DXB_X].Min;
    const LONGLONG height = LONGLONG{bounds.u.D[DXB_Y].Max} - bounds.u.D[DXB_Y].Min;
    if (bounds.eType != DXBT_DISCRETE || width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX)
      return E_INVALIDARG;
    size = {static_cast<LONG>(width), static_cast<LONG>(height)};
    return S_OK;
  }

  static HRESULT CheckSameSize(const std::vector<ATL::CComPtr<IDXSurface>>& inputs) {
    bool first = true;
    SIZE common{};
    for (const auto& input : inputs) {
      if (!input) continue;
      SIZE size;
      HRESULT hr = SizeOf(input, size);
      if (FAILED(hr)) return hr;
      if (!first && (size.cx != common.cx || size.cy != common.cy)) return E_INVALIDARG;
      common = size;
      first = false;
    }
    return S_OK;
  }

  // The output bounds: the first input's size clipped to the output's, from the origin.
  HRESULT OutputArea(RECT& area) const {
    SIZE size;
    HRESULT hr = SizeOf(m_output, size);
    if (FAILED(hr)) return hr;
    if (IDXSurface* first = InputSurface(0)) {
      SIZE input;
      hr = SizeOf(first, input);
      if (FAILED(hr)) return hr;
      size = {std::min(size.cx, input.cx), std::min(size.cy, input.cy)};
    }
    area = {0, 0, size.cx, size.cy};
    return S_OK;
  }

  std::mutex m_executeMutex;
  std::vector<ATL::CComPtr<IDXSurface>> m_inputs;
  ATL::CComPtr<IDXSurface> m_output;
};

// IDXEffect's six operations in a class whose dual interface derives from
// IDXEffect, forwarded to the base; `capabilities` is what get_Capabilities gives.
#define DECLARE_IDXEFFECT_METHODS(capabilities)                                                 \
  STDMETHOD(get_Capabilities)(LONG * pVal) override {                                           \
    if (!pVal) return E_POINTER;                                                                \
    *pVal = (capabilities);                                                                     \
    return S_OK;                                                                                \
  }                                                                                             \
  STDMETHOD(get_Progress)(float* pVal) override { return GetEffectProgressInto(pVal); }         \
  STDMETHOD(put_Progress)(float newVal) override { return PutEffectProgress(newVal); }          \
  STDMETHOD(get_StepResolution)(float* pVal) override { return GetEffectStepResolutionInto(pVal); } \
  STDMETHOD(get_Duration)(float* pVal) override { return GetEffectDurationInto(pVal); }         \
  STDMETHOD(put_Duration)(float newVal) override { return PutEffectDuration(newVal); }
