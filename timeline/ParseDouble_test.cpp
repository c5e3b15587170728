/*
 * Checks ParseDouble against a table of texts and their expected values, and checks the 255-byte
 * cut and the end at a zero unit.
 */
#include "timeline/ParseDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(ParseDouble, ReadsTheLeadingNumberAsTheWindowsRuntimeDoes) {
  struct Case {
    std::u16string text;
    double want;
  };
  // An exponent letter without digits is dropped, so "2e-" is 2. A no-break space (U+00A0) is not
  // white space: it ends "4" after the digit but blocks the number when it comes first. "d" and
  // "D" work as exponent letters.
  const Case cases[] = {
      {u"1.5", 1.5},          {u" 2", 2},           {u"\t\r\n-3.25px", -3.25}, {u"+7", 7},
      {u"1e3", 1000},         {u"1E+2", 100},       {u"25e-1", 2.5},           {u"2e", 2},
      {u"2e-", 2},            {u".5", 0.5},         {u"5.", 5},                {u"1.2.3", 1.2},
      {u"", 0},               {u"-", 0},            {u"#", 0},                 {u"#zz", 0},
      {u".", 0},              {u"-.e5", 0},         {u"nan", 0},               {u"inf", 0},
      {u"-infinity", 0},      {u"0x10", 0},         {u"1e999", kInfinity},     {u"-1e999", -kInfinity},
      {u"1e-999", 0},         {u"4\u00A0", 4},      {u"\u00A05", 0},           {u"3\u65E5", 3},
      {u"1d3", 1000},         {u"2.5D-1", 0.25},    {u"4d+1", 40},             {u"7d", 7},
      {u"7D-", 7},            {u"d3", 0},           {u"1d999", kInfinity},     {u"3dB", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDouble(c.text), c.want) << std::string(c.text.begin(), c.text.end());
}

TEST(ParseDouble, ReadsAtMost255Bytes) {
  // 300 digits: only the first 255 count.
  EXPECT_EQ(ParseDouble(u"1" + std::u16string(299, u'0')), 1e254);
  // The number straddles the cut: what is left of it counts.
  EXPECT_EQ(ParseDouble(std::u16string(253, u' ') + u"1234"), 12);
  // 255 spaces fill the whole kept prefix, so the digit falls beyond it and the result is 0.
  EXPECT_EQ(ParseDouble(std::u16string(255, u' ') + u"1"), 0);
  // A zero unit ends the text.
  EXPECT_EQ(ParseDouble(std::u16string(u"1\0" u"2", 3)), 1);
}

}  // namespace
