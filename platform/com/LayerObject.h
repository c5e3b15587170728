#pragma once
// Reference counting and QueryInterface for the COM objects the layer itself
// provides (editing-timeline nodes, property setter, media detector, XML
// document ...). They live in the platform library, outside any module, so no
// module lock count is kept: an object lives exactly as long as its references.
//
//   class PropertySetter : public platform::com::LayerObject<IPropertySetter> { ... };
//   return platform::com::CreateLayerObject<PropertySetter>(riid, ppv);
//
// The first interface is the object's identity (its IUnknown). An object whose
// interfaces depend on its state (a timeline node answers IAMTimelineSrc only
// when it is a source) narrows them by overriding Offers.
//
// A test can make a query fail: platform::fault rule "QueryInterface" with the
// interface id's braced text as subject (the rule's code is returned).
#include <atomic>
#include <new>
#include <utility>

#include "platform/base/fault.h"
#include "platform/com/ComPtr.h"

namespace platform::com {

template <class First, class... Rest>
class LayerObject : public First, public Rest... {
 public:
  LayerObject(const LayerObject&) = delete;
  LayerObject& operator=(const LayerObject&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    void* found = nullptr;
    if (riid == IID_IUnknown) {
      found = Identity();
    } else if (Offers(riid)) {
      found = Find<First, Rest...>(riid);
    }
    if (!found) return E_NOINTERFACE;
    if (riid != IID_IUnknown) {
      if (auto code = platform::fault::Take("QueryInterface", GuidToString(riid))) return *code;
    }
    AddRef();
    *ppv = found;
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  LayerObject() = default;
  virtual ~LayerObject() = default;

  // Whether the object answers `riid` now (only asked for interfaces in its list).
  virtual bool Offers(REFIID) const { return true; }
  IUnknown* Identity() { return static_cast<First*>(this); }

 private:
  template <class I, class... More>
  void* Find(REFIID riid) {
    if (riid == InterfaceId<I>::value) return static_cast<I*>(this);
    if constexpr (sizeof...(More) > 0) return Find<More...>(riid);
    return nullptr;
  }

  std::atomic<ULONG> refs_{0};
};

// A new object holding its first reference.
template <class T, class... Args>
ComPtr<T> MakeLayerObject(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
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
