/*
 * Implements ProofWidget's methods. FinalConstruct aggregates the free-threaded marshaler under
 * the controlling unknown, and FinalRelease drops it. Add, get_Total and Describe work on the
 * object's fields under its object lock.
 */
#include "tests/proofmodule/ProofWidget.h"

#include <sstream>

HRESULT ProofWidget::FinalConstruct() {
  return CoCreateFreeThreadedMarshaler(GetControllingUnknown(), &marshaler_);
}

void ProofWidget::FinalRelease() { marshaler_.Release(); }

STDMETHODIMP ProofWidget::Add(LONG amount) {
  ObjectLock lock(this);
  total_ += amount;
  return S_OK;
}

STDMETHODIMP ProofWidget::get_Total(LONG* total) {
  if (!total) return E_POINTER;
  ObjectLock lock(this);
  *total = total_;
  return S_OK;
}

STDMETHODIMP ProofWidget::Describe(BSTR* text) {
  if (!text) return E_POINTER;
  ObjectLock lock(this);
  std::ostringstream out;
  out << "Speed=" << speed_ << ";Count=" << count_ << ";Ratio=" << ratio_ << ";Label=";
  CComBSTR description(out.str().c_str());
  description.Append(label_);
  description.Append(enabled_ ? ";Enabled=1" : ";Enabled=0");
  *text = description.Detach();
  // Detach hands the string to the caller. A null result is reported as out of memory.
  return *text ? S_OK : E_OUTOFMEMORY;
}
