#include "platform/base/guid.h"

#include <gtest/gtest.h>

TEST(Guid, ParsesEitherCaseAndPrintsUpperCase) {
  struct Case {
    const char* text;
    bool ok;
    const char* printed;
  };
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
  static_assert(k.Data1 == 0x0002E005 && k.Data4[0] == 0xC0 && k.Data4[7] == 0x46);
}
