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
    REFERENCE_TIME rt = 0;
    for (const char16_t* text : texts) {
      DEXTER_VALUE value{};
      value.v.vt = VT_BSTR;
      value.v.bstrVal = SysAllocString(text);
      value.rt = rt;
      rt += kSecond;
      values.push_back(value);
    }
    HRESULT hr = setter->AddProp(DEXTER_PARAM{nameCopy, 0, static_cast<LONG>(values.size())}, values.data());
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
  EXPECT_EQ(setter->AddProp(DEXTER_PARAM{nullptr, 0, 0}, &value), E_INVALIDARG);
  EXPECT_EQ(setter->AddProp(DEXTER_PARAM{nullptr, 0, 1}, nullptr), E_POINTER);
  platform::fault::FailNext("IPropertySetter::AddProp", E_OUTOFMEMORY);
  EXPECT_EQ(Add(u"Vol", {u"1"}), E_OUTOFMEMORY);
  EXPECT_TRUE(ReadProperties(setter.get()).empty());
}

TEST_F(PropertySetterTest, ANodeHoldsItsSetter) {
  ASSERT_EQ(Add(u"Color", {u"red"}), S_OK);
  auto node = Node(TIMELINE_MAJOR_TYPE_SOURCE);
  ASSERT_EQ(node->SetPropertySetter(setter.get()), S_OK);
  IPropertySetter* raw = setter.get();
  setter.reset();

  ComPtr<IPropertySetter> held;
  ASSERT_EQ(node->GetPropertySetter(held.put()), S_OK);
  EXPECT_EQ(held.get(), raw);
  EXPECT_EQ(ReadNode(node.get()).properties.at(0).values.at(0).text, u"red");
}

}  // namespace
}  // namespace platform::des
