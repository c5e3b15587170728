#pragma once
// Writes class registrations under HKEY_CLASSES_ROOT for tests, as a registrar
// script would (the registry in use should be a private one).
#include <gtest/gtest.h>

#include <string>

#include "platform/base/guid.h"
#include "platform/registry/registry.h"

namespace testing_support {

// Creates the key (with its parents) and sets its default value to `text`.
inline void SetClassesRootDefault(const std::string& keyName, const std::string& text) {
  platform::registry::ScopedKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(),
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
}

// Names `modulePath` as the class's in-process server.
inline void RegisterInprocServer(REFCLSID clsid, const std::string& modulePath) {
  SetClassesRootDefault("CLSID\\" + platform::GuidToString(clsid) + "\\InprocServer32", modulePath);
}

}  // namespace testing_support
