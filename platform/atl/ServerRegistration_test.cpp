// What a server writes when it registers: category lists beside its class key,
// and nothing at all when its registrar script cannot be found.
#include "platform/atl/ServerRegistration.h"

#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "platform/registry/testing/PrivateRegistry.h"

namespace {

inline constexpr CLSID kClass = platform::Guid("{585AD0C1-7479-4FA5-8026-9667EBECF63C}");
inline constexpr CATID kImplemented = platform::Guid("{C501EDBE-9E70-11D1-9053-00C04FD9189D}");
inline constexpr CATID kAlsoImplemented = platform::Guid("{ACAC94FC-E5CF-11D1-9066-00C04FD9189D}");
inline constexpr CATID kRequired = platform::Guid("{0E71AE58-2AB5-46A3-A736-BE8253A30648}");

constexpr ATL::_ATL_CATMAP_ENTRY kCategories[] = {
    {ATL::_ATL_CATMAPENTRY_IMPLEMENTED, &kImplemented},
    {ATL::_ATL_CATMAPENTRY_IMPLEMENTED, &kAlsoImplemented},
    {ATL::_ATL_CATMAPENTRY_REQUIRED, &kRequired},
    {ATL::_ATL_CATMAPENTRY_END, nullptr},
};

bool KeyExists(const std::string& path) { return testing_support::KeyExists(HKEY_CLASSES_ROOT, path); }

const std::string kClassKey = "CLSID\\" + platform::GuidToString(kClass);

// Categories go through the component-categories manager, which needs COM.
class ServerRegistration : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { CoUninitialize(); }
  testing_support::PrivateRegistry registry_;
};

TEST_F(ServerRegistration, CategoriesAreListedUnderTheClassAndRemovedWithTheirKeys) {
  ASSERT_EQ(platform::atl::RegisterClassCategories(kClass, kCategories, true), S_OK);
  EXPECT_TRUE(KeyExists(kClassKey + "\\Implemented Categories\\" + platform::GuidToString(kImplemented)));
  EXPECT_TRUE(KeyExists(kClassKey + "\\Implemented Categories\\" + platform::GuidToString(kAlsoImplemented)));
  EXPECT_TRUE(KeyExists(kClassKey + "\\Required Categories\\" + platform::GuidToString(kRequired)));

  ASSERT_EQ(platform::atl::RegisterClassCategories(kClass, kCategories, false), S_OK);
  EXPECT_FALSE(KeyExists(kClassKey + "\\Implemented Categories")) << "emptied category keys go";
  EXPECT_FALSE(KeyExists(kClassKey + "\\Required Categories"));
  EXPECT_TRUE(KeyExists(kClassKey)) << "the class key itself belongs to the registrar script";
}

TEST_F(ServerRegistration, CategoryKeysThatStillListOthersStay) {
  ASSERT_EQ(platform::atl::RegisterClassCategories(kClass, kCategories, true), S_OK);
  constexpr ATL::_ATL_CATMAP_ENTRY kOnlyOne[] = {{ATL::_ATL_CATMAPENTRY_IMPLEMENTED, &kImplemented},
                                                 {ATL::_ATL_CATMAPENTRY_END, nullptr}};
  ASSERT_EQ(platform::atl::RegisterClassCategories(kClass, kOnlyOne, false), S_OK);
  EXPECT_TRUE(KeyExists(kClassKey + "\\Implemented Categories\\" + platform::GuidToString(kAlsoImplemented)));
  EXPECT_TRUE(KeyExists(kClassKey + "\\Required Categories"));
}

TEST_F(ServerRegistration, MissingScriptFailsAndWritesNothing) {
  HMODULE executable = platform::ModuleFromAddress(&kClass);
  EXPECT_TRUE(FAILED(platform::atl::RunRegistrarResource(executable, 4242, true)));
  EXPECT_EQ(registry_.Text(), "");
}

}  // namespace
