/*
 * Reads a plain XML file whole, checks that it begins with the XML declaration, XORs its bytes
 * with the UnscrambleKey table and writes the result through PendingFile. PendingFile is a
 * temporary file beside the target that is filled, synced and then renamed over the target. Its
 * destructor unlinks the temporary file unless Commit succeeded, so every early return leaves no
 * stray file behind. Each error message carries the path and the strerror text of errno as it
 * stood at the failing call.
 */
#include "host/tools/ScrambleFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "timeline/UnscrambleKey.h"
#include "timeline/XmlFiles.h"

namespace {

std::string Describe(const std::filesystem::path& path, int error) {
  return path.string() + ": " + std::strerror(error);
}

// A new file named after `target` in its folder, open for writing.
class PendingFile {
 public:
  // mkstemp replaces the six X's inside name_ in place, so name_ then holds the real name;
  // "out.xml" becomes something like "out.xml.a1B2c3" in the same folder, so the later rename
  // stays within one filesystem.
  explicit PendingFile(const std::filesystem::path& target) : name_(target.string() + ".XXXXXX") {
    fd_ = mkstemp(name_.data());
    created_ = fd_ >= 0;
    if (!created_) return;
    // As readable as any file the user creates (mkstemp makes it private).
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
  ~PendingFile() {
    if (fd_ >= 0) close(fd_);
    // created_ is cleared only by a successful Commit, so a failure at any earlier step removes
    // the temporary file.
    if (created_) unlink(name_.c_str());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Name() const { return name_; }

  bool Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      // An interrupted write is retried; a write of zero bytes counts as failure, since retrying
      // it could loop forever.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    // The data is synced before Commit renames it, so the target's name never points at bytes
    // still waiting to be written.
    return fsync(fd_) == 0;
  }
  // Closes the file and gives it the target's name.
  bool Commit(const std::filesystem::path& target) {
    const int fd = fd_;
    // fd_ is cleared before close, so the destructor never closes the descriptor a second time,
    // even when close fails.
    fd_ = -1;
    // When rename fails, created_ stays true and the destructor unlinks the temporary file; the
    // existing target is left as it was.
    if (close(fd) != 0 || rename(name_.c_str(), target.c_str()) != 0) return false;
    created_ = false;
    return true;
  }

 private:
  std::string name_;
  int fd_ = -1;
  bool created_ = false;  // the file exists under its own name
};

}  // namespace

bool ScrambleFile(const std::filesystem::path& plain, const std::filesystem::path& scrambled, std::string& error) {
  std::ifstream in(plain, std::ios::binary);
  if (!in) {
    error = Describe(plain, errno);
    return false;
  }
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // bad() marks a real read error, as opposed to simply reaching the end of the file.
  if (in.bad()) {
    error = plain.string() + ": cannot be read";
    return false;
  }
  constexpr std::string_view kDeclaration = "<?xml";
  // The size check keeps std::equal from reading past the end of files shorter than five bytes; a
  // UTF-8 byte order mark before "<?xml" is refused as well.
  if (bytes.size() < kDeclaration.size() || !std::equal(kDeclaration.begin(), kDeclaration.end(), bytes.begin())) {
    error = plain.string() + ": does not begin with \"<?xml\", so it is no plain XML file";
    return false;
  }
  // The same vector is passed as both source and destination, so the bytes are XORed in place.
  XorWithKey(bytes, bytes, UnscrambleKey());

  PendingFile out(scrambled);
  if (!out.IsOpen()) {
    // errno here is still the one mkstemp set.
    error = Describe(scrambled, errno);
    return false;
  }
  if (!out.Write(bytes) || !out.Commit(scrambled)) {
    error = Describe(scrambled, errno);
    return false;
  }
  return true;
}
