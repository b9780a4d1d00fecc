// The core library's string service and the receivers that bring converted text back from it.
//
// Text lives inside the service as UTF-16 code units, so lengths and positions count 16-bit units.
// A string is known to its users only by a handle, which the service creates and releases; a
// handle is never shared by two client strings. Every operation answers an unsigned status, 0 for
// success; on failure its out-parameters are left as they were. Lengths given with text count
// units; -1 means up to the terminating zero. Case mode 1 compares with regard to case, 0 without.
//
// The 8-bit forms: the main form is Latin-1 (one byte per unit below 256; other units become '?'),
// the local form (file names, the environment) and the third form are UTF-8. Wide text is wchar_t
// text, UTF-32 on Linux, and converts to and from UTF-16.
//
// Any thread may call the service; one handle is used by one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

// A string of the service; opaque to its users.
struct mzComStringDataS;
using mzComStringHandle = mzComStringDataS*;

// Receives 8-bit text in one or more blocks; each block is appended. Answers 0.
class mzIByteReceiver : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIByteReceiver"};
    return id;
  }
  virtual unsigned receive(const char* data, int32_t length) = 0;
};

// Receives UTF-16 text in one or more blocks; each block is appended. Answers 0.
class mzIWCharReceiver : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIWCharReceiver"};
    return id;
  }
  virtual unsigned receive(const char16_t* data, int32_t count) = 0;
};

