#pragma once
// The most derived classes that give a frame class its IUnknown:
//  - CComObject<T>: a standalone object; holds one module lock while it lives.
//  - CComObjectCached<T>: a class factory kept by the module; only references
//    beyond the module's own hold a module lock.
//  - CComContainedObject<T>: T inside an aggregate; its IUnknown is the outer's.
//  - CComAggObject<T>: the inner (non-delegating) unknown of an aggregated T.
#include "platform/atl/CComCreator.h"
#include "platform/atl/CComModule.h"

namespace ATL {

template <class Base>
class CComObject final : public Base {
 public:
  explicit CComObject(void* = nullptr) { AtlModuleLock(); }
  ~CComObject() {
    this->m_dwRef = 1;  // FinalRelease may hand out and release references
    this->FinalRelease();
    AtlModuleUnlock();
  }

  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override {
    ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override { return this->_InternalQueryInterface(iid, ppv); }
  template <class Q>
  HRESULT QueryInterface(Q** pp) {
    return QueryInterface(InterfaceId<Q>::value, reinterpret_cast<void**>(pp));
  }

  // Creates an object with a reference count of 0 (the caller adds the first).
  static HRESULT WINAPI CreateInstance(CComObject** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    CComObject* object = nullptr;
    HRESULT hr = detail::NewObject(object, nullptr);
    if (FAILED(hr)) return hr;
    hr = detail::FinalConstructObject(object, nullptr);
    if (FAILED(hr)) {
      delete object;
      return hr;
    }
    *pp = object;
    return hr;
  }
};

template <class Base>
class CComObjectCached final : public Base {
 public:
  explicit CComObjectCached(void* = nullptr) {}
  ~CComObjectCached() {
    this->m_dwRef = 1;
    this->FinalRelease();
  }

  // The module's own reference is the first; a second one means a client holds
  // the object and so the module.
  STDMETHOD_(ULONG, AddRef)() override {
    ULONG count = this->InternalAddRef();
    if (count == 2) AtlModuleLock();
    return count;
  }
  STDMETHOD_(ULONG, Release)() override {
    ULONG count = this->InternalRelease();
    if (count == 0)
      delete this;
    else if (count == 1)
      AtlModuleUnlock();
    return count;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override { return this->_InternalQueryInterface(iid, ppv); }
};

template <class Base>
class CComContainedObject : public Base {
 public:
  explicit CComContainedObject(void* outer) { this->m_pOuterUnknown = static_cast<IUnknown*>(outer); }

  STDMETHOD_(ULONG, AddRef)() override { return this->OuterAddRef(); }
  STDMETHOD_(ULONG, Release)() override { return this->OuterRelease(); }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override { return this->OuterQueryInterface(iid, ppv); }
  // Overrides only when Base declares DECLARE_GET_CONTROLLING_UNKNOWN, so it
  // cannot be marked override.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  IUnknown* GetControllingUnknown() { return this->m_pOuterUnknown; }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
};

template <class Contained>
class CComAggObject final : public IUnknown, public CComObjectRootEx<typename Contained::_ThreadModel> {
 public:
  explicit CComAggObject(void* outer) : m_contained(outer) { AtlModuleLock(); }
  ~CComAggObject() {
    this->m_dwRef = 1;
    FinalRelease();
    AtlModuleUnlock();
  }

  HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }
  void FinalRelease() { m_contained.FinalRelease(); }

  // The non-delegating unknown, held only by the outer object: IUnknown is this
  // object itself, every other interface is the contained object's.
  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override {
    ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (iid == IID_IUnknown) {
      AddRef();
      *ppv = static_cast<IUnknown*>(this);
      return S_OK;
    }
    return m_contained._InternalQueryInterface(iid, ppv);
  }

  CComContainedObject<Contained> m_contained;
};

}  // namespace ATL
