#pragma once
// A fixture for tests of a COM server module: COM initialised and a private
// registry for each test, the module not loaded before or after it.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/fault.h"
#include "platform/com/com.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "tests/support/ServerModule.h"

namespace testing_support {

class ServerModuleTest : public ::testing::Test {
 protected:
  explicit ServerModuleTest(std::string path) : module_(std::move(path)) {}

  void SetUp() override {
    ASSERT_FALSE(module_.IsLoaded()) << "an earlier test left the module loaded";
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
    EXPECT_FALSE(module_.IsLoaded()) << "the module stayed loaded after the test";
  }

  ServerModule module_;
  PrivateRegistry registry_;
  platform::fault::Scope faults_;
};

}  // namespace testing_support
