/*
 * Points a run at its registry file, registers a style module in it and reads the classes back
 * through HKEY_CLASSES_ROOT. RegisterStyle first calls the module's DllRegisterServer. It then
 * finds the style's class in one of two ways. Given a ProgID, it looks the ProgID up. Without one,
 * it scans every CLSID whose InprocServer32 names the same file as the module and checks that
 * class's implemented categories. Failures surface as MovieError, mostly StyleCannotMake, with the
 * registry file's path where that helps.
 */
#include "host/tools/make_movie/StyleServer.h"

#include <cstdlib>
#include <vector>

#include "host/tools/make_movie/HresultText.h"
#include "host/tools/make_movie/MovieError.h"
#include "platform/com/com.h"
#include "platform/registry/registry.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/module.h"

namespace make_movie {
namespace {

namespace fs = std::filesystem;
using platform::registry::ScopedKey;

// The component categories the style modules register their two classes in.
constexpr std::u16string_view kStylesCategory = u"{390F9E99-171D-4A3B-A185-A0E495BA86D0}";
constexpr std::u16string_view kTextsCategory = u"{FD8ABB6D-B549-4a66-94A9-3C360CD70490}";

[[noreturn]] void CannotMake(const std::string& message) { throw MovieError(ExitStatus::StyleCannotMake, message); }

std::string RegistryFile() { return platform::registry::CurrentFile(); }

// A key's default text value below HKEY_CLASSES_ROOT; empty when there is none.
std::u16string DefaultValue(const std::u16string& path) {
  ScopedKey key;
  // A failure to open or read, or a value that is not REG_SZ, yields empty, so callers cannot tell
  // a missing key from an empty value.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.out()) != ERROR_SUCCESS) return {};
  DWORD type = 0, bytes = 0;
  // This first query passes no buffer and only learns the value's size in bytes.
  if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ) return {};
  std::u16string value(bytes / sizeof(char16_t), u'\0');
  if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) != ERROR_SUCCESS)
    return {};
  // The second query may report fewer bytes; the size is adjusted and trailing NULs, stored or
  // not, are trimmed.
  value.resize(bytes / sizeof(char16_t));
  while (!value.empty() && value.back() == u'\0') value.pop_back();
  return value;
}

bool KeyExists(const std::u16string& path) {
  ScopedKey key;
  return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.out()) == ERROR_SUCCESS;
}

std::vector<std::u16string> ClassKeys() {
  std::vector<std::u16string> names;
  ScopedKey key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, key.out()) != ERROR_SUCCESS) return names;
  // Registry key names are at most 255 characters, so 256 units hold any name with its NUL.
  char16_t name[256];
  for (DWORD i = 0;; ++i) {
    // The size is reset on each pass because RegEnumKeyExW overwrites it with the length of the
    // name it returned.
    DWORD size = sizeof name / sizeof name[0];
    // Enumeration stops at the first failure, normally ERROR_NO_MORE_ITEMS after the last key.
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

std::filesystem::path ServerOf(const std::u16string& classKey) {
  return platform::WideToUtf8(DefaultValue(u"CLSID\\" + classKey + u"\\InprocServer32"));
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // The error_code overload returns false instead of throwing when either path is missing, for
  // example for a class whose server value is empty.
  return fs::equivalent(a, b, error);
}

CLSID ClassId(const std::u16string& text) {
  CLSID clsid = GUID_NULL;
  // The HRESULT is not checked; clsid starts as GUID_NULL for keys that do not parse.
  CLSIDFromString(text.c_str(), &clsid);
  return clsid;
}

std::u16string ClassText(REFCLSID clsid) {
  LPOLESTR text = nullptr;
  if (FAILED(StringFromCLSID(clsid, &text))) return {};
  // The text is copied before its COM allocation is freed.
  std::u16string result(text);
  CoTaskMemFree(text);
  return result;
}

// LoadLibrary, DllRegisterServer, FreeLibrary.
void Register(const fs::path& module) {
  HMODULE handle = LoadLibraryA(module.c_str());
  if (!handle)
    CannotMake("cannot load the style module " + module.string() + " (error " + std::to_string(GetLastError()) + ")");
  using RegisterFn = HRESULT (*)();
  auto registerServer = reinterpret_cast<RegisterFn>(GetProcAddress(handle, "DllRegisterServer"));
  // The call happens before FreeLibrary, since the function pointer is useless once the module is
  // unloaded. A missing export stands in as E_FAIL, and the error raised below names it.
  const HRESULT hr = registerServer ? registerServer() : E_FAIL;
  FreeLibrary(handle);
  if (!registerServer) CannotMake(module.string() + " is no COM server: it has no DllRegisterServer");
  if (FAILED(hr))
    CannotMake("registering " + module.string() + " failed (" + HresultText(hr) + "); can the registry file " +
               RegistryFile() + " be written?");
}

// The module's classes in the styles' and the texts' categories.
StyleClasses ClassesOfModule(const fs::path& module) {
  StyleClasses classes;
  classes.module = module;
  // Only classes whose server is the same file as the module count, compared with fs::equivalent
  // so that different spellings of the path still match.
  for (const std::u16string& key : ClassKeys()) {
    if (!SameFile(ServerOf(key), module)) continue;
    const std::u16string categories = u"CLSID\\" + key + u"\\Implemented Categories\\";
    // The first class found in each category wins. The text class is optional and stays GUID_NULL
    // when none is found; only a missing style class stops the run.
    if (classes.style == GUID_NULL && KeyExists(categories + std::u16string(kStylesCategory))) classes.style = ClassId(key);
    if (classes.text == GUID_NULL && KeyExists(categories + std::u16string(kTextsCategory))) classes.text = ClassId(key);
  }
  if (classes.style == GUID_NULL) CannotMake(module.string() + " registers no style");
  return classes;
}

}  // namespace

