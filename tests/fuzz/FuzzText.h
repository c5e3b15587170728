#pragma once
// Fuzz input read as UTF-16 text: each byte is one code unit, or, after a
// UTF-16 byte-order mark (FF FE), the bytes are little-endian code units (an
// odd last byte is dropped). Both forms reach every unit: the first the
// common narrow ones cheaply, the second any.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace testing_support {

inline std::u16string FuzzWideText(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    text.resize((size - 2) / 2);
    if (!text.empty()) std::memcpy(text.data(), data + 2, text.size() * 2);
  } else {
    text.assign(data, data + size);
  }
  return text;
}

}  // namespace testing_support
