/*
 * Tests the temporary folder, temporary names and free space calls, using a TempDir for each test,
 * ScopedEnv to set TMPDIR and fault Scopes for injected failures.
 */
#include "platform/win32/temp.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/base/fault.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// GetTempPathA returns the copied length on success, so the string is built from exactly n
// characters.
std::string TempPath() {
  char buffer[MAX_PATH];
  DWORD n = GetTempPathA(MAX_PATH, buffer);
  EXPECT_GT(n, 0u);
  return std::string(buffer, n);
}

TEST(GetTempPath, IsTmpdirWithATrailingSeparator) {
  TempDir dir;
  struct Case {
    std::string tmpdir;
    std::string expected;
  };
  // Checks three cases: a folder without a separator gets one, a folder with one keeps it, and an
  // empty TMPDIR falls back to "/tmp/".
  for (const auto& c : {Case{dir.str(), dir.str() + "/"}, Case{dir.str() + "/", dir.str() + "/"}, Case{"", "/tmp/"}}) {
    ScopedEnv env("TMPDIR", c.tmpdir);
    EXPECT_EQ(TempPath(), c.expected) << c.tmpdir;
  }
}

TEST(GetTempPath, AsksForMoreRoomWhenTheBufferIsShort) {
  // A size of 9 leaves no room for the NUL, so the call asks for 10 and writes nothing. A null
  // buffer with a size of 0 asks the same.
  ScopedEnv env("TMPDIR", "/var/tmp");  // "/var/tmp/": 9 characters
  char buffer[16] = "untouched";
  EXPECT_EQ(GetTempPathA(9, buffer), 10u);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(GetTempPathA(0, nullptr), 10u);
  EXPECT_EQ(GetTempPathA(10, buffer), 9u);
  EXPECT_STREQ(buffer, "/var/tmp/");
}

class TempFileName : public ::testing::Test {
 protected:
  TempDir dir;
  platform::fault::Scope faults;
};

TEST_F(TempFileName, CreatesAnEmptyFileWithAnUnusedHexName) {
  const std::string folder = dir.str() + "/";
  // Special regex characters in the folder are escaped so that the path matches literally. The
  // rest allows the prefix cut to "zor" and 1 to 4 hex digits.
  const std::regex form(std::regex_replace(folder, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                        "zor[0-9A-F]{1,4}\\.tmp");
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    char name[MAX_PATH];
    UINT number = GetTempFileNameA(folder.c_str(), "zoral", 0, name);
    ASSERT_NE(number, 0u);
    EXPECT_LE(number, 0xFFFFu);
    EXPECT_TRUE(std::regex_match(name, form)) << name;
    char expected[16];
    // Formatted like TempName: upper-case hex with no leading zeros.
    std::snprintf(expected, sizeof expected, "zor%X.tmp", number);
    EXPECT_EQ(fs::path(name).filename().string(), expected);
    EXPECT_TRUE(fs::is_regular_file(name)) << name;
    EXPECT_EQ(fs::file_size(name), 0u);
    names.insert(name);
  }
  // Earlier files still exist, so O_EXCL creation forces 20 distinct names.
  EXPECT_EQ(names.size(), 20u);
}

