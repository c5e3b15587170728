/*
 * Tests the BSTR allocators, VariantClear, VariantCopy and VariantChangeType by checking what each
 * one returns and how memory and reference counts look afterwards. The helpers each serve a role:
 * Bstr frees texts automatically, and PrefixOf reads a BSTR's hidden byte-length prefix. Variant
 * clears itself on destruction and expects that clear to succeed. Describe turns a variant into
 * "TYPE:value" so one string comparison checks both type and value. CountedObject exposes its
 * reference count so tests can see variants add and release references. Allocation failures are
 * forced through platform::fault, always inside a fault::Scope created before any Inject or
 * FailNext call.
 */
#include "platform/com/oleauto.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/base/fault.h"
#include "platform/win32/codepage.h"

namespace {

// Deleter that lets std::unique_ptr own a BSTR, so test texts are freed on every exit path,
// including failed assertions.
struct BstrFree {
  void operator()(OLECHAR* s) const { SysFreeString(s); }
};
using Bstr = std::unique_ptr<OLECHAR, BstrFree>;

// The byte length sits in the 4 bytes just before the first text unit. memcpy reads it without
// alignment or aliasing trouble. s must be a non-null BSTR from the Sys* allocators.
std::uint32_t PrefixOf(BSTR s) {
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const char*>(s) - 4, 4);
  return bytes;
}

// Builds the text from SysStringLen rather than the terminator, so embedded NULs are kept, as the
// "a\0b" checks need.
std::u16string TextOf(BSTR s) { return std::u16string(s, SysStringLen(s)); }

