/*
 * Tests the code-page text conversion, field splitting, replacing, escaping, font text and unit
 * conversions declared in StringUtil.h. ScopedCodePages sets the ANSI and multibyte code pages for
 * one scope, and a StringUtil made inside that scope takes its code page from them. Results are
 * compared through UTF-8 or byte for byte, and each expectation prints its input when it fails.
 */
#include "timeline/StringUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/win32/codepage.h"
#include "tests/support/ScopedCodePages.h"

namespace {

using testing_support::ScopedCodePages;

// Escapes a copy and returns it as UTF-8, so the expected forms can be written as narrow literals
// with their backslashes visible.
std::string Escaped(std::u16string text) {
  EscapeText(text);
  return platform::WideToUtf8(text);
}

// Every byte starts as 0x5A, so a memcmp against a brace-initialised LOGFONTA passes only if
// ParseLogFont writes every byte, including the zeros after the face name's terminator.
LOGFONTA Parsed(const std::u16string& text) {
  LOGFONTA font;
  std::memset(&font, 0x5A, sizeof font);  // shows fields left unwritten
  ParseLogFont(font, text);
  return font;
}

// strnlen is bounded by LF_FACESIZE, so a face name that fills the member without a terminator is
// read only up to the member's end.
std::string Face(const LOGFONTA& font) { return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)); }

}  // namespace

TEST(StringUtil, ConvertsInTheMultibyteCodePageOrElseTheAnsiCodePage) {
  struct Case {
    UINT ansi;
    int multibyte;
    std::string narrow;
    std::u16string wide;
  };
  // Each case converts both ways: the bytes must widen to the text and the text must narrow back
  // to the same bytes, which holds only when every character exists in the chosen code page.
  for (const auto& c : {
           Case{1252, 0, "caf\xE9 \x80", u"café €"},
           Case{932, 0, "\x93\xFA\x96\x7B", u"日本"},      // 0 stands for the ANSI code page
           Case{1252, 932, "\x93\xFA\x96\x7B", u"日本"},   // the multibyte setting wins
           Case{1252, 936, "\xD6\xD0\xCE\xC4", u"中文"},
           Case{1252, 949, "\xC7\xD1\xB1\xDB", u"한글"},
           Case{1252, 950, "\xA4\xA4\xA4\xE5", u"中文"},
           Case{1252, 65001, "\xE2\x82\xAC", u"€"},
           Case{1252, 0, "", u""},
       }) {
    ScopedCodePages pages(c.ansi, c.multibyte);
    StringUtil convert;
    EXPECT_EQ(convert.ToWide(c.narrow), c.wide) << c.ansi << "/" << c.multibyte << " " << c.narrow;
    EXPECT_EQ(convert.ToNarrow(c.wide), c.narrow) << c.ansi << "/" << c.multibyte << " " << c.narrow;
  }
}

TEST(StringUtil, LosesTheTextAfterAnEmbeddedZero) {
  StringUtil convert;
  // The narrow length 5 includes the zero, yet only the two characters before it come back; a zero
  // at the start gives the empty text.
  EXPECT_EQ(convert.ToWide(std::string("ab\0cd", 5)), u"ab");
  EXPECT_EQ(convert.ToNarrow(std::u16string(u"ab\0cd", 5)), "ab");
  EXPECT_EQ(convert.ToWide(std::string("\0cd", 3)), u"");
}

TEST(StringUtil, MarksCharactersTheCodePageLacks) {
  ScopedCodePages pages(1252, 0);
  EXPECT_EQ(StringUtil().ToNarrow(u"a日b"), "a?b");
}

TEST(StringUtil, KeepsTheCodePageItWasMadeWith) {
  ScopedCodePages pages(1252, 932);
  StringUtil convert;
  // The multibyte code page goes to 0 after construction: the existing object still reports 932
  // and reads the two bytes as one character, while a new object falls back to the ANSI page 1252
  // and reads two.
  _setmbcp(0);
  EXPECT_EQ(convert.CodePage(), 932);
  EXPECT_EQ(convert.ToWide("\x93\xFA"), u"日");
  EXPECT_EQ(StringUtil().ToWide("\x93\xFA"), u"\u201C\u00FA");  // a new object sees 1252
}

