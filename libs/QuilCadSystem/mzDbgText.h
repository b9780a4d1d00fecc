// Text into a fixed buffer without the heap, locale or stdio, for code that runs in a fault
// handler. What does not fit is cut; the buffer stays NUL-terminated.
#pragma once

#include <cstddef>
#include <cstdint>

class mzDbgTextC {
 public:
  // capacity includes the NUL; 0 is allowed (nothing is written).
  mzDbgTextC(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
    if (capacity_) buffer_[0] = 0;
  }

  void put(const char* text) {
    for (; text && *text; ++text) putChar(*text);
  }
  void putChar(char c) {
    if (length_ + 1 < capacity_) {
      buffer_[length_++] = c;
      buffer_[length_] = 0;
    } else {
      cut_ = true;
    }
  }
  void putDecimal(int64_t value) {
    char digits[24];
    int n = 0;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (value < 0) putChar('-');
    while (n) putChar(digits[--n]);
  }
  // Lowercase hex digits without leading zeros ("%x").
  void putHex(uint64_t value) {
    char digits[16];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value);
    while (n) putChar(digits[--n]);
  }

  size_t length() const { return length_; }
  // False when something was cut.
  bool complete() const { return !cut_; }

 private:
  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
  bool cut_ = false;
};
