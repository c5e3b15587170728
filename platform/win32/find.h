#pragma once
// Searching a folder: FindFirstFileA takes a path whose last part is a pattern
// ('*' any run of characters, '?' any one character, matched without regard to
// case; a trailing "." or ".*" also matches the end of a name without a dot, so
// "*.*" matches every name and "*." the names without an extension). Folders
// are listed too, "." and ".." among them when the pattern matches them.
// Results come "." and ".." first, then by name without regard to case; they
// are taken when the search starts.
//
// No match: ERROR_FILE_NOT_FOUND; a missing folder: ERROR_PATH_NOT_FOUND; the
// end of the results: ERROR_NO_MORE_FILES. There are no short names
// (cAlternateFileName stays empty). A fault rule named FindFirstFileA (subject:
// the pattern) fails the search.
#include "platform/base/hresult.h"
#include "platform/win32/error.h"
#include "platform/win32/handles.h"

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320);
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

extern "C" {
ZORAL_API HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
ZORAL_API BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);
ZORAL_API BOOL FindClose(HANDLE search);
}
