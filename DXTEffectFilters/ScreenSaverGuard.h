#pragma once
// ScreenSaverGuard: keeps the screen saver off while the module is loaded
// ("ScreenSaveActive" = "0" under HKEY_CURRENT_USER "Control Panel\Desktop")
// and puts the user's setting back at unload.
//
// The user's value (or its absence) is also recorded under the module's own
// key, so that it survives processes that overlap or end without unloading:
// a guard that finds "0" already written and a record left by another holder
// takes the record as the user's value. At unload the value is put back only
// while it still reads the "0" the guard wrote (a user who had none gets the
// value deleted again), and the record is removed. Values of any length are
// read and written whole. Registry failures are ignored.
#include <optional>
#include <string>

class ScreenSaverGuard {
 public:
  void Disable();
  void Restore();

  // Where the user's value is recorded (under HKEY_CURRENT_USER), and the
  // name of the record's value.
  static constexpr char kRecordKey[] = "Software\\zoral Technologies\\Shadework";
  static constexpr char kValueName[] = "ScreenSaveActive";

 private:
  std::string keyPath_ = "Control Panel\\Desktop";
  bool disabled_ = false;
  std::optional<std::string> saved_;  // the user's text; none: the user had no value
};
