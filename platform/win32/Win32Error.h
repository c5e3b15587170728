#pragma once
// How the layer's Win32 calls fail: inside, a failure travels as a Win32Error
// carrying the Win32 code; at the call's border Win32Call turns it into the
// thread's last error and the call's failure value. errno values from the C
// library become Win32 codes here and nowhere else.
#include <new>
#include <stdexcept>
#include <string_view>

#include "platform/win32/error.h"

namespace platform::win32 {

class Win32Error : public std::runtime_error {
 public:
  explicit Win32Error(DWORD code);
  DWORD code() const { return code_; }

 private:
  DWORD code_;
};

// The Win32 code for an errno value. Windows tells a missing file in an existing
// folder (ERROR_FILE_NOT_FOUND) from a missing folder (ERROR_PATH_NOT_FOUND);
// given the path that failed, ENOENT is told apart the same way.
DWORD ErrorFromErrno(int err, std::string_view nativePath = {});
// The C runtime's errno for a Win32 code, for the calls that report with errno.
int ErrnoFromError(DWORD code);

// Throws the current errno as a Win32Error.
[[noreturn]] void ThrowErrno(std::string_view nativePath = {});
// Throws the code of the fault rule that matches this call, if one does.
void ThrowIfInjected(std::string_view call, std::string_view subject = {});

// Runs `body`; a failure becomes the thread's last error and `failure` is
// returned.
template <class R, class F>
R Win32Call(R failure, F&& body) {
  try {
    return body();
  } catch (const Win32Error& e) {
    SetLastError(e.code());
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return failure;
}

}  // namespace platform::win32
