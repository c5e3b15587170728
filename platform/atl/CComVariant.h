#pragma once
// An owning VARIANT with constructors for the value types the system passes
// through automation: 32-bit integers, floats, doubles, booleans and text.
#include <string_view>
#include <utility>

#include "platform/atl/CComBSTR.h"

namespace ATL {

class CComVariant : public VARIANT {
 public:
  CComVariant() { VariantInit(this); }
  CComVariant(const VARIANT& other) : CComVariant() { VariantCopy(this, &other); }
  CComVariant(const CComVariant& other) : CComVariant() { VariantCopy(this, &other); }
  CComVariant(CComVariant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
  CComVariant(LONG value) : CComVariant() {
    vt = VT_I4;
    lVal = value;
  }
  CComVariant(float value) : CComVariant() {
    vt = VT_R4;
    fltVal = value;
  }
  CComVariant(double value) : CComVariant() {
    vt = VT_R8;
    dblVal = value;
  }
  CComVariant(bool value) : CComVariant() {
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  CComVariant(LPCOLESTR text) : CComVariant() { SetText(CComBSTR(text)); }
  CComVariant(LPCSTR text) : CComVariant() { SetText(CComBSTR(text)); }
  CComVariant(const CComBSTR& text) : CComVariant() { SetText(CComBSTR(text)); }
  ~CComVariant() { VariantClear(this); }

  CComVariant& operator=(const CComVariant& other) {
    if (this != &other) Copy(&other);
    return *this;
  }
  CComVariant& operator=(CComVariant&& other) noexcept {
    if (this != &other) {
      VariantClear(this);
      static_cast<VARIANT&>(*this) = other;
      VariantInit(&other);
    }
    return *this;
  }
  CComVariant& operator=(const VARIANT& other) {
    if (this != &other) Copy(&other);
    return *this;
  }

  HRESULT Clear() { return VariantClear(this); }
  HRESULT Copy(const VARIANT* source) {
    VariantClear(this);
    return VariantCopy(this, source);
  }
  // Converts `source` (this variant itself when NULL) to `type` in place. On a
  // failure this variant keeps its value.
  HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr) {
    CComVariant converted;
    HRESULT hr = VariantChangeType(&converted, source ? source : this, 0, type);
    if (SUCCEEDED(hr)) *this = std::move(converted);
    return hr;
  }
  // Takes over the value of `source`, which is left empty.
  HRESULT Attach(VARIANT* source) {
    if (!source) return E_POINTER;
    HRESULT hr = VariantClear(this);
    if (FAILED(hr)) return hr;
    static_cast<VARIANT&>(*this) = *source;
    source->vt = VT_EMPTY;
    return S_OK;
  }
  // Hands the value to `target` (whose old value is cleared); this variant is left empty.
  HRESULT Detach(VARIANT* target) {
    if (!target) return E_POINTER;
    HRESULT hr = VariantClear(target);
    if (FAILED(hr)) return hr;
    *target = *this;
    vt = VT_EMPTY;
    return S_OK;
  }

 private:
  void SetText(CComBSTR text) {
    vt = VT_BSTR;
    bstrVal = text.Detach();
  }
};

}  // namespace ATL
