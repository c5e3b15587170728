/*
 * Answers MessageBoxA without showing a window: each call is printed to stderr, recorded under the
 * mutex until TakeMessageBoxes hands the list over and empties it, and answered with the button
 * Enter would press.
 */
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/win32/window.h"

namespace {

std::mutex mutex;
std::vector<platform::MessageBoxCall> shown;

// The button that Enter would press: the first, second or third of the set.
int DefaultButton(UINT type) {
  static constexpr int kButtons[][3] = {
      {IDOK, IDOK, IDOK},               {IDOK, IDCANCEL, IDCANCEL},   {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},          {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL},
  };
  // For example, MB_YESNO with MB_DEFBUTTON2 gives set 4 and position 1, so the result is IDNO.
  UINT set = type & 0xF;
  UINT position = (type >> 8) & 0xF;
  // An unknown button set falls back to the OK row, and a position past the third button falls
  // back to the first.
  if (set >= std::size(kButtons)) set = MB_OK;
  if (position > 2) position = 0;
  return kButtons[set][position];
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string textValue = text ? text : "";
  std::string captionValue = caption ? caption : "Error";
  std::fprintf(stderr, "%s: %s\n", captionValue.c_str(), textValue.c_str());
  {
    std::lock_guard lock(mutex);
    shown.push_back(platform::MessageBoxCall{owner, textValue, captionValue, type});
  }
  return DefaultButton(type);
}

namespace platform {

std::vector<MessageBoxCall> TakeMessageBoxes() {
  std::lock_guard lock(mutex);
  return std::exchange(shown, {});
}

}  // namespace platform
