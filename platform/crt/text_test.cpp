/*
 * Tests the C-locale text functions on their edge cases. Output buffers start filled with 'x' so
 * each check can see which units were written and whether a terminator was, and errno is cleared
 * before each call so only the call's own error shows.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

#include "platform/win32/codepage.h"

TEST(CLocaleText, MbstowcsWidensEveryByte) {
  WCHAR wide[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
  EXPECT_EQ(mbstowcs(wide, "a\xFF\x80", 6), 3u);
  // Four units are compared so the terminator after the three widened bytes is checked too.
  EXPECT_EQ(std::u16string_view(wide, 4), std::u16string_view(u"a\u00FF\u0080\0", 4));

  // The count limits what is written; the terminator only when there is room.
  std::fill(std::begin(wide), std::end(wide), u'x');
  EXPECT_EQ(mbstowcs(wide, "abcd", 2), 2u);
  // With count 2 only "ab" is written and no terminator, so the third unit is still x.
  EXPECT_EQ(std::u16string_view(wide, 3), u"abx");
  // A null destination returns the full length, 4, whatever the count.
  EXPECT_EQ(mbstowcs(static_cast<WCHAR*>(nullptr), "abcd", 0), 4u);
  errno = 0;
  EXPECT_EQ(mbstowcs(wide, nullptr, 6), static_cast<std::size_t>(-1));
  EXPECT_EQ(errno, EINVAL);
}

TEST(CLocaleText, WcstombsFailsAboveByteRange) {
  char narrow[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(wcstombs(narrow, u"a\u00FF", 6), 2u);
  EXPECT_EQ(std::string_view(narrow, 3), std::string_view("a\xFF\0", 3));

  struct Case {
    std::u16string_view text;
    std::size_t count;
    std::size_t result;
  };
  for (auto c : {Case{u"a\u0100", 6, static_cast<std::size_t>(-1)},
                 Case{u"\u20AC", 6, static_cast<std::size_t>(-1)},
                 Case{u"ab\u0100", 2, 2},  // units past the room are not looked at
                 Case{u"abcd", 3, 3}}) {
    std::u16string text(c.text);
    errno = 0;
    EXPECT_EQ(wcstombs(narrow, text.c_str(), c.count), c.result);
    // Successful calls must leave errno untouched.
    EXPECT_EQ(errno, c.result == static_cast<std::size_t>(-1) ? EILSEQ : 0);
  }
  EXPECT_EQ(wcstombs(static_cast<char*>(nullptr), u"abc", 0), 3u);
  // Without a destination the whole text is scanned, so the unit above 0xFF fails even with count
  // 0.
  EXPECT_EQ(wcstombs(static_cast<char*>(nullptr), u"ab\u0100", 0), static_cast<std::size_t>(-1));
}

TEST(CLocaleText, PercentSConversions) {
  EXPECT_EQ(platform::CLocaleWiden("C:\\x\xE9\xFF"), u"C:\\x\u00E9\u00FF");
  EXPECT_EQ(platform::CLocaleNarrow(u"a\u00E9\u00FF"), "a\xE9\xFF");
  EXPECT_EQ(platform::CLocaleNarrow(u"a\u0100"), std::nullopt);
  // Embedded nulls pass through, the length coming from the view rather than a terminator.
  EXPECT_EQ(platform::CLocaleNarrow(std::u16string_view(u"a\0b", 3)), std::string("a\0b", 3));
}

TEST(CLocaleText, WtolReadsLeadingDecimalNumber) {
  struct Case {
    const WCHAR* text;
    LONG value;
    bool overflow;
  };
  // A sign followed by anything but a digit, or any space other than the C ones, reads as 0
  // without error; values just past either end clamp and set ERANGE.
  for (auto c : {Case{u"-16", -16, false}, Case{u"  \t\n+400,0", 400, false}, Case{u"34Arial", 34, false},
                 Case{u"", 0, false}, Case{u"Arial", 0, false}, Case{u"- 5", 0, false}, Case{u"\u00A012", 0, false},
                 Case{u"\uFF11", 0, false},  // full-width digits are not digits here
                 Case{u"2147483647", INT32_MAX, false}, Case{u"-2147483648", INT32_MIN, false},
                 Case{u"2147483648", INT32_MAX, true}, Case{u"-2147483649", INT32_MIN, true},
                 Case{u"99999999999999999999", INT32_MAX, true}}) {
    errno = 0;
    EXPECT_EQ(_wtol(c.text), c.value) << testing::PrintToString(std::u16string(c.text));
    EXPECT_EQ(errno, c.overflow ? ERANGE : 0);
  }
}
