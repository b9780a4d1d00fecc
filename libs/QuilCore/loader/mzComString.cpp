/*
 * Implements a string object that owns one handle of the string service and leaves the text work
 * to that service. Operations that make a new text let the service fill a local handle, which the
 * adopting constructor takes over or replaces with the empty text. Operations that change the text
 * go through writable(), because a string that was moved from holds no handle. Conversions to
 * standard strings collect the service's output in a receiver on the stack. Status codes of the
 * service are not passed on to callers; they see a default result instead.
 */
#include "QuilCore/loader/mzComString.h"

#include "QuilCadSystem/mzUtf16.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComStringReceiver.h"

namespace {

using H = mzComStringHandle;

// The string slot falls back to the built-in service, so the result is used without a null test
// throughout.
inline mzIStringService* service() { return getStringServiceInstance(); }

// UTF-16 to wchar_t text (UTF-32 here); a lone surrogate stays as it is.
std::wstring wideOf(const std::u16string& text) {
  std::wstring out;
  // A unit gives at most one character, so this is enough: a letter and a surrogate pair are three
  // units but two characters.
  out.reserve(text.size());
  mzUtf16::decode(
      text.size(), [&text](size_t i) { return static_cast<uint32_t>(text[i]); },
      [&out](uint32_t c) { out.push_back(static_cast<wchar_t>(c)); });
  return out;
}

// The receiver of one conversion lives on the stack of the converting operation, which owns it:
// no allocation, and a release by the service never deletes it. The service keeps no reference
// to a receiver beyond the operation it was handed to.
template <class Receiver>
class scopedReceiverT final : public Receiver {
 public:
  unsigned release() override { return this->InternalRelease(true); }
};

// Receiver is mzIByteReceiverImpl or mzIWCharReceiverImpl, I its interface.
template <class Receiver, class I, class Convert>
auto receivedOut(Convert convert) {
  scopedReceiverT<Receiver> receiver;
  // The service has to deliver everything within this call, since the text is moved out right
  // after it and the receiver ends with the scope.
  convert(static_cast<I*>(&receiver));
  return std::move(receiver.received());
}

template <class Convert>
std::string bytesOut(Convert convert) {
  return receivedOut<mzIByteReceiverImpl, mzIByteReceiver>(convert);
}

template <class Convert>
std::u16string unitsOut(Convert convert) {
  return receivedOut<mzIWCharReceiverImpl, mzIWCharReceiver>(convert);
}

}  // namespace

mzComStringC::mzComStringC() : handle_(nullptr) { service()->createEmpty(&handle_); }

// Common end of the operations that make a new text. With status 0 and a handle this object
// becomes the owner and releases it in its destructor; a failure or a null handle gives the empty
// text, so a caller cannot tell a failed operation from an empty result.
mzComStringC::mzComStringC(adoptT, unsigned status, H out) : handle_(nullptr) {
  if (status == 0 && out)
    handle_ = out;
  else
    service()->createEmpty(&handle_);
}

mzComStringC::mzComStringC(const char* text, int32_t length) : handle_(nullptr) {
  if (service()->createFromChars(text, length, &handle_) != 0 || !handle_) service()->createEmpty(&handle_);
}

mzComStringC::mzComStringC(const wchar_t* text, int32_t length) : handle_(nullptr) {
  // Status and handle are both tested: a call that reports success but fills nothing also ends in
  // the empty text.
  if (service()->createFromWCharArray(text, length, &handle_) != 0 || !handle_)
    service()->createEmpty(&handle_);
}

mzComStringC::mzComStringC(const _bstr_t& text) : mzComStringC(fromUtf16(text, -1)) {}

mzComStringC::mzComStringC(mzComCharC c) : handle_(nullptr) {
  const char16_t unit = c.unicode();
  if (service()->createFromUtf16(&unit, 1, &handle_) != 0 || !handle_) service()->createEmpty(&handle_);
}

