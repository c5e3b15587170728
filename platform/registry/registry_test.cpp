/*
 * Exercises the registry calls against a private registry file, one per test through the
 * RegistryTest fixture, checking results the way a caller on Windows would see them. Tests create
 * keys with Create, write values with RegSetValueEx, then read them back through the small helpers
 * (Bytes, QueryW/QueryA, EnumKeyW), sometimes after pointing UseFile at the same path again so the
 * data comes from the file. The fixture's registry member gives the file's path() and Text(), so a
 * test can also check what was written. The cases cover name case, the HKEY_CLASSES_ROOT alias,
 * value types in both forms, buffer sizes, enumeration, deletion, access rights, depth and length
 * limits, unpaired surrogates and fault rules.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/fault.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "platform/win32/codepage.h"

namespace {

using platform::registry::ScopedKey;

// Every test gets a fresh registry member and fault scope from this fixture; the helpers below it
// are free functions that work on any HKEY.
class RegistryTest : public ::testing::Test {
 protected:
  // Creates (or opens) a key with every access right.
  void Create(HKEY parent, const char16_t* path, ScopedKey& key) {
    // ASSERT_EQ inside a void helper only leaves Create, not the test, so a failure here lets the
    // test go on with a null key. Options 0 is REG_OPTION_NON_VOLATILE and the class is null, the
    // only forms the registry accepts.
    ASSERT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
  }

  testing_support::PrivateRegistry registry;
  platform::fault::Scope faults;
};

// Copies `size` raw bytes so values compare byte for byte; for string literals the size picks how
// many NULs count, e.g. Bytes(u"dflt", 10) is four UTF-16 units plus one NUL.
std::vector<BYTE> Bytes(const void* data, std::size_t size) {
  auto p = static_cast<const BYTE*>(data);
  return {p, p + size};
}

// A value's data, asking its size first as callers do.
template <class Char, class Query>
std::vector<BYTE> QueryWith(Query query, HKEY key, const Char* name, DWORD* type) {
  // With data null and size 0 the first call only reports the size, and the type if asked.
  DWORD size = 0;
  EXPECT_EQ(query(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
  std::vector<BYTE> data(size);
  // The type is already known, so it is not asked again. For an empty value the vector's data()
  // may be null, which makes this a size-only query that still succeeds.
  EXPECT_EQ(query(key, name, nullptr, nullptr, data.data(), &size), ERROR_SUCCESS);
  return data;
}

std::vector<BYTE> QueryW(HKEY key, const char16_t* name, DWORD* type = nullptr) {
  return QueryWith(RegQueryValueExW, key, name, type);
}

std::vector<BYTE> QueryA(HKEY key, const char* name, DWORD* type = nullptr) {
  return QueryWith(RegQueryValueExA, key, name, type);
}

// 256 units hold a 255-character name plus its NUL; on success `chars` comes back as the length
// without the NUL.
std::u16string EnumKeyW(HKEY key, DWORD index) {
  char16_t name[256];
  DWORD chars = 256;
  EXPECT_EQ(RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  return std::u16string(name, chars);
}

TEST_F(RegistryTest, NamesMatchInAnyCaseAndKeepTheirOwn) {
  ScopedKey created;
  // The stored case, including the non-ASCII first letter of the last name, is what later
  // enumeration must give back.
  Create(HKEY_CURRENT_USER, u"Software\\Zoral\\MixedCase\\Ärger", created);
  DWORD one = 1, two = 2;
  ASSERT_EQ(RegSetValueExW(created, u"ValueName", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
  // Setting it again under another case changes the data, not the name.
  ASSERT_EQ(RegSetValueExW(created, u"VALUENAME", 0, REG_DWORD, reinterpret_cast<BYTE*>(&two), 4), ERROR_SUCCESS);

  ScopedKey opened;
  // Every component is spelled in another case, including Ä as ä, so matching folds that letter
  // too.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\zoral\\mixedcase\\äRGER", 0, KEY_READ, opened.out()),
            ERROR_SUCCESS);
  EXPECT_EQ(QueryW(opened, u"valuename"), Bytes(&two, 4));

  ScopedKey zoral;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\ZORAL", 0, KEY_READ, zoral.out()), ERROR_SUCCESS);
  // Enumeration gives the name as created, not as it was last opened.
  EXPECT_EQ(EnumKeyW(zoral, 0), u"MixedCase");
  char16_t name[32];
  DWORD chars = 32;
  ASSERT_EQ(RegEnumValueW(opened, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // The second set under "VALUENAME" kept the first spelling.
  EXPECT_EQ(std::u16string(name, chars), u"ValueName");
}

TEST_F(RegistryTest, ClassesRootIsLocalMachineSoftwareClasses) {
  ScopedKey clsid;
  Create(HKEY_CLASSES_ROOT, u"CLSID\\{00000000-0000-0000-0000-000000000001}", clsid);
  // A null name is the default value; 10 bytes are "Name" and its NUL in UTF-16.
  ASSERT_EQ(RegSetValueExW(clsid, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"Name"), 10), ERROR_SUCCESS);

  ScopedKey viaMachine;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{00000000-0000-0000-0000-000000000001}",
                          0, KEY_READ, viaMachine.out()),
            ERROR_SUCCESS);
  // The file writes the key under its HKEY_LOCAL_MACHINE path and the default value as @.
  EXPECT_NE(registry.Text().find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{00000000-0000-0000-0000-"
                                 "000000000001}]\n@=\"Name\"\n"),
            std::string::npos)
      << registry.Text();
}

TEST_F(RegistryTest, TypedValuesRoundTripInBothForms) {
  const DWORD dword = 0x2A;
  const ULONGLONG qword = 0x0102030405060708ull;
  const BYTE binary[] = {0, 1, 0xFE, 0xFF};
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  const Case cases[] = {
      {"Dword", REG_DWORD, Bytes(&dword, 4)},
      {"Qword", REG_QWORD, Bytes(&qword, 8)},
      {"Binary", REG_BINARY, Bytes(binary, sizeof binary)},
      {"Empty", REG_BINARY, {}},
      {"None", REG_NONE, Bytes(binary, 2)},
      {"Text", REG_SZ, Bytes(u"caf\u00e9 \"q\" \\", 22)},
      {"Expand", REG_EXPAND_SZ, Bytes(u"%TEMP%\\x", 18)},
      {"Multi", REG_MULTI_SZ, Bytes(u"one\0two\0", 18)},
  };
  ScopedKey key;
  Create(HKEY_CURRENT_USER, u"Types", key);
  for (const auto& c : cases) {
    std::u16string name(c.name, c.name + std::strlen(c.name));
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.name;
  }
  // Read back through a fresh look at the file, in both forms.
  platform::registry::UseFile(registry.path());
  for (const auto& c : cases) {
    std::u16string name(c.name, c.name + std::strlen(c.name));
    DWORD type = 0;
    EXPECT_EQ(QueryW(key, name.c_str(), &type), c.data) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  // The A form gives string types as ANSI text with the same layout of NULs.
  struct AnsiCase {
    const char* name;
    std::vector<BYTE> data;
  };
  // In the A form the text shrinks to one byte per character: 10 characters plus NUL give 11
  // bytes, with é as 0xE9. A REG_DWORD comes back unchanged.
  for (const auto& c : {AnsiCase{"Dword", Bytes(&dword, 4)}, AnsiCase{"Text", Bytes("caf\xE9 \"q\" \\", 11)},
                        AnsiCase{"Expand", Bytes("%TEMP%\\x", 9)}, AnsiCase{"Multi", Bytes("one\0two\0", 9)}}) {
    EXPECT_EQ(QueryA(key, c.name), c.data) << c.name;
  }
}

TEST_F(RegistryTest, AnsiFormStoresStringsAsText) {
  ScopedKey key;
  Create(HKEY_CURRENT_USER, u"Ansi", key);
  // A REG_SZ ends at its first NUL; the stored text always has one.
  ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("caf\xE9\0junk"), 9),
            ERROR_SUCCESS);
  // Two bytes without a NUL still read back as "ab" plus NUL, 6 bytes in UTF-16.
  ASSERT_EQ(RegSetValueExA(key, "NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>("ab"), 2), ERROR_SUCCESS);
  // Five bytes include the final terminator, so the W form gets a, NUL, b, NUL, NUL: 10 bytes.
  ASSERT_EQ(RegSetValueExA(key, "Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>("a\0b\0"), 5),
            ERROR_SUCCESS);
  EXPECT_EQ(QueryW(key, u"Text"), Bytes(u"caf\u00e9", 10));
  EXPECT_EQ(QueryW(key, u"NoNul"), Bytes(u"ab", 6));
  EXPECT_EQ(QueryW(key, u"Multi"), Bytes(u"a\0b\0", 10));
  // é appears in the file as its two UTF-8 bytes, not as the ANSI byte.
  EXPECT_NE(registry.Text().find("\"Text\"=\"caf\xC3\xA9\"\n"), std::string::npos) << "the file is UTF-8";
}

TEST_F(RegistryTest, SizeQueriesAndShortBuffers) {
  ScopedKey key;
  Create(HKEY_CURRENT_USER, u"Sizes", key);
  // First byte 1, the other seven 0.
  const BYTE eight[8] = {1};
  ASSERT_EQ(RegSetValueExA(key, "Eight", 0, REG_BINARY, eight, 8), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6), ERROR_SUCCESS);

  struct Case {
    const char* name;
    DWORD buffer;  // bytes offered
    LONG want;
    DWORD wantBytes;
  };
  // A short buffer gives ERROR_MORE_DATA and sets `bytes` to the size needed; a large enough one
  // sets it to the actual size, e.g. 6 for "hello" with a 64-byte buffer.
  for (auto c : {Case{"Eight", 4, ERROR_MORE_DATA, 8}, Case{"Eight", 8, ERROR_SUCCESS, 8},
                 Case{"Text", 5, ERROR_MORE_DATA, 6}, Case{"Text", 6, ERROR_SUCCESS, 6},
                 Case{"Text", 64, ERROR_SUCCESS, 6}}) {
    BYTE data[64];
    DWORD bytes = c.buffer;
    EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, data, &bytes), c.want) << c.name << c.buffer;
    EXPECT_EQ(bytes, c.wantBytes) << c.name << c.buffer;
  }
  // The W form counts UTF-16 bytes; data NULL asks for the size only.
  DWORD bytes = 0, type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
  // Six UTF-16 units, NUL included, are 12 bytes.
  EXPECT_EQ(bytes, 12u);
  EXPECT_EQ(type, REG_SZ);
  BYTE data[4];
  // Data without a size pointer cannot be filled and is refused.
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, DefaultValueIsTheNullOrEmptyName) {
  ScopedKey key;
  Create(HKEY_CURRENT_USER, u"Defaults", key);
  DWORD bytes = 0;
  // A null name on a key without a default value is not found, exactly like a missing name.
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &bytes), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &bytes), ERROR_FILE_NOT_FOUND);
  // The empty name and the null name reach the same value, as the reads below show.
  ASSERT_EQ(RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("dflt"), 5), ERROR_SUCCESS);
  EXPECT_EQ(QueryA(key, nullptr), Bytes("dflt", 5));
  EXPECT_EQ(QueryW(key, u""), Bytes(u"dflt", 10));
  EXPECT_EQ(RegDeleteValueW(key, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, nullptr, &bytes), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, EnumerationFollowsCreationOrderAndEnds) {
  ScopedKey key;
  Create(HKEY_CURRENT_USER, u"Order", key);
  // Created out of alphabetical order so that enumeration by creation order is visible.
  for (const char16_t* name : {u"b", u"a", u"c"}) {
    ScopedKey sub;
    Create(key, name, sub);
  }
  DWORD v = 0;
  for (const char* name : {"zeta", "Alpha", "mid"})
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);

  EXPECT_EQ(EnumKeyW(key, 0), u"b");
  EXPECT_EQ(EnumKeyW(key, 1), u"a");
  EXPECT_EQ(EnumKeyW(key, 2), u"c");
  char16_t wide[8];
  DWORD chars = 8;
  // An index equal to the count ends the enumeration.
  EXPECT_EQ(RegEnumKeyExW(key, 3, wide, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[8];
    // The name size counts the room for the NUL; with data null the call still reports the type
    // and the 4-byte size.
    DWORD nameChars = sizeof name, type = 0, bytes = 0;
    LONG rc = RegEnumValueA(key, i, name, &nameChars, nullptr, &type, nullptr, &bytes);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(bytes, 4u);
    // nameChars comes back without the NUL, so it is the string length.
    names.emplace_back(name, nameChars);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"zeta", "Alpha", "mid"}));

  // A name buffer without room for the NUL is short.
  char shortName[4];
  DWORD shortChars = 4;
  // "zeta" needs 5 characters with its NUL, and the buffer offers 4.
  EXPECT_EQ(RegEnumValueA(key, 0, shortName, &shortChars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  shortChars = 1;
  // Even the one-letter key "b" needs 2 characters.
  EXPECT_EQ(RegEnumKeyExA(key, 0, shortName, &shortChars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  DWORD subKeys = 0, maxSubKeyLen = 0, values = 0, maxValueNameLen = 0, maxValueLen = 0;
  // Lengths exclude the NUL: the longest subkey name is 1 ("a", "b", "c"), the longest value name
  // 5 ("Alpha"), and the largest data 4 bytes.
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKeyLen, nullptr, &values,
                             &maxValueNameLen, &maxValueLen, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  EXPECT_EQ(maxSubKeyLen, 1u);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(maxValueNameLen, 5u);
  EXPECT_EQ(maxValueLen, 4u);
}

TEST_F(RegistryTest, DeletingKeys) {
  ScopedKey top, leaf;
  Create(HKEY_CURRENT_USER, u"Del", top);
  // A two-level path creates Mid and Leaf in one call.
  Create(top, u"Mid\\Leaf", leaf);

  EXPECT_EQ(RegDeleteKeyA(top, "Mid"), ERROR_ACCESS_DENIED) << "a key with subkeys stays";
  EXPECT_EQ(RegDeleteKeyA(top, "Missing"), ERROR_FILE_NOT_FOUND);
  // RegDeleteKey also takes a multi-level path below the handle.
  EXPECT_EQ(RegDeleteKeyW(top, u"Mid\\Leaf"), ERROR_SUCCESS);
  DWORD v = 7;
  // The leaf handle still names the deleted path, so it now fails.
  EXPECT_EQ(RegSetValueExA(leaf, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_KEY_DELETED);
  // With Leaf gone, Mid has no subkeys and can be deleted.
  EXPECT_EQ(RegDeleteKeyA(top, "Mid"), ERROR_SUCCESS);

  // RegDeleteTree with a name removes the key and all below it; without, it
  // empties the key and keeps it.
  ScopedKey deep;
  Create(top, u"A\\B\\C", deep);
  // A value on top shows that deleting the tree with a null name clears values too, as checked
  // further down.
  ASSERT_EQ(RegSetValueExA(top, "kept?", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeA(top, "A"), ERROR_SUCCESS);
  // The first call removed A itself, so a second finds nothing.
  EXPECT_EQ(RegDeleteTreeA(top, "A"), ERROR_FILE_NOT_FOUND);
  Create(top, u"A\\B\\C", deep);
  EXPECT_EQ(RegDeleteTreeW(top, nullptr), ERROR_SUCCESS);
  // Starting at 1 proves the call wrote the zeros.
  DWORD subKeys = 1, values = 1;
  ASSERT_EQ(RegQueryInfoKeyA(top, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 0u);

  EXPECT_EQ(RegDeleteValueA(top, "kept?"), ERROR_FILE_NOT_FOUND);
  // The handle `top` still names this path after it is deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Del"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryInfoKeyA(top, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_KEY_DELETED);
}

TEST_F(RegistryTest, HandlesOpensAndAccess) {
  ScopedKey missing;
  *missing.out() = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", 0, KEY_READ, missing.out()),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(static_cast<HKEY>(missing), nullptr);

  // The predefined roots work without opening and closing them succeeds.
  ScopedKey key;
  Create(HKEY_CURRENT_USER, u"Access", key);
  // The roots are still usable afterwards, as the opens below rely on.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);

  // A handle does what it was opened for.
  ScopedKey readOnly, writeOnly;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Access", 0, KEY_READ, readOnly.out()), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Access", 0, KEY_SET_VALUE, writeOnly.out()), ERROR_SUCCESS);
  DWORD v = 1, bytes = 4;
  // KEY_READ carries KEY_QUERY_VALUE but not KEY_SET_VALUE.
  EXPECT_EQ(RegSetValueExA(readOnly, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExA(writeOnly, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
  // KEY_SET_VALUE alone does not allow reading.
  EXPECT_EQ(RegQueryValueExA(writeOnly, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &bytes),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegQueryValueExA(readOnly, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &bytes), ERROR_SUCCESS);

  // Creating an existing key opens it.
  HKEY again = nullptr;
  DWORD disposition = 0;
  // The differing case still finds the key made above.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "ACCESS", 0, nullptr, 0, KEY_READ, nullptr, &again, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
  // `again` is a plain HKEY, so this explicit double close is the only close it gets; a ScopedKey
  // would close it again.
  EXPECT_EQ(RegCloseKey(again), ERROR_INVALID_HANDLE);
}

// `depth` names of `length` characters, joined by backslashes.
std::u16string KeyChain(std::size_t depth, std::size_t length = 1) {
  std::u16string path;
  // For example KeyChain(3) is "k\\k\\k" and KeyChain(2, 255) is two 255-character names.
  for (std::size_t i = 0; i < depth; ++i) path += (i ? u"\\" : u"") + std::u16string(length, u'k');
  return path;
}

TEST_F(RegistryTest, KeysAreAtMost512LevelsDeepWithNamesOfAtMost255Characters) {
  struct Case {
    const char* what;
    HKEY root;
    std::u16string path;
    LONG want;
  };
  // HKEY_CLASSES_ROOT stands for SOFTWARE\Classes, two levels, so 510 below it reach 512 from the
  // root.
  const Case cases[] = {
      {"512 levels", HKEY_CURRENT_USER, KeyChain(512), ERROR_SUCCESS},
      {"513 levels", HKEY_CURRENT_USER, KeyChain(513), ERROR_INVALID_PARAMETER},
      {"510 levels below SOFTWARE\\Classes", HKEY_CLASSES_ROOT, KeyChain(510), ERROR_SUCCESS},
      {"511 levels below SOFTWARE\\Classes", HKEY_CLASSES_ROOT, KeyChain(511), ERROR_INVALID_PARAMETER},
      {"a name of 255 characters", HKEY_CURRENT_USER, KeyChain(2, 255), ERROR_SUCCESS},
      {"a name of 256 characters", HKEY_CURRENT_USER, KeyChain(2, 256), ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedKey created, opened;
    // Each case goes through the W create, the A create, the open and the tree delete, and all
    // four must give the same result.
    EXPECT_EQ(RegCreateKeyExW(c.root, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, created.out(), nullptr),
              c.want);
    // The names are all 'k', so the UTF-8 form is the same bytes the A form expects.
    const std::string narrow = platform::WideToUtf8(c.path);
    EXPECT_EQ(RegCreateKeyExA(c.root, narrow.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, opened.out(), nullptr),
              c.want);
    EXPECT_EQ(RegOpenKeyExW(c.root, c.path.c_str(), 0, KEY_READ, opened.out()), c.want);
    EXPECT_EQ(RegDeleteTreeW(c.root, c.path.c_str()), c.want);
  }

  // Depth counts from the root, also below an opened key.
  ScopedKey middle, deepest, tooDeep;
  // 500 levels here plus 12 below the handle make 512; 13 would make 513.
  Create(HKEY_CURRENT_USER, KeyChain(500).c_str(), middle);
  EXPECT_EQ(RegCreateKeyExW(middle, KeyChain(12).c_str(), 0, nullptr, 0, KEY_READ, nullptr, deepest.out(), nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegCreateKeyExW(middle, KeyChain(13).c_str(), 0, nullptr, 0, KEY_READ, nullptr, tooDeep.out(), nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, NamesTheFileCannotHoldAreRefused) {
  // The file is UTF-8: a surrogate without its pair would be written as U+FFFD,
  // and two such names would become one.
  ScopedKey key;
  Create(HKEY_CURRENT_USER, u"Names", key);
  // A high surrogate followed by a letter, a low surrogate at the end, and a low surrogate before
  // a high one: none is a valid pair.
  for (const std::u16string& name : {u"a" + std::u16string(1, char16_t{0xD800}) + u"b",
                                     u"a" + std::u16string(1, char16_t{0xDC00}),
                                     std::u16string{char16_t{0xDC00}, char16_t{0xD800}}}) {
    ScopedKey other;
    DWORD v = 1, bytes = 4;
    EXPECT_EQ(RegCreateKeyExW(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, other.out(), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, other.out()), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyW(key, name.c_str()), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &bytes),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteValueW(key, name.c_str()), ERROR_INVALID_PARAMETER);
  }
  // A character outside the 16-bit range, as its pair, is a name like any other.
  const std::u16string paired = u"smile \U0001F600";
  ScopedKey sub;
  Create(key, paired.c_str(), sub);
  DWORD v = 7;
  ASSERT_EQ(RegSetValueExW(key, paired.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
  // Reading back from the file proves the pair survived the UTF-8 round trip.
  platform::registry::UseFile(registry.path());  // read back from the file
  EXPECT_EQ(EnumKeyW(key, 0), paired);
  EXPECT_EQ(QueryW(key, paired.c_str()), Bytes(&v, 4));
}

TEST_F(RegistryTest, FaultRulesFailTheNamedCallOnTheNamedKey) {
  ScopedKey key;
  Create(HKEY_CLASSES_ROOT, u"Faulty", key);
  // The rule names the key in another case than it was created with, and the open below still
  // fails, so the path matches case-insensitively.
  platform::fault::FailNext("RegOpenKeyExA", ERROR_ACCESS_DENIED, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\faulty");
  ScopedKey other, failed;
  // An open on another path is not hit by the rule; it fails only because that key does not exist
  // in the private file.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, other.out()), ERROR_FILE_NOT_FOUND);
  *failed.out() = reinterpret_cast<HKEY>(1);
  // The rule applies even though the call gives the key through HKEY_CLASSES_ROOT, as the path is
  // compared in its HKEY_LOCAL_MACHINE form.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Faulty", 0, KEY_READ, failed.out()), ERROR_ACCESS_DENIED);
  EXPECT_EQ(static_cast<HKEY>(failed), nullptr);
  // FailNext fails only one call; the next open succeeds.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Faulty", 0, KEY_READ, failed.out()), ERROR_SUCCESS);

  // With no path given, the rule hits the next RegSetValueExW on any key.
  platform::fault::FailNext("RegSetValueExW", ERROR_CANTWRITE);
  EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_BINARY, nullptr, 0), ERROR_CANTWRITE);
  DWORD bytes = 0;
  // The failed set left no value behind.
  EXPECT_EQ(RegQueryValueExW(key, u"x", nullptr, nullptr, nullptr, &bytes), ERROR_FILE_NOT_FOUND);
}

}  // namespace