TEST(NarrowToWide, WidensEachByteAndReplacesTheOutput) {
  std::u16string out = u"old text";
  NarrowToWide(out, "intro.moo");
  EXPECT_EQ(out, u"intro.moo");
  // The embedded zero survives here, unlike in ToWide, because each byte is widened by itself with
  // no code page.
  NarrowToWide(out, std::string_view("a\0\x80\xFF", 4));
  EXPECT_EQ(out, std::u16string(u"a\0\u0080\u00FF", 4));
}

TEST(FieldAt, SplitsAtTheDelimiter) {
  struct Case {
    std::u16string text;
    int index;
    std::u16string field;
  };
  for (const auto& c : {
           Case{u"1,2,3", 0, u"1"},
           Case{u"1,2,3", 1, u"2"},
           Case{u"1,2,3", 2, u"3"},
           Case{u"1,2,3", 7, u"3"},  // past the end: the last field
           Case{u"1,,3", 1, u""},
           Case{u"1,2,", 2, u""},
           Case{u"1,2,", 5, u""},
           Case{u",a", 0, u""},
           Case{u"abc", 0, u"abc"},
           Case{u"abc", 3, u"abc"},
           Case{u"", 2, u""},
       }) {
    EXPECT_EQ(platform::WideToUtf8(CommaField(c.text, c.index)), platform::WideToUtf8(c.field))
        << platform::WideToUtf8(c.text) << " [" << c.index << "]";
  }
  EXPECT_EQ(FieldAt(u"a::b::c", 1, u"::"), u"b");
  EXPECT_EQ(FieldAt(u"a::b::", 2, u"::"), u"");
  // An empty delimiter ends every field where it begins; a negative index,
  // which no count reaches, gives the same at once.
  for (int index : {0, 1, 7, -1}) EXPECT_EQ(FieldAt(u"a,b", index, u""), u"") << index;
  EXPECT_EQ(CommaField(u"1,2,3", -1), u"3") << "a negative index is never reached: the last field";
}

TEST(ReplaceAll, ReplacesEachOccurrenceOnce) {
  struct Case {
    std::u16string text, find, replacement, result;
  };
  for (auto c : {
           // Tracing "aaa" with a replaced by aa: each replacement is skipped before the next
           // search, so the text grows to six a's instead of looping; "abab" with ab replaced by b
           // gives "bb" the same way.
           Case{u"aaa", u"a", u"aa", u"aaaaaa"},
           Case{u"a-b-c", u"-", u"", u"abc"},
           Case{u"abab", u"ab", u"b", u"bb"},
           Case{u"xyz", u"q", u"r", u"xyz"},
           Case{u"", u"a", u"b", u""},
           Case{u"a&b", u"&", u"&amp;", u"a&amp;b"},
           Case{u"abc", u"", u"x", u"abc"},  // nothing to find
       }) {
    std::u16string text = c.text;
    ReplaceAll(text, c.find, c.replacement);
    EXPECT_EQ(text, c.result) << platform::WideToUtf8(c.text) << " / " << platform::WideToUtf8(c.find);
  }
}

TEST(EscapeText, WritesTheTextTransformsForm) {
  struct Case {
    std::u16string text;
    std::string escaped;
  };
  // C escapes are applied before XML entities, so each double quote ends as a backslash followed
  // by &quot;, while < and > become &lt; and &gt;; an ampersand becomes &amp; once, even inside
  // "&backslash;".
  for (const auto& c : {
           Case{u"", "{}"},
           Case{u"x&y", "{x&amp;y}"},
           Case{u"a\\b", "{a\\\\b}"},
           Case{u"Tom's \"A<B>\"", "{Tom\\'s \\&quot;A&lt;B&gt;\\&quot;}"},
           Case{u"&backslash;", "{&amp;backslash;}"},
           Case{u"one\ntwo?", "{one\\ntwo\\?}"},
           Case{u"\a\b\f\r\t\v", "{\\a\\b\\f\\r\\t\\v}"},
           Case{u"\\n", "{\\\\n}"},  // an escape in the input stays literal
           Case{u"日本 ü", "{日本 ü}"},
       }) {
    EXPECT_EQ(Escaped(c.text), c.escaped) << platform::WideToUtf8(c.text);
  }
}

