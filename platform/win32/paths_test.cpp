/*
 * Tests the path layer. It checks NativePath and AnsiPath under the default code page and under a
 * double-byte one, _splitpath against the C runtime's splits, GetLongPathNameA's size rules, and
 * FOpen's modes, errno values and part in file sharing. CodePages swaps the ANSI and multibyte
 * code pages for a single scope, so later tests see the settings they started with.
 */
#include "platform/win32/paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/win32/codepage.h"
#include "platform/win32/files.h"
#include "platform/win32/testing/FileTesting.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ReadAll;
using platform::testing::ScopedHandle;

// Sets the ANSI and multibyte code pages for one test.
class CodePages {
 public:
  // The current pages are saved in the initializers, before the body changes them, so the
  // destructor restores exactly what was in force.
  CodePages(UINT ansi, int multibyte) : ansi_(GetACP()), multibyte_(_getmbcp()) {
    platform::SetACP(ansi);
    _setmbcp(multibyte);
  }
  ~CodePages() {
    platform::SetACP(ansi_);
    _setmbcp(multibyte_);
  }

 private:
  UINT ansi_;
  int multibyte_;
};

TEST(NativePath, MapsSeparatorsDropsTheDriveAndDecodesTheAnsiCodePage) {
  struct Case {
    std::string_view windows;
    std::string_view native;
  };
  // Each case also goes through ToWide and the UTF-16 overload, so both overloads must agree on
  // separators, drives and the empty path.
  for (auto c : {Case{"C:\\styles\\Kids1\\text.xml", "/styles/Kids1/text.xml"}, Case{"a\\b/c", "a/b/c"},
                 Case{"d:relative\\x", "relative/x"}, Case{"/already/native", "/already/native"}, Case{"", ""},
                 Case{"caf\xE9\\na\xEFve", "caf\xC3\xA9/na\xC3\xAFve"}}) {
    EXPECT_EQ(platform::NativePath(c.windows), c.native) << c.windows;
    EXPECT_EQ(platform::NativePath(platform::ToWide(c.windows, CP_ACP)), c.native) << "UTF-16: " << c.windows;
  }
  // A UTF-16 path holds characters the ANSI code page lacks.
  EXPECT_EQ(platform::NativePath(u"C:\\\u65E5\\x.avi"), "/\xE6\x97\xA5/x.avi");
}

TEST(NativePath, KeepsDoubleByteCharactersWholeWhenTheirSecondByteLooksLikeASeparator) {
  // Sets 932 for both the ANSI conversions and the multibyte page that _ismbblead consults.
  CodePages japanese(932, 932);
  // 0x95 0x5C is one character in code page 932 (U+8868); 0x5C alone would be '\'.
  EXPECT_EQ(platform::NativePath("C:\\x\\\x95\x5C.txt"), "/x/\xE8\xA1\xA8.txt");
  EXPECT_EQ(platform::AnsiPath("/x/\xE8\xA1\xA8.txt"), "/x/\x95\x5C.txt");
}

TEST(AnsiPath, EncodesInTheAnsiCodePageWithQuestionMarksForTheRest) {
  EXPECT_EQ(platform::AnsiPath("/tmp/caf\xC3\xA9"), "/tmp/caf\xE9");
  // Each character the code page lacks becomes a single '?', not one '?' per UTF-8 byte.
  EXPECT_EQ(platform::AnsiPath("/tmp/\xE6\x97\xA5\xE6\x9C\xAC.txt"), "/tmp/??.txt");
  EXPECT_EQ(platform::AnsiPath("/plain/ascii"), "/plain/ascii");
}

TEST(SplitPath, SplitsLikeTheCRuntime) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
  };
  // The extension starts at the last dot after the last separator. So "name.tar.gz" keeps
  // "name.tar" as its base name, and ".profile" is all extension with an empty base name.
  const Case cases[] = {
      {"C:\\styles\\Playset1.dll", "C:", "\\styles\\", "Playset1", ".dll"},
      {"/usr/lib/zoral/Playset2.so", "", "/usr/lib/zoral/", "Playset2", ".so"},
      {"mixed/sep\\name.tar.gz", "", "mixed/sep\\", "name.tar", ".gz"},
      {"a.b/c", "", "a.b/", "c", ""},
      {"noext", "", "", "noext", ""},
      {"folder\\", "", "folder\\", "", ""},
      {".profile", "", "", "", ".profile"},
      {"D:file.txt", "D:", "", "file", ".txt"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(c.path, drive, dir, fname, ext);
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(fname, c.fname) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
  }
}

TEST(SplitPath, FillsOnlyThePartsAskedFor) {
  char dir[_MAX_DIR], ext[_MAX_EXT];
  // A null out pointer skips its part, because CopyPart returns before writing anything.
  _splitpath("C:\\a\\b.c", nullptr, dir, nullptr, ext);
  EXPECT_STREQ(dir, "\\a\\");
  EXPECT_STREQ(ext, ".c");
}