RunRegistry::RunRegistry() {
  const char* named = std::getenv("ZORAL_REGISTRY");
  // An unset and an empty ZORAL_REGISTRY both lead to a private file.
  if (!named || !*named) {
    // mkdtemp replaces the six X's in place with a unique suffix, so on success pattern holds the
    // new folder's name.
    std::string pattern = (fs::temp_directory_path() / "make_movie-XXXXXX").string();
    if (!mkdtemp(pattern.data())) CannotMake("cannot make a private registry folder in " + fs::temp_directory_path().string());
    privateFolder_ = pattern;
    platform::registry::UseFile((privateFolder_ / "registry.reg").string());
  }
  ScopedKey probe;
  // Opening a key only probes the file: ERROR_BADDB, a file that is not a registry, stops the run,
  // while a missing key does not.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, probe.out()) == ERROR_BADDB)
    CannotMake("the registry file " + RegistryFile() + " cannot be read: it is no registry file (ERROR_BADDB)");
}

RunRegistry::~RunRegistry() {
  if (privateFolder_.empty()) return;
  // The registry is pointed away from the file before its folder is deleted; removal errors go to
  // error_code, so the destructor does not throw.
  platform::registry::UseFile("");
  std::error_code error;
  fs::remove_all(privateFolder_, error);
}

StyleClasses RegisterStyle(const StyleChoice& choice) {
  // Registering first lets the ProgID lookup below find what the module just registered.
  if (!choice.module.empty()) Register(choice.module);
  StyleClasses classes;
  if (choice.progId.empty()) {
    classes = ClassesOfModule(choice.module);
  } else {
    const std::u16string progId = platform::Utf8ToWide(choice.progId);
    // With a module given, a failed lookup means the module did not register that ProgID, which is
    // StyleCannotMake. Without a module, the name was simply not registered, which is BadInput.
    if (FAILED(CLSIDFromProgID(progId.c_str(), &classes.style))) {
      if (!choice.module.empty()) CannotMake(choice.module.string() + " did not register " + choice.progId);
      throw MovieError(ExitStatus::BadInput,
                       "unknown style \"" + choice.name + "\": no class is registered under that ProgID in " +
                           RegistryFile() + "; the styles are Kids1, Kids2, Kids3, Kids4, Kids5 and Kids6");
    }
    // The text class is looked up as the ProgID with Text appended, so Playset2.Kids2 gives
    // Playset2.Kids2Text; its absence is not an error.
    if (FAILED(CLSIDFromProgID((progId + u"Text").c_str(), &classes.text))) classes.text = GUID_NULL;
    // The module is read back from the style class's InprocServer32, so for a ProgID registered
    // already it names the server recorded in the registry.
    classes.module = ServerOf(ClassText(classes.style));
  }
  // The version-independent ProgID is read from the style class's CLSID key on both paths, and it
  // is empty when that value is absent.
  classes.progId = platform::WideToUtf8(DefaultValue(u"CLSID\\" + ClassText(classes.style) + u"\\VersionIndependentProgID"));
  return classes;
}

}  // namespace make_movie
