/*
 * Checks that ParseGuid takes braced text in either case and rejects other text, leaving its
 * output zeroed. Also checks that GuidToString always prints upper case, and compares the
 * hand-rolled formatter with snprintf on both string widths.
 */
#include "platform/base/guid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

TEST(Guid, ParsesEitherCaseAndPrintsUpperCase) {
  struct Case {
    const char* text;
    bool ok;
    const char* printed;
  };
  // These fail in turn for missing braces (36 characters, not 38), the non-hex 'G' and an '_'
  // where a '-' must be.
  for (auto c : {Case{"{A7A9F00D-472C-49B3-A808-552E9A2B11AE}", true, "{A7A9F00D-472C-49B3-A808-552E9A2B11AE}"},
                 Case{"{fd8abb6d-b549-4a66-94a9-3c360cd70490}", true, "{FD8ABB6D-B549-4A66-94A9-3C360CD70490}"},
                 Case{"A7A9F00D-472C-49B3-A808-552E9A2B11AE", false, ""},
                 Case{"{A7A9F00D-472C-49B3-A808-552E9A2B11AG}", false, ""},
                 Case{"{A7A9F00D_472C-49B3-A808-552E9A2B11AE}", false, ""}}) {
    GUID g{};
    EXPECT_EQ(platform::ParseGuid(std::string_view(c.text), g), c.ok) << c.text;
    if (c.ok)
      EXPECT_EQ(platform::GuidToString(g), c.printed);
    else
      EXPECT_EQ(g, GUID_NULL) << c.text;
  }
  constexpr GUID k = platform::Guid("{0002E005-0000-0000-C000-000000000046}");
  // Evaluated at compile time: Data4[0] is the first two digits of "C000", and Data4[7] is the
  // last two of "000000000046".
  static_assert(k.Data1 == 0x0002E005 && k.Data4[0] == 0xC0 && k.Data4[7] == 0x46);
}

// The digit-by-digit formatter against the C library's "%X" formatting, for
// the extremes of every field and random ids.
TEST(Guid, TextMatchesPrintfFormattingNarrowAndWide) {
  const auto printed = [](const GUID& g) {
    char buf[40];
    // Zero padding to the field widths gives the same 38 characters the formatter writes.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return std::string(buf);
  };
  // All zeros, all ones, and values with a lone nibble at one end of a field, so a reversed digit
  // order or a lost leading zero shows up.
  std::vector<GUID> ids = {GUID_NULL, GUID{0xFFFFFFFF, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255, 255, 255}},
                           GUID{0x0000000F, 0x000F, 0xF000, {0x0F, 0xF0, 1, 0x10, 0xA, 0xB, 0xC, 0xD}}};
  // A fixed seed keeps the 1000 random ids the same on every run.
  std::mt19937_64 random(7);
  for (int i = 0; i < 1000; ++i) {
    GUID g{};
    g.Data1 = static_cast<std::uint32_t>(random());
    g.Data2 = static_cast<std::uint16_t>(random());
    g.Data3 = static_cast<std::uint16_t>(random());
    for (auto& byte : g.Data4) byte = static_cast<std::uint8_t>(random());
    ids.push_back(g);
  }
  for (const GUID& g : ids) {
    const std::string expected = printed(g);
    ASSERT_EQ(platform::GuidToString(g), expected);
    // Every printed character is ASCII, so the expected wide text is the narrow text widened
    // character by character.
    ASSERT_EQ(platform::GuidToWide(g), std::u16string(expected.begin(), expected.end()));
  }
}
