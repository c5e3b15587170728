#pragma once
// Files as Windows opens them. Paths are in the ANSI code page and go through
// platform::NativePath ('\' and '/' both separate folders, a drive is dropped).
// Windows sharing rules hold between all opens of the process: see ShareTable.h.
//
// Calls that fail set the last error. CreateFileA also sets it on success (0, or
// ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS found the file), and
// SetFilePointer and GetFileSize clear it when their result is all ones, so that
// a caller can tell that value from failure, as on Windows.
//
// Fault rules (platform::fault) named CreateFileA, ReadFile, WriteFile,
// SetFilePointer, SetFilePointerEx, SetEndOfFile and DeleteFileA make those
// calls fail with the rule's code as last error; their subject is the path (for
// calls on a handle, the path the file was opened with).
//
// Not provided: overlapped (asynchronous) transfers, opening folders, security
// attributes (the system passes none; they are not read), short 8.3 names.
#include "platform/base/hresult.h"
#include "platform/win32/error.h"
#include "platform/win32/handles.h"

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD DELETE = 0x00010000;

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

extern "C" {
// access: GENERIC_READ, GENERIC_WRITE, DELETE. share: FILE_SHARE_*.
// flagsAndAttributes: FILE_ATTRIBUTE_READONLY makes a created file read-only;
// FILE_FLAG_DELETE_ON_CLOSE deletes the file when its last open closes; the
// scan hints are accepted; FILE_FLAG_OVERLAPPED is refused
// (ERROR_INVALID_PARAMETER). A folder cannot be opened (ERROR_ACCESS_DENIED).
ZORAL_API HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reads until `size` bytes or the end of the file; TRUE also when fewer or no
// bytes were left. `overlapped` must be NULL.
ZORAL_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
ZORAL_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
// With `distanceHigh` NULL the distance is a signed 32-bit value and the new
// position must fit in 32 bits; otherwise the two halves form a signed 64-bit
// distance and `*distanceHigh` receives the high half of the new position.
ZORAL_API DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
ZORAL_API BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
// Makes the current position the end of the file. Growing the file reserves
// the space on disk, as Windows does (ERROR_DISK_FULL when it is not there).
ZORAL_API BOOL SetEndOfFile(HANDLE file);
ZORAL_API BOOL FlushFileBuffers(HANDLE file);
ZORAL_API DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);

// A file open without FILE_SHARE_DELETE cannot be deleted or renamed
// (ERROR_SHARING_VIOLATION); neither can a read-only file (ERROR_ACCESS_DENIED).
// Across processes the rule holds for deletion: such an open keeps an advisory
// lock (flock) that DeleteFileA must be able to take.
ZORAL_API BOOL DeleteFileA(LPCSTR path);
// Renames a file or folder within one file system; an existing target fails
// with ERROR_ALREADY_EXISTS, another file system with ERROR_NOT_SAME_DEVICE.
ZORAL_API BOOL MoveFileA(LPCSTR from, LPCSTR to);
ZORAL_API BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
ZORAL_API BOOL RemoveDirectoryA(LPCSTR path);
// FILE_ATTRIBUTE_DIRECTORY for a folder; for a file FILE_ATTRIBUTE_READONLY when
// its owner's write permission is off, else FILE_ATTRIBUTE_NORMAL.
ZORAL_API DWORD GetFileAttributesA(LPCSTR path);
}
