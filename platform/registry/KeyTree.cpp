/*
 * Holds the registry's keys and values in memory and compares their names case-insensitively.
 * SameName upper-cases unit by unit through Upper, and every lookup in Key and Tree goes through
 * it, finding the first match in creation order. Tree walks a KeyPath from its root one name at a
 * time, either stopping at a missing key or adding it. The name checks and byte conversions serve
 * the file reader and writer.
 */
#include "platform/registry/KeyTree.h"

#include <algorithm>
#include <utility>
#include <locale.h>
#include <wctype.h>

namespace platform::registry {
namespace {

// Upper-cases one UTF-16 unit. ASCII directly; other units through the C.UTF-8
// locale's case table (simple one-to-one mappings), which is how names outside
// ASCII still match whatever case they are written in.
char16_t Upper(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  // A surrogate half has no case of its own, so it stays as it is.
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  // Made once for the process; when the locale is missing, units outside ASCII only match exactly.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (!utf8) return c;
  auto up = towupper_l(static_cast<wint_t>(c), utf8);
  // Keep mappings inside the 16-bit range and away from ASCII, so a non-ASCII
  // name never matches an ASCII one (dotless i against "I").
  return (up < 0x80 || up > 0xFFFF) ? c : static_cast<char16_t>(up);
}

template <class Items>
auto FindNamed(Items& items, std::u16string_view name) {
  // A linear search: with names unique up to case, the first match is the only one.
  return std::find_if(items.begin(), items.end(), [&](const auto& item) { return SameName(item.name(), name); });
}

template <class Items>
auto FindValueNamed(Items& items, std::u16string_view name) {
  return std::find_if(items.begin(), items.end(), [&](const Value& v) { return SameName(v.name, name); });
}

}  // namespace

std::string_view RootName(Root root) {
  switch (root) {
    case Root::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case Root::CurrentUser: return "HKEY_CURRENT_USER";
    case Root::Users: return "HKEY_USERS";
  }
  // Only reached for a value outside the enum; the result is then empty.
  return {};
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// An empty name passes: it is the default value's.
bool StorableValueName(std::u16string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c == u'\0') return false;
    // A high surrogate followed by a low one is one character; a high one at the end, or a low one
    // alone, falls through to the next check and is refused.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      ++i;  // a pair
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) return false;
  }
  return true;
}

bool StorableKeyName(std::u16string_view name) {
  // "CLSID" passes; "", a name of 256 units, or one holding a line break does not.
  return !name.empty() && name.size() <= kMaxKeyNameLength &&
         name.find_first_of(u"\r\n") == std::u16string_view::npos && StorableValueName(name);
}

std::vector<BYTE> BytesOfUnits(std::u16string_view units) {
  std::vector<BYTE> bytes(units.size() * 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Little-endian: u"A" gives the bytes 41 00.
    bytes[2 * i] = static_cast<BYTE>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<BYTE>(units[i] >> 8);
  }
  return bytes;
}

std::u16string UnitsOfBytes(std::span<const BYTE> bytes) {
  // Integer division drops an odd last byte: three bytes give one unit.
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return units;
}

const Key* Key::Find(std::u16string_view name) const {
  auto it = FindNamed(subkeys_, name);
  return it == subkeys_.end() ? nullptr : &*it;
}

Key* Key::Find(std::u16string_view name) {
  auto it = FindNamed(subkeys_, name);
  return it == subkeys_.end() ? nullptr : &*it;
}

Key& Key::FindOrAdd(std::u16string_view name, bool* created) {
  Key* found = Find(name);
  if (created) *created = !found;
  if (found) return *found;
  // Adding to subkeys_ may move the vector's elements, so references to this key's other subkeys
  // taken earlier no longer hold.
  return subkeys_.emplace_back(Key(std::u16string(name)));
}

bool Key::Remove(std::u16string_view name) {
  auto it = FindNamed(subkeys_, name);
  if (it == subkeys_.end()) return false;
  subkeys_.erase(it);
  return true;
}

const Value* Key::FindValue(std::u16string_view name) const {
  auto it = FindValueNamed(values_, name);
  return it == values_.end() ? nullptr : &*it;
}

bool Key::SetValue(Value value) {
  auto it = FindValueNamed(values_, value.name);
  if (it == values_.end()) {
    values_.push_back(std::move(value));
    return true;
  }
  // The name keeps the case it was created with.
  if (it->type == value.type && it->data == value.data) return false;
  it->type = value.type;
  it->data = std::move(value.data);
  return true;
}

bool Key::RemoveValue(std::u16string_view name) {
  auto it = FindValueNamed(values_, name);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

Tree::Tree() {
  for (Root r : {Root::LocalMachine, Root::CurrentUser, Root::Users}) {
    auto name = RootName(r);
    // Root names are ASCII, so widening each char gives their UTF-16 form.
    root(r) = Key(std::u16string(name.begin(), name.end()));
  }
}

const Key* Tree::Find(const KeyPath& path) const {
  const Key* key = &root(path.root);
  for (const auto& name : path.names)
    if (!(key = key->Find(name))) return nullptr;
  return key;
}

Key* Tree::Find(const KeyPath& path) {
  // Shares the walk with the const version; the result points into this non-const tree, so
  // dropping const is sound.
  return const_cast<Key*>(std::as_const(*this).Find(path));
}

Key& Tree::FindOrCreate(const KeyPath& path, bool* created) {
  Key* key = &root(path.root);
  bool made = false;
  for (const auto& name : path.names) {
    bool step = false;
    key = &key->FindOrAdd(name, &step);
    // Once one name was missing every later one is new too, but the flag is kept across steps
    // rather than read from the last.
    made = made || step;
  }
  if (created) *created = made;
  return *key;
}

}  // namespace platform::registry