// A source without a handle copies as the empty text, and so does one the service fails to copy.
// The handle is set to null first, so that createEmpty starts from a clear field.
mzComStringC::mzComStringC(const mzComStringC& other) : handle_(nullptr) {
  if (!other.handle_ || service()->copy(other.handle_, &handle_) != 0 || !handle_) {
    handle_ = nullptr;
    service()->createEmpty(&handle_);
  }
}

mzComStringC::~mzComStringC() {
  // Null after a move, when the new owner releases the handle.
  if (handle_) service()->releaseString(&handle_);
}

// Gives a string that was moved from a new empty text, so that the changing operations can be used
// on it again.
H mzComStringC::writable() {
  if (!handle_) service()->createEmpty(&handle_);
  return handle_;
}

// Writes into the existing handle where there is one, so the handle value stays the same across an
// assignment. A source without a handle counts as empty.
mzComStringC& mzComStringC::operator=(const mzComStringC& other) {
  if (this == &other) return *this;
  if (!other.handle_) return clear();
  if (handle_)
    service()->assign(handle_, other.handle_);
  else
    service()->copy(other.handle_, &handle_);
  return *this;
}

// A target that holds a handle copies like the copy assignment: a character reference into it
// keeps writing into a live handle, and one into the source too. A target that was moved from
// holds none, so no reference into it exists: it takes the source's handle as the move
// constructor does, without copying the text (this keeps s = std::move(s) + piece linear).
mzComStringC& mzComStringC::operator=(mzComStringC&& other) noexcept {
  if (!handle_ && other.handle_ && this != &other) {
    handle_ = other.handle_;
    other.handle_ = nullptr;
    return *this;
  }
  // Here other keeps its handle and text. The copy assignment also deals with self-assignment, and
  // with two strings that both lack a handle: clear() then creates an empty text.
  return *this = static_cast<const mzComStringC&>(other);
}

mzComStringC& mzComStringC::operator=(const char* text) { return *this = mzComStringC(text); }
mzComStringC& mzComStringC::operator=(const wchar_t* text) { return *this = mzComStringC(text); }

mzComStringC mzComStringC::fromChars(const char* text, int32_t length) { return mzComStringC(text, length); }

