/*
 * Declares the test transform's COM face: a dispatch table giving each IMixTransform property its
 * DISPID, and an interface map where IDispatch resolves through IMixTransform, IMarshal goes to
 * the marshaler created in FinalConstruct and released in FinalRelease, and anything unlisted
 * falls through to the base's map. Property setters store values unchecked; the other members let
 * tests reshape the base and inspect WorkProc calls.
 */
#pragma once
// The test transform: derived from the N-to-1 base and built with the server
// frame exactly as the effect modules' transforms are (aggregatable, the
// free-threaded marshaler aggregated, a dual interface served from a table).
#include <vector>

#include "platform/atl/atl.h"
#include "platform/dxtrans/CDXBaseNTo1.h"
#include "platform/dxtrans/testing/TestTransformInterfaces.h"

// Progress and Duration sit on IDXEffect's own DISPIDs, so late-bound callers reach the same
// properties as IDXEffect; RawProgress is put-only.
inline constexpr platform::atl::DispatchMember kMixTransformMembers[] = {
    DISP_PROP(IMixTransform, Mode, 1),
    DISP_PROP(IMixTransform, Gain, 2),
    DISP_PROP(IMixTransform, Offset, 3),
    DISP_PROP(IMixTransform, Label, 4),
    DISP_PROPPUT(IMixTransform, RawProgress, 5),
    DISP_PROP(IMixTransform, Progress, DISPID_DXE_PROGRESS),
    DISP_PROP(IMixTransform, Duration, DISPID_DXE_DURATION),
};

class MixTransform : public CDXBaseNTo1,
                     public IDispatchImpl<IMixTransform, kMixTransformMembers>,
                     public CComCoClass<MixTransform, &CLSID_MixTransform> {
 public:
  DECLARE_NO_REGISTRY()
  DECLARE_AGGREGATABLE(MixTransform)
  DECLARE_PROTECT_FINAL_CONSTRUCT()
  DECLARE_GET_CONTROLLING_UNKNOWN()

  BEGIN_COM_MAP(MixTransform)
    COM_INTERFACE_ENTRY(IMixTransform)
    COM_INTERFACE_ENTRY(IDXEffect)
    COM_INTERFACE_ENTRY2(IDispatch, IMixTransform)
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, marshaler_.p)
    COM_INTERFACE_ENTRY_CHAIN(CDXBaseNTo1)
  END_COM_MAP()

  BEGIN_CATEGORY_MAP(MixTransform)
    IMPLEMENTED_CATEGORY(CATID_DXImageTransform)
  END_CATEGORY_MAP()

  HRESULT FinalConstruct();
  // Releases the marshaler that FinalConstruct aggregated with this object's controlling unknown.
  void FinalRelease() { marshaler_.Release(); }

  DECLARE_IDXEFFECT_METHODS(0)

  HRESULT WorkProc(const CDXTWorkInfoNTo1& WI, BOOL* pbContinueProcessing) override;

  // IMixTransform: the properties are stored and read back as they are.
  STDMETHOD(put_Mode)(LONG value) override { return Store(mode_, value); }
  STDMETHOD(get_Mode)(LONG* value) override { return Give(mode_, value); }
  STDMETHOD(put_Gain)(float value) override { return Store(gain_, value); }
  STDMETHOD(get_Gain)(float* value) override { return Give(gain_, value); }
  STDMETHOD(put_Offset)(double value) override { return Store(offset_, value); }
  STDMETHOD(get_Offset)(double* value) override { return Give(offset_, value); }
  STDMETHOD(put_Label)(BSTR value) override {
    label_ = value;
    return S_OK;
  }
  // Gives the caller a fresh copy of the stored label, which the caller then owns.
  STDMETHOD(get_Label)(BSTR* value) override { return label_.CopyTo(value); }
  STDMETHOD(put_RawProgress)(float value) override;
  STDMETHOD(SetOptions)(ULONG maxInputs, ULONG required, DWORD flags, ULONG bands) override;
  STDMETHOD(get_WorkCalls)(LONG* count) override;
  STDMETHOD(GetWorkBounds)(LONG call, RECT* bounds) override;

 private:
  template <class T>
  static HRESULT Store(T& field, T value) {
    field = value;
    return S_OK;
  }
  template <class T>
  static HRESULT Give(T field, T* value) {
    if (!value) return E_POINTER;
    *value = field;
    return S_OK;
  }

  // The free-threaded marshaler aggregated with this object; queries for IMarshal are delegated to
  // it.
  CComPtr<IUnknown> marshaler_;
  LONG mode_ = 0;
  float gain_ = 0;
  double offset_ = 0;
  CComBSTR label_;
  std::vector<RECT> workBounds_;  // one per WorkProc call
};
