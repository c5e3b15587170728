// Type-library registration: the keys under HKEY_CLASSES_ROOT\TypeLib that tell
// where a library lives.
//   TypeLib\{LIBID}\<major>.<minor>             default = the library's doc string
//   TypeLib\{LIBID}\<major>.<minor>\<lcid>\win32 default = the library's path
//   TypeLib\{LIBID}\<major>.<minor>\FLAGS       default = the library flags
//   TypeLib\{LIBID}\<major>.<minor>\HELPDIR     default = the help folder
// Version numbers, locale and flags are written in hex, as Windows writes them.
#include <cstdio>
#include <string>

#include "platform/com/com.h"
#include "platform/registry/registry.h"

namespace {

using platform::registry::ScopedKey;

std::u16string Hex(DWORD n) {
  char text[16];
  int length = std::snprintf(text, sizeof text, "%x", n);
  return std::u16string(text, text + length);
}

std::u16string VersionKey(REFGUID libid, WORD major, WORD minor) {
  return u"TypeLib\\" + platform::GuidToWide(libid) + u"\\" + Hex(major) + u"." + Hex(minor);
}

const char16_t* SysKindName(SYSKIND kind) {
  switch (kind) {
    case SYS_WIN16: return u"win16";
    case SYS_WIN32: return u"win32";
    case SYS_MAC: return u"mac";
    case SYS_WIN64: return u"win64";
  }
  return nullptr;
}

// Creates the key below `parent` and sets its default value to `text`.
LONG WriteDefault(HKEY parent, const std::u16string& path, std::u16string_view text) {
  ScopedKey key;
  LONG rc = RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  std::u16string data(text);
  data.push_back(u'\0');
  return RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size() * sizeof(char16_t)));
}

}  // namespace

HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir) {
  if (!lib || !fullPath) return E_INVALIDARG;
  TLIBATTR* attributes = nullptr;
  if (HRESULT hr = lib->GetLibAttr(&attributes); FAILED(hr)) return hr;
  const TLIBATTR attr = *attributes;
  lib->ReleaseTLibAttr(attributes);
  const char16_t* sysKind = SysKindName(attr.syskind);
  if (!sysKind) return E_INVALIDARG;

  BSTR doc = nullptr;
  if (HRESULT hr = lib->GetDocumentation(-1, nullptr, &doc, nullptr, nullptr); FAILED(hr)) return hr;
  const std::u16string docText(doc ? doc : u"", SysStringLen(doc));
  SysFreeString(doc);

  const std::u16string path = fullPath;
  std::u16string helpFolder;
  if (helpDir) {
    helpFolder = helpDir;
  } else if (auto slash = path.find_last_of(u"\\/"); slash != std::u16string::npos) {
    helpFolder = path.substr(0, slash);
  }

  ScopedKey version;
  LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, VersionKey(attr.guid, attr.wMajorVerNum, attr.wMinorVerNum).c_str(),
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, version.out(), nullptr);
  if (rc == ERROR_SUCCESS) rc = WriteDefault(version, u"", docText);
  if (rc == ERROR_SUCCESS) rc = WriteDefault(version, Hex(attr.lcid) + u"\\" + sysKind, path);
  if (rc == ERROR_SUCCESS) rc = WriteDefault(version, u"FLAGS", Hex(attr.wLibFlags));
  if (rc == ERROR_SUCCESS) rc = WriteDefault(version, u"HELPDIR", helpFolder);
  return rc == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID, SYSKIND) {
  const std::u16string library = u"TypeLib\\" + platform::GuidToWide(libid);
  const std::u16string version = VersionKey(libid, major, minor);
  LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, version.c_str());
  if (rc == ERROR_FILE_NOT_FOUND) return TYPE_E_LIBNOTREGISTERED;
  if (rc != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;
  // The library's key goes with its last version (RegDeleteKey refuses a key
  // that still has subkeys).
  rc = RegDeleteKeyW(HKEY_CLASSES_ROOT, library.c_str());
  return rc == ERROR_SUCCESS || rc == ERROR_ACCESS_DENIED ? S_OK : TYPE_E_REGISTRYACCESS;
}