TEST(LogFont, ReadsTheFieldsInDeclarationOrder) {
  // The 13 numbers follow LOGFONTA's member order: height, width, escapement, orientation and
  // weight, then the eight byte fields, then the face name.
  LOGFONTA font = Parsed(u"-16,1,2,3,400,1,1,0,128,3,2,1,34,Arial");
  const LOGFONTA want{-16, 1, 2, 3, 400, 1, 1, 0, 128, 3, 2, 1, 34, "Arial"};
  EXPECT_EQ(std::memcmp(&font, &want, sizeof font), 0) << platform::WideToUtf8(FormatLogFont(font));
}

TEST(LogFont, ReadsNumbersAsTheCRuntimeDoes) {
  struct Case {
    std::u16string text;
    LONG height, width;
    BYTE italic;
    std::string face;
  };
  // Worked through: " -29,7" fills every later field with 7, so italic is 7 and the face is "7";
  // italic 300 keeps its low 8 bits, 44; "12px" reads as 12 and "abc" as 0; an overlong number
  // saturates at the LONG limits; -1 and 256 in the byte field become 255 and 0.
  for (const auto& c : {
           Case{u" -29,7", -29, 7, 7, "7"},  // missing fields repeat the last one
           Case{u"1,2,3,4,5,300,0,0,0,0,0,0,0,Tahoma", 1, 2, 44, "Tahoma"},
           Case{u"12px,+3 ,abc", 12, 3, 0, "abc"},
           Case{u",", 0, 0, 0, ""},
           Case{u"", 0, 0, 0, ""},
           Case{u"99999999999999999999,-1", INT32_MAX, -1, 255, "-1"},
           Case{u"-99999999999999999999,256", INT32_MIN, 256, 0, "256"},
       }) {
    LOGFONTA font = Parsed(c.text);
    EXPECT_EQ(font.lfHeight, c.height) << platform::WideToUtf8(c.text);
    EXPECT_EQ(font.lfWidth, c.width) << platform::WideToUtf8(c.text);
    EXPECT_EQ(font.lfItalic, c.italic) << platform::WideToUtf8(c.text);
    EXPECT_EQ(Face(font), c.face) << platform::WideToUtf8(c.text);
  }
}

TEST(LogFont, CutsALongFaceNameBetweenWholeCharacters) {
  struct Case {
    int multibyte;
    std::u16string face;
    std::size_t bytes;  // stored, of at most 31
    std::size_t kept;   // units of the name they stand for
  };
  const std::u16string kanji(20, u'日');
  // The member leaves 31 bytes before its terminator. Under 932 each ideograph takes two bytes, so
  // twenty of them keep 15 (30 bytes) and a leading a keeps 16 (31 bytes); under 65001 the
  // four-byte character after 29 x's would pass 31 and is dropped whole, as is the character after
  // 30 x's under 1252.
  for (const auto& c : {
           Case{0, std::u16string(31, u'x'), 31, 31},
           Case{0, std::u16string(32, u'x'), 31, 31},
           Case{0, std::u16string(5000, u'x'), 31, 31},
           Case{932, kanji, 30, 15},  // 15 double-byte characters, not 15 and a half
           Case{932, u"a" + kanji, 31, 16},
           Case{65001, std::u16string(29, u'x') + u"\U0001F600", 29, 29},  // no half surrogate pair
           Case{1252, std::u16string(30, u'x') + u"\U0001F600", 30, 30},
       }) {
    ScopedCodePages pages(1252, c.multibyte);
    LOGFONTA font = Parsed(u"0,0,0,0,0,0,0,0,0,0,0,0,0," + c.face);
    std::string face = Face(font);
    EXPECT_EQ(face.size(), c.bytes) << c.multibyte << " " << c.face.size();
    EXPECT_EQ(StringUtil().ToWide(face), c.face.substr(0, c.kept)) << c.multibyte << " " << c.face.size();
  }
}