// The operations in the order of the service's table. "Not called by the system" operations keep
// their place so the table stays the same; the stand-in answers 1 for them. Unlike the other
// services' statuses these are not [[nodiscard]]: the string client presets every out parameter
// and takes a failed call as an empty result, at nearly every call.
class mzIStringService : public mzIUnknown {
 public:
  using H = mzComStringHandle;

  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIStringService"};
    return id;
  }

  virtual unsigned createEmpty(H* out) = 0;
  virtual unsigned copy(H source, H* out) = 0;
  // The target takes the content of the source; the target's handle stays.
  virtual unsigned assign(H target, H source) = 0;
  // Releases *h and sets it to null; a null handle is accepted.
  virtual unsigned releaseString(H* h) = 0;
  virtual unsigned createFromLocal8Bit(const char* data, int32_t length, H* out) = 0;
  virtual unsigned createFromWCharArray(const wchar_t* data, int32_t length, H* out) = 0;
  // Not called by the system.
  virtual unsigned createFrom8BitWithArgument(const char* data, int32_t length, int32_t argument, H* out) = 0;
  virtual unsigned createFromThirdForm(const char* data, int32_t length, H* out) = 0;
  virtual unsigned createFromChars(const char* data, int32_t length, H* out) = 0;
  virtual unsigned createFromUtf16(const char16_t* data, int32_t count, H* out) = 0;
  virtual unsigned toLocal8Bit(H h, mzIByteReceiver* receiver) = 0;
  virtual unsigned toWCharArray(H h, mzIWCharReceiver* receiver) = 0;
  // Not called by the system.
  virtual unsigned to8BitWithArgument(H h, int32_t argument, mzIByteReceiver* receiver) = 0;
  virtual unsigned toThirdForm(H h, mzIByteReceiver* receiver) = 0;
  virtual unsigned toChars(H h, mzIByteReceiver* receiver) = 0;
  virtual unsigned toUtf16(H h, mzIWCharReceiver* receiver) = 0;
  virtual unsigned append(H h, H other) = 0;
  // Puts other in front of h; other is unchanged.
  virtual unsigned prepend(H h, H other) = 0;
  // From the position, at most length units (-1: to the end).
  virtual unsigned mid(H h, int32_t position, int32_t length, H* out) = 0;
  virtual unsigned left(H h, int32_t n, H* out) = 0;
  virtual unsigned right(H h, int32_t n, H* out) = 0;
  virtual unsigned length(H h, int32_t* count) = 0;
  // Not called by the system.
  virtual unsigned integerProperty(H h, int32_t* value) = 0;
  // A copy of h whose lowest-numbered placeholders "%n" are replaced by the value, padded to the
  // field width (positive: right-aligned, negative: left-aligned) with the fill character.
  virtual unsigned argString(H h, H value, int32_t fieldWidth, char16_t fill, H* out) = 0;
  // Not called by the system.
  virtual unsigned argDouble(H h, double value, int32_t a, int32_t b, int32_t c, int32_t d, H* out) = 0;
  // Not called by the system.
  virtual unsigned argInt2(H h, int32_t value, int32_t fieldWidth, int32_t base, char16_t fill, H* out) = 0;
  // As argString, with the integer written in the base (2 to 36); with the fill '0' a minus sign
  // comes before the zeros.
  virtual unsigned argInt(H h, int32_t value, int32_t fieldWidth, int32_t base, char16_t fill, H* out) = 0;
  // Replaces every occurrence of before (none when it is empty) in place.
  virtual unsigned replaceAll(H h, H before, H after, int32_t caseMode) = 0;
  virtual unsigned replaceRange(H h, int32_t position, int32_t count, H replacement) = 0;
  virtual unsigned clear(H h) = 0;
  // Writes a result below 0, 0 or above 0.
  virtual unsigned compare(H h, H other, int32_t caseMode, int32_t* result) = 0;
  // Not called by the system.
  virtual unsigned derivedCopy1(H h, H* out) = 0;
  virtual unsigned derivedCopy2(H h, H* out) = 0;
  virtual unsigned changeInPlace2(H h, int32_t a, int32_t b) = 0;
  // Formats 'e', 'E', 'f', 'g', 'G' as printf in the C locale; precision below 0 means 6.
  virtual unsigned numberDouble(double value, char format, int32_t precision, H* out) = 0;
  // The integer in the base (2 to 36, lower-case digits), "-" before negative values.
  virtual unsigned numberInt(int32_t value, int32_t base, H* out) = 0;
  // The same for an unsigned value.
  virtual unsigned numberUInt(uint32_t value, int32_t base, H* out) = 0;
  // The normalised copy keys are stored and looked up in: lower case, so that texts that differ
  // only in case meet.
  virtual unsigned normalized(H h, H* out) = 0;
  // First occurrence at or after start (negative: counted from the end); -1 when absent.
  virtual unsigned indexOf(H h, H needle, int32_t start, int32_t caseMode, int32_t* position) = 0;
  // Last occurrence starting at or before start (-1: from the end); -1 when absent.
  virtual unsigned lastIndexOf(H h, H needle, int32_t start, int32_t caseMode, int32_t* position) = 0;
  // Not called by the system.
  virtual unsigned operation3(int32_t a, int32_t b, int32_t c) = 0;
  virtual unsigned remove(H h, int32_t position, int32_t count) = 0;
  // Not called by the system.
  virtual unsigned changeInPlace1a(H h, int32_t a) = 0;
  virtual unsigned changeInPlace1b(H h, int32_t a) = 0;
  // C-locale number, white space around it allowed. ok (may be null) tells whether the whole text
  // was a number; on failure *value is 0.
  virtual unsigned toDouble(H h, double* value, bool* ok) = 0;
  // Decimal integer with optional sign, white space around it allowed; as toDouble.
  virtual unsigned toInt(H h, int32_t* value, bool* ok) = 0;
  // Not called by the system.
  virtual unsigned toUInt(H h, uint32_t* value, bool* ok) = 0;
  virtual unsigned toLongLong(H h, int64_t* value, bool* ok) = 0;
  virtual unsigned toFloat(H h, float* value, bool* ok) = 0;
  virtual unsigned charToLower(char16_t* c) = 0;
  virtual unsigned toLowerInPlace(H h) = 0;
  virtual unsigned charToUpper(char16_t* c) = 0;
  virtual unsigned toUpperInPlace(H h) = 0;
  virtual unsigned toLowerCopy(H h, H* out) = 0;
  virtual unsigned toUpperCopy(H h, H* out) = 0;
  // 1 for an index outside the string.
  virtual unsigned charAt(H h, int32_t index, char16_t* c) = 0;
  virtual unsigned setCharAt(H h, int32_t index, char16_t c) = 0;
  // Character queries write 1 or 0.
  virtual unsigned isSpace(char16_t c, uint8_t* flag) = 0;
  virtual unsigned isLetter(char16_t c, uint8_t* flag) = 0;
  virtual unsigned isPunct(char16_t c, uint8_t* flag) = 0;
  virtual unsigned isPrint(char16_t c, uint8_t* flag) = 0;
  // The decimal digit's value, -1 for other characters.
  virtual unsigned digitValue(char16_t c, int32_t* value) = 0;
  virtual unsigned isUpper(char16_t c, uint8_t* flag) = 0;
  virtual unsigned isDigit(char16_t c, uint8_t* flag) = 0;
  // Not called by the system.
  virtual unsigned operation2a(int32_t a, int32_t b) = 0;
  virtual unsigned operation2b(int32_t a, int32_t b) = 0;
  virtual unsigned derivedStatic(H value, H* out) = 0;
  // The translation of the text in the context (a module name); for now the text itself.
  virtual unsigned translate(H text, H context, H* out) = 0;
  // Not called by the system.
  virtual unsigned translate3(H text, H context, H comment, H* out) = 0;
  virtual unsigned derivedFromTwo(H h, H other, H* out) = 0;
  // A copy without white space at both ends.
  virtual unsigned trimmed(H h, H* out) = 0;
  // Not called by the system.
  virtual unsigned derivedCopy4(H h, H* out) = 0;
  virtual unsigned derivedCopy5(H h, H* out) = 0;
  virtual unsigned derivedCopy6(H h, H* out) = 0;
  virtual unsigned derivedCopy7(H h, H* out) = 0;
  virtual unsigned derivedCopy8(H h, H* out) = 0;
};

// The export getStringService: fills *service with the core's string service (not counted for the
// caller; the service lives as long as the core library). Answers 0.
using mzGetStringServiceF = unsigned (*)(mzIStringService** service);
