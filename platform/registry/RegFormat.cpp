#include "platform/registry/RegFormat.h"

#include <array>

#include "platform/base/guid.h"
#include "platform/base/hresult.h"
#include "platform/registry/registry.h"
#include "platform/win32/codepage.h"

namespace platform::registry {
namespace {

// ---- Writing: straight into one buffer, without a string per piece.

constexpr std::size_t kHexLineWidth = 76;
constexpr char kHexDigits[] = "0123456789abcdef";

// Per ASCII character: the letter after the backslash that writes it inside
// a quoted text (0: written as it is), and whether it keeps a REG_SZ from
// being written as a quoted text. Tables, so that a character costs one look
// rather than a comparison per special character.
constexpr std::array<char, 128> kEscapes = [] {
  std::array<char, 128> table{};
  table['\\'] = '\\';
  table['"'] = '"';
  table['\n'] = 'n';  // only value names get here with line breaks
  table['\r'] = 'r';
  return table;
}();
constexpr std::array<bool, 128> kNotInPlainText = [] {
  std::array<bool, 128> table{};
  table['\0'] = table['\n'] = table['\r'] = true;
  return table;
}();

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Appends the text as UTF-8, a lone surrogate as U+FFFD (as WideToUtf8 does);
// `escape` writes \\, \", \n and \r as a quoted text holds them. Writes into
// room made at once (a unit takes at most three bytes, a pair four), not byte
// by byte.
void AppendUtf8(std::string& out, std::u16string_view text, bool escape) {
  const std::size_t start = out.size();
  out.resize(start + 3 * text.size());
  char* p = out.data() + start;
  const char16_t* in = text.data();
  const char16_t* const end = in + text.size();
  while (in != end) {
    char32_t code = *in++;
    if (code < 0x80) {
      const char letter = escape ? kEscapes[code] : '\0';
      if (letter) {
        *p++ = '\\';
        *p++ = letter;
      } else {
        *p++ = static_cast<char>(code);
      }
      continue;
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
      if (IsHighSurrogate(code) && in != end && IsLowSurrogate(*in))
        code = 0x10000 + ((code - 0xD800) << 10) + (*in++ - 0xDC00);
      else
        code = 0xFFFD;
    }
    if (code < 0x800) {
      *p++ = static_cast<char>(0xC0 | (code >> 6));
      *p++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (code >> 12));
      *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | (code >> 18));
      *p++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

void AppendQuoted(std::string& out, std::u16string_view text) {
  out += '"';
  AppendUtf8(out, text, true);
  out += '"';
}

// A REG_SZ that reads back the same when written as "text": one NUL at the end,
// none before it, no line breaks and no lone surrogates (which would read back
// as U+FFFD).
bool IsPlainText(const Value& value, std::u16string& units) {
  if (value.type != REG_SZ || value.data.size() < 2 || value.data.size() % 2) return false;
  // UnitsOfBytes, into the room the units already have.
  units.resize(value.data.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(value.data[2 * i] | (value.data[2 * i + 1] << 8));
  if (units.back() != u'\0') return false;
  units.pop_back();
  const char16_t* const end = units.data() + units.size();
  for (const char16_t* in = units.data(); in != end; ++in) {
    if (*in < 0x80) {
      if (kNotInPlainText[*in]) return false;
    } else if (*in >= 0xD800 && *in <= 0xDFFF) {
      if (!IsHighSurrogate(*in) || in + 1 == end || !IsLowSurrogate(in[1])) return false;
      ++in;  // a pair
    }
  }
  return true;
}

void AppendHexNumber(std::string& out, DWORD n, int minDigits) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kHexDigits[n & 0xF];
    n >>= 4;
  } while (n != 0 || count < minDigits);
  while (count > 0) out += digits[--count];
}

// The data as comma-separated hex bytes after the line begun at `lineStart`;
// a line that would pass kHexLineWidth ends in a backslash and the data goes
// on, indented, on the next. Written into room made at once: three characters
// a byte, and four more for each line break (a line holds at least 24 bytes).
void AppendHex(std::string& out, std::size_t lineStart, const std::vector<BYTE>& data) {
  const std::size_t start = out.size();
  out.resize(start + 3 * data.size() + 4 * (data.size() / 24 + 2) + 1);
  char* const begin = out.data();
  char* p = begin + start;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::size_t piece = i + 1 < data.size() ? 3 : 2;
    if (static_cast<std::size_t>(p - begin) - lineStart + piece > kHexLineWidth) {
      *p++ = '\\';
      *p++ = '\n';
      lineStart = static_cast<std::size_t>(p - begin);
      *p++ = ' ';
      *p++ = ' ';
    }
    *p++ = kHexDigits[data[i] >> 4];
    *p++ = kHexDigits[data[i] & 0xF];
    if (piece == 3) *p++ = ',';
  }
  *p++ = '\n';
  out.resize(static_cast<std::size_t>(p - begin));
}

void AppendValue(std::string& out, const Value& value, std::u16string& units) {
  const std::size_t lineStart = out.size();
  if (value.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, value.name);
  }
  out += '=';
  if (IsPlainText(value, units)) {
    AppendQuoted(out, units);
    out += '\n';
    return;
  }
  if (value.type == REG_DWORD && value.data.size() == 4) {
    out += "dword:";
    AppendHexNumber(out,
                    value.data[0] | value.data[1] << 8 | value.data[2] << 16 | static_cast<DWORD>(value.data[3]) << 24,
                    8);
    out += '\n';
    return;
  }
  if (value.type == REG_BINARY) {
    out += "hex:";
  } else {
    out += "hex(";
    AppendHexNumber(out, value.type, 1);
    out += "):";
  }
  AppendHex(out, lineStart, value.data);
}

