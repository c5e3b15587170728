/*
 * Implements the temporary folder, temporary file names and free disk space. Each call runs its
 * body inside Win32Call with the value to return on failure. The tests show that a thrown
 * Win32Error ends as that value, with its code as the last error. fakeFreeToCaller, guarded by
 * fakeMutex, is written by SetFakeDiskFreeSpace and read by GetDiskFreeSpaceExA.
 */
#include "platform/win32/temp.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/win32/Win32Error.h"
#include "platform/win32/paths.h"

using namespace platform::win32;

namespace {

std::mutex fakeMutex;
// When set, replaces only the caller's free bytes that statvfs reports.
std::optional<std::uint64_t> fakeFreeToCaller;

// Takes $TMPDIR, or "/tmp" when it is unset or empty, and adds '/' unless it already ends in
// either separator.
std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = platform::AnsiPath(dir && *dir ? dir : "/tmp");
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// Keeps at most 3 prefix characters; strnlen stops sooner at a shorter prefix's NUL. The number's
// low 16 bits are written in upper-case hex. For example, prefix "zoral" and number 0x12345 give
// "zor2345.tmp". At most 4 digits plus the NUL fit in hex.
std::string TempName(std::string_view folder, LPCSTR prefix, UINT number) {
  std::string name(folder);
  if (name.empty() || (name.back() != '/' && name.back() != '\\')) name += '/';
  if (prefix) name.append(prefix, strnlen(prefix, 3));
  char hex[8];
  std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
  return name + hex + ".tmp";
}

// Refuses names of MAX_PATH characters or more, so the name and its NUL fit the caller's MAX_PATH
// buffer.
void CopyName(const std::string& name, LPSTR out) {
  if (name.size() >= MAX_PATH) throw Win32Error(ERROR_BUFFER_OVERFLOW);
  std::memcpy(out, name.c_str(), name.size() + 1);
}

// Numbers start from the clock, as on Windows, so that processes seldom meet.
UINT FirstCandidate() {
  // Uses only the low 16 bits, the range a name can hold.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<UINT>(ms.count() & 0xFFFF);
}

}  // namespace

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  return Win32Call(DWORD{0}, [&] {
    ThrowIfInjected("GetTempPathA");
    auto folder = TempFolder();
    auto length = static_cast<DWORD>(folder.size());
    // The buffer needs room for the NUL. For "/var/tmp/" (9 characters), a size of 9 returns 10
    // and leaves the buffer untouched, while a size of 10 copies it and returns 9.
    if (!buffer || size <= length) return length + 1;
    std::memcpy(buffer, folder.c_str(), length + 1);
    return length;
  });
}

UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR name) {
  return Win32Call(UINT{0}, [&] {
    if (!folder || !name) throw Win32Error(ERROR_INVALID_PARAMETER);
    ThrowIfInjected("GetTempFileNameA", folder);
    // A given number only builds the name: the folder is not checked, nothing is created, and
    // `unique` is returned unmasked.
    if (unique != 0) {
      CopyName(TempName(folder, prefix, unique), name);
      return unique;
    }
    struct stat st;
    if (stat(platform::NativePath(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw Win32Error(ERROR_DIRECTORY);
    UINT number = FirstCandidate();
    // Stops after 0xFFFF tries. A number whose low 16 bits are 0 is skipped, because returning 0
    // would read as failure.
    for (int tries = 0; tries < 0xFFFF; ++tries, ++number) {
      if ((number & 0xFFFF) == 0) ++number;
      auto candidate = TempName(folder, prefix, number);
      // Checked before creating, so no file is left behind under a name that can't be returned.
      if (candidate.size() >= MAX_PATH) throw Win32Error(ERROR_BUFFER_OVERFLOW);
      auto native = platform::NativePath(candidate);
      // The temporary folder may be shared with other users: the file is the
      // caller's alone, whatever the umask.
      int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      // O_EXCL makes an existing name, whether made here or elsewhere, fail with EEXIST instead of
      // being reused; the next number is tried.
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) ThrowErrno(native);
      // open's mode is reduced by the umask (0277 would leave 0400), so fchmod sets exactly 0600.
      // On failure errno is saved before close and unlink can change it, and the new file is
      // removed.
      if (fchmod(fd, 0600) != 0) {
        const int err = errno;
        close(fd);
        unlink(native.c_str());
        throw Win32Error(ErrorFromErrno(err, native));
      }
      close(fd);
      CopyName(candidate, name);
      // Masked because `number` can pass 0xFFFF during the loop; the returned value matches the
      // hex in the name.
      return number & 0xFFFF;
    }
    // Reached only when every try found its name taken.
    throw Win32Error(ERROR_FILE_EXISTS);
  });
}

BOOL GetDiskFreeSpaceExA(LPCSTR folder, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total, PULARGE_INTEGER free) {
  return Win32Call(FALSE, [&] {
    ThrowIfInjected("GetDiskFreeSpaceExA", folder ? folder : "");
    // A NULL folder means the current folder; its fault subject above is empty.
    auto native = folder ? platform::NativePath(folder) : std::string(".");
    struct statvfs fs;
    if (statvfs(native.c_str(), &fs) != 0) ThrowErrno(native);
    // statvfs counts blocks in units of f_frsize. f_bavail counts blocks free for unprivileged
    // callers, and f_bfree counts all free blocks.
    std::uint64_t unit = fs.f_frsize;
    std::uint64_t available = fs.f_bavail * unit;
    {
      std::lock_guard lock(fakeMutex);
      // Only the caller's figure is faked; total and free still come from statvfs.
      if (fakeFreeToCaller) available = *fakeFreeToCaller;
    }
    if (freeToCaller) freeToCaller->QuadPart = available;
    if (total) total->QuadPart = fs.f_blocks * unit;
    if (free) free->QuadPart = fs.f_bfree * unit;
    return TRUE;
  });
}

namespace platform {

void SetFakeDiskFreeSpace(std::optional<std::uint64_t> bytes) {
  std::lock_guard lock(fakeMutex);
  fakeFreeToCaller = bytes;
}

}  // namespace platform
