/*
 * Checks the file helpers on files the fixture writes: narrowing of paths, XOR with a wrapping
 * key, the rule the key table follows, plain-XML detection by the first five bytes, whole-file
 * reads ending in two zeros, the unscrambling round trip, and that one opening in
 * ReadUnlessPlainXml agrees with IsPlainXml followed by ReadAndUnscramble.
 */
#include "timeline/XmlFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timeline/UnscrambleKey.h"
#include "timeline/testing/XmlFixture.h"

namespace {

using xml_testing::XmlFixture;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(NarrowPath, NarrowsEachCharacterOnItsOwnAndMarksTheOthers) {
  EXPECT_EQ(NarrowPath(u"C:\\style\\Title.xml"), "C:\\style\\Title.xml");
  // U+00E9 fits one byte and stays as 0xE9, while each of the two units above 255 becomes its own
  // '-'.
  EXPECT_EQ(NarrowPath(u"caf\u00E9\\\u65E5\u672C.xml"), "caf\xE9\\--.xml");
  // Narrowing stops at the first zero unit, so the 'b' after it is dropped.
  EXPECT_EQ(NarrowPath(std::u16string(u"a\0b", 3)), "a");
  // U+0100 is the first unit past 255, so it takes the given replacement.
  EXPECT_EQ(NarrowEachUnit(u"x\u0100y", '?'), "x?y");
}

TEST(XorWithKey, WrapsTheKeyAndWorksInPlace) {
  const std::vector<std::uint8_t> key = {0x01, 0x02, 0x04};
  std::vector<std::uint8_t> bytes = Bytes("@@@@@@@");
  // '@' is 0x40, so XOR with 0x01, 0x02 and 0x04 gives 'A', 'B' and 'D', and the key wraps after
  // three bytes: seven bytes read ABDABDA.
  XorWithKey(bytes, bytes, key);
  EXPECT_EQ(bytes, Bytes("ABDABDA"));

  std::vector<std::uint8_t> copy(3);
  XorWithKey(copy, Bytes("xyz"), {});
  EXPECT_EQ(copy, Bytes("xyz"));
}

TEST(UnscrambleKey, IsTheTableItsRuleMakes) {
  const auto key = UnscrambleKey();
  ASSERT_EQ(key.size(), 1024u);
  std::uint32_t state = 0x7A6F72;
  for (std::size_t i = 0; i < key.size(); ++i) {
    // A linear congruential step that wraps modulo 2^32 in the unsigned state; each key byte is
    // the low eight bits of bits 16 to 30 of the new state.
    state = state * 214013u + 2531011u;
    ASSERT_EQ(key[i], ((state >> 16) & 0x7FFF) & 0xFF) << i;
  }
  // Otherwise a scrambled file could begin with "<?xml".
  EXPECT_NE(key[0] | key[1] | key[2] | key[3] | key[4], 0);
}

class XmlFilesTest : public XmlFixture {};

TEST_F(XmlFilesTest, IsPlainXmlLooksAtTheFirstFiveBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    int want;
  };
  // Only an exact, case-sensitive "<?xml" in the first five bytes counts: a byte-order mark, upper
  // case or a zero byte before the fifth byte each make the file not plain.
  const Case cases[] = {
      {"declaration", "<?xml version=\"1.0\"?><a/>", 1},
      {"five bytes", "<?xml", 1},
      {"four bytes", "<?xm", 0},
      {"empty", "", 0},
      {"byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", 0},
      {"no declaration", "<a/>", 0},
      {"upper case", "<?XML version=\"1.0\"?><a/>", 0},
      {"zero inside", std::string("<?x\0l", 5), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainXml(WriteFile("f.xml", c.bytes)), c.want) << c.name;
  EXPECT_EQ(IsPlainXml(WriteFile("f.xml", "") + u".missing"), -1);
}

TEST_F(XmlFilesTest, ReadWholeFileEndsTheBytesWithTwoZeros) {
  std::size_t length = 99;
  // The zero inside the file is kept, and the buffer gets two more zeros past its four bytes.
  const auto bytes = ReadWholeFile(WriteFile("a.bin", std::string("ab\0c", 4)), length);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 'b', 0, 'c', 0, 0}));

  // An empty file and a path below a plain file, which cannot be opened, both give nothing and
  // reset the length to 0.
  for (const std::u16string& path : {WriteFile("empty.bin", ""), WriteFile("x", "") + u"\\missing.bin"}) {
    length = 99;
    EXPECT_TRUE(ReadWholeFile(path, length).empty());
    EXPECT_EQ(length, 0u);
  }
}

TEST_F(XmlFilesTest, ReadAndUnscrambleUndoesTheKey) {
  // Longer than the key, and longer than any stream buffer.
  for (std::size_t filler : {std::size_t{2000}, std::size_t{100000}}) {
    const std::string plain = "<?xml version=\"1.0\"?>" + std::string(filler, 'x');
    std::size_t length = 0;
    const auto bytes = ReadAndUnscramble(WriteScrambled("s.xml", plain), length, UnscrambleKey());
    EXPECT_EQ(length, plain.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), plain + std::string(2, '\0'));
  }

  std::size_t length = 99;
  // Unlike ReadWholeFile, an empty result leaves the caller's length untouched.
  EXPECT_TRUE(ReadAndUnscramble(WriteFile("empty.xml", ""), length, UnscrambleKey()).empty());
  EXPECT_EQ(length, 99u) << "left as it was";
}

TEST_F(XmlFilesTest, ReadUnlessPlainXmlGivesWhatTheTwoOpeningsGave) {
  // The one opening against IsPlainXml followed, for a file that is not
  // plain, by ReadAndUnscramble.
  const std::string longer = "<?xml version=\"1.0\"?>" + std::string(2000, 'x');  // longer than the key
  const std::u16string inFolder = WriteFile("d.xml", "");
  struct Case {
    const char* name;
    std::u16string path;
  };
  // The last case is the fixture's folder itself, cut from a file path at its last backslash.
  const Case cases[] = {
      {"plain", WriteFile("plain.xml", "<?xml version=\"1.0\"?><a/>")},
      {"scrambled", WriteScrambled("s.xml", longer)},
      {"four bytes", WriteFile("four.xml", "<?xm")},
      {"one byte", WriteFile("one.xml", "<")},
      {"empty", WriteFile("empty.xml", "")},
      {"zero inside", WriteFile("zero.xml", std::string("<?x\0l and more", 15))},
      {"missing", WriteFile("m.xml", "") + u".missing"},
      {"a folder", inFolder.substr(0, inFolder.rfind(u'\\'))},
  };
  for (const Case& c : cases) {
    // Sentinels show which outputs a call touches: when the kind is not 0, neither may change.
    std::vector<std::uint8_t> plain = {7};
    std::size_t length = 99;
    const int kind = ReadUnlessPlainXml(c.path, plain, length, UnscrambleKey());
    EXPECT_EQ(kind, IsPlainXml(c.path)) << c.name;
    if (kind != 0) {
      EXPECT_EQ(plain, std::vector<std::uint8_t>{7}) << c.name << ": nothing read";
      EXPECT_EQ(length, 99u) << c.name;
      continue;
    }
    std::size_t oldLength = 99;
    // A fresh sentinel length, so a file that reads as nothing leaves both lengths at 99 alike.
    EXPECT_EQ(plain, ReadAndUnscramble(c.path, oldLength, UnscrambleKey())) << c.name;
    EXPECT_EQ(length, oldLength) << c.name;
  }
}

}  // namespace
