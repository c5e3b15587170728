#include "platform/base/guid.h"

#include <cstdint>

namespace platform {

namespace {

constexpr std::size_t kGuidChars = 38;  // "{8-4-4-4-12}"
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The braced upper-case text into `out`, digit by digit: class ids are
// formatted for every effect node, and a format string parse per id cost more
// than the rest of the node's setup.
template <class Char>
void FormatGuid(const GUID& g, Char* out) {
  const auto hex = [&out](std::uint32_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
      out[i] = static_cast<Char>(kHexDigits[value & 0xF]);
      value >>= 4;
    }
    out += digits;
  };
  *out++ = '{';
  hex(g.Data1, 8);
  *out++ = '-';
  hex(g.Data2, 4);
  *out++ = '-';
  hex(g.Data3, 4);
  *out++ = '-';
  hex(g.Data4[0], 2);
  hex(g.Data4[1], 2);
  *out++ = '-';
  for (int i = 2; i < 8; ++i) hex(g.Data4[i], 2);
  *out = '}';
}

}  // namespace

std::string GuidToString(const GUID& g) {
  std::string text(kGuidChars, '\0');
  FormatGuid(g, text.data());
  return text;
}

std::u16string GuidToWide(const GUID& g) {
  std::u16string text(kGuidChars, u'\0');
  FormatGuid(g, text.data());
  return text;
}

}  // namespace platform
