#pragma once
// Windows paths on this system. Every file call of the layer maps the paths it
// is given with NativePath: the text is in the ANSI code page, '\' and '/' both
// separate folders, and there are no drives. Paths the layer hands out (the
// temporary folder, found file names) come back through AnsiPath and keep '/'.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "platform/win32/error.h"

inline constexpr int _MAX_PATH = 260;
inline constexpr int _MAX_DRIVE = 3;
inline constexpr int _MAX_DIR = 256;
inline constexpr int _MAX_FNAME = 256;
inline constexpr int _MAX_EXT = 256;

extern "C" {
// Splits a path into drive ("X:"), folder (with its trailing separator), base
// name and extension (with its dot), each cut to the _MAX_* size of its part.
// Any of the out pointers may be NULL. Both separators count; with a multibyte
// code page set (_getmbcp), a separator byte inside a double-byte character
// does not.
ZORAL_API void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// There are no short names here: an existing path is its own long form. Returns
// the length copied, or the size needed (with the NUL) when `size` is too small;
// 0 with ERROR_FILE_NOT_FOUND when nothing is there. `shortPath` and `longPath`
// may be the same buffer.
ZORAL_API DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD size);
}

namespace platform {

// The path on this system (UTF-8, '/' separators, no drive) of a Windows path
// in the ANSI code page.
ZORAL_API std::string NativePath(std::string_view windowsPath);
// The same for a Windows path in UTF-16 (the wide calls' paths).
ZORAL_API std::string NativePath(std::u16string_view windowsPath);
// The ANSI code page form of a path on this system; characters it cannot
// express become '?'. Separators stay '/'.
ZORAL_API std::string AnsiPath(std::string_view nativePath);

// fopen of a Windows path, as the C runtime opens it: the stream takes part in
// the sharing rules (it shares reading and writing, not deletion, so the file
// cannot be deleted while the stream is open). Modes "r", "w", "a" with "+",
// "b", "t" and "x"; failures set errno (EACCES for a sharing violation) and the
// last error.
ZORAL_API std::FILE* FOpen(std::string_view path, std::string_view mode);

}  // namespace platform
