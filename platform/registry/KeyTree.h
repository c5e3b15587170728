#pragma once
// The registry's content in memory: three real roots (HKEY_LOCAL_MACHINE,
// HKEY_CURRENT_USER, HKEY_USERS), each a tree of keys. Subkeys and values keep
// their creation order; names compare case-insensitively and keep their case.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/types.h"

namespace platform::registry {

enum class Root { LocalMachine, CurrentUser, Users };
inline constexpr std::size_t kRootCount = 3;

// The root's name as it stands in the file ("HKEY_LOCAL_MACHINE").
std::string_view RootName(Root root);

// Case-insensitive equality of names (simple Unicode case folding).
bool SameName(std::u16string_view a, std::u16string_view b);

// The registry's limits, as Windows has them: a key lies at most 512 levels
// below its root, and a key's name has at most 255 characters (UTF-16 units).
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxKeyNameLength = 255;

// Names the file can hold as they are: no NUL and no surrogate without its
// pair (the file is UTF-8, where such a unit would become U+FFFD and two names
// could merge). A key name also has 1 to 255 characters and no line break.
bool StorableValueName(std::u16string_view name);
bool StorableKeyName(std::u16string_view name);

// String data is stored as UTF-16 units in little-endian bytes, as on Windows.
std::vector<BYTE> BytesOfUnits(std::u16string_view units);
std::u16string UnitsOfBytes(std::span<const BYTE> bytes);  // an odd last byte is dropped

struct Value {
  std::u16string name;  // empty = the key's default value
  DWORD type = 0;
  std::vector<BYTE> data;

  friend bool operator==(const Value&, const Value&) = default;
};

class Key {
 public:
  Key() = default;
  explicit Key(std::u16string name) : name_(std::move(name)) {}

  const std::u16string& name() const { return name_; }
  const std::vector<Key>& subkeys() const { return subkeys_; }
  const std::vector<Value>& values() const { return values_; }

  const Key* Find(std::u16string_view name) const;
  Key* Find(std::u16string_view name);
  // The subkey of that name, added at the end when missing.
  Key& FindOrAdd(std::u16string_view name, bool* created = nullptr);
  // Removes the subkey (with everything below it); false when there is none.
  bool Remove(std::u16string_view name);
  // Each of these returns whether the key changed.
  bool ClearSubkeys() { return std::exchange(subkeys_, {}).size() > 0; }

  const Value* FindValue(std::u16string_view name) const;
  // Sets a value: in place when the name exists, else appended.
  bool SetValue(Value value);
  bool RemoveValue(std::u16string_view name);
  bool ClearValues() { return std::exchange(values_, {}).size() > 0; }

  friend bool operator==(const Key&, const Key&) = default;

 private:
  std::u16string name_;
  std::vector<Value> values_;
  std::vector<Key> subkeys_;
};

// A key's place: its root and the names leading to it from there (at most
// kMaxKeyDepth of them).
struct KeyPath {
  Root root = Root::LocalMachine;
  std::vector<std::u16string> names;
};

class Tree {
 public:
  Tree();

  Key& root(Root r) { return roots_[static_cast<std::size_t>(r)]; }
  const Key& root(Root r) const { return roots_[static_cast<std::size_t>(r)]; }

  // nullptr when a key on the way is missing.
  const Key* Find(const KeyPath& path) const;
  Key* Find(const KeyPath& path);
  // Creates the missing keys on the way; `created`: whether any was missing.
  Key& FindOrCreate(const KeyPath& path, bool* created = nullptr);

  friend bool operator==(const Tree&, const Tree&) = default;

 private:
  std::array<Key, kRootCount> roots_;
};

}  // namespace platform::registry
