/*
 * Implements the Win32 file calls with POSIX calls. Each entry point wraps its body in Win32Call
 * together with the value to return on failure, and the bodies report errors by throwing
 * Win32Error or through ThrowErrno. Calls on a handle look up the OpenFile with FindHandleOf, and
 * most then check for an injected fault named after the call, with the file's path as subject.
 * Calls on a path convert it through RequirePath. Deletion and renaming run their unlink or rename
 * inside ShareTable::RemoveName with the file's identity, so the process's sharing rules decide
 * whether the name may go.
 */
#include "platform/win32/files.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/FileInfo.h"
#include "platform/win32/OpenFile.h"
#include "platform/win32/paths.h"

using namespace platform::win32;

namespace {

// Fault subject for a path argument. A null path gives an empty subject, so the fault check never
// reads through null.
std::string_view Subject(LPCSTR path) { return path ? std::string_view(path) : std::string_view(); }

// A null or empty path fails as ERROR_PATH_NOT_FOUND before any conversion; otherwise the Windows
// path is turned into a native one.
std::string RequirePath(LPCSTR path) {
  if (!path || !*path) throw Win32Error(ERROR_PATH_NOT_FOUND);
  return platform::NativePath(path);
}

// Uses lstat, so a symbolic link is described itself rather than its target. A failure is reported
// through ThrowErrno with the native path.
struct stat StatOrThrow(const std::string& native) {
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) ThrowErrno(native);
  return st;
}

// ReadFile and WriteFile: the count is 0 unless the transfer succeeds.
template <class Move>
BOOL Transfer(std::string_view call, HANDLE handle, LPDWORD count, LPOVERLAPPED overlapped, Move move) {
  // Zeroed before anything can fail, so a failed or refused transfer reports 0 moved.
  if (count) *count = 0;
  return Win32Call(FALSE, [&] {
    auto file = FindHandleOf<OpenFile>(handle);
    // The handle is looked up first, so a closed handle reports its own error before the
    // overlapped argument is examined.
    if (overlapped) throw Win32Error(ERROR_INVALID_PARAMETER);
    ThrowIfInjected(call, file->path());
    auto moved = move(*file);
    if (count) *count = static_cast<DWORD>(moved);
    return TRUE;
  });
}

}  // namespace

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE) {
  return Win32Call(INVALID_HANDLE_VALUE, [&] {
    // The fault check comes before the open, so an injected CreateFileA failure does not touch the
    // file system.
    ThrowIfInjected("CreateFileA", Subject(path));
    auto opened = OpenFile::Open(OpenRequest{Subject(path), access, share, disposition, flagsAndAttributes});
    HANDLE handle = AddHandle(std::move(opened.file));
    // On success the last error is set explicitly. It is ERROR_ALREADY_EXISTS only when
    // CREATE_ALWAYS or OPEN_ALWAYS met an existing file; every other success sets ERROR_SUCCESS.
    const bool mayCreate = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    SetLastError(opened.existed && mayCreate ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
  });
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
  // The buffer and size become a byte span; Read returns the count moved, which Transfer stores in
  // *read.
  return Transfer("ReadFile", handle, read, overlapped,
                  [&](OpenFile& file) { return file.Read({static_cast<std::byte*>(buffer), size}); });
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  return Transfer("WriteFile", handle, written, overlapped,
                  [&](OpenFile& file) { return file.Write({static_cast<const std::byte*>(buffer), size}); });
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
  return Win32Call(INVALID_SET_FILE_POINTER, [&] {
    auto file = FindHandleOf<OpenFile>(handle);
    ThrowIfInjected("SetFilePointer", file->path());
    // Without distanceHigh the 32-bit distance is sign-extended. With it, the high half's bits
    // form the top 32 and the distance's bits the bottom. For example, high 1 and distance
    // 0xFFFFFFFF give 0x1FFFFFFFF.
    std::int64_t move = distance;
    if (distanceHigh)
      move = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                       static_cast<DWORD>(distance));
    // Without the high half the new position has to fit in 32 bits.
    if (!distanceHigh && file->Target(move, method) > 0xFFFFFFFFll) throw Win32Error(ERROR_INVALID_PARAMETER);
    auto position = static_cast<std::uint64_t>(file->Seek(move, method));
    // The high half of the new position is written back only when the caller passed distanceHigh.
    if (distanceHigh) *distanceHigh = static_cast<LONG>(position >> 32);
    auto low = static_cast<DWORD>(position);
    // A real position whose low half is all ones clears the last error. For example, 0x1FFFFFFFF
    // returns 0xFFFFFFFF with *distanceHigh 1 and last error 0.
    if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
    return low;
  });
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method) {
  return Win32Call(FALSE, [&] {
    auto file = FindHandleOf<OpenFile>(handle);
    ThrowIfInjected("SetFilePointerEx", file->path());
    // No 32-bit limit here; the full 64-bit position is returned through newPosition when one is
    // given.
    auto position = file->Seek(distance.QuadPart, method);
    if (newPosition) newPosition->QuadPart = position;
    return TRUE;
  });
}

