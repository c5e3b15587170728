#pragma once
// The registry calls in one text form (UTF-16), shared by the A and W entry
// points. Each asks the fault-injection table first, under the caller's Windows
// name and the full path of the key it acts on.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/hresult.h"
#include "platform/registry/KeyTree.h"

namespace platform::registry {

// A key's subkey names and values, as enumeration sees them.
struct KeyListing {
  std::vector<std::u16string> subkeys;
  std::vector<Value> values;
};

// Text arguments that may be null (null and "" mean the same for every call
// except RegDeleteKey).
using OptionalText = const char16_t*;

LONG OpenKey(std::string_view call, HKEY key, OptionalText subKey, REGSAM sam, HKEY* result);
LONG CreateKey(std::string_view call, HKEY key, OptionalText subKey, std::u16string_view cls, DWORD options,
               REGSAM sam, HKEY* result, DWORD* disposition);
LONG CloseKey(HKEY key);
LONG QueryValue(std::string_view call, HKEY key, OptionalText name, Value& out);
LONG SetValue(std::string_view call, HKEY key, Value value);
LONG DeleteKey(std::string_view call, HKEY key, OptionalText subKey);
LONG DeleteTree(std::string_view call, HKEY key, OptionalText subKey);
LONG DeleteValue(std::string_view call, HKEY key, OptionalText name);
// The name of the key's subkey at `index` (ERROR_NO_MORE_ITEMS past the last),
// without listing the others.
LONG SubkeyName(std::string_view call, HKEY key, DWORD index, std::u16string& name);
// `needed`: the access right the handle must have been opened with.
LONG ListKey(std::string_view call, HKEY key, REGSAM needed, KeyListing& out);

// Copies data as RegQueryValueEx does: null data asks for the size; a short
// buffer gives ERROR_MORE_DATA with the size needed.
LONG CopyData(std::span<const BYTE> bytes, BYTE* data, DWORD* size);

// Copies a name with its NUL as RegEnumKeyEx does: *chars holds the buffer's
// size in characters and receives the name's length without the NUL.
template <class Char>
LONG CopyName(std::basic_string_view<Char> name, Char* buffer, DWORD* chars) {
  if (!buffer || !chars) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *chars) return ERROR_MORE_DATA;
  name.copy(buffer, name.size());
  buffer[name.size()] = Char{};
  *chars = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

}  // namespace platform::registry
