#pragma once
// GPUFault: what a failing Direct3D, D3DX, window or GDI+ step throws inside a
// renderer operation. Every operation catches it at its own boundary and
// answers the HRESULT it carries.
#include <exception>
#include <new>

#include "platform/base/hresult.h"

class GPUFault : public std::exception {
 public:
  explicit GPUFault(HRESULT hr) : hr_(hr) {}
  HRESULT Result() const { return hr_; }
  const char* what() const noexcept override { return "GPU fault"; }

 private:
  HRESULT hr_;
};

// Throws the step's own failure.
inline void ThrowIfFailed(HRESULT hr) {
  if (FAILED(hr)) throw GPUFault(hr);
}
// Throws `thrown` in place of the step's failure.
inline void ThrowIfFailed(HRESULT hr, HRESULT thrown) {
  if (FAILED(hr)) throw GPUFault(thrown);
}

// The boundary of an operation: its steps' fault as the result, and running
// out of memory as E_OUTOFMEMORY.
template <class Steps>
HRESULT GuardedOperation(Steps&& steps) {
  try {
    return steps();
  } catch (const GPUFault& fault) {
    return fault.Result();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
