// The Reg* entry points. The W forms pass UTF-16 through; the A forms convert
// names and string data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) from and to the
// ANSI code page, so the sizes they report are those of the ANSI text.
#include <algorithm>
#include <bit>

#include "platform/registry/RegistryCalls.h"
#include "platform/registry/RegistryFile.h"
#include "platform/registry/registry.h"
#include "platform/win32/codepage.h"

namespace platform::registry {
namespace {

// Value bytes are handed to callers as they are stored, so a REG_DWORD or REG_QWORD that a caller
// reads as a native integer is only right on a little-endian host.
static_assert(std::endian::native == std::endian::little, "registry data is stored little-endian");

// Only these three types hold UTF-16 text that the A forms convert; data of every other type
// passes through as raw bytes.
bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

struct WideForm {
  using Char = WCHAR;
  static std::u16string Name(std::u16string_view name) { return std::u16string(name); }
  static std::vector<BYTE> Data(const Value& value) { return value.data; }
  // A null name means the default value, which is stored under the empty name; exactly `bytes`
  // bytes are taken from `data`.
  static Value Stored(LPCWSTR name, DWORD type, const BYTE* data, DWORD bytes) {
    return {name ? name : u"", type, std::vector<BYTE>(data, data + bytes)};
  }
};

struct AnsiForm {
  using Char = char;
  static std::string Name(std::u16string_view name) { return ToNarrow(name, CP_ACP); }
  // The size reported to an A caller is the length of the converted narrow text, not of the stored
  // UTF-16.
  static std::vector<BYTE> Data(const Value& value) {
    if (!IsText(value.type)) return value.data;
    std::string text = ToNarrow(UnitsOfBytes(value.data), CP_ACP);
    return {text.begin(), text.end()};
  }
  static Value Stored(LPCWSTR name, DWORD type, const BYTE* data, DWORD bytes) {
    // The view covers all `bytes` bytes, embedded NULs included, not just the text up to the first
    // NUL.
    std::string_view text(reinterpret_cast<const char*>(data), bytes);
    if (!IsText(type)) return WideForm::Stored(name, type, data, bytes);
    // A single string is kept up to its first NUL, and always stored with one.
    std::u16string wide;
    if (type == REG_MULTI_SZ) {
      wide = ToWide(text, CP_ACP);
    } else {
      // For example, REG_SZ "ab\0junk" of 7 bytes is cut to "ab" and stored as u"ab\0", 6 bytes; a
      // REG_MULTI_SZ is converted whole and given no extra NUL.
      wide = ToWide(text.substr(0, text.find('\0')), CP_ACP);
      wide.push_back(u'\0');
    }
    return {name ? name : u"", type, BytesOfUnits(wide)};
  }
};

// A narrow text argument as UTF-16; null stays null.
class WideArg {
 public:
  explicit WideArg(LPCSTR text) : null_(!text), wide_(text ? ToWide(text, CP_ACP) : std::u16string()) {}
  OptionalText get() const { return null_ ? nullptr : wide_.c_str(); }

