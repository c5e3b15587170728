#include "platform/registry/RegistryCalls.h"

#include <cstring>
#include <optional>

#include "platform/base/fault.h"
#include "platform/registry/KeyHandles.h"
#include "platform/registry/RegistryFile.h"
#include "platform/registry/registry.h"
#include "platform/win32/codepage.h"

namespace platform::registry {
namespace {

constexpr REGSAM GENERIC_READ = 0x80000000;
constexpr REGSAM GENERIC_WRITE = 0x40000000;
constexpr REGSAM GENERIC_EXECUTE = 0x20000000;
constexpr REGSAM GENERIC_ALL = 0x10000000;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

// The rights a handle opened with `sam` holds (generic rights mapped to the key's).
REGSAM Granted(REGSAM sam) {
  REGSAM granted = sam & 0x00FFFFFF;
  if (sam & (GENERIC_READ | GENERIC_EXECUTE)) granted |= KEY_READ;
  if (sam & GENERIC_WRITE) granted |= KEY_WRITE;
  if (sam & (GENERIC_ALL | MAXIMUM_ALLOWED)) granted |= KEY_ALL_ACCESS;
  return granted;
}

// "a\b\c" as names; one final '\' is allowed. nullopt when a name on the way is
// empty ("\a", "a\\b").
std::optional<std::vector<std::u16string>> SplitSubKey(OptionalText subKey) {
  std::vector<std::u16string> names;
  std::u16string_view rest = subKey ? subKey : u"";
  if (!rest.empty() && rest.back() == u'\\') rest.remove_suffix(1);
  if (rest.empty()) return names;
  for (;;) {
    auto end = rest.find(u'\\');
    auto name = rest.substr(0, end);
    if (name.empty()) return std::nullopt;
    names.emplace_back(name);
    if (end == std::u16string_view::npos) return names;
    rest.remove_prefix(end + 1);
  }
}

// The key a call acts on: the handle's key and the names below it.
struct Target {
  OpenedKey base;
  std::vector<std::u16string> sub;

