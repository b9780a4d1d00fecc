/*
 * Keeps texts as 16-bit strings behind opaque handles. Creating methods build a text with a
 * non-throwing new and pass it to answer, which hands it to the caller, who owns it until
 * releaseString. Reading methods lend a buffer to a receiver, and the editing ones change the text
 * in place. Nothing locks, so a handle being changed in one thread must not be used in another.
 */
#include "QuilCore/loader/stringFallbackImpl.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "QuilCadSystem/mzUtf16.h"
#include "QuilCore/loader/mzComServices.h"

// constinit fixes the slot before any dynamic initialization, so static constructors elsewhere can
// use it. It holds the function's address, so the fallback is not created here.
constinit mzComServiceSlotT<mzIStringService> mzStringServiceSlot{"getStringService", &stringFallback};

namespace {

using H = mzComStringHandle;

// The cast checks nothing: only handles made by answer may come here.
std::u16string* textOf(H h) { return reinterpret_cast<std::u16string*>(h); }

// Takes over created in every case: with a null out the text is deleted, and a failed allocation
// arrives as null and gives 1.
unsigned answer(std::u16string* created, H* out) {
  if (!created || !out) {
    delete created;
    return 1;
  }
  *out = reinterpret_cast<H>(created);
  return 0;
}

// A negative length means up to the terminating zero; a given length keeps zero bytes inside the
// text. Null data gives an empty text.
std::u16string* widened(const char* data, int32_t length) {
  auto* text = new (std::nothrow) std::u16string;
  if (text && data) {
    const size_t n = length < 0 ? std::strlen(data) : static_cast<size_t>(length);
    text->resize(n);
    // Without the unsigned step a signed char 0xE9 would widen to 0xFFE9 instead of 0x00E9.
    for (size_t i = 0; i < n; ++i) (*text)[i] = static_cast<unsigned char>(data[i]);
  }
  return text;
}

}  // namespace

unsigned stringFallbackImplC::createEmpty(H* out) { return answer(new (std::nothrow) std::u16string, out); }

unsigned stringFallbackImplC::copy(H source, H* out) {
  if (!source) return 1;
  return answer(new (std::nothrow) std::u16string(*textOf(source)), out);
}

unsigned stringFallbackImplC::assign(H target, H source) {
  if (!target || !source) return 1;
  if (target != source) *textOf(target) = *textOf(source);
  return 0;
}

unsigned stringFallbackImplC::releaseString(H* h) {
  if (!h) return 1;
  // A null handle behind h is accepted. Clearing it afterwards makes a second release through the
  // same variable harmless.
  delete textOf(*h);
  *h = nullptr;
  return 0;
}

unsigned stringFallbackImplC::createFromLocal8Bit(const char* data, int32_t length, H* out) {
  return answer(widened(data, length), out);
}

unsigned stringFallbackImplC::createFromChars(const char* data, int32_t length, H* out) {
  return answer(widened(data, length), out);
}

// wchar_t is 32 bits here: code points above the basic plane become surrogate pairs.
unsigned stringFallbackImplC::createFromWCharArray(const wchar_t* data, int32_t length, H* out) {
  auto* text = new (std::nothrow) std::u16string;
  if (text && data) {
    const size_t n = length < 0 ? std::wcslen(data) : static_cast<size_t>(length);
    // Only a lower bound: U+1F600 is one wchar_t but becomes the two units D83D DE00.
    text->reserve(n);
    for (size_t i = 0; i < n; ++i) {
      mzUtf16::encode(static_cast<uint32_t>(data[i]), [text](char16_t unit) { text->push_back(unit); });
    }
  }
  return answer(text, out);
}

unsigned stringFallbackImplC::createFromUtf16(const char16_t* data, int32_t count, H* out) {
  auto* text = new (std::nothrow) std::u16string;
  // count is in 16-bit units, which are taken over without checking surrogate pairs.
  if (text && data) text->assign(data, count < 0 ? std::char_traits<char16_t>::length(data) : size_t(count));
  return answer(text, out);
}

