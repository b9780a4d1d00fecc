// The built-in string service, used when the core library offers none. It carries out what the
// base library cannot do without: create (8-bit text widened one byte per unit, wide text, UTF-16),
// copy, assign, release, the main 8-bit form (the low byte of each unit) and UTF-16 out, append,
// prepend, clear, length, substrings, case-sensitive comparison, decimal integers and translation
// as identity. Every other operation answers 1 and writes nothing, so the client's result stays
// neutral (for example the local 8-bit form and search give nothing, number(255, 16) gives "255").
// A handle is a heap-allocated std::u16string; a null handle is refused with 1.
#pragma once

#include "QuilCore/loader/mzComImpl.h"
#include "quilcore/mzIStringService.h"

// "mzIStringService" answers this object; everything else as mzComBaseC.
class stringFallbackImplC final : public mzComImplT<mzIStringService> {
 public:
  unsigned createEmpty(H* out) override;
  unsigned copy(H source, H* out) override;
  unsigned assign(H target, H source) override;
  unsigned releaseString(H* h) override;
  unsigned createFromLocal8Bit(const char* data, int32_t length, H* out) override;
  unsigned createFromWCharArray(const wchar_t* data, int32_t length, H* out) override;
  unsigned createFrom8BitWithArgument(const char*, int32_t, int32_t, H*) override { return 1; }
  unsigned createFromThirdForm(const char*, int32_t, H*) override { return 1; }
  unsigned createFromChars(const char* data, int32_t length, H* out) override;
  unsigned createFromUtf16(const char16_t* data, int32_t count, H* out) override;
  unsigned toLocal8Bit(H, mzIByteReceiver*) override { return 1; }
  unsigned toWCharArray(H, mzIWCharReceiver*) override { return 1; }
  unsigned to8BitWithArgument(H, int32_t, mzIByteReceiver*) override { return 1; }
  unsigned toThirdForm(H, mzIByteReceiver*) override { return 1; }
  unsigned toChars(H h, mzIByteReceiver* receiver) override;
  unsigned toUtf16(H h, mzIWCharReceiver* receiver) override;
  unsigned append(H h, H other) override;
  unsigned prepend(H h, H other) override;
  // Clamped: a position beyond the end gives an empty text.
  unsigned mid(H h, int32_t position, int32_t length, H* out) override;
  unsigned left(H h, int32_t n, H* out) override;
  // Clamped: n above the length gives the whole text.
  unsigned right(H h, int32_t n, H* out) override;
  unsigned length(H h, int32_t* count) override;
  unsigned integerProperty(H, int32_t*) override { return 1; }
  unsigned argString(H, H, int32_t, char16_t, H*) override { return 1; }
  unsigned argDouble(H, double, int32_t, int32_t, int32_t, int32_t, H*) override { return 1; }
  unsigned argInt2(H, int32_t, int32_t, int32_t, char16_t, H*) override { return 1; }
  unsigned argInt(H, int32_t, int32_t, int32_t, char16_t, H*) override { return 1; }
  unsigned replaceAll(H, H, H, int32_t) override { return 1; }
  unsigned replaceRange(H, int32_t, int32_t, H) override { return 1; }
  unsigned clear(H h) override;
  // Units by value, a prefix first; the case mode is not looked at.
  unsigned compare(H h, H other, int32_t caseMode, int32_t* result) override;
  unsigned derivedCopy1(H, H*) override { return 1; }
  unsigned derivedCopy2(H, H*) override { return 1; }
  unsigned changeInPlace2(H, int32_t, int32_t) override { return 1; }
  unsigned numberDouble(double, char, int32_t, H*) override { return 1; }
  // Decimal, whatever the base.
  unsigned numberInt(int32_t value, int32_t base, H* out) override;
  unsigned numberUInt(uint32_t, int32_t, H*) override { return 1; }
  unsigned normalized(H, H*) override { return 1; }
  unsigned indexOf(H, H, int32_t, int32_t, int32_t*) override { return 1; }
  unsigned lastIndexOf(H, H, int32_t, int32_t, int32_t*) override { return 1; }
  unsigned operation3(int32_t, int32_t, int32_t) override { return 1; }
  unsigned remove(H, int32_t, int32_t) override { return 1; }
  unsigned changeInPlace1a(H, int32_t) override { return 1; }
  unsigned changeInPlace1b(H, int32_t) override { return 1; }
  // Not carried out: the ok flag, when given, becomes false.
  unsigned toDouble(H, double*, bool* ok) override { return notConverted(ok); }
  unsigned toInt(H, int32_t*, bool* ok) override { return notConverted(ok); }
  unsigned toUInt(H, uint32_t*, bool*) override { return 1; }
  unsigned toLongLong(H, int64_t*, bool*) override { return 1; }
  unsigned toFloat(H, float*, bool*) override { return 1; }
  unsigned charToLower(char16_t*) override { return 1; }
  unsigned toLowerInPlace(H) override { return 1; }
  unsigned charToUpper(char16_t*) override { return 1; }
  unsigned toUpperInPlace(H) override { return 1; }
  unsigned toLowerCopy(H, H*) override { return 1; }
  unsigned toUpperCopy(H, H*) override { return 1; }
  unsigned charAt(H, int32_t, char16_t*) override { return 1; }
  unsigned setCharAt(H, int32_t, char16_t) override { return 1; }
  unsigned isSpace(char16_t, uint8_t*) override { return 1; }
  unsigned isLetter(char16_t, uint8_t*) override { return 1; }
  unsigned isPunct(char16_t, uint8_t*) override { return 1; }
  unsigned isPrint(char16_t, uint8_t*) override { return 1; }
  unsigned digitValue(char16_t, int32_t*) override { return 1; }
  unsigned isUpper(char16_t, uint8_t*) override { return 1; }
  unsigned isDigit(char16_t, uint8_t*) override { return 1; }
  unsigned operation2a(int32_t, int32_t) override { return 1; }
  unsigned operation2b(int32_t, int32_t) override { return 1; }
  unsigned derivedStatic(H, H*) override { return 1; }
  // A copy of the text.
  unsigned translate(H text, H context, H* out) override;
  unsigned translate3(H, H, H, H*) override { return 1; }
  unsigned derivedFromTwo(H, H, H*) override { return 1; }
  unsigned trimmed(H, H*) override { return 1; }
  unsigned derivedCopy4(H, H*) override { return 1; }
  unsigned derivedCopy5(H, H*) override { return 1; }
  unsigned derivedCopy6(H, H*) override { return 1; }
  unsigned derivedCopy7(H, H*) override { return 1; }
  unsigned derivedCopy8(H, H*) override { return 1; }

 private:
  static unsigned notConverted(bool* ok) {
    if (ok) *ok = false;
    return 1;
  }
};

// The built-in string service of this library: created once on first use, never released.
mzIStringService* stringFallback();
