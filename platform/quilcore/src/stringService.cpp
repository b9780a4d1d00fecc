// The string service of the core library stand-in and its export getStringService.
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "engineIid.h"
#include "enginePtr.h"
#include "engineTranslations.h"
#include "quilcore/mzIStringService.h"
#include "quilcore/quilcoreExport.h"
#include "staticService.h"
#include "stringText.h"
#include "textcodec/utf8.h"

namespace quilcore {
namespace {

constexpr unsigned ok = 0;
constexpr unsigned failed = 1;

using H = mzComStringHandle;

// A negative length marks zero-terminated text, which is measured here. A length of 0 or more is
// taken as given, so such data may hold zero characters or lack a terminator.
size_t lengthOf(const char* data, int32_t length) {
  return length < 0 ? std::strlen(data) : static_cast<size_t>(length);
}

size_t lengthOf(const wchar_t* data, int32_t length) {
  return length < 0 ? std::wcslen(data) : static_cast<size_t>(length);
}

size_t lengthOf(const char16_t* data, int32_t length) {
  return length < 0 ? std::char_traits<char16_t>::length(data) : static_cast<size_t>(length);
}

// A new handle holding text; null only when memory runs out.
H make(std::u16string&& text) { return new (std::nothrow) mzComStringDataS{std::move(text)}; }
// Copies the viewed units, so the new string does not depend on the text the view was taken from.
H make(u16view text) { return new (std::nothrow) mzComStringDataS{std::u16string(text)}; }

// Takes ownership of created: it either reaches the caller through out or is deleted here, so a
// missing out does not leak the string. On failure out is not written.
unsigned answer(H created, H* out) {
  if (!created || !out) {
    delete created;
    return failed;
  }
  *out = created;
  return ok;
}

// The shared path of the create methods: decode appends units to an empty text, which then moves
// into a new handle. Null data is not an error but gives an empty string. It is tested before
// lengthOf, which would read through the pointer when length is negative.
template <class Decode, class Char>
unsigned createWith(const Char* data, int32_t length, H* out, Decode decode) {
  std::u16string text;
  if (data) decode(text, data, lengthOf(data, length));
  return answer(make(std::move(text)), out);
}

// The bytes belong to the calling method, which passes a local string. The receiver therefore has
// to use or copy them before receive returns.
unsigned deliver8(mzIByteReceiver* receiver, const std::string& bytes) {
  if (!receiver) return failed;
  receiver->receive(bytes.data(), static_cast<int32_t>(bytes.size()));
  return ok;
}

// Hands over the string's own units without a copy, so the pointer holds only while the string
// behind the view stays unchanged.
unsigned deliver16(mzIWCharReceiver* receiver, u16view text) {
  if (!receiver) return failed;
  receiver->receive(text.data(), static_cast<int32_t>(text.size()));
  return ok;
}

unsigned flag(bool value, uint8_t* out) {
  if (!out) return failed;
  *out = value ? 1 : 0;
  return ok;
}

// Placement of a substring, clamped to the text: position beyond the end gives an empty text.
u16view midOf(u16view text, int64_t position, int64_t count) {
  // The arithmetic is done in 64 bits, so sums and differences of 32-bit positions and counts
  // cannot overflow.
  const auto size = static_cast<int64_t>(text.size());
  if (position < 0) {
    // Units before the start use up part of the count: position -2 with count 5 becomes position 0
    // with count 3. A count that is negative from the outset is left alone, since it asks for the
    // rest of the text.
    if (count >= 0) count += position;
    position = 0;
  }
  if (position >= size || count == 0) return {};
  // Position is below size here, so the remainder is at least 1. With size 10, position 7 and
  // count 5, the count is cut to 3.
  if (count < 0 || count > size - position) count = size - position;
  return text.substr(static_cast<size_t>(position), static_cast<size_t>(count));
}

// The 64-bit parameter lets numberInt and numberUInt share this function: an unsigned 4294967295
// stays positive instead of turning into -1. The text is emptied first because appendInteger only
// appends.
bool numberText(int64_t value, int32_t base, std::u16string& out) {
  out.clear();
  appendInteger(out, value, base);
  return true;
}

// Strings are plain heap objects behind raw handles. A handle written to an out parameter belongs
// to the caller, who gives it back through releaseString. Methods without an H out parameter that
// alter text change the object behind the handle, so other holders of the same handle see the
// change. The service keeps no state of its own between calls.
class stringServiceC final : public staticServiceT<mzIStringService> {
 public:
  unsigned createEmpty(H* out) override { return answer(make(std::u16string()), out); }
  unsigned copy(H source, H* out) override { return source ? answer(make(textOf(source)), out) : failed; }
  unsigned assign(H target, H source) override {
    if (!target || !source) return failed;
    // Copies the text and not the handle, so the two strings change independently afterwards.
    // Assigning a string to itself has nothing to do.
    if (target != source) target->text = source->text;
    return ok;
  }
  unsigned releaseString(H* h) override {
    if (!h) return failed;
    // Deleting null does nothing, and the slot is set to null afterwards, so releasing the same
    // slot twice succeeds. Copies of the handle kept elsewhere are dangling after this.
    delete *h;
    *h = nullptr;
    return ok;
  }
  // The local 8-bit form is treated as UTF-8 here and in toLocal8Bit, so the two directions match.
  unsigned createFromLocal8Bit(const char* data, int32_t length, H* out) override {
    return createWith(data, length, out, appendFromUtf8);
  }
  // The result can have more units than length says, because appendFromWide splits a character
  // above 0xFFFF into a surrogate pair.
  unsigned createFromWCharArray(const wchar_t* data, int32_t length, H* out) override {
    return createWith(data, length, out, appendFromWide);
  }
  unsigned createFrom8BitWithArgument(const char*, int32_t, int32_t, H*) override { return failed; }
  unsigned createFromThirdForm(const char* data, int32_t length, H* out) override {
    return createWith(data, length, out, appendFromUtf8);
  }
  // Each byte becomes one unit of the same value, so decoding cannot fail and the length is kept.
  unsigned createFromChars(const char* data, int32_t length, H* out) override {
    return createWith(data, length, out, appendFromLatin1);
  }
  unsigned createFromUtf16(const char16_t* data, int32_t count, H* out) override {
    // The units are taken as they stand; a surrogate without its partner is kept and not replaced.
    return createWith(data, count, out,
                      [](std::u16string& text, const char16_t* d, size_t n) { text.assign(d, n); });
  }

