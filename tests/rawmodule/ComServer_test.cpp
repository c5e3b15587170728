// Objects from modules that the registry names: loading on demand, class-not-
// registered without loading anything, and unloading through DllCanUnloadNow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/com.h"
#include "platform/com/testing/ClassesRootWriter.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "platform/win32/module.h"
#include "tests/rawmodule/ModuleEvents.h"
#include "tests/rawmodule/RawObject.h"

namespace {

// The folder of the built test modules, taken from the build.
const std::string kDir = ZORAL_TEST_MODULE_DIR;
// A class id that RawModule does not serve, so asking the module for it fails with
// CLASS_E_CLASSNOTAVAILABLE.
constexpr CLSID kOtherClass = platform::Guid("{6D0B7E5F-3A1F-4C8E-9B21-7F4A5C3D2E10}");

// COM entered and a private registry in which the test names the servers.
class ComServer : public ::testing::Test {
 protected:
  // Clears earlier DllMain reports so each test reads only its own. CoInitialize must answer S_OK,
  // not S_FALSE, so that this thread enters COM afresh.
  void SetUp() override {
    unsetenv(kRawModuleEvents);
    unsetenv(kRawBareEvents);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  // Unused modules are freed before COM is left, so no test leaves RawModule loaded for the next
  // one.
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  testing_support::PrivateRegistry registry_;
};

}  // namespace

TEST_F(ComServer, CreatesThroughTheRegisteredModule) {
  testing_support::RegisterInprocServer(CLSID_RawObject, kDir + "/RawModule.so");
  IRawObject* first = nullptr;
  IRawObject* second = nullptr;
  // 7 and 23 are raw context masks (23 equals CLSCTX_ALL). Both include the in-process server bit,
  // so both objects come from the registered file.
  ASSERT_EQ(CoCreateInstance(CLSID_RawObject, nullptr, 7, IID_PPV_ARGS(&first)), S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_RawObject, nullptr, 23, IID_PPV_ARGS(&second)), S_OK);
  LONG live = 0;
  EXPECT_EQ(second->LiveObjects(&live), S_OK);
  EXPECT_EQ(live, 2) << "both objects come from the one loaded module";
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "attach;");
  // The module was registered as a .so file, yet looking it up by its .dll name finds it.
  EXPECT_NE(GetModuleHandleA("RawModule.dll"), nullptr);
  first->Release();
  second->Release();
}

TEST_F(ComServer, UnregisteredClassLoadsNothing) {
  // Only kOtherClass names the file. CLSID_RawObject stays unregistered, so the lookup fails
  // before any load.
  testing_support::RegisterInprocServer(kOtherClass, kDir + "/RawModule.so");  // some other class of the module
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_RawObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(GetModuleHandleA("RawModule.dll"), nullptr);
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "");
}

TEST_F(ComServer, FreesOnlyModulesThatCanUnload) {
  // A backslash path with an upper-case .DLL name still resolves to the built .so file.
  testing_support::RegisterInprocServer(CLSID_RawObject, kDir + "\\RawModule.DLL");  // a Windows path finds the module too
  IRawObject* object = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_RawObject, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object)), S_OK);
  CoFreeUnusedLibraries();
  EXPECT_NE(GetModuleHandleA("RawModule.dll"), nullptr) << "an object is alive";

  IClassFactory* factory = nullptr;
  // A held class object keeps the module in even after its last object is released.
  ASSERT_EQ(CoGetClassObject(CLSID_RawObject, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory)), S_OK);
  object->Release();
  CoFreeUnusedLibraries();
  EXPECT_NE(GetModuleHandleA("RawModule.dll"), nullptr) << "its class object is held";
  // The lock is taken before the factory is released, so the module stays locked with no COM
  // pointer left.
  factory->LockServer(TRUE);
  factory->Release();
  CoFreeUnusedLibraries();
  EXPECT_NE(GetModuleHandleA("RawModule.dll"), nullptr) << "the server is locked";
  // Three rounds of freeing, and DllMain has still seen no detach.
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "attach;");

  ASSERT_EQ(CoGetClassObject(CLSID_RawObject, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory)), S_OK);
  factory->LockServer(FALSE);
  factory->Release();
  CoFreeUnusedLibraries();
  // With the lock balanced and nothing alive, DllCanUnloadNow agrees, the module is freed, and
  // DllMain records the detach.
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "attach;detach;");
  EXPECT_EQ(GetModuleHandleA("RawModule.dll"), nullptr);
}

TEST_F(ComServer, BrokenServersFailAsWindowsReportsThem) {
  testing_support::RegisterInprocServer(CLSID_RawObject, kDir + "/Missing.dll");
  testing_support::RegisterInprocServer(kOtherClass, kDir + "/RawBare.so");
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_RawObject, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(CoCreateInstance(kOtherClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_ERRORINDLL);
  EXPECT_EQ(ModuleEvents(kRawBareEvents), "attach;detach;") << "a module that serves nothing is not kept";
  EXPECT_EQ(GetModuleHandleA("RawBare.so"), nullptr);
}

TEST_F(ComServer, ModuleAnswersForItsOwnClassesOnly) {
  testing_support::RegisterInprocServer(kOtherClass, kDir + "/RawModule.so");
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(kOtherClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CLASS_E_CLASSNOTAVAILABLE);
  // A module that loaded fine stays in after the failed request, until CoFreeUnusedLibraries asks
  // it.
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "attach;") << "loaded for COM until it may unload";
  CoFreeUnusedLibraries();
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "attach;detach;");
}
