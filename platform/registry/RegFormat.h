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
// Every key below a root has a section (also keys without values), in creation
// order, depth first; a root has one only when it holds values. Strings that are
// a single NUL-terminated text without line breaks are written "quoted" (\\ and
// \" escaped); other REG_SZ data, and every type but REG_SZ, REG_DWORD (4 bytes)
// and REG_BINARY, is written hex(<type>):. Long hex data goes on over lines that
// end in a backslash. Value names with line breaks write them as \n and \r.
// Reading also accepts [HKEY_CLASSES_ROOT\...] (stored under
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes), CRLF line ends, a UTF-8 byte-order mark
// and ';' comment lines.
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/KeyTree.h"

namespace platform::registry {

inline constexpr std::string_view kRegFileHeader = "Windows Registry Editor Version 5.00";

std::string FormatRegFile(const Tree& tree);
// nullopt when the text is not a well-formed registry file.
std::optional<Tree> ParseRegFile(std::string_view text);

}  // namespace platform::registry
