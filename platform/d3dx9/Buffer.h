#pragma once
// ID3DXBuffer: bytes handed out by D3DX (the effect reader's error text).
#include <string_view>
#include <vector>

#include "platform/com/RefCounted.h"
#include "platform/d3d9/Call.h"
#include "platform/d3dx9/d3dx9.h"

namespace platform::d3dx9 {

class Buffer final : public platform::com::RefCounted<ID3DXBuffer>, public platform::d3d9::Tracked {
 public:
  // The text and a terminating NUL.
  explicit Buffer(std::string_view text) : bytes_(text.begin(), text.end()) { bytes_.push_back('\0'); }
  STDMETHODIMP_(LPVOID) GetBufferPointer() override { return bytes_.data(); }
  STDMETHODIMP_(DWORD) GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

 private:
  std::vector<char> bytes_;
};

}  // namespace platform::d3dx9