TEST_F(TempFileName, MadeFilesAreTheOwnersAloneWhateverTheUmask) {
  // Umask 0 and 022 would leave 0600 anyway; 0277 would give 0400 without the fchmod. The umask is
  // restored straight after the call so that other tests keep theirs.
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    const mode_t previous = umask(mask);
    char name[MAX_PATH];
    const UINT number = GetTempFileNameA(dir.str().c_str(), "zor", 0, name);
    umask(previous);
    ASSERT_NE(number, 0u);
    struct stat st;
    ASSERT_EQ(stat(name, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << std::oct << mask;
  }
}

TEST_F(TempFileName, KeepsTheFoldersSeparatorOrAddsSlash) {
  char name[MAX_PATH];
  // With no trailing separator a '/' is added. With a trailing '\\', the next call keeps it and
  // adds nothing.
  ASSERT_NE(GetTempFileNameA(dir.str().c_str(), "ab", 0, name), 0u);
  EXPECT_EQ(std::string(name).rfind(dir.str() + "/ab", 0), 0u) << name;
  ASSERT_NE(GetTempFileNameA((dir.str() + "\\").c_str(), "ab", 0, name), 0u);
  EXPECT_EQ(std::string(name).rfind(dir.str() + "\\ab", 0), 0u) << name;
}

TEST_F(TempFileName, WithAGivenNumberOnlyMakesTheName) {
  char name[MAX_PATH];
  // The folder need not exist, since a given number only builds the name.
  EXPECT_EQ(GetTempFileNameA("C:\\work\\", "zoral", 0x1A2B, name), 0x1A2Bu);
  EXPECT_STREQ(name, "C:\\work\\zor1A2B.tmp");
  // A null prefix adds nothing. 0x12345 is returned as given, while the name uses its low 16 bits,
  // 2345.
  EXPECT_EQ(GetTempFileNameA(dir.str().c_str(), nullptr, 0x12345, name), 0x12345u);
  EXPECT_EQ(std::string(name), dir.str() + "/2345.tmp");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(TempFileName, FailsForAMissingFolderOrAnInjectedFault) {
  char name[MAX_PATH] = "";
  EXPECT_EQ(GetTempFileNameA((dir.str() + "/missing/").c_str(), "zor", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));

  // The fault is checked before the folder check and before creation, so the folder stays empty.
  platform::fault::FailNext("GetTempFileNameA", ERROR_DISK_FULL);
  EXPECT_EQ(GetTempFileNameA(dir.str().c_str(), "zor", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_TRUE(fs::is_empty(dir.path()));

  // A folder of more than MAX_PATH characters with number 1: only the name is built, and CopyName
  // rejects its length.
  const std::string deep = dir.str() + "/" + std::string(MAX_PATH, 'x');
  EXPECT_EQ(GetTempFileNameA(deep.c_str(), "zor", 1, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

TEST(GetDiskFreeSpaceEx, ReportsWhatStatvfsGivesTheCaller) {
  TempDir dir;
  ULARGE_INTEGER caller{}, total{}, free{};
  // The folder with a trailing backslash must report the volume that statvfs gives for the plain
  // path.
  ASSERT_TRUE(GetDiskFreeSpaceExA((dir.str() + "\\").c_str(), &caller, &total, &free));
  struct statvfs fs;
  ASSERT_EQ(statvfs(dir.str().c_str(), &fs), 0);
  EXPECT_EQ(total.QuadPart, static_cast<ULONGLONG>(fs.f_blocks) * fs.f_frsize);
  // f_bavail ≤ f_bfree ≤ f_blocks, so the three figures keep this order.
  EXPECT_LE(caller.QuadPart, free.QuadPart);
  EXPECT_LE(free.QuadPart, total.QuadPart);
  // The free counts move with other writers; they stay close.
  const auto slack = 64ull << 20;
  EXPECT_NEAR(static_cast<double>(caller.QuadPart), static_cast<double>(fs.f_bavail) * fs.f_frsize, slack);
  EXPECT_TRUE(GetDiskFreeSpaceExA(dir.str().c_str(), nullptr, nullptr, nullptr));
}

TEST(GetDiskFreeSpaceEx, CanBeFakedOrMadeToFail) {
  TempDir dir;
  platform::fault::Scope faults;
  ULARGE_INTEGER caller{}, total{};
  // The fake replaces only the caller's figure; total stays the real, larger size.
  platform::SetFakeDiskFreeSpace(12345);
  ASSERT_TRUE(GetDiskFreeSpaceExA(dir.str().c_str(), &caller, &total, nullptr));
  EXPECT_EQ(caller.QuadPart, 12345u);
  EXPECT_GT(total.QuadPart, 12345u);
  platform::SetFakeDiskFreeSpace(std::nullopt);
  ASSERT_TRUE(GetDiskFreeSpaceExA(dir.str().c_str(), &caller, nullptr, nullptr));
  EXPECT_NE(caller.QuadPart, 12345u);

  // statvfs fails for the missing folder, and the call reports ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(GetDiskFreeSpaceExA((dir.str() + "\\missing\\").c_str(), &caller, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // The rule's subject is the folder as passed.
  platform::fault::FailNext("GetDiskFreeSpaceExA", ERROR_NOT_ENOUGH_MEMORY, dir.str());
  EXPECT_FALSE(GetDiskFreeSpaceExA(dir.str().c_str(), &caller, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  platform::fault::FailNext("GetTempPathA", ERROR_ACCESS_DENIED);
  char buffer[MAX_PATH];
  EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
