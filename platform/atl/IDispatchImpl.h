#pragma once
// IDispatchImpl<I, Members>: the IDispatch half of the dual interface I, served
// from the table Members (see DispatchTable.h).
//
// There are no type information objects: GetTypeInfoCount answers 0 and
// GetTypeInfo E_NOTIMPL. Callers reach the properties by name (GetIDsOfNames)
// and set them through Invoke, as the editing timeline's property setter does.
#include "platform/atl/DispatchTable.h"

namespace ATL {

template <class I, const auto& Members>
class IDispatchImpl : public I {
 public:
  STDMETHOD(GetTypeInfoCount)(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return platform::atl::DispatchGetIDsOfNames(Members, riid, names, count, ids);
  }
  STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                    UINT* argErr) override {
    return platform::atl::DispatchInvoke(Members, static_cast<I*>(this), id, riid, flags, params, result, argErr);
  }
};

}  // namespace ATL
