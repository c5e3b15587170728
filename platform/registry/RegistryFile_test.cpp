// The registry file: write-through, re-reading what others wrote, refusing a
// malformed file, and writers at the same time.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/RegFormat.h"
#include "platform/registry/registry.h"
#include "platform/registry/testing/PrivateRegistry.h"

namespace {

LONG SetDword(HKEY root, const char* path, const std::string& name, DWORD value) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  RegCloseKey(key);
  return rc;
}

// The value, or -1 when it cannot be read.
long long GetDword(HKEY root, const char* path, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  DWORD value = 0, bytes = 4;
  LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? value : -1;
}

TEST(RegistryFile, ChangesAreInTheFileAtOnceAndReadBack) {
  testing_support::PrivateRegistry registry;
  EXPECT_EQ(registry.Text(), "") << "nothing is written before a change";
  EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\zoral", "x"), -1);

  ASSERT_EQ(SetDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\zoral Technologies\\030625\\STY040419", "SoundEffectsDisable", 1),
            ERROR_SUCCESS);
  const std::string text = registry.Text();
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\zoral Technologies\\030625\\STY040419]\n"
                      "\"SoundEffectsDisable\"=dword:00000001\n"),
            std::string::npos)
      << text;
  auto parsed = platform::registry::ParseRegFile(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(platform::registry::FormatRegFile(*parsed), text);

  // Pointing at the file again (as another process would) reads it back.
  platform::registry::UseFile(registry.path());
  EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, "software\\ZORAL TECHNOLOGIES\\030625\\sty040419", "soundeffectsdisable"),
            1);
}

TEST(RegistryFile, SeesChangesMadeBehindItsBack) {
  testing_support::PrivateRegistry registry;
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "A", "v", 1), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "v"), 1);
  // Another writer replaces the file (as an editor or a second process would).
  registry.dir().Write("registry.reg",
                       "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:00000002\n");
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "v"), 2);
  // A change is applied to what the file holds now, not to an old copy.
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "B", "w", 3), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "v"), 2);
}

// The copy in memory is used while the file is the one this process last read
// or wrote; a file of the same size put there right after, by another process
// through the registry or by another program renaming its own over it, is not.
TEST(RegistryFile, FilesOfTheSameSizeReplacingOurWriteAreSeen) {
  testing_support::PrivateRegistry registry;
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "A", "v", 1), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "v"), 1);

  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) _exit(SetDword(HKEY_CURRENT_USER, "A", "v", 2) == ERROR_SUCCESS ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "v"), 2);

  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "A", "v", 3), ERROR_SUCCESS);
  std::string text = registry.Text();
  const auto at = text.find("dword:00000003");
  ASSERT_NE(at, std::string::npos);
  text[at + 13] = '4';
  const auto other = registry.dir().Write("other.reg", text);
  std::filesystem::rename(other, registry.path());
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "v"), 4);
  // And a change applies to that file.
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "A", "w", 5), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "v"), 4);
}

