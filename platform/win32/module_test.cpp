/*
 * Tests the module calls against modules the process already has mapped. The executable and the
 * platform library are found by name and by address. Loads are counted on a library that was
 * already mapped. GetModuleFileNameA is checked against /proc/self/exe, including how it
 * truncates.
 */
#include "platform/win32/module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win32/error.h"

TEST(ModuleHandles, ExecutableAndPlatformAreFoundByName) {
  HMODULE exe = GetModuleHandleA(nullptr);
  ASSERT_NE(exe, nullptr);
  static const int inTheExecutable = 0;
  EXPECT_EQ(platform::ModuleFromAddress(&inTheExecutable), exe);

  HMODULE layer = platform::ModuleFromAddress(reinterpret_cast<const void*>(&LoadLibraryA));
  // The platform layer is its own shared library, so its handle differs from the executable's. The
  // three names exercise the ".dll" mapping, case folding and the suffix added to a bare name.
  ASSERT_NE(layer, exe);
  for (const char* name : {"libzoralplatform.so", "LIBZORALPLATFORM.DLL", "libzoralplatform"})
    EXPECT_EQ(GetModuleHandleA(name), layer) << name;
  EXPECT_EQ(GetModuleHandleA("nosuchmodule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // Modules the process started with stay loaded whatever FreeLibrary is told.
  EXPECT_TRUE(FreeLibrary(layer));
  EXPECT_EQ(GetModuleHandleA("libzoralplatform.so"), layer);
  // This address lies in no mapped module, so ModulePath finds nothing and FreeLibrary reports
  // ERROR_MOD_NOT_FOUND.
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x10)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleHandles, LoadingAModuleAlreadyMappedCountsLoads) {
  HMODULE layer = LoadLibraryA("libzoralplatform.dll");
  ASSERT_EQ(layer, platform::ModuleFromAddress(reinterpret_cast<const void*>(&LoadLibraryA)));
  EXPECT_NE(GetProcAddress(layer, "GetLastError"), nullptr);
  EXPECT_EQ(GetProcAddress(layer, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // This drops the count taken by LoadLibraryA back to zero. DisableThreadLibraryCalls still
  // succeeds because the process was started with this library.
  EXPECT_TRUE(FreeLibrary(layer));
  EXPECT_TRUE(DisableThreadLibraryCalls(layer));
  EXPECT_FALSE(DisableThreadLibraryCalls(nullptr));
}

TEST(ModuleFileName, FollowsWindowsTruncation) {
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  DWORD n = static_cast<DWORD>(exe.size());
  struct Case {
    DWORD size;
    DWORD result;
    std::string text;
    DWORD error;
  };
  // With size n+1 the path and its NUL fit, so n comes back. With size n only n-1 characters fit,
  // so n still comes back, along with ERROR_INSUFFICIENT_BUFFER.
  for (const Case& c : {Case{n + 10, n, exe, 0}, Case{n + 1, n, exe, 0},
                        Case{n, n, exe.substr(0, n - 1), ERROR_INSUFFICIENT_BUFFER},
                        Case{4, 4, exe.substr(0, 3), ERROR_INSUFFICIENT_BUFFER}}) {
    std::string buffer(c.size + 4, '#');
    // Cleared first, because a successful call never sets the last error, so it must read back 0.
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer.data(), c.size), c.result) << c.size;
    EXPECT_EQ(std::string(buffer.c_str()), c.text) << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.size;
  }
  char buffer[4096];
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, sizeof buffer), n);
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x10), buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}
