/*
 * Tests the registry-export writer and reader against each other and against a reference writer.
 * Sample and random trees are formatted and compared with fixed text or with
 * testing_support::reference::FormatRegFile, and written text is parsed back and compared with the
 * tree it came from. Hand-written text checks the lenient reading rules, and a list of malformed
 * inputs checks that ParseRegFile returns nullopt. Deep-path cases pin the 512-level and
 * 255-character limits, and check that writing a deep chain back makes one section rather than one
 * per level.
 */
#include "platform/registry/RegFormat.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/registry/registry.h"
#include "platform/registry/testing/RegFormatReference.h"

namespace platform::registry {
namespace {

using namespace std::string_literals;

// Builds a text value from the UTF-16 units of `text` with a terminating NUL, as the writer needs
// to quote it; u"%TEMP%" as REG_EXPAND_SZ gives the 14 bytes in the expected hex(2) line below.
Value Text(std::u16string name, std::u16string_view text, DWORD type = REG_SZ) {
  std::u16string units(text);
  units.push_back(u'\0');
  return {std::move(name), type, BytesOfUnits(units)};
}

// {ABC} gets a section because it holds values, Programmable gets an empty one because it has no
// subkeys, and SOFTWARE, Classes and CLSID get none because they hold no values and have subkeys.
Tree SampleTree() {
  Tree tree;
  Key& cls = tree.FindOrCreate({Root::LocalMachine, {u"SOFTWARE", u"Classes", u"CLSID", u"{ABC}"}});
  cls.SetValue(Text(u"", u"Kids2 Class"));
  cls.SetValue(Text(u"Path", u"C:\\Styles\\\"Playset2\".dll"));
  tree.FindOrCreate({Root::LocalMachine, {u"SOFTWARE", u"Classes", u"CLSID", u"{ABC}", u"Programmable"}});
  Key& user = tree.FindOrCreate({Root::CurrentUser, {u"Control Panel", u"Desktop"}});
  user.SetValue({u"Count", REG_DWORD, {0x2A, 0, 0, 0}});
  user.SetValue({u"Blob", REG_BINARY, {1, 2, 0xFF}});
  user.SetValue({u"Big", REG_QWORD, {8, 7, 6, 5, 4, 3, 2, 1}});
  user.SetValue(Text(u"Expand", u"%TEMP%", REG_EXPAND_SZ));
  user.SetValue({u"Multi", REG_MULTI_SZ, BytesOfUnits(std::u16string(u"a\0b\0\0", 5))});
  user.SetValue({u"Odd\"Name\\", REG_NONE, {}});
  // Only two bytes, so the writer cannot use dword: and writes hex(4):01,02.
  user.SetValue({u"Short", REG_DWORD, {1, 2}});
  // Text without its NUL cannot be quoted, so it is written hex(1):78,00.
  user.SetValue({u"NoNul", REG_SZ, BytesOfUnits(u"x")});
  // A root gets a section only when it holds values; the é comes out as the two UTF-8 bytes C3 A9.
  tree.root(Root::Users).SetValue(Text(u"AtRoot", u"\u00e9"));
  return tree;
}

// The expected text fixes the order: sections come depth first in creation order, and each section
// lists its values in the order they were set.
TEST(RegFormat, WritesReadableExportText) {
  const std::string want =
      "Windows Registry Editor Version 5.00\n"
      "\n"
      // Keys without values that have subkeys are made by their subkeys' sections.
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{ABC}]\n"
      "@=\"Kids2 Class\"\n"
      "\"Path\"=\"C:\\\\Styles\\\\\\\"Playset2\\\".dll\"\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{ABC}\\Programmable]\n"
      "\n"
      "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
      "\"Count\"=dword:0000002a\n"
      "\"Blob\"=hex:01,02,ff\n"
      "\"Big\"=hex(b):08,07,06,05,04,03,02,01\n"
      "\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\n"
      "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
      "\"Odd\\\"Name\\\\\"=hex(0):\n"
      "\"Short\"=hex(4):01,02\n"
      "\"NoNul\"=hex(1):78,00\n"
      "\n"
      "[HKEY_USERS]\n"
      "\"AtRoot\"=\"\xC3\xA9\"\n"
      "\n";
  EXPECT_EQ(FormatRegFile(SampleTree()), want);
  // The reader must turn the writer's text back into a tree equal to the one that was written.
  auto parsed = ParseRegFile(want);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(*parsed == SampleTree());
}

// Trees of every kind of name and data the writer treats apart: ASCII, two-,
// three- and four-byte UTF-8, lone surrogates, quotes, backslashes and line
// breaks in names; text with and without its NUL, with NULs, line breaks or
// lone surrogates inside; DWORDs of four bytes and of others; binary and other
// types of every length around a line's end, after names of every length.
Tree RandomTree(std::mt19937& random) {
  // Returns a number from 0 to n-1 by taking the generator's output modulo n.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // The lone 0xD800 and 0xDC00 are unpaired surrogates, and the NUL piece puts NULs inside names
  // and text.
  const std::u16string pieces[] = {u"a", u"Z", u"\u00e9", u"\u20ac", u"\U0001F600", std::u16string(1, 0xD800),
                                   std::u16string(1, 0xDC00), u"\"", u"\\", u"\n", u"\r", u" ", u"%",
                                   std::u16string(1, u'\0')};
  // Joins 0 to `most` pieces; the emoji piece is two units, so a result can hold more than `most`
  // units.
  auto text = [&](std::size_t most) {
    std::u16string out;
    for (std::size_t n = pick(most + 1); n > 0; --n) out += pieces[pick(std::size(pieces))];
    return out;
  };
  Tree tree;
  std::vector<KeyPath> keys;
  // The roots themselves are candidates, so keys can hang directly from a root and values can be
  // set on a root.
  for (Root r : {Root::LocalMachine, Root::CurrentUser, Root::Users}) keys.push_back({r, {}});
  // Each new key goes below a random earlier key, which builds chains; the "k" prefix keeps every
  // key name non-empty.
  for (int k = pick(12); k > 0; --k) {
    KeyPath path = keys[pick(keys.size())];
    path.names.push_back(u"k" + text(6));
    tree.FindOrCreate(path);
    keys.push_back(path);
  }
  for (int v = pick(20); v > 0; --v) {
    Key* key = tree.Find(keys[pick(keys.size())]);
    // A quarter of the values get the default (empty) name, and a third of the rest get up to 40
    // pieces so the hex data starts late on its line.
    Value value{pick(4) == 0 ? u"" : text(pick(3) == 0 ? 40 : 4), 0, {}};
    switch (pick(4)) {
      case 0: {
        std::u16string units = text(30);
        // Three strings in four keep their NUL; the rest must be written as hex(1).
        if (pick(4) != 0) units.push_back(u'\0');
        value.type = REG_SZ;
        value.data = BytesOfUnits(units);
        if (pick(5) == 0) value.data.push_back(0x41);  // an odd size
        break;
      }
      case 1:
        value.type = REG_DWORD;
        // Most DWORDs are four bytes, and a quarter get 0 to 7 bytes, which must be written as
        // hex(4).
        value.data.resize(pick(4) == 0 ? pick(8) : 4);
        break;
      default:
        // Shifting a random word right by 0 to 31 bits gives type numbers ranging from small to
        // large.
        value.type = pick(2) == 0 ? REG_BINARY : static_cast<DWORD>(random() >> pick(32));
        // A third of the values get up to 199 bytes, so their data runs over several continuation
        // lines.
        value.data.resize(pick(3) == 0 ? pick(200) : pick(40));
        break;
    }
    // String data keeps the units chosen above, while every other type gets random bytes.
    if (value.type != REG_SZ)
      for (BYTE& b : value.data) b = static_cast<BYTE>(random());
    key->SetValue(std::move(value));
  }
  return tree;
}

TEST(RegFormat, WritesWhatTheFirstWriterWrote) {
  EXPECT_EQ(FormatRegFile(SampleTree()), testing_support::reference::FormatRegFile(SampleTree()));
  // The empty tree must also give the same text as the reference writer.
  EXPECT_EQ(FormatRegFile(Tree()), testing_support::reference::FormatRegFile(Tree()));
  // The fixed seed makes every run build the same trees, so a failure can be found again by its
  // tree index.
  std::mt19937 random(20261213);
  // The registry writes every change into one buffer and one room: whatever the
  // trees before left there, the next text is the same.
  std::string kept;
  RegFileWriterRoom room;
  for (int i = 0; i < 3000; ++i) {
    const Tree tree = RandomTree(random);
    const std::string want = testing_support::reference::FormatRegFile(tree);
    ASSERT_EQ(FormatRegFile(tree), want) << "tree " << i;
    // One buffer and one room are reused for all 3000 trees, so anything a larger earlier tree
    // left in them must not show up in the output.
    FormatRegFile(tree, kept, room);
    ASSERT_EQ(kept, want) << "tree " << i << " in the kept room";
  }
}

// The 200 bytes give 600 characters of "xx,", so at 80 characters a line the data needs more than
// eight lines.
TEST(RegFormat, LongHexDataGoesOnOverLines) {
  Tree tree;
  Value big{u"Big", REG_BINARY, {}};
  for (int i = 0; i < 200; ++i) big.data.push_back(static_cast<BYTE>(i));
  tree.FindOrCreate({Root::CurrentUser, {u"K"}}).SetValue(big);
  std::string text = FormatRegFile(tree);
  std::size_t lines = 0, longest = 0, start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    ++lines;
    longest = std::max(longest, end - start);
  }
  EXPECT_GT(lines, 8u);
  EXPECT_LE(longest, 80u);
  // A continuation line ends with ",\" and the next line is indented by two spaces.
  EXPECT_NE(text.find(",\\\n  "), std::string::npos);
  auto parsed = ParseRegFile(text);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(*parsed == tree);
}

