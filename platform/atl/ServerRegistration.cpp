/*
 * Registers what a COM module carries. RunRegistrarResource finds the module's path and its
 * REGISTRY resource, adds the path as MODULE to the caller's replacements and hands the script to
 * RunRegistrarScript. RegisterClassCategories splits a category map into implemented and required
 * CATIDs for the standard component-categories manager. The type-library pair loads the library
 * from the module's own path, then registers it or unregisters it by the GUID, version, locale and
 * system kind the library reports.
 */
#include "platform/atl/ServerRegistration.h"

#include <vector>

#include "platform/atl/CComPtr.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"

namespace platform::atl {
namespace {

HRESULT LastErrorAsHresult() {
  const DWORD error = GetLastError();
  // A failed call may leave the last error at 0. HRESULT_FROM_WIN32(0) would be S_OK, so E_FAIL
  // keeps the failure visible.
  return error ? HRESULT_FROM_WIN32(static_cast<LONG>(error)) : E_FAIL;
}

// The resource's bytes as text, up to a terminating NUL if it has one.
HRESULT LoadScript(HMODULE module, UINT resourceId, std::string_view& script) {
  // MAKEINTRESOURCEA passes the integer id in place of a name; the type is matched by the string
  // "REGISTRY".
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(resourceId), "REGISTRY");
  if (!resource) return LastErrorAsHresult();
  HGLOBAL loaded = LoadResource(module, resource);
  const DWORD size = SizeofResource(module, resource);
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!bytes) return LastErrorAsHresult();
  // The view points into the loaded module's resource memory and is used only while the module
  // stays loaded.
  script = std::string_view(bytes, size);
  // find returns npos when there is no NUL, and substr(0, npos) keeps every byte.
  script = script.substr(0, script.find('\0'));
  return S_OK;
}

// The type library the module carries, and the module's path as the library's file.
HRESULT LoadModuleTypeLib(HMODULE module, std::u16string& path, ATL::CComPtr<ITypeLib>& library) {
  // GetModuleFileNameA gives ANSI text, so it is widened with CP_ACP. An empty result means the
  // handle named no module.
  path = ToWide(ModulePath(module), CP_ACP);
  if (path.empty()) return LastErrorAsHresult();
  return LoadTypeLib(path.c_str(), &library);
}

}  // namespace

std::string ModulePath(HMODULE module) {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    // A result equal to the buffer size means the path was cut off. The buffer then doubles, 260
    // to 520 and so on, until the path fits below the size.
    const DWORD written = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
    if (written == 0) return {};
    if (written < path.size()) {
      path.resize(written);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

HRESULT RunRegistrarResource(HMODULE module, UINT resourceId, bool doRegister, const RegistrarReplacements& extra) {
  const std::string path = ModulePath(module);
  if (path.empty()) return LastErrorAsHresult();
  std::string_view script;
  if (HRESULT hr = LoadScript(module, resourceId, script); FAILED(hr)) return hr;
  RegistrarReplacements replacements = extra;
  // Assigning through operator[] makes MODULE override any MODULE in extra. The ANSI path goes
  // through UTF-16 to reach the UTF-8 the script runner expects.
  replacements["MODULE"] = WideToUtf8(ToWide(path, CP_ACP));
  return RunRegistrarScript(script, replacements, doRegister);
}

HRESULT RegisterClassCategories(REFCLSID clsid, const ATL::_ATL_CATMAP_ENTRY* categories, bool doRegister) {
  std::vector<CATID> implemented, required;
  // A null map counts as empty. Every entry that is not IMPLEMENTED counts as required.
  for (const ATL::_ATL_CATMAP_ENTRY* entry = categories; entry && entry->iType != ATL::_ATL_CATMAPENTRY_END;
       ++entry) {
    (entry->iType == ATL::_ATL_CATMAPENTRY_IMPLEMENTED ? implemented : required).push_back(*entry->pcatid);
  }
  // With no categories, the manager is never created.
  if (implemented.empty() && required.empty()) return S_OK;

  ATL::CComPtr<ICatRegister> manager;
  HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                reinterpret_cast<void**>(&manager));
  if (FAILED(hr)) return hr;
  const auto count = [](const std::vector<CATID>& ids) { return static_cast<ULONG>(ids.size()); };
  if (doRegister) {
    // hr is still CoCreateInstance's success when there are no implemented categories. Required
    // categories are handled only if the implemented ones succeeded.
    if (!implemented.empty()) hr = manager->RegisterClassImplCategories(clsid, count(implemented), implemented.data());
    if (SUCCEEDED(hr) && !required.empty())
      hr = manager->RegisterClassReqCategories(clsid, count(required), required.data());
    return hr;
  }
  if (!implemented.empty()) hr = manager->UnRegisterClassImplCategories(clsid, count(implemented), implemented.data());
  if (SUCCEEDED(hr) && !required.empty())
    hr = manager->UnRegisterClassReqCategories(clsid, count(required), required.data());
  return hr;
}

HRESULT RegisterModuleTypeLib(HMODULE module) {
  std::u16string path;
  ATL::CComPtr<ITypeLib> library;
  if (HRESULT hr = LoadModuleTypeLib(module, path, library); FAILED(hr)) return hr;
  // For example, "C:\\x\\M.dll" gives help folder "C:\\x". A path with no separator passes no help
  // folder.
  const std::size_t slash = path.find_last_of(u"\\/");
  const std::u16string folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
  return RegisterTypeLib(library, path.c_str(), folder.empty() ? nullptr : folder.c_str());
}

HRESULT UnregisterModuleTypeLib(HMODULE module) {
  std::u16string path;
  ATL::CComPtr<ITypeLib> library;
  if (HRESULT hr = LoadModuleTypeLib(module, path, library); FAILED(hr)) return hr;
  TLIBATTR* attributes = nullptr;
  HRESULT hr = library->GetLibAttr(&attributes);
  if (FAILED(hr)) return hr;
  hr = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid,
                         attributes->syskind);
  // The attributes are read before this release, since the pointer must not be used after it.
  library->ReleaseTLibAttr(attributes);
  return hr;
}

}  // namespace platform::atl