// The key's counts of subkeys and values, and whether HKEY_CLASSES_ROOT's keys exist.
std::string Summary(HKEY key) {
  DWORD subKeys = 0, values = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  return std::to_string(subKeys) + " " + std::to_string(values) + " " +
         std::to_string(testing_support::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"));
}

// A call writes the file exactly when it changes the content: a call that
// changes nothing, or fails, leaves the file alone, and the next calls see
// what the file holds (Debug builds also hold each change's report of what it
// changed to a comparison of the whole content).
TEST(RegistryFile, ACallWritesTheFileExactlyWhenItChangesTheContent) {
  testing_support::PrivateRegistry registry;
  platform::registry::ScopedKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "K", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1, two = 2;
  auto set = [&](const char* name, DWORD type, const DWORD& v) {
    return RegSetValueExA(key.get(), name, 0, type, reinterpret_cast<const BYTE*>(&v), 4);
  };
  auto create = [](HKEY parent, const char* path) {
    HKEY made = nullptr;
    LONG rc = RegCreateKeyExA(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr);
    if (made) RegCloseKey(made);
    return rc;
  };
  struct Case {
    const char* what;
    std::function<LONG()> call;
    LONG rc;
    bool writes;
  };
  const Case cases[] = {
      {"a new value", [&] { return set("v", REG_DWORD, one); }, ERROR_SUCCESS, true},
      {"the same value again", [&] { return set("v", REG_DWORD, one); }, ERROR_SUCCESS, false},
      {"the same value under another case", [&] { return set("V", REG_DWORD, one); }, ERROR_SUCCESS, false},
      {"the same bytes as another type", [&] { return set("v", REG_BINARY, one); }, ERROR_SUCCESS, true},
      {"other data", [&] { return set("v", REG_BINARY, two); }, ERROR_SUCCESS, true},
      {"a missing value deleted", [&] { return RegDeleteValueA(key.get(), "w"); }, ERROR_FILE_NOT_FOUND, false},
      {"a value deleted", [&] { return RegDeleteValueA(key.get(), "v"); }, ERROR_SUCCESS, true},
      {"a key that exists created", [&] { return create(HKEY_CURRENT_USER, "K"); }, ERROR_SUCCESS, false},
      {"two keys created", [&] { return create(key.get(), "A\\B"); }, ERROR_SUCCESS, true},
      {"a key with subkeys deleted", [&] { return RegDeleteKeyA(key.get(), "A"); }, ERROR_ACCESS_DENIED, false},
      {"a missing key deleted", [&] { return RegDeleteKeyA(key.get(), "Z"); }, ERROR_FILE_NOT_FOUND, false},
      {"a key deleted", [&] { return RegDeleteKeyA(key.get(), "A\\B"); }, ERROR_SUCCESS, true},
      {"its parent deleted", [&] { return RegDeleteKeyA(key.get(), "A"); }, ERROR_SUCCESS, true},
      {"a value for the next", [&] { return set("x", REG_DWORD, one); }, ERROR_SUCCESS, true},
      {"a key of values only emptied", [&] { return RegDeleteTreeA(key.get(), nullptr); }, ERROR_SUCCESS, true},
      {"a subkey for the next", [&] { return create(key.get(), "S"); }, ERROR_SUCCESS, true},
      {"a key of subkeys only emptied", [&] { return RegDeleteTreeA(key.get(), nullptr); }, ERROR_SUCCESS, true},
      {"an empty key emptied", [&] { return RegDeleteTreeA(key.get(), nullptr); }, ERROR_SUCCESS, false},
      {"a missing tree deleted", [&] { return RegDeleteTreeA(key.get(), "S"); }, ERROR_FILE_NOT_FOUND, false},
      // At HKEY_CLASSES_ROOT the keys it stands for are made on the way; a
      // call that then fails keeps none of them.
      {"a missing value deleted at the classes' root", [] { return RegDeleteValueA(HKEY_CLASSES_ROOT, "v"); },
       ERROR_FILE_NOT_FOUND, false},
      {"the classes' root emptied", [] { return RegDeleteTreeA(HKEY_CLASSES_ROOT, nullptr); }, ERROR_SUCCESS, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = registry.Text();
    EXPECT_EQ(c.call(), c.rc);
    EXPECT_EQ(registry.Text() != before, c.writes);
    // What this process holds is what the file holds.
    const std::string held = Summary(key.get());
    platform::registry::UseFile(registry.path());
    EXPECT_EQ(Summary(key.get()), held);
  }
}

TEST(RegistryFile, AChangeKeepsTheFilesPermissions) {
  testing_support::PrivateRegistry registry;
  namespace fs = std::filesystem;
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "A", "v", 1), ERROR_SUCCESS);
  EXPECT_EQ(fs::status(registry.path()).permissions(), fs::perms(0644));
  for (const auto mode : {fs::perms(0600), fs::perms(0640)}) {
    fs::permissions(registry.path(), mode);
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "A", "v", static_cast<DWORD>(mode)), ERROR_SUCCESS);
    EXPECT_EQ(fs::status(registry.path()).permissions(), mode);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "v"), static_cast<long long>(mode));
  }
}

TEST(RegistryFile, MalformedFileIsReportedAndLeftAlone) {
  testing_support::PrivateRegistry registry;
  const std::string broken = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:zz\n";
  registry.dir().Write("registry.reg", broken);

  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_BADDB);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BADDB);
  DWORD v = 1;
  EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_BADDB);
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, nullptr), ERROR_BADDB);
  EXPECT_EQ(registry.Text(), broken);

  // Once repaired, the file is used again.
  registry.dir().Write("registry.reg",
                       "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:00000005\n");
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "v"), 5);
}

TEST(RegistryFile, AFileOfKeysTooDeepIsRefusedWithoutACrash) {
  // Writing such a file back would recurse once per level; it is never read.
  testing_support::PrivateRegistry registry;
  std::string path = "HKEY_CURRENT_USER";
  for (int i = 0; i < 100'000; ++i) path += "\\k";
  const std::string deep = "Windows Registry Editor Version 5.00\n\n[" + path + "]\n";
  registry.dir().Write("registry.reg", deep);
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "A", "v", 1), ERROR_BADDB);
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "v"), -1);
  EXPECT_TRUE(registry.Text() == deep) << "left alone";
}

