#pragma once
// Reads the default text value of a key under HKEY_CLASSES_ROOT, in either the
// ANSI (char) or the UTF-16 (char16_t) form of the registry calls.
#include <cstring>
#include <optional>
#include <string>

#include "platform/registry/registry.h"

namespace platform::com {

namespace detail {
inline LONG OpenKey(const char* name, HKEY* key) {
  return RegOpenKeyExA(HKEY_CLASSES_ROOT, name, 0, KEY_QUERY_VALUE, key);
}
inline LONG OpenKey(const char16_t* name, HKEY* key) {
  return RegOpenKeyExW(HKEY_CLASSES_ROOT, name, 0, KEY_QUERY_VALUE, key);
}
inline LONG QueryDefault(HKEY key, const char*, DWORD* type, BYTE* data, DWORD* bytes) {
  return RegQueryValueExA(key, nullptr, nullptr, type, data, bytes);
}
inline LONG QueryDefault(HKEY key, const char16_t*, DWORD* type, BYTE* data, DWORD* bytes) {
  return RegQueryValueExW(key, nullptr, nullptr, type, data, bytes);
}
}  // namespace detail

// Nothing when the key is missing or its default value is not a non-empty text.
template <class Char>
std::optional<std::basic_string<Char>> ClassesRootDefault(const std::basic_string<Char>& keyName) {
  platform::registry::ScopedKey key;
  if (detail::OpenKey(keyName.c_str(), key.out()) != ERROR_SUCCESS) return std::nullopt;
  const Char* tag = nullptr;
  DWORD type = 0, bytes = 0;
  std::basic_string<Char> text;
  if (detail::QueryDefault(key, tag, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && bytes > 0) {
    text.resize((bytes + sizeof(Char) - 1) / sizeof(Char));
    if (detail::QueryDefault(key, tag, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS)
      text.clear();
    if (const Char* end = std::char_traits<Char>::find(text.data(), text.size(), Char{}))
      text.resize(static_cast<std::size_t>(end - text.data()));
  }
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace platform::com
