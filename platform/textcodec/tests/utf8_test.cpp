/*
 * Checks the UTF-8 codec against tables of byte strings and code points, malformed input included,
 * and holds the Windows conversion calls to the same tables. Decoding is tried through the
 * callback and into UTF-32 and UTF-16 strings, encoding from both of these forms. A last test
 * sends all scalar values through and back. Comparing wide strings with code points one to one
 * needs a 32-bit wchar_t.
 */
#include "textcodec/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/winbase.h"

namespace {

// Both texts carry their length, so a case can hold a NUL in the middle.
struct DecodeCase {
  const char* what;
  std::string bytes;
  std::u32string codePoints;
};

// Every malformed byte gives one U+FFFD and decoding goes on with the next byte.
const std::vector<DecodeCase> decodeCases = {
    {"empty", "", U""},
    {"ASCII with NUL", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    {"two, three and four bytes", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E4\u20AC\U0001F600"},
    {"smallest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", U"\u0080\u0800\U00010000"},
    {"largest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
    {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"stray continuation", "a\x80z", U"a\uFFFDz"},
    {"lead bytes F8 and FF", "\xF8\xFF", U"\uFFFD\uFFFD"},
    {"truncated at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
    {"truncated four bytes at the end", "\xF0\x9F\x98", U"\uFFFD\uFFFD\uFFFD"},
    {"interrupted by ASCII", "\xE2x\xAC", U"\uFFFDx\uFFFD"},
};

// Works out the UTF-16 form without the codec, so a mistake there is not repeated in the expected
// value. U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
// 0x200, give 0xDE00.
std::u16string utf16Of(const std::u32string& text) {
  std::u16string out;
  for (char32_t c : text) {
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace

TEST(utf8Codec, DecodesToCodePointsUtf16AndUtf32Alike) {
  for (const auto& c : decodeCases) {
    std::u32string byCallback;
    textcodec::utf8::decode(c.bytes.data(), c.bytes.size(), [&](char32_t cp) { byCallback.push_back(cp); });
    EXPECT_EQ(byCallback, c.codePoints) << c.what;

    // The leading < shows that appending keeps what the string already held.
    std::u32string utf32 = U"<";
    textcodec::utf8::appendDecoded(utf32, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(utf32, U"<" + c.codePoints) << c.what;

    std::u16string utf16 = u"<";
    textcodec::utf8::appendDecoded(utf16, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(utf16, u"<" + utf16Of(c.codePoints)) << c.what;

    // The Windows conversion gives the same code points.
    const int n = static_cast<int>(c.bytes.size());
    // Flags of 0 ask for replacement of malformed bytes instead of an error. With no buffer the
    // call only counts units, and the explicit length lets an embedded NUL be converted like other
    // characters.
    const int count = MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), n, nullptr, 0);
    std::wstring wide(static_cast<size_t>(count), L'\0');
    if (count > 0) {
      EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), n, wide.data(), count), count);
    }
    EXPECT_EQ(std::u32string(wide.begin(), wide.end()), c.codePoints) << c.what;
  }
}

TEST(utf8Codec, EncodesUtf16AndUtf32WithReplacementForWhatHasNoForm) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string bytes;
  };
  // Lone surrogates are given as numbers because a literal cannot name them. In the last case the
  // first 0xD83D has no low surrogate after it and becomes EF BF BD, while the second pairs with
  // 0xDE00.
  const std::vector<Case> cases = {
      {"ASCII", u"ab", "ab"},
      {"two and three bytes", u"\u00E4\u20AC\uFFFF", "\xC3\xA4\xE2\x82\xAC\xEF\xBF\xBF"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"lone high surrogate", std::u16string{0xD83D, u'x'}, "\xEF\xBF\xBDx"},
      {"lone low surrogate", std::u16string{0xDE00}, "\xEF\xBF\xBD"},
      {"high surrogate at the end", std::u16string{u'a', 0xD83D}, "a\xEF\xBF\xBD"},
      {"two high surrogates", std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    std::string out = "<";
    textcodec::utf8::appendEncoded(out, c.utf16.data(), c.utf16.size());
    EXPECT_EQ(out, "<" + c.bytes) << c.what;
  }

  // The literal before the letter a is split because a hex escape would otherwise read on and take
  // the a as a digit.
  const std::vector<std::pair<std::u32string, std::string>> wide = {
      {U"\u00E4\U0010FFFF", "\xC3\xA4\xF4\x8F\xBF\xBF"},
      {std::u32string{0xD800}, "\xEF\xBF\xBD"},
      {std::u32string{0x110000, U'a'},
       "\xEF\xBF\xBD"
       "a"},
      {std::u32string{0xFFFFFFFF}, "\xEF\xBF\xBD"},
  };
  for (const auto& [text, bytes] : wide) {
    std::string out;
    textcodec::utf8::appendEncoded(out, text.data(), text.size());
    EXPECT_EQ(out, bytes);
    const std::wstring w(text.begin(), text.end());
    char buffer[64];
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), buffer, sizeof buffer,
                                      nullptr, nullptr);
    // With the input length passed, no terminator is counted, so n covers just the text.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), bytes);
  }
}

TEST(utf8Codec, RoundTripsEveryScalarValue) {
  std::u32string all;
  // Surrogates would be encoded as U+FFFD and not come back. Without these 0x800 values, 1,112,064
  // of the 0x110000 remain.
  for (char32_t c = 0; c <= 0x10FFFF; ++c)
    if (!textcodec::utf8::isSurrogate(c)) all.push_back(c);
  std::string bytes;
  textcodec::utf8::appendEncoded(bytes, all.data(), all.size());
  std::u32string back;
  textcodec::utf8::appendDecoded(back, bytes.data(), bytes.size());
  EXPECT_TRUE(back == all);
  // The bytes made from UTF-32, already proven to decode back, serve as the expected result for
  // the same text in UTF-16.
  const std::u16string utf16 = utf16Of(all);
  std::string fromUtf16;
  textcodec::utf8::appendEncoded(fromUtf16, utf16.data(), utf16.size());
  EXPECT_TRUE(fromUtf16 == bytes);
}