 private:
  // This keeps a null argument apart from an empty string, because both convert to the same empty
  // u16string.
  bool null_;
  std::u16string wide_;
};

template <class Form>
LONG QueryValueEx(std::string_view call, HKEY key, OptionalText name, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* bytes) {
  Value value;
  // A failed lookup is reported before a non-null `reserved` is checked, so a missing value wins
  // over that parameter error.
  if (LONG rc = QueryValue(call, key, name, value); rc != ERROR_SUCCESS) return rc;
  if (reserved) return ERROR_INVALID_PARAMETER;
  if (type) *type = value.type;
  // CopyData handles the caller's buffer and the in/out byte count for every size the form
  // reports.
  return CopyData(Form::Data(value), data, bytes);
}

template <class Form>
LONG SetValueEx(std::string_view call, HKEY key, OptionalText name, DWORD type, const BYTE* data, DWORD bytes) {
  // Null data is refused only with a nonzero size; null data with zero bytes stores an empty
  // value.
  if (!data && bytes) return ERROR_INVALID_PARAMETER;
  return SetValue(call, key, Form::Stored(name, type, data, bytes));
}

template <class Form, class Char = typename Form::Char>
LONG EnumKeyEx(std::string_view call, HKEY key, DWORD index, Char* name, DWORD* chars, DWORD* reserved, Char* cls,
               DWORD* clsChars, FILETIME* lastWrite) {
  std::u16string subkey;
  const LONG found = SubkeyName(call, key, index, subkey);
  // Errors other than the end of the list come first, then `reserved`, then the end of the list,
  // so a non-null `reserved` past the last subkey gets ERROR_INVALID_PARAMETER.
  if (found != ERROR_SUCCESS && found != ERROR_NO_MORE_ITEMS) return found;
  if (reserved) return ERROR_INVALID_PARAMETER;
  if (found != ERROR_SUCCESS) return found;
  auto text = Form::Name(subkey);
  // The name is converted to the form's characters before copying, so an A caller's `chars` counts
  // ANSI characters.
  if (LONG rc = CopyName<Char>(text, name, chars); rc != ERROR_SUCCESS) return rc;
  // Keys have no class, and no write times are kept.
  if (cls)
    if (LONG rc = CopyName<Char>({}, cls, clsChars); rc != ERROR_SUCCESS) return rc;
  // Reported as a zeroed FILETIME.
  if (lastWrite) *lastWrite = FILETIME{};
  return ERROR_SUCCESS;
}

template <class Form, class Char = typename Form::Char>
LONG EnumValue(std::string_view call, HKEY key, DWORD index, Char* name, DWORD* chars, DWORD* reserved,
               DWORD* type, BYTE* data, DWORD* bytes) {
  KeyListing listing;
  // Each call lists the whole key, which needs KEY_QUERY_VALUE, and indexes into the values in the
  // order ListKey gives them.
  if (LONG rc = ListKey(call, key, KEY_QUERY_VALUE, listing); rc != ERROR_SUCCESS) return rc;
  if (reserved) return ERROR_INVALID_PARAMETER;
  // An index at or past the number of values ends the enumeration.
  if (index >= listing.values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& value = listing.values[index];
  auto text = Form::Name(value.name);
  if (LONG rc = CopyName<Char>(text, name, chars); rc != ERROR_SUCCESS) return rc;
  if (type) *type = value.type;
  return CopyData(Form::Data(value), data, bytes);
}

}  // namespace
}  // namespace platform::registry

using namespace platform::registry;

// The options argument is ignored, and the converted subkey name lives until OpenKey returns.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM sam, HKEY* result) {
  return OpenKey("RegOpenKeyExA", key, WideArg(subKey).get(), sam, result);
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM sam, HKEY* result) {
  return OpenKey("RegOpenKeyExW", key, subKey, sam, result);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR cls, DWORD options, REGSAM sam, SECURITY_ATTRIBUTES*,
                     HKEY* result, DWORD* disposition) {
  // A null class is passed on as an empty class, and a given class is converted from the ANSI code
  // page.
  return CreateKey("RegCreateKeyExA", key, WideArg(subKey).get(), cls ? platform::ToWide(cls, CP_ACP) : u"",
                   options, sam, result, disposition);
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR cls, DWORD options, REGSAM sam, SECURITY_ATTRIBUTES*,
                     HKEY* result, DWORD* disposition) {
  return CreateKey("RegCreateKeyExW", key, subKey, cls ? cls : u"", options, sam, result, disposition);
}

LONG RegCloseKey(HKEY key) { return CloseKey(key); }

LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* bytes) {
  return QueryValueEx<AnsiForm>("RegQueryValueExA", key, WideArg(name).get(), reserved, type, data, bytes);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* bytes) {
  return QueryValueEx<WideForm>("RegQueryValueExW", key, name, reserved, type, data, bytes);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD bytes) {
  return SetValueEx<AnsiForm>("RegSetValueExA", key, WideArg(name).get(), type, data, bytes);
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD bytes) {
  return SetValueEx<WideForm>("RegSetValueExW", key, name, type, data, bytes);
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) { return DeleteKey("RegDeleteKeyA", key, WideArg(subKey).get()); }
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return DeleteKey("RegDeleteKeyW", key, subKey); }
LONG RegDeleteTreeA(HKEY key, LPCSTR subKey) { return DeleteTree("RegDeleteTreeA", key, WideArg(subKey).get()); }
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) { return DeleteTree("RegDeleteTreeW", key, subKey); }
LONG RegDeleteValueA(HKEY key, LPCSTR name) { return DeleteValue("RegDeleteValueA", key, WideArg(name).get()); }
LONG RegDeleteValueW(HKEY key, LPCWSTR name) { return DeleteValue("RegDeleteValueW", key, name); }

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* chars, DWORD* reserved, LPSTR cls, DWORD* clsChars,
                   FILETIME* lastWrite) {
  return EnumKeyEx<AnsiForm>("RegEnumKeyExA", key, index, name, chars, reserved, cls, clsChars, lastWrite);
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* chars, DWORD* reserved, LPWSTR cls, DWORD* clsChars,
                   FILETIME* lastWrite) {
  return EnumKeyEx<WideForm>("RegEnumKeyExW", key, index, name, chars, reserved, cls, clsChars, lastWrite);
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* chars, DWORD* reserved, DWORD* type, BYTE* data,
                   DWORD* bytes) {
  return EnumValue<AnsiForm>("RegEnumValueA", key, index, name, chars, reserved, type, data, bytes);
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* chars, DWORD* reserved, DWORD* type, BYTE* data,
                   DWORD* bytes) {
  return EnumValue<WideForm>("RegEnumValueW", key, index, name, chars, reserved, type, data, bytes);
}

LONG RegQueryInfoKeyA(HKEY key, LPSTR cls, DWORD* clsChars, DWORD* reserved, DWORD* subKeys, DWORD* maxSubKeyLen,
                      DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                      DWORD* securityDescriptor, FILETIME* lastWrite) {
  KeyListing listing;
  if (LONG rc = ListKey("RegQueryInfoKeyA", key, KEY_QUERY_VALUE, listing); rc != ERROR_SUCCESS) return rc;
  if (reserved) return ERROR_INVALID_PARAMETER;
  if (cls)
    if (LONG rc = CopyName<char>({}, cls, clsChars); rc != ERROR_SUCCESS) return rc;
  // Returns the largest size among the items, or 0 for an empty list.
  auto longest = [](const auto& items, auto size) {
    std::size_t most = 0;
    for (const auto& item : items) most = std::max(most, size(item));
    return static_cast<DWORD>(most);
  };
  if (subKeys) *subKeys = static_cast<DWORD>(listing.subkeys.size());
  if (maxSubKeyLen)
    *maxSubKeyLen = longest(listing.subkeys, [](const std::u16string& n) { return AnsiForm::Name(n).size(); });
  // No classes or security descriptors are kept, so their sizes are reported as zero.
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = static_cast<DWORD>(listing.values.size());
  if (maxValueNameLen)
    *maxValueNameLen = longest(listing.values, [](const Value& v) { return AnsiForm::Name(v.name).size(); });
  if (maxValueLen) *maxValueLen = longest(listing.values, [](const Value& v) { return AnsiForm::Data(v).size(); });
  if (securityDescriptor) *securityDescriptor = 0;
  if (lastWrite) *lastWrite = FILETIME{};
  return ERROR_SUCCESS;
}

namespace platform::registry {

// Forwards to the single RegistryFile instance, which CurrentFile also reads from.
void UseFile(const std::string& path) { RegistryFile::Instance().UseFile(path); }
std::string CurrentFile() { return RegistryFile::Instance().Path(); }

}  // namespace platform::registry
