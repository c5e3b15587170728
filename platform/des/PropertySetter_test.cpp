/*
 * Tests the property setter through COM. Each test creates one with CoCreateInstance, adds
 * properties through AddProp and reads them back with the fixture's ReadProperties, which the last
 * test names as its GetProps reference. The Add helper frees its own name and values right after
 * each call, so anything read back later must be the setter's own copies. The last two tests hand
 * the setter to a timeline node and check that the node keeps that same object and reads the same
 * properties that GetProps gives.
 */
#include <gtest/gtest.h>

#include "platform/des/testing/DesFixture.h"

namespace platform::des {
namespace {

using namespace testing;

class PropertySetterTest : public DesFixture {
 protected:
  void SetUp() override {
    DesFixture::SetUp();
    ASSERT_EQ(CoCreateInstance(CLSID_PropertySetter, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(setter.put())),
              S_OK);
  }
  // Adds one property the way the system does: a fresh name copy and values
  // that it frees and clears right after the call.
  HRESULT Add(std::u16string_view name, std::initializer_list<const char16_t*> texts) {
    BSTR nameCopy = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    std::vector<DEXTER_VALUE> values;
    // Values are spaced one kSecond apart from time 0, so the second text lands at kSecond, as the
    // first test checks.
    REFERENCE_TIME rt = 0;
    for (const char16_t* text : texts) {
      DEXTER_VALUE value{};
      value.v.vt = VT_BSTR;
      value.v.bstrVal = SysAllocString(text);
      value.rt = rt;
      rt += kSecond;
      values.push_back(value);
    }
    // The dispatch id is always 0 here and the count is the number of texts.
    HRESULT hr = setter->AddProp(DEXTER_PARAM{nameCopy, 0, static_cast<LONG>(values.size())}, values.data());
    // Freeing and clearing before returning means any pointer the setter kept into the caller's
    // memory would dangle, so reading the texts back later shows they were copied.
    SysFreeString(nameCopy);
    for (auto& value : values) VariantClear(&value.v);
    return hr;
  }

