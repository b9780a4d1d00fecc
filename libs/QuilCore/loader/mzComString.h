// The string of every component call. The text lives in the core's string service; a string holds
// only the service's handle, its own (copying makes a new handle), and forwards each operation to
// one service operation. Without a string service in the core the built-in one is used, which
// carries out fewer operations (see stringFallbackImpl.h): an operation that the service does not
// carry out leaves its result neutral (empty text, 0, -1 for positions, false).
//
// Text is UTF-16: lengths and positions count 16-bit units. 8-bit text is taken and given in the
// main form (Latin-1: one byte per character, byte-exact both ways) unless the name says the local
// form (file names, the environment: UTF-8) or the third form (UTF-8). Lengths given with text:
// -1 means up to the terminating zero.
//
// A string is used by one thread at a time; distinct strings may be used from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "QuilCore/loader/mzComChar.h"
#include "QuilCore/loader/mzComServices.h"
#include "quilcore/mzIStringService.h"
#include "win32/comutil.h"

class mzComStringC {
 public:
  // Case mode: 1 with regard to case, 0 without.
  using caseCompare = int32_t;
  static constexpr caseCompare caseInsensitive = 0;
  static constexpr caseCompare caseSensitive = 1;

  mzComStringC();
  // 8-bit text in the main form; null gives an empty string.
  mzComStringC(const char* text, int32_t length = -1);
  // Wide text; null gives an empty string.
  mzComStringC(const wchar_t* text, int32_t length = -1);
  explicit mzComStringC(mzComCharC c);
  // The wrapper's UTF-16 text; the null wrapper gives an empty string.
  mzComStringC(const _bstr_t& text);
  mzComStringC(const mzComStringC& other);
  // Takes other's handle; other is empty afterwards and stays usable. Cheap, and safe because no
  // character reference into a string that is only being made can exist.
  mzComStringC(mzComStringC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  ~mzComStringC();

  // Every assignment to a string that holds a handle keeps it and copies the content into it, so
  // a character reference taken from the target (at) before the assignment writes into the new
  // content. A move assignment copies too and leaves the source as it was (its references stay
  // valid). A string that was moved from holds no handle and no reference: a move assignment to
  // it takes the source's handle, like the move constructor, and leaves the source moved from.
  mzComStringC& operator=(const mzComStringC& other);
  mzComStringC& operator=(mzComStringC&& other) noexcept;
  mzComStringC& operator=(const char* text);
  mzComStringC& operator=(const wchar_t* text);

  static mzComStringC fromChars(const char* text, int32_t length = -1);
  static mzComStringC fromLocal8Bit(const char* text, int32_t length = -1);
  static mzComStringC fromThirdForm(const char* text, int32_t length = -1);
  // Not used by the system; the core's service may not carry it out.
  static mzComStringC fromCharsWithArgument(const char* text, int32_t length, int32_t argument);
  static mzComStringC fromWCharArray(const wchar_t* text, int32_t length = -1);
  // As the constructor from the wrapper.
  static mzComStringC fromBSTR(const _bstr_t& text);
  static mzComStringC fromUtf16(const char16_t* text, int32_t count = -1);
  // The integer in the base (2 to 36); intToString is this with base 10.
  static mzComStringC number(int32_t value, int32_t base = 10);
  // The second form, for non-negative values such as indices.
  static mzComStringC number(uint32_t value, int32_t base = 10);
  // format 'g', 'e', 'f' (and 'G', 'E') as printf in the C locale; callers pass 'g' and 14.
  static mzComStringC number(double value, char format = 'g', int32_t precision = 6);
  // The text translated in the context (a module name); the text itself without a translation.
  static mzComStringC translate(const mzComStringC& text, const mzComStringC& context);

  mzComStringC& operator+=(const mzComStringC& other);
  mzComStringC& operator+=(const char* text);
  mzComStringC& operator+=(const wchar_t* text);
  // Puts other in front; other is unchanged.
  mzComStringC& prepend(const mzComStringC& other);

  // From the position, at most length units (-1: to the end); beyond the end: empty.
  mzComStringC mid(int32_t position, int32_t length = -1) const;
  // The first n units (all for n < 0 or n above the length).
  mzComStringC left(int32_t n) const;
  // The last n units (all for n < 0 or n above the length).
  mzComStringC right(int32_t n) const;
  int32_t length() const;
  bool isEmpty() const { return length() == 0; }

  // Replaces every occurrence of before in place.
  mzComStringC& replace(const mzComStringC& before, const mzComStringC& after,
                        caseCompare cs = caseSensitive);
  // Replaces count units from the position (a position beyond the end changes nothing).
  mzComStringC& replace(int32_t position, int32_t count, const mzComStringC& after);
  mzComStringC& remove(int32_t position, int32_t count);
  mzComStringC& clear();
  // In place.
  mzComStringC& toUpper();
  mzComStringC& toLower();
  // The name the link builders use for toUpper.
  mzComStringC& toUpperInPlace() { return toUpper(); }

  // Copies.
  mzComStringC toUpperCase() const;
  mzComStringC toLowerCase() const;
  // The form keys are stored and compared in: texts that differ only in case meet.
  mzComStringC normalized() const;
  // Without white space at both ends.
  mzComStringC trimmed() const;

  // First position at or after start (negative: from the end), -1 when absent.
  int32_t indexOf(const mzComStringC& needle, int32_t start = 0, caseCompare cs = caseSensitive) const;
  // Last position starting at or before start (-1: from the end), -1 when absent.
  int32_t lastIndexOf(const mzComStringC& needle, int32_t start = -1, caseCompare cs = caseSensitive) const;
  // The names callers of the model classes use: indexOf and lastIndexOf with regard to case.
  int32_t find(const mzComStringC& needle, int32_t start = 0) const { return indexOf(needle, start); }
  int32_t findRev(mzComStringC needle, int32_t start = -1) const { return lastIndexOf(needle, start); }
  bool contains(const mzComStringC& needle, caseCompare cs = caseSensitive) const;
  bool contains(mzComCharC c, caseCompare cs = caseSensitive) const;
  bool contains(char c, caseCompare cs = caseSensitive) const { return contains(mzComCharC(c), cs); }
  bool startsWith(const mzComStringC& needle, caseCompare cs = caseSensitive) const;
  bool startsWith(mzComCharC c, caseCompare cs = caseSensitive) const;
  bool startsWith(char c, caseCompare cs = caseSensitive) const { return startsWith(mzComCharC(c), cs); }
  bool endsWith(const mzComStringC& needle, caseCompare cs = caseSensitive) const;
  bool endsWith(mzComCharC c, caseCompare cs = caseSensitive) const;
  bool endsWith(char c, caseCompare cs = caseSensitive) const { return endsWith(mzComCharC(c), cs); }

  // Below 0, 0 or above 0.
  int32_t compare(const mzComStringC& other, caseCompare cs = caseSensitive) const;

  // The number the text holds; 0 when it holds none. ok (may be null) is written by the service.
  int32_t toInt(bool* ok = nullptr) const;
  double toDouble(bool* ok = nullptr) const;

  // A copy in which every lowest-numbered placeholder "%1", "%2", ... is replaced by the value,
  // padded to the field width (positive: right-aligned, negative: left-aligned) with fill.
  mzComStringC arg(const mzComStringC& value, int32_t fieldWidth = 0, mzComCharC fill = u' ') const;
  // The same with an integer written in the base.
  mzComStringC arg(int32_t value, int32_t base = 10, int32_t fieldWidth = 0, mzComCharC fill = u' ') const;

  // The character at the index (a null character outside the string).
  mzComCharRefC at(int32_t index);
  mzComCharC at(int32_t index) const;

  // Returns the text before the first case-sensitive occurrence of the separator and keeps what
  // follows the separator. Without one (or with an empty separator) returns the whole text and
  // leaves the string empty.
  mzComStringC takeToken(const mzComStringC& separator);
  // The same with the part in out.
  void takeToken(mzComStringC& out, const mzComStringC& separator) { out = takeToken(separator); }

  // A copy for a field between double quotes: a backslash becomes "\\", a double quote "\"" and a
  // line feed "\n" (a backslash and the letter n); nothing else changes and no quotes are put
  // around the text.
  mzComStringC quote() const;

  // Conversions out; an empty text when the service does not carry them out.
  std::string toStdString() const;
  std::string toLocal8Bit() const;
  std::string toThirdForm() const;
  // The names other callers use for the main form and the third form.
  std::string toLatin1() const { return toStdString(); }
  std::string toUtf8() const { return toThirdForm(); }
  // Not used by the system.
  std::string toThirdFormWithArgument(int32_t argument) const;
  std::wstring toStdWString() const;
  // The wide text as a COM string (zeros inside kept); an empty one when the service gives nothing.
  _bstr_t toBSTR() const;
  std::u16string toUtf16() const;

  // The service's handle, for the core library's services that read the text; valid while the
  // string lives. Null only after the string was moved from.
  mzComStringHandle handle() const noexcept { return handle_; }

 private:
  struct adoptT {};
  // Takes a handle the service created for this string; an empty string when status is not 0 or
  // out is null.
  mzComStringC(adoptT, unsigned status, mzComStringHandle out);
  // The handle of a string that was moved from is created again before it is changed.
  mzComStringHandle writable();

  mzComStringHandle handle_;
};

static_assert(sizeof(mzComStringC) == sizeof(void*), "one field, the handle");

inline bool operator==(const mzComStringC& a, const mzComStringC& b) { return a.compare(b) == 0; }
inline bool operator!=(const mzComStringC& a, const mzComStringC& b) { return a.compare(b) != 0; }
inline bool operator<(const mzComStringC& a, const mzComStringC& b) { return a.compare(b) < 0; }
inline bool operator>(const mzComStringC& a, const mzComStringC& b) { return a.compare(b) > 0; }
inline bool operator<=(const mzComStringC& a, const mzComStringC& b) { return a.compare(b) <= 0; }
inline bool operator>=(const mzComStringC& a, const mzComStringC& b) { return a.compare(b) >= 0; }

mzComStringC operator+(const mzComStringC& a, const mzComStringC& b);
mzComStringC operator+(mzComStringC&& a, const mzComStringC& b);
mzComStringC operator+(const char* a, const mzComStringC& b);
mzComStringC operator+(const wchar_t* a, const mzComStringC& b);
mzComStringC operator+(const mzComStringC& a, const char* b);
mzComStringC operator+(mzComStringC&& a, const char* b);
mzComStringC operator+(const mzComStringC& a, const wchar_t* b);
mzComStringC operator+(mzComStringC&& a, const wchar_t* b);

// The decimal text of an integer.
inline mzComStringC intToString(int32_t value) { return mzComStringC::number(value, 10); }

// The text form of an identifier ("0000:name" or the hex bytes) as a component string, and the
// identifier read from that form (an unreadable form gives the identifier read so far).
mzComStringC mzIIDSToComString(const mzIIDS& id);
mzIIDS mzIIDSFromComString(const mzComStringC& form);
