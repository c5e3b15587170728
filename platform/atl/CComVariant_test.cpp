// CComVariant: the value constructors, deep copies and conversion in place.
#include "platform/atl/CComVariant.h"

#include <gtest/gtest.h>

#include <utility>

using ATL::CComBSTR;
using ATL::CComVariant;

namespace {

// The default CComVariant is VT_EMPTY; each value constructor picks the VARTYPE from its
// argument's C++ type.
TEST(CComVariant, ValueConstructorsSetTypeAndValue) {
  EXPECT_EQ(CComVariant().vt, VT_EMPTY);
  // The narrow literal is also stored as a BSTR, which is why it is compared below against the
  // wide u"n".
  CComVariant i(42), f(1.5f), d(2.25), yes(true), no(false), wide(u"w"), narrow("n");
  EXPECT_EQ(i.vt, VT_I4);
  EXPECT_EQ(i.lVal, 42);
  EXPECT_EQ(f.vt, VT_R4);
  EXPECT_EQ(f.fltVal, 1.5f);
  EXPECT_EQ(d.vt, VT_R8);
  EXPECT_EQ(d.dblVal, 2.25);
  EXPECT_EQ(yes.vt, VT_BOOL);
  EXPECT_EQ(yes.boolVal, VARIANT_TRUE);
  EXPECT_EQ(no.boolVal, VARIANT_FALSE);
  EXPECT_EQ(wide.vt, VT_BSTR);
  EXPECT_EQ(CComBSTR(wide.bstrVal), u"w");
  EXPECT_EQ(narrow.vt, VT_BSTR);
  EXPECT_EQ(CComBSTR(narrow.bstrVal), u"n");
}

TEST(CComVariant, CopiesOwnTheirOwnText) {
  CComVariant original(u"text");
  CComVariant copy(original);
  // Different pointers show that the copy allocated its own BSTR, so clearing the original leaves
  // the copy readable.
  EXPECT_NE(copy.bstrVal, original.bstrVal);
  original.Clear();
  EXPECT_EQ(original.vt, VT_EMPTY);
  EXPECT_EQ(CComBSTR(copy.bstrVal), u"text");

  // Moving hands the BSTR over and leaves the source VT_EMPTY, so only `moved` will free it.
  CComVariant moved(std::move(copy));
  EXPECT_EQ(copy.vt, VT_EMPTY);
  EXPECT_EQ(moved.vt, VT_BSTR);

  CComVariant assigned(1);
  // Assigning over an I4 deep-copies the text in the same way as copy construction.
  assigned = moved;
  EXPECT_NE(assigned.bstrVal, moved.bstrVal);
}

TEST(CComVariant, ChangeTypeConvertsInPlaceOrKeepsTheValue) {
  CComVariant v(u"12");
  EXPECT_EQ(v.ChangeType(VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 12);

  CComVariant text(u"twelve");
  // "twelve" cannot be parsed as a number; the failed ChangeType leaves the BSTR value in place.
  EXPECT_EQ(text.ChangeType(VT_R8), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(text.vt, VT_BSTR) << "a failed conversion leaves the value";

  CComVariant target;
  // The two-argument form reads from `v` (now the I4 12) and writes 12.0f into `target`, leaving
  // `v` as it is.
  EXPECT_EQ(target.ChangeType(VT_R4, &v), S_OK);
  EXPECT_EQ(target.fltVal, 12.0f);
}

TEST(CComVariant, AttachAndDetachMoveTheValue) {
  VARIANT raw;
  VariantInit(&raw);
  raw.vt = VT_BSTR;
  raw.bstrVal = SysAllocString(u"raw");
  CComVariant owner;
  // Attach takes over raw's string and empties raw. Detach gives the string back, so the final
  // VariantClear is what frees it.
  EXPECT_EQ(owner.Attach(&raw), S_OK);
  EXPECT_EQ(raw.vt, VT_EMPTY);
  EXPECT_EQ(owner.Detach(&raw), S_OK);
  EXPECT_EQ(owner.vt, VT_EMPTY);
  EXPECT_EQ(raw.vt, VT_BSTR);
  VariantClear(&raw);
}

}  // namespace
