/*
 * FormatRegFile writes the header and a blank line, then handles three roots in a fixed order.
 * Each root gets a section only if it holds values, and then its subtree is written depth-first. A
 * section is a bracketed path, one line per value and a blank line. Each value takes the first
 * form it fits: a quoted string, a dword, or hex bytes.
 */
#pragma once
// The registry file's writer as first written: a string per piece, snprintf
// for every number, names converted to UTF-8 whole. FormatRegFile must write
// the same bytes for every tree; the tests and the file harness hold it to this.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegFormat.h"
#include "platform/registry/registry.h"
#include "platform/win32/codepage.h"

namespace testing_support::reference {

using namespace platform::registry;
using platform::Utf8ToWide;
using platform::WideToUtf8;

// The whole text is converted to UTF-8 first and then escaped byte by byte. Bytes of multi-byte
// sequences pass through unchanged.
inline std::string Quoted(std::u16string_view text) {
  std::string out = "\"";
  for (char c : WideToUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + '"';
}

// True only for REG_SZ data of even length, at least one unit, ending in a null unit, with no CR,
// LF or inner null, and whose units survive a UTF-8 round trip. Example: bytes 61 00 00 00 give
// "a".
inline bool IsPlainText(const Value& value) {
  if (value.type != REG_SZ || value.data.size() < 2 || value.data.size() % 2) return false;
  std::u16string units = UnitsOfBytes(value.data);
  if (units.back() != u'\0') return false;
  units.pop_back();
  // The view is given length 3 because the literal contains a null.
  if (units.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos) return false;
  return Utf8ToWide(WideToUtf8(units)) == units;
}

// Each byte becomes two lowercase hex digits, with a comma after every byte but the last. A piece
// that would push the line past 76 characters first ends the line with a backslash and starts the
// next with two spaces. With "@=hex:" (6 characters), 23 bytes fit: 6+69=75.
inline void AppendHex(std::string& out, std::string line, const std::vector<BYTE>& data) {
  char hex[4];
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::snprintf(hex, sizeof hex, "%02x", data[i]);
    std::string piece = hex;
    if (i + 1 < data.size()) piece += ',';
    if (line.size() + piece.size() > 76) {
      out += line + "\\\n";
      line = "  ";
    }
    line += piece;
  }
  out += line + '\n';
}

inline void AppendValue(std::string& out, const Value& value) {
  std::string line = value.name.empty() ? "@=" : Quoted(value.name) + '=';
  if (IsPlainText(value)) {
    auto units = UnitsOfBytes(value.data);
    units.pop_back();
    out += line + Quoted(units) + '\n';
    return;
  }
  // Bytes are read little-endian; the top byte is widened to DWORD before the 24-bit shift. Bytes
  // 01 00 00 80 give dword:80000001.
  if (value.type == REG_DWORD && value.data.size() == 4) {
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x",
                  value.data[0] | value.data[1] << 8 | value.data[2] << 16 | static_cast<DWORD>(value.data[3]) << 24);
    out += line + text + '\n';
    return;
  }
  if (value.type == REG_BINARY) {
    line += "hex:";
  } else {
    char prefix[24];
    // The type is printed in lowercase hex, so REG_SZ data that is not plain text becomes hex(1):.
    std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
    line += prefix;
  }
  AppendHex(out, std::move(line), value.data);
}

inline void AppendSection(std::string& out, const std::string& path, const Key& key) {
  out += '[' + path + "]\n";
  for (const auto& value : key.values()) AppendValue(out, value);
  out += '\n';
}

// Depth-first walk with an explicit stack. Each level keeps the index of its next subkey and the
// path length its children extend, so the path is cut back before each sibling's name is added.
inline void AppendSubtree(std::string& out, std::string path, const Key& top) {
  struct Level {
    const Key* key;
    std::size_t next;
    std::size_t pathLength;
  };
  std::vector<Level> levels{{&top, 0, path.size()}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.key->subkeys().size()) {
      levels.pop_back();
      continue;
    }
    const Key& sub = level.key->subkeys()[level.next++];
    path.resize(level.pathLength);
    path += '\\';
    path += WideToUtf8(sub.name());
    // A key holding only subkeys gets no section, since its children's paths name it. An empty
    // leaf still gets one so that it is kept.
    if (!sub.values().empty() || sub.subkeys().empty()) AppendSection(out, path, sub);
    levels.push_back({&sub, 0, path.size()});
  }
}

inline std::string FormatRegFile(const Tree& tree) {
  std::string out = std::string(kRegFileHeader) + "\n\n";
  for (Root r : {Root::LocalMachine, Root::CurrentUser, Root::Users}) {
    const Key& root = tree.root(r);
    std::string path(RootName(r));
    if (!root.values().empty()) AppendSection(out, path, root);
    AppendSubtree(out, path, root);
  }
  return out;
}

}  // namespace testing_support::reference
