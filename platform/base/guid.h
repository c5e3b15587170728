#pragma once
// GUIDs, their text forms and constant GUIDs written as registry-format text.
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/types.h"

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using CATID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFCATID = const CATID&;

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

// Orders GUIDs byte-wise so they can key maps.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

namespace platform {

namespace detail {
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
template <class Char>
constexpr bool ParseHex(const Char* s, int digits, std::uint64_t& out) {
  out = 0;
  for (int i = 0; i < digits; ++i) {
    int d = (s[i] >= 0 && s[i] < 128) ? HexDigit(static_cast<char>(s[i])) : -1;
    if (d < 0) return false;
    out = out * 16 + static_cast<std::uint64_t>(d);
  }
  return true;
}
}  // namespace detail

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces required, hex digits in
// either case). Returns false and leaves `out` zeroed on any other text.
template <class Char>
constexpr bool ParseGuid(std::basic_string_view<Char> text, GUID& out) {
  out = GUID{};
  if (text.size() != 38 || text[0] != '{' || text[37] != '}') return false;
  const Char* s = text.data() + 1;
  if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
  std::uint64_t v = 0;
  GUID g{};
  if (!detail::ParseHex(s, 8, v)) return false;
  g.Data1 = static_cast<std::uint32_t>(v);
  if (!detail::ParseHex(s + 9, 4, v)) return false;
  g.Data2 = static_cast<std::uint16_t>(v);
  if (!detail::ParseHex(s + 14, 4, v)) return false;
  g.Data3 = static_cast<std::uint16_t>(v);
  const int offsets[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!detail::ParseHex(s + offsets[i], 2, v)) return false;
    g.Data4[i] = static_cast<std::uint8_t>(v);
  }
  out = g;
  return true;
}

// A GUID constant from its registry-format text; a malformed text fails to compile.
consteval GUID Guid(const char* text) {
  std::string_view sv(text);
  GUID g{};
  if (!ParseGuid(sv, g)) throw "malformed GUID text";
  return g;
}

// Upper-case braced text, as StringFromGUID2 writes it.
ZORAL_API std::string GuidToString(const GUID& g);
ZORAL_API std::u16string GuidToWide(const GUID& g);

}  // namespace platform

// Ties an interface type to its IID, standing in for the compiler's __uuidof.
template <class I>
struct InterfaceId;

#define ZORAL_DEFINE_IID(Interface, text)                  \
  inline constexpr IID IID_##Interface = platform::Guid(text); \
  template <>                                              \
  struct InterfaceId<Interface> {                          \
    static constexpr const IID& value = IID_##Interface;   \
  }

#define IID_PPV_ARGS(pp) InterfaceId<std::remove_pointer_t<std::remove_reference_t<decltype(*(pp))>>>::value, reinterpret_cast<void**>(pp)
