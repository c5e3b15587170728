/*
 * Exercises the file calls through Windows-style paths in a temporary folder. The tests cover
 * dispositions and their last errors, refused opens, named pipes, reads and writes, file pointers
 * and sizes, sharing between opens and across hard links, deletion in this and another process,
 * read-only files, delete-on-close, closed handles, injected faults, and folder calls. The Files
 * fixture builds paths with a drive and backslashes, so every call goes through the path
 * conversion, and holds a fault::Scope for each test. Checks that need another process run a
 * DISABLED_ test through RunTestInFreshProcess and read its exit status.
 */
#include "platform/win32/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/base/fault.h"
#include "platform/crt/testing/FreshProcess.h"
#include "platform/win32/paths.h"
#include "platform/win32/testing/FileTesting.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ReadAll;
using platform::testing::ScopedHandle;

class Files : public ::testing::Test {
 protected:
  // The Windows form of a path in the test's folder, with a drive and '\'.
  std::string WinPath(const std::string& name) const {
    // Prefixing "C:" and turning every '/' into '\' makes each call exercise drive dropping and
    // separator handling. For a folder /t and the name "a/b" the result is C:\t\a\b.
    std::string path = "C:" + dir.str() + "/" + name;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }
  ScopedHandle Open(const std::string& name, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING,
                    DWORD flags = FILE_ATTRIBUTE_NORMAL) const {
    return ScopedHandle(CreateFileA(WinPath(name).c_str(), access, share, nullptr, disposition, flags, nullptr));
  }

  testing_support::TempDir dir;
  platform::fault::Scope faults;
};

TEST_F(Files, DispositionsCreateTruncateOrKeepAsWindowsDoes) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD lastError;
    const char* contentAfter;  // nullptr: no file
  };
  // CREATE_ALWAYS and TRUNCATE_EXISTING empty an existing file, while OPEN_EXISTING and
  // OPEN_ALWAYS keep "old". Only CREATE_ALWAYS and OPEN_ALWAYS report ERROR_ALREADY_EXISTS on
  // success, and then only when the file was there.
  const Case cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new name for each row, so earlier rows leave nothing behind.
    std::string name = "f" + std::to_string(n++);
    if (c.exists) dir.Write(name, "old");
    // A value no call here sets, so the check proves that every open, successful or not, writes
    // the last error.
    SetLastError(12345);
    auto h = Open(name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(h.valid(), c.opens) << c.disposition << " exists=" << c.exists;
    EXPECT_EQ(GetLastError(), c.lastError) << c.disposition << " exists=" << c.exists;
    // Closed before inspecting, so the check sees the file with no open of the test's own.
    h.Close();
    EXPECT_EQ(fs::exists(dir.path() / name), c.contentAfter != nullptr) << c.disposition;
    if (c.contentAfter) {
      EXPECT_EQ(ReadAll(dir.path() / name), c.contentAfter) << c.disposition;
    }
  }
}

