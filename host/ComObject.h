#pragma once
// The host's COM objects are frame classes (object root and COM map) whose
// IUnknown comes from HostComObject instead of CComObject: the host owns every
// object until it goes, so AddRef and Release only count (see HostObject), and
// QueryInterface is recorded and can be made to fail per interface (fault call
// "<Kind>::QueryInterface", subject the interface's name).
#include <string>

#include "host/HostObject.h"
#include "platform/atl/CComObjectRoot.h"

namespace host {

// The name of a host interface, or the IID's text for any other.
std::string InterfaceName(REFIID riid);

class ComObjectBase : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>, public HostObject {
 protected:
  ComObjectBase(HostState& host, std::string kind, bool pinned = false)
      : HostObject(host, kind, pinned), kind_(std::move(kind)) {}
  // Narrows the COM map per object: an interface the map lists but this object
  // does not offer.
  virtual bool Offers(REFIID) const { return true; }

  const std::string kind_;
};

template <class Base>
class HostComObject final : public Base {
 public:
  template <class... Args>
  explicit HostComObject(HostState& host, Args&&... args) : Base(host, std::forward<Args>(args)...) {}

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
    std::string name = InterfaceName(riid);
    this->Note(this->kind_ + "::QueryInterface", name);
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (auto hr = this->Fault(this->kind_ + "::QueryInterface", name)) return *hr;
    if (!this->Offers(riid)) return E_NOINTERFACE;
    return this->_InternalQueryInterface(riid, ppv);
  }
  // The counts include the host's own reference.
  STDMETHOD_(ULONG, AddRef)() override {
    this->NoteHandedOut();
    return Count();
  }
  STDMETHOD_(ULONG, Release)() override {
    this->host_.monitor().Released(this->id_);
    return Count();
  }

  // Hands the object out through `out` with one reference.
  template <class I>
  HRESULT HandOut(I** out) {
    AddRef();
    *out = this;
    return S_OK;
  }

 private:
  ULONG Count() const {
    int n = this->host_.monitor().References(this->id_) + 1;
    return n > 0 ? static_cast<ULONG>(n) : 0;
  }
};

}  // namespace host
