#pragma once
// The installation's switches: DWORD values under one key of the local machine
// ("SOFTWARE\zoral Technologies\030625\STY040419"), opened for reading by each
// SettingsKey. Every failure reads as "not set", so a machine without the key
// behaves as if every switch were off.
#include <string>

#include "platform/registry/registry.h"

class SettingsKey {
 public:
  // Opens the key; on any failure the object holds no key.
  SettingsKey();
  ~SettingsKey();
  SettingsKey(const SettingsKey&) = delete;
  SettingsKey& operator=(const SettingsKey&) = delete;

  // Reads at most 4 bytes of the value into `value` (its type is not asked
  // for); true when the read succeeds.
  bool ReadDword(const std::string& name, DWORD* value) const;
  // True only when the value's data is exactly the 32-bit number 1: a missing
  // key or value, a string "1", a value longer or shorter than 4 bytes or any
  // other number is not set.
  bool IsValueOne(const std::string& name) const;

 private:
  HKEY key_ = nullptr;
};
