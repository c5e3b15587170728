// Automation from a table: names to DISPIDs, puts coerced to each property's
// declared type, and the errors a caller of IDispatch sees.
#include "platform/atl/DispatchTable.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/atl/atl.h"
#include "platform/atl/testing/TestInterfaces.h"

namespace {

// Ids run 1–5 and only Label (4) has a getter. Types come from the setters' arguments: LONG gives
// VT_I4, float VT_R4, double VT_R8, BSTR VT_BSTR and VARIANT_BOOL VT_BOOL.
inline constexpr platform::atl::DispatchMember kDualMembers[] = {
    DISP_PROPPUT(IAtlTestDual, Count, 1),
    DISP_PROPPUT(IAtlTestDual, Speed, 2),
    DISP_PROPPUT(IAtlTestDual, Ratio, 3),
    DISP_PROP(IAtlTestDual, Label, 4),
    DISP_PROPPUT(IAtlTestDual, Enabled, 5),
};

class Settings : public IDispatchImpl<IAtlTestDual, kDualMembers>, public CComObjectRootEx<CComSingleThreadModel> {
 public:
  BEGIN_COM_MAP(Settings)
    COM_INTERFACE_ENTRY(IAtlTestDual)
    COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  STDMETHOD(put_Count)(LONG value) override { count = value; return S_OK; }
  STDMETHOD(put_Speed)(float value) override { speed = value; return S_OK; }
  STDMETHOD(put_Ratio)(double value) override { ratio = value; return S_OK; }
  // CComBSTR assignment copies the text; this matters because Put clears its coerced VARIANT as
  // soon as the setter returns.
  STDMETHOD(put_Label)(BSTR value) override { label = value; return S_OK; }
  // CopyTo hands out a fresh BSTR, which GetThunk places in the result for the caller to free.
  STDMETHOD(get_Label)(BSTR* value) override { return label.CopyTo(value); }
  STDMETHOD(put_Enabled)(VARIANT_BOOL value) override { enabled = value; return S_OK; }

  LONG count = 0;
  float speed = 0;
  double ratio = 0;
  CComBSTR label;
  VARIANT_BOOL enabled = VARIANT_FALSE;
};

class DispatchTable : public ::testing::Test {
 protected:
  void SetUp() override {
    CComObject<Settings>* object = nullptr;
    ASSERT_EQ(CComObject<Settings>::CreateInstance(&object), S_OK);
    settings_ = object;
    // settings_ gives the tests direct access to the fields, while dispatch_ is the IDispatch a
    // caller would use.
    dispatch_ = static_cast<IAtlTestDual*>(object);
  }
  // A put as a property setter makes it: one argument named DISPID_PROPERTYPUT.
  HRESULT Put(DISPID id, CComVariant value, UINT* argErr = nullptr) {
    DISPID named = DISPID_PROPERTYPUT;
    // The field order is rgvarg, rgdispidNamedArgs, cArgs, cNamedArgs. The by-value `value`
    // outlives the Invoke call that reads it.
    DISPPARAMS params{&value, &named, 1, 1};
    return dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                             argErr);
  }
  DISPID IdOf(const char16_t* name, HRESULT* hr = nullptr) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    // The 12345 sentinel shows that a failed lookup still writes DISPID_UNKNOWN.
    DISPID id = 12345;
    HRESULT result = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id);
    if (hr) *hr = result;
    return id;
  }
  CComPtr<CComObject<Settings>> settings_;
  CComPtr<IDispatch> dispatch_;
};