TEST(SplitPath, SkipsSecondBytesOfDoubleByteCharactersWithAMultibyteCodePage) {
  const char* path = "x\\\x95\x5C.txt";
  char dir[_MAX_DIR], fname[_MAX_FNAME];
  _splitpath(path, nullptr, dir, fname, nullptr);
  // Without a multibyte code page, the second byte counts as a separator, so the folder runs up to
  // and including it.
  EXPECT_STREQ(dir, "x\\\x95\\");  // single-byte: 0x5C separates
  {
    CodePages japanese(932, 932);
    _splitpath(path, nullptr, dir, fname, nullptr);
    // Under 932 the two bytes form one character, so the folder ends at the first '\' and the pair
    // becomes the base name.
    EXPECT_STREQ(dir, "x\\");
    EXPECT_STREQ(fname, "\x95\x5C");
  }
}

TEST(GetLongPathName, GivesAnExistingPathBackWithWindowsSizeRules) {
  testing_support::TempDir dir;
  dir.Write("file.txt", "x");
  // NativePath maps the '\' to '/' before calling stat, but the text returned is the input exactly
  // as given.
  const std::string path = dir.str() + "\\file.txt";
  const auto length = static_cast<DWORD>(path.size());

  char buffer[MAX_PATH];
  EXPECT_EQ(GetLongPathNameA(path.c_str(), buffer, MAX_PATH), length);
  EXPECT_EQ(std::string(buffer), path);
  // A size equal to the length leaves no room for the NUL, so length + 1 comes back and nothing is
  // copied.
  EXPECT_EQ(GetLongPathNameA(path.c_str(), buffer, length), length + 1);  // no room for the NUL
  EXPECT_EQ(GetLongPathNameA(path.c_str(), nullptr, 0), length + 1);

  std::strcpy(buffer, path.c_str());
  EXPECT_EQ(GetLongPathNameA(buffer, buffer, MAX_PATH), length);  // in place
  EXPECT_EQ(std::string(buffer), path);

  EXPECT_EQ(GetLongPathNameA((dir.str() + "\\missing").c_str(), buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

class FOpenTest : public ::testing::Test {
 protected:
  // The "C:" prefix and the '\' join check that FOpen maps Windows paths; NativePath drops the
  // drive.
  std::string WinPath(const std::string& name) const { return "C:" + dir.str() + "\\" + name; }
  testing_support::TempDir dir;
};

TEST_F(FOpenTest, ReadsWritesAndAppendsThroughWindowsPaths) {
  dir.Write("in.txt", "0123456789");
  std::FILE* in = platform::FOpen(WinPath("in.txt"), "rb");
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(std::fseek(in, 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(in), 10);
  ASSERT_EQ(std::fseek(in, 4, SEEK_SET), 0);
  char buffer[8] = {};
  // Asking for 8 bytes at offset 4 of a 10-byte file gives only 6.
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 6u);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  std::fclose(in);

  std::FILE* out = platform::FOpen(WinPath("out.txt"), "w");
  ASSERT_NE(out, nullptr);
  std::fputs("first\n", out);
  std::fclose(out);
  std::FILE* more = platform::FOpen(WinPath("out.txt"), "a");
  ASSERT_NE(more, nullptr);
  std::fputs("second\n", more);
  std::fclose(more);
  EXPECT_EQ(ReadAll(dir.path() / "out.txt"), "first\nsecond\n");

  // "x" with "w" refuses a file that already exists.
  std::FILE* exclusive = platform::FOpen(WinPath("out.txt"), "wx");
  EXPECT_EQ(exclusive, nullptr);
  EXPECT_EQ(errno, EEXIST);
}

TEST_F(FOpenTest, FailsWithTheCRuntimesErrno) {
  EXPECT_EQ(platform::FOpen(WinPath("missing"), "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Each of these modes fails with EINVAL: the empty mode, an unknown letter, two access letters
  // together, and "x" with "r".
  for (auto mode : {"", "q", "rw", "rx"}) {
    EXPECT_EQ(platform::FOpen(WinPath("x"), mode), nullptr) << mode;
    EXPECT_EQ(errno, EINVAL) << mode;
  }
}

TEST_F(FOpenTest, StreamsTakePartInSharing) {
  dir.Write("f", "x");
  std::FILE* stream = platform::FOpen(WinPath("f"), "rb");
  ASSERT_NE(stream, nullptr);
  // A stream shares reading and writing but not deleting.
  EXPECT_FALSE(DeleteFileA(WinPath("f").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // The open stream does not block a second handle that asks for write access and lets others read
  // and write.
  ScopedHandle writer(CreateFileA(WinPath("f").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(writer.valid());
  std::fclose(stream);
  writer.Close();

  ScopedHandle exclusive(
      CreateFileA(WinPath("f").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(exclusive.valid());
  // The open handle lets others only read, so a stream opened for update collides with it and
  // fails with both EACCES and ERROR_SHARING_VIOLATION.
  EXPECT_EQ(platform::FOpen(WinPath("f"), "r+b"), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  exclusive.Close();
  EXPECT_TRUE(DeleteFileA(WinPath("f").c_str()));
}

}  // namespace
