// The screen-saver guard: off while loaded, the user's setting back at unload,
// whole and whatever the order of the holders.
#include "DXTEffectFilters/ScreenSaverGuard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/fault.h"
#include "platform/registry/testing/PrivateRegistry.h"

namespace {

// The same path as the guard's default keyPath_.
constexpr char kDesktop[] = "Control Panel\\Desktop";

class ScreenSaverGuardTest : public ::testing::Test {
 protected:
  // The user's setting; none removes it (the key stays).
  void SetUserValue(const std::optional<std::string>& value) {
    platform::registry::ScopedKey key;
    // Creates the Desktop key when it is missing; the size counts the NUL, as WriteText does.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kDesktop, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
    if (value)
      RegSetValueExA(key, "ScreenSaveActive", 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                     static_cast<DWORD>(value->size() + 1));
    else
      RegDeleteValueA(key, "ScreenSaveActive");
  }
  // Reads the Desktop value as text whatever its type; none when the key or the value is missing.
  std::optional<std::string> UserValue() {
    platform::registry::ScopedKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, key.out()) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExA(key, "ScreenSaveActive", nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
    // Sized as reported, NUL included; the substr cuts at the first NUL, so a stored empty string
    // reads as an empty string and stays distinct from none.
    std::string text(bytes, '\0');
    RegQueryValueExA(key, "ScreenSaveActive", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes);
    return text.substr(0, text.find('\0'));
  }
  // True for a record value of any type, REG_NONE included, since only its existence is queried.
  bool RecordExists() {
    platform::registry::ScopedKey key;
    DWORD type = 0;
    return RegOpenKeyExA(HKEY_CURRENT_USER, ScreenSaverGuard::kRecordKey, 0, KEY_READ, key.out()) == ERROR_SUCCESS &&
           RegQueryValueExA(key, ScreenSaverGuard::kValueName, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS;
  }

  testing_support::PrivateRegistry registry_;
  platform::fault::Scope faults_;
};

TEST_F(ScreenSaverGuardTest, TheUsersSettingComesBackWhole) {
  const std::string longValue(300, 'x');
  // A usual value, no value (deleted again at restore), an empty string (restored as an empty
  // string, not deleted) and a 300-character value that must be read whole.
  for (const std::optional<std::string>& user : {std::optional<std::string>("1"), std::optional<std::string>(),
                                                 std::optional<std::string>(""), std::optional(longValue)}) {
    SetUserValue(user);
    ScreenSaverGuard guard;
    guard.Disable();
    EXPECT_EQ(UserValue(), "0") << user.value_or("<none>");
    guard.Restore();
    EXPECT_EQ(UserValue(), user) << user.value_or("<none>");
    EXPECT_FALSE(RecordExists());
  }
}

// First then second: first saves 1 and writes the record, second finds 0 and the record and saves
// 1 too; first restores 1 and removes the record, then second finds 1, not 0, and leaves it. The
// other order ends the same way.
TEST_F(ScreenSaverGuardTest, OverlappingHoldersPutBackTheUsersSettingInEitherOrder) {
  for (bool firstLeavesFirst : {true, false}) {
    SetUserValue("1");
    ScreenSaverGuard first, second;
    first.Disable();
    second.Disable();
    EXPECT_EQ(UserValue(), "0");
    (firstLeavesFirst ? first : second).Restore();
    (firstLeavesFirst ? second : first).Restore();
    EXPECT_EQ(UserValue(), "1") << (firstLeavesFirst ? "first leaves first" : "second leaves first");
    EXPECT_FALSE(RecordExists());
  }
}

TEST_F(ScreenSaverGuardTest, AHolderThatNeverUnloadsLeavesTheRecordForTheNext) {
  SetUserValue(std::nullopt);
  {
    ScreenSaverGuard crashed;
    // Writes the REG_NONE record and 0; the guard declares no destructor, so nothing puts the
    // value back when it goes.
    crashed.Disable();  // and never restores
  }
  EXPECT_EQ(UserValue(), "0");
  EXPECT_TRUE(RecordExists());
  ScreenSaverGuard next;
  // Finds 0 and the REG_NONE record, takes none as the user's value, and Restore deletes the
  // value.
  next.Disable();
  next.Restore();
  EXPECT_EQ(UserValue(), std::nullopt) << "the user had no value";
}

TEST_F(ScreenSaverGuardTest, AValueTheUserChangedMeanwhileStays) {
  SetUserValue("1");
  ScreenSaverGuard guard;
  guard.Disable();
  // The user writes 1 while the guard holds 0; Restore sees something other than 0 and keeps it.
  SetUserValue("1");
  guard.Restore();
  EXPECT_EQ(UserValue(), "1");
  SetUserValue("0");
  // The first Restore removed the record, so this Disable takes the user's 0 as the value to keep.
  guard.Disable();
  SetUserValue("7");
  guard.Restore();
  EXPECT_EQ(UserValue(), "7");
}

TEST_F(ScreenSaverGuardTest, RegistryFailuresLeaveTheSettingAlone) {
  ScreenSaverGuard noKey;  // no "Control Panel\Desktop" at all
  // Disable cannot open the key and returns without setting disabled_, so Restore returns at once
  // and no record is written.
  noKey.Disable();
  noKey.Restore();
  EXPECT_EQ(UserValue(), std::nullopt);
  EXPECT_FALSE(RecordExists());

  SetUserValue("1");
  // Opening the Desktop key fails for this Disable, which returns before writing anything; Restore
  // then returns at once since disabled_ stayed false.
  platform::fault::FailNext("RegOpenKeyExA", ERROR_ACCESS_DENIED, "HKEY_CURRENT_USER\\Control Panel\\Desktop");
  ScreenSaverGuard denied;
  denied.Disable();
  EXPECT_EQ(UserValue(), "1");
  denied.Restore();
  EXPECT_EQ(UserValue(), "1");

  // The failed query makes ReadText give none for the current value, and with no record present
  // the guard saves none.
  platform::fault::FailNext("RegQueryValueExA", ERROR_ACCESS_DENIED, "HKEY_CURRENT_USER\\Control Panel\\Desktop");
  ScreenSaverGuard unread;
  unread.Disable();
  EXPECT_EQ(UserValue(), "0") << "set to 0 even when it cannot be read";
  unread.Restore();
}

}  // namespace
