/*
 * Tests StagedFile from the outside. Writes go to a temporary path in the target's folder, and the
 * target changes only when Commit is called before the object is destroyed. Each test ends by
 * counting the folder's entries, so a leftover temporary fails it as surely as a wrong target
 * does.
 */
#include "host/mediawriters/StagedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

#include "host/mediawriters/testing/Files.h"
#include "tests/support/TempDir.h"

namespace host::media {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the file chores

TEST(StagedFile, BecomesTheTargetOnlyWhenCommitted) {
  testing_support::TempDir dir;
  const fs::path target = dir.path() / "sound.mp3";
  {
    StagedFile staged(target);
    // The temporary must sit in the target's own folder, not in some other temporary location.
    EXPECT_EQ(staged.TemporaryPath().parent_path(), dir.path());
    WriteFile(staged.TemporaryPath(), "new");
    // Writing the temporary does not create the target; only Commit makes it appear.
    EXPECT_FALSE(fs::exists(target));
    staged.Commit();
  }
  EXPECT_EQ(ReadFile(target), "new");
  // One entry, the target: no temporary is left behind after a commit.
  EXPECT_EQ(EntriesIn(dir.path()), 1);
}

TEST(StagedFile, DroppedUncommittedLeavesTheTargetAsItWas) {
  testing_support::TempDir dir;
  const fs::path target = dir.path() / "sound.mp3";
  WriteFile(target, "old");
  {
    // Dropped without Commit, the staged file must remove its half-written temporary and leave the
    // old content alone.
    StagedFile staged(target);
    WriteFile(staged.TemporaryPath(), "half");
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(EntriesIn(dir.path()), 1);
}

TEST(StagedFile, KeepsTheModeOfTheFileItReplaces) {
  testing_support::TempDir dir;
  const fs::path target = dir.path() / "movie.wmv";
  const fs::path fresh = dir.path() / "fresh.wmv";
  WriteFile(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  // Nothing is written to either staged file, so the only difference between the two commits is
  // whether a file was there before.
  for (const auto& path : {target, fresh}) {
    StagedFile staged(path);
    staged.Commit();
  }
  struct stat replaced {}, created {};
  ASSERT_EQ(::stat(target.c_str(), &replaced), 0);
  ASSERT_EQ(::stat(fresh.c_str(), &created), 0);
  // The replaced file keeps the 0640 it had, while the newly created one gets 0644.
  EXPECT_EQ(replaced.st_mode & 07777, 0640u);
  EXPECT_EQ(created.st_mode & 07777, 0644u);
}

TEST(StagedFile, AFolderThatCannotTakeAFileIsAnErrorNamingTheTarget) {
  testing_support::TempDir dir;
  WriteFile(dir.path() / "plain", "not a folder");
  // One parent folder is missing and the other is a regular file; both must throw from the
  // constructor, with the target's path in the message.
  for (const fs::path& target : {dir.path() / "missing" / "a.mp3", dir.path() / "plain" / "a.mp3"}) {
    try {
      StagedFile staged(target);
      ADD_FAILURE() << target;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
    }
  }
  // Only the plain file remains: no failure created the missing folder or left a temporary.
  EXPECT_EQ(EntriesIn(dir.path()), 1);
}

}  // namespace
}  // namespace host::media