  ComPtr<IPropertySetter> setter;
};

TEST_F(PropertySetterTest, KeepsDeepCopiesOfNamesAndValues) {
  ASSERT_EQ(Add(u"PictureFile", {u"a.jpg", u"b.jpg"}), S_OK);
  auto properties = ReadProperties(setter.get());
  ASSERT_EQ(properties.size(), 1u);
  EXPECT_EQ(properties[0].name, u"PictureFile");
  ASSERT_EQ(properties[0].values.size(), 2u);
  EXPECT_EQ(properties[0].values[0].text, u"a.jpg");
  EXPECT_EQ(properties[0].values[1].text, u"b.jpg");
  EXPECT_EQ(properties[0].values[1].time, kSecond);
}

TEST_F(PropertySetterTest, KeepsARepeatedNameAsASecondPropertyInOrder) {
  ASSERT_EQ(Add(u"Progress", {u"first"}), S_OK);
  ASSERT_EQ(Add(u"KeyType", {u"0"}), S_OK);
  // The repeated name is appended as a third entry rather than merged into the first, so index 2
  // holds "second".
  ASSERT_EQ(Add(u"Progress", {u"second"}), S_OK);
  auto properties = ReadProperties(setter.get());
  ASSERT_EQ(properties.size(), 3u);
  EXPECT_EQ(properties[0].name, u"Progress");
  EXPECT_EQ(properties[0].values[0].text, u"first");
  EXPECT_EQ(properties[2].name, u"Progress");
  EXPECT_EQ(properties[2].values[0].text, u"second");

  ASSERT_EQ(setter->ClearProps(), S_OK);
  EXPECT_TRUE(ReadProperties(setter.get()).empty());
}

TEST_F(PropertySetterTest, RefusesPropertiesWithoutValues) {
  DEXTER_VALUE value{};
  // A zero count is refused even with a valid value pointer, and a nonzero count with a null value
  // array gives E_POINTER.
  EXPECT_EQ(setter->AddProp(DEXTER_PARAM{nullptr, 0, 0}, &value), E_INVALIDARG);
  EXPECT_EQ(setter->AddProp(DEXTER_PARAM{nullptr, 0, 1}, nullptr), E_POINTER);
  // Only the next AddProp fails, and the empty read afterwards shows that a failed add keeps
  // nothing.
  platform::fault::FailNext("IPropertySetter::AddProp", E_OUTOFMEMORY);
  EXPECT_EQ(Add(u"Vol", {u"1"}), E_OUTOFMEMORY);
  EXPECT_TRUE(ReadProperties(setter.get()).empty());
}

TEST_F(PropertySetterTest, ANodeHoldsItsSetter) {
  ASSERT_EQ(Add(u"Color", {u"red"}), S_OK);
  auto node = Node(TIMELINE_MAJOR_TYPE_SOURCE);
  ASSERT_EQ(node->SetPropertySetter(setter.get()), S_OK);
  // The raw pointer is taken before the test drops its own reference, so the later match shows the
  // node returns the very object it was given, kept alive by the node alone.
  IPropertySetter* raw = setter.get();
  setter.reset();

  ComPtr<IPropertySetter> held;
  ASSERT_EQ(node->GetPropertySetter(held.put()), S_OK);
  EXPECT_EQ(held.get(), raw);
  EXPECT_EQ(ReadNode(node.get()).properties.at(0).values.at(0).text, u"red");
}

// A node reads its own setter in place; GetProps, as ReadProperties reads any
// setter, is the reference: every value type, repeated and unnamed properties.
TEST_F(PropertySetterTest, ANodeReadsItsSetterAsGetPropsGivesIt) {
  auto value = [](VARTYPE vt, REFERENCE_TIME rt, DWORD interp, auto set) {
    DEXTER_VALUE v{};
    v.v.vt = vt;
    set(v.v);
    v.rt = rt;
    v.dwInterp = interp;
    return v;
  };
  // Eight values are split three ways: indices 0 to 3 under "Mixed" with dispatch id 3, 4 and 5
  // unnamed (including a null BSTR), and 6 and 7 under "Mixed" again with id 5; PictureFile then
  // makes four properties in all.
  std::vector<DEXTER_VALUE> values{
      value(VT_I4, 0, DEXTERF_JUMP, [](VARIANT& v) { v.lVal = -7; }),
      value(VT_R8, kSecond, DEXTERF_INTERPOLATE, [](VARIANT& v) { v.dblVal = 0.25; }),
      value(VT_BOOL, 2 * kSecond, DEXTERF_JUMP, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }),
      value(VT_R4, 0, DEXTERF_INTERPOLATE, [](VARIANT& v) { v.fltVal = 1.5f; }),
      value(VT_BSTR, 0, DEXTERF_JUMP, [](VARIANT& v) { v.bstrVal = SysAllocString(u"Arial"); }),
      value(VT_BSTR, kSecond, DEXTERF_JUMP, [](VARIANT& v) { v.bstrVal = nullptr; }),
      value(VT_UI1, 0, DEXTERF_JUMP, [](VARIANT& v) { v.bVal = 200; }),
      value(VT_EMPTY, 0, DEXTERF_JUMP, [](VARIANT&) {}),
  };
  BSTR name = SysAllocString(u"Mixed");
  ASSERT_EQ(setter->AddProp(DEXTER_PARAM{name, 3, 4}, values.data()), S_OK);
  // A null name is accepted and gives an unnamed property.
  ASSERT_EQ(setter->AddProp(DEXTER_PARAM{nullptr, 0, 2}, values.data() + 4), S_OK);
  ASSERT_EQ(setter->AddProp(DEXTER_PARAM{name, 5, 2}, values.data() + 6), S_OK);
  SysFreeString(name);
  for (auto& v : values) VariantClear(&v.v);
  ASSERT_EQ(Add(u"PictureFile", {u"a.jpg", u"b.jpg"}), S_OK);

  auto node = Node(TIMELINE_MAJOR_TYPE_EFFECT);
  ASSERT_EQ(node->SetPropertySetter(setter.get()), S_OK);
  const auto expected = ReadProperties(setter.get());
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(ReadNode(node.get()).properties, expected);
}

}  // namespace
}  // namespace platform::des
