/*
 * Converts between Windows paths in the ANSI code page and this system's UTF-8 paths, and builds
 * _splitpath and GetLongPathNameA on those conversions. Pure ASCII text skips the code-page
 * conversion in both directions. Drive removal and the mapping of '\' happen only after decoding,
 * so no byte inside a double-byte character is taken for a separator.
 */
#include "platform/win32/paths.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sys/stat.h>

#include "platform/win32/Win32Error.h"
#include "platform/win32/codepage.h"

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Copies [begin, end) into `out` (when given), cut to `capacity` - 1 characters.
void CopyPart(char* out, std::size_t capacity, const char* begin, const char* end) {
  if (!out) return;
  // capacity must be at least 1. For example, a 5-byte part copied into a _MAX_DRIVE (3) buffer
  // keeps 2 characters and the NUL.
  auto n = std::min<std::size_t>(end - begin, capacity - 1);
  std::memcpy(out, begin, n);
  out[n] = '\0';
}

// A path (UTF-8) with its drive dropped and '/' for every '\'.
std::string WithoutDriveAndBackslashes(std::string path) {
  // Only a letter followed by ':' is a drive, so "d:relative\x" becomes "relative/x", and a path
  // starting with '/' keeps it.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) path.erase(0, 2);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

namespace platform {

std::string NativePath(std::string_view windowsPath) {
  // Separators are mapped after the conversion: in some double-byte code pages
  // the second byte of a character can be the byte of '\'.
  return WithoutDriveAndBackslashes(IsAscii(windowsPath) ? std::string(windowsPath)
                                                         : WideToUtf8(ToWide(windowsPath, CP_ACP)));
}

std::string NativePath(std::u16string_view windowsPath) { return WithoutDriveAndBackslashes(WideToUtf8(windowsPath)); }

std::string AnsiPath(std::string_view nativePath) {
  if (IsAscii(nativePath)) return std::string(nativePath);
  return ToNarrow(Utf8ToWide(nativePath), CP_ACP);
}

}  // namespace platform

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  if (!path) path = "";
  const char* p = path;
  // Unlike NativePath, any first character followed by ':' is taken as the drive here.
  if (p[0] != '\0' && p[1] == ':') p += 2;
  CopyPart(drive, _MAX_DRIVE, path, p);

  const char* lastSeparator = nullptr;
  const char* lastDot = nullptr;
  const char* end = p;
  for (; *end; ++end) {
    // A lead byte directly before the terminator is handled as a single byte, so the scan never
    // steps past the NUL.
    if (_ismbblead(static_cast<unsigned char>(*end)) && end[1] != '\0') {
      ++end;
      continue;
    }
    if (IsSeparator(*end)) {
      lastSeparator = end;
      // A dot before the last separator belongs to a folder name, so "a.b/c" has no extension.
      lastDot = nullptr;
    } else if (*end == '.') {
      lastDot = end;
    }
  }
  const char* name = lastSeparator ? lastSeparator + 1 : p;
  CopyPart(dir, _MAX_DIR, p, name);
  const char* nameEnd = lastDot ? lastDot : end;
  CopyPart(fname, _MAX_FNAME, name, nameEnd);
  CopyPart(ext, _MAX_EXT, nameEnd, end);
}

DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD size) {
  using namespace platform::win32;
  return Win32Call(DWORD{0}, [&] {
    if (!shortPath) throw Win32Error(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (stat(platform::NativePath(shortPath).c_str(), &st) != 0) throw Win32Error(ERROR_FILE_NOT_FOUND);
    auto length = static_cast<DWORD>(std::strlen(shortPath));
    // With no buffer, or one that is too small, the call returns the size needed including the
    // NUL. For example, a 10-character path with size 10 returns 11 and copies nothing.
    if (!longPath || size <= length) return length + 1;
    // memmove is used because shortPath and longPath may be the same buffer.
    std::memmove(longPath, shortPath, length + 1);
    return length;
  });
}