mzComStringC mzComStringC::fromLocal8Bit(const char* text, int32_t length) {
  // Starts as null, so that a service call which fills nothing is recognised by the adopting
  // constructor.
  H out = nullptr;
  unsigned status = service()->createFromLocal8Bit(text, length, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::fromThirdForm(const char* text, int32_t length) {
  H out = nullptr;
  unsigned status = service()->createFromThirdForm(text, length, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::fromCharsWithArgument(const char* text, int32_t length, int32_t argument) {
  H out = nullptr;
  unsigned status = service()->createFrom8BitWithArgument(text, length, argument, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::fromWCharArray(const wchar_t* text, int32_t length) {
  return mzComStringC(text, length);
}

mzComStringC mzComStringC::fromBSTR(const _bstr_t& text) { return mzComStringC(text); }

mzComStringC mzComStringC::fromUtf16(const char16_t* text, int32_t count) {
  H out = nullptr;
  unsigned status = service()->createFromUtf16(text, count, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::number(int32_t value, int32_t base) {
  H out = nullptr;
  unsigned status = service()->numberInt(value, base, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::number(uint32_t value, int32_t base) {
  H out = nullptr;
  unsigned status = service()->numberUInt(value, base, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::number(double value, char format, int32_t precision) {
  H out = nullptr;
  unsigned status = service()->numberDouble(value, format, precision, &out);
  return mzComStringC(adoptT{}, status, out);
}

// A failed translation gives the empty text, not the untranslated one.
mzComStringC mzComStringC::translate(const mzComStringC& text, const mzComStringC& context) {
  H out = nullptr;
  unsigned status = service()->translate(text.handle_, context.handle_, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC& mzComStringC::operator+=(const mzComStringC& other) {
  service()->append(writable(), other.handle_);
  return *this;
}

mzComStringC& mzComStringC::operator+=(const char* text) { return *this += mzComStringC(text); }
mzComStringC& mzComStringC::operator+=(const wchar_t* text) { return *this += mzComStringC(text); }

mzComStringC& mzComStringC::prepend(const mzComStringC& other) {
  service()->prepend(writable(), other.handle_);
  return *this;
}

// Position and length go to the service unchecked; how values outside the text are treated is
// decided there.
mzComStringC mzComStringC::mid(int32_t position, int32_t length) const {
  H out = nullptr;
  unsigned status = service()->mid(handle_, position, length, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::left(int32_t n) const {
  H out = nullptr;
  unsigned status = service()->left(handle_, n, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::right(int32_t n) const {
  H out = nullptr;
  unsigned status = service()->right(handle_, n, &out);
  return mzComStringC(adoptT{}, status, out);
}

int32_t mzComStringC::length() const {
  // Stays 0 if the service writes nothing.
  int32_t count = 0;
  service()->length(handle_, &count);
  return count;
}

mzComStringC& mzComStringC::replace(const mzComStringC& before, const mzComStringC& after, caseCompare cs) {
  service()->replaceAll(writable(), before.handle_, after.handle_, cs);
  return *this;
}

mzComStringC& mzComStringC::replace(int32_t position, int32_t count, const mzComStringC& after) {
  service()->replaceRange(writable(), position, count, after.handle_);
  return *this;
}

mzComStringC& mzComStringC::remove(int32_t position, int32_t count) {
  service()->remove(writable(), position, count);
  return *this;
}

// Empties the text but keeps the handle; after a move it creates one, which takeToken() relies on.
mzComStringC& mzComStringC::clear() {
  service()->clear(writable());
  return *this;
}

mzComStringC& mzComStringC::toUpper() {
  service()->toUpperInPlace(writable());
  return *this;
}

mzComStringC& mzComStringC::toLower() {
  service()->toLowerInPlace(writable());
  return *this;
}

mzComStringC mzComStringC::toUpperCase() const {
  H out = nullptr;
  unsigned status = service()->toUpperCopy(handle_, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::toLowerCase() const {
  H out = nullptr;
  unsigned status = service()->toLowerCopy(handle_, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::normalized() const {
  H out = nullptr;
  unsigned status = service()->normalized(handle_, &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::trimmed() const {
  H out = nullptr;
  unsigned status = service()->trimmed(handle_, &out);
  return mzComStringC(adoptT{}, status, out);
}

int32_t mzComStringC::indexOf(const mzComStringC& needle, int32_t start, caseCompare cs) const {
  // Preset to "not found", the answer when the service writes nothing. The contains, startsWith
  // and endsWith tests are built on this value.
  int32_t position = -1;
  service()->indexOf(handle_, needle.handle_, start, cs, &position);
  return position;
}

int32_t mzComStringC::lastIndexOf(const mzComStringC& needle, int32_t start, caseCompare cs) const {
  int32_t position = -1;
  service()->lastIndexOf(handle_, needle.handle_, start, cs, &position);
  return position;
}

bool mzComStringC::contains(const mzComStringC& needle, caseCompare cs) const {
  return indexOf(needle, 0, cs) >= 0;
}
bool mzComStringC::contains(mzComCharC c, caseCompare cs) const { return contains(mzComStringC(c), cs); }

bool mzComStringC::startsWith(const mzComStringC& needle, caseCompare cs) const {
  // Finds the first occurrence and asks whether it lies at 0. For "abab" and "ba" the search
  // answers 1, so the result is false; a text without the prefix is searched beyond its start.
  return indexOf(needle, 0, cs) == 0;
}
bool mzComStringC::startsWith(mzComCharC c, caseCompare cs) const { return startsWith(mzComStringC(c), cs); }

bool mzComStringC::endsWith(const mzComStringC& needle, caseCompare cs) const {
  // The only position where the needle can end with the text: for "report.txt" and ".txt" it is 10
  // - 4 = 6, and the search from 6 must answer 6.
  const int32_t d = length() - needle.length();
  // The test for d >= 0 is essential: for "ab" and "abc" d is -1, which would equal the "not
  // found" answer of indexOf().
  return d >= 0 && indexOf(needle, d, cs) == d;
}

bool mzComStringC::endsWith(mzComCharC c, caseCompare cs) const {
  const int32_t n = length();
  // An empty text is ruled out first, since n - 1 would be -1 and match "not found".
  return n > 0 && indexOf(mzComStringC(c), n - 1, cs) == n - 1;
}

int32_t mzComStringC::compare(const mzComStringC& other, caseCompare cs) const {
  // Zero also means equal, so a comparison that the service does not answer reads as equality.
  int32_t result = 0;
  service()->compare(handle_, other.handle_, cs, &result);
  return result;
}

// The value is 0 when the service writes none, so only ok can tell that from a text that really
// says 0. The pointer is handed on as it came, null included.
int32_t mzComStringC::toInt(bool* ok) const {
  int32_t value = 0;
  service()->toInt(handle_, &value, ok);
  return value;
}

double mzComStringC::toDouble(bool* ok) const {
  double value = 0;
  service()->toDouble(handle_, &value, ok);
  return value;
}

mzComStringC mzComStringC::arg(const mzComStringC& value, int32_t fieldWidth, mzComCharC fill) const {
  H out = nullptr;
  unsigned status = service()->argString(handle_, value.handle_, fieldWidth, fill.unicode(), &out);
  return mzComStringC(adoptT{}, status, out);
}

mzComStringC mzComStringC::arg(int32_t value, int32_t base, int32_t fieldWidth, mzComCharC fill) const {
  H out = nullptr;
  // The service takes the field width before the base, the reverse of this method's own order.
  // Both are int32_t, so the compiler would not notice a swap.
  unsigned status = service()->argInt(handle_, value, fieldWidth, base, fill.unicode(), &out);
  return mzComStringC(adoptT{}, status, out);
}

// The reference is built on the handle, not on this object, so the string must keep that handle
// for as long as the reference is used.
mzComCharRefC mzComStringC::at(int32_t index) { return mzComCharRefC(writable(), index); }

mzComCharC mzComStringC::at(int32_t index) const {
  // Stays 0 when the service delivers no character for the index.
  char16_t unit = 0;
  service()->charAt(handle_, index, &unit);
  return mzComCharC(unit);
}

// Cuts off and returns the text before the first separator and keeps what follows it. With ";" the
// text "a;b;c" gives "a" (position 1) and keeps "b;c", from position 2. Without a separator in the
// text, or with an empty one, the whole text is the token and this string ends up empty. "a;" also
// leaves an empty text, so a loop that runs until the text is empty does not see a last empty
// token.
mzComStringC mzComStringC::takeToken(const mzComStringC& separator) {
  const int32_t separatorLength = separator.length();
  const int32_t position = separatorLength > 0 ? indexOf(separator, 0, caseSensitive) : -1;
  if (position < 0) {
    // The move takes the handle without copying the text; clear() then gives this string a new
    // one.
    mzComStringC token(std::move(*this));
    clear();
    return token;
  }
  // Must be taken before the next statement overwrites the text.
  mzComStringC token = left(position);
  *this = mid(position + separatorLength);
  return token;
}

mzComStringC mzComStringC::quote() const {
  const std::u16string units = toUtf16();
  std::u16string quoted;
  quoted.reserve(units.size());
  for (const char16_t unit : units) {
    // The backslash needs escaping too; otherwise a backslash followed by n in the text would look
    // like an escaped line feed.
    if (unit == u'\\' || unit == u'"') {
      quoted.push_back(u'\\');
      quoted.push_back(unit);
    } else if (unit == u'\n') {
      quoted.append(u"\\n");
    } else {
      quoted.push_back(unit);
    }
  }
  return fromUtf16(quoted.data(), static_cast<int32_t>(quoted.size()));
}

std::string mzComStringC::toStdString() const {
  return bytesOut([&](mzIByteReceiver* r) { service()->toChars(handle_, r); });
}

std::string mzComStringC::toLocal8Bit() const {
  return bytesOut([&](mzIByteReceiver* r) { service()->toLocal8Bit(handle_, r); });
}

std::string mzComStringC::toThirdForm() const {
  return bytesOut([&](mzIByteReceiver* r) { service()->toThirdForm(handle_, r); });
}

std::string mzComStringC::toThirdFormWithArgument(int32_t argument) const {
  return bytesOut([&](mzIByteReceiver* r) { service()->to8BitWithArgument(handle_, argument, r); });
}

std::wstring mzComStringC::toStdWString() const {
  // The service delivers 16-bit units; wideOf() joins each surrogate pair, so U+1F600 arrives as
  // two units and leaves as one wchar_t.
  return wideOf(unitsOut([&](mzIWCharReceiver* r) { service()->toWCharArray(handle_, r); }));
}

_bstr_t mzComStringC::toBSTR() const {
  // Through the wide form, which the built-in string service does not give (an empty text then).
  const std::wstring wide = toStdWString();
  // Splits the characters into UTF-16 again, since a BSTR holds 16-bit units while wchar_t is
  // wider here.
  std::u16string units;
  for (const wchar_t c : wide)
    mzUtf16::encode(static_cast<uint32_t>(c), [&](char16_t unit) { units.push_back(unit); });
  // The explicit count keeps embedded null characters. With false the _bstr_t takes over the new
  // BSTR instead of copying it, and frees it later.
  return _bstr_t(SysAllocStringLen(units.data(), static_cast<UINT>(units.size())), false);
}

// Gives the service's units directly, without the detour through wchar_t; quote() works on this
// form.
std::u16string mzComStringC::toUtf16() const {
  return unitsOut([&](mzIWCharReceiver* r) { service()->toUtf16(handle_, r); });
}

mzComStringC operator+(const mzComStringC& a, const mzComStringC& b) {
  mzComStringC result(a);
  result += b;
  return result;
}

// Appends to the temporary's own text and passes its handle on. In a + b + c only the first sum
// copies a; the second extends that result, so long chains do not copy the growing text at each
// step.
mzComStringC operator+(mzComStringC&& a, const mzComStringC& b) {
  a += b;
  return std::move(a);
}

mzComStringC operator+(const char* a, const mzComStringC& b) {
  mzComStringC result(a);
  result += b;
  return result;
}

mzComStringC operator+(const wchar_t* a, const mzComStringC& b) {
  mzComStringC result(a);
  result += b;
  return result;
}

mzComStringC operator+(const mzComStringC& a, const char* b) {
  mzComStringC result(a);
  result += b;
  return result;
}

mzComStringC operator+(mzComStringC&& a, const char* b) {
  // The character text becomes a temporary string inside operator+=, while a keeps its handle
  // until the return moves it out.
  a += b;
  return std::move(a);
}

mzComStringC operator+(const mzComStringC& a, const wchar_t* b) {
  mzComStringC result(a);
  result += b;
  return result;
}

mzComStringC operator+(mzComStringC&& a, const wchar_t* b) {
  a += b;
  return std::move(a);
}

mzComStringC mzIIDSToComString(const mzIIDS& id) { return id.toComString(); }

// Fills a default-constructed id from the text form. A form that cannot be read is not reported
// here; the caller gets the id as fromComString() left it.
mzIIDS mzIIDSFromComString(const mzComStringC& form) {
  mzIIDS id;
  id.fromComString(form);
  return id;
}
