// ScreenSaverGuard: the screen saver off while the module is loaded.
#include "DXTEffectFilters/ScreenSaverGuard.h"

#include <vector>

#include "platform/registry/registry.h"

namespace {

using platform::registry::ScopedKey;

// A REG_SZ value's text, whole; none when it is missing or of another type.
std::optional<std::string> ReadText(HKEY key, const char* name) {
  // The first query asks only for the type and the size in bytes, terminator included; a missing
  // value or one of another type ends here.
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
    return std::nullopt;
  // One byte more than reported and zero-filled, so the text ends in a NUL even when the stored
  // data has none.
  std::vector<char> data(bytes + 1, '\0');
  // A failure here also gives none, for instance ERROR_MORE_DATA when the value grew after the
  // size query.
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  return std::string(data.data());  // up to its terminating NUL
}

void WriteText(HKEY key, const char* name, const std::string& text) {
  // The size counts the terminating NUL, so an empty text is stored as one byte and reads back as
  // an empty string, not as none.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
}

// The record: the user's text as REG_SZ, or REG_NONE for a user without a value.
struct Record {
  bool exists = false;
  std::optional<std::string> value;
};

Record ReadRecord() {
  ScopedKey key;
  Record record;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, ScreenSaverGuard::kRecordKey, 0, KEY_READ, key.out()) != ERROR_SUCCESS)
    return record;
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExA(key, ScreenSaverGuard::kValueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
    return record;
  // A REG_NONE record (a user without a value) exists but leaves value empty; a record of any
  // other type counts as no record at all.
  record.exists = type == REG_SZ || type == REG_NONE;
  if (type == REG_SZ) record.value = ReadText(key, ScreenSaverGuard::kValueName);
  return record;
}

void WriteRecord(const std::optional<std::string>& value) {
  ScopedKey key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, ScreenSaverGuard::kRecordKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      key.out(), nullptr) != ERROR_SUCCESS)
    return;
  // None is stored as an empty REG_NONE value rather than being deleted, so ReadRecord can tell a
  // user without a value from no record.
  if (value)
    WriteText(key, ScreenSaverGuard::kValueName, *value);
  else
    RegSetValueExA(key, ScreenSaverGuard::kValueName, 0, REG_NONE, nullptr, 0);
}

void RemoveRecord() {
  ScopedKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, ScreenSaverGuard::kRecordKey, 0, KEY_SET_VALUE, key.out()) != ERROR_SUCCESS)
    return;
  // Only the value is deleted; the record key itself stays.
  RegDeleteValueA(key, ScreenSaverGuard::kValueName);
}

}  // namespace

void ScreenSaverGuard::Disable() {
  ScopedKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_ALL_ACCESS, key.out()) != ERROR_SUCCESS) return;
  // A missing or non-REG_SZ Desktop value reads as none, and Restore later deletes the value for
  // it.
  const std::optional<std::string> current = ReadText(key, kValueName);
  const Record record = ReadRecord();
  // For example, a second guard finds 0 and the record 1, and saves 1 rather than its own view of
  // 0.
  if (current == "0" && record.exists) {
    saved_ = record.value;  // another holder's record keeps the user's value
  } else {
    saved_ = current;
    // Otherwise the current value becomes the record, replacing any older one.
    WriteRecord(saved_);
  }
  // Written even when WriteRecord could not create the record key, since WriteRecord reports
  // nothing.
  WriteText(key, kValueName, "0");
  disabled_ = true;
}

void ScreenSaverGuard::Restore() {
  // Cleared before any registry call, so a second Restore does nothing even if the key cannot be
  // opened.
  if (!disabled_) return;
  disabled_ = false;
  ScopedKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.out()) ==
      ERROR_SUCCESS) {
    // A value that no longer reads 0 was changed by the user or already put back by another
    // holder, and is left as it is.
    if (ReadText(key, kValueName) == "0") {
      if (saved_)
        WriteText(key, kValueName, *saved_);
      else
        RegDeleteValueA(key, kValueName);
    }
  }
  // The record goes even when the Desktop key could not be opened.
  RemoveRecord();
}
