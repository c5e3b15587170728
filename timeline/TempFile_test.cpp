/*
 * Tests TempFile in a temporary folder of each test's own, chosen through TMPDIR, with the
 * platform's fault injection making chosen system calls fail. The checks inspect the reported
 * paths with std::filesystem and POSIX stat. One test runs the purge in a separate process to show
 * that it spares a file another TempFile holds open.
 */
#include "timeline/TempFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/fault.h"
#include "platform/crt/testing/FreshProcess.h"
#include "platform/win32/temp.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// Keeps each unit's low byte, which reverses Name's byte-by-byte widening of the narrow path.
std::string Narrow(const std::u16string& wide) { return std::string(wide.begin(), wide.end()); }

// Each test has a temporary folder of its own.
class TempFileTest : public ::testing::Test {
 protected:
  // Sorted, so the folder's contents compare with a sorted expectation whatever order the
  // directory lists them in.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
  // Points the temporary folder at `dir`, so every name and purge in the test concerns this
  // folder.
  ScopedEnv tmpdir{"TMPDIR", dir.str()};
  platform::fault::Scope faults;
};

TEST_F(TempFileTest, CreateNamesAPrivateFileOfTheRequestedSizeThatGoesWithTheObject) {
  std::string name;
  {
    utils::TempFile file;
    EXPECT_TRUE(file.Name().empty());
    ASSERT_TRUE(file.Create(10'000'000));
    name = Narrow(file.Name());
    // GetTempFileNameA's unique part is at most four hexadecimal digits.
    EXPECT_TRUE(std::regex_match(name, std::regex(dir.str() + "/zor[0-9A-F]{1,4}\\.tmp"))) << name;
    EXPECT_EQ(fs::file_size(name), 10'000'000u);
    EXPECT_EQ(file.Seek(0, FILE_CURRENT), 0);
    EXPECT_EQ(file.Seek(0, FILE_END), 10'000'000);
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_GE(st.st_blocks * 512, 10'000'000) << "the space is reserved, not sparse";

    utils::TempFile empty;
    ASSERT_TRUE(empty.Create(0));
    EXPECT_EQ(fs::file_size(Narrow(empty.Name())), 0u);
    EXPECT_TRUE(fs::exists(name)) << "an open file survives another Create";
  }
  EXPECT_FALSE(fs::exists(name));
  // Both objects have gone and the folder is empty: each deleted its own file.
  EXPECT_TRUE(Names().empty());
}

TEST_F(TempFileTest, ReadsBackWhatItWroteAndReadsNothingAtTheEnd) {
  utils::TempFile file;
  ASSERT_TRUE(file.Create(0));
  const char text[] = "scratch";
  // sizeof text counts the terminator, so eight bytes are written and the position ends at 8,
  // where a read succeeds with 0 bytes.
  DWORD count = sizeof text;
  ASSERT_TRUE(file.Write(text, count));
  EXPECT_EQ(count, sizeof text);
  EXPECT_EQ(file.Seek(0, FILE_END), static_cast<std::int64_t>(sizeof text));

  char buffer[16] = {};
  count = sizeof buffer;
  EXPECT_TRUE(file.Read(buffer, count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(file.Seek(2, FILE_BEGIN), 2);
  count = 3;
  // From position 2 of "scratch", three bytes give "rat".
  ASSERT_TRUE(file.Read(buffer, count));
  EXPECT_EQ(std::string(buffer, count), "rat");
  EXPECT_TRUE(file.Flush());
}

TEST_F(TempFileTest, CreatePurgesOnlyClosedFilesOfItsOwnNameForm) {
  // Only zorABC.tmp and ZOR1f.TMP have the own form, the second differing in case; the others
  // stay, as does the directory zor7.tmp.
  for (const char* leftover : {"zorABC.tmp", "ZOR1f.TMP", "zor_x", "xzor.tmp", "zorGG.tmp", "zor12.tmp.bak"})
    dir.Write(leftover, "old");
  fs::create_directory(dir.path() / "zor7.tmp");
  utils::TempFile held;
  // This Create removes the two leftovers; the next Create purges again and must spare the open
  // `held` file.
  ASSERT_TRUE(held.Create(0));
  const std::string heldName = fs::path(Narrow(held.Name())).filename().string();

  utils::TempFile file;
  ASSERT_TRUE(file.Create(0));
  const std::string newName = fs::path(Narrow(file.Name())).filename().string();
  std::vector<std::string> want = {heldName, newName, "xzor.tmp", "zor12.tmp.bak", "zor7.tmp", "zorGG.tmp", "zor_x"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Names(), want);
}

// Run in a fresh process by the test below: purges the temporary folder.
TEST(TempFileProcess, DISABLED_Purge) { utils::PurgeTempFiles(); }

TEST_F(TempFileTest, AnotherProcessPurgesOnlyWhatNoTempFileHolds) {
  dir.Write("zor1.tmp", "left behind");
  utils::TempFile held;
  ASSERT_TRUE(held.Create(100));
  const std::string name = Narrow(held.Name());
  // The child process purges the same folder through TMPDIR and must exit with 0; the held file
  // survives because its handle does not share deletion.
  ASSERT_EQ(platform::testing::RunTestInFreshProcess("TempFileProcess.DISABLED_Purge", {"TMPDIR=" + dir.str()}), 0);
  EXPECT_TRUE(fs::exists(name));
  EXPECT_FALSE(fs::exists(dir.path() / "zor1.tmp"));
}

// Kept for reading, the file may be opened to write or read it by others while
// neither a purge nor a deletion removes it; it goes with its object.
TEST_F(TempFileTest, AFileKeptForReadingIsOpenToOthersButNotToDeletion) {
  utils::TempFile unnamed;
  EXPECT_FALSE(unnamed.KeepForReading());

  std::string name;
  {
    utils::TempFile file;
    ASSERT_TRUE(file.Create(0));
    name = Narrow(file.Name());
    DWORD count = 5;
    ASSERT_TRUE(file.Write("plain", count));
    ASSERT_TRUE(file.KeepForReading());
    // Others may open the file to read or write it because the kept handle shares both; the
    // PurgeTempFiles and DeleteFileA below fail because it shares no deletion.
    for (const DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}}) {
      HANDLE other = CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_NE(other, INVALID_HANDLE_VALUE) << access;
      if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    }
    utils::PurgeTempFiles();
    EXPECT_FALSE(DeleteFileA(name.c_str()));
    char buffer[8] = {};
    count = sizeof buffer;
    EXPECT_EQ(file.Seek(0, FILE_BEGIN), 0);
    ASSERT_TRUE(file.Read(buffer, count));
    EXPECT_EQ(std::string(buffer, count), "plain");
    count = 1;
    EXPECT_FALSE(file.Write("x", count)) << "it only reads now";
  }
  // The destructor closes the read handle before deleting, so the file still goes.
  EXPECT_FALSE(fs::exists(name));
}