TEST(RegistryFile, AWriteRemovesTheTemporaryCopiesThatKilledWritersLeft) {
  testing_support::PrivateRegistry registry;
  const auto& dir = registry.dir();
  // What a writer killed between its copy and its rename leaves, and files of
  // other forms that are not the registry's to remove.
  dir.Write("registry.reg.tmp-a1B2c3", "half a file");
  dir.Write("registry.reg.tmp-Zz9Zz9", "");
  for (const char* other : {"registry.reg.backup", "registry.reg.tmp-abc", "registry.reg.tmp-abcdefg",
                            "other.reg.tmp-a1B2c3", "registry.reg.tmp-a1.2c3"})
    dir.Write(other, "keep");
  // A folder and a link of the copies' form are no copies either.
  std::filesystem::create_directory(dir.path() / "registry.reg.tmp-Dir123");
  std::filesystem::create_symlink("registry.reg.backup", dir.path() / "registry.reg.tmp-Lnk123");
  // Enough other entries that the folder takes several reads, with copies
  // among them.
  std::vector<std::string> expected{"other.reg.tmp-a1B2c3", "registry.reg", "registry.reg.backup",
                                    "registry.reg.lock", "registry.reg.tmp-Dir123", "registry.reg.tmp-Lnk123",
                                    "registry.reg.tmp-a1.2c3", "registry.reg.tmp-abc", "registry.reg.tmp-abcdefg"};
  for (int i = 0; i < 300; ++i) {
    const std::string number = std::to_string(1000 + i);
    dir.Write("unrelated-file-with-a-long-name-" + number, "");
    dir.Write("registry.reg.tmp-Aa" + number, "half");
    expected.push_back("unrelated-file-with-a-long-name-" + number);
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "A", "v", 1), ERROR_SUCCESS);

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, expected);
}

TEST(RegistryFile, AFileThatIsALinkIsWrittenWhereItPoints) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  const auto target = dir.path() / "real" / "registry.reg";
  const auto link = dir.path() / "registry.reg";
  std::filesystem::create_symlink("real/registry.reg", link);  // relative, and nothing there yet
  platform::registry::UseFile(link.string());
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "A", "v", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "A", "w", 2), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  ASSERT_TRUE(std::filesystem::is_regular_file(target));
  auto parsed = platform::registry::ParseRegFile(testing_support::PrivateRegistry::ReadFile(target));
  ASSERT_TRUE(parsed);
  EXPECT_NE(parsed->Find({platform::registry::Root::CurrentUser, {u"A"}}), nullptr);
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "w"), 2);
  platform::registry::UseFile("");
}

TEST(RegistryFile, EnvironmentNamesTheFileAndFoldersAreMadeOnFirstWrite) {
  testing_support::TempDir dir;
  const std::string file = (dir.path() / "deep" / "er" / "reg.reg").string();
  testing_support::ScopedEnv env("ZORAL_REGISTRY", file);
  platform::registry::UseFile("");
  EXPECT_EQ(platform::registry::CurrentFile(), file);
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "A", "v"), -1);
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "A", "v", 9), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(file));

  testing_support::ScopedEnv noEnv("ZORAL_REGISTRY", "");
  testing_support::ScopedEnv config("XDG_CONFIG_HOME", dir.str());
  EXPECT_EQ(platform::registry::CurrentFile(), dir.str() + "/zoral/registry.reg");
}

TEST(RegistryFile, ThreadsWritingAtOnceLoseNothing) {
  testing_support::PrivateRegistry registry;
  constexpr int kWrites = 40;
  auto writer = [](const char* prefix) {
    for (int i = 0; i < kWrites; ++i) SetDword(HKEY_CURRENT_USER, "Shared", prefix + std::to_string(i), i);
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Shared", "a" + std::to_string(i)), i);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Shared", "b" + std::to_string(i)), i);
  }
}

TEST(RegistryFile, ProcessesWritingAtOnceLoseNothing) {
  testing_support::PrivateRegistry registry;
  constexpr int kWrites = 30;
  pid_t child = fork();
  ASSERT_NE(child, -1);
  const char* prefix = child == 0 ? "child" : "parent";
  bool ok = true;
  for (int i = 0; i < kWrites; ++i)
    ok = SetDword(HKEY_CURRENT_USER, "Shared", prefix + std::to_string(i), i) == ERROR_SUCCESS && ok;
  if (child == 0) _exit(ok ? 0 : 1);

  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(ok);
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Shared", "child" + std::to_string(i)), i);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "Shared", "parent" + std::to_string(i)), i);
  }
}

}  // namespace
