/*
 * Tests class-id text and ProgID look-ups. Printing always gives braced upper-case text in task
 * memory. Parsing accepts either case, and on failure the output is zeroed rather than left alone.
 * StringFromGUID2 counts the terminating NUL. The ProgIds fixture writes its keys into a private
 * registry before each of its tests, so ProgID look-ups see only those keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com/com.h"
#include "platform/com/testing/ClassesRootWriter.h"
#include "platform/registry/testing/PrivateRegistry.h"

namespace {

constexpr CLSID kClass = platform::Guid("{470743B2-E826-0E40-8BA5-A1D079505356}");

// Copies the text and then frees the task memory, so the same `text` can be passed to the next
// StringFrom call. A null pointer reads as "(null)", so a failed call shows up in the expectation
// instead of crashing.
std::u16string TaskText(LPOLESTR text) {
  std::u16string s = text ? std::u16string(text) : u"(null)";
  CoTaskMemFree(text);
  return s;
}

// A private registry with one class and its ProgIDs, as a registrar script writes them.
class ProgIds : public ::testing::Test {
 protected:
  void SetUp() override {
    // The versioned ProgID stores its class id in lower case and the unversioned one in upper
    // case. Both must parse to kClass, because CLSIDFromProgID runs the stored text through
    // ParseGuid.
    testing_support::SetClassesRootDefault("Playset2.Kids2.1\\CLSID", "{470743b2-e826-0e40-8ba5-a1d079505356}");
    testing_support::SetClassesRootDefault("Playset2.Kids2\\CLSID", "{470743B2-E826-0E40-8BA5-A1D079505356}");
    testing_support::SetClassesRootDefault("CLSID\\{470743B2-E826-0E40-8BA5-A1D079505356}\\ProgID", "Playset2.Kids2.1");
    // Broken.Class names text that does not parse, which gives CO_E_CLASSSTRING. Empty.Class has a
    // key but no CLSID subkey, so ClassesRootDefault finds nothing and the result is
    // REGDB_E_CLASSNOTREG.
    testing_support::SetClassesRootDefault("Broken.Class\\CLSID", "not a class id");
    testing_support::SetClassesRootDefault("Empty.Class", "Empty Class");
  }
  // Members are built before SetUp runs, so the writes above go into this registry.
  testing_support::PrivateRegistry registry_;
};

}  // namespace

TEST(ClassIdText, RoundTripsInUpperCase) {
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kClass, &text), S_OK);
  EXPECT_EQ(TaskText(text), u"{470743B2-E826-0E40-8BA5-A1D079505356}");
  ASSERT_EQ(StringFromIID(IID_IClassFactory, &text), S_OK);
  EXPECT_EQ(TaskText(text), u"{00000001-0000-0000-C000-000000000046}");

  struct Case {
    const char16_t* text;
    HRESULT clsidResult;
    HRESULT iidResult;
    GUID want;
  };
  // Unbraced text fails in two ways. CLSIDFromString tries it as a ProgID and gives
  // CO_E_CLASSSTRING. IIDFromString takes only a braced id and gives E_INVALIDARG. Trailing text
  // such as the space also fails.
  for (const Case& c : {Case{u"{470743b2-e826-0e40-8ba5-a1d079505356}", S_OK, S_OK, kClass},
                        Case{u"{00000000-0000-0000-0000-000000000000}", S_OK, S_OK, GUID_NULL},
                        Case{u"470743B2-E826-0E40-8BA5-A1D079505356", CO_E_CLASSSTRING, E_INVALIDARG, GUID_NULL},
                        Case{u"{470743B2-E826-0E40-8BA5-A1D07950535G}", CO_E_CLASSSTRING, E_INVALIDARG, GUID_NULL},
                        Case{u"{470743B2-E826-0E40-8BA5-A1D079505356} ", CO_E_CLASSSTRING, E_INVALIDARG, GUID_NULL}}) {
    // Both outputs start as kClass, so the checks prove that a failing call writes GUID_NULL.
    CLSID clsid = kClass;
    IID iid = kClass;
    EXPECT_EQ(CLSIDFromString(c.text, &clsid), c.clsidResult);
    EXPECT_EQ(clsid, c.want) << "zeroed on failure";
    EXPECT_EQ(IIDFromString(c.text, &iid), c.iidResult);
    EXPECT_EQ(iid, c.want);
  }
}

TEST(ClassIdText, StringFromGuid2CountsTheNul) {
  OLECHAR buffer[50];
  // The text is 38 characters plus the NUL, so 39 is the smallest buffer that fits. With 38 the
  // call returns 0.
  EXPECT_EQ(StringFromGUID2(kClass, buffer, 50), 39);
  EXPECT_EQ(std::u16string(buffer), u"{470743B2-E826-0E40-8BA5-A1D079505356}");
  EXPECT_EQ(StringFromGUID2(kClass, buffer, 39), 39);
  EXPECT_EQ(StringFromGUID2(kClass, buffer, 38), 0);
}

TEST_F(ProgIds, LookUpBothWays) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"Playset2.Kids2.1", &clsid), S_OK);
  EXPECT_EQ(clsid, kClass);
  EXPECT_EQ(CLSIDFromProgID(u"playset2.kids2", &clsid), S_OK) << "key names ignore case";
  EXPECT_EQ(clsid, kClass);
  // CLSIDFromString accepts a ProgID where it expects a class id.
  clsid = GUID_NULL;
  EXPECT_EQ(CLSIDFromString(u"Playset2.Kids2", &clsid), S_OK);
  EXPECT_EQ(clsid, kClass);

  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(kClass, &progId), S_OK);
  EXPECT_EQ(TaskText(progId), u"Playset2.Kids2.1");
  // No CLSID\{...}\ProgID key exists for this id. ProgIDFromCLSID nulls *progId before looking, so
  // it stays null.
  EXPECT_EQ(ProgIDFromCLSID(IID_IClassFactory, &progId), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(progId, nullptr);
}

TEST_F(ProgIds, UnknownOrBrokenProgIdsFailAsWindowsDoes) {
  struct Case {
    const char16_t* progId;
    HRESULT fromProgId;
  };
  for (const Case& c : {Case{u"No.Such.Class", CO_E_CLASSSTRING}, Case{u"Broken.Class", CO_E_CLASSSTRING},
                        Case{u"Empty.Class", REGDB_E_CLASSNOTREG}}) {
    CLSID clsid = kClass;
    EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), c.fromProgId);
    EXPECT_EQ(clsid, GUID_NULL);
    clsid = kClass;
    // CLSIDFromString turns every ProgID failure into CO_E_CLASSSTRING, including Empty.Class's
    // REGDB_E_CLASSNOTREG.
    EXPECT_EQ(CLSIDFromString(c.progId, &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
  }
}
