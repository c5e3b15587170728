/*
 * Runs a registrar script that adds or removes registry keys. The text is split into tokens, with
 * %NAME% replacements applied inside each token, then parsed whole into
 * ScriptRoot/ScriptKey/ScriptValue trees. Only after the parse succeeds are the trees walked by
 * RegisterKey or UnregisterKey, root by root and key by key. Any SyntaxError becomes
 * DISP_E_EXCEPTION with the registry untouched. The first registry failure stops the run and is
 * returned as an HRESULT, and earlier writes stay. Key flags choose the treatment: Delete and
 * ForceRemove remove trees, and NoRemove keeps a key when unregistering.
 */
#include "platform/atl/Registrar.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/registry/KeyTree.h"
#include "platform/registry/registry.h"
#include "platform/win32/codepage.h"

namespace platform::atl {
namespace {

// ---- The script as a tree, parsed whole before the registry is touched.

struct SyntaxError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `bytes` is exactly what RegSetValueExW receives: UTF-16 with its terminating NUL for REG_SZ, or
// four little-endian bytes for REG_DWORD.
struct ScriptData {
  DWORD type = REG_SZ;
  std::vector<BYTE> bytes;
};

struct ScriptValue {
  std::u16string name;
  ScriptData data;
};

enum class KeyFlag { Plain, NoRemove, ForceRemove, Delete };

// defaultValue is set only by "name = data"; values and subkeys come from the key's braces.
struct ScriptKey {
  KeyFlag flag = KeyFlag::Plain;
  std::u16string name;
  std::optional<ScriptData> defaultValue;
  std::vector<ScriptValue> values;
  std::vector<ScriptKey> subkeys;
};

struct ScriptRoot {
  HKEY root;
  std::vector<ScriptKey> keys;
};

bool SameWord(std::string_view a, std::string_view b) {
  // The two-range std::equal also compares lengths. The unsigned char cast keeps tolower defined
  // for bytes above 127.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// A quoted token never matches a keyword, so '{' or 'val' in quotes is an ordinary name or datum.
struct Token {
  std::string text;
  bool quoted = false;

  // An unquoted word, compared without regard to case.
  bool Is(std::string_view word) const { return !quoted && SameWord(text, word); }
};

// %NAME% is replaced inside each token, so a replacement holding spaces or
// quotes stays one token; '%%' is a single '%'.
std::string Replace(std::string_view text, const RegistrarReplacements& replacements) {
  // For example, "100%%" becomes "100%". Replacement names are matched without regard to case, and
  // the first match wins.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    std::size_t end = text.find('%', i + 1);
    if (end == std::string_view::npos) throw SyntaxError("unterminated %");
    std::string_view name = text.substr(i + 1, end - i - 1);
    if (name.empty()) {
      out += '%';
    } else {
      auto it = std::find_if(replacements.begin(), replacements.end(),
                             [&](const auto& entry) { return SameWord(entry.first, name); });
      if (it == replacements.end()) throw SyntaxError("unknown replacement");
      out += it->second;
    }
    // Setting i to the closing '%' lets the loop's ++i step past it.
    i = end;
  }
  return out;
}

// Words are separated by white space; 'quoted text' may hold anything, with ''
// for a quote.
std::vector<Token> Tokenize(std::string_view script, const RegistrarReplacements& replacements) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  auto space = [&](std::size_t at) { return std::isspace(static_cast<unsigned char>(script[at])) != 0; };
  while (i < script.size()) {
    if (space(i)) {
      ++i;
      continue;
    }
    Token token;
    if (script[i] == '\'') {
      token.quoted = true;
      for (++i;; ++i) {
        if (i >= script.size()) throw SyntaxError("unterminated quote");
        if (script[i] != '\'') {
          token.text += script[i];
        } else if (i + 1 < script.size() && script[i + 1] == '\'') {
          token.text += '\'';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      while (i < script.size() && !space(i)) token.text += script[i++];
    }
    // Most words hold no '%': they stay as they are, without a copy.
    if (token.text.find('%') != std::string::npos) token.text = Replace(token.text, replacements);
    // Replacement runs on quoted tokens too, so a quoted '%' needs '%%'.
    tokens.push_back(std::move(token));
  }
  return tokens;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  // Each root is a root word, '{', its keys and '}'. An empty script yields no roots and runs as
  // success.
  std::vector<ScriptRoot> Script() {
    std::vector<ScriptRoot> roots;
    while (!Done()) {
      ScriptRoot root{RootKey(Next()), {}};
      // HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes: two levels down.
      const std::size_t depth = root.root == HKEY_CLASSES_ROOT ? 2 : 0;
      Expect("{");
      while (!Peek().Is("}")) root.keys.push_back(Key(depth, 0));
      Expect("}");
      roots.push_back(std::move(root));
    }
    return roots;
  }

 private:
  bool Done() const { return pos_ == tokens_.size(); }
  // Peek throws at the end of the tokens, so a missing '}' or a trailing flag word becomes a
  // SyntaxError instead of a read past the end.
  const Token& Peek() const {
    if (Done()) throw SyntaxError("unexpected end");
    return tokens_[pos_];
  }
  // The returned reference points into tokens_, which is never changed after construction.
  const Token& Next() {
    const Token& t = Peek();
    ++pos_;
    return t;
  }
  void Expect(std::string_view word) {
    if (!Next().Is(word)) throw SyntaxError("expected " + std::string(word));
  }
  // A key or value name: anything but the punctuation words.
  std::u16string Name() {
    const Token& t = Next();
    // Only unquoted punctuation is refused here; callers have already consumed flag words and
    // "val".
    if (t.Is("{") || t.Is("}") || t.Is("=")) throw SyntaxError("expected a name");
    return Utf8ToWide(t.text);
  }
  std::u16string ValueName() {
    std::u16string name = Name();
    if (!registry::StorableValueName(name)) throw SyntaxError("a value name the registry cannot hold");
    return name;
  }
  // The levels a key name adds below its parent ("a\\b" two, "" none: the
  // parent itself), each name one the registry can hold.
  static std::size_t KeyNameDepth(std::u16string_view name) {
    // For example, "a\b\" drops the trailing backslash and counts 2 levels. An empty name adds
    // none.
    if (!name.empty() && name.back() == u'\\') name.remove_suffix(1);
    if (name.empty()) return 0;
    std::size_t depth = 0;
    for (std::size_t start = 0; start != std::u16string_view::npos; ++depth) {
      const std::size_t end = name.find(u'\\', start);
      // When no backslash remains, the npos count takes the rest of the name as the last level.
      if (!registry::StorableKeyName(name.substr(start, end == std::u16string_view::npos ? end : end - start)))
        throw SyntaxError("a key name the registry cannot hold");
      start = end == std::u16string_view::npos ? end : end + 1;
    }
    return depth;
  }

  // Either the short or the long name is accepted, in any case.
  static HKEY RootKey(const Token& t) {
    struct Root {
      const char* shortName;
      const char* longName;
      HKEY key;
    };
    for (const Root& r : {Root{"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                          Root{"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                          Root{"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                          Root{"HKU", "HKEY_USERS", HKEY_USERS}})
      if (t.Is(r.shortName) || t.Is(r.longName)) return r.key;
    throw SyntaxError("unknown root key");
  }

  // s 'text' | d number
  ScriptData Data() {
    // Both tokens are taken before the kind is checked, so every datum is exactly two tokens.
    const Token& kind = Next();
    const Token& value = Next();
    if (kind.Is("s")) {
      std::u16string text = Utf8ToWide(value.text);
      // The terminating NUL is counted in the bytes: 'ab' is 3 char16_t, which is 6 bytes.
      text.push_back(u'\0');
      auto bytes = reinterpret_cast<const BYTE*>(text.data());
      return {REG_SZ, std::vector<BYTE>(bytes, bytes + text.size() * sizeof(char16_t))};
    }
    if (kind.Is("d")) {
      std::string_view digits = value.text;
      int base = 10;
      // The size must be greater than 2, so at least one digit follows 0x. "0x" alone is read in
      // base 10, stops after the "0" and is reported as a bad number.
      if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
      }
      DWORD n = 0;
      // Parsing into a DWORD rejects a sign and any value above 0xFFFFFFFF, both as a bad number.
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n, base);
      if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
        throw SyntaxError("bad number");
      // The four bytes are little-endian: 0x1234 becomes {0x34, 0x12, 0, 0}.
      return {REG_DWORD, {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n >> 16),
                          static_cast<BYTE>(n >> 24)}};
    }
    throw SyntaxError("unknown value type");
  }

  // `depth`: the parent's levels below the registry's root; `nesting`: its
  // braces. Both are bounded by the registry's depth, which also bounds this
  // recursion.
  ScriptKey Key(std::size_t depth, std::size_t nesting) {
    ScriptKey key;
    if (Peek().Is("NoRemove")) key.flag = KeyFlag::NoRemove;
    else if (Peek().Is("ForceRemove")) key.flag = KeyFlag::ForceRemove;
    else if (Peek().Is("Delete")) key.flag = KeyFlag::Delete;
    // The flag word is consumed only when present; otherwise this token becomes the name.
    if (key.flag != KeyFlag::Plain) ++pos_;
    key.name = Name();
    depth += KeyNameDepth(key.name);
    // nesting counts the top-level key as 1. Under HKCR depth starts at 2, so "CLSID\{x}" reaches
    // 4.
    if (depth > registry::kMaxKeyDepth || ++nesting > registry::kMaxKeyDepth)
      throw SyntaxError("a key deeper than the registry allows");
    if (!Done() && Peek().Is("=")) {
      ++pos_;
      key.defaultValue = Data();
    }
    // A key with no braces after it ends here, with only its name and perhaps a default value.
    if (Done() || !Peek().Is("{")) return key;
    ++pos_;
    while (!Peek().Is("}")) {
      // An unquoted "val" always starts a value, so a subkey named val has to be quoted.
      if (Peek().Is("val")) {
        ++pos_;
        std::u16string name = ValueName();
        Expect("=");
        key.values.push_back({std::move(name), Data()});
      } else {
        key.subkeys.push_back(Key(depth, nesting));
      }
    }
    // This consumes the key's closing '}'.
    ++pos_;
    return key;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

// ---- Running the script.

using registry::ScopedKey;

// Absent keys and values count as done, so unregistering twice still succeeds.
LONG IgnoreMissing(LONG rc) { return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc; }

LONG SetData(HKEY key, const std::u16string& name, const ScriptData& data) {
  // The empty name u"" writes the key's default value.
  return RegSetValueExW(key, name.c_str(), 0, data.type, data.bytes.data(), static_cast<DWORD>(data.bytes.size()));
}

LONG RegisterKey(HKEY parent, const ScriptKey& key) {
  // While registering, Delete removes the whole tree and writes nothing beneath it.
  if (key.flag == KeyFlag::Delete) return IgnoreMissing(RegDeleteTreeW(parent, key.name.c_str()));
  ScopedKey opened;
  // RegCreateKeyExW opens the key when it already exists, so registering again updates it in
  // place.
  LONG rc = RegCreateKeyExW(parent, key.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, opened.out(), nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  // ForceRemove empties the key in place rather than deleting and re-creating
  // it, so it keeps its place among its siblings and registering again gives
  // the same file.
  if (key.flag == KeyFlag::ForceRemove)
    if ((rc = RegDeleteTreeW(opened.get(), nullptr)) != ERROR_SUCCESS) return rc;
  // Writes go in the order default value, then values, then subkeys; the first failure returns at
  // once.
  if (key.defaultValue)
    if ((rc = SetData(opened.get(), u"", *key.defaultValue)) != ERROR_SUCCESS) return rc;
  for (const auto& value : key.values)
    if ((rc = SetData(opened.get(), value.name, value.data)) != ERROR_SUCCESS) return rc;
  for (const auto& sub : key.subkeys)
    if ((rc = RegisterKey(opened.get(), sub)) != ERROR_SUCCESS) return rc;
  return ERROR_SUCCESS;
}

bool HasSubkeys(HKEY key) {
  // Only index 0 is asked for. Any answer other than ERROR_NO_MORE_ITEMS, including
  // ERROR_MORE_DATA for a name over 255 characters, counts as a subkey, so the key is kept.
  char16_t name[256];
  DWORD chars = 256;
  return RegEnumKeyExW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
}

LONG UnregisterKey(HKEY parent, const ScriptKey& key) {
  // When unregistering, ForceRemove keys are removed whole, just as Delete keys are.
  if (key.flag == KeyFlag::Delete || key.flag == KeyFlag::ForceRemove)
    return IgnoreMissing(RegDeleteTreeW(parent, key.name.c_str()));
  ScopedKey opened;
  LONG rc = RegOpenKeyExW(parent, key.name.c_str(), 0, KEY_ALL_ACCESS, opened.out());
  // A key that is not there counts as already removed.
  if (rc != ERROR_SUCCESS) return IgnoreMissing(rc);
  for (const auto& value : key.values)
    if ((rc = IgnoreMissing(RegDeleteValueW(opened.get(), value.name.c_str()))) != ERROR_SUCCESS) return rc;
  for (const auto& sub : key.subkeys)
    if ((rc = UnregisterKey(opened.get(), sub)) != ERROR_SUCCESS) return rc;
  // A key that still holds subkeys the script did not remove belongs to others too.
  if (key.flag == KeyFlag::NoRemove || HasSubkeys(opened.get())) return ERROR_SUCCESS;
  // The key has no subkeys left by this point; any values the script did not list are deleted with
  // it.
  return IgnoreMissing(RegDeleteKeyW(parent, key.name.c_str()));
}

}  // namespace

HRESULT RunRegistrarScript(std::string_view script, const RegistrarReplacements& replacements, bool doRegister) {
  std::vector<ScriptRoot> roots;
  try {
    // The whole script is tokenized and parsed before any registry call.
    roots = Parser(Tokenize(script, replacements)).Script();
  } catch (const SyntaxError&) {
    return DISP_E_EXCEPTION;
  }
  for (const auto& root : roots) {
    for (const auto& key : root.keys) {
      // Keys run in script order, and a failure stops the roots and keys that follow.
      LONG rc = doRegister ? RegisterKey(root.root, key) : UnregisterKey(root.root, key);
      if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
    }
  }
  return S_OK;
}

}  // namespace platform::atl
