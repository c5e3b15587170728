/*
 * Turns statx results into FileInfo. Each timestamp becomes FILETIME ticks and the mode becomes a
 * single attribute.
 */
#include "platform/win32/FileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/win32/files.h"

namespace platform::win32 {
namespace {

// Seconds from 1601-01-01 (the Windows epoch) to 1970-01-01.
constexpr std::uint64_t kEpochDifference = 11644473600ull;

FILETIME ToFileTime(const struct statx_timestamp& t) {
  // Ticks count 100 ns from 1601. A zero timestamp gives 11644473600×10^7 = 116444736000000000.
  auto ticks = (static_cast<std::uint64_t>(t.tv_sec) + kEpochDifference) * 10'000'000ull + t.tv_nsec / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

DWORD AttributesOf(mode_t mode) {
  if (S_ISDIR(mode)) return FILE_ATTRIBUTE_DIRECTORY;
  // Only the owner-write bit decides read-only.
  return (mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

std::optional<FileInfo> QueryFileInfo(int dirFd, const char* path) {
  struct statx sx;
  if (statx(dirFd, path, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return std::nullopt;
  FileInfo info;
  info.attributes = AttributesOf(sx.stx_mode);
  info.written = ToFileTime(sx.stx_mtime);
  info.accessed = ToFileTime(sx.stx_atime);
  // Not every file system keeps the birth time; the last write stands in.
  info.created = (sx.stx_mask & STATX_BTIME) ? ToFileTime(sx.stx_btime) : info.written;
  // Directories report size 0.
  info.size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
  return info;
}

}  // namespace platform::win32