TEST(LogFont, RoundTripsThroughItsText) {
  for (std::u16string text : {
           u"-16,0,0,0,400,0,0,0,0,3,2,1,34,Arial",
           u"-29,0,0,0,700,1,1,1,128,3,2,1,34,Comic Sans MS",
           u"12,5,900,-900,100,255,0,1,2,0,0,0,0,",
       }) {
    LOGFONTA font = Parsed(text);
    // Formatting gives the text back exactly and parsing it again gives the same bytes, including
    // an empty face name and a byte field at 255.
    EXPECT_EQ(FormatLogFont(font), text);
    LOGFONTA again = Parsed(FormatLogFont(font));
    EXPECT_EQ(std::memcmp(&font, &again, sizeof font), 0) << platform::WideToUtf8(text);
  }
  ScopedCodePages pages(1252, 932);
  EXPECT_EQ(FormatLogFont(Parsed(u"-16,0,0,0,400,0,0,0,128,3,2,1,49,ＭＳ ゴシック")),
            u"-16,0,0,0,400,0,0,0,128,3,2,1,49,ＭＳ ゴシック");
}

TEST(Units, SecondsToRefTimeTruncatesTowardZero) {
  struct Case {
    float seconds;
    LONGLONG units;
  };
  // Each second is 10,000,000 units: 1.5 gives 15,000,000 and 3600 gives 36,000,000,000; 1e30
  // seconds lies far outside the 64-bit range and, like NaN, gives INT64_MIN.
  for (auto c : {
           Case{1.5f, 15'000'000},
           Case{0.0f, 0},
           Case{-0.00000005f, 0},  // minus half a unit
           Case{0.1f, 1'000'000},  // 0.1f is a little above 0.1
           Case{-2.25f, -22'500'000},
           Case{3600.0f, 36'000'000'000},
           Case{0.7f, 6'999'999},  // 0.7f is a little below 0.7: truncated, not rounded
           Case{1e30f, INT64_MIN},
           Case{NAN, INT64_MIN},
       }) {
    EXPECT_EQ(SecondsToRefTime(c.seconds), c.units) << c.seconds;
  }
}

TEST(Units, DecibelsToPowerRatio) {
  struct Case {
    float decibels;
    double ratio;
  };
  // For instance -3 dB gives 10^-0.3, about 0.501187; the tolerance is relative, a millionth of
  // the expected ratio.
  for (auto c : {Case{0, 1}, Case{10, 10}, Case{-3, 0.501187}, Case{20, 100}, Case{-10, 0.1}, Case{3, 1.995262}}) {
    EXPECT_NEAR(DecibelToPowerRatio(c.decibels), c.ratio, c.ratio * 1e-6) << c.decibels;
  }
}

TEST(Units, SmpteSecondsAndFramesToSeconds) {
  struct Case {
    double smpte;
    double seconds;
  };
  // The digits after the point count frames: 6.22 is 6 + 22/30 = 6.7333; 2.3 reads as 30 frames, a
  // full second, giving 3; 1.005 is half a frame, 1 + 0.5/30.
  for (auto c : {
           Case{0, 0},
           Case{0.29, 0.966666666666},
           Case{2.3, 2.9999999999999},
           Case{6.22, 6.7333333333326},
           Case{2.15, 2.4999999999995},
           Case{-0.5, 0.6666666666665},
           Case{1.005, 1.0166666666665},  // further digits scale the same way
       }) {
    EXPECT_NEAR(SmpteToSeconds(c.smpte), c.seconds, 1e-9) << c.smpte;
  }
}
