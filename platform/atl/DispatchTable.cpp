/*
 * Answers IDispatch from a DispatchMember table. GetIDsOfNames matches only the first name,
 * case-insensitively, against member names. Invoke finds the member by DISPID and sends it to Put
 * or Get from the flags. Put coerces its one argument to member.type with VariantChangeType, calls
 * the thunk and then clears the coerced copy. Get collects the value in a local VARIANT and moves
 * it into `result`, or clears it when there is none. The put bit is tested first, so a call with
 * both bits set is treated as a put.
 */
#include "platform/atl/DispatchTable.h"

#include <algorithm>

namespace platform::atl {
namespace {

// Only A–Z are folded, so other characters, non-ASCII letters included, must match exactly.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  // Comparing the two ranges also compares their lengths, so "Speed " does not match "Speed".
  return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

const DispatchMember* FindById(std::span<const DispatchMember> members, DISPID id) {
  // The scan is linear and the first member with the id wins.
  auto it = std::ranges::find(members, id, &DispatchMember::id);
  return it == members.end() ? nullptr : &*it;
}

// A put carries its value as the one argument, named DISPID_PROPERTYPUT or unnamed.
bool OnlyPropertyPutNamed(const DISPPARAMS& params) {
  if (params.cNamedArgs == 0) return true;
  return params.cNamedArgs == 1 && params.rgdispidNamedArgs && params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
}

// The checks run in order: access, argument count, argument array, names. The first one that fails
// decides the error.
HRESULT Put(const DispatchMember& member, void* object, const DISPPARAMS& params, UINT* argErr) {
  if (!member.put) return DISP_E_MEMBERNOTFOUND;
  if (params.cArgs != 1) return DISP_E_BADPARAMCOUNT;
  if (!params.rgvarg) return E_INVALIDARG;
  if (!OnlyPropertyPutNamed(params)) return DISP_E_PARAMNOTFOUND;
  VARIANT coerced;
  VariantInit(&coerced);
  // The caller's argument is left untouched. The setter receives the coerced copy, which is
  // cleared right after, so a setter that keeps a BSTR must copy it.
  HRESULT hr = VariantChangeType(&coerced, &params.rgvarg[0], 0, member.type);
  if (FAILED(hr)) {
    // There is only one argument, so the failing index is always 0.
    if (argErr) *argErr = 0;
    return hr;
  }
  hr = member.put(object, coerced);
  VariantClear(&coerced);
  return hr;
}

HRESULT Get(const DispatchMember& member, void* object, const DISPPARAMS& params, VARIANT* result) {
  if (!member.get) return DISP_E_MEMBERNOTFOUND;
  if (params.cArgs != 0) return DISP_E_BADPARAMCOUNT;
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = member.get(object, &value);
  if (FAILED(hr)) return hr;
  // With no `result`, the value is cleared so that a getter's BSTR is not leaked.
  if (result)
    *result = value;
  else
    VariantClear(&value);
  return hr;
}

}  // namespace

HRESULT DispatchGetIDsOfNames(std::span<const DispatchMember> members, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* ids) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids) return E_POINTER;
  if (count == 0) return E_INVALIDARG;
  // Every slot is set to DISPID_UNKNOWN before the lookup, so each id is defined on all later
  // returns. For {"Ratio","value"} this gives {3, DISPID_UNKNOWN} with DISP_E_UNKNOWNNAME.
  std::fill(ids, ids + count, DISPID_UNKNOWN);
  HRESULT hr = count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
  if (!names[0]) return DISP_E_UNKNOWNNAME;
  const std::u16string_view wanted(names[0], WideLength(names[0]));
  auto it = std::ranges::find_if(members, [&](const DispatchMember& m) { return SameName(m.name, wanted); });
  if (it == members.end()) return DISP_E_UNKNOWNNAME;
  ids[0] = it->id;
  return hr;
}

HRESULT DispatchInvoke(std::span<const DispatchMember> members, void* object, DISPID id, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, UINT* argErr) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  // The member is looked up before `params` is checked, so an unknown id with null params answers
  // DISP_E_MEMBERNOTFOUND.
  const DispatchMember* member = FindById(members, id);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  if (!params) return E_INVALIDARG;
  // DISPATCH_PROPERTYPUTREF and DISPATCH_METHOD set neither tested bit, so they fall through to
  // DISP_E_MEMBERNOTFOUND.
  if (flags & DISPATCH_PROPERTYPUT) return Put(*member, object, *params, argErr);
  if (flags & DISPATCH_PROPERTYGET) return Get(*member, object, *params, result);
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace platform::atl