// Owns a VARIANT for a test.
struct Variant : VARIANT {
  Variant() { VariantInit(this); }
  // Every test must leave its variants in a clearable state. A test that stores an invalid vt such
  // as 15 resets it before the variant goes out of scope, or this expectation fails.
  ~Variant() { EXPECT_EQ(VariantClear(this), S_OK); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

// Overwrites vt and bstrVal without freeing what was there, so it is only called on a freshly
// initialised Variant.
void SetText(VARIANT& v, std::u16string_view text) {
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// The shortest text that reads back as the same float.
std::string Shortest(float value) {
  char text[32];
  // std::to_chars with no format writes the shortest text that reads back as the same float, e.g.
  // "1.5" or "3.4028235e+38". This keeps R4 expectations independent of printf precision.
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A variant as "TYPE:value", so a table can say what a conversion gives.
std::string Describe(const VARIANT& v) {
  // Types without a case print as "vt N", so an unexpected result type shows up in the failure
  // message instead of matching by accident.
  switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_I1: return "I1:" + std::to_string(v.cVal);
    case VT_UI1: return "UI1:" + std::to_string(v.bVal);
    case VT_I2: return "I2:" + std::to_string(v.iVal);
    case VT_UI2: return "UI2:" + std::to_string(v.uiVal);
    case VT_I4: return "I4:" + std::to_string(v.lVal);
    case VT_INT: return "INT:" + std::to_string(v.intVal);
    case VT_UI4: return "UI4:" + std::to_string(v.ulVal);
    case VT_I8: return "I8:" + std::to_string(v.llVal);
    case VT_UI8: return "UI8:" + std::to_string(v.ullVal);
    case VT_R4: return "R4:" + Shortest(v.fltVal);
    case VT_R8: return "R8:" + testing::PrintToString(v.dblVal);
    case VT_BOOL: return "BOOL:" + std::to_string(v.boolVal);
    case VT_BSTR: return "BSTR:" + platform::WideToUtf8(TextOf(v.bstrVal));
    default: return "vt " + std::to_string(v.vt);
  }
}

// Counts references, to see variants take and give them back.
struct CountedObject : IDispatch {
  // Starts at 1 for the test's own reference. Release never deletes, because the object lives on
  // the stack, so tests can compare refs against exact counts.
  ULONG refs = 1;
  // When false, QueryInterface refuses IID_IDispatch, which lets a test force the VT_UNKNOWN to
  // VT_DISPATCH conversion to fail.
  bool dispatch = true;
  // Follows the COM rules for QueryInterface: AddRef on success, and a null *ppv with
  // E_NOINTERFACE on failure.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || (dispatch && riid == IID_IDispatch)) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  // Only reference counting and QueryInterface are exercised, so the dispatch methods just report
  // E_NOTIMPL.
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
};

}  // namespace

TEST(Bstr, CarriesByteLengthPrefixAndTerminator) {
  Bstr s(SysAllocString(u"abc"));
  ASSERT_NE(s, nullptr);
  // "abc" is 3 units, so the byte length and prefix are 6. The terminator sits at index 3, just
  // past the counted text.
  EXPECT_EQ(SysStringLen(s.get()), 3u);
  EXPECT_EQ(SysStringByteLen(s.get()), 6u);
  EXPECT_EQ(PrefixOf(s.get()), 6u);
  EXPECT_EQ(s.get()[3], u'\0');
  EXPECT_EQ(WideLength(s.get()), 3u);

  // An empty text still gets a real, non-null allocation with prefix 0 and a terminator, unlike
  // SysAllocString(nullptr) below.
  Bstr empty(SysAllocString(u""));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(PrefixOf(empty.get()), 0u);
  EXPECT_EQ(empty.get()[0], u'\0');
}

TEST(Bstr, NullCountsAsEmpty) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  EXPECT_EQ(WideLength(nullptr), 0u);
  // Passes as long as freeing NULL is a no-op and does not crash.
  SysFreeString(nullptr);
}

TEST(Bstr, LengthsKeepEmbeddedNulsAndZeroFill) {
  Bstr withNul(SysAllocStringLen(u"a\0b", 3));
  EXPECT_EQ(TextOf(withNul.get()), std::u16string_view(u"a\0b", 3));
  // SysStringLen counts all 3 units, but WideLength stops at the first NUL and gives 1.
  EXPECT_EQ(WideLength(withNul.get()), 1u);

  // A NULL source with length 4 gives four zero units, and index 4 still holds the terminator.
  Bstr blank(SysAllocStringLen(nullptr, 4));
  EXPECT_EQ(TextOf(blank.get()), std::u16string(4, u'\0'));
  EXPECT_EQ(blank.get()[4], u'\0');

  // An odd byte length: half a unit of text, still terminated.
  Bstr bytes(SysAllocStringByteLen("xyz", 3));
  EXPECT_EQ(SysStringByteLen(bytes.get()), 3u);
  // 3 bytes hold one whole 2-byte unit, so the unit count rounds down to 1. The memcmp checks that
  // two zero bytes follow "xyz".
  EXPECT_EQ(SysStringLen(bytes.get()), 1u);
  EXPECT_EQ(std::memcmp(bytes.get(), "xyz\0\0", 5), 0);

  // UINT max units would need more bytes than the 32-bit prefix can record, so the allocation
  // returns NULL instead of wrapping.
  EXPECT_EQ(SysAllocStringLen(u"", std::numeric_limits<UINT>::max()), nullptr);
}

TEST(Bstr, ReallocationReplacesTheTextAndMayReadFromIt) {
  BSTR s = SysAllocString(u"hello world");
  // The source points into the buffer being replaced: s + 6 is "world" inside "hello world". The
  // reallocation must copy before it frees the old text. The next call takes s + 2 of "world",
  // giving "rld".
  ASSERT_TRUE(SysReAllocStringLen(&s, s + 6, 5));
  EXPECT_EQ(TextOf(s), u"world");
  ASSERT_TRUE(SysReAllocString(&s, s + 2));
  EXPECT_EQ(TextOf(s), u"rld");
  // A NULL source gives a non-null empty text, unlike SysAllocString(nullptr).
  ASSERT_TRUE(SysReAllocString(&s, nullptr));
  EXPECT_EQ(TextOf(s), u"");
  EXPECT_NE(s, nullptr);
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
  SysFreeString(s);
}

TEST(Bstr, InjectedFaultsFailEveryAllocation) {
  platform::fault::Scope scope;
  // The expectations show the first three allocations failing and the fourth succeeding. All three
  // allocator functions count against the single "SysAllocString" entry.
  platform::fault::Inject({"SysAllocString", E_OUTOFMEMORY, 0, 3, ""});
  EXPECT_EQ(SysAllocString(u"a"), nullptr);
  EXPECT_EQ(SysAllocStringLen(u"a", 1), nullptr);
  EXPECT_EQ(SysAllocStringByteLen("a", 1), nullptr);
  Bstr ok(SysAllocString(u"a"));
  EXPECT_NE(ok, nullptr);

  // A failed reallocation keeps the old text.
  BSTR s = SysAllocString(u"old");
  // Fails only the next allocation. SysReAllocString then returns FALSE and s still points at
  // "old".
  platform::fault::FailNext("SysAllocString", E_OUTOFMEMORY);
  EXPECT_FALSE(SysReAllocString(&s, u"new"));
  EXPECT_EQ(TextOf(s), u"old");
  SysFreeString(s);
}

TEST(Variant, ClearFreesWhatTheVariantOwns) {
  CountedObject object;
  {
    Variant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = &object;
    // refs goes from 1 to 2 for the variant's reference. The Variant destructor's clear must
    // release it, which brings refs back to 1.
    object.AddRef();
  }
  EXPECT_EQ(object.refs, 1u);

  Variant v;
  SetText(v, u"owned");  // freed by the clear; the leak checker sees otherwise
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);

