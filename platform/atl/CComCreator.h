#pragma once
// Creators: the functions an object map and a class factory use to make an
// object. A creator constructs the object, runs its FinalConstruct and asks it
// for the requested interface; on any failure the object is destroyed and the
// failure returned. Exceptions never leave a creator: running out of memory is
// E_OUTOFMEMORY and anything else E_UNEXPECTED.
#include <new>

#include "platform/atl/CComObjectRoot.h"

namespace ATL {

namespace detail {

template <class F>
HRESULT CallGuarded(F&& call) noexcept {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

template <class T>
HRESULT NewObject(T*& object, void* pv) {
  return CallGuarded([&] {
    object = new T(pv);
    return S_OK;
  });
}

// FinalConstruct with the class's own protection around it (DECLARE_PROTECT_FINAL_CONSTRUCT).
template <class T>
HRESULT FinalConstructObject(T* object, void* pv) {
  object->SetVoid(pv);
  object->InternalFinalConstructAddRef();
  HRESULT hr = CallGuarded([&] { return object->FinalConstruct(); });
  object->InternalFinalConstructRelease();
  return hr;
}

}  // namespace detail

// `pv` is the outer unknown for objects (null when not aggregated).
template <class T>
class CComCreator {
 public:
  static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    T* object = nullptr;
    HRESULT hr = detail::NewObject(object, pv);
    if (FAILED(hr)) return hr;
    hr = detail::FinalConstructObject(object, pv);
    if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, ppv);
    if (FAILED(hr)) delete object;
    return hr;
  }
};

// Always fails with `hr`: the creator of a way of creating that the class refuses.
template <HRESULT hr>
class CComFailCreator {
 public:
  static HRESULT WINAPI CreateInstance(void*, REFIID, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return hr;
  }
};

// Standalone creator without an outer unknown, aggregated creator with one.
template <class Standalone, class Aggregated>
class CComCreator2 {
 public:
  static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, void** ppv) {
    return pv ? Aggregated::CreateInstance(pv, riid, ppv) : Standalone::CreateInstance(pv, riid, ppv);
  }
};

}  // namespace ATL
