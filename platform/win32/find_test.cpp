/*
 * Tests searching through the real calls. The fixture fills a temporary folder with four files of
 * mixed case and one subfolder, and Found runs the whole first, next and close cycle for a
 * pattern. The tests cover wildcard and case matching, the reported attributes and sizes, the
 * error for each kind of failure, and which handles each closing call accepts. They also cover
 * deleting entries while a search is open, code page conversion of names, and a failure injected
 * into the search.
 */
#include "platform/win32/find.h"

#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

#include "platform/base/fault.h"
#include "platform/win32/files.h"
#include "platform/win32/testing/FileTesting.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedHandle;
using Names = std::vector<std::string>;

class Find : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("alpha.txt", "12345");
    dir.Write("Beta.TXT", "");
    dir.Write("gamma.log", "");
    dir.Write("README", "");
    fs::create_directory(dir.path() / "sub");
  }

  // Builds a Windows-form path, with drive prefix and backslash, to a name in the temporary
  // folder.
  std::string WinPath(const std::string& name) const { return "C:" + dir.str() + "\\" + name; }

  // Every name FindFirstFileA/FindNextFileA give for the pattern, in order.
  Names Found(const std::string& pattern) {
    Names names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(WinPath(pattern).c_str(), &data);
    // A failed search yields no names, which is what the no-match cases compare against.
    if (search == INVALID_HANDLE_VALUE) return names;
    // do-while, since FindFirstFileA has already filled data with the first result.
    do names.emplace_back(data.cFileName);
    while (FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    return names;
  }

  testing_support::TempDir dir;
  platform::fault::Scope faults;
};

TEST_F(Find, MatchesWildcardsWithoutRegardToCase) {
  struct Case {
    std::string pattern;
    Names names;
  };
  // "*." lists "." and ".." because '*' may match nothing before the dot, and "sub" and "README"
  // through the trailing-dot rule for names without a dot; "alpha" finds nothing, having no
  // wildcard and no exact name.
  const Case cases[] = {
      {"*", {".", "..", "alpha.txt", "Beta.TXT", "gamma.log", "README", "sub"}},
      {"*.*", {".", "..", "alpha.txt", "Beta.TXT", "gamma.log", "README", "sub"}},
      {"*.txt", {"alpha.txt", "Beta.TXT"}},
      {"?ETA.*", {"Beta.TXT"}},
      {"*a*", {"alpha.txt", "Beta.TXT", "gamma.log", "README"}},
      {"readme", {"README"}},
      {"SUB", {"sub"}},
      {"a?pha.t?t", {"alpha.txt"}},
      {"*.", {".", "..", "README", "sub"}},
      {"readme.", {"README"}},
      {"alpha", {}},
      {"*.log*", {"gamma.log"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Found(c.pattern), c.names) << c.pattern;
}

TEST_F(Find, ReportsAttributesAndSizes) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(WinPath("alpha.txt").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_STREQ(data.cAlternateFileName, "");
  // Written within the last day, in 100 ns units since 1601.
  auto written = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                 data.ftLastWriteTime.dwLowDateTime;
  // now is the current time in the same 100 ns units; the checks allow one second ahead and
  // 864,000,000,000 units, which is one day, back.
  auto now = (static_cast<std::uint64_t>(std::time(nullptr)) + 11644473600ull) * 10'000'000ull;
  EXPECT_LE(written, now + 10'000'000ull);
  EXPECT_GT(written, now - 864'000'000'000ull);
  EXPECT_TRUE(FindClose(search));

  search = FindFirstFileA(WinPath("sub").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(FindClose(search));
}

TEST_F(Find, FailuresTellNoMatchFromNoFolder) {
  WIN32_FIND_DATAA data;
  struct Case {
    std::string pattern;
    DWORD error;
  };
  // WinPath("") ends in a backslash and leaves an empty pattern, which is reported as no match
  // rather than as a missing folder.
  for (const auto& c : {Case{WinPath("*.xml"), ERROR_FILE_NOT_FOUND}, Case{WinPath("nothere\\*"), ERROR_PATH_NOT_FOUND},
                        Case{WinPath(""), ERROR_FILE_NOT_FOUND}}) {
    EXPECT_EQ(FindFirstFileA(c.pattern.c_str(), &data), INVALID_HANDLE_VALUE) << c.pattern;
    EXPECT_EQ(GetLastError(), c.error) << c.pattern;
  }
}

TEST_F(Find, SearchHandlesAreClosedByFindCloseOnly) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(WinPath("*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // CloseHandle refuses a search, yet the search stays usable, as the later FindClose succeeds.
  EXPECT_FALSE(CloseHandle(search));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ScopedHandle file(
      CreateFileA(WinPath("README").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(FindClose(file.get()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(FindClose(search));
  // Handle values are never reused, so the closed search reports ERROR_INVALID_HANDLE.
  EXPECT_FALSE(FindNextFileA(search, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Find, DeletingWhatIsFoundSparesOpenFilesAndFolders) {
  dir.Write("zorABC.tmp", "");
  dir.Write("zor_x", "");
  dir.Write("zorOPEN.tmp", "");
  dir.Write("xzor.tmp", "");
  fs::create_directory(dir.path() / "zorDir");
  ScopedHandle held(CreateFileA(WinPath("zorOPEN.tmp").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.valid());

  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(WinPath("zor*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // Results were taken when the search started, so deleting each found entry does not disturb
  // stepping through the rest.
  do DeleteFileA(WinPath(data.cFileName).c_str());
  while (FindNextFileA(search, &data));
  FindClose(search);

  // The expected names show that the file held open without FILE_SHARE_DELETE and the folder
  // survive DeleteFileA, while "xzor.tmp" never matched "zor*".
  EXPECT_EQ(Found("*zor*"), (Names{"xzor.tmp", "zorDir", "zorOPEN.tmp"}));
}

TEST_F(Find, NamesComeInTheAnsiCodePage) {
  dir.Write("caf\xC3\xA9.txt", "");                   // "café" on disk
  dir.Write("\xE6\x97\xA5\xE6\x9C\xAC.txt", "");      // two CJK characters: no form in 1252
  // The pattern is also in the code page, and it reaches the lowercase name on disk through case
  // folding.
  EXPECT_EQ(Found("CAF\xC9*"), (Names{"caf\xE9.txt"}));
  // A character with no form in the code page comes back as '?', so each of the two becomes one
  // '?'.
  EXPECT_EQ(Found("??.txt"), (Names{"??.txt"}));
}

TEST_F(Find, InjectedFaultFailsTheSearch) {
  platform::fault::FailNext("FindFirstFileA", ERROR_ACCESS_DENIED);
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA(WinPath("*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Only the next call fails, so the search right after succeeds.
  EXPECT_EQ(Found("README"), (Names{"README"}));
}

}  // namespace
