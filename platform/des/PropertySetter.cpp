/*
 * Keeps properties as named entries, each holding its own copies of the caller's VARIANT values,
 * and hands them out as flat COM arrays. GetProps lays the values of all properties end to end in
 * insertion order, and each parameter's nValues tells how many values belong to it. FreeProps
 * walks that same layout, so the two must agree on it.
 */
#include "platform/des/PropertySetter.h"

#include <new>

#include "platform/com/com.h"
#include "platform/des/Guarded.h"

namespace platform::des {

OwnedVariant::OwnedVariant() { VariantInit(&v_); }

OwnedVariant::OwnedVariant(const VARIANT& v) : OwnedVariant() {
  // A failed copy is thrown as bad_alloc, which Guarded turns into E_OUTOFMEMORY.
  if (FAILED(VariantCopy(&v_, &v))) throw std::bad_alloc();
}

OwnedVariant::OwnedVariant(const OwnedVariant& other) : OwnedVariant(other.v_) {}

// The source is reset to empty so that its destructor does not clear what was moved.
OwnedVariant::OwnedVariant(OwnedVariant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }

OwnedVariant::~OwnedVariant() { VariantClear(&v_); }

STDMETHODIMP PropertySetter::AddProp(DEXTER_PARAM Param, DEXTER_VALUE* paValue) {
  return Guarded("IPropertySetter::AddProp", "", [&] {
    if (!paValue) return E_POINTER;
    // paValue must hold at least nValues entries.
    if (Param.nValues < 1) return E_INVALIDARG;
    Property property{Param.Name ? std::u16string(Param.Name, SysStringLen(Param.Name)) : std::u16string(),
                      Param.dispID,
                      {}};
    property.values.reserve(static_cast<size_t>(Param.nValues));
    for (LONG i = 0; i < Param.nValues; ++i)
      property.values.push_back(Value{OwnedVariant(paValue[i].v), paValue[i].rt, paValue[i].dwInterp});
    properties_.push_back(std::move(property));
    return S_OK;
  });
}

STDMETHODIMP PropertySetter::GetProps(LONG* pcParams, DEXTER_PARAM** paParam, DEXTER_VALUE** paValue) {
  if (!pcParams || !paParam || !paValue) return E_POINTER;
  *pcParams = 0;
  *paParam = nullptr;
  *paValue = nullptr;
  // With no properties, the call succeeds with a zero count and null arrays.
  if (properties_.empty()) return S_OK;
  size_t valueCount = 0;
  for (const auto& p : properties_) valueCount += p.values.size();
  auto* params = static_cast<DEXTER_PARAM*>(CoTaskMemAlloc(sizeof(DEXTER_PARAM) * properties_.size()));
  // For example, properties with 2 and 3 values need 2 parameters and 5 values.
  auto* values = static_cast<DEXTER_VALUE*>(CoTaskMemAlloc(sizeof(DEXTER_VALUE) * valueCount));
  if (!params || !values) {
    CoTaskMemFree(params);
    CoTaskMemFree(values);
    return E_OUTOFMEMORY;
  }
  DEXTER_VALUE* next = values;
  LONG filled = 0;
  HRESULT hr = S_OK;
  for (const auto& p : properties_) {
    params[filled] = DEXTER_PARAM{SysAllocStringLen(p.name.data(), static_cast<UINT>(p.name.size())), p.dispId,
                                  static_cast<LONG>(p.values.size())};
    ++filled;
    for (const auto& value : p.values) {
      VariantInit(&next->v);
      // A failure is only recorded, and the loop continues. That way every slot gets initialised
      // and FreeProps can clear all filled parameters.
      if (FAILED(VariantCopy(&next->v, &value.v.get()))) hr = E_OUTOFMEMORY;
      next->rt = value.rt;
      next->dwInterp = value.interp;
      ++next;
    }
    // A zero-length name still allocates an empty BSTR, so a null Name here means the allocation
    // failed.
    if (!params[filled - 1].Name) hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    FreeProps(filled, params, values);
    return hr;
  }
  *pcParams = filled;
  *paParam = params;
  *paValue = values;
  return S_OK;
}

STDMETHODIMP PropertySetter::FreeProps(LONG cParams, DEXTER_PARAM* paParam, DEXTER_VALUE* paValue) {
  if (cParams > 0 && !paParam) return E_POINTER;
  DEXTER_VALUE* next = paValue;
  for (LONG i = 0; i < cParams; ++i) {
    SysFreeString(paParam[i].Name);
    // A null value array stops the clearing of values, but the names are still freed.
    for (LONG j = 0; next && j < paParam[i].nValues; ++j, ++next) VariantClear(&next->v);
  }
  CoTaskMemFree(paParam);
  CoTaskMemFree(paValue);
  return S_OK;
}

STDMETHODIMP PropertySetter::ClearProps() {
  // Each value's VARIANT is cleared by its OwnedVariant destructor.
  properties_.clear();
  return S_OK;
}

}  // namespace platform::des
