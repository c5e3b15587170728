#pragma once
// The registry: one file per process in the text format of registry exports, so
// a person can read and edit it. The file is UTF-8. Changes are written through
// at once (temporary file and rename, under a flock on "<file>.lock"); every call
// re-reads the file when it changed, so other processes' changes are seen. A
// missing file is an empty registry; a file that cannot be parsed makes every
// call fail with ERROR_BADDB and is never overwritten. Key and value names
// compare case-insensitively and keep the case they were created with; subkeys
// and values enumerate in creation order.
//
// The file: the one named by platform::registry::UseFile, else the environment
// variable ZORAL_REGISTRY, else $XDG_CONFIG_HOME/zoral/registry.reg (or
// ~/.config/zoral/registry.reg). Folders are made on the first change.
//
// HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
//
// An opened HKEY names its key's path: once the key is deleted, calls on it give
// ERROR_KEY_DELETED. Handles hold the access they were opened with (values need
// KEY_QUERY_VALUE / KEY_SET_VALUE, enumerating subkeys KEY_ENUMERATE_SUB_KEYS).
// Key classes, volatile keys, security and write times are not kept: a class or
// an option other than REG_OPTION_NON_VOLATILE is refused (ERROR_INVALID_PARAMETER),
// write times read as zero. Key names with line breaks are refused (they would
// break the file's section lines).
//
// Fault injection: every call asks platform::fault::Take with its own name
// ("RegOpenKeyExA", "RegSetValueExW", "RegCloseKey" ...) and the full path of the
// key it acts on, as the file writes it ("HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID").
#include <string>

#include "platform/base/hresult.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

struct SECURITY_ATTRIBUTES;
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Narrow (A) forms take and give text in the ANSI code page; wide (W) forms UTF-16.
extern "C" {
ZORAL_API LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, HKEY* result);
ZORAL_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM sam, HKEY* result);
ZORAL_API LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                               SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition);
ZORAL_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options, REGSAM sam,
                               SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition);
ZORAL_API LONG RegCloseKey(HKEY key);
ZORAL_API LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* bytes);
ZORAL_API LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* bytes);
ZORAL_API LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD bytes);
ZORAL_API LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD bytes);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some, as Windows).
ZORAL_API LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
ZORAL_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes a key with everything below it; a null subKey deletes what is below `key`.
ZORAL_API LONG RegDeleteTreeA(HKEY key, LPCSTR subKey);
ZORAL_API LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);
ZORAL_API LONG RegDeleteValueA(HKEY key, LPCSTR name);
ZORAL_API LONG RegDeleteValueW(HKEY key, LPCWSTR name);
ZORAL_API LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* chars, DWORD* reserved, LPSTR cls,
                             DWORD* clsChars, FILETIME* lastWrite);
ZORAL_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* chars, DWORD* reserved, LPWSTR cls,
                             DWORD* clsChars, FILETIME* lastWrite);
ZORAL_API LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* chars, DWORD* reserved, DWORD* type,
                             BYTE* data, DWORD* bytes);
ZORAL_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* chars, DWORD* reserved, DWORD* type,
                             BYTE* data, DWORD* bytes);
ZORAL_API LONG RegQueryInfoKeyA(HKEY key, LPSTR cls, DWORD* clsChars, DWORD* reserved, DWORD* subKeys,
                                DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                                DWORD* maxValueLen, DWORD* securityDescriptor, FILETIME* lastWrite);
}

namespace platform::registry {

// Points this process at a registry file (tests use a private file each); an
// empty path goes back to the environment's choice.
ZORAL_API void UseFile(const std::string& path);
// The file in use now.
ZORAL_API std::string CurrentFile();

// Closes an opened key when it goes out of scope.
class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() {
    if (key_) RegCloseKey(key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }
  operator HKEY() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace platform::registry
