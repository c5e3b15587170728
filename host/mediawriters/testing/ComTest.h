#pragma once
// COM initialised for one test, as the media detector needs it.
#include <gtest/gtest.h>

#include "platform/com/com.h"

namespace host::media::testing {

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

}  // namespace host::media::testing
