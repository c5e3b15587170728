#pragma once
// CComCoClass<T, &CLSID>: what makes a frame class creatable through its class
// factory. A class is aggregatable unless it says otherwise.
#include "platform/atl/CComClassFactory.h"

#define DECLARE_CLASSFACTORY_EX(cf) \
 public:                            \
  using _ClassFactoryCreatorClass = ::ATL::CComCreator<::ATL::CComObjectCached<cf>>;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(::ATL::CComClassFactory)

#define DECLARE_AGGREGATABLE(x) \
 public:                        \
  using _CreatorClass =         \
      ::ATL::CComCreator2<::ATL::CComCreator<::ATL::CComObject<x>>, ::ATL::CComCreator<::ATL::CComAggObject<x>>>;
#define DECLARE_NOT_AGGREGATABLE(x) \
 public:                            \
  using _CreatorClass =             \
      ::ATL::CComCreator2<::ATL::CComCreator<::ATL::CComObject<x>>, ::ATL::CComFailCreator<CLASS_E_NOAGGREGATION>>;
#define DECLARE_ONLY_AGGREGATABLE(x) \
 public:                             \
  using _CreatorClass = ::ATL::CComCreator2<::ATL::CComFailCreator<E_FAIL>, ::ATL::CComCreator<::ATL::CComAggObject<x>>>;

namespace ATL {

template <class T, const CLSID* pclsid = &GUID_NULL>
class CComCoClass {
 public:
  DECLARE_CLASSFACTORY()
  DECLARE_AGGREGATABLE(T)

  static const CLSID& GetObjectCLSID() { return *pclsid; }

  // Creates an instance the way the class factory would (without its aggregation check).
  template <class Q>
  static HRESULT CreateInstance(IUnknown* outer, Q** pp) {
    return T::_CreatorClass::CreateInstance(outer, InterfaceId<Q>::value, reinterpret_cast<void**>(pp));
  }
  template <class Q>
  static HRESULT CreateInstance(Q** pp) {
    return CreateInstance(nullptr, pp);
  }
};

}  // namespace ATL
