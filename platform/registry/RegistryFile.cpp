#include "platform/registry/RegistryFile.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/FolderEntries.h"
#include "platform/base/hresult.h"
#include "platform/registry/RegFormat.h"

namespace platform::registry {
namespace {

std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string DefaultPath() {
  if (auto env = EnvText("ZORAL_REGISTRY"); !env.empty()) return env;
  std::string config = EnvText("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = EnvText("HOME");
    if (home.empty())
      if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    config = home + "/.config";
  }
  return config + "/zoral/registry.reg";
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// flock on "<file>.lock" for the lifetime of the object. A reader that cannot
// make the lock file (no folder yet, a folder it may not write) reads without
// it: writers replace the file by renaming, so it never sees half a file.
class FileLock {
 public:
  // `name`: room for the lock file's name, kept from one call to the next.
  FileLock(const std::string& file, bool exclusive, std::string& name) : fd_(OpenLockFile(file, name)) {
    if (!fd_) {
      ok_ = !exclusive;
      return;
    }
    int rc;
    while ((rc = flock(fd_.get(), exclusive ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {
    }
    ok_ = rc == 0;
  }
  bool ok() const { return ok_; }

  // The number of changes written so far, kept in the lock file's first 8 bytes.
  std::uint64_t Generation() const {
    std::uint64_t n = 0;
    if (!fd_ || pread(fd_.get(), &n, sizeof n, 0) != sizeof n) return 0;
    return n;
  }
  bool SetGeneration(std::uint64_t n) const { return fd_ && pwrite(fd_.get(), &n, sizeof n, 0) == sizeof n; }

 private:
  static int OpenLockFile(const std::string& file, std::string& name) {
    name.assign(file).append(".lock");
    return open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }

  Fd fd_;
  bool ok_ = false;
};

bool ReadAll(int fd, std::string& out) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::int64_t Nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

FileIdentity IdentityOf(const struct stat& st, std::uint64_t generation) {
  return {generation, true, st.st_dev, st.st_ino, static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
          Nanoseconds(st.st_ctim)};
}

// The file a path names once symbolic links are followed, also when the last
// link points at a file not made yet; the path itself when the links loop.
// In place: the common case, a path that is no link, stays as it is.
void FollowLinks(std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
  std::filesystem::path file(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
      path = file.string();
      return;
    }
    std::filesystem::path target = std::filesystem::read_symlink(file, ec);
    if (ec) {
      path = file.string();
      return;
    }
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
}

// A writer's temporary copy is "<file>.tmp-XXXXXX" (the Xs as mkstemp makes
// them), written and renamed under the exclusive lock.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::size_t kTempSuffixLength = 6;

// `prefix`: the registry file's name and kTempInfix.
bool IsTempCopyName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Removes the temporary copies that writers killed before their rename left
// behind from the file's open folder: regular files (no links, no folders) of
// the copies' form. Only under the exclusive lock: then no writer is between
// its copy and its rename.
// `prefix`: room for the copies' common start, kept from one call to the next.
void RemoveStaleTempCopies(const Fd& dir, std::string_view fileName, std::string& prefix) {
  prefix.assign(fileName).append(kTempInfix);
  ForEachFolderEntry(dir.get(), [&](const char* name) {
    if (!IsTempCopyName(name, prefix)) return true;
    struct stat st {};
    if (fstatat(dir.get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) unlinkat(dir.get(), name, 0);
    return true;
  });
}

}  // namespace

RegistryFile& RegistryFile::Instance() {
  // Never destroyed: modules may still use the registry while the process ends.
  alignas(RegistryFile) static unsigned char storage[sizeof(RegistryFile)];
  static RegistryFile* instance = ::new (storage) RegistryFile;
  return *instance;
}

void RegistryFile::UseFile(std::string path) {
  std::lock_guard lock(mutex_);
  override_ = std::move(path);
  loaded_.reset();
}

std::string RegistryFile::Path() const {
  std::lock_guard lock(mutex_);
  return PathLocked();
}

std::string RegistryFile::PathLocked() const { return override_.empty() ? DefaultPath() : override_; }

const std::string& RegistryFile::FilePath() {
  if (override_.empty()) path_ = DefaultPath();
  else path_.assign(override_);
  // A registry file that is a symbolic link is read, locked and replaced where
  // the link points, so the link stays a link.
  FollowLinks(path_);
  return path_;
}

LONG RegistryFile::Read(const std::function<LONG(const Tree&)>& read) {
  std::lock_guard lock(mutex_);
  const std::string& path = FilePath();
  FileLock fileLock(path, false, scratch_);
  if (!fileLock.ok()) return ERROR_CANTREAD;
  if (LONG rc = Refresh(path, fileLock.Generation()); rc != ERROR_SUCCESS) return rc;
  return read(tree_);
}

LONG RegistryFile::Change(const std::function<LONG(Tree&, bool&)>& change) {
  std::lock_guard lock(mutex_);
  const std::string& path = FilePath();
  std::optional<FileLock> fileLock(std::in_place, path, true, scratch_);
  if (!fileLock->ok()) {
    // The first change makes the file's folders.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    fileLock.emplace(path, true, scratch_);
    if (!fileLock->ok()) return ERROR_CANTWRITE;
  }
  const std::uint64_t generation = fileLock->Generation();
  if (LONG rc = Refresh(path, generation); rc != ERROR_SUCCESS) return rc;

#ifndef NDEBUG
  // Debug builds hold what the change reports to a comparison of the whole
  // content before and after it.
  const Tree before = tree_;
#endif
  // Until the change is written, what this process holds may differ from the
  // file: a change that fails or throws leaves the content to be read again.
  const auto loaded = std::exchange(loaded_, std::nullopt);
  bool changed = false;
  const LONG rc = change(tree_, changed);
#ifndef NDEBUG
  assert(changed == !(tree_ == before));
#endif
  if (!changed) {
    loaded_ = loaded;
    return rc;
  }
  if (rc != ERROR_SUCCESS) return rc;
  fileLock->SetGeneration(generation + 1);
  FormatRegFile(tree_, text_, writerRoom_);
  return WriteThrough(path, text_, generation + 1);
}

LONG RegistryFile::Refresh(const std::string& path, std::uint64_t generation) {
  if (path != loadedPath_) {
    loaded_.reset();
    loadedPath_ = path;
  }
  // The file is opened only to be read: most calls find it as it was.
  FileIdentity id{generation};
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    id = IdentityOf(st, generation);
    mode_ = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    loaded_.reset();
    return ERROR_CANTREAD;
  } else {
    mode_ = 0644;
  }
  if (loaded_ == id) return bad_ ? ERROR_BADDB : ERROR_SUCCESS;

  // What is read is the file opened here, whatever the path named a moment ago.
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  id = FileIdentity{generation};
  mode_ = 0644;
  if (fd) {
    if (fstat(fd.get(), &st) != 0) return ERROR_CANTREAD;
    id = IdentityOf(st, generation);
    mode_ = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    loaded_.reset();
    return ERROR_CANTREAD;
  }
  std::string text;
  if (fd && !ReadAll(fd.get(), text)) {
    loaded_.reset();
    return ERROR_CANTREAD;
  }
  // A missing file is an empty registry.
  auto parsed = fd ? ParseRegFile(text) : std::optional<Tree>(Tree());
  bad_ = !parsed;
  tree_ = parsed ? std::move(*parsed) : Tree();
  loaded_ = id;
  return bad_ ? ERROR_BADDB : ERROR_SUCCESS;
}

LONG RegistryFile::WriteThrough(const std::string& path, const std::string& text, std::uint64_t generation) {
  // Whatever happens below, the next call reads the file again.
  loaded_.reset();
  // One open of the folder serves the purge and, after the rename, its flush.
  const std::size_t slash = path.rfind('/');
  std::string& folder = scratch_;
  if (slash == std::string::npos) folder.assign(".");
  else if (slash == 0) folder.assign("/");
  else folder.assign(path, 0, slash);
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir)
    RemoveStaleTempCopies(dir, slash == std::string::npos ? path : std::string_view(path).substr(slash + 1), scratch_);
  std::string& temp = scratch_;
  temp.assign(path).append(kTempInfix).append(kTempSuffixLength, 'X');
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) return ERROR_CANTWRITE;
  // The file keeps the mode it had when this change read it.
  bool ok = fchmod(fd.get(), mode_) == 0 && WriteAll(fd.get(), text) && fsync(fd.get()) == 0 &&
            rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return ERROR_CANTWRITE;
  }
  if (dir) fsync(dir.get());

  // The copy just renamed is what this process knows; a file another process
  // puts there afterwards differs from it.
  struct stat st {};
  if (fstat(fd.get(), &st) == 0) loaded_ = IdentityOf(st, generation);
  bad_ = false;
  return ERROR_SUCCESS;
}

}  // namespace platform::registry
