// Decodes any bytes to UTF-32 and UTF-16 and encodes the results again. Traps when a result
// breaks what the codec promises: only scalar values come out, both forms agree, and decoding
// what was encoded gives the same code points back.
#include <cstdint>
#include <string>

#include "textcodec/utf8.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  std::u32string utf32;
  textcodec::utf8::appendDecoded(utf32, bytes, size);
  check(utf32.size() <= size);
  size_t viaCallback = 0;
  textcodec::utf8::decode(bytes, size, [&](char32_t cp) {
    check(viaCallback < utf32.size() && utf32[viaCallback] == cp);
    ++viaCallback;
  });
  check(viaCallback == utf32.size());
  for (char32_t c : utf32) check(c <= 0x10FFFF && !textcodec::utf8::isSurrogate(c));

  std::u16string utf16;
  textcodec::utf8::appendDecoded(utf16, bytes, size);
  check(utf16.size() <= size);

  std::string from32, from16;
  textcodec::utf8::appendEncoded(from32, utf32.data(), utf32.size());
  textcodec::utf8::appendEncoded(from16, utf16.data(), utf16.size());
  check(from32 == from16);
  // Well-formed input comes back byte for byte.
  if (utf32.find(textcodec::utf8::replacement) == std::u32string::npos)
    check(from32 == std::string(bytes, size));
  std::u32string again;
  textcodec::utf8::appendDecoded(again, from32.data(), from32.size());
  check(again == utf32);
  return 0;
}