  unsigned toLocal8Bit(H h, mzIByteReceiver* receiver) override { return toUtf8(h, receiver); }
  unsigned toWCharArray(H h, mzIWCharReceiver* receiver) override { return toUtf16(h, receiver); }
  unsigned to8BitWithArgument(H, int32_t, mzIByteReceiver*) override { return failed; }
  unsigned toThirdForm(H h, mzIByteReceiver* receiver) override { return toUtf8(h, receiver); }
  unsigned toChars(H h, mzIByteReceiver* receiver) override {
    if (!h) return failed;
    // Member and key names are short and converted on every call by name: those go through the
    // stack, without a string to make and free.
    if (char shortBytes[64]; h->text.size() <= sizeof shortBytes) {
      if (!receiver) return failed;
      const char* end = copyLatin1(h->text, shortBytes);
      // The buffer lives in this stack frame, so the receiver must copy whatever it wants to keep
      // before receive returns. Latin-1 needs one byte per unit, which is why 64 units fit
      // exactly.
      receiver->receive(shortBytes, static_cast<int32_t>(end - shortBytes));
      return ok;
    }
    std::string bytes;
    appendLatin1(bytes, h->text);
    return deliver8(receiver, bytes);
  }
  unsigned toUtf16(H h, mzIWCharReceiver* receiver) override {
    return h ? deliver16(receiver, h->text) : failed;
  }

