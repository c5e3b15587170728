/*
 * Reads and writes a line-based text form of a type library. Each line is "key = value"; blank
 * lines and '#' lines are skipped, and keys are case-insensitive. ParseTypeLibText splits the
 * lines, rejects a repeated single key or a missing libid, version or name, and hands each pair to
 * ParseLine. FormatTypeLibText writes every field back in the same form, with one coclass or
 * interface line per entry.
 */
#include "platform/com/TypeLibText.h"

#include <strings.h>

#include <cctype>
#include <charconv>
#include <set>

namespace platform::com {
namespace {

// A name's position in this array is the InterfaceKind value it parses to and is formatted from.
constexpr std::string_view kKindNames[] = {"custom", "oleautomation", "dual", "dispinterface"};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool SameText(std::string_view a, std::string_view b) {
  // Sizes are compared first, so strncasecmp never reads past either view.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Splits "a, b, rest" into its first `fields - 1` parts and the rest of the line.
std::vector<std::string_view> SplitFields(std::string_view value, int fields) {
  std::vector<std::string_view> parts;
  // With fields 3, "{g}, Name, some, doc" gives "{g}", "Name" and "some, doc". With no comma, the
  // whole value is a single part.
  while (static_cast<int>(parts.size()) + 1 < fields) {
    auto comma = value.find(',');
    if (comma == std::string_view::npos) break;
    parts.push_back(Trim(value.substr(0, comma)));
    value.remove_prefix(comma + 1);
  }
  parts.push_back(Trim(value));
  return parts;
}

template <class Int>
bool ParseNumber(std::string_view text, Int& out, bool hexAllowed = true) {
  int base = 10;
  // Only text longer than "0x" counts as hex, so "0x" alone is read as decimal and fails at 'x'.
  if (hexAllowed && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  // The whole text must be consumed, so "12a" fails, and empty text fails. A value too large for
  // Int fails through ec.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseVersion(std::string_view text, WORD& major, WORD& minor) {
  auto dot = text.find('.');
  // Both parts are decimal only: "1.10" gives major 1, minor 10, while "1.a" fails.
  return dot != std::string_view::npos && ParseNumber(text.substr(0, dot), major, false) &&
         ParseNumber(text.substr(dot + 1), minor, false);
}

bool ParseLine(std::string_view key, std::string_view value, TypeLibText& lib) {
  if (SameText(key, "libid")) return ParseGuid(value, lib.libid);
  if (SameText(key, "version")) return ParseVersion(value, lib.major, lib.minor);
  if (SameText(key, "lcid")) return ParseNumber(value, lib.lcid);
  if (SameText(key, "flags")) return ParseNumber(value, lib.flags);
  if (SameText(key, "name")) {
    lib.name = value;
    return !value.empty();
  }
  if (SameText(key, "doc")) {
    lib.doc = value;
    return true;
  }
  if (SameText(key, "coclass")) {
    auto f = SplitFields(value, 3);
    TypeLibClass c;
    // The doc field is optional, so two fields are enough.
    if (f.size() < 2 || !ParseGuid(f[0], c.clsid) || f[1].empty()) return false;
    c.name = f[1];
    if (f.size() == 3) c.doc = f[2];
    lib.coclasses.push_back(std::move(c));
    return true;
  }
  if (SameText(key, "interface")) {
    auto f = SplitFields(value, 3);
    TypeLibInterface i;
    // Interfaces need all three fields: id, name and kind.
    if (f.size() != 3 || !ParseGuid(f[0], i.iid) || f[1].empty()) return false;
    i.name = f[1];
    // The kind name is matched case-insensitively; an unknown kind falls through to the false
    // below.
    for (std::size_t k = 0; k < std::size(kKindNames); ++k) {
      if (!SameText(f[2], kKindNames[k])) continue;
      i.kind = static_cast<InterfaceKind>(k);
      lib.interfaces.push_back(std::move(i));
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<TypeLibText> ParseTypeLibText(std::string_view text) {
  TypeLibText lib;
  // Only single-valued keys are recorded here; coclass and interface may repeat.
  std::set<std::string> seen;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // The last line may lack a newline.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string key(Trim(line.substr(0, equals)));
    // Keys are lowered here so that seen catches "Name" after "name" as a repeat.
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    bool repeatable = key == "coclass" || key == "interface";
    if (!repeatable && !seen.insert(key).second) return std::nullopt;
    if (!ParseLine(key, Trim(line.substr(equals + 1)), lib)) return std::nullopt;
  }
  // lcid, flags and doc may be left out, keeping TypeLibText's defaults.
  if (!seen.count("libid") || !seen.count("version") || !seen.count("name")) return std::nullopt;
  return lib;
}

std::string FormatTypeLibText(const TypeLibText& lib) {
  std::string text = "libid = " + GuidToString(lib.libid) + "\n";
  text += "version = " + std::to_string(lib.major) + "." + std::to_string(lib.minor) + "\n";
  // Numbers are written in decimal, which ParseNumber reads back.
  text += "lcid = " + std::to_string(lib.lcid) + "\n";
  text += "flags = " + std::to_string(lib.flags) + "\n";
  text += "name = " + lib.name + "\n";
  text += "doc = " + lib.doc + "\n";
  // An empty doc still leaves a trailing ", ". On parsing, Trim makes that third field empty, and
  // the coclass gets an empty doc.
  for (const auto& c : lib.coclasses) text += "coclass = " + GuidToString(c.clsid) + ", " + c.name + ", " + c.doc + "\n";
  for (const auto& i : lib.interfaces)
    text += "interface = " + GuidToString(i.iid) + ", " + i.name + ", " +
            std::string(kKindNames[static_cast<int>(i.kind)]) + "\n";
  return text;
}

}  // namespace platform::com
