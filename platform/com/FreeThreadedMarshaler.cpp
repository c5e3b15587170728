/*
 * Creates the free-threaded marshaler and gives its inner unknown the marshaler's own reference
 * count, kept apart from the IMarshal side, which forwards everything to the outer object.
 * CoCreateFreeThreadedMarshaler checks its out pointer, lets a test fault fail it, then returns
 * the inner unknown from Create with its one reference.
 */
#include "platform/com/FreeThreadedMarshaler.h"

#include "platform/base/fault.h"
#include "platform/com/com.h"

namespace platform::com {

// The object's count starts at 1, and that reference belongs to the inner unknown returned here.
IUnknown* FreeThreadedMarshaler::Create(IUnknown* outer) { return &(new FreeThreadedMarshaler(outer))->inner_; }

STDMETHODIMP FreeThreadedMarshaler::Inner::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown) {
    *ppv = static_cast<IUnknown*>(this);
  } else if (riid == IID_IMarshal) {
    *ppv = static_cast<IMarshal*>(&self_);
  } else {
    return E_NOINTERFACE;
  }
  // The reference is taken through the interface handed out. For IMarshal that is the outer
  // object's AddRef, not the marshaler's own count.
  static_cast<IUnknown*>(*ppv)->AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) FreeThreadedMarshaler::Inner::AddRef() { return ++self_.refs_; }

STDMETHODIMP_(ULONG) FreeThreadedMarshaler::Inner::Release() {
  // At zero the whole marshaler is deleted. outer_ is not released because it was never counted.
  ULONG left = --self_.refs_;
  if (left == 0) delete &self_;
  return left;
}

}  // namespace platform::com

HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** marshaler) {
  if (!marshaler) return E_INVALIDARG;
  *marshaler = nullptr;
  if (auto code = platform::fault::Take("CoCreateFreeThreadedMarshaler")) return *code;
  *marshaler = platform::com::FreeThreadedMarshaler::Create(outer);
  return S_OK;
}
