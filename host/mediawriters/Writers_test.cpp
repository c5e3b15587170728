// What both writers promise: the same bytes on every run, whole files or none.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

#include "host/mediawriters/SampleMovie.h"
#include "host/mediawriters/SoundFile.h"
#include "host/mediawriters/testing/Files.h"
#include "tests/support/TempDir.h"

namespace host::media {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the file chores

// One writer under test: the file name to write and a call that writes that file with a given
// seed.
struct Writer {
  const char* name;
  std::function<void(const fs::path&, std::uint32_t seed)> write;
};

// Two sounds and two movies; the movie entries differ only in their last option.
const Writer kWriters[] = {
    {"tone.mp3", [](const fs::path& p, std::uint32_t seed) { WriteMp3Sound(p, {2.5, SoundKind::Tone, seed}); }},
    {"noise.mp3", [](const fs::path& p, std::uint32_t seed) { WriteMp3Sound(p, {2.5, SoundKind::Noise, seed}); }},
    {"silent.wmv", [](const fs::path& p, std::uint32_t seed) { WriteSampleMovie(p, {160, 120, 25, 2, seed, false}); }},
    {"sound.wmv", [](const fs::path& p, std::uint32_t seed) { WriteSampleMovie(p, {160, 120, 25, 2, seed, true}); }},
};

TEST(MediaWriters, WriteTheSameBytesOnEveryRunAndOtherBytesForAnotherSeed) {
  testing_support::TempDir first, second;
  for (const Writer& writer : kWriters) {
    // Different folders: nothing of the path or of the time may reach the file.
    writer.write(first.path() / writer.name, 5);
    writer.write(second.path() / writer.name, 5);
    const std::string bytes = ReadFile(first.path() / writer.name);
    // More than 1000 bytes, so an empty or stub file cannot pass the equality checks below.
    EXPECT_GT(bytes.size(), 1000u) << writer.name;
    EXPECT_EQ(bytes, ReadFile(second.path() / writer.name)) << writer.name;
    // Seed 6 overwrites the second file, so the comparison also shows that an existing file is
    // replaced and not kept.
    writer.write(second.path() / writer.name, 6);
    EXPECT_NE(bytes, ReadFile(second.path() / writer.name)) << writer.name;
  }
}

TEST(MediaWriters, AFolderThatCannotTakeTheFileLeavesNothing) {
  testing_support::TempDir dir;
  WriteFile(dir.path() / "plain", "not a folder");
  for (const Writer& writer : kWriters) {
    for (const fs::path& folder : {dir.path() / "missing", dir.path() / "plain"}) {
      try {
        // Every writer is tried against both a missing folder and a folder path that is really a
        // regular file.
        writer.write(folder / writer.name, 1);
        ADD_FAILURE() << writer.name << " written into " << folder;
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find((folder / writer.name).string()), std::string::npos) << e.what();
      }
    }
  }
  // No writer may create the missing folder on the way.
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  EXPECT_EQ(EntriesIn(dir.path()), 1);
}

// Files may grow to `bytes` only while it lives; past that a write fails (and
// does not kill the process).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // SIGXFSZ is ignored so that going past the limit makes the write fail with an error instead
    // of ending the process; the old handler is kept for the destructor.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, which is what lets the
    // destructor raise the soft limit back.
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // Limit first, then the handler: the reverse of the constructor's order.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST(MediaWriters, AWriteThatFailsHalfWayKeepsTheFileItWouldReplace) {
  testing_support::TempDir dir;
  for (const Writer& writer : kWriters) {
    const fs::path target = dir.path() / writer.name;
    WriteFile(target, "the old file");
    {
      // 4096 bytes is less than each writer produces (checked further down), so every write fails
      // part way through.
      FileSizeLimit limit(4096);
      EXPECT_THROW(writer.write(target, 1), std::runtime_error) << writer.name;
    }
    EXPECT_EQ(ReadFile(target), "the old file") << writer.name;
    // Without the limit, the same write succeeds and the file grows past 4096 bytes. This shows
    // the earlier failure came from the limit alone.
    writer.write(target, 1);
    EXPECT_GT(fs::file_size(target), 4096u) << writer.name;
  }
  // One file per writer: the failed writes left no temporaries behind.
  EXPECT_EQ(EntriesIn(dir.path()), static_cast<int>(std::size(kWriters)));
}

}  // namespace
}  // namespace host::media
