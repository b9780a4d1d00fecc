// A deadline for waits: created from a span in milliseconds, asked whether it has passed and how
// much of it is left. Measured on a monotonic clock, so a change of the system time neither
// expires a wait early nor lets it run on.
#pragma once

#include <cstdint>

class mzComTimeoutC {
 public:
  // seconds value of a timeout without deadline.
  static constexpr uint32_t noDeadline = 0xFFFFFFFFu;
  // What remaining() answers for a timeout without deadline (the platform's "infinite").
  static constexpr uint32_t infinite = 0xFFFFFFFFu;

  // -1: no deadline; otherwise the deadline lies the given milliseconds from now (0: now).
  explicit mzComTimeoutC(int32_t milliseconds);

  // False without deadline; true once the deadline has been seen passed (remembered).
  bool isExpired();
  // Milliseconds until the deadline, 0 once expired (remembered), infinite without deadline.
  uint32_t remaining();

  bool hasDeadline() const { return seconds_ != noDeadline; }

 private:
  // Seconds of the monotonic clock (low 32 bits, never all bits set) and milliseconds 0 to 999.
  uint32_t seconds_;
  uint32_t milliseconds_;
  bool expired_ = false;
};