  // 15 is not a VARTYPE, so the clear reports DISP_E_BADVARTYPE. vt is reset so the destructor's
  // clear succeeds.
  v.vt = 15;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  v.vt = VT_EMPTY;
}

TEST(Variant, CopyIsDeep) {
  Variant src, dst;
  SetText(src, std::u16string_view(u"x\0y", 3));
  SetText(dst, u"replaced");
  // dst already owns "replaced", so VariantCopy must clear it before taking a fresh copy of src.
  ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
  EXPECT_EQ(dst.vt, VT_BSTR);
  EXPECT_NE(dst.bstrVal, src.bstrVal);
  EXPECT_EQ(TextOf(dst.bstrVal), std::u16string_view(u"x\0y", 3));
  // Copying a variant onto itself must not free the source text before reading it.
  EXPECT_EQ(VariantCopy(&src, &src), S_OK);

  CountedObject object;
  Variant unk;
  unk.vt = VT_UNKNOWN;
  unk.punkVal = &object;
  object.AddRef();
  ASSERT_EQ(VariantCopy(&dst, &unk), S_OK);
  // The count is 1 for the object, 1 held by unk and 1 added by the copy, giving 3. Clearing dst
  // releases one, leaving 2.
  EXPECT_EQ(object.refs, 3u);
  EXPECT_EQ(VariantClear(&dst), S_OK);
  EXPECT_EQ(object.refs, 2u);

  platform::fault::Scope scope;
  platform::fault::FailNext("SysAllocString", E_OUTOFMEMORY);
  // dst is empty after the clear above, and the forced allocation failure must leave it VT_EMPTY.
  // The last line then releases unk's reference before object goes away.
  EXPECT_EQ(VariantCopy(&dst, &src), E_OUTOFMEMORY);
  EXPECT_EQ(dst.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&unk), S_OK);
}

