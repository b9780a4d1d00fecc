#include "QuilCore/loader/mzComTimeout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(mzComTimeoutC, ZeroIsExpiredAtOnceAndStaysExpired) {
  mzComTimeoutC timeout(0);
  EXPECT_TRUE(timeout.isExpired());
  EXPECT_EQ(timeout.remaining(), 0u);
  EXPECT_TRUE(timeout.isExpired());
}

TEST(mzComTimeoutC, MinusOneNeverExpiresAndHasNoEnd) {
  mzComTimeoutC timeout(-1);
  EXPECT_FALSE(timeout.hasDeadline());
  EXPECT_FALSE(timeout.isExpired());
  EXPECT_EQ(timeout.remaining(), mzComTimeoutC::infinite);
}

TEST(mzComTimeoutC, OtherNegativeSpansLieInThePast) {
  mzComTimeoutC timeout(-5);
  EXPECT_TRUE(timeout.isExpired());
}

// Milliseconds of the monotonic clock since start, rounded up.
uint32_t elapsedSince(std::chrono::steady_clock::time_point start) {
  const auto span = std::chrono::steady_clock::now() - start;
  return static_cast<uint32_t>(std::chrono::ceil<std::chrono::milliseconds>(span).count());
}

// Checks that hold however long the test is held up: what is left lies between the span less
// the time measured around the call (and 1 ms of rounding) and the span itself.
TEST(mzComTimeoutC, RemainingIsTheSpanLessTheTimeThatPassed) {
  for (const int32_t span : {80, 999, 1000, 1001, 1999, 60000}) {
    const auto start = std::chrono::steady_clock::now();
    mzComTimeoutC timeout(span);
    const uint32_t left = timeout.remaining();
    const uint32_t elapsed = elapsedSince(start);
    EXPECT_LE(left, static_cast<uint32_t>(span)) << span;
    if (elapsed + 1 < static_cast<uint32_t>(span)) {
      // Also catches a span cut to under a second or carried wrongly into the seconds.
      EXPECT_GE(left, static_cast<uint32_t>(span) - elapsed - 1) << span;
    }
  }
  mzComTimeoutC longOne(60000);
  EXPECT_FALSE(longOne.isExpired());  // a minute cannot pass within the test
}

TEST(mzComTimeoutC, ExpiresOnceTheSpanHasPassedAndThenStaysZero) {
  mzComTimeoutC timeout(20);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));  // sleeps at least this long
  EXPECT_EQ(timeout.remaining(), 0u);
  EXPECT_TRUE(timeout.isExpired());
  EXPECT_EQ(timeout.remaining(), 0u);
}
