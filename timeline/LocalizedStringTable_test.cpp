/*
 * Checks row choice by language, the language shared by all tables, CopyTo's ownership rules and
 * an allocation failure; the fixture restores the language after each test.
 */
#include "timeline/LocalizedStringTable.h"

#include <gtest/gtest.h>

#include "platform/base/fault.h"
#include "platform/com/oleauto.h"
#include "platform/win32/codepage.h"

namespace {

// 1036 appears twice so the tests can show that the earlier row is chosen.
constexpr LocalizedStringRow kNames[] = {
    {1031, "Spielplatz"}, {1033, "Playground"}, {1036, "Terrain de jeu"}, {1041, "遊び場"},
    {1042, "놀이터"},     {2052, "游乐场"},     {1036, "Aire de jeux"},   {0, ""},
};
// Lacks a 1033 row, so an unknown language falls through to the first row.
constexpr LocalizedStringRow kWithout1033[] = {{1031, "Spielplatz"}, {1036, "Terrain de jeu"}, {0, ""}};
// Only the terminator, so every lookup ends on it.
constexpr LocalizedStringRow kEmpty[] = {{0, ""}};

// Sets the module's language for one test and restores it.
class Language : public ::testing::Test {
 protected:
  ~Language() override { LocalizedStringTable::SetCurrentLangId(saved_); }

  // Converts a BSTR by its stored length, so a null BSTR reads as an empty string.
  static std::string Text(BSTR text) { return platform::WideToUtf8(std::u16string_view(text, SysStringLen(text))); }

 private:
  // Captured before the test body runs, so whatever language a test sets is undone by the
  // destructor.
  LONG saved_ = LocalizedStringTable::GetCurrentLangId();
};

}  // namespace

// Holds only because every test here restores the language when it ends.
TEST_F(Language, StartsAt1033) { EXPECT_EQ(LocalizedStringTable::GetCurrentLangId(), 1033); }

TEST_F(Language, ChoosesTheExactRowElse1033ElseTheFirst) {
  struct Case {
    const LocalizedStringRow* table;
    LONG language;
    std::string text;
    bool exact;
  };
  for (const auto& c : {
           Case{kNames, 1036, "Terrain de jeu", true},  // the earlier of two rows
           Case{kNames, 1031, "Spielplatz", true},
           Case{kNames, 1041, "遊び場", true},
           Case{kNames, 1042, "놀이터", true},
           Case{kNames, 2052, "游乐场", true},
           Case{kNames, 1049, "Playground", false},
           Case{kNames, 0x10411, "Playground", false},  // an id with a sort order is another language
           Case{kWithout1033, 1049, "Spielplatz", false},
           Case{kEmpty, 1033, "", false},
           Case{nullptr, 1033, "", false},
       }) {
    LocalizedStringTable::SetCurrentLangId(c.language);
    LocalizedStringTable table(c.table);
    // Starts non-empty so each case also checks that Get replaces the old text.
    BSTR text = SysAllocString(u"previous");
    EXPECT_EQ(table.Get(text), c.exact) << c.language;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Text(text), c.text) << c.language;
    SysFreeString(text);
  }
}

// Both tables answer in the same language, and a table switched by SetTable answers from its new
// rows at once.
TEST_F(Language, OneLanguageServesEveryTableOfTheModule) {
  LocalizedStringTable names(kNames);
  LocalizedStringTable others;
  others.SetTable(kWithout1033);
  BSTR text = nullptr;
  LocalizedStringTable::SetCurrentLangId(1031);
  EXPECT_TRUE(names.Get(text));
  EXPECT_EQ(Text(text), "Spielplatz");
  EXPECT_TRUE(others.Get(text));
  EXPECT_EQ(Text(text), "Spielplatz");

  LocalizedStringTable::SetCurrentLangId(1036);
  EXPECT_TRUE(names.Get(text));
  EXPECT_EQ(Text(text), "Terrain de jeu");
  others.SetTable(kNames);
  EXPECT_TRUE(others.Get(text));
  EXPECT_EQ(Text(text), "Terrain de jeu");
  SysFreeString(text);
}

TEST_F(Language, CopyToHandsOutAFreshText) {
  LocalizedStringTable::SetCurrentLangId(1041);
  LocalizedStringTable table(kNames);
  BSTR held = SysAllocString(u"kept by the caller");
  // `out` starts as the caller's string: CopyTo overwrites the pointer without freeing it, so
  // `held` must still be intact and is freed at the end.
  BSTR out = held;
  EXPECT_TRUE(table.CopyTo(&out));
  EXPECT_NE(out, held);
  EXPECT_EQ(Text(out), "遊び場");
  EXPECT_EQ(Text(held), "kept by the caller");  // not freed

  LocalizedStringTable::SetCurrentLangId(1049);
  BSTR fallback = nullptr;
  // An inexact match still hands out the 1033 text but reports false.
  EXPECT_FALSE(table.CopyTo(&fallback));
  EXPECT_EQ(Text(fallback), "Playground");

  EXPECT_FALSE(table.CopyTo(nullptr));
  SysFreeString(out);
  SysFreeString(held);
  SysFreeString(fallback);
}

TEST_F(Language, AFailedAllocationGivesAnEmptyText) {
  platform::fault::Scope faults;
  LocalizedStringTable table(kNames);
  BSTR text = SysAllocString(u"previous");
  platform::fault::FailNext("SysAllocString", 0);
  // The current language still has its row, so Get answers true even though the allocation failed
  // and left the text empty.
  EXPECT_TRUE(table.Get(text));
  EXPECT_EQ(SysStringLen(text), 0u);
  SysFreeString(text);
}
