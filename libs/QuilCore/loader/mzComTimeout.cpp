#include "QuilCore/loader/mzComTimeout.h"

#include <chrono>

namespace {

struct clockPointS {
  uint32_t seconds;
  uint32_t milliseconds;
};

// The monotonic clock as seconds (low 32 bits) and milliseconds. The value all bits set is kept
// free for "no deadline".
clockPointS now() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  uint32_t seconds = static_cast<uint32_t>(static_cast<uint64_t>(ms / 1000));
  if (seconds == mzComTimeoutC::noDeadline) seconds = 0;
  return {seconds, static_cast<uint32_t>(ms % 1000)};
}

// Milliseconds from a to b, negative when b lies before a. Seconds wrap modulo 2^32.
int64_t spanMs(const clockPointS& a, uint32_t bSeconds, uint32_t bMilliseconds) {
  const int64_t seconds = static_cast<int32_t>(bSeconds - a.seconds);
  return seconds * 1000 + static_cast<int64_t>(bMilliseconds) - static_cast<int64_t>(a.milliseconds);
}

}  // namespace

mzComTimeoutC::mzComTimeoutC(int32_t milliseconds) {
  if (milliseconds == -1) {
    seconds_ = noDeadline;
    milliseconds_ = 0;
    return;
  }
  // Other negative spans are a deadline in the past.
  const clockPointS start = now();
  const int64_t total = static_cast<int64_t>(start.milliseconds) + milliseconds;
  int64_t carry = total / 1000;
  int64_t rest = total % 1000;
  if (rest < 0) {
    rest += 1000;
    carry -= 1;
  }
  uint32_t seconds = start.seconds + static_cast<uint32_t>(carry);
  if (seconds == noDeadline) seconds = 0;
  seconds_ = seconds;
  milliseconds_ = static_cast<uint32_t>(rest);
}

bool mzComTimeoutC::isExpired() {
  if (!hasDeadline()) return false;
  if (expired_) return true;
  if (spanMs(now(), seconds_, milliseconds_) <= 0) expired_ = true;
  return expired_;
}

uint32_t mzComTimeoutC::remaining() {
  if (!hasDeadline()) return infinite;
  if (expired_) return 0;
  const int64_t left = spanMs(now(), seconds_, milliseconds_);
  if (left <= 0) {
    expired_ = true;
    return 0;
  }
  return static_cast<uint32_t>(left);
}