TEST(VariantChangeType, ConvertsAsOleAutomation) {
  // number feeds the numeric types and text only VT_BSTR. Unused fields keep their defaults.
  struct Source {
    VARTYPE vt;
    double number = 0;
    std::u16string_view text = {};
  };
  struct Case {
    Source src;
    VARTYPE vt;
    HRESULT hr;
    const char* want = "";  // the converted variant, when hr is S_OK
    USHORT flags = 0;
  };
  // Worked examples from the table. 2147483647.5 rounds to even, giving 2147483648, which is past
  // LONG's maximum and so overflows. -2147483648.5 rounds to -2147483648 and fits. 16777217 lies
  // halfway between two floats and goes to the even one, 16777216. The tiny extra fraction pushes
  // it up to 16777218 instead. "2.50000000000000000001" gives 3 because the exact decimal is above
  // one half, where reading it as a double first would give 2.5 and then 2.
  const Case cases[] = {
      // Numbers made integral round half to even.
      {{VT_R8, 2.5}, VT_I4, S_OK, "I4:2"},
      {{VT_R8, 3.5}, VT_I4, S_OK, "I4:4"},
      {{VT_R8, -2.5}, VT_I4, S_OK, "I4:-2"},
      {{VT_R8, -3.5}, VT_I4, S_OK, "I4:-4"},
      {{VT_R8, 2.4999}, VT_I2, S_OK, "I2:2"},
      {{VT_R4, 1.5}, VT_INT, S_OK, "INT:2"},
      {{VT_R8, 4294967295.0}, VT_UI4, S_OK, "UI4:4294967295"},
      {{VT_R8, -2147483648.5}, VT_I4, S_OK, "I4:-2147483648"},
      // Out of range, judged after rounding.
      {{VT_R8, 2147483647.5}, VT_I4, DISP_E_OVERFLOW},
      {{VT_R8, -2147483649.0}, VT_I4, DISP_E_OVERFLOW},
      {{VT_R8, 32767.5}, VT_I2, DISP_E_OVERFLOW},
      {{VT_R8, -1}, VT_UI4, DISP_E_OVERFLOW},
      {{VT_I4, 70000}, VT_I2, DISP_E_OVERFLOW},
      {{VT_R8, 1e300}, VT_R4, DISP_E_OVERFLOW},
      {{VT_R8, std::numeric_limits<double>::quiet_NaN()}, VT_I4, DISP_E_OVERFLOW},
      {{VT_BOOL, -1}, VT_UI4, DISP_E_OVERFLOW},
      {{VT_I2, -7}, VT_R8, S_OK, "R8:-7"},
      {{VT_R8, 1.5}, VT_R4, S_OK, "R4:1.5"},
      // Text in the invariant format.
      {{VT_BSTR, 0, u"  42\t"}, VT_I4, S_OK, "I4:42"},
      {{VT_BSTR, 0, u"2.5"}, VT_I4, S_OK, "I4:2"},
      {{VT_BSTR, 0, u"1e3"}, VT_I4, S_OK, "I4:1000"},
      {{VT_BSTR, 0, u"-7.25"}, VT_R8, S_OK, "R8:-7.25"},
      {{VT_BSTR, 0, u".5"}, VT_R4, S_OK, "R4:0.5"},
      {{VT_BSTR, 0, u"5."}, VT_R8, S_OK, "R8:5"},
      {{VT_BSTR, 0, u"1e400"}, VT_R8, DISP_E_OVERFLOW},
      {{VT_BSTR, 0, u"3.5e38"}, VT_R4, DISP_E_OVERFLOW},
      {{VT_BSTR, 0, u"99999999999"}, VT_I4, DISP_E_OVERFLOW},
      {{VT_BSTR, 0, u""}, VT_I4, DISP_E_TYPEMISMATCH},
      {{VT_BSTR, 0, u"abc"}, VT_I4, DISP_E_TYPEMISMATCH},
      {{VT_BSTR, 0, u"12abc"}, VT_I4, DISP_E_TYPEMISMATCH},
      {{VT_BSTR, 0, u"1 2"}, VT_I4, DISP_E_TYPEMISMATCH},
      {{VT_BSTR, 0, u"0x10"}, VT_I4, DISP_E_TYPEMISMATCH},
      {{VT_BSTR, 0, u"1,5"}, VT_R8, DISP_E_TYPEMISMATCH},
      {{VT_BSTR, 0, u"inf"}, VT_R8, DISP_E_TYPEMISMATCH},
      {{VT_BSTR, 0, u"."}, VT_R8, DISP_E_TYPEMISMATCH},
      {{VT_BSTR, 0, u"1e"}, VT_R8, DISP_E_TYPEMISMATCH},
      {{VT_BSTR, 0, u"\uFF11"}, VT_I4, DISP_E_TYPEMISMATCH},
      // Text rounds once: to a float as a float, to a whole number from its
      // exact decimal value, however many digits it has.
      {{VT_BSTR, 0, u"16777217.000000001"}, VT_R4, S_OK, "R4:16777218"},
      {{VT_BSTR, 0, u"16777217"}, VT_R4, S_OK, "R4:16777216"},
      {{VT_BSTR, 0, u"3.4028235e38"}, VT_R4, S_OK, "R4:3.4028235e+38"},
      {{VT_BSTR, 0, u"2.50000000000000000001"}, VT_I4, S_OK, "I4:3"},
      {{VT_BSTR, 0, u"2.50000000000000000000"}, VT_I4, S_OK, "I4:2"},
      {{VT_BSTR, 0, u"1.49999999999999999999"}, VT_I4, S_OK, "I4:1"},
      {{VT_BSTR, 0, u"-3.5"}, VT_I4, S_OK, "I4:-4"},
      {{VT_BSTR, 0, u"0.5"}, VT_UI1, S_OK, "UI1:0"},
      {{VT_BSTR, 0, u"-0.5"}, VT_UI1, S_OK, "UI1:0"},
      {{VT_BSTR, 0, u"0.000051e5"}, VT_I4, S_OK, "I4:5"},
      {{VT_BSTR, 0, u"25e-1"}, VT_I4, S_OK, "I4:2"},
      {{VT_BSTR, 0, u"1e-400"}, VT_I4, S_OK, "I4:0"},
      {{VT_BSTR, 0, u"0e999999999999999999999"}, VT_I4, S_OK, "I4:0"},
      {{VT_BSTR, 0, u"18446744073709551615"}, VT_UI8, S_OK, "UI8:18446744073709551615"},
      {{VT_BSTR, 0, u"18446744073709551615.5"}, VT_UI8, DISP_E_OVERFLOW},
      {{VT_BSTR, 0, u"-9223372036854775808.5"}, VT_I8, S_OK, "I8:-9223372036854775808"},
      {{VT_BSTR, 0, u"9223372036854775807.5"}, VT_I8, DISP_E_OVERFLOW},
      {{VT_BSTR, 0, u"1e19"}, VT_I8, DISP_E_OVERFLOW},
      {{VT_BSTR, 0, u"123456789012345678901234"}, VT_UI8, DISP_E_OVERFLOW},
      {{VT_BSTR, 0, u"1e400"}, VT_I4, DISP_E_OVERFLOW},
      // Numbers to text: integers plain, reals with 15 or 7 significant digits.
      {{VT_I4, -12}, VT_BSTR, S_OK, "BSTR:-12"},
      {{VT_UI4, 4294967295.0}, VT_BSTR, S_OK, "BSTR:4294967295"},
      {{VT_R8, 0.5}, VT_BSTR, S_OK, "BSTR:0.5"},
      {{VT_R8, 100}, VT_BSTR, S_OK, "BSTR:100"},
      {{VT_R8, 1.0 / 3}, VT_BSTR, S_OK, "BSTR:0.333333333333333"},
      {{VT_R8, 1e20}, VT_BSTR, S_OK, "BSTR:1E+20"},
      {{VT_R8, 1.5e-7}, VT_BSTR, S_OK, "BSTR:1.5E-07"},
      {{VT_R8, 123456789012345678.0}, VT_BSTR, S_OK, "BSTR:1.23456789012346E+17"},
      {{VT_R8, -0.0}, VT_BSTR, S_OK, "BSTR:0"},
      {{VT_R4, 0.1}, VT_BSTR, S_OK, "BSTR:0.1"},
      {{VT_R4, 1.0 / 3}, VT_BSTR, S_OK, "BSTR:0.3333333"},
      // Booleans.
      {{VT_BOOL, -1}, VT_I4, S_OK, "I4:-1"},
      {{VT_BOOL, 0}, VT_R8, S_OK, "R8:0"},
      {{VT_BOOL, -1}, VT_BSTR, S_OK, "BSTR:-1"},
      {{VT_BOOL, 0}, VT_BSTR, S_OK, "BSTR:0"},
      {{VT_BOOL, -1}, VT_BSTR, S_OK, "BSTR:True", VARIANT_ALPHABOOL},
      {{VT_BOOL, 0}, VT_BSTR, S_OK, "BSTR:False", VARIANT_ALPHABOOL},
      {{VT_I4, 5}, VT_BOOL, S_OK, "BOOL:-1"},
      {{VT_R8, 0.1}, VT_BOOL, S_OK, "BOOL:-1"},
      {{VT_R8, 0}, VT_BOOL, S_OK, "BOOL:0"},
      {{VT_BSTR, 0, u"TRUE"}, VT_BOOL, S_OK, "BOOL:-1"},
      {{VT_BSTR, 0, u" false "}, VT_BOOL, S_OK, "BOOL:0"},
      {{VT_BSTR, 0, u"2"}, VT_BOOL, S_OK, "BOOL:-1"},
      {{VT_BSTR, 0, u"0"}, VT_BOOL, S_OK, "BOOL:0"},
      {{VT_BSTR, 0, u"yes"}, VT_BOOL, DISP_E_TYPEMISMATCH},
      // Empty reads as zero, the empty text and false; anything may become empty.
      {{VT_EMPTY}, VT_I4, S_OK, "I4:0"},
      {{VT_EMPTY}, VT_R8, S_OK, "R8:0"},
      {{VT_EMPTY}, VT_BSTR, S_OK, "BSTR:"},
      {{VT_EMPTY}, VT_BOOL, S_OK, "BOOL:0"},
      {{VT_I4, 3}, VT_EMPTY, S_OK, "EMPTY"},
      // Pairs without a conversion, and types that do not exist.
      {{VT_NULL}, VT_I4, DISP_E_TYPEMISMATCH},
      {{VT_ERROR}, VT_BSTR, DISP_E_TYPEMISMATCH},
      {{VT_I4, 1}, 7 /* VT_DATE */, DISP_E_TYPEMISMATCH},
      {{15}, VT_I4, DISP_E_BADVARTYPE},
      {{VT_I4, 1}, 99, DISP_E_BADVARTYPE},
  };
  for (const auto& c : cases) {
    // Fresh variants for every case, so each pair is cleared by its destructor before the next
    // case starts.
    Variant src, dst;
    src.vt = c.src.vt;
    // vt is already set, and SetText sets it again for text. Types with no case here (EMPTY, NULL,
    // ERROR, 15) keep the value VariantInit left.
    switch (c.src.vt) {
      case VT_BSTR: SetText(src, c.src.text); break;
      case VT_R8: src.dblVal = c.src.number; break;
      case VT_R4: src.fltVal = static_cast<float>(c.src.number); break;
      case VT_UI4: src.ulVal = static_cast<ULONG>(c.src.number); break;
      case VT_BOOL: src.boolVal = static_cast<VARIANT_BOOL>(c.src.number); break;
      case VT_I2: src.iVal = static_cast<SHORT>(c.src.number); break;
      case VT_I4: src.lVal = static_cast<LONG>(c.src.number); break;
      default: break;
    }
    // Described before the conversion, so a failure message names the source even after an
    // in-place change.
    std::string from = Describe(src);
    HRESULT hr = VariantChangeType(&dst, &src, c.flags, c.vt);
    EXPECT_EQ(hr, c.hr) << from << " to vt " << c.vt;
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(Describe(dst), c.want) << from;
    } else {
      EXPECT_EQ(dst.vt, VT_EMPTY) << from;  // a failure leaves the destination alone
    }
    // Resets the invalid vt so the destructor's clear returns S_OK.
    if (src.vt == 15) src.vt = VT_EMPTY;
  }
}