// Covers a byte-order mark, CRLF line ends, a comment, the HKEY_CLASSES_ROOT alias, spaces around
// '=' and inside hex lists, a short dword, a continued hex line, and a lower-case root name.
TEST(RegFormat, ReadsWhatPeopleWrite) {
  const std::string text =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_CLASSES_ROOT\\Playset2.Kids2]\r\n"
      "@=\"Kids2 Class\"\r\n"
      "\"N\" = dword:2a\r\n"
      "\"H\"=hex:01, 02,\\\r\n"
      "    03\r\n"
      "[hkey_current_user\\A]\r\n";
  auto parsed = ParseRegFile(text);
  ASSERT_TRUE(parsed);
  const Key* key = parsed->Find({Root::LocalMachine, {u"SOFTWARE", u"Classes", u"Playset2.Kids2"}});
  ASSERT_TRUE(key);
  EXPECT_EQ(key->FindValue(u"")->data, BytesOfUnits(std::u16string(u"Kids2 Class\0", 12)));
  // The value is written as "N" but found as "n", so the lookup ignores case; dword:2a is widened
  // to four little-endian bytes.
  EXPECT_EQ(key->FindValue(u"n")->data, (std::vector<BYTE>{0x2A, 0, 0, 0}));
  EXPECT_EQ(key->FindValue(u"H")->data, (std::vector<BYTE>{1, 2, 3}));
  // A section with no values still creates its key.
  EXPECT_TRUE(parsed->Find({Root::CurrentUser, {u"A"}}));
}

