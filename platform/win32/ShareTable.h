#pragma once
// Windows sharing rules, which Linux lacks: every open of a file in the process
// is registered here with the access it was granted and the sharing it allows
// others. An open that conflicts with an earlier one, and a delete or rename of
// a file that someone holds open without delete sharing, fail with
// ERROR_SHARING_VIOLATION. Files are identified by device and inode, so every
// name of a file counts as the same file.
#include <compare>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/base/types.h"

struct stat;

namespace platform::win32 {

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  static FileId Of(const struct stat& st);
  auto operator<=>(const FileId&) const = default;
};

// The access kinds that sharing is about.
enum AccessBits : DWORD { kReadAccess = 1, kWriteAccess = 2, kDeleteAccess = 4 };
// Share modes use the same bits: FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE.

class ShareTable {
 public:
  // One registered open; it leaves the table when destroyed.
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&& other) noexcept;
    ~Lease();
    const FileId& file() const { return file_; }

   private:
    friend class ShareTable;
    Lease(FileId file, std::uint64_t id) : file_(file), id_(id) {}
    FileId file_;
    std::uint64_t id_ = 0;
  };

  static ShareTable& Instance();

  // Registers an open with `access` and `share` (AccessBits), or throws
  // ERROR_SHARING_VIOLATION.
  Lease Open(FileId file, DWORD access, DWORD share);
  // Runs `removeName` (an unlink or a rename) under the table's lock when no
  // open of the file denies delete sharing; throws ERROR_SHARING_VIOLATION
  // otherwise.
  void RemoveName(FileId file, const std::function<void()>& removeName);
  // Deletes `nativePath` when the last open of the lease's file closes, if the
  // name still belongs to that file then.
  void DeleteOnLastClose(const Lease& lease, std::string nativePath);

 private:
  struct Entry {
    std::uint64_t id;
    DWORD access;
    DWORD share;
  };
  struct Opens {
    std::vector<Entry> entries;
    std::string deleteOnClose;
  };

  void Close(const Lease& lease);

  std::mutex mutex_;
  std::map<FileId, Opens> files_;
  std::uint64_t nextId_ = 1;
};

}  // namespace platform::win32
