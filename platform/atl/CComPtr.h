#pragma once
// Owning interface pointers. CComPtr<T> holds one reference; CComQIPtr<T> also
// asks for T (QueryInterface) when it is given a pointer to another interface.
#include <cassert>
#include <type_traits>
#include <memory>
#include <utility>

#include "platform/com/com.h"

namespace ATL {

template <class T>
class CComPtr {
 public:
  CComPtr() = default;
  CComPtr(T* other) : p(other) {  // converts like the raw pointer it wraps
    if (p) p->AddRef();
  }
  CComPtr(const CComPtr& other) : CComPtr(other.p) {}
  CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  ~CComPtr() { Release(); }

  // The new pointer gains its reference before the old one loses its own, so
  // assigning a pointer to the object it already holds never destroys it.
  T* operator=(T* other) {
    if (other) other->AddRef();
    T* old = std::exchange(p, other);
    if (old) old->Release();
    return p;
  }
  T* operator=(const CComPtr& other) { return *this = other.p; }
  T* operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) {
      Release();
      p = std::exchange(other.p, nullptr);
    }
    return p;
  }

  operator T*() const { return p; }
  T& operator*() const { return *p; }
  T* operator->() const {
    assert(p && "CComPtr: call through a null pointer");
    return p;
  }
  // For out parameters: the pointer must be empty, or its reference would leak.
  T** operator&() {
    assert(!p && "CComPtr: address taken of a pointer that holds an object");
    return &p;
  }
  bool operator!() const { return p == nullptr; }
  bool operator==(T* other) const { return p == other; }
  bool operator<(T* other) const { return p < other; }

  void Release() {
    if (T* old = std::exchange(p, nullptr)) old->Release();
  }
  // Takes over a reference the caller owns.
  void Attach(T* other) {
    T* old = std::exchange(p, other);
    if (old) old->Release();
  }
  // Hands the reference to the caller.
  T* Detach() { return std::exchange(p, nullptr); }
  HRESULT CopyTo(T** out) const {
    if (!out) return E_POINTER;
    *out = p;
    if (p) p->AddRef();
    return S_OK;
  }
  template <class Q>
  HRESULT QueryInterface(Q** out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!p) return E_POINTER;
    return p->QueryInterface(InterfaceId<Q>::value, reinterpret_cast<void**>(out));
  }
  // True when both pointers reach the same COM object (compared by IUnknown).
  bool IsEqualObject(IUnknown* other) const {
    if (!p || !other) return p == nullptr && other == nullptr;
    CComPtr<IUnknown> mine, theirs;
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mine));
    other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs));
    return mine.p == theirs.p;
  }
  HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
    assert(!p && "CComPtr: CoCreateInstance into a pointer that holds an object");
    return ::CoCreateInstance(clsid, outer, context, InterfaceId<T>::value, reinterpret_cast<void**>(&p));
  }

  T* p = nullptr;
};

template <class T, const IID* piid = &InterfaceId<T>::value>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() = default;
  CComQIPtr(T* other) requires(!std::is_same_v<T, IUnknown>) : CComPtr<T>(other) {}
  CComQIPtr(IUnknown* other) { Query(other); }
  CComQIPtr(const CComQIPtr& other) : CComPtr<T>(other.p) {}

  T* operator=(T* other) requires(!std::is_same_v<T, IUnknown>) { return CComPtr<T>::operator=(other); }
  T* operator=(IUnknown* other) {
    T* old = std::exchange(this->p, nullptr);
    Query(other);
    if (old) old->Release();
    return this->p;
  }
  T* operator=(const CComQIPtr& other) { return CComPtr<T>::operator=(other.p); }

 private:
  void Query(IUnknown* other) {
    if (other) other->QueryInterface(*piid, reinterpret_cast<void**>(&this->p));
  }
};

}  // namespace ATL
