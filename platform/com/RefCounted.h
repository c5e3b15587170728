#pragma once
// IUnknown for the layer's own heap objects: a thread-safe reference count,
// deletion at the last Release, and QueryInterface for IUnknown and each of the
// listed interfaces (the first one gives the object's IUnknown).
#include <atomic>

#include "platform/com/unknown.h"

namespace platform::com {

template <class First, class... Others>
class RefCounted : public First, public Others... {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == InterfaceId<First>::value)
      *ppv = static_cast<First*>(this);
    else
      (void)((riid == InterfaceId<Others>::value && (*ppv = static_cast<Others*>(this))) || ...);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace platform::com