  unsigned append(H h, H other) override {
    if (!h || !other) return failed;
    // Both handles may name the same string: the standard append allows it, and the text is then
    // doubled.
    h->text.append(other->text);
    return ok;
  }
  unsigned prepend(H h, H other) override {
    if (!h || !other) return failed;
    h->text.insert(0, other->text);
    return ok;
  }
  // A negative length asks for everything from position to the end; midOf clamps the rest, so an
  // out-of-range position gives an empty string and not a failure.
  unsigned mid(H h, int32_t position, int32_t length, H* out) override {
    return h ? answer(make(midOf(h->text, position, length)), out) : failed;
  }
  unsigned left(H h, int32_t n, H* out) override {
    if (!h) return failed;
    u16view text(h->text);
    // A negative n takes the whole text, and substr cuts an n beyond the end down to the size.
    return answer(make(n < 0 ? text : text.substr(0, static_cast<size_t>(n))), out);
  }
  unsigned right(H h, int32_t n, H* out) override {
    if (!h) return failed;
    u16view text(h->text);
    // With 5 units and n 2 the view starts at unit 3. A negative n, or one not below the size,
    // leaves the whole text.
    if (n >= 0 && static_cast<size_t>(n) < text.size())
      text = text.substr(text.size() - static_cast<size_t>(n));
    return answer(make(text), out);
  }
  unsigned length(H h, int32_t* count) override {
    if (!h || !count) return failed;
    *count = static_cast<int32_t>(h->text.size());
    return ok;
  }
  unsigned integerProperty(H, int32_t*) override { return failed; }

  unsigned argString(H h, H value, int32_t fieldWidth, char16_t fill, H* out) override {
    if (!h || !value) return failed;
    std::u16string result;
    // Only the lowest-numbered placeholder is filled and h stays unchanged, so a caller fills "%1
    // of %2" by passing the result of one call to the next.
    argText(h->text, value->text, fieldWidth, fill, result);
    return answer(make(std::move(result)), out);
  }
  unsigned argDouble(H, double, int32_t, int32_t, int32_t, int32_t, H*) override { return failed; }
  unsigned argInt2(H, int32_t, int32_t, int32_t, char16_t, H*) override { return failed; }
  unsigned argInt(H h, int32_t value, int32_t fieldWidth, int32_t base, char16_t fill, H* out) override {
    if (!h) return failed;
    std::u16string digits;
    // Zero padding goes between the sign and the digits, so the field keeps its width.
    if (fill == u'0' && value < 0 && fieldWidth > 0) {
      std::u16string magnitude;
      // The value is widened before it is negated, because the lowest int32_t has no positive
      // counterpart in 32 bits.
      appendInteger(magnitude, -static_cast<int64_t>(value), base);
      digits.push_back(u'-');
      const size_t width = static_cast<size_t>(fieldWidth);
      // The 1 stands for the sign. Value -5 in width 4 has one digit, so 4 - 1 - 1 = 2 zeros are
      // added and the field reads "-005".
      if (magnitude.size() + 1 < width) digits.append(width - 1 - magnitude.size(), u'0');
      digits.append(magnitude);
      // The digits already fill the field; with the width at 0, argText adds no second padding.
      fieldWidth = 0;
    } else {
      appendInteger(digits, value, base);
    }
    std::u16string result;
    argText(h->text, digits, fieldWidth, fill, result);
    return answer(make(std::move(result)), out);
  }
  unsigned replaceAll(H h, H before, H after, int32_t caseMode) override {
    if (!h || !before || !after) return failed;
    if (h == before || h == after) {
      // When h is also one of the patterns, both are copied first, so the replacement reads texts
      // that are separate from the one it changes.
      std::u16string b = before->text, a = after->text;
      replaceAllText(h->text, b, a, caseMode != 0);
    } else {
      replaceAllText(h->text, before->text, after->text, caseMode != 0);
    }
    return ok;
  }
  unsigned replaceRange(H h, int32_t position, int32_t count, H replacement) override {
    if (!h || !replacement) return failed;
    const auto size = static_cast<int64_t>(h->text.size());
    // A position equal to the size is allowed and appends the replacement; one beyond it is
    // refused, unlike in mid, which answers with an empty text.
    if (position < 0 || position > size) return failed;
    // A negative count removes nothing, so the call becomes a plain insertion. In mid a negative
    // count means the rest of the text.
    int64_t n = count < 0 ? 0 : count;
    if (n > size - position) n = size - position;
    // A copy keeps the source apart from the text being changed when replacement is h itself.
    std::u16string with = replacement->text;
    h->text.replace(static_cast<size_t>(position), static_cast<size_t>(n), with);
    return ok;
  }
  unsigned clear(H h) override {
    if (!h) return failed;
    h->text.clear();
    return ok;
  }
  unsigned compare(H h, H other, int32_t caseMode, int32_t* result) override {
    if (!h || !other || !result) return failed;
    *result = compareText(h->text, other->text, caseMode != 0);
    return ok;
  }
  unsigned derivedCopy1(H, H*) override { return failed; }
  unsigned derivedCopy2(H, H*) override { return failed; }
  unsigned changeInPlace2(H, int32_t, int32_t) override { return failed; }
  unsigned numberDouble(double value, char format, int32_t precision, H* out) override {
    std::u16string text;
    // On failure no handle is made and out is not written.
    if (!formatDouble(text, value, format, precision)) return failed;
    return answer(make(std::move(text)), out);
  }
  unsigned numberInt(int32_t value, int32_t base, H* out) override {
    std::u16string text;
    numberText(value, base, text);
    return answer(make(std::move(text)), out);
  }
  unsigned numberUInt(uint32_t value, int32_t base, H* out) override {
    std::u16string text;
    numberText(value, base, text);
    return answer(make(std::move(text)), out);
  }
  unsigned normalized(H h, H* out) override {
    if (!h) return failed;
    std::u16string text = h->text;
    // The normal form is the text in lower case, the same result as toLowerCopy, and h keeps its
    // own text.
    lowerInPlace(text);
    return answer(make(std::move(text)), out);
  }
  unsigned indexOf(H h, H needle, int32_t start, int32_t caseMode, int32_t* position) override {
    if (!h || !needle || !position) return failed;
    *position = indexOfText(h->text, needle->text, start, caseMode != 0);
    return ok;
  }
  unsigned lastIndexOf(H h, H needle, int32_t start, int32_t caseMode, int32_t* position) override {
    if (!h || !needle || !position) return failed;
    *position = lastIndexOfText(h->text, needle->text, start, caseMode != 0);
    return ok;
  }
  unsigned operation3(int32_t, int32_t, int32_t) override { return failed; }
  unsigned remove(H h, int32_t position, int32_t count) override {
    if (!h) return failed;
    const auto size = static_cast<int64_t>(h->text.size());
    // A negative position counts from the end: with 5 units, -2 means unit 3.
    int64_t p = position < 0 ? position + size : position;
    // A range outside the text, or a count of 0 or less, leaves the text alone and still counts as
    // success.
    if (p < 0 || p >= size || count <= 0) return ok;
    int64_t n = count > size - p ? size - p : count;
    h->text.erase(static_cast<size_t>(p), static_cast<size_t>(n));
    return ok;
  }
  unsigned changeInPlace1a(H, int32_t) override { return failed; }
  unsigned changeInPlace1b(H, int32_t) override { return failed; }

