// CComBSTR: ownership of its BSTR, text in both widths, appending.
#include "platform/atl/CComBSTR.h"

#include <gtest/gtest.h>

#include <utility>

using ATL::CComBSTR;

namespace {

TEST(CComBSTR, FromNarrowAndWideText) {
  EXPECT_EQ(CComBSTR("Kids2"), u"Kids2");
  EXPECT_EQ(CComBSTR(u"Kids2"), u"Kids2");
  EXPECT_EQ(CComBSTR("caf\xe9"), u"caf\u00e9") << "narrow text is in the ANSI code page (1252)";
  EXPECT_EQ(CComBSTR(3, u"abcdef"), u"abc");
  // The string_view constructor keeps the embedded NUL, so the length is 3; the LPCOLESTR
  // constructor would stop after one unit.
  EXPECT_EQ(CComBSTR(std::u16string_view(u"a\0b", 3)).Length(), 3u);
  EXPECT_EQ(CComBSTR(static_cast<LPCOLESTR>(nullptr)).m_str, nullptr);
  EXPECT_NE(CComBSTR(u"").m_str, nullptr) << "empty text is an empty string, not NULL";
  EXPECT_EQ(CComBSTR(u""), CComBSTR()) << "but compares equal to NULL, as BSTRs do";
}

TEST(CComBSTR, CopiesAreIndependentAndKeepEmbeddedNuls) {
  CComBSTR original(std::u16string_view(u"x\0y", 3));
  CComBSTR copy(original);
  // Different pointers show that the copy allocated its own string.
  EXPECT_NE(copy.m_str, original.m_str);
  EXPECT_EQ(copy.Length(), 3u);
  EXPECT_EQ(copy, original);

  BSTR out = nullptr;
  EXPECT_EQ(original.CopyTo(&out), S_OK);
  EXPECT_EQ(SysStringLen(out), 3u);
  SysFreeString(out);
  EXPECT_EQ(original.CopyTo(nullptr), E_POINTER);

  CComBSTR moved(std::move(copy));
  // The moved-from string is left null, so its destructor frees nothing.
  EXPECT_EQ(copy.m_str, nullptr);
  EXPECT_EQ(moved.Length(), 3u);
}

TEST(CComBSTR, AttachDetachAndEmpty) {
  CComBSTR text;
  text.Attach(SysAllocString(u"owned"));
  EXPECT_EQ(text.Length(), 5u);
  BSTR detached = text.Detach();
  EXPECT_EQ(text.m_str, nullptr);
  EXPECT_EQ(SysStringLen(detached), 5u);
  *&text = detached;  // out-parameter use: the string takes what the callee wrote
  EXPECT_EQ(text, u"owned");
  text.Empty();
  EXPECT_EQ(text.m_str, nullptr);
}

TEST(CComBSTR, AppendsEveryKindOfText) {
  CComBSTR text;
  EXPECT_EQ(text.Append(u"Play"), S_OK);
  EXPECT_EQ(text.Append("set"), S_OK);
  EXPECT_EQ(text.Append(u'2'), S_OK);
  EXPECT_EQ(text.Append(CComBSTR(u".Kids2")), S_OK);
  // Only the first 4 units, "Text", are appended.
  EXPECT_EQ(text.Append(u"Text.1", 4), S_OK);
  text += u"!";
  EXPECT_EQ(text, u"Playset2.Kids2Text!");
  EXPECT_EQ(text.Append(static_cast<LPCOLESTR>(nullptr)), S_OK);
  // Play, set, 2, .Kids2, Text and ! are 4 + 3 + 1 + 6 + 4 + 1 = 19 units, and appending null
  // changed nothing.
  EXPECT_EQ(text.Length(), 19u);
}

}  // namespace
