#pragma once
// IUnknown for the host's COM objects. QueryInterface answers what the object's
// FindInterface offers and can be made to fail per interface (fault call
// "<Kind>::QueryInterface", subject the interface's name); AddRef and Release
// only count (see HostObject).
#include <string>

#include "host/HostObject.h"
#include "platform/com/unknown.h"

namespace host {

// The name of a host interface, or the IID's text for any other.
std::string InterfaceName(REFIID riid);

template <class... Interfaces>
class ComObject : public HostObject, public Interfaces... {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    std::string name = InterfaceName(riid);
    Note(kind_ + "::QueryInterface", name);
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (auto hr = Fault(kind_ + "::QueryInterface", name)) return *hr;
    void* found = FindInterface(riid);
    if (!found) return E_NOINTERFACE;
    NoteHandedOut();
    *ppv = found;
    return S_OK;
  }
  // The counts include the host's own reference.
  STDMETHODIMP_(ULONG) AddRef() override {
    NoteHandedOut();
    return Count();
  }
  STDMETHODIMP_(ULONG) Release() override {
    host_.monitor().Released(id_);
    return Count();
  }

  // Hands the object out through `out` with one reference.
  template <class I>
  HRESULT HandOut(I** out) {
    NoteHandedOut();
    *out = this;
    return S_OK;
  }

 protected:
  ComObject(HostState& host, std::string kind, bool pinned = false)
      : HostObject(host, kind, pinned), kind_(std::move(kind)) {}
  virtual void* FindInterface(REFIID riid) = 0;

  const std::string kind_;

 private:
  ULONG Count() const {
    int n = host_.monitor().References(id_) + 1;
    return n > 0 ? static_cast<ULONG>(n) : 0;
  }
};

}  // namespace host