TEST(VariantChangeType, ConvertsInPlace) {
  Variant v;
  SetText(v, u" 12 ");
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);  // the text is freed
  EXPECT_EQ(Describe(v), "I4:12");
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Describe(v), "BSTR:12");
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);  // same type: a copy replaces it
  EXPECT_EQ(Describe(v), "BSTR:12");

  Variant bad;
  SetText(bad, u"abc");
  // On a failed in-place conversion the same BSTR pointer must remain, not a copy and not a freed
  // pointer.
  BSTR before = bad.bstrVal;
  EXPECT_EQ(VariantChangeType(&bad, &bad, 0, VT_R8), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(bad.vt, VT_BSTR);
  EXPECT_EQ(bad.bstrVal, before);

  // A destination that holds something gives it up only on success.
  Variant src, dst;
  SetText(src, u"7");
  SetText(dst, u"kept");
  // Changing the first unit to 'x' makes "x" unparsable, and restoring '7' makes it valid again.
  // dst must keep "kept" on the failure and give it up only on the success.
  src.bstrVal[0] = u'x';
  EXPECT_EQ(VariantChangeType(&dst, &src, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Describe(dst), "BSTR:kept");
  src.bstrVal[0] = u'7';
  EXPECT_EQ(VariantChangeType(&dst, &src, 0, VT_I4), S_OK);
  EXPECT_EQ(Describe(dst), "I4:7");
}

TEST(VariantChangeType, ReadsThroughReferences) {
  double number = 2.5;
  Variant byRef, dst;
  byRef.vt = VT_BYREF | VT_R8;
  // byref points at the double itself. The conversion reads 2.5 through it and rounds half to
  // even, giving 2.
  byRef.byref = &number;
  ASSERT_EQ(VariantChangeType(&dst, &byRef, 0, VT_I4), S_OK);
  EXPECT_EQ(Describe(dst), "I4:2");

  Bstr text(SysAllocString(u"3.5"));
  BSTR textRef = text.get();
  byRef.vt = VT_BYREF | VT_BSTR;
  // For a by-reference text, byref points at the BSTR variable, not the text. The result must be a
  // new copy, not the referenced pointer.
  byRef.byref = &textRef;
  ASSERT_EQ(VariantChangeType(&dst, &byRef, 0, VT_BSTR), S_OK);
  EXPECT_NE(dst.bstrVal, text.get());
  EXPECT_EQ(Describe(dst), "BSTR:3.5");
}

TEST(VariantChangeType, InterfacesConvertOnlyByQuery) {
  CountedObject object;
  Variant unk, dst;
  unk.vt = VT_UNKNOWN;
  unk.punkVal = &object;
  object.AddRef();
  ASSERT_EQ(VariantChangeType(&dst, &unk, 0, VT_DISPATCH), S_OK);
  EXPECT_EQ(dst.pdispVal, static_cast<IDispatch*>(&object));
  // The count is 1 for the object, 1 held by unk and 1 from the successful QueryInterface, giving
  // 3. Text and integer targets then fail with DISP_E_TYPEMISMATCH.
  EXPECT_EQ(object.refs, 3u);
  EXPECT_EQ(VariantChangeType(&dst, &unk, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&dst, &unk, 0, VT_I4), DISP_E_TYPEMISMATCH);

  object.dispatch = false;
  // With IDispatch refused, the conversion fails and dst keeps its earlier dispatch pointer. The
  // two clears release both references, back to 1.
  EXPECT_EQ(VariantChangeType(&dst, &unk, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantClear(&dst), S_OK);
  EXPECT_EQ(VariantClear(&unk), S_OK);
  EXPECT_EQ(object.refs, 1u);

  Variant text;
  SetText(text, u"x");
  // Text has no conversion into an interface type.
  EXPECT_EQ(VariantChangeType(&dst, &text, 0, VT_UNKNOWN), DISP_E_TYPEMISMATCH);
}

TEST(VariantChangeType, TextAllocationFailureIsOutOfMemory) {
  platform::fault::Scope scope;
  Variant src, dst;
  src.vt = VT_I4;
  src.lVal = 5;
  // Turning the I4 into text needs a BSTR allocation. Failing it gives E_OUTOFMEMORY and leaves
  // dst empty.
  platform::fault::FailNext("SysAllocString", E_OUTOFMEMORY);
  EXPECT_EQ(VariantChangeType(&dst, &src, 0, VT_BSTR), E_OUTOFMEMORY);
  EXPECT_EQ(dst.vt, VT_EMPTY);
}