  unsigned toDouble(H h, double* value, bool* okFlag) override {
    if (!h || !value) return failed;
    double parsed = 0;
    const bool good = parseDouble(h->text, parsed);
    *value = good ? parsed : 0.0;
    // A text that is not a number does not fail the call: the answer is ok and the value 0. Only
    // this optional flag tells that apart from a real zero.
    if (okFlag) *okFlag = good;
    return ok;
  }
  unsigned toInt(H h, int32_t* value, bool* okFlag) override {
    if (!h || !value) return failed;
    int64_t parsed = 0;
    // Parsing in 64 bits first lets the range be checked before the cast: "2147483648" parses, but
    // gives 0 and a false flag.
    const bool good = parseInt64(h->text, parsed) && parsed >= INT32_MIN && parsed <= INT32_MAX;
    *value = good ? static_cast<int32_t>(parsed) : 0;
    if (okFlag) *okFlag = good;
    return ok;
  }
  unsigned toUInt(H, uint32_t*, bool*) override { return failed; }
  unsigned toLongLong(H, int64_t*, bool*) override { return failed; }
  unsigned toFloat(H, float*, bool*) override { return failed; }

  unsigned charToLower(char16_t* c) override {
    if (!c) return failed;
    *c = lowerOf(*c);
    return ok;
  }
  unsigned toLowerInPlace(H h) override {
    if (!h) return failed;
    lowerInPlace(h->text);
    return ok;
  }
  unsigned charToUpper(char16_t* c) override {
    if (!c) return failed;
    *c = upperOf(*c);
    return ok;
  }
  unsigned toUpperInPlace(H h) override {
    if (!h) return failed;
    upperInPlace(h->text);
    return ok;
  }
  unsigned toLowerCopy(H h, H* out) override {
    if (!h) return failed;
    std::u16string text = h->text;
    lowerInPlace(text);
    return answer(make(std::move(text)), out);
  }
  unsigned toUpperCopy(H h, H* out) override {
    if (!h) return failed;
    std::u16string text = h->text;
    upperInPlace(text);
    return answer(make(std::move(text)), out);
  }
  unsigned charAt(H h, int32_t index, char16_t* c) override {
    // The index counts UTF-16 units, so half of a surrogate pair can be returned. An index equal
    // to the size is already out of range.
    if (!h || !c || index < 0 || static_cast<size_t>(index) >= h->text.size()) return failed;
    *c = h->text[static_cast<size_t>(index)];
    return ok;
  }
  unsigned setCharAt(H h, int32_t index, char16_t c) override {
    if (!h || index < 0 || static_cast<size_t>(index) >= h->text.size()) return failed;
    h->text[static_cast<size_t>(index)] = c;
    return ok;
  }
  unsigned isSpace(char16_t c, uint8_t* out) override { return flag(isSpaceUnit(c), out); }
  unsigned isLetter(char16_t c, uint8_t* out) override { return flag(isLetterUnit(c), out); }
  unsigned isPunct(char16_t c, uint8_t* out) override { return flag(isPunctUnit(c), out); }
  unsigned isPrint(char16_t c, uint8_t* out) override { return flag(isPrintUnit(c), out); }
  // Only '0' to '9' have a value; another character gives -1 while the call itself succeeds.
  unsigned digitValue(char16_t c, int32_t* value) override {
    if (!value) return failed;
    *value = isDigitUnit(c) ? c - u'0' : -1;
    return ok;
  }
  unsigned isUpper(char16_t c, uint8_t* out) override { return flag(isUpperUnit(c), out); }
  unsigned isDigit(char16_t c, uint8_t* out) override { return flag(isDigitUnit(c), out); }
  unsigned operation2a(int32_t, int32_t) override { return failed; }
  unsigned operation2b(int32_t, int32_t) override { return failed; }
  unsigned derivedStatic(H, H*) override { return failed; }
  unsigned translate(H text, H context, H* out) override {
    if (!text || !context) return failed;
    std::u16string translated;
    // Without a translation the source text is returned as a new string, so the caller owns and
    // releases the result the same way in both cases.
    if (translateText(text->text, context->text, translated)) return answer(make(std::move(translated)), out);
    return answer(make(textOf(text)), out);
  }
  unsigned translate3(H, H, H, H*) override { return failed; }
  unsigned derivedFromTwo(H, H, H*) override { return failed; }
  // The trimmed view points into h's text; make copies it before this returns.
  unsigned trimmed(H h, H* out) override { return h ? answer(make(trimmedView(h->text)), out) : failed; }
  unsigned derivedCopy4(H, H*) override { return failed; }
  unsigned derivedCopy5(H, H*) override { return failed; }
  unsigned derivedCopy6(H, H*) override { return failed; }
  unsigned derivedCopy7(H, H*) override { return failed; }
  unsigned derivedCopy8(H, H*) override { return failed; }

