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

TEST(mzComTimeoutC, RemainingCountsDownToTheDeadlineAndThenStaysZero) {
  mzComTimeoutC timeout(80);
  EXPECT_FALSE(timeout.isExpired());
  const uint32_t first = timeout.remaining();
  EXPECT_GT(first, 0u);
  EXPECT_LE(first, 80u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(timeout.remaining(), 0u);
  EXPECT_TRUE(timeout.isExpired());
}

TEST(mzComTimeoutC, SpansCarryIntoSeconds) {
  // 1999 ms from any starting millisecond must not expire early or be cut to under a second.
  mzComTimeoutC timeout(1999);
  EXPECT_FALSE(timeout.isExpired());
  EXPECT_GT(timeout.remaining(), 1000u);
  EXPECT_LE(timeout.remaining(), 1999u);
}