// `units`: a buffer for string data, reused from value to value.
void AppendSection(std::string& out, std::string_view path, const Key& key, std::u16string& units) {
  out += '[';
  out += path;
  out += "]\n";
  for (const auto& value : key.values()) AppendValue(out, value, units);
  out += '\n';
}

// The sections of the keys below `top`, depth first in creation order, without
// recursion. A key without values that has subkeys gets no section: the
// sections below it make it again, in the same place. So each section written
// stands for one that the file read must have held, and a write stays
// proportional to what was read. room.path holds the top's path.
void AppendSubtree(std::string& out, const Key& top, RegFileWriterRoom& room) {
  std::string& path = room.path;
  std::u16string& units = room.units;
  auto& levels = room.levels;
  levels.assign(1, {&top, 0, path.size()});
  while (!levels.empty()) {
    RegFileWriterRoom::Level& level = levels.back();
    if (level.next == level.key->subkeys().size()) {
      levels.pop_back();
      continue;
    }
    const Key& sub = level.key->subkeys()[level.next++];
    path.resize(level.pathLength);
    path += '\\';
    AppendUtf8(path, sub.name(), false);
    if (!sub.values().empty() || sub.subkeys().empty()) AppendSection(out, path, sub, units);
    levels.push_back({&sub, 0, path.size()});
  }
}

// ---- Reading

class Cursor {
 public:
  explicit Cursor(std::string_view text) : rest_(text) {}

  bool Done() const { return rest_.empty(); }
  bool Eat(std::string_view prefix) {
    if (rest_.substr(0, prefix.size()) != prefix) return false;
    rest_.remove_prefix(prefix.size());
    return true;
  }
  void SkipSpaces() {
    while (!rest_.empty() && (rest_[0] == ' ' || rest_[0] == '\t')) rest_.remove_prefix(1);
  }
  // A "quoted" text with \\, \", \n and \r escapes; nullopt when malformed.
  std::optional<std::u16string> QuotedText() {
    if (!Eat("\"")) return std::nullopt;
    std::string utf8;
    while (!rest_.empty()) {
      char c = rest_[0];
      rest_.remove_prefix(1);
      if (c == '"') return Utf8ToWide(utf8);
      if (c != '\\') {
        utf8 += c;
        continue;
      }
      if (rest_.empty()) return std::nullopt;
      char e = rest_[0];
      rest_.remove_prefix(1);
      if (e == '\\' || e == '"') utf8 += e;
      else if (e == 'n') utf8 += '\n';
      else if (e == 'r') utf8 += '\r';
      else return std::nullopt;
    }
    return std::nullopt;
  }
  // Hex digits up to `maxDigits`; nullopt when there are none.
  std::optional<DWORD> Hex(int maxDigits) {
    DWORD v = 0;
    int n = 0;
    while (n < maxDigits && !rest_.empty()) {
      int d = platform::detail::HexDigit(rest_[0]);
      if (d < 0) break;
      v = v * 16 + static_cast<DWORD>(d);
      rest_.remove_prefix(1);
      ++n;
    }
    if (n == 0) return std::nullopt;
    return v;
  }
  // Comma-separated two-digit hex bytes (possibly none) to the end.
  std::optional<std::vector<BYTE>> HexBytes() {
    std::vector<BYTE> bytes;
    SkipSpaces();
    while (!Done()) {
      auto b = Hex(2);
      if (!b) return std::nullopt;
      bytes.push_back(static_cast<BYTE>(*b));
      SkipSpaces();
      if (Done()) break;
      if (!Eat(",")) return std::nullopt;
      SkipSpaces();
    }
    return bytes;
  }

 private:
  std::string_view rest_;
};

