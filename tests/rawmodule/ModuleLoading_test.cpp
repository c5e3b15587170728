// Loading real modules: DllMain, load counts, names, exports and resources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/fault.h"
#include "platform/win32/error.h"
#include "platform/win32/module.h"
#include "tests/rawmodule/ModuleEvents.h"
#include "tests/support/TempDir.h"

namespace {

// The folder of the built test modules, taken from the build.
const std::string kDir = ZORAL_TEST_MODULE_DIR;
const std::string kRawModule = kDir + "/RawModule.so";
const std::string kRawBare = kDir + "/RawBare.so";

class ModuleLoading : public ::testing::Test {
 protected:
  // Clears the event and refusal variables. Every test expects RawModule to be out at the start,
  // because the "attach;" reports depend on a first load.
  void SetUp() override {
    unsetenv(kRawModuleEvents);
    unsetenv(kRawBareEvents);
    unsetenv(kRawModuleRefuse);
    ASSERT_EQ(GetModuleHandleA("RawModule.so"), nullptr) << "another test left the module loaded";
  }
  // Each test holds a fault scope. FailNext in MissingOrFaultedLoadsFailWithModNotFound sets up
  // its injected failure within it.
  platform::fault::Scope faults_;
};

// Returns the resource's bytes as text, or "error N" with GetLastError when it is not found. That
// lets one table row state either outcome as a single string.
std::string ResourceText(HMODULE module, LPCSTR name, LPCSTR type) {
  HRSRC found = FindResourceA(module, name, type);
  if (!found) return "error " + std::to_string(GetLastError());
  auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return std::string(data, SizeofResource(module, found));
}

}  // namespace

TEST_F(ModuleLoading, DllMainSeesFirstLoadAndLastFree) {
  HMODULE first = LoadLibraryA(kRawModule.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "attach;");
  EXPECT_EQ(GetModuleHandleA("RawModule.so"), first);

  // A second load returns the same handle and raises the count to 2. The first FreeLibrary only
  // brings it back to 1.
  EXPECT_EQ(LoadLibraryA(kRawModule.c_str()), first);
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "attach;") << "a second load does not attach again";
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "attach;");
  EXPECT_EQ(GetModuleHandleA("RawModule.so"), first) << "still loaded once";

  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "attach;detach;");
  EXPECT_EQ(GetModuleHandleA("RawModule.so"), nullptr);
  // The failing GetModuleHandleA just above sets this error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // After the last free the handle names nothing, so a third free fails.
  EXPECT_FALSE(FreeLibrary(first)) << "the handle is gone with the module";
}

TEST_F(ModuleLoading, WindowsNamesFindTheSameModule) {
  std::string windowsPath = kDir + "\\RawModule.DLL";
  HMODULE module = LoadLibraryA(windowsPath.c_str());
  ASSERT_NE(module, nullptr);
  // Each form finds the one module: its .so file name, a lower-case .dll name, the bare name
  // without extension, and both full paths.
  for (const std::string& name : {std::string("RawModule.so"), std::string("rawmodule.dll"), std::string("RAWMODULE"), kRawModule, windowsPath}) {
    EXPECT_EQ(GetModuleHandleA(name.c_str()), module) << name;
  }
  // A name with a folder compares the whole path, not only the file name.
  EXPECT_EQ(GetModuleHandleA("/nowhere/RawModule.dll"), nullptr);
  // A bare name finds the module already loaded.
  EXPECT_EQ(LoadLibraryA("RawModule.dll"), module);
  // Two frees balance the two loads, the Windows path and the bare name, so exactly one detach
  // follows.
  FreeLibrary(module);
  FreeLibrary(module);
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "attach;detach;");
}

