// Class-id text from outside: each byte is one code unit, or, after a UTF-16
// byte-order mark (FF FE), the bytes are little-endian code units.
// Whatever parses must print back to a text that parses to the same class id,
// and an IID parse must agree with the class-id parse on every braced text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/com.h"
#include "platform/registry/testing/PrivateRegistry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // ProgID look-ups read the registry: an empty private one, for the whole run.
  static testing_support::PrivateRegistry registry;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    text.resize((size - 2) / 2);
    if (!text.empty()) std::memcpy(text.data(), data + 2, text.size() * 2);
  } else {
    text.assign(data, data + size);
  }
  text = text.c_str();  // the call reads up to the first NUL, as a C string

  CLSID clsid{};
  if (CLSIDFromString(text.c_str(), &clsid) != S_OK) return 0;

  OLECHAR printed[39];
  if (StringFromGUID2(clsid, printed, 39) != 39) std::abort();
  CLSID again{};
  if (CLSIDFromString(printed, &again) != S_OK || again != clsid) std::abort();

  // With an empty registry only a braced class-id text parses, and then it is
  // an interface id too.
  IID iid{};
  if (IIDFromString(text.c_str(), &iid) != S_OK || iid != clsid) std::abort();
  return 0;
}
