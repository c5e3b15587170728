/*
 * Opens the switch key once per object and reads DWORD-sized values from it; IsValueOne treats a
 * missing key as unset.
 */
#include "timeline/SettingsKey.h"

namespace {

constexpr const char* kSettingsPath = "SOFTWARE\\zoral Technologies\\030625\\STY040419";

}  // namespace

SettingsKey::SettingsKey() {
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsPath, 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
}

SettingsKey::~SettingsKey() {
  if (key_) RegCloseKey(key_);
}

bool SettingsKey::ReadDword(const std::string& name, DWORD* value) const {
  // The buffer holds 4 bytes, so a longer value fails the query with ERROR_MORE_DATA and reads as
  // not set.
  DWORD bytes = sizeof(DWORD);
  return RegQueryValueExA(key_, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value), &bytes) ==
         ERROR_SUCCESS;
}

bool SettingsKey::IsValueOne(const std::string& name) const {
  if (!key_) return false;
  // Every bit set, so that a value shorter than 4 bytes cannot read as 1.
  DWORD value = 0xFFFFFFFFu;
  return ReadDword(name, &value) && value == 1;
}