TEST_F(Files, OpenFailuresSetTheLastError) {
  fs::create_directory(dir.path() / "folder");
  struct Case {
    std::string path;
    DWORD access;
    DWORD disposition;
    DWORD flags;
    DWORD error;
  };
  // The rows cover a missing parent (ERROR_PATH_NOT_FOUND both when opening and when creating), a
  // folder, disposition 0, TRUNCATE_EXISTING without write access, the overlapped flag, and an
  // empty path.
  const Case cases[] = {
      {WinPath("missing\\file"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
      {WinPath("missing\\file"), GENERIC_WRITE, CREATE_ALWAYS, 0, ERROR_PATH_NOT_FOUND},
      {WinPath("folder"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
      {WinPath("x"), GENERIC_READ, 0, 0, ERROR_INVALID_PARAMETER},
      {WinPath("x"), GENERIC_READ, TRUNCATE_EXISTING, 0, ERROR_INVALID_PARAMETER},
      {WinPath("x"), GENERIC_READ, CREATE_ALWAYS, FILE_FLAG_OVERLAPPED, ERROR_INVALID_PARAMETER},
      {"", GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    ScopedHandle h(CreateFileA(c.path.c_str(), c.access, 0, nullptr, c.disposition, c.flags, nullptr));
    EXPECT_FALSE(h.valid()) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
}

// A named pipe blocks an open or a read until its other end comes. Only
// regular files are files here: a pipe, or a link to one, is a missing file for
// every disposition and access, streams included, and nothing waits.
TEST_F(Files, NamedPipesAndLinksToThemAreMissingFiles) {
  // The pipe records whether an open blocked on it, which is checked at the end through Blocked().
  testing_support::Fifo pipe(dir.path() / "pipe");
  fs::create_symlink(pipe.path(), dir.path() / "link");
  struct Case {
    DWORD access;
    DWORD disposition;
  };
  const Case cases[] = {
      {GENERIC_READ, OPEN_EXISTING},      {GENERIC_WRITE, OPEN_EXISTING}, {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},
      {GENERIC_WRITE, CREATE_ALWAYS},     {GENERIC_WRITE, TRUNCATE_EXISTING},
  };
  for (const char* name : {"pipe", "link"}) {
    for (const Case& c : cases) {
      SetLastError(0);
      auto h = Open(name, c.access, FILE_SHARE_READ | FILE_SHARE_WRITE, c.disposition);
      EXPECT_FALSE(h.valid()) << name << " " << c.access << " " << c.disposition;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << name << " " << c.disposition;
    }
    // Streams from platform::FOpen follow the same rule and fail with ENOENT in every mode.
    for (const char* mode : {"rb", "r+b", "ab", "wb"}) {
      errno = 0;
      std::FILE* stream = platform::FOpen(WinPath(name), mode);
      EXPECT_EQ(stream, nullptr) << name << " " << mode;
      if (stream) std::fclose(stream);
      EXPECT_EQ(errno, ENOENT) << name << " " << mode;
    }
  }
  EXPECT_FALSE(pipe.Blocked()) << "an open waited for the pipe's other end";
  EXPECT_TRUE(fs::is_fifo(pipe.path())) << "the pipe is left as it was";
}

TEST_F(Files, ReadAndWriteReportWhatTheyMovedAndSucceedAtTheEnd) {
  auto h = Open("data", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_TRUE(h.valid());
  // Counts start at 99, so each check proves the call wrote them.
  DWORD written = 99;
  ASSERT_TRUE(WriteFile(h.get(), "hello world", 11, &written, nullptr));
  EXPECT_EQ(written, 11u);
  // A zero-byte write succeeds and reports 0.
  ASSERT_TRUE(WriteFile(h.get(), "", 0, &written, nullptr));
  EXPECT_EQ(written, 0u);

  // Position 6 leaves 5 of the 11 bytes to read.
  ASSERT_EQ(SetFilePointer(h.get(), 6, nullptr, FILE_BEGIN), 6u);
  char buffer[32] = {};
  DWORD read = 99;
  ASSERT_TRUE(ReadFile(h.get(), buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 5u);
  EXPECT_EQ(std::string(buffer, read), "world");
  // At the end: still TRUE, nothing read.
  ASSERT_TRUE(ReadFile(h.get(), buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(GetFileSize(h.get(), nullptr), 11u);
}

TEST_F(Files, TransfersNeedTheMatchingAccess) {
  dir.Write("data", "abc");
  auto reader = Open("data", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  auto writer = Open("data", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  char byte;
  // n starts at 7, so the check shows the refused write set it to 0.
  DWORD n = 7;
  EXPECT_FALSE(WriteFile(reader.get(), "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(n, 0u);
  // SetEndOfFile needs write access too.
  EXPECT_FALSE(SetEndOfFile(reader.get()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(ReadFile(writer.get(), &byte, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, SetFilePointerMovesAndReportsLikeWindows) {
  dir.Write("ten", "0123456789");
  auto h = Open("ten", GENERIC_READ | GENERIC_WRITE, 0);
  ASSERT_TRUE(h.valid());
  struct Case {
    LONG distance;
    DWORD method;
    DWORD result;
    DWORD error;  // for a refused move
  };
  // Rows run in order on one handle, each from where the last left it: 4, 7, 10, 8, then 15. From
  // 15, -20 would give -5 and is refused with ERROR_NEGATIVE_SEEK, and method 3 is refused as
  // invalid. Both refusals leave 15, as the final check confirms.
  const Case cases[] = {
      {4, FILE_BEGIN, 4, 0},
      {3, FILE_CURRENT, 7, 0},
      {0, FILE_END, 10, 0},
      {-2, FILE_END, 8, 0},
      {5, FILE_END, 15, 0},  // past the end is allowed
      {-20, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
      {0, 3, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(SetFilePointer(h.get(), c.distance, nullptr, c.method), c.result) << c.distance << "/" << c.method;
    EXPECT_EQ(GetLastError(), c.error) << c.distance << "/" << c.method;
  }
  // A refused move leaves the position alone.
  EXPECT_EQ(SetFilePointer(h.get(), 0, nullptr, FILE_CURRENT), 15u);
}

TEST_F(Files, SetFilePointerUsesTheHighHalfAndClearsTheErrorForAllOnes) {
  auto h = Open("big", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_TRUE(h.valid());
  // 0x1'FFFF'FFFF: the low half is all ones, which is also the failure value.
  LONG high = 1;
  // Set to an error beforehand, so its clearing by the success is visible.
  SetLastError(ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetFilePointer(h.get(), static_cast<LONG>(0xFFFFFFFF), &high, FILE_BEGIN), 0xFFFFFFFFu);
  EXPECT_EQ(high, 1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  // From 0x1FFFFFFFF, one more gives 0x200000000: low half 0, high half 2.
  high = 0;
  EXPECT_EQ(SetFilePointer(h.get(), 1, &high, FILE_CURRENT), 0u);
  EXPECT_EQ(high, 2);

  // Negative 64-bit distance from the current position.
  high = -1;
  // High -1 and low -16 form the distance -16. From 0x200000000 that gives 0x1FFFFFFF0, so the low
  // half is 0xFFFFFFF0 and the high half 1.
  EXPECT_EQ(SetFilePointer(h.get(), -16, &high, FILE_CURRENT), 0xFFFFFFF0u);
  EXPECT_EQ(high, 1);

  // Without the high half a position past 32 bits is refused.
  EXPECT_EQ(SetFilePointer(h.get(), 0x100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  LARGE_INTEGER distance{}, position{};
  // 0x123456789 splits into HighPart 1 and LowPart 0x23456789.
  distance.QuadPart = 0x123456789;
  ASSERT_TRUE(SetFilePointerEx(h.get(), distance, &position, FILE_BEGIN));
  EXPECT_EQ(position.QuadPart, 0x123456789);
  EXPECT_EQ(position.HighPart, 1);
  EXPECT_EQ(position.LowPart, 0x23456789u);
}

TEST_F(Files, SetEndOfFileSizesTheFileAtThePosition) {
  auto h = Open("sized", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  ASSERT_TRUE(h.valid());
  // 10,000,000 fits in the low half, so the 32-bit form is enough.
  ASSERT_EQ(SetFilePointer(h.get(), 10'000'000, nullptr, FILE_BEGIN), 10'000'000u);
  ASSERT_TRUE(SetEndOfFile(h.get()));
  ASSERT_EQ(SetFilePointer(h.get(), 0, nullptr, FILE_BEGIN), 0u);
  EXPECT_EQ(fs::file_size(dir.path() / "sized"), 10'000'000u);
  // Starts at 7 to prove GetFileSize writes 0 into the high half.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h.get(), &high), 10'000'000u);
  EXPECT_EQ(high, 0u);
  EXPECT_TRUE(FlushFileBuffers(h.get()));

  // A second SetEndOfFile at position 3 shrinks the file.
  ASSERT_EQ(SetFilePointer(h.get(), 3, nullptr, FILE_BEGIN), 3u);
  ASSERT_TRUE(SetEndOfFile(h.get()));
  EXPECT_EQ(fs::file_size(dir.path() / "sized"), 3u);
}

TEST_F(Files, SecondOpenMustFitTheSharingOfTheFirst) {
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE;
  constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
  struct Case {
    DWORD access1, share1, access2, share2;
    bool secondOpens;
  };
  // The second open is refused when either open's access is not covered by the other's sharing. An
  // open with no access conflicts with neither, and DELETE access needs FILE_SHARE_DELETE from the
  // first open.
  const Case cases[] = {
      {R, SR, R, SR, true},
      {R, SR, W, SR | SW, false},  // the first does not share writing
      {W, SR, R, SR | SW, true},
      {W, SR, R, SR, false},  // the second would not share the first's writing
      {R | W, SR | SW, R | W, SR | SW, true},
      {R, 0, R, SR | SW | SD, false},
      {0, 0, R | W, 0, true},  // an open without access conflicts with nothing
      {R, SR, DELETE, SR | SW | SD, false},  // the first does not share deleting
      {R, SR | SD, DELETE, SR, true},
  };
  dir.Write("shared", "x");
  // Both handles close at the end of each iteration, so the rows do not affect each other.
  for (const auto& c : cases) {
    auto first = Open("shared", c.access1, c.share1);
    ASSERT_TRUE(first.valid());
    auto second = Open("shared", c.access2, c.share2);
    EXPECT_EQ(second.valid(), c.secondOpens) << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
    if (!c.secondOpens) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
  }
}

TEST_F(Files, SharingFollowsTheFileNotTheName) {
  dir.Write("one", "x");
  // Two names for one file: the sharing check must find the first open through the second name.
  fs::create_hard_link(dir.path() / "one", dir.path() / "two");
  auto first = Open("one", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(first.valid());
  EXPECT_FALSE(Open("two", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Once the first open closes, the same write open succeeds.
  first.Close();
  EXPECT_TRUE(Open("two", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).valid());
}

TEST_F(Files, AnOpenFileIsDeletedOnlyWithDeleteSharing) {
  dir.Write("held", "x");
  dir.Write("lent", "data");
  auto held = Open("held", GENERIC_READ, FILE_SHARE_READ);
  // lent allows deletion and held does not.
  auto lent = Open("lent", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);

  EXPECT_FALSE(DeleteFileA(WinPath("held").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(fs::exists(dir.path() / "held"));
  held.Close();
  EXPECT_TRUE(DeleteFileA(WinPath("held").c_str()));
  EXPECT_FALSE(fs::exists(dir.path() / "held"));

  // With delete sharing the name goes at once and the open handle still reads.
  EXPECT_TRUE(DeleteFileA(WinPath("lent").c_str()));
  EXPECT_FALSE(fs::exists(dir.path() / "lent"));
  char buffer[8];
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(lent.get(), buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "data");
}

// Run in a fresh process by the test below: deletes the file that
// ZORAL_TEST_DELETE names and exits with the last error (0 when it went).
TEST(FilesProcess, DISABLED_DeleteNamedFile) {
  // The result comes back through the exit status, which the parent compares with Win32 error
  // numbers.
  const char* path = std::getenv("ZORAL_TEST_DELETE");
  ASSERT_NE(path, nullptr);
  const DWORD error = DeleteFileA(path) ? 0 : GetLastError();
  std::exit(static_cast<int>(error));
}

TEST_F(Files, AnotherProcessDeletesOnlyWithDeleteSharing) {
  dir.Write("held", "x");
  dir.Write("lent", "x");
  // held is open here without delete sharing, so the child's DeleteFileA meets the advisory lock
  // such an open keeps.
  auto held = Open("held", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
  auto lent = Open("lent", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
  auto deleteElsewhere = [&](const std::string& name) {
    return platform::testing::RunTestInFreshProcess("FilesProcess.DISABLED_DeleteNamedFile",
                                                    {"ZORAL_TEST_DELETE=" + WinPath(name)});
  };
  EXPECT_EQ(deleteElsewhere("held"), static_cast<int>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(fs::exists(dir.path() / "held"));
  EXPECT_EQ(deleteElsewhere("lent"), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "lent"));
  // After the close the child may delete the file.
  held.Close();
  EXPECT_EQ(deleteElsewhere("held"), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "held"));
}

TEST_F(Files, DeleteFailuresSayWhy) {
  fs::create_directory(dir.path() / "folder");
  dir.Write("readonly", "x");
  // Owner write permission is removed, so the file counts as read-only and DeleteFileA must refuse
  // it; the final check shows it stays.
  fs::permissions(dir.path() / "readonly", fs::perms::owner_read | fs::perms::group_read);
  struct Case {
    std::string name;
    DWORD error;
  };
  // A missing file and a missing folder on the way give different errors. A folder is refused with
  // ERROR_ACCESS_DENIED and not deleted.
  for (const auto& c : {Case{"missing", ERROR_FILE_NOT_FOUND}, Case{"nofolder\\missing", ERROR_PATH_NOT_FOUND},
                        Case{"folder", ERROR_ACCESS_DENIED}, Case{"readonly", ERROR_ACCESS_DENIED}}) {
    EXPECT_FALSE(DeleteFileA(WinPath(c.name).c_str())) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_TRUE(fs::exists(dir.path() / "readonly"));
}

TEST_F(Files, ReadOnlyFilesRefuseWriters) {
  dir.Write("readonly", "x");
  fs::permissions(dir.path() / "readonly", fs::perms::owner_read);
  EXPECT_EQ(GetFileAttributesA(WinPath("readonly").c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(Open("readonly", GENERIC_READ, 0).valid());
  EXPECT_FALSE(Open("readonly", GENERIC_WRITE, 0).valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Even a read-only open with CREATE_ALWAYS fails on a read-only file, and the content is left as
  // it was.
  EXPECT_FALSE(Open("readonly", GENERIC_READ, 0, CREATE_ALWAYS).valid());
  EXPECT_EQ(ReadAll(dir.path() / "readonly"), "x");

  // Creating with FILE_ATTRIBUTE_READONLY makes the new file read-only, yet the creating open
  // itself succeeds with GENERIC_WRITE.
  ASSERT_TRUE(Open("made", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY).valid());
  EXPECT_EQ(GetFileAttributesA(WinPath("made").c_str()), FILE_ATTRIBUTE_READONLY);
}

TEST_F(Files, DeleteOnCloseWaitsForTheLastOpen) {
  auto owner = Open("scratch", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_TRUE(owner.valid());
  // Others must allow the pending delete.
  EXPECT_FALSE(Open("scratch", GENERIC_READ, FILE_SHARE_READ).valid());
  // This open shares delete, so it succeeds, and the file then lasts until it closes too.
  auto reader = Open("scratch", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(reader.valid());
  // The owner's close is not the last open, so the file stays.
  owner.Close();
  EXPECT_TRUE(fs::exists(dir.path() / "scratch"));
  reader.Close();
  EXPECT_FALSE(fs::exists(dir.path() / "scratch"));
}

TEST_F(Files, ClosedHandlesAreRefused) {
  auto h = Open("f", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  // The raw value is kept for use after the close.
  HANDLE raw = h.get();
  h.Close();
  char byte;
  DWORD n;
  EXPECT_FALSE(ReadFile(raw, &byte, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(WriteFile(raw, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SetFilePointer(raw, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(raw));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST_F(Files, InjectedFaultsFailTheCallWithTheirCode) {
  dir.Write("f", "abc");
  auto h = Open("f", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(h.valid());
  const std::string path = WinPath("f");
  char buffer[4];
  DWORD n;
  struct Case {
    const char* call;
    // std::function lets each row hold a different call that reports its failure as a bool.
    std::function<bool()> failed;
  };
  const Case cases[] = {
      {"CreateFileA", [&] { return !Open("f", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).valid(); }},
      {"ReadFile", [&] { return !ReadFile(h.get(), buffer, 1, &n, nullptr); }},
      {"WriteFile", [&] { return !WriteFile(h.get(), "x", 1, &n, nullptr); }},
      {"SetFilePointer", [&] { return SetFilePointer(h.get(), 1, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER; }},
      {"SetEndOfFile", [&] { return !SetEndOfFile(h.get()); }},
      {"DeleteFileA", [&] { return !DeleteFileA(path.c_str()); }},
  };
  for (const auto& c : cases) {
    // A rule for another path does not apply.
    platform::fault::FailNext(c.call, ERROR_DISK_FULL, WinPath("other"));
    // The matching rule: the call must fail with ERROR_LOCK_VIOLATION, not the other rule's
    // ERROR_DISK_FULL.
    platform::fault::FailNext(c.call, ERROR_LOCK_VIOLATION, path);
    EXPECT_TRUE(c.failed()) << c.call;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION)) << c.call;
    // Rules are reset between rows, so each row starts with none.
    platform::fault::Reset();
  }
  // The DeleteFileA row failed, so the file is still there.
  EXPECT_TRUE(fs::exists(dir.path() / "f"));
}

TEST_F(Files, FoldersAreMadeAndRemovedWithWindowsErrors) {
  const auto folder = WinPath("folder");
  EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  EXPECT_EQ(GetFileAttributesA(folder.c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(CreateDirectoryA(folder.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // A missing parent gives ERROR_PATH_NOT_FOUND through CreateDirectoryA's ENOENT handling.
  EXPECT_FALSE(CreateDirectoryA(WinPath("no\\such").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  dir.Write("folder/file", "x");
  EXPECT_EQ(GetFileAttributesA(WinPath("folder\\file").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(RemoveDirectoryA(folder.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // A file given to RemoveDirectoryA gives ERROR_DIRECTORY.
  EXPECT_FALSE(RemoveDirectoryA(WinPath("folder\\file").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  ASSERT_TRUE(DeleteFileA(WinPath("folder\\file").c_str()));
  EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
  EXPECT_FALSE(RemoveDirectoryA(folder.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, MoveRenamesUnlessTheTargetExistsOrTheSourceIsHeld) {
  dir.Write("a", "content");
  dir.Write("taken", "other");
  // An existing target refuses the rename and keeps both files.
  EXPECT_FALSE(MoveFileA(WinPath("a").c_str(), WinPath("taken").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  {
    // This open has no delete sharing and lasts only for this block. The rename is refused while
    // it lives and succeeds after it closes.
    auto held = Open("a", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_FALSE(MoveFileA(WinPath("a").c_str(), WinPath("b").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  EXPECT_TRUE(MoveFileA(WinPath("a").c_str(), WinPath("b").c_str()));
  EXPECT_EQ(ReadAll(dir.path() / "b"), "content");
  // The source name is gone after the move, so moving it again finds no file.
  EXPECT_FALSE(MoveFileA(WinPath("a").c_str(), WinPath("c").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
