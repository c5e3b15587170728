#include "platform/win32/module.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/fault.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"
#include "platform/win32/error.h"

namespace fs = std::filesystem;

extern "C" int __cxa_atexit(void (*fn)(void*), void* arg, void* dso);
extern "C" void* __dso_handle;

namespace {

using DllMainFn = BOOL (*)(HMODULE, DWORD, void*);

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// File names (UTF-8) compared as Windows compares them: ignoring case in the
// ANSI code page, letters beyond ASCII included.
bool SameFileName(std::string_view a, std::string_view b) {
  std::string lowerA = platform::AnsiPath(a), lowerB = platform::AnsiPath(b);
  CharLowerA(lowerA.data());
  CharLowerA(lowerB.data());
  return lowerA == lowerB;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// A module name as the file system knows it: a Windows path (ANSI text, either
// separator), where a ".dll" name is the same module with the shared-library
// suffix and a bare file name without an extension gets that suffix, as Windows
// adds ".dll".
std::string NativeModuleName(LPCSTR name) {
  std::string path = platform::NativePath(name);
  if (EndsWithNoCase(path, ".dll")) {
    path.replace(path.size() - 4, 4, ".so");
  } else {
    std::string_view file = path;
    if (auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    if (!file.empty() && file.find('.') == std::string_view::npos) path += ".so";
  }
  return path;
}

bool HasFolder(std::string_view path) { return path.find('/') != std::string_view::npos; }

std::string FileNameOf(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? fs::absolute(path).lexically_normal().string() : p.string();
}

// ---- The process's modules.

HMODULE ExecutableHandle() { return platform::ModuleFromAddress(reinterpret_cast<const void*>(getauxval(AT_PHDR))); }

// The file of any module mapped into the process (not only those loaded here).
std::optional<std::string> ModulePath(HMODULE module) {
  if (!module) return std::nullopt;
  if (module == ExecutableHandle()) {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::nullopt : std::optional(exe.string());
  }
  Dl_info info{};
  if (!dladdr(module, &info) || info.dli_fbase != module || !info.dli_fname || !*info.dli_fname) return std::nullopt;
  return CanonicalPath(info.dli_fname);
}

struct MappedModule {
  HMODULE handle;
  std::string path;
};

// Every module mapped now, the executable first.
std::vector<MappedModule> MappedModules() {
  std::vector<const void*> anchors;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& out = *static_cast<std::vector<const void*>*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
          out.push_back(reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr));
          break;
        }
        return 0;
      },
      &anchors);
  std::vector<MappedModule> modules;
  for (const void* anchor : anchors) {
    HMODULE handle = platform::ModuleFromAddress(anchor);
    if (auto path = ModulePath(handle)) modules.push_back({handle, std::move(*path)});
  }
  return modules;
}

// A module loaded with LoadLibrary, with its count of loads.
struct LoadedModule {
  void* dl = nullptr;
  DllMainFn dllMain = nullptr;
  int loads = 0;
  unsigned serial = 0;  // tells a later load of the same address apart
};

// The loader lock: held while a module's DllMain runs, as on Windows, and
// recursive so that DllMain may load, find and free modules itself.
std::recursive_mutex& LoaderLock() {
  static std::recursive_mutex lock;
  return lock;
}
std::map<HMODULE, LoadedModule>& Loaded() {
  static std::map<HMODULE, LoadedModule> loaded;
  return loaded;
}

// The exported symbol `name` of this very module: dlsym also searches the
// module's dependencies, which GetProcAddress never does.
void* OwnSymbol(void* dl, HMODULE module, const char* name) {
  void* symbol = dlsym(dl, name);
  Dl_info info{};
  if (!symbol || !dladdr(symbol, &info) || info.dli_fbase != module) return nullptr;
  return symbol;
}

HMODULE HandleOf(void* dl) {
  link_map* map = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  return platform::ModuleFromAddress(map->l_ld);
}

// At process exit, modules still loaded get DllMain with process detach (and a
// non-null reserved argument), before their own static objects go, as Windows
// delivers it before the C runtime tears a module down.
void DetachAtExit(void* serialAsPointer) {
  auto serial = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(serialAsPointer));
  std::lock_guard lock(LoaderLock());
  for (auto& [handle, module] : Loaded()) {
    if (module.serial != serial || module.loads == 0) continue;
    module.loads = 0;
    if (module.dllMain) module.dllMain(handle, DLL_PROCESS_DETACH, reinterpret_cast<void*>(1));
  }
}

std::optional<std::string> FindLoadedByFileName(const std::string& file) {
  for (auto& m : MappedModules())
    if (SameFileName(FileNameOf(m.path), file)) return m.path;
  return std::nullopt;
}