BOOL SetEndOfFile(HANDLE handle) {
  return Win32Call(FALSE, [&] {
    auto file = FindHandleOf<OpenFile>(handle);
    ThrowIfInjected("SetEndOfFile", file->path());
    file->SetEnd();
    return TRUE;
  });
}

BOOL FlushFileBuffers(HANDLE handle) {
  return Win32Call(FALSE, [&] {
    // This call makes no fault check.
    FindHandleOf<OpenFile>(handle)->Flush();
    return TRUE;
  });
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  return Win32Call(INVALID_FILE_SIZE, [&] {
    auto size = FindHandleOf<OpenFile>(handle)->Size();
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    auto low = static_cast<DWORD>(size);
    // Same rule as SetFilePointer: a size whose low half is 0xFFFFFFFF returns that value with the
    // last error cleared.
    if (low == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
    return low;
  });
}

BOOL DeleteFileA(LPCSTR path) {
  return Win32Call(FALSE, [&] {
    // Order: fault check, path check, then lstat, which fails for a missing file or parent. Next
    // comes the attribute test: anything but FILE_ATTRIBUTE_NORMAL, such as a folder or a
    // read-only file, is refused with ERROR_ACCESS_DENIED.
    ThrowIfInjected("DeleteFileA", Subject(path));
    auto native = RequirePath(path);
    auto st = StatOrThrow(native);
    if (AttributesOf(st.st_mode) != FILE_ATTRIBUTE_NORMAL) throw Win32Error(ERROR_ACCESS_DENIED);
    // Inside RemoveName's callback, a DeletionLock on the path and the file's identity is held
    // while unlink runs.
    ShareTable::Instance().RemoveName(FileId::Of(st), [&] {
      DeletionLock lock(native, FileId::Of(st));
      if (unlink(native.c_str()) != 0) ThrowErrno(native);
    });
    return TRUE;
  });
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
  return Win32Call(FALSE, [&] {
    auto source = RequirePath(from);
    auto target = RequirePath(to);
    auto st = StatOrThrow(source);
    ShareTable::Instance().RemoveName(FileId::Of(st), [&] {
      // RENAME_NOREPLACE makes an existing target fail instead of being replaced. The error is
      // reported against the target path, and this call makes no fault check.
      if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) ThrowErrno(target);
    });
    return TRUE;
  });
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  return Win32Call(FALSE, [&] {
    auto native = RequirePath(path);
    // The 0777 mode is narrowed by the process umask.
    if (mkdir(native.c_str(), 0777) != 0) {
      // A missing parent is a missing path, whatever the last component.
      if (errno == ENOENT) throw Win32Error(ERROR_PATH_NOT_FOUND);
      ThrowErrno(native);
    }
    return TRUE;
  });
}

BOOL RemoveDirectoryA(LPCSTR path) {
  return Win32Call(FALSE, [&] {
    auto native = RequirePath(path);
    if (rmdir(native.c_str()) != 0) {
      // ENOTDIR means the path names a file, reported as ERROR_DIRECTORY; other errors go through
      // ThrowErrno.
      if (errno == ENOTDIR) throw Win32Error(ERROR_DIRECTORY);
      ThrowErrno(native);
    }
    return TRUE;
  });
}

DWORD GetFileAttributesA(LPCSTR path) {
  return Win32Call(INVALID_FILE_ATTRIBUTES, [&] {
    auto native = RequirePath(path);
    struct stat st;
    // Unlike DeleteFileA this uses stat, so a link reports its target's attributes.
    if (stat(native.c_str(), &st) != 0) ThrowErrno(native);
    return AttributesOf(st.st_mode);
  });
}
