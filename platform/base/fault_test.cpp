/*
 * Tests rule matching with subject, skip and count, and the hold protocol across two threads. Also
 * checks that holds no call reached are dropped, and that Armed tracks exactly when a rule or hold
 * names a call.
 */
#include "platform/base/fault.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

TEST(Fault, RulesMatchSubjectSkipAndCount) {
  platform::fault::Scope scope;
  // Code 5, skip 1, count 2, subject "/tmp/X".
  platform::fault::Inject({"CreateFileA", 5, 1, 2, "/tmp/X"});
  // A mismatched subject does not use up the skip.
  EXPECT_FALSE(platform::fault::Take("CreateFileA", "/tmp/y"));
  EXPECT_FALSE(platform::fault::Take("CreateFileA", "/tmp/x"));  // skipped
  EXPECT_EQ(platform::fault::Take("CreateFileA", "/TMP/x"), 5);
  EXPECT_EQ(platform::fault::Take("CreateFileA", "/tmp/x"), 5);
  EXPECT_FALSE(platform::fault::Take("CreateFileA", "/tmp/x"));  // used up
}

TEST(Fault, AHeldCallWaitsUntilReleasedAndThenMeetsTheRules) {
  using namespace std::chrono_literals;
  platform::fault::Scope scope;
  platform::fault::HoldNext("GdipCreateBitmapFromFile", "/tmp/a.png");
  // A hold exists, but no call has reached it, so the wait times out.
  EXPECT_FALSE(platform::fault::AwaitHeld("GdipCreateBitmapFromFile", 10ms)) << "no call yet";
  // A hold with a different subject leaves the call alone, and since no rule exists, it gets no
  // code.
  EXPECT_FALSE(platform::fault::Take("GdipCreateBitmapFromFile", "/tmp/b.png")) << "another subject goes on";

  std::atomic<bool> done{false};
  std::optional<std::int32_t> code;
  std::thread caller([&] {
    // Matches the hold's "/tmp/a.png" case-insensitively, so this thread blocks inside Take.
    code = platform::fault::Take("GdipCreateBitmapFromFile", "/tmp/A.png");
    done = true;
  });
  EXPECT_TRUE(platform::fault::AwaitHeld("GdipCreateBitmapFromFile"));
  // The held thread has unlocked the mutex while it waits, so this Take is not blocked.
  EXPECT_FALSE(platform::fault::Take("CreateFileA", "/tmp/a.png")) << "other calls go on meanwhile";
  std::this_thread::sleep_for(20ms);
  // After 20 ms, the caller is still inside Take.
  EXPECT_FALSE(done);
  platform::fault::FailNext("GdipCreateBitmapFromFile", 7);  // added while the call waits
  platform::fault::Release("GdipCreateBitmapFromFile");
  caller.join();
  EXPECT_EQ(code, 7);
  // The waiter erased its hold when it resumed, so this call neither waits nor finds a rule.
  EXPECT_FALSE(platform::fault::Take("GdipCreateBitmapFromFile", "/tmp/a.png")) << "the hold was used up";
}

TEST(Fault, ReleaseAndResetEndHoldsThatNoCallReached) {
  platform::fault::Scope scope;
  platform::fault::HoldNext("CreateFileA");
  platform::fault::Release("CreateFileA");
  // Release dropped the hold before any call reached it, so this Take does not block.
  EXPECT_FALSE(platform::fault::Take("CreateFileA", "/tmp/x")) << "returns at once";

  platform::fault::HoldNext("CreateFileA");
  std::thread caller([] { platform::fault::Take("CreateFileA", "/tmp/x"); });
  EXPECT_TRUE(platform::fault::AwaitHeld("CreateFileA"));
  // This second hold is unreached when Reset runs, so Reset drops it while it releases the held
  // first one.
  platform::fault::HoldNext("CreateFileA");
  platform::fault::Reset();
  caller.join();
  EXPECT_FALSE(platform::fault::Take("CreateFileA", "/tmp/x")) << "returns at once";
}

// Callers skip Take (and making its subject) when the call is not armed: it
// must be armed exactly while a rule or a hold could act on the call.
TEST(Fault, ACallIsArmedWhileARuleOrHoldNamesIt) {
  platform::fault::Scope scope;
  EXPECT_FALSE(platform::fault::Armed("QueryInterface"));
  // Skip 1 and count 1: the first "{x}" call passes, the second fails, and then the rule is gone.
  platform::fault::Inject({"QueryInterface", 5, 1, 1, "{X}"});
  EXPECT_TRUE(platform::fault::Armed("QueryInterface"));
  EXPECT_FALSE(platform::fault::Armed("CoCreateInstance"));
  EXPECT_FALSE(platform::fault::Take("QueryInterface", "{x}"));  // skipped, the rule stays
  EXPECT_TRUE(platform::fault::Armed("QueryInterface"));
  EXPECT_EQ(platform::fault::Take("QueryInterface", "{x}"), 5);
  EXPECT_FALSE(platform::fault::Armed("QueryInterface")) << "used up";

  platform::fault::HoldNext("CoCreateInstance");
  EXPECT_TRUE(platform::fault::Armed("CoCreateInstance"));
  platform::fault::Release("CoCreateInstance");
  EXPECT_FALSE(platform::fault::Armed("CoCreateInstance"));
  // A count of -1 is never used up; only Reset removes this rule.
  platform::fault::Inject({"CoCreateInstance", 5, 0, -1, ""});
  platform::fault::Reset();
  EXPECT_FALSE(platform::fault::Armed("CoCreateInstance"));
}
