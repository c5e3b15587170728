/*
 * Checks that keyframe values land in per-type lists in property order, and that each type code
 * takes its own kinds of value while unknown codes take none. Also checks that wrong counts or
 * kinds throw without storing anything, and that copies keep both their strings and the seconds
 * flag.
 */
#include "timeline/ParamKeyframes.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/ScopedCodePages.h"

namespace {

// Turns the BSTR list into plain UTF-16 strings so it can be compared with EXPECT_EQ.
std::vector<std::u16string> Texts(const std::vector<CComBSTR>& strings) {
  std::vector<std::u16string> texts;
  for (const CComBSTR& s : strings) texts.emplace_back(s.View());
  return texts;
}

TEST(ParamKeyframes, KeepsEachKeyframesValuesPerTypeInPropertyOrder) {
  ParamKeyframes block({{"Scale", ParamKeyframes::kFloat}, {"Caption", ParamKeyframes::kString}});
  block.AddJumpKeyframe(0, {0.5f, "first"});
  // The integer 2 on the float property exercises the LONG-to-float path. The explicit std::string
  // uses the string constructor rather than the const char* one.
  block.AddInterpolatedKeyframe(1, {2, std::string("second")});

  EXPECT_EQ(block.Names(), (std::vector<std::string>{"Scale", "Caption"}));
  EXPECT_EQ(block.Codes(), (std::vector<char>{'f', 's'}));
  EXPECT_FALSE(block.TimesInSeconds());
  ASSERT_EQ(block.Keyframes().size(), 2u);
  const auto& first = block.Keyframes()[0];
  const auto& second = block.Keyframes()[1];
  EXPECT_EQ(first.time, 0.0f);
  EXPECT_EQ(first.interpolate, 0);
  EXPECT_EQ(first.floats, std::vector<float>{0.5f});
  EXPECT_EQ(Texts(first.strings), std::vector<std::u16string>{u"first"});
  EXPECT_EQ(second.time, 1.0f);
  EXPECT_EQ(second.interpolate, 1);
  EXPECT_EQ(second.floats, std::vector<float>{2.0f});
  EXPECT_EQ(Texts(second.strings), std::vector<std::u16string>{u"second"});
  EXPECT_TRUE(second.ints.empty());
  EXPECT_TRUE(second.doubles.empty());
}

TEST(ParamKeyframes, EveryTypeTakesItsOwnKindAndUnknownCodesTakeNothing) {
  // Two different code pages are set so that the non-ASCII narrow byte shows which page the
  // conversion uses.
  testing_support::ScopedCodePages pages(1252, 932);
  // 'x' is not a known code, so six properties take five values: 7→I, 1.5→D, narrow→N, wide→W,
  // 3→F.
  ParamKeyframes block({{"I", 'l'}, {"Unused", 'x'}, {"D", 'd'}, {"N", 's'}, {"W", 'S'}, {"F", 'f'}});
  block.AddJumpKeyframe(0.25f, {7, 1.5, "caf\xE9", u"\u65E5\u672C", 3});
  const auto& k = block.Keyframes().at(0);
  EXPECT_EQ(k.ints, std::vector<LONG>{7});
  EXPECT_EQ(k.doubles, std::vector<double>{1.5});
  EXPECT_EQ(k.floats, std::vector<float>{3.0f});
  // Narrow text comes from the ANSI code page, not the multibyte one.
  EXPECT_EQ(Texts(k.strings), (std::vector<std::u16string>{u"caf\u00E9", u"\u65E5\u672C"}));

  // With a single type for all names, both properties are 'd', and the integer 1 is accepted as
  // 1.0.
  ParamKeyframes same('d', {"A", "B"});
  same.AddJumpKeyframe(0, {1, 2.5});
  EXPECT_EQ(same.Codes(), (std::vector<char>{'d', 'd'}));
  EXPECT_EQ(same.Keyframes().at(0).doubles, (std::vector<double>{1, 2.5}));
}

TEST(ParamKeyframes, ValuesThatDoNotMatchThePropertiesAreRefused) {
  ParamKeyframes block({{"I", 'l'}, {"S", 's'}});
  for (const std::vector<ParamKeyframes::Value>& values :
       std::vector<std::vector<ParamKeyframes::Value>>{{1}, {1, "a", "b"}, {1.5, "a"}, {1, u"wide"}, {"a", 1}}) {
    EXPECT_THROW(block.AddJumpKeyframe(0, values), std::invalid_argument);
  }
  // None of the failed adds leaves a partial keyframe behind.
  EXPECT_TRUE(block.Keyframes().empty());
}

TEST(ParamKeyframes, CopiesOwnTheirStrings) {
  // The original and the assigned block are destroyed when the lambda returns, so the checks pass
  // only if the copy owns its own BSTRs.
  auto copy = [] {
    ParamKeyframes original('S', {"Text"});
    original.SetTimesInSeconds(true);
    original.AddJumpKeyframe(0, {u"kept"});
    // This block starts with no properties, so the assignment must replace all of its state,
    // including the seconds flag.
    ParamKeyframes assigned('l', {});
    assigned = original;
    return ParamKeyframes(assigned);
  }();
  EXPECT_TRUE(copy.TimesInSeconds());
  EXPECT_EQ(Texts(copy.Keyframes().at(0).strings), std::vector<std::u16string>{u"kept"});
}

}  // namespace
