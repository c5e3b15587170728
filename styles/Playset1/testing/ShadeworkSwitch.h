#pragma once
// The installation switch "ShadeworkDisable" written into the registry in use
// (a test's private one), with any type and bytes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/registry/registry.h"

namespace testing_support {

inline void SetShadeworkSwitch(DWORD type, std::vector<BYTE> data) {
  platform::registry::ScopedKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\zoral Technologies\\030625\\STY040419", 0, nullptr, 0,
                            KEY_WRITE, nullptr, key.out(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "ShadeworkDisable", 0, type, data.data(), static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
}

// The switch set: the DWORD 1.
inline void SetShadeworkSwitch() { SetShadeworkSwitch(REG_DWORD, {1, 0, 0, 0}); }

}  // namespace testing_support
