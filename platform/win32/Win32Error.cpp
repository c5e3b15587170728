/*
 * Translates errno values into Win32 codes and Win32 codes back into errno, builds the Win32Error
 * exception that carries a code, and throws one either from the current errno or from a matching
 * fault rule. ENOENT alone depends on the path: FolderExists checks the folder above the last path
 * part to choose between file-not-found and path-not-found. The two tables are not inverses;
 * EISDIR becomes ERROR_ACCESS_DENIED, which maps back to EACCES.
 */
#include "platform/win32/Win32Error.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "platform/base/fault.h"

namespace platform::win32 {
namespace {

// Whether the folder that holds the last part of the path exists.
bool FolderExists(std::string_view nativePath) {
  while (nativePath.size() > 1 && nativePath.back() == '/') nativePath.remove_suffix(1);
  // Trailing slashes are stripped first but a lone "/" is kept; "/a/b/" becomes "/a/b", whose
  // folder is "/a".
  auto slash = nativePath.rfind('/');
  if (slash == std::string_view::npos) return true;  // the current folder
  // A slash at position 0, as in "/x", means the folder is the root "/".
  std::string folder(nativePath.substr(0, slash == 0 ? 1 : slash));
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The message carries the number, e.g. "Win32 error 32".
Win32Error::Win32Error(DWORD code) : std::runtime_error("Win32 error " + std::to_string(code)), code_(code) {}

DWORD ErrorFromErrno(int err, std::string_view nativePath) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    // Example: "/tmp/none" with /tmp present gives ERROR_FILE_NOT_FOUND; "/nodir/f" gives
    // ERROR_PATH_NOT_FOUND; an empty path always gives the former.
    case ENOENT: return nativePath.empty() || FolderExists(nativePath) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY: return ERROR_BUSY;
    case EFAULT: return ERROR_NOACCESS;
    // Every errno not listed above becomes ERROR_GEN_FAILURE.
    default: return ERROR_GEN_FAILURE;
  }
}

int ErrnoFromError(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    // Every code not listed above becomes EINVAL.
    default: return EINVAL;
  }
}

// Reads errno at the time of the call, so it must follow the failing call before anything else can
// change errno.
void ThrowErrno(std::string_view nativePath) { throw Win32Error(ErrorFromErrno(errno, nativePath)); }

void ThrowIfInjected(std::string_view call, std::string_view subject) {
  // Throws only when fault::Take yields a code for this call and subject.
  if (auto code = fault::Take(call, subject)) throw Win32Error(static_cast<DWORD>(*code));
}

}  // namespace platform::win32
