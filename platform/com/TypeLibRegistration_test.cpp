/*
 * Tests RegisterTypeLib and UnRegisterTypeLib against a private registry. FakeTypeLib records each
 * call and counts the attribute blocks it has handed out and not yet had back. The tests check the
 * hex key layout, a help folder taken from the path or given, re-registration that leaves the
 * registry as it was, removal of a version and then of the empty library key, and failure
 * reporting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/fault.h"
#include "platform/com/com.h"
#include "platform/registry/registry.h"
#include "platform/registry/testing/PrivateRegistry.h"

namespace {

using platform::registry::ScopedKey;

constexpr GUID kLibId = platform::Guid("{D8C7FA80-FAC3-DF47-A3D8-786F21A309F6}");
// The registry path the registration code builds from kLibId.
const std::string kLibKey = "TypeLib\\{D8C7FA80-FAC3-DF47-A3D8-786F21A309F6}";

// A library that answers only what registration may ask, and notes every call.
class FakeTypeLib final : public ITypeLib {
 public:
  explicit FakeTypeLib(TLIBATTR attr) : attr_(attr) {}

  STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
    calls.push_back("QueryInterface");
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts: the fake lives on the stack and is never freed.
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP_(UINT) GetTypeInfoCount() override {
    calls.push_back("GetTypeInfoCount");
    return 0;
  }
  STDMETHODIMP GetTypeInfo(UINT, ITypeInfo**) override {
    calls.push_back("GetTypeInfo");
    return E_NOTIMPL;
  }
  STDMETHODIMP GetLibAttr(TLIBATTR** attr) override {
    calls.push_back("GetLibAttr");
    // attrsOut rises here and falls in ReleaseTLibAttr, so 0 afterwards means every block was
    // given back.
    ++attrsOut;
    *attr = &attr_;
    return S_OK;
  }
  STDMETHODIMP GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override {
    calls.push_back("GetDocumentation(" + std::to_string(index) + ")");
    if (name) *name = SysAllocString(u"PLAYSET2Lib");
    if (doc) *doc = SysAllocString(u"Playset2 1.0 Type Library");
    if (helpContext) *helpContext = 0;
    if (helpFile) *helpFile = nullptr;
    return S_OK;
  }
  STDMETHODIMP_(void) ReleaseTLibAttr(TLIBATTR* attr) override {
    calls.push_back("ReleaseTLibAttr");
    EXPECT_EQ(attr, &attr_);
    --attrsOut;
  }

  std::vector<std::string> calls;
  int attrsOut = 0;

 private:
  TLIBATTR attr_;
};

std::string Default(const std::string& path) {
  return testing_support::StringValue(HKEY_CLASSES_ROOT, path, nullptr);
}

bool Exists(const std::string& path) { return testing_support::KeyExists(HKEY_CLASSES_ROOT, path); }

TEST(TypeLibRegistration, WritesTheLibrarysKeys) {
  testing_support::PrivateRegistry registry;
  // Fields follow TLIBATTR order: guid, lcid 0x409, SYS_WIN32, version 1.10, flags 6.
  FakeTypeLib lib({kLibId, 0x409, SYS_WIN32, 1, 10, 0x6});
  ASSERT_EQ(RegisterTypeLib(&lib, u"C:\\Styles\\Playset2.dll", nullptr), S_OK);

  // Minor version 10 is written in hex, so the version key is 1.a.
  const std::string version = kLibKey + "\\1.a";
  EXPECT_EQ(Default(version), "Playset2 1.0 Type Library");
  // lcid 0x409 gives the subkey 409, and SYS_WIN32 gives win32 below it.
  EXPECT_EQ(Default(version + "\\409\\win32"), "C:\\Styles\\Playset2.dll");
  EXPECT_EQ(Default(version + "\\FLAGS"), "6");
  // No help folder was given, so it is the path up to its last backslash.
  EXPECT_EQ(Default(version + "\\HELPDIR"), "C:\\Styles");
  // Registration reads the attributes, releases them at once, and asks only for the library's own
  // documentation (index -1).
  EXPECT_EQ(lib.calls, (std::vector<std::string>{"GetLibAttr", "ReleaseTLibAttr", "GetDocumentation(-1)"}));
  EXPECT_EQ(lib.attrsOut, 0);

  // A help folder given is written as it is; registering again changes nothing else.
  const std::string before = registry.Text();
  ASSERT_EQ(RegisterTypeLib(&lib, u"C:\\Styles\\Playset2.dll", u"D:\\Help"), S_OK);
  EXPECT_EQ(Default(version + "\\HELPDIR"), "D:\\Help");
  ASSERT_EQ(RegisterTypeLib(&lib, u"C:\\Styles\\Playset2.dll", nullptr), S_OK);
  // The registry taken before the second call equals the one after the third, so the HELPDIR
  // written in between was set back and nothing else changed.
  EXPECT_EQ(registry.Text(), before);
}

TEST(TypeLibRegistration, UnregisterRemovesTheVersionAndAnEmptyLibraryKey) {
  testing_support::PrivateRegistry registry;
  // Two versions, 1.0 and 2.0, of the same library, both with lcid 0.
  FakeTypeLib one({kLibId, 0, SYS_WIN32, 1, 0, 0}), two({kLibId, 0, SYS_WIN32, 2, 0, 0});
  ASSERT_EQ(RegisterTypeLib(&one, u"/opt/styles/Playset2.so", nullptr), S_OK);
  ASSERT_EQ(RegisterTypeLib(&two, u"/opt/styles/Playset2.so", nullptr), S_OK);
  EXPECT_EQ(Default(kLibKey + "\\1.0\\0\\win32"), "/opt/styles/Playset2.so");
  // A forward slash also marks where the help folder ends.
  EXPECT_EQ(Default(kLibKey + "\\1.0\\HELPDIR"), "/opt/styles");

  EXPECT_EQ(UnRegisterTypeLib(kLibId, 1, 0, 0, SYS_WIN32), S_OK);
  EXPECT_FALSE(Exists(kLibKey + "\\1.0"));
  // The library key still holds 2.0, so it cannot be deleted yet; that refusal still gives S_OK.
  EXPECT_TRUE(Exists(kLibKey + "\\2.0"));
  EXPECT_EQ(UnRegisterTypeLib(kLibId, 2, 0, 0, SYS_WIN32), S_OK);
  // With its last version gone, the library key itself is deleted.
  EXPECT_FALSE(Exists(kLibKey));
  // A missing version key gives ERROR_FILE_NOT_FOUND, reported as TYPE_E_LIBNOTREGISTERED.
  EXPECT_EQ(UnRegisterTypeLib(kLibId, 2, 0, 0, SYS_WIN32), TYPE_E_LIBNOTREGISTERED);
}

TEST(TypeLibRegistration, RegistryFailuresAreReported) {
  testing_support::PrivateRegistry registry;
  platform::fault::Scope faults;
  FakeTypeLib lib({kLibId, 0, SYS_WIN32, 1, 0, 0});
  // The first RegSetValueExW, the doc string on the version key, fails, and its error is reported
  // as TYPE_E_REGISTRYACCESS.
  platform::fault::FailNext("RegSetValueExW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegisterTypeLib(&lib, u"C:\\x.dll", nullptr), TYPE_E_REGISTRYACCESS);
  // The attributes were released before the registry was touched, so the failure leaves none
  // outstanding.
  EXPECT_EQ(lib.attrsOut, 0);
  // A null library is rejected before any call is made on it.
  EXPECT_EQ(RegisterTypeLib(nullptr, u"C:\\x.dll", nullptr), E_INVALIDARG);
}

}  // namespace
