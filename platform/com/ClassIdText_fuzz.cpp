// Class-id text from outside, as tests/fuzz/FuzzText.h reads it.
// Whatever parses must print back to a text that parses to the same class id,
// and an IID parse must agree with the class-id parse on every braced text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/com/com.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "tests/fuzz/FuzzText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // ProgID look-ups read the registry: an empty private one, for the whole run.
  static testing_support::PrivateRegistry registry;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text = testing_support::FuzzWideText(data, size);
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
