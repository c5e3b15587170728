/*
 * Tests the component-categories manager against a PrivateRegistry made inside each test: creation
 * and QueryInterface identity, per-locale descriptions, and both kinds of class category lists. A
 * registry failure injected with fault::FailNext must come back as an HRESULT.
 */
#include <gtest/gtest.h>

#include "platform/base/fault.h"
#include "platform/com/builtin.h"
#include "platform/com/com.h"
#include "platform/registry/registry.h"
#include "platform/registry/testing/PrivateRegistry.h"

namespace {

using platform::registry::ScopedKey;

constexpr CATID kStyles = platform::Guid("{390F9E99-171D-4A3B-A185-A0E495BA86D0}");
constexpr CATID kText = platform::Guid("{FD8ABB6D-B549-4a66-94A9-3C360CD70490}");
constexpr CLSID kClass = platform::Guid("{470743B2-E826-0E40-8BA5-A1D079505356}");

// Releases the manager when the test is done with it.
struct Manager {
  Manager() { EXPECT_EQ(platform::com::CreateComponentCategoriesMgr(nullptr, IID_PPV_ARGS(&cats)), S_OK); }
  ~Manager() {
    if (cats) cats->Release();
  }
  ICatRegister* operator->() const { return cats; }
  ICatRegister* cats = nullptr;
};

bool Exists(const std::string& path) { return testing_support::KeyExists(HKEY_CLASSES_ROOT, path); }

std::string Value(const std::string& path, const char* name) {
  return testing_support::StringValue(HKEY_CLASSES_ROOT, path, name);
}

TEST(ComponentCategories, IsAPlainComObject) {
  testing_support::PrivateRegistry registry;
  // p starts non-null, so the checks prove that the failing calls clear it.
  void* p = reinterpret_cast<void*>(1);
  Manager outer;
  // Passing another manager as the outer object asks for aggregation, which the manager refuses.
  EXPECT_EQ(platform::com::CreateComponentCategoriesMgr(reinterpret_cast<IUnknown*>(outer.cats), IID_IUnknown, &p),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(platform::com::CreateComponentCategoriesMgr(nullptr, IID_IDispatch, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);

  Manager manager;
  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  ASSERT_EQ(manager->QueryInterface(IID_PPV_ARGS(&a)), S_OK);
  ASSERT_EQ(manager->QueryInterface(IID_PPV_ARGS(&b)), S_OK);
  EXPECT_EQ(a, b);
  // Each QueryInterface added a reference to the one Manager holds, so the count falls 3 → 2 → 1.
  // ~Manager releases the last one.
  EXPECT_EQ(a->Release(), 2u);
  EXPECT_EQ(b->Release(), 1u);
}

TEST(ComponentCategories, DescribesCategoriesPerLocale) {
  testing_support::PrivateRegistry registry;
  Manager manager;
  // The same category is registered under two locales. Their value names come from LocaleName's
  // lower-case hex: 1033 becomes "409" and 0x40C becomes "40c".
  CATEGORYINFO infos[2] = {{kStyles, 1033, {}}, {kStyles, 0x40C, {}}};
  std::u16string_view english = u"zoral Styles", french = u"Styles zoral";
  // copy writes no NUL. The arrays were zeroed by {}, so the rest of each array ends the text.
  english.copy(infos[0].szDescription, english.size());
  french.copy(infos[1].szDescription, french.size());
  ASSERT_EQ(manager->RegisterCategories(2, infos), S_OK);

  const std::string key = "Component Categories\\{390F9E99-171D-4A3B-A185-A0E495BA86D0}";
  EXPECT_EQ(Value(key, "409"), "zoral Styles");
  EXPECT_EQ(Value(key, "40c"), "Styles zoral");

  CATID catid = kStyles;
  ASSERT_EQ(manager->UnRegisterCategories(1, &catid), S_OK);
  EXPECT_FALSE(Exists(key));
  EXPECT_EQ(manager->UnRegisterCategories(1, &catid), S_OK) << "absent is not an error";
}

TEST(ComponentCategories, ListsTheCategoriesOfAClass) {
  using Method = HRESULT (STDMETHODCALLTYPE ICatRegister::*)(REFCLSID, ULONG, CATID*);
  struct Case {
    const char* list;
    Method add, remove;
  };
  for (const Case& c : {Case{"Implemented Categories", &ICatRegister::RegisterClassImplCategories,
                             &ICatRegister::UnRegisterClassImplCategories},
                        Case{"Required Categories", &ICatRegister::RegisterClassReqCategories,
                             &ICatRegister::UnRegisterClassReqCategories}}) {
    // A fresh registry for each case, so the Required case does not see keys left by the
    // Implemented one.
    testing_support::PrivateRegistry registry;
    Manager manager;
    const std::string list = std::string("CLSID\\{470743B2-E826-0E40-8BA5-A1D079505356}\\") + c.list;
    CATID both[2] = {kStyles, kText};
    ASSERT_EQ((manager.cats->*c.add)(kClass, 2, both), S_OK) << c.list;
    EXPECT_TRUE(Exists(list + "\\{390F9E99-171D-4A3B-A185-A0E495BA86D0}")) << c.list;
    // kText was written with lower-case hex, but the key name is upper case because GuidToWide
    // prints upper case.
    EXPECT_TRUE(Exists(list + "\\{FD8ABB6D-B549-4A66-94A9-3C360CD70490}")) << c.list;

    ASSERT_EQ((manager.cats->*c.remove)(kClass, 1, both), S_OK) << c.list;
    EXPECT_FALSE(Exists(list + "\\{390F9E99-171D-4A3B-A185-A0E495BA86D0}")) << c.list;
    // The list key stays while kText is still under it.
    EXPECT_TRUE(Exists(list)) << c.list;
    ASSERT_EQ((manager.cats->*c.remove)(kClass, 1, both + 1), S_OK) << c.list;
    // Once the last category is gone, RegDeleteKeyW can delete the list. The class key above it is
    // kept.
    EXPECT_FALSE(Exists(list)) << "an empty list goes too: " << c.list;
    EXPECT_TRUE(Exists("CLSID\\{470743B2-E826-0E40-8BA5-A1D079505356}")) << c.list;

    EXPECT_EQ((manager.cats->*c.remove)(kClass, 2, both), S_OK) << "absent is not an error: " << c.list;
  }
}

TEST(ComponentCategories, RegistryFailuresComeBackAsHresults) {
  testing_support::PrivateRegistry registry;
  platform::fault::Scope faults;
  Manager manager;
  CATID catid = kStyles;
  // The next RegCreateKeyExW fails with ERROR_ACCESS_DENIED. The manager maps that to
  // E_ACCESSDENIED, and no part of the class's path is created.
  platform::fault::FailNext("RegCreateKeyExW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(manager->RegisterClassImplCategories(kClass, 1, &catid), E_ACCESSDENIED);
  EXPECT_FALSE(Exists("CLSID\\{470743B2-E826-0E40-8BA5-A1D079505356}"));
}

}  // namespace
