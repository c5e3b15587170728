#pragma once
// The free-threaded marshaler: an object aggregated by another, answering
// IMarshal for it. Nothing crosses apartments here, so IMarshal only tells a
// caller that the object may be called from any thread; every other interface
// asked of it comes from the outer object.
#include <atomic>

#include "platform/com/unknown.h"

namespace platform::com {

class FreeThreadedMarshaler final : public IMarshal {
 public:
  // Returns the inner (non-delegating) unknown with one reference. Without an
  // outer object the marshaler stands alone and its inner unknown is its identity.
  static IUnknown* Create(IUnknown* outer);

  // IMarshal: its IUnknown belongs to the outer object.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return outer_->QueryInterface(riid, ppv); }
  STDMETHODIMP_(ULONG) AddRef() override { return outer_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return outer_->Release(); }

 private:
  // The inner unknown: the only way to the marshaler's own reference count.
  class Inner final : public IUnknown {
   public:
    explicit Inner(FreeThreadedMarshaler& self) : self_(self) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

   private:
    FreeThreadedMarshaler& self_;
  };

  explicit FreeThreadedMarshaler(IUnknown* outer) : inner_(*this), outer_(outer ? outer : &inner_) {}
  ~FreeThreadedMarshaler() = default;

  Inner inner_;
  IUnknown* outer_;  // not counted: the outer object owns the marshaler
  std::atomic<ULONG> refs_{1};
};

}  // namespace platform::com
