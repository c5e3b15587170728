#include "platform/base/fault.h"

#include <gtest/gtest.h>

TEST(Fault, RulesMatchSubjectSkipAndCount) {
  platform::fault::Scope scope;
  platform::fault::Inject({"CreateFileA", 5, 1, 2, "/tmp/X"});
  EXPECT_FALSE(platform::fault::Take("CreateFileA", "/tmp/y"));
  EXPECT_FALSE(platform::fault::Take("CreateFileA", "/tmp/x"));  // skipped
  EXPECT_EQ(platform::fault::Take("CreateFileA", "/TMP/x"), 5);
  EXPECT_EQ(platform::fault::Take("CreateFileA", "/tmp/x"), 5);
  EXPECT_FALSE(platform::fault::Take("CreateFileA", "/tmp/x"));  // used up
}
