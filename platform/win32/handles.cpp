/*
 * Keeps one process-wide table from handle values to shared kernel objects, guarded by a single
 * mutex. AddHandle issues increasing multiples of 4 starting at 4, so a value is never 0 or
 * INVALID_HANDLE_VALUE and is not handed out twice. FindHandle returns a shared copy, so a caller
 * keeps its object alive even if another thread removes the handle meanwhile. CloseHandle removes
 * only objects whose closedByCloseHandle allows it.
 */
#include "platform/win32/handles.h"

#include <mutex>
#include <unordered_map>

namespace platform::win32 {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Starting at 4 rules out 0, and -1 is never a multiple of 4.
  std::uintptr_t next = 4;  // multiples of 4, as kernel handles are
};

HandleTable& Table() {
  // A function-local static is built once, on first use, even when threads race.
  static HandleTable table;
  return table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == table.objects.end()) return nullptr;
  auto object = std::move(it->second);
  table.objects.erase(it);
  return object;
}

}  // namespace platform::win32

using namespace platform::win32;

BOOL CloseHandle(HANDLE handle) {
  return Win32Call(FALSE, [&] {
    auto object = FindHandle(handle);
    // The final RemoveHandle check catches a handle that another thread removed after FindHandle
    // found it.
    if (!object || !object->closedByCloseHandle() || !RemoveHandle(handle)) throw Win32Error(ERROR_INVALID_HANDLE);
    return TRUE;
  });
}