// EXPECT_EXIT runs the block in a child process. The module's detach message on stderr at exit
// must match.
TEST_F(ModuleLoading, ModulesStillLoadedAtExitAreDetached) {
  EXPECT_EXIT(
      {
        LoadLibraryA(kRawModule.c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "RawModule: detach at process exit");
}

TEST_F(ModuleLoading, RefusedAttachUnloadsAtOnce) {
  setenv(kRawModuleRefuse, "1", 1);
  // The error is cleared first so the code checked below comes from this load.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA(kRawModule.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  // DllMain saw the attach it refused, then the detach as the module was unloaded at once.
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "attach;detach;");
  EXPECT_EQ(GetModuleHandleA("RawModule.so"), nullptr);
}

TEST_F(ModuleLoading, MissingOrFaultedLoadsFailWithModNotFound) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA((kDir + "/NoSuchModule.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // The next LoadLibraryA of kRawModule fails with ERROR_ACCESS_DENIED before the file is mapped,
  // so DllMain never runs.
  platform::fault::FailNext("LoadLibraryA", ERROR_ACCESS_DENIED, kRawModule);
  EXPECT_EQ(LoadLibraryA(kRawModule.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ModuleEvents(kRawModuleEvents), "") << "a faulted load runs nothing of the module";
}

TEST_F(ModuleLoading, GetProcAddressSeesOnlyTheModulesOwnExports) {
  HMODULE raw = LoadLibraryA(kRawModule.c_str());
  HMODULE bare = LoadLibraryA(kRawBare.c_str());
  ASSERT_TRUE(raw && bare);
  EXPECT_NE(GetProcAddress(raw, "DllGetClassObject"), nullptr);
  EXPECT_NE(GetProcAddress(bare, "DllMain"), nullptr);
  SetLastError(0);
  // RawBare exports DllMain but no class factory. The lookup fails with ERROR_PROC_NOT_FOUND.
  EXPECT_EQ(GetProcAddress(bare, "DllGetClassObject"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // RawBare links the platform, but the platform's exports are not RawBare's.
  EXPECT_EQ(GetProcAddress(bare, "GetLastError"), nullptr);
  EXPECT_EQ(GetProcAddress(bare, "AppendModuleEvent"), nullptr) << "hidden inside the module";
  FreeLibrary(bare);
  FreeLibrary(raw);
}

TEST_F(ModuleLoading, FileNameIsTheRealFullPath) {
  // Example: with kDir "/x/mods" the path is "/x/mods/../mods/RawModule.so", which the module must
  // report in canonical form.
  std::string roundabout = kDir + "/../" + std::filesystem::path(kDir).filename().string() + "/RawModule.so";
  HMODULE module = LoadLibraryA(roundabout.c_str());
  ASSERT_NE(module, nullptr);
  char buffer[1024];
  DWORD length = GetModuleFileNameA(module, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, length), std::filesystem::canonical(kRawModule).string());
  FreeLibrary(module);
  // After the last free the handle is stale, so the call writes nothing and reports
  // ERROR_MOD_NOT_FOUND.
  EXPECT_EQ(GetModuleFileNameA(module, buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModuleLoading, NamesAreAnsiTextAndFilesUtf8) {
  testing_support::TempDir dir;
  std::filesystem::copy_file(kRawModule, dir.path() / "R\xC3\xA4w.so");  // "Räw.so" on disk
  std::string ansiPath = dir.str() + "\\R\xE4w.dll";                   // the same in code page 1252
  HMODULE module = LoadLibraryA(ansiPath.c_str());
  ASSERT_NE(module, nullptr);
  // The lower-case r and the upper-case Ä (C4 in code page 1252) must fold to the loaded name.
  EXPECT_EQ(GetModuleHandleA("r\xC4w.DLL"), module) << "case folds in the ANSI code page too";
  char buffer[1024];
  DWORD length = GetModuleFileNameA(module, buffer, sizeof buffer);
  // The name comes back in the ANSI code page with the real .so extension, not as the UTF-8 bytes
  // on disk.
  EXPECT_EQ(std::string(buffer, length), std::filesystem::canonical(dir.path()).string() + "/R\xE4w.so");
  FreeLibrary(module);
}

TEST_F(ModuleLoading, ResourcesByTextAndIntegerTypes) {
  HMODULE module = LoadLibraryA(kRawModule.c_str());
  ASSERT_NE(module, nullptr);
  struct Case {
    LPCSTR name;
    LPCSTR type;
    std::string want;
  };
  // The text a missing name produces through ResourceText.
  const std::string notFound = "error " + std::to_string(ERROR_RESOURCE_NAME_NOT_FOUND);
  for (const Case& c : {
           // Rows cover several cases. Integer and "#201" names match. Text type names ignore
           // case. "#10" is the integer type 10, the same as RT_RCDATA. "201" without "#" is a
           // text name. An absent type gives ERROR_RESOURCE_TYPE_NOT_FOUND.
           Case{MAKEINTRESOURCEA(201), "RT_RCDATA", "Hello from RawModule\n"},
           Case{MAKEINTRESOURCEA(201), "rt_rcdata", "Hello from RawModule\n"},
           Case{"#201", "RT_RCDATA", "Hello from RawModule\n"},
           Case{MAKEINTRESOURCEA(201), RT_RCDATA, "integer-typed data\n"},
           Case{"greeting", "Texts", "Hello from RawModule\n"},
           Case{"201", "RT_RCDATA", notFound},  // a text name is not the integer 201
           Case{MAKEINTRESOURCEA(202), RT_RCDATA, notFound},
           Case{MAKEINTRESOURCEA(201), "#10", "integer-typed data\n"},
           Case{MAKEINTRESOURCEA(201), RT_STRING, "error " + std::to_string(ERROR_RESOURCE_TYPE_NOT_FOUND)},
       }) {
    // The failure message names the row, with integer names shown as "#N".
    EXPECT_EQ(ResourceText(module, c.name, c.type), c.want)
        << (IS_INTRESOURCE(c.name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(c.name)) : c.name);
  }
  // The text type "RT_RCDATA" and the integer type 10 are different types.
  EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(201), "RT_RCDATA"),
            FindResourceA(module, MAKEINTRESOURCEA(201), RT_RCDATA));
  FreeLibrary(module);
  // The freed handle no longer finds resources that were present while loaded.
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(201), RT_RCDATA), nullptr) << "gone with the module";
}
