#include "host/mediawriters/StagedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host::media {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

// A new file keeps the mode of the one it replaces; a first one is readable by all.
mode_t ModeFor(const std::filesystem::path& target) {
  struct stat old {};
  return ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
}

}  // namespace

StagedFile::StagedFile(std::filesystem::path target) : target_(std::move(target)) {
  std::string pattern = target_.string() + ".XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("cannot write", target_, errno);
  temporary_ = pattern;
  if (::fchmod(fd_, ModeFor(target_)) != 0) {
    int error = errno;
    ::close(fd_);
    ::unlink(temporary_.c_str());
    Fail("cannot write", target_, error);
  }
}

StagedFile::~StagedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporary_.c_str());
}

void StagedFile::Commit() {
  if (::fsync(fd_) != 0) Fail("cannot write", target_, errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail("cannot replace", target_, errno);
  committed_ = true;
  // The rename itself reaches the disk with the folder.
  auto folder = target_.parent_path();
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace host::media