TEST(RegFormat, RefusesMalformedText) {
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  for (const std::string& text : {
           // In order, the refused inputs are: an old header, no header, a value before any
           // section, an unknown root, an empty key name, a deletion section, an unclosed bracket,
           // a misplaced quote, an unclosed string, a bad hex digit, a bad type, an empty dword, a
           // value deletion, an unknown escape, trailing text, and a cut-off UTF-8 sequence.
           std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n"),
           std::string(""),
           header + "\"v\"=dword:1\n",
           header + "[HKEY_NOWHERE\\A]\n",
           header + "[HKEY_CURRENT_USER\\\\A]\n",
           header + "[-HKEY_CURRENT_USER\\A]\n",
           header + "[HKEY_CURRENT_USER\\A\n",
           header + "[HKEY_CURRENT_USER\\A]\n\"v=\"x\"\n",
           header + "[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\n",
           header + "[HKEY_CURRENT_USER\\A]\n\"v\"=hex:1g\n",
           header + "[HKEY_CURRENT_USER\\A]\n\"v\"=hex(zz):00\n",
           header + "[HKEY_CURRENT_USER\\A]\n\"v\"=dword:\n",
           header + "[HKEY_CURRENT_USER\\A]\n\"v\"=-\n",
           header + "[HKEY_CURRENT_USER\\A]\n\"v\"=\"\\q\"\n",
           header + "[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\" trailing\n",
           header + "[HKEY_CURRENT_USER\\A]\n\"v\"=\"\xC3\"\n",
           // Names the registry cannot hold: a NUL would open another key
           // when listed, and a walker of the tree would never end.
           header + "[HKEY_CURRENT_USER\\A\0B]\n"s,
           header + "[HKEY_CURRENT_USER\\A]\n\"v\0w\"=dword:1\n"s,
       }) {
    EXPECT_FALSE(ParseRegFile(text)) << text;
  }
}