  KeyPath path() const {
    KeyPath p = base.path;
    p.names.insert(p.names.end(), sub.begin(), sub.end());
    return p;
  }
  // The path, for a call done with the target: its names are moved, not copied.
  KeyPath TakePath() {
    KeyPath p = std::move(base.path);
    p.names.insert(p.names.end(), std::make_move_iterator(sub.begin()), std::make_move_iterator(sub.end()));
    return p;
  }
  // The handle is a root and the call acts on the root itself.
  bool atRoot() const { return base.predefined && sub.empty(); }
};

// Looks the handle up and asks the fault table. ERROR_BAD_PATHNAME when the
// sub key's names are malformed; ERROR_INVALID_PARAMETER when a name is not one
// the registry can hold or the key would lie deeper than it allows.
LONG Begin(std::string_view call, HKEY key, OptionalText subKey, Target& target) {
  auto base = KeyHandles::Instance().Find(key);
  auto names = SplitSubKey(subKey);
  if (base) target = {std::move(*base), names ? std::move(*names) : std::vector<std::u16string>{}};
  // The subject, the key's path as text, is made only while a rule or hold
  // could act on the call.
  if (fault::Armed(call)) {
    std::string subject;
    if (base) {
      subject = PathText(target.path());
      if (!names) subject += '\\' + WideToUtf8(subKey);
    }
    if (auto code = fault::Take(call, subject)) return *code;
  }
  if (!base) return ERROR_INVALID_HANDLE;
  if (!names) return ERROR_BAD_PATHNAME;
  if (target.base.path.names.size() + target.sub.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
  for (const auto& name : target.sub)
    if (!StorableKeyName(name)) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

// Begin for a call on a value of the handle's own key.
LONG BeginValue(std::string_view call, HKEY key, OptionalText valueName, Target& target) {
  if (LONG rc = Begin(call, key, nullptr, target); rc != ERROR_SUCCESS) return rc;
  return StorableValueName(valueName ? valueName : u"") ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

bool BaseGone(const Tree& tree, const Target& target) {
  return !target.base.predefined && !tree.Find(target.base.path);
}

// The key the handle names, then the names below it: one walk from the root.
template <class K>
K* FindBelow(K* key, const std::vector<std::u16string>& names) {
  for (const auto& name : names)
    if (!key || !(key = key->Find(name))) return nullptr;
  return key;
}

// The roots always exist, even HKEY_CLASSES_ROOT before anything was written
// under it: it then reads as an empty key.
const Key* FindTarget(const Tree& tree, const Target& target, LONG& rc) {
  static const Key kEmpty;
  const Key* base = tree.Find(target.base.path);
  if (!base && !target.base.predefined) {
    rc = ERROR_KEY_DELETED;
    return nullptr;
  }
  if (const Key* key = FindBelow(base, target.sub)) return key;
  if (target.atRoot()) return &kEmpty;
  rc = ERROR_FILE_NOT_FOUND;
  return nullptr;
}

// `changed`: set when the root's keys had to be made (HKEY_CLASSES_ROOT's).
Key* FindTarget(Tree& tree, const Target& target, LONG& rc, bool& changed) {
  Key* base = tree.Find(target.base.path);
  if (!base && !target.base.predefined) {
    rc = ERROR_KEY_DELETED;
    return nullptr;
  }
  if (target.atRoot()) return base ? base : &tree.FindOrCreate(target.base.path, &changed);
  if (Key* key = FindBelow(base, target.sub)) return key;
  rc = ERROR_FILE_NOT_FOUND;
  return nullptr;
}

bool Allows(const OpenedKey& key, REGSAM needed) { return (key.access & needed) == needed; }

// Runs `read` on the handle's own key when the handle holds the `needed` right
// (and the value name, for a call on a value, is one the registry can hold).
template <class Fn>
LONG ReadKey(std::string_view call, HKEY key, REGSAM needed, OptionalText valueName, Fn read) {
  Target target;
  if (LONG rc = BeginValue(call, key, valueName, target); rc != ERROR_SUCCESS) return rc;
  if (!Allows(target.base, needed)) return ERROR_ACCESS_DENIED;
  return RegistryFile::Instance().Read([&](const Tree& tree) {
    LONG rc = ERROR_SUCCESS;
    const Key* k = FindTarget(tree, target, rc);
    return k ? read(*k) : rc;
  });
}

template <class Fn>
LONG ChangeKey(std::string_view call, HKEY key, REGSAM needed, OptionalText valueName, Fn change) {
  Target target;
  if (LONG rc = BeginValue(call, key, valueName, target); rc != ERROR_SUCCESS) return rc;
  if (!Allows(target.base, needed)) return ERROR_ACCESS_DENIED;
  return RegistryFile::Instance().Change([&](Tree& tree, bool& changed) {
    LONG rc = ERROR_SUCCESS;
    Key* k = FindTarget(tree, target, rc, changed);
    return k ? change(*k, changed) : rc;
  });
}

}  // namespace

LONG OpenKey(std::string_view call, HKEY key, OptionalText subKey, REGSAM sam, HKEY* result) {
  if (result) *result = nullptr;
  Target target;
  LONG rc = Begin(call, key, subKey, target);
  if (rc == ERROR_BAD_PATHNAME) return ERROR_FILE_NOT_FOUND;
  if (rc != ERROR_SUCCESS) return rc;
  if (!result) return ERROR_INVALID_PARAMETER;
  rc = RegistryFile::Instance().Read([&](const Tree& tree) {
    LONG found = ERROR_SUCCESS;
    FindTarget(tree, target, found);
    return found;
  });
  if (rc != ERROR_SUCCESS) return rc;
  const bool atRoot = target.atRoot();
  *result = KeyHandles::Instance().Add({target.TakePath(), Granted(sam), atRoot});
  return ERROR_SUCCESS;
}

LONG CreateKey(std::string_view call, HKEY key, OptionalText subKey, std::u16string_view cls, DWORD options,
               REGSAM sam, HKEY* result, DWORD* disposition) {
  if (result) *result = nullptr;
  Target target;
  if (LONG rc = Begin(call, key, subKey, target); rc != ERROR_SUCCESS) return rc;
  if (!result) return ERROR_INVALID_PARAMETER;
  // Volatile keys and key classes are not kept.
  if (options != REG_OPTION_NON_VOLATILE || !cls.empty()) return ERROR_INVALID_PARAMETER;

  bool created = false;
  LONG rc = RegistryFile::Instance().Change([&](Tree& tree, bool& changed) {
    LONG found = ERROR_SUCCESS;
    Key* parent = FindTarget(tree, Target{target.base, {}}, found, changed);
    if (!parent) return found;
    for (const auto& name : target.sub) {
      parent = &parent->FindOrAdd(name, &created);
      changed = changed || created;
    }
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  const bool atRoot = target.atRoot();
  *result = KeyHandles::Instance().Add({target.TakePath(), Granted(sam), atRoot});
  return ERROR_SUCCESS;
}

LONG CloseKey(HKEY key) {
  if (fault::Armed("RegCloseKey")) {
    auto open = KeyHandles::Instance().Find(key);
    if (auto code = fault::Take("RegCloseKey", open ? PathText(open->path) : std::string())) return *code;
  }
  return KeyHandles::Instance().Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG QueryValue(std::string_view call, HKEY key, OptionalText name, Value& out) {
  return ReadKey(call, key, KEY_QUERY_VALUE, name, [&](const Key& k) {
    const Value* value = k.FindValue(name ? name : u"");
    if (!value) return ERROR_FILE_NOT_FOUND;
    out = *value;
    return ERROR_SUCCESS;
  });
}

LONG SetValue(std::string_view call, HKEY key, Value value) {
  return ChangeKey(call, key, KEY_SET_VALUE, value.name.c_str(), [&](Key& k, bool& changed) {
    changed = k.SetValue(std::move(value)) || changed;
    return ERROR_SUCCESS;
  });
}

LONG DeleteValue(std::string_view call, HKEY key, OptionalText name) {
  return ChangeKey(call, key, KEY_SET_VALUE, name, [&](Key& k, bool& changed) {
    if (!k.RemoveValue(name ? name : u"")) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG DeleteKey(std::string_view call, HKEY key, OptionalText subKey) {
  Target target;
  LONG rc = Begin(call, key, subKey, target);
  if (rc == ERROR_BAD_PATHNAME) return ERROR_FILE_NOT_FOUND;
  if (rc != ERROR_SUCCESS) return rc;
  if (!subKey) return ERROR_INVALID_PARAMETER;
  KeyPath path = target.path();
  if (target.atRoot() || path.names.empty()) return ERROR_ACCESS_DENIED;
  return RegistryFile::Instance().Change([&](Tree& tree, bool& changed) {
    if (BaseGone(tree, target)) return ERROR_KEY_DELETED;
    std::u16string name = path.names.back();
    path.names.pop_back();
    Key* parent = tree.Find(path);
    const Key* victim = parent ? parent->Find(name) : nullptr;
    if (!victim) return ERROR_FILE_NOT_FOUND;
    if (!victim->subkeys().empty()) return ERROR_ACCESS_DENIED;
    changed = parent->Remove(name);
    return ERROR_SUCCESS;
  });
}

LONG DeleteTree(std::string_view call, HKEY key, OptionalText subKey) {
  Target target;
  LONG rc = Begin(call, key, subKey, target);
  if (rc == ERROR_BAD_PATHNAME) return ERROR_FILE_NOT_FOUND;
  if (rc != ERROR_SUCCESS) return rc;
  return RegistryFile::Instance().Change([&](Tree& tree, bool& changed) {
    LONG found = ERROR_SUCCESS;
    if (target.sub.empty()) {
      // Everything below the key goes; the key stays.
      Key* k = FindTarget(tree, target, found, changed);
      if (!k) return found;
      const bool subkeys = k->ClearSubkeys();
      const bool values = k->ClearValues();
      changed = changed || subkeys || values;
      return ERROR_SUCCESS;
    }
    Target parentTarget = target;
    std::u16string name = parentTarget.sub.back();
    parentTarget.sub.pop_back();
    Key* parent = FindTarget(tree, parentTarget, found, changed);
    if (!parent) return found;
    if (!parent->Remove(name)) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG SubkeyName(std::string_view call, HKEY key, DWORD index, std::u16string& name) {
  return ReadKey(call, key, KEY_ENUMERATE_SUB_KEYS, nullptr, [&](const Key& k) {
    if (index >= k.subkeys().size()) return ERROR_NO_MORE_ITEMS;
    name = k.subkeys()[index].name();
    return ERROR_SUCCESS;
  });
}

LONG ListKey(std::string_view call, HKEY key, REGSAM needed, KeyListing& out) {
  return ReadKey(call, key, needed, nullptr, [&](const Key& k) {
    out.subkeys.clear();
    for (const auto& sub : k.subkeys()) out.subkeys.push_back(sub.name());
    out.values = k.values();
    return ERROR_SUCCESS;
  });
}

LONG CopyData(std::span<const BYTE> bytes, BYTE* data, DWORD* size) {
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(bytes.size());
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) std::memcpy(data, bytes.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace platform::registry