 private:
  // Short texts (keys, names) are encoded on the stack and handed over from there.
  static constexpr size_t kShortUnits = 64;

  static unsigned toUtf8(H h, mzIByteReceiver* receiver) {
    if (!h) return failed;
    // The limit counts units and not bytes: the buffer below has room for the largest encoding of
    // each unit, so encodeUnits cannot run past it.
    if (h->text.size() <= kShortUnits) {
      if (!receiver) return failed;
      char bytes[kShortUnits * textcodec::utf8::kMaxBytesPerUnit<char16_t>];
      const char* end = textcodec::utf8::encodeUnits(h->text.data(), h->text.size(), bytes);
      receiver->receive(bytes, static_cast<int32_t>(end - bytes));
      return ok;
    }
    std::string bytes;
    appendUtf8(bytes, h->text);
    return deliver8(receiver, bytes);
  }
};

// One object serves all callers. It holds no data, and its addRef and release do not count, so its
// lifetime does not depend on them.
stringServiceC theStringService;

}  // namespace
}  // namespace quilcore

// Each call hands out the same object. The caller must not delete it, and it stays valid only
// while the library is loaded.
QUILCORE_EXPORT unsigned getStringService(mzIStringService** service) {
  if (!service) return 1;
  *service = &quilcore::theStringService;
  return 0;
}
