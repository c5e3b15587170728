#pragma once
// The registry file's text: the format of registry exports, in UTF-8.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{...}]
//   @="Name"
//   "ThreadingModel"="Apartment"
//   "Count"=dword:0000002a
//   "Blob"=hex:01,02,03
//
// Sections come in creation order, depth first: every key below a root that
// holds values or has no subkeys has one; a key without values that has
// subkeys is made by the sections below it. A root has one only when it holds
// values. Strings that are
// a single NUL-terminated text without line breaks are written "quoted" (\\ and
// \" escaped); other REG_SZ data, and every type but REG_SZ, REG_DWORD (4 bytes)
// and REG_BINARY, is written hex(<type>):. Long hex data goes on over lines that
// end in a backslash. Value names with line breaks write them as \n and \r.
// Reading also accepts [HKEY_CLASSES_ROOT\...] (stored under
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes), CRLF line ends, a UTF-8 byte-order mark
// and ';' comment lines. It refuses names the registry cannot hold (a NUL in a
// name, a key name of more than 255 characters) and keys more than 512 levels
// below their root.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/KeyTree.h"

namespace platform::registry {

inline constexpr std::string_view kRegFileHeader = "Windows Registry Editor Version 5.00";

// Room the writer works in, kept by a caller that writes again and again so
// that a write allocates nothing once the room has grown to the file's keys.
struct RegFileWriterRoom {
  struct Level {
    const Key* key;
    std::size_t next;        // the subkey to visit next
    std::size_t pathLength;  // of the key's own path
  };
  std::vector<Level> levels;  // the keys from a root down to the one being written
  std::string path;           // that key's path
  std::u16string units;       // a string value's text
};

std::string FormatRegFile(const Tree& tree);
// The same text in `out`, which keeps its room from one call to the next.
void FormatRegFile(const Tree& tree, std::string& out);
void FormatRegFile(const Tree& tree, std::string& out, RegFileWriterRoom& room);
// nullopt when the text is not a well-formed registry file.
std::optional<Tree> ParseRegFile(std::string_view text);

}  // namespace platform::registry
