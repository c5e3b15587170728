#pragma once
// What the proof module publishes, as its clients see it: the class ProofWidget
// with a small custom interface and a dual interface of put-only properties.
#include "platform/com/oleauto.h"

// Counts what it is given and tells the settings put through IProofSettings.
struct ZORAL_API IProofWidget : IUnknown {
  STDMETHOD(Add)(LONG amount) = 0;
  STDMETHOD(get_Total)(LONG* total) = 0;
  // The settings as text: "Speed=<R4>;Count=<I4>;Ratio=<R8>;Label=<text>;Enabled=<0|1>".
  STDMETHOD(Describe)(BSTR* text) = 0;
};
ZORAL_DEFINE_IID(IProofWidget, "{67B3BC4F-581A-4D90-BF14-B0F990B7594A}");

// Put-only properties, reached by name through IDispatch.
struct ZORAL_API IProofSettings : IDispatch {
  STDMETHOD(put_Speed)(float value) = 0;     // DISPID 1
  STDMETHOD(put_Count)(LONG value) = 0;      // DISPID 2
  STDMETHOD(put_Ratio)(double value) = 0;    // DISPID 3
  STDMETHOD(put_Label)(BSTR value) = 0;      // DISPID 4
  STDMETHOD(put_Enabled)(VARIANT_BOOL value) = 0;  // DISPID 5
};
ZORAL_DEFINE_IID(IProofSettings, "{AD8C6C1E-7215-4A35-BE1F-D84ACCD42D1A}");

inline constexpr CLSID CLSID_ProofWidget = platform::Guid("{8265E6EB-92CF-440B-876A-AD81BED4998B}");
inline constexpr GUID LIBID_ProofModuleLib = platform::Guid("{01B82E54-3824-4467-82CD-FEEA25600F77}");
// The component category ProofWidget registers itself in.
inline constexpr CATID CATID_ProofWidgets = platform::Guid("{1F2DAAC3-774C-4B57-BC1E-406D4EF70042}");