TEST_F(DispatchTable, NamesMatchWithoutRegardToCase) {
  struct Case {
    const char16_t* name;
    DISPID want;
    HRESULT wantHr;
  };
  // The lookup folds case but not length: the trailing space in "Speed " and the empty name match
  // nothing.
  for (const Case& c : {Case{u"Count", 1, S_OK}, Case{u"count", 1, S_OK}, Case{u"SPEED", 2, S_OK},
                        Case{u"lAbEl", 4, S_OK}, Case{u"Speed ", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
                        Case{u"Colour", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME}, Case{u"", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME}}) {
    HRESULT hr = S_OK;
    EXPECT_EQ(IdOf(c.name, &hr), c.want) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    EXPECT_EQ(hr, c.wantHr);
  }
}

TEST_F(DispatchTable, OnlyTheFirstOfSeveralNamesIsAMember) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"Ratio"), const_cast<LPOLESTR>(u"value")};
  DISPID ids[2] = {0, 0};
  // The locale argument, 0 here, is ignored.
  EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);

  // Any riid other than IID_NULL is refused before the names are read.
  const IID other = IID_IAtlTestDual;
  EXPECT_EQ(dispatch_->GetIDsOfNames(other, names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTable, PutsAreCoercedToTheDeclaredType) {
  // 2.75 is exact in a float, so R8 to R4 loses nothing.
  EXPECT_EQ(Put(2, CComVariant(2.75)), S_OK) << "R8 to R4";
  EXPECT_FLOAT_EQ(settings_->speed, 2.75f);
  EXPECT_EQ(Put(1, CComVariant(u"3")), S_OK) << "text to I4";
  EXPECT_EQ(settings_->count, 3);
  // VariantChangeType rounds 2.5 to the even 2, not up to 3.
  EXPECT_EQ(Put(1, CComVariant(2.5)), S_OK) << "R8 to I4 rounds half to even";
  EXPECT_EQ(settings_->count, 2);
  EXPECT_EQ(Put(3, CComVariant(7)), S_OK) << "I4 to R8";
  EXPECT_DOUBLE_EQ(settings_->ratio, 7.0);
  EXPECT_EQ(Put(4, CComVariant(42)), S_OK) << "I4 to text";
  EXPECT_EQ(settings_->label, u"42");
  // A non-zero I4 coerces to VARIANT_TRUE.
  EXPECT_EQ(Put(5, CComVariant(1)), S_OK) << "I4 to BOOL";
  EXPECT_EQ(settings_->enabled, VARIANT_TRUE);
}

TEST_F(DispatchTable, CoercionFailuresArePassedOnWithTheArgumentIndex) {
  settings_->count = 9;
  // The 77 sentinel shows that argErr is overwritten with 0 on a coercion failure.
  UINT argErr = 77;
  EXPECT_EQ(Put(1, CComVariant(u"three"), &argErr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 0u);
  argErr = 77;
  // 3.0e10 is above the LONG maximum of 2147483647, so the coercion reports an overflow.
  EXPECT_EQ(Put(1, CComVariant(3.0e10), &argErr), DISP_E_OVERFLOW);
  EXPECT_EQ(argErr, 0u);
  EXPECT_EQ(settings_->count, 9) << "a refused value reaches no setter";
}

TEST_F(DispatchTable, InvokeErrors) {
  CComVariant one(1), two(2);
  // I4 values own nothing, so the plain VARIANT copies in `both` need no clearing.
  VARIANT both[] = {one, two};
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  DISPPARAMS pair{both, nullptr, 2, 0};
  DISPPARAMS single{&one, nullptr, 1, 0};
  DISPID otherName = 4;
  // Naming the argument 4 instead of DISPID_PROPERTYPUT is refused with DISP_E_PARAMNOTFOUND.
  DISPPARAMS namedOther{&one, &otherName, 1, 1};
  struct Case {
    const char* what;
    DISPID id;
    WORD flags;
    DISPPARAMS* params;
    HRESULT want;
  };
  // An unknown id fails before the argument count is checked. PUTREF is not the put bit, and an
  // unnamed single argument is accepted as a put.
  const Case cases[] = {
      {"put without a value", 1, DISPATCH_PROPERTYPUT, &none, DISP_E_BADPARAMCOUNT},
      {"put with two values", 1, DISPATCH_PROPERTYPUT, &pair, DISP_E_BADPARAMCOUNT},
      {"put of an unknown member", 99, DISPATCH_PROPERTYPUT, &single, DISP_E_MEMBERNOTFOUND},
      {"get of a put-only property", 1, DISPATCH_PROPERTYGET, &none, DISP_E_MEMBERNOTFOUND},
      {"a property called as a method", 1, DISPATCH_METHOD, &single, DISP_E_MEMBERNOTFOUND},
      {"put by reference", 1, DISPATCH_PROPERTYPUTREF, &single, DISP_E_MEMBERNOTFOUND},
      {"put naming another argument", 1, DISPATCH_PROPERTYPUT, &namedOther, DISP_E_PARAMNOTFOUND},
      {"unnamed put", 1, DISPATCH_PROPERTYPUT, &single, S_OK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dispatch_->Invoke(c.id, IID_NULL, 0, c.flags, c.params, nullptr, nullptr, nullptr), c.want) << c.what;
  }
  // The riid is checked first, even for an otherwise valid put.
  EXPECT_EQ(dispatch_->Invoke(1, IID_IAtlTestDual, 0, DISPATCH_PROPERTYPUT, &single, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTable, GetReadsAReadableProperty) {
  ASSERT_EQ(Put(4, CComVariant(u"title")), S_OK);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  CComVariant result;
  // `result` takes ownership of the BSTR from get_Label and frees it in its destructor.
  ASSERT_EQ(dispatch_->Invoke(4, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(CComBSTR(result.bstrVal), u"title");
}

TEST_F(DispatchTable, NoTypeInformation) {
  UINT count = 7;
  EXPECT_EQ(dispatch_->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // `info` starts non-null so the check below sees GetTypeInfo clear it.
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_EQ(dispatch_->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
}

}  // namespace
