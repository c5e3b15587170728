#pragma once
// The proof module's one class, built the way the system's classes are: an
// aggregatable, multi-threaded object with a custom interface, a dual interface
// served from a table, the free-threaded marshaler aggregated for IMarshal, a
// registrar script and a component category.
#include "platform/atl/atl.h"
#include "tests/proofmodule/ProofInterfaces.h"

inline constexpr platform::atl::DispatchMember kProofSettingsMembers[] = {
    DISP_PROPPUT(IProofSettings, Speed, 1),
    DISP_PROPPUT(IProofSettings, Count, 2),
    DISP_PROPPUT(IProofSettings, Ratio, 3),
    DISP_PROPPUT(IProofSettings, Label, 4),
    DISP_PROPPUT(IProofSettings, Enabled, 5),
};

class ProofWidget : public IProofWidget,
                    public IDispatchImpl<IProofSettings, kProofSettingsMembers>,
                    public CComObjectRootEx<CComMultiThreadModel>,
                    public CComCoClass<ProofWidget, &CLSID_ProofWidget> {
 public:
  DECLARE_REGISTRY_RESOURCEID(101)
  DECLARE_PROTECT_FINAL_CONSTRUCT()
  DECLARE_GET_CONTROLLING_UNKNOWN()

  BEGIN_COM_MAP(ProofWidget)
    COM_INTERFACE_ENTRY(IProofWidget)
    COM_INTERFACE_ENTRY(IProofSettings)
    COM_INTERFACE_ENTRY2(IDispatch, IProofSettings)
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, marshaler_.p)
  END_COM_MAP()

  BEGIN_CATEGORY_MAP(ProofWidget)
    IMPLEMENTED_CATEGORY(CATID_ProofWidgets)
  END_CATEGORY_MAP()

  HRESULT FinalConstruct();
  void FinalRelease();

  // IProofWidget
  STDMETHOD(Add)(LONG amount) override;
  STDMETHOD(get_Total)(LONG* total) override;
  STDMETHOD(Describe)(BSTR* text) override;

  // IProofSettings: each setter stores its value.
  STDMETHOD(put_Speed)(float value) override { speed_ = value; return S_OK; }
  STDMETHOD(put_Count)(LONG value) override { count_ = value; return S_OK; }
  STDMETHOD(put_Ratio)(double value) override { ratio_ = value; return S_OK; }
  STDMETHOD(put_Label)(BSTR value) override { label_ = value; return S_OK; }
  STDMETHOD(put_Enabled)(VARIANT_BOOL value) override { enabled_ = value != VARIANT_FALSE; return S_OK; }

 private:
  CComPtr<IUnknown> marshaler_;
  LONG total_ = 0;
  float speed_ = 0;
  LONG count_ = 0;
  double ratio_ = 0;
  CComBSTR label_;
  bool enabled_ = false;
};