TEST_F(TempFileTest, AFailedCreateLeavesNoFileBehind) {
  struct Case {
    const char* call;
    std::int64_t size;
    bool named;  // the name was made before the failure
  };
  // The four calls are Create's steps in order: failures before GetTempFileNameA leave no name,
  // later ones leave a named file that the destructor must remove, which the empty folder after
  // each scope confirms.
  for (const Case& c : {Case{"GetTempPathA", 0, false}, Case{"GetTempFileNameA", 0, false},
                        Case{"CreateFileA", 0, true}, Case{"SetEndOfFile", 4096, true}}) {
    {
      utils::TempFile file;
      // Every call: the purge asks for the folder too.
      platform::fault::Inject({.call = c.call, .code = ERROR_DISK_FULL, .count = -1, .subject = {}});
      EXPECT_FALSE(file.Create(c.size)) << c.call;
      EXPECT_EQ(file.Name().empty(), !c.named) << c.call;
    }
    EXPECT_TRUE(Names().empty()) << c.call;
    platform::fault::Reset();
  }
}

TEST_F(TempFileTest, FailedTransfersAndSeeksReportFailure) {
  utils::TempFile unopened;
  char byte = 'x';
  DWORD count = 1;
  EXPECT_FALSE(unopened.Write(&byte, count));
  EXPECT_FALSE(unopened.Read(&byte, count));
  EXPECT_EQ(unopened.Seek(0, FILE_BEGIN), -1);
  EXPECT_FALSE(unopened.Flush());

  utils::TempFile file;
  ASSERT_TRUE(file.Create(16));
  struct Case {
    const char* call;
    std::function<bool()> failed;
    DWORD countAfter;  // a failed transfer moved nothing
  };
  // A failed Seek leaves `count` untouched, so its expected value is the 1 set before the call.
  const Case cases[] = {
      {"WriteFile", [&] { return !file.Write(&byte, count); }, 0},
      {"ReadFile", [&] { return !file.Read(&byte, count); }, 0},
      {"SetFilePointer", [&] { return file.Seek(4, FILE_BEGIN) == -1; }, 1},
  };
  for (const Case& c : cases) {
    count = 1;
    platform::fault::FailNext(c.call, ERROR_DISK_FULL);
    EXPECT_TRUE(c.failed()) << c.call;
    // The injected code must still be the last error when the wrapper returns, since Seek decides
    // failure by it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL)) << c.call;
    EXPECT_EQ(count, c.countAfter) << c.call;
  }
  count = 1;
  EXPECT_TRUE(file.Write(&byte, count)) << "the rules were used up";
}

TEST_F(TempFileTest, FreeSpaceIsWhatTheCallerMayUseAndZeroWhenUnknown) {
  // With a fake free space the exact count comes back; a failure of either call gives 0, and
  // without the fake the real folder reports some space.
  platform::SetFakeDiskFreeSpace(123456789);
  EXPECT_EQ(utils::FreeTempSpace(), 123456789u);
  for (const char* call : {"GetTempPathA", "GetDiskFreeSpaceExA"}) {
    platform::fault::FailNext(call, ERROR_ACCESS_DENIED);
    EXPECT_EQ(utils::FreeTempSpace(), 0u) << call;
  }
  platform::SetFakeDiskFreeSpace(std::nullopt);
  EXPECT_GT(utils::FreeTempSpace(), 0u);
}

}  // namespace
