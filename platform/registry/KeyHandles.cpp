/*
 * Maps HKEY numbers to the opened keys behind them, under one process-wide table guarded by a
 * mutex. Predefined roots are answered before the table is consulted, so they never take or need
 * the lock.
 */
#include "platform/registry/KeyHandles.h"

#include <new>

#include "platform/registry/registry.h"
#include "platform/win32/codepage.h"

namespace platform::registry {
namespace {

std::optional<OpenedKey> Predefined(HKEY key) {
  constexpr REGSAM kAll = ~REGSAM{0};
  // The classes root is no root of its own: it opens HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
  if (key == HKEY_CLASSES_ROOT) return OpenedKey{{Root::LocalMachine, {u"SOFTWARE", u"Classes"}}, kAll, true};
  if (key == HKEY_LOCAL_MACHINE) return OpenedKey{{Root::LocalMachine, {}}, kAll, true};
  if (key == HKEY_CURRENT_USER) return OpenedKey{{Root::CurrentUser, {}}, kAll, true};
  if (key == HKEY_USERS) return OpenedKey{{Root::Users, {}}, kAll, true};
  return std::nullopt;
}

}  // namespace

std::string PathText(const KeyPath& path) {
  std::string text(RootName(path.root));
  // Each name adds a backslash; {LocalMachine, {SOFTWARE, Classes}} gives
  // "HKEY_LOCAL_MACHINE\SOFTWARE\Classes".
  for (const auto& name : path.names) text += '\\' + WideToUtf8(name);
  return text;
}

KeyHandles& KeyHandles::Instance() {
  // Never destroyed: handles may still be closed while the process ends.
  alignas(KeyHandles) static unsigned char storage[sizeof(KeyHandles)];
  // Placement new into static storage, so no destructor ever runs on the table.
  static KeyHandles* handles = ::new (storage) KeyHandles;
  return *handles;
}

HKEY KeyHandles::Add(OpenedKey key) {
  std::lock_guard lock(mutex_);
  ULONG_PTR id = next_;
  // Ids go 0x1000, 0x1004, 0x1008 and only grow, so a closed handle's number is never handed out
  // again.
  next_ += 4;
  keys_.emplace(id, std::move(key));
  return reinterpret_cast<HKEY>(id);
}

std::optional<OpenedKey> KeyHandles::Find(HKEY key) const {
  if (auto root = Predefined(key)) return root;
  std::lock_guard lock(mutex_);
  auto it = keys_.find(reinterpret_cast<ULONG_PTR>(key));
  if (it == keys_.end()) return std::nullopt;
  // A copy, so the caller keeps it after the handle is closed.
  return it->second;
}

bool KeyHandles::Close(HKEY key) {
  if (Predefined(key)) return true;
  std::lock_guard lock(mutex_);
  return keys_.erase(reinterpret_cast<ULONG_PTR>(key)) > 0;
}

}  // namespace platform::registry