unsigned stringFallbackImplC::toChars(H h, mzIByteReceiver* receiver) {
  if (!h || !receiver) return 1;
  const std::u16string& text = *textOf(h);
  std::string bytes(text.size(), '\0');
  // Exact for texts widened from bytes; other units lose their high byte, so 0x0141 becomes 0x41,
  // 'A'.
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
  // bytes ends with this method, so the receiver must copy what it needs during the call.
  receiver->receive(bytes.data(), static_cast<int32_t>(bytes.size()));
  return 0;
}

unsigned stringFallbackImplC::toUtf16(H h, mzIWCharReceiver* receiver) {
  if (!h || !receiver) return 1;
  receiver->receive(textOf(h)->data(), static_cast<int32_t>(textOf(h)->size()));
  return 0;
}

unsigned stringFallbackImplC::append(H h, H other) {
  if (!h || !other) return 1;
  textOf(h)->append(*textOf(other));
  return 0;
}

unsigned stringFallbackImplC::prepend(H h, H other) {
  if (!h || !other) return 1;
  textOf(h)->insert(0, *textOf(other));
  return 0;
}

unsigned stringFallbackImplC::mid(H h, int32_t position, int32_t length, H* out) {
  if (!h) return 1;
  const std::u16string& text = *textOf(h);
  // The length is not shortened to match: position -2 with length 3 on "abcdef" gives "abc".
  if (position < 0) position = 0;
  // Needed before substr, which throws for a position beyond the end.
  if (static_cast<size_t>(position) >= text.size()) return answer(new (std::nothrow) std::u16string, out);
  const size_t n = length < 0 ? std::u16string::npos : static_cast<size_t>(length);
  return answer(new (std::nothrow) std::u16string(text.substr(static_cast<size_t>(position), n)), out);
}

unsigned stringFallbackImplC::left(H h, int32_t n, H* out) {
  if (!h) return 1;
  // A negative n gives the whole text, as it does in right.
  const size_t count = n < 0 ? std::u16string::npos : static_cast<size_t>(n);
  return answer(new (std::nothrow) std::u16string(textOf(h)->substr(0, count)), out);
}

unsigned stringFallbackImplC::right(H h, int32_t n, H* out) {
  if (!h) return 1;
  const std::u16string& text = *textOf(h);
  const size_t count = n < 0 ? text.size() : static_cast<size_t>(n);
  // Testing first keeps the unsigned subtraction from wrapping: for "abcdef", n = 2 starts at 4
  // and gives "ef", while n = 9 starts at 0.
  const size_t from = count >= text.size() ? 0 : text.size() - count;
  return answer(new (std::nothrow) std::u16string(text.substr(from)), out);
}

unsigned stringFallbackImplC::length(H h, int32_t* count) {
  if (!h || !count) return 1;
  *count = static_cast<int32_t>(textOf(h)->size());
  return 0;
}

unsigned stringFallbackImplC::clear(H h) {
  if (!h) return 1;
  textOf(h)->clear();
  return 0;
}

unsigned stringFallbackImplC::compare(H h, H other, int32_t, int32_t* result) {
  if (!h || !other || !result) return 1;
  // The library promises only the sign of r, so it is reduced to -1, 0 or 1.
  const int r = textOf(h)->compare(*textOf(other));
  *result = r < 0 ? -1 : (r > 0 ? 1 : 0);
  return 0;
}

unsigned stringFallbackImplC::numberInt(int32_t value, int32_t, H* out) {
  const std::string digits = std::to_string(value);
  return answer(widened(digits.data(), static_cast<int32_t>(digits.size())), out);
}

unsigned stringFallbackImplC::translate(H text, H, H* out) { return copy(text, out); }

mzIStringService* stringFallback() {
  // Initialized once even when threads race here. If the allocation fails, the null is kept and
  // returned by later calls too.
  static stringFallbackImplC* const instance = [] {
    auto* created = new (std::nothrow) stringFallbackImplC;
    // This extra reference keeps balanced addRef and release calls of clients from ever deleting
    // the shared object.
    if (created) created->addRef();  // never released
    return created;
  }();
  return instance;
}
