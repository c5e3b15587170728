#pragma once
// The root every COM class of the frame derives from: its reference count, its
// outer unknown when it is aggregated, its lock, and the construction hooks that
// the creators call (FinalConstruct after the constructor, FinalRelease before
// the destructor).
#include "platform/atl/CategoryMap.h"
#include "platform/atl/ComMap.h"
#include "platform/atl/ThreadModel.h"

namespace ATL {

class CComObjectRootBase {
 public:
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}
  // DECLARE_PROTECT_FINAL_CONSTRUCT makes these hold a reference during FinalConstruct.
  void InternalFinalConstructAddRef() {}
  void InternalFinalConstructRelease() {}
  // Receives the creator's argument (the class factory takes its creation function).
  void SetVoid(void*) {}
  static const _ATL_CATMAP_ENTRY* GetCategoryMap() { return nullptr; }

  ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
  ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
  HRESULT OuterQueryInterface(REFIID iid, void** ppv) { return m_pOuterUnknown->QueryInterface(iid, ppv); }

  LONG m_dwRef = 0;
  IUnknown* m_pOuterUnknown = nullptr;  // the controlling unknown when aggregated
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
 public:
  using _ThreadModel = ThreadModel;

  ULONG InternalAddRef() { return static_cast<ULONG>(ThreadModel::Increment(&m_dwRef)); }
  ULONG InternalRelease() { return static_cast<ULONG>(ThreadModel::Decrement(&m_dwRef)); }
  void Lock() { m_critsec.Lock(); }
  void Unlock() { m_critsec.Unlock(); }

  // Holds the object's lock for a scope.
  class ObjectLock {
   public:
    explicit ObjectLock(CComObjectRootEx* object) : object_(object) { object_->Lock(); }
    ~ObjectLock() { object_->Unlock(); }
    ObjectLock(const ObjectLock&) = delete;
    ObjectLock& operator=(const ObjectLock&) = delete;

   private:
    CComObjectRootEx* object_;
  };

 private:
  typename ThreadModel::AutoCriticalSection m_critsec;
};

using CComObjectRoot = CComObjectRootEx<CComObjectThreadModel>;

}  // namespace ATL

// Keeps the object alive while FinalConstruct hands its IUnknown to others (for
// example when it aggregates the free-threaded marshaler), whose AddRef/Release
// pair would otherwise bring the count back to zero and destroy it.
#define DECLARE_PROTECT_FINAL_CONSTRUCT()                    \
  void InternalFinalConstructAddRef() { InternalAddRef(); }  \
  void InternalFinalConstructRelease() { InternalRelease(); }

// The unknown that controls the object: its own IUnknown, or the outer object's
// when it is aggregated (CComContainedObject overrides this).
#define DECLARE_GET_CONTROLLING_UNKNOWN() \
 public:                                  \
  virtual IUnknown* GetControllingUnknown() { return GetUnknown(); }
