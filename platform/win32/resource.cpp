// Resources: each module registers the table of resources it carries (generated
// by zoral_add_resources) while it is loaded; FindResource looks them up by the
// module's handle.
#include <strings.h>

#include <cstdlib>
#include <map>
#include <string>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/base/fault.h"
#include "platform/win32/error.h"
#include "platform/win32/module.h"

namespace {

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}
// The tables stay in the modules' own data, so a resource handle (the address
// of its entry) lasts as long as the module.
using Table = std::vector<std::span<const platform::ResourceEntry>>;
std::map<HMODULE, Table>& Tables() {
  static std::map<HMODULE, Table> tables;
  return tables;
}

// A resource type or name as the caller gives it: an integer id, or a text;
// "#123" is the id 123, as Windows reads it.
struct ResourceKey {
  const char* text = nullptr;
  WORD id = 0;

  explicit ResourceKey(LPCSTR key) {
    if (IS_INTRESOURCE(key)) {
      id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(key));
      return;
    }
    if (key[0] == '#') {
      id = static_cast<WORD>(std::strtoul(key + 1, nullptr, 10));
      return;
    }
    text = key;
  }

  // A text never matches an integer, whatever the text says.
  bool Matches(const char* entryText, WORD entryId) const {
    if (text) return entryText && strcasecmp(text, entryText) == 0;
    return !entryText && entryId == id;
  }
};

// A fault rule for the call: its error becomes the last error.
bool Injected(std::string_view call, std::string_view subject = {}) {
  auto code = platform::fault::Take(call, subject);
  if (!code) return false;
  SetLastError(static_cast<DWORD>(*code));
  return true;
}

std::string Subject(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
  return name;
}

}  // namespace

namespace platform {

void RegisterModuleResources(HMODULE module, std::span<const ResourceEntry> entries) {
  std::lock_guard lock(TableLock());
  Tables()[module].push_back(entries);
}

void UnregisterModuleResources(HMODULE module) {
  std::lock_guard lock(TableLock());
  Tables().erase(module);
}

}  // namespace platform

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (Injected("FindResourceA", Subject(name))) return nullptr;
  if (!module) module = GetModuleHandleA(nullptr);
  ResourceKey wantedType(type), wantedName(name);

  std::lock_guard lock(TableLock());
  auto table = Tables().find(module);
  if (table == Tables().end()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);  // a module without resources
    return nullptr;
  }
  bool typeSeen = false;
  for (auto entries : table->second) {
    for (const auto& entry : entries) {
      if (!wantedType.Matches(entry.typeText, entry.typeId)) continue;
      typeSeen = true;
      if (wantedName.Matches(entry.nameText, entry.nameId))
        return reinterpret_cast<HRSRC>(const_cast<platform::ResourceEntry*>(&entry));
    }
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

// A resource handle points at its entry; the entry's data stays in the module.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (Injected("LoadResource")) return nullptr;
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<void*>(reinterpret_cast<const platform::ResourceEntry*>(resource)->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (Injected("SizeofResource")) return 0;
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return reinterpret_cast<const platform::ResourceEntry*>(resource)->size;
}

LPVOID LockResource(HGLOBAL data) {
  if (Injected("LockResource")) return nullptr;
  return data;
}
