#pragma once
// The table of open registry keys. An HKEY of an opened key is a number handed
// out here (never reused), naming the key's path and the access it was opened
// with; a handle to a key that is later deleted answers ERROR_KEY_DELETED (a key
// created again at the same path is found again through it). The predefined
// roots are not in the table: they resolve directly, with every access right.
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/base/types.h"
#include "platform/registry/KeyTree.h"

namespace platform::registry {

struct OpenedKey {
  KeyPath path;
  REGSAM access = 0;
  bool predefined = false;  // a root: always present, never deleted
};

// "HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID" (UTF-8): the subject of fault rules.
std::string PathText(const KeyPath& path);

class KeyHandles {
 public:
  static KeyHandles& Instance();

  HKEY Add(OpenedKey key);
  // The key behind a handle (predefined roots included); nullopt for a handle
  // that is not open.
  std::optional<OpenedKey> Find(HKEY key) const;
  // False for a handle that is not open; closing a predefined root succeeds.
  bool Close(HKEY key);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<ULONG_PTR, OpenedKey> keys_;
  ULONG_PTR next_ = 0x1000;
};

}  // namespace platform::registry
