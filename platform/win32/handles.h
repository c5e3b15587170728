#pragma once
// Kernel object handles. Open files and file searches live in one process-wide
// table under handle values that are never reused, so a closed or foreign
// handle is reported (ERROR_INVALID_HANDLE) instead of being followed.
#include <memory>

#include "platform/base/hresult.h"
#include "platform/win32/Win32Error.h"

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

extern "C" {
// Closes a file handle. Searches are closed with FindClose, as on Windows.
ZORAL_API BOOL CloseHandle(HANDLE handle);
}

namespace platform::win32 {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // False for objects that have their own closing call (searches).
  virtual bool closedByCloseHandle() const { return true; }
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object behind `handle`, or null.
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
// Takes the object out of the table; null when the handle is unknown.
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle);

// The object behind `handle` when it is a T; throws ERROR_INVALID_HANDLE otherwise.
template <class T>
std::shared_ptr<T> FindHandleOf(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(FindHandle(handle));
  if (!object) throw Win32Error(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace platform::win32
