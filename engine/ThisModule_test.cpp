/*
 * Checks that ThisModule gives the test executable's handle until a ScopedThisModule overrides it,
 * and gives it again after the scope ends.
 */
#include "engine/ThisModule.h"

#include <gtest/gtest.h>

#include "platform/win32/module.h"

namespace {

TEST(ThisModule, IsTheModuleHoldingTheEngineUntilTheFrameSetsIt) {
  EXPECT_EQ(ThisModule(), GetModuleHandleA(nullptr));  // linked into the test executable
  HMODULE chosen = platform::ModuleFromAddress(reinterpret_cast<const void*>(&GetModuleHandleA));
  // The chosen module must differ, or the override could not be seen.
  ASSERT_NE(chosen, ThisModule());
  {
    ScopedThisModule scope(chosen);
    EXPECT_EQ(ThisModule(), chosen);
  }
  EXPECT_EQ(ThisModule(), GetModuleHandleA(nullptr));
}

}  // namespace
