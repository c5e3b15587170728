#pragma once
// The base COM interfaces. Interfaces are abstract classes with their methods in
// the Windows order and no virtual destructor, so every method keeps its
// position in the table of operations.
#include "platform/base/guid.h"
#include "platform/base/hresult.h"

struct ZORAL_API IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) = 0;
  STDMETHOD_(ULONG, AddRef)() = 0;
  STDMETHOD_(ULONG, Release)() = 0;

  template <class Q>
  HRESULT QueryInterface(Q** pp) {
    return QueryInterface(InterfaceId<Q>::value, reinterpret_cast<void**>(pp));
  }
};
ZORAL_DEFINE_IID(IUnknown, "{00000000-0000-0000-C000-000000000046}");

struct ZORAL_API IClassFactory : IUnknown {
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) = 0;
  STDMETHOD(LockServer)(BOOL lock) = 0;
};
ZORAL_DEFINE_IID(IClassFactory, "{00000001-0000-0000-C000-000000000046}");

// The free-threaded marshaler answers IMarshal; nothing here marshals, so the
// interface has no operations of its own beyond IUnknown.
struct ZORAL_API IMarshal : IUnknown {};
ZORAL_DEFINE_IID(IMarshal, "{00000003-0000-0000-C000-000000000046}");
