/*
 * Writes values of several types and lengths under the switch key in a private registry. It checks
 * which of them IsValueOne accepts, and that without the key nothing reads as set.
 */
#include "timeline/SettingsKey.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/registry/testing/PrivateRegistry.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\zoral Technologies\\030625\\STY040419";

void SetValue(const char* name, DWORD type, std::vector<BYTE> data) {
  platform::registry::ScopedKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, key.out(), nullptr),
            ERROR_SUCCESS);
  // An ASSERT here returns only from this helper; the calling test goes on.
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
}

TEST(SettingsKey, WithoutTheKeyNothingIsSet) {
  testing_support::PrivateRegistry registry;
  SettingsKey settings;
  EXPECT_FALSE(settings.IsValueOne("SoundEffectsDisable"));
  DWORD value = 7;
  EXPECT_FALSE(settings.ReadDword("SoundEffectsDisable", &value));
}

TEST(SettingsKey, OnlyTheFourBytesOfTheNumberOneCount) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    bool want;
  };
  // The type is not checked, so the 4 binary bytes 01 00 00 00 count as 1. Shorter data leaves the
  // all-ones fill in the upper bytes: 01 00 reads as 0xFFFF0001, and empty data leaves 0xFFFFFFFF.
  const Case cases[] = {
      {"dword 1", REG_DWORD, {1, 0, 0, 0}, true},
      {"dword 2", REG_DWORD, {2, 0, 0, 0}, false},
      {"dword 0", REG_DWORD, {0, 0, 0, 0}, false},
      {"string 1", REG_SZ, {'1', 0}, false},
      {"binary 01 00 00 00", REG_BINARY, {1, 0, 0, 0}, true},
      {"binary of 8 bytes", REG_BINARY, {1, 0, 0, 0, 0, 0, 0, 0}, false},
      {"binary 01 00", REG_BINARY, {1, 0}, false},
      {"binary 01", REG_BINARY, {1}, false},
      {"empty binary", REG_BINARY, {}, false},
  };
  testing_support::PrivateRegistry registry;
  for (const Case& c : cases) SetValue(c.name, c.type, c.data);
  SettingsKey settings;
  for (const Case& c : cases) EXPECT_EQ(settings.IsValueOne(c.name), c.want) << c.name;
  EXPECT_FALSE(settings.IsValueOne("ShadeworkDisable")) << "a value that is not there";
  DWORD value = 0;
  ASSERT_TRUE(settings.ReadDword("dword 2", &value));
  EXPECT_EQ(value, 2u);
}

}  // namespace
