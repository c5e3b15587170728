#pragma once
// Modules and their resources. A module handle is the module's load address, as
// on Windows. LoadLibrary is dlopen plus the module's DllMain with process attach
// (FreeLibrary: detach, then dlclose). A name ending in ".dll" finds the same
// module with the platform's shared-library suffix (".so"); both '\' and '/'
// separate folders.
//
// Resources are carried inside each module as generated data: the module
// registers its table when it loads (see ModuleResources) and FindResource looks
// them up by the module's handle.
#include <span>
#include <string>

#include "platform/base/hresult.h"

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

// LoadLibrary's error when the module's DllMain refuses process attach.
inline constexpr LONG ERROR_DLL_INIT_FAILED = 1114;

#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_VERSION MAKEINTRESOURCEA(16)

using FARPROC = void (*)();

extern "C" {
ZORAL_API HMODULE LoadLibraryA(LPCSTR path);
ZORAL_API BOOL FreeLibrary(HMODULE module);
ZORAL_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// NULL = the executable. A module not loaded gives NULL (ERROR_MOD_NOT_FOUND).
ZORAL_API HMODULE GetModuleHandleA(LPCSTR name);
ZORAL_API DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
ZORAL_API BOOL DisableThreadLibraryCalls(HMODULE module);

// `type` and `name` are each a text or an integer made with MAKEINTRESOURCEA.
// Fault rules named after each call make it fail with the rule's Win32 error
// (set as the last error; the call gives NULL or 0); the subject of
// FindResourceA is the name, "#<id>" for an integer.
ZORAL_API HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
ZORAL_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
ZORAL_API DWORD SizeofResource(HMODULE module, HRSRC resource);
ZORAL_API LPVOID LockResource(HGLOBAL data);
}

namespace platform {

// One resource of a module: type and name are each a text (when non-null) or
// an integer id.
struct ResourceEntry {
  const char* typeText;
  WORD typeId;
  const char* nameText;
  WORD nameId;
  const void* data;
  DWORD size;
};

// The handle of the module that contains `address`.
ZORAL_API HMODULE ModuleFromAddress(const void* address);
ZORAL_API void RegisterModuleResources(HMODULE module, std::span<const ResourceEntry> entries);
ZORAL_API void UnregisterModuleResources(HMODULE module);

// Registers a module's resource table for as long as the module is loaded.
// `anchor` is any address inside the module (an object with internal linkage
// in the module's own sources); ZORAL_MODULE_RESOURCES defines both.
class ModuleResources {
 public:
  ModuleResources(std::span<const ResourceEntry> entries, const void* anchor) : module_(ModuleFromAddress(anchor)) {
    RegisterModuleResources(module_, entries);
  }
  ~ModuleResources() { UnregisterModuleResources(module_); }
  ModuleResources(const ModuleResources&) = delete;
  ModuleResources& operator=(const ModuleResources&) = delete;
  HMODULE module() const { return module_; }

 private:
  HMODULE module_;
};

}  // namespace platform

#define ZORAL_MODULE_RESOURCES(entries)                                                \
  namespace {                                                                          \
  const char zoralResourceAnchor = 0;                                                  \
  const platform::ModuleResources zoralModuleResources((entries), &zoralResourceAnchor); \
  }