std::optional<Value> ParseValueLine(std::string_view line) {
  Cursor cur(line);
  Value value;
  if (!cur.Eat("@")) {
    auto name = cur.QuotedText();
    if (!name || name->empty() || !StorableValueName(*name)) return std::nullopt;
    value.name = std::move(*name);
  }
  cur.SkipSpaces();
  if (!cur.Eat("=")) return std::nullopt;
  cur.SkipSpaces();
  if (auto text = cur.QuotedText()) {
    value.type = REG_SZ;
    text->push_back(u'\0');
    value.data = BytesOfUnits(*text);
  } else if (cur.Eat("dword:")) {
    auto v = cur.Hex(8);
    if (!v) return std::nullopt;
    value.type = REG_DWORD;
    value.data = {static_cast<BYTE>(*v), static_cast<BYTE>(*v >> 8), static_cast<BYTE>(*v >> 16),
                  static_cast<BYTE>(*v >> 24)};
  } else {
    if (cur.Eat("hex:")) {
      value.type = REG_BINARY;
    } else if (cur.Eat("hex(")) {
      auto type = cur.Hex(8);
      if (!type || !cur.Eat("):")) return std::nullopt;
      value.type = *type;
    } else {
      return std::nullopt;
    }
    auto bytes = cur.HexBytes();
    if (!bytes) return std::nullopt;
    value.data = std::move(*bytes);
  }
  cur.SkipSpaces();
  if (!cur.Done()) return std::nullopt;
  return value;
}

// A section's path; nullopt when a name is not one the registry can hold or
// the key would lie deeper than the registry allows.
std::optional<KeyPath> ParseSectionPath(std::string_view text) {
  std::vector<std::u16string> names;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\\', start);
    std::string_view part = text.substr(start, end == std::string_view::npos ? end : end - start);
    names.push_back(Utf8ToWide(part));
    // The root's name and the names below it (two more below HKEY_CLASSES_ROOT).
    if (!StorableKeyName(names.back()) || names.size() > kMaxKeyDepth + 1) return std::nullopt;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  KeyPath path;
  const std::u16string first = names.front();
  names.erase(names.begin());
  if (SameName(first, u"HKEY_CLASSES_ROOT")) {
    names.insert(names.begin(), {u"SOFTWARE", u"Classes"});
  } else if (SameName(first, u"HKEY_CURRENT_USER")) {
    path.root = Root::CurrentUser;
  } else if (SameName(first, u"HKEY_USERS")) {
    path.root = Root::Users;
  } else if (!SameName(first, u"HKEY_LOCAL_MACHINE")) {
    return std::nullopt;
  }
  if (names.size() > kMaxKeyDepth) return std::nullopt;
  path.names = std::move(names);
  return path;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Splits into lines without their line ends.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.push_back(TrimRight(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string FormatRegFile(const Tree& tree) {
  std::string out;
  FormatRegFile(tree, out);
  return out;
}

void FormatRegFile(const Tree& tree, std::string& out) {
  RegFileWriterRoom room;
  FormatRegFile(tree, out, room);
}

void FormatRegFile(const Tree& tree, std::string& out, RegFileWriterRoom& room) {
  out.clear();
  out += kRegFileHeader;
  out += "\n\n";
  for (Root r : {Root::LocalMachine, Root::CurrentUser, Root::Users}) {
    const Key& root = tree.root(r);
    room.path = RootName(r);
    if (!root.values().empty()) AppendSection(out, room.path, root, room.units);
    AppendSubtree(out, root, room);
  }
}

std::optional<Tree> ParseRegFile(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Text that is not UTF-8 would change when written back; refuse it.
  if (WideToUtf8(Utf8ToWide(text)) != text) return std::nullopt;

  auto lines = Lines(text);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].empty()) ++i;
  if (i == lines.size() || lines[i] != kRegFileHeader) return std::nullopt;

  Tree tree;
  Key* section = nullptr;
  for (++i; i < lines.size(); ++i) {
    std::string_view line = TrimLeft(lines[i]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']' || line.substr(0, 2) == "[-") return std::nullopt;
      auto path = ParseSectionPath(line.substr(1, line.size() - 2));
      if (!path) return std::nullopt;
      section = &tree.FindOrCreate(*path);
      continue;
    }
    // A value; hex data may go on over lines that end in '\'.
    std::string joined(line);
    while (!joined.empty() && joined.back() == '\\' && i + 1 < lines.size()) {
      joined.pop_back();
      joined += TrimLeft(lines[++i]);
    }
    auto value = ParseValueLine(joined);
    if (!value || !section) return std::nullopt;
    section->SetValue(std::move(*value));
  }
  return tree;
}

}  // namespace platform::registry
