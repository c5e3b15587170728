/*
 * Keeps one process-wide table, guarded by a single mutex, of every registered open per device and
 * inode. Open checks the new access and sharing against each entry already held for that file and
 * returns a Lease; destroying or move-assigning over a Lease calls Close, which drops its entry by
 * id. When a file's last entry goes, Close unlinks any path set by DeleteOnLastClose, but only if
 * that name still leads to the same file. RemoveName checks delete sharing and runs the removal
 * under the same lock, so no Open can register between the check and the removal.
 */
#include "platform/win32/ShareTable.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/win32/Win32Error.h"

namespace platform::win32 {
namespace {

// Two opens coexist when each allows what the other was granted. An open without
// read, write or delete access (one that only asks about the file) takes no
// part in sharing.
bool Compatible(DWORD accessA, DWORD shareA, DWORD accessB, DWORD shareB) {
  if (accessA == 0 || accessB == 0) return true;
  // Example: read access sharing read against write access sharing read and write: 1 & ~3 is 0,
  // but 2 & ~1 is 2, so they conflict.
  return (accessA & ~shareB) == 0 && (accessB & ~shareA) == 0;
}

}  // namespace

FileId FileId::Of(const struct stat& st) { return FileId{st.st_dev, st.st_ino}; }

// The source's id becomes 0 so its destructor skips Close.
ShareTable::Lease::Lease(Lease&& other) noexcept : file_(other.file_), id_(std::exchange(other.id_, 0)) {}

ShareTable::Lease& ShareTable::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    // Releases the open this lease held before taking over the other's.
    if (id_) Instance().Close(*this);
    file_ = other.file_;
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

ShareTable::Lease::~Lease() {
  if (id_) Instance().Close(*this);
}

ShareTable& ShareTable::Instance() {
  static ShareTable table;
  return table;
}

ShareTable::Lease ShareTable::Open(FileId file, DWORD access, DWORD share) {
  std::lock_guard lock(mutex_);
  auto& opens = files_[file];  // never left empty: the new entry follows unless an older one conflicts
  for (const auto& e : opens.entries) {
    if (!Compatible(access, share, e.access, e.share)) throw Win32Error(ERROR_SHARING_VIOLATION);
  }
  // Ids start at 1, so id 0 marks an empty or moved-from lease.
  auto id = nextId_++;
  opens.entries.push_back(Entry{id, access, share});
  return Lease(file, id);
}

void ShareTable::RemoveName(FileId file, const std::function<void()>& removeName) {
  std::lock_guard lock(mutex_);
  if (auto it = files_.find(file); it != files_.end()) {
    for (const auto& e : it->second.entries) {
      // The removal counts as a delete-only open that shares everything, so only an entry with
      // access that withholds delete sharing blocks it.
      if (!Compatible(kDeleteAccess, kReadAccess | kWriteAccess | kDeleteAccess, e.access, e.share))
        throw Win32Error(ERROR_SHARING_VIOLATION);
    }
  }
  // Runs with the mutex held, so removeName must not call into the table.
  removeName();
}

void ShareTable::DeleteOnLastClose(const Lease& lease, std::string nativePath) {
  std::lock_guard lock(mutex_);
  // A later call replaces the earlier path.
  files_[lease.file()].deleteOnClose = std::move(nativePath);
}

void ShareTable::Close(const Lease& lease) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(lease.file_);
  if (it == files_.end()) return;
  auto& entries = it->second.entries;
  std::erase_if(entries, [&](const Entry& e) { return e.id == lease.id_; });
  if (!entries.empty()) return;
  if (const auto& path = it->second.deleteOnClose; !path.empty()) {
    struct stat st;
    // The stat check stops the unlink of another file that has taken this name since.
    if (stat(path.c_str(), &st) == 0 && FileId::Of(st) == lease.file_) unlink(path.c_str());
  }
  files_.erase(it);
}

}  // namespace platform::win32