// Where a bare module name is looked for: a module of that name already in the
// process, the executable's folder, the current folder, then the system's own
// search (LD_LIBRARY_PATH, the run path, the standard folders).
std::string ResolveBareName(const std::string& name) {
  if (auto loaded = FindLoadedByFileName(name)) return *loaded;
  std::error_code ec;
  if (auto exe = ModulePath(ExecutableHandle())) {
    auto beside = fs::path(*exe).parent_path() / name;
    if (fs::exists(beside, ec)) return beside.string();
  }
  if (fs::exists(name, ec)) return fs::absolute(name).string();
  return name;
}

void Fail(LONG error) { SetLastError(static_cast<DWORD>(error)); }

}  // namespace

namespace platform {

HMODULE ModuleFromAddress(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info)) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

}  // namespace platform

HMODULE LoadLibraryA(LPCSTR path) {
  if (!path || !*path) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (auto code = platform::fault::Take("LoadLibraryA", path)) {
    Fail(*code);
    return nullptr;
  }
  std::string native = NativeModuleName(path);
  std::string target = HasFolder(native) ? CanonicalPath(native) : ResolveBareName(native);

  std::lock_guard lock(LoaderLock());
  void* dl = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  HMODULE handle = dl ? HandleOf(dl) : nullptr;
  if (!handle) {
    if (dl) dlclose(dl);
    Fail(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto& loaded = Loaded();
  if (auto it = loaded.find(handle); it != loaded.end() && it->second.loads > 0) {
    dlclose(dl);  // the module keeps the handle of its first load
    ++it->second.loads;
    return handle;
  }

  static unsigned serials = 0;
  LoadedModule module{dl, reinterpret_cast<DllMainFn>(OwnSymbol(dl, handle, "DllMain")), 1, ++serials};
  loaded[handle] = module;
  if (module.dllMain && !module.dllMain(handle, DLL_PROCESS_ATTACH, nullptr)) {
    // A module that refuses to start is told to stop and unloaded at once.
    module.dllMain(handle, DLL_PROCESS_DETACH, nullptr);
    loaded.erase(handle);
    dlclose(dl);
    Fail(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  __cxa_atexit(DetachAtExit, reinterpret_cast<void*>(static_cast<std::uintptr_t>(module.serial)), &__dso_handle);
  return handle;
}

BOOL FreeLibrary(HMODULE module) {
  std::unique_lock lock(LoaderLock());
  auto& loaded = Loaded();
  auto it = loaded.find(module);
  if (it == loaded.end() || it->second.loads == 0) {
    // Modules the process was started with stay; anything else is no module.
    if (ModulePath(module)) return TRUE;
    Fail(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (--it->second.loads > 0) return TRUE;
  LoadedModule gone = it->second;
  if (gone.dllMain) gone.dllMain(module, DLL_PROCESS_DETACH, nullptr);
  loaded.erase(module);
  dlclose(gone.dl);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!name || IS_INTRESOURCE(name)) {  // exports are found by name only
    Fail(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  bool executable = !module || module == ExecutableHandle();
  auto path = executable ? std::optional<std::string>("") : ModulePath(module);
  if (!path) {
    Fail(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (executable) module = ExecutableHandle();
  // Another reference on the mapped module just for the look-up.
  void* dl = dlopen(executable ? nullptr : path->c_str(), RTLD_LAZY | RTLD_NOLOAD);
  void* symbol = dl ? OwnSymbol(dl, module, name) : nullptr;
  if (dl) dlclose(dl);
  if (!symbol) {
    Fail(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return ExecutableHandle();
  std::string native = NativeModuleName(name);
  std::lock_guard lock(LoaderLock());
  auto modules = MappedModules();
  if (HasFolder(native)) {
    std::string full = CanonicalPath(native);
    for (auto& m : modules)
      if (m.path == full) return m.handle;
  } else {
    for (auto& m : modules)
      if (SameFileName(FileNameOf(m.path), native)) return m.handle;
  }
  Fail(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  auto path = ModulePath(module ? module : ExecutableHandle());
  if (!path) {
    Fail(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  std::string text = platform::AnsiPath(*path);
  if (text.size() < size) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
  }
  // Too small: as much as fits, still terminated, and the buffer's size returned.
  if (size > 0) {
    std::memcpy(buffer, text.data(), size - 1);
    buffer[size - 1] = '\0';
  }
  Fail(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

BOOL DisableThreadLibraryCalls(HMODULE module) {
  // No thread notifications are ever delivered here; only the handle is checked.
  if (!ModulePath(module)) {
    Fail(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
