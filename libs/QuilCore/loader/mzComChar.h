// One character of a component string (mzComCharC, a UTF-16 code unit) and a writable reference
// to a character inside a string (mzComCharRefC). Case changes and character queries are answered
// by the core's string service; without it (built-in service) characters keep their case and the
// queries answer false.
#pragma once

#include <compare>
#include <cstdint>

#include "quilcore/mzIStringService.h"

class mzComCharC {
 public:
  constexpr mzComCharC() noexcept = default;
  constexpr mzComCharC(char16_t unit) noexcept : unit_(unit) {}
  // An 8-bit character becomes the unit of its unsigned byte value (0 to 255).
  constexpr mzComCharC(char c) noexcept : unit_(static_cast<unsigned char>(c)) {}

  constexpr char16_t unicode() const noexcept { return unit_; }

  friend constexpr bool operator==(mzComCharC a, mzComCharC b) noexcept { return a.unit_ == b.unit_; }
  friend constexpr auto operator<=>(mzComCharC a, mzComCharC b) noexcept { return a.unit_ <=> b.unit_; }
  // Against the unsigned byte value of an 8-bit character.
  friend constexpr bool operator==(mzComCharC a, char c) noexcept {
    return a.unit_ == static_cast<unsigned char>(c);
  }

  mzComCharC& operator+=(char16_t delta) noexcept {
    unit_ = static_cast<char16_t>(unit_ + delta);
    return *this;
  }
  mzComCharC& operator-=(char16_t delta) noexcept {
    unit_ = static_cast<char16_t>(unit_ - delta);
    return *this;
  }

  // Copies changed to lower or upper case.
  mzComCharC toLower() const;
  mzComCharC toUpper() const;

  // Character queries of the string service; false when the service does not answer.
  bool isSpace() const;
  bool isLetter() const;
  bool isPunct() const;
  bool isPrint() const;
  bool isUpper() const;
  bool isDigit() const;
  // The decimal digit's value, -1 for other characters (and without an answer).
  int32_t digitValue() const;

 private:
  char16_t unit_ = 0;
};

// A reference to the character at an index of a string: reading gives the value read when the
// reference was made; every change writes the new value back at the index. Valid while the
// string lives and keeps its handle.
class mzComCharRefC {
 public:
  mzComCharRefC(mzComStringHandle string, int32_t index) noexcept;

  operator mzComCharC() const noexcept { return value_; }
  char16_t unicode() const noexcept { return value_.unicode(); }

  mzComCharRefC& operator=(mzComCharC c);
  mzComCharRefC& operator=(const mzComCharRefC& other) { return *this = mzComCharC(other.value_); }
  mzComCharRefC& operator+=(char16_t delta);
  mzComCharRefC& operator-=(char16_t delta);
  // Change the character's case in the string.
  mzComCharRefC& toLower();
  mzComCharRefC& toUpper();

 private:
  void store();

  mzComCharC value_;
  mzComStringHandle string_;
  int32_t index_;
};