// A key path of `depth` names of `length` characters each, below HKEY_CURRENT_USER.
std::string DeepSection(std::size_t depth, std::size_t length) {
  std::string path = "HKEY_CURRENT_USER";
  // The letter changes at each level, cycling from a to z, so neighbouring names differ.
  for (std::size_t i = 0; i < depth; ++i) path += "\\" + std::string(length, static_cast<char>('a' + i % 26));
  return "Windows Registry Editor Version 5.00\n\n[" + path + "]\n\"v\"=dword:00000001\n";
}

TEST(RegFormat, KeysAreAtMost512LevelsDeepWithNamesOfAtMost255Characters) {
  struct Case {
    std::size_t depth, length;
    bool parses;
  };
  // The cases sit on each side of each limit; 100,000 levels is far past the depth limit.
  for (auto c : {Case{512, 1, true}, Case{513, 1, false}, Case{2, 255, true}, Case{2, 256, false},
                 Case{100'000, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.depth) + " levels of " + std::to_string(c.length));
    auto parsed = ParseRegFile(DeepSection(c.depth, c.length));
    ASSERT_EQ(parsed.has_value(), c.parses);
    if (parsed) {
      // Every accepted tree must survive a write and a second read unchanged.
      EXPECT_TRUE(ParseRegFile(FormatRegFile(*parsed)) == parsed);
    }
  }
  // Below HKEY_CLASSES_ROOT a key lies two levels deeper: SOFTWARE\Classes.
  std::string classes = DeepSection(511, 1);
  // 17 is the length of "HKEY_CURRENT_USER"; 511 levels plus SOFTWARE and Classes come to 513, one
  // past the limit.
  classes.replace(classes.find("HKEY_CURRENT_USER"), 17, "HKEY_CLASSES_ROOT");
  EXPECT_FALSE(ParseRegFile(classes));
}

TEST(RegFormat, WritingBackStaysProportionalToTheFile) {
  // The deepest chain of the longest names: each section names its whole path,
  // so a section for every level would write it 512 times.
  const std::string text = DeepSection(512, 255);
  auto parsed = ParseRegFile(text);
  ASSERT_TRUE(parsed);
  const std::string written = FormatRegFile(*parsed);
  // Only the deepest key holds values and every ancestor has a subkey, so the output is the input
  // plus one closing blank line: about 131 KB, where 512 sections would be about 33 MB.
  EXPECT_TRUE(written == text + "\n") << written.size() << " bytes written for " << text.size();
}

}  // namespace
}  // namespace platform::registry
