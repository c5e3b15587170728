#pragma once
// The COM objects the layer itself provides (editing-timeline nodes, property
// setter, media detector, XML document ...). They live in the platform library,
// outside any module, so no module lock count is kept: an object lives exactly
// as long as its references.
//
//   class PropertySetter : public platform::com::LayerObject<IPropertySetter> { ... };
//   return platform::com::CreateLayerObject<PropertySetter>(outer, riid, ppv);
//
// On top of RefCounted: an object whose interfaces depend on its state (a
// timeline node answers IAMTimelineSrc only when it is a source) narrows them by
// overriding Offers, and a test can make a query fail with the fault rule
// "QueryInterface" whose subject is the interface id's braced text.
#include <new>
#include <utility>

#include "platform/base/fault.h"
#include "platform/com/ComRef.h"
#include "platform/com/RefCounted.h"

namespace platform::com {

template <class First, class... Rest>
class LayerObject : public RefCounted<First, Rest...> {
  using Base = RefCounted<First, Rest...>;

 public:
  LayerObject(const LayerObject&) = delete;
  LayerObject& operator=(const LayerObject&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) return Base::QueryInterface(riid, ppv);
    if (!Offers(riid)) return E_NOINTERFACE;
    HRESULT hr = Base::QueryInterface(riid, ppv);
    if (hr != S_OK) return hr;
    if (!platform::fault::Armed("QueryInterface")) return S_OK;
    if (auto code = platform::fault::Take("QueryInterface", GuidToString(riid))) {
      static_cast<IUnknown*>(*ppv)->Release();
      *ppv = nullptr;
      return *code;
    }
    return S_OK;
  }

 protected:
  LayerObject() = default;

  // Whether the object answers `riid` now (only asked for interfaces in its list).
  virtual bool Offers(REFIID) const { return true; }
};

// A new object; the holder owns its first reference.
template <class T, class... Args>
ComRef<T> MakeLayerObject(Args&&... args) {
  return ComRef<T>::Adopt(new T(std::forward<Args>(args)...));
}

// The body of a class factory's CreateInstance for a layer object that does
// not aggregate.
template <class T, class... Args>
HRESULT CreateLayerObject(IUnknown* outer, REFIID riid, void** ppv, Args&&... args) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  try {
    return MakeLayerObject<T>(std::forward<Args>(args)...)->QueryInterface(riid, ppv);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace platform::com
