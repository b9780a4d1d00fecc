// The string client against the core library stand-in's string service and against the built-in
// string service (no core library). One table of cases runs in a child process per service; each
// case names what it gives with either service, so the documented differences are checked too.

#include "QuilCore/loader/mzComString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComStringReceiver.h"
#include "QuilCore/loader/stringFallbackImpl.h"
#include "coreTestSupport.h"

namespace {

// The role name is the only link between a launching test and its child: runInChild gets it and
// inChild asks for it. Both sides must use the same constant, because a table test that does not
// recognise its role skips itself, and a skipped test is not a failure.
constexpr char standInRole[] = "strings-standin";
constexpr char fallbackRole[] = "strings-fallback";

// A readable form of a string's UTF-16 units: ASCII as it is, others as \u{xxxx}.
std::string shown(const std::u16string& units) {
  std::string out;
  for (char16_t c : units) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}
// Reads the string through toUtf16, so each case that shows a string also relies on that
// conversion working with the service under test.
std::string shown(const mzComStringC& s) { return shown(s.toUtf16()); }
std::string shownBytes(const std::string& bytes) {
  std::string out;
  // The element type must be unsigned. Where char is signed, 0xE4 would otherwise widen to a
  // negative int, print as ffffffe4 and be cut off by the small buffer.
  for (unsigned char c : bytes) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02x", c);
    out += buffer;
  }
  return out;
}
// Also used for bool, which becomes "0" or "1". Adding several results joins texts and does not
// sum them: four true comparisons give "1111", so a wrong digit shows by its position which check
// failed.
std::string num(long long value) { return std::to_string(value); }

// "hello" with a reference to its second character, then the assignment, then the reference
// written with 'X' and one into the other string "xyz" with 'Q': target text, whether the handle
// stayed, and the other string.
template <class Assign>
std::string refThenAssign(Assign assign) {
  mzComStringC s("hello");
  mzComStringC other("xyz");
  // The handle and both references are taken before the assignment on purpose. If the assignment
  // swapped the target's handle, the later write of 'X' would miss the new content and the second
  // field would be 0.
  const mzComStringHandle handle = s.handle();
  mzComCharRefC r = s.at(1);
  mzComCharRefC intoOther = other.at(0);
  assign(s, other);
  r = mzComCharC(u'X');
  intoOther = mzComCharC(u'Q');
  return shown(s) + "," + num(s.handle() == handle) + "|" + shown(other);
}
// The token takeToken answers, "|", and what stays in the string.
std::string tokenAndRest(const char* text, const char* separator) {
  // Needs a named string, because takeToken shortens the string it is called on. "a;b;c" with ";"
  // gives "a|b;c" when the separator is found; the built-in service takes the whole text as the
  // token and leaves nothing, "a;b;c|".
  mzComStringC s(text);
  const mzComStringC token = s.takeToken(mzComStringC(separator));
  return shown(token) + "|" + shown(s);
}

// One row of the table. The work sits in a function so that building the table calls no string
// service; the strings are made only when the test loop runs the row. Results are compared as
// text, whatever type the checked call returns.
struct caseS {
  const char* name;
  std::function<std::string()> run;
  // Expected results for the two services. An empty text in the second one means that the call
  // gives an empty string or no bytes there, not that the row is left out.
  std::string standIn;
  std::string fallback;
};

std::vector<caseS> cases() {
  using S = mzComStringC;
  // Rows make their own strings and share nothing, so they can be added, removed or reordered
  // freely. A new row needs both expected texts, since the same table runs against either service.
  return {
      // Construction, length and substrings.
      {"length of three characters", [] { return num(S("abc", -1).length()); }, "3", "3"},
      {"first five units are the whole text", [] { return shown(S("abc").left(5)); }, "abc", "abc"},
      {"left with a negative count is all", [] { return shown(S("abc").left(-1)); }, "abc", "abc"},
      {"mid to the end", [] { return shown(S("abc").mid(1, -1)); }, "bc", "bc"},
      {"mid with a count", [] { return shown(S("abcd").mid(1, 2)); }, "bc", "bc"},
      {"mid beyond the end is empty", [] { return shown(S("abc").mid(10, 2)); }, "", ""},
      {"right above the length is all", [] { return shown(S("abc").right(10)); }, "abc", "abc"},
      {"right takes the last units", [] { return shown(S("abc").right(2)); }, "bc", "bc"},
      {"length with an explicit count", [] { return num(S("abcdef", 2).length()); }, "2", "2"},
      {"null text is empty", [] { return num(S(static_cast<const char*>(nullptr)).length()); }, "0", "0"},
      {"prepend leaves the other string",
       [] {
         // Two named strings are needed to see both sides: a becomes "ba" and b must still be "b"
         // afterwards.
         S a("a"), b("b");
         a.prepend(b);
         return shown(a) + "," + shown(b);
       },
       "ba,b", "ba,b"},
      {"concatenation of strings and texts", [] { return shown("x" + S("y") + "z" + S(L"w")); }, "xyzw",
       "xyzw"},
      {"assignment keeps content apart",
       [] {
         S a("one"), b("two");
         a = b;
         // The change after the assignment is the actual check. If both strings still shared their
         // content, a would show "two!" as well.
         b += "!";
         return shown(a) + "," + shown(b);
       },
       "two,two!", "two,two!"},
      {"moved-from string stays usable",
       [] {
         S a("one");
         S b(std::move(a));
         // Appending to the moved-from string shows that it counts as empty and can be filled: the
         // result is "again", not "oneagain".
         a += "again";
         return shown(a) + "," + shown(b);
       },
       "again,one", "again,one"},
      // Comparison with case modes.
      {"greater last character compares negative", [] { return num(S("abc").compare(S("abd"), 1)); }, "-1",
       "-1"},
      {"prefix compares smaller", [] { return num(S("abc").compare(S("ab"), 1)); }, "1", "1"},
      {"case mode 0 ignores case", [] { return num(S("ABC").compare(S("abc"), 0)); }, "0", "-1"},
      {"case mode 0 with non-ASCII", [] { return num(S("\xC4").compare(S("\xE4"), 0)); }, "0", "-1"},
      {"case mode 1 respects case", [] { return num(S("ABC").compare(S("abc"), 1)); }, "-1", "-1"},
      {"operators compare with case",
       [] {
         // All four comparisons are expected to be true. The second, "a" against "A", is the one
         // that would turn to 0 if the operators ignored case.
         return num(S("a") == S("a")) + num(S("a") != S("A")) + num(S("a") < S("b")) + num(S("b") >= S("b"));
       },
       "1111", "1111"},
      // Numbers.
      {"number in base 16", [] { return shown(S::number(255, 16)); }, "ff", "255"},
      {"negative number", [] { return shown(S::number(-255)); }, "-255", "-255"},
      {"second integer form", [] { return shown(S::number(7u)); }, "7", ""},
      {"double with 14 digits", [] { return shown(S::number(3.14159265358979, 'g', 14)); }, "3.1415926535898",
       ""},
      {"double sum with 14 digits", [] { return shown(S::number(0.1 + 0.2, 'g', 14)); }, "0.3", ""},
      {"small double with 14 digits", [] { return shown(S::number(1e-5, 'g', 14)); }, "1e-05", ""},
      {"intToString", [] { return shown(intToString(-12)); }, "-12", "-12"},
      {"toInt", [] { return num(S(" -7 ").toInt()); }, "-7", "0"},
      {"toInt of no number clears ok",
       [] {
         // Starts as true, so that the expected 0 can only come from toInt clearing it.
         bool ok = true;
         int value = S("4x").toInt(&ok);
         return num(value) + "," + num(ok);
       },
       "0,0", "0,0"},
      {"toInt overflow is no number",
       [] {
         bool ok = true;
         // One more than the largest 32-bit signed value, 2147483647. It must be refused as a
         // whole, neither wrapped to a negative number nor cut to the limit.
         int value = S("2147483648").toInt(&ok);
         return num(value) + "," + num(ok);
       },
       "0,0", "0,0"},
      {"toInt of empty text", [] { return num(S("").toInt()); }, "0", "0"},
      {"toDouble",
       [] {
         // Starts as false here, the reverse of the toInt cases, so that the 1 proves a successful
         // reading sets it.
         bool ok = false;
         double value = S("2.5e1").toDouble(&ok);
         // Multiplying by ten before the cast keeps one decimal place visible: 2.5e1 is 25.0 and
         // shows as 250.
         return num(static_cast<long long>(value * 10)) + "," + num(ok);
       },
       "250,1", "0,0"},
      // Placeholders.
      {"arg with a string", [] { return shown(S("a%1b").arg(S("X"))); }, "aXb", ""},
      {"arg fills every lowest placeholder", [] { return shown(S("%2 %1 %1").arg(S("x"))); }, "%2 x x", ""},
      {"arg then the next placeholder", [] { return shown(S("%2-%1").arg(S("a")).arg(S("b"))); }, "b-a", ""},
      {"arg with right alignment", [] { return shown(S("[%1]").arg(S("ab"), 4, u'.')); }, "[..ab]", ""},
      {"arg with left alignment", [] { return shown(S("[%1]").arg(S("ab"), -4, u'.')); }, "[ab..]", ""},
      {"arg with ten zero-filled digits", [] { return shown(S("ZKT_%1").arg(891568578, 10, 10, u'0')); },
       "ZKT_0891568578", ""},
      {"arg with a negative zero-filled number", [] { return shown(S("%1").arg(-5, 10, 10, u'0')); },
       "-000000005", ""},
      {"arg with base 16", [] { return shown(S("%1").arg(255, 16)); }, "ff", ""},
      {"arg without a placeholder", [] { return shown(S("none").arg(S("x"))); }, "none", ""},
      {"arg with two-digit placeholder", [] { return shown(S("%10 %9").arg(S("x"))); }, "%10 x", ""},
      {"result not carried out is a valid string",
       [] {
         // Here the result of arg is changed further instead of just shown. With the built-in
         // service arg gives an empty string, and appending to it must still work, hence "d" with
         // length 1.
         S s = S("%1").arg(S("y"));
         s += "d";
         return shown(s) + "," + num(s.length());
       },
       "yd,2", "d,1"},
      // Search and replace.
      {"indexOf", [] { return num(S("abcb").indexOf(S("b"))); }, "1", "-1"},
      {"indexOf from a start", [] { return num(S("abcb").indexOf(S("b"), 2)); }, "3", "-1"},
      {"indexOf without regard to case", [] { return num(S("xy\xC4").indexOf(S("\xE4"), 0, 0)); }, "2", "-1"},
      {"lastIndexOf from the end", [] { return num(S("abcb").lastIndexOf(S("b"), -1)); }, "3", "-1"},
      {"lastIndexOf from a start", [] { return num(S("abcb").lastIndexOf(S("b"), 2)); }, "1", "-1"},
      {"absent needle", [] { return num(S("abc").indexOf(S("z"))); }, "-1", "-1"},
      {"find with regard to case", [] { return num(S("aBcb").find(S("b"))); }, "3", "-1"},
      {"findRev with regard to case from the end", [] { return num(S("abcB").findRev(S("b"))); }, "1", "-1"},
      {"findRev from a start", [] { return num(S("abcb").findRev(S("b"), 2)); }, "1", "-1"},
      {"contains, startsWith, endsWith",
       [] {
         S s("abc");
         // The six digits are contains, startsWith and endsWith with a match, then endsWith with a
         // text longer than the string, on an empty string, and with a single character. The
         // fourth and fifth are the bounds and must be 0, which gives 111001.
         return num(s.contains(S("b"))) + num(s.startsWith(S("ab"))) + num(s.endsWith(S("bc"))) +
                num(s.endsWith(S("abcd"))) + num(S("").endsWith('a')) + num(s.endsWith('c'));
       },
       "111001", "000000"},
      {"replace without regard to case",
       [] {
         S s("Hello hello");
         // The needle differs from both words in case, so with case mode 0 both are replaced and
         // the result is "x x".
         s.replace(S("HELLO"), S("x"), 0);
         return shown(s);
       },
       "x x", "Hello hello"},
      {"replace with regard to case",
       [] {
         S s("aXaA");
         // The replacement is longer than the needle, so later matches shift while the text grows.
         // Both small letters become "bb" and the capital A stays: "bbXbbA".
         s.replace(S("a"), S("bb"), 1);
         return shown(s);
       },
       "bbXbbA", "aXaA"},
      {"replace an empty text changes nothing",
       [] {
         S s("ab");
         // An empty needle would match at each position, so it has to be treated as no match.
         s.replace(S(""), S("x"));
         return shown(s);
       },
       "ab", "ab"},
      {"replace a range",
       [] {
         S s("abc");
         // This form takes a start and a count instead of a needle: one unit at index 1, the "b",
         // gives way to "XY".
         s.replace(1, 1, S("XY"));
         return shown(s);
       },
       "aXYc", "abc"},
      {"remove a range",
       [] {
         S s("abcd");
         s.remove(1, 2);
         return shown(s);
       },
       "ad", "abcd"},
      {"remove beyond the end",
       [] {
         S s("ab");
         // The start, 5, lies past the length of 2. Nothing is removed and the call has no other
         // effect.
         s.remove(5, 2);
         return shown(s);
       },
       "ab", "ab"},
      // Tokens.
      {"takeToken with the separator twice", [] { return tokenAndRest("a;b;c", ";"); }, "a|b;c", "a;b;c|"},
      {"takeToken without the separator", [] { return tokenAndRest("abc", ";"); }, "abc|", "abc|"},
      {"takeToken with a two-character separator", [] { return tokenAndRest("a::b::c", "::"); }, "a|b::c",
       "a::b::c|"},
      // Case and derived copies.
      {"upper case in place",
       [] {
         // The non-ASCII letter is there to show that the mapping goes beyond a to z: e4 becomes
         // c4.
         S s("ab\xE4");
         s.toUpper();
         return shown(s);
       },
       "AB\\u{c4}", "ab\\u{e4}"},
      {"lower-case copy", [] { return shown(S("AbC").toLowerCase()); }, "abc", ""},
      {"upper-case copy", [] { return shown(S("AbC").toUpperCase()); }, "ABC", ""},
      {"normalized keys meet",
       [] {
         // Equality alone would not tell the services apart: the built-in one gives an empty key
         // for both spellings, and two empty keys are equal as well. The key shown after the comma
         // makes the difference visible.
         return num(S("PoolPath").normalized() == S("poolpath").normalized()) + "," +
                shown(S("poolPath").normalized());
       },
       "1,poolpath", "1,"},
      {"trimmed", [] { return shown(S("  a b \t").trimmed()); }, "a b", ""},
      {"translate is the text", [] { return shown(S::translate(S("Mittels CAD"), S("selink103"))); },
       "Mittels CAD", "Mittels CAD"},
      // Characters.
      {"character reference writes back",
       [] {
         S s("abc");
         // Three ways of writing through a temporary reference: assignment puts 'X' at index 1, +=
         // turns "c" into "d", and toUpper changes the character in the string itself. Together
         // they give "AXd".
         s.at(1) = mzComCharC('X');
         s.at(2) += 1;
         s.at(0).toUpper();
         return shown(s);
       },
       "AXd", "abc"},
      {"character at an index", [] { return shown(std::u16string(1, S("abc").at(2).unicode())); }, "c",
       "\\u{0}"},
      {"character queries",
       [] {
         // Four queries that must hold, the last of them for a letter outside ASCII, and one that
         // must not: a hyphen is no letter.
         return num(mzComCharC('a').isLetter()) + num(mzComCharC('5').isDigit()) +
                num(mzComCharC(' ').isSpace()) + num(mzComCharC('\xE4').isLetter()) +
                num(mzComCharC('-').isLetter());
       },
       "11110", "00000"},
      {"character case copies",
       [] { return shown(std::u16string(1, mzComCharC('\xE4').toUpper().unicode())); }, "\\u{c4}", "\\u{e4}"},
      {"character from a byte equals the byte", [] { return num(mzComCharC('\xE4') == '\xE4'); }, "1", "1"},
      // The 8-bit forms and back, with a non-ASCII character.
      {"main form in", [] { return shown(S("\xE4")); }, "\\u{e4}", "\\u{e4}"},
      {"main form out", [] { return shownBytes(S("\xE4").toStdString()); }, "e4", "e4"},
      {"main form keeps every byte",
       [] {
         std::string bytes;
         // Starts at 1 because the text is handed over as a zero-terminated pointer, where a zero
         // byte would end it early. The other 255 byte values must survive the way in and out
         // unchanged.
         for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<char>(b));
         return num(S(bytes.c_str()).toStdString() == bytes);
       },
       "1", "1"},
      {"local form in", [] { return shown(S::fromLocal8Bit("\xC3\xA4")); }, "\\u{e4}", "\\u{c3}\\u{a4}"},
      {"local form out", [] { return shownBytes(S("\xE4").toLocal8Bit()); }, "c3a4", ""},
      {"third form in", [] { return shown(S::fromThirdForm("\xC3\xA4")); }, "\\u{e4}", ""},
      {"third form out", [] { return shownBytes(S("\xE4").toThirdForm()); }, "c3a4", ""},
      {"UTF-8 out", [] { return shownBytes(S("\xE4").toUtf8()); }, "c3a4", ""},
      // Names and keys are short, long texts are not: around that bound, two-byte characters with
      // a lone surrogate at the end, and a surrogate pair that ends past it.
      {"third form of texts about as long as a name and longer",
       [] {
         std::string matches;
         // Four lengths with two checks each give the eight digits of the result, so a failing
         // digit names both the length and the kind of text.
         for (size_t units : {63u, 64u, 65u, 200u}) {
           // One unit is left free for the lone surrogate, so the text has exactly the given
           // length. The expected bytes therefore hold units - 1 times c3a4, which is why the loop
           // below starts at 1.
           std::u16string twoByte(units - 1, u'\u00E4');
           twoByte.push_back(u'\xD800');
           std::string twoByteBytes;
           for (size_t k = 1; k < units; ++k) twoByteBytes += "c3a4";
           // The pair adds two units after units - 1 letters. For 64 its first half is unit 64 and
           // its second half unit 65, so a conversion that works in pieces of 64 would have to
           // keep the halves together.
           std::u16string pair(units - 1, u'a');
           pair += u"\U0001F600";
           // Expected hex of the letters: 'a' is byte 61, so the text is filled with '6' and each
           // second place is then set to '1'.
           std::string pairBytes(2 * (units - 1), '6');
           for (size_t k = 1; k < pairBytes.size(); k += 2) pairBytes[k] = '1';
           // A surrogate without its partner has no UTF-8 form, so the replacement character
           // U+FFFD, bytes efbfbd, is expected in its place.
           matches += num(shownBytes(S::fromUtf16(twoByte.data()).toThirdForm()) == twoByteBytes + "efbfbd");
           // The two halves must join into one four-byte sequence, f09f9880, not into two of three
           // bytes.
           matches += num(shownBytes(S::fromUtf16(pair.data()).toLocal8Bit()) == pairBytes + "f09f9880");
         }
         return matches;
       },
       "11111111", "00000000"},
      {"Latin-1 out", [] { return shownBytes(S("\xE4").toLatin1()); }, "e4", "e4"},
      {"wide text in", [] { return shown(S(L"\u00E4")); }, "\\u{e4}", "\\u{e4}"},
      {"wide text out", [] { return num(S("\xE4").toStdWString() == L"\u00E4"); }, "1", "0"},
      {"wide text above the basic plane", [] { return shown(S(L"\U0001F600")); }, "\\u{d83d}\\u{de00}",
       "\\u{d83d}\\u{de00}"},
      {"wide text above the basic plane out",
       [] { return num(S(L"\U0001F600").toStdWString() == L"\U0001F600"); }, "1", "0"},
      {"COM string in",
       [] { return shown(S(_bstr_t(L"\u00E4x"))) + "," + shown(S::fromBSTR(_bstr_t(L"y"))); }, "\\u{e4}x,y",
       "\\u{e4}x,y"},
      {"null COM string in",
       [] { return num(S(_bstr_t()).length()) + "," + num(S::fromBSTR(_bstr_t()).length()); }, "0,0", "0,0"},
      {"COM string out keeps zeros and characters above the basic plane",
       [] {
         // The explicit count is needed because the text contains a zero, where a length search
         // would stop. Three wide characters become four UTF-16 units, since the last one needs a
         // surrogate pair.
         const _bstr_t out = S(L"\u00E4\0\U0001F600", 3).toBSTR();
         const OLECHAR* text = out;
         return num(out.length()) + "," +
                num(text && std::u16string(text, out.length()) == std::u16string(u"\u00E4\0\U0001F600", 4));
       },
       "4,1", "0,0"},
      {"UTF-16 in and out", [] { return shown(S::fromUtf16(u"\u00E4x").toUtf16()); }, "\\u{e4}x", "\\u{e4}x"},
      {"malformed local text", [] { return shown(S::fromLocal8Bit("a\xC3")); }, "a\\u{fffd}", "a\\u{c3}"},
      {"main form of a character above Latin-1", [] { return shownBytes(S(L"\u20AC").toStdString()); }, "3f",
       "ac"},
      // Assignments keep the target's handle, so a character reference taken before writes into
      // the new content (the built-in service does not write characters).
      {"character reference, then 8-bit text assigned",
       [] { return refThenAssign([](S& s, S&) { s = "abc"; }); }, "aXc,1|Qyz", "abc,1|xyz"},
      {"character reference, then wide text assigned",
       [] { return refThenAssign([](S& s, S&) { s = L"\u00E4bc"; }); }, "\\u{e4}Xc,1|Qyz", "\\u{e4}bc,1|xyz"},
      {"character reference, then another string assigned",
       [] { return refThenAssign([](S& s, S& other) { s = other; }); }, "xXz,1|Qyz", "xyz,1|xyz"},
      {"character reference, then a moved string assigned",
       [] { return refThenAssign([](S& s, S& other) { s = std::move(other); }); }, "xXz,1|Qyz", "xyz,1|xyz"},
      {"character reference into a moved-from string",
       [] {
         S a("abc");
         S b(std::move(a));
         // Assigning to the moved-from string has to give it content that a new reference can
         // write to, without reaching b, which now holds "abc".
         a = "de";
         mzComCharRefC r = a.at(0);
         r = mzComCharC(u'D');
         return shown(a) + "|" + shown(b);
       },
       "De|abc", "de|abc"},
      // A moved-from string takes the handle of a string moved into it; the source is moved from.
      {"moved string assigned to a moved-from string",
       [] {
         S a("one");
         S b(std::move(a));
         S c("two");
         const mzComStringHandle handle = c.handle();
         a = std::move(c);
         // Appending to both afterwards proves that they are separate: a grows to "two?", while c
         // starts from empty and holds just "!".
         a += "?";
         c += "!";
         return shown(a) + "," + num(a.handle() == handle) + "|" + shown(c) + "|" + shown(b);
       },
       "two?,1|!|one", "two?,1|!|one"},
      {"character reference, then the string built on with its own move",
       [] {
         S s("ab");
         const mzComStringHandle handle = s.handle();
         mzComCharRefC r = s.at(0);
         // Each round moves the string into the sum and assigns the sum back, from "ab" to "abc"
         // to "abcd". The reference taken before the loop still has to hit the first character, so
         // the string must end up with the handle it began with.
         for (const char* piece : {"c", "d"}) s = std::move(s) + S(piece);
         r = mzComCharC(u'X');
         return shown(s) + "," + num(s.handle() == handle);
       },
       "Xbcd,1", "abcd,1"},
      // Identifier text forms.
      {"identifier text form",
       [] {
         S form = mzIIDSToComString(mzIIDS("mzIUnknown"));
         // The name is compared with different capitals on purpose: identifiers made from names
         // are equal without regard to case, although the text form keeps the spelling.
         return shown(form) + "," + num(mzIIDSFromComString(form) == mzIIDS("MZIUNKNOWN"));
       },
       "0000:mzIUnknown,1", "0000:mzIUnknown,1"},
      {"identifier text form through the members",
       [] {
         const mzIIDS bytesId = [] {
           mzIIDS id;
           id.setBytes("abc", 3);
           return id;
         }();
         S form = bytesId.toComString();
         // Begins with another value, so that equality afterwards shows that the text was really
         // read into it.
         mzIIDS back("keep");
         const bool same = back.fromComString(form) == bytesId;
         mzIIDS kept("keep");
         // The prefix announces two bytes, but "6g" is not valid hex for them. The reading must
         // fail as a whole and leave the identifier at "keep".
         kept.fromComString(S("0002:6g"));
         return shown(form) + "," + num(same) + "," + num(kept == mzIIDS("keep"));
       },
       "0003:616263,1,1", "0003:616263,1,1"},
  };
}

// True in either child. The table test uses it to stay out of the parent process, and the
// launching tests use it to avoid starting children from a child.
bool inStringChild() { return inChild(standInRole) || inChild(fallbackRole); }

TEST(StringTable, EveryCaseGivesItsServicesResult) {
  if (!inStringChild()) GTEST_SKIP() << "runs in the children of mzComStringC.TableRuns*";
  const bool standIn = inChild(standInRole);
  if (standIn) {
    // Before the table runs, this makes sure that the client really uses the core library's
    // service: the pointer from the exported getter and the client's own must be the same.
    // Otherwise the results would be held against the wrong column.
    auto getter = coreExport<mzGetStringServiceF>("getStringService");
    ASSERT_NE(getter, nullptr) << "the core library stand-in is not loaded";
    mzIStringService* service = nullptr;
    ASSERT_EQ(getter(&service), 0u);
    ASSERT_EQ(getStringServiceInstance(), service);
  } else {
    ASSERT_EQ(getStringServiceInstance(), stringFallback());
  }
  // Uses EXPECT, so one wrong row does not hide those after it; the row's name is printed because
  // the line number is the same for all of them.
  for (const caseS& c : cases()) {
    EXPECT_EQ(c.run(), standIn ? c.standIn : c.fallback) << c.name;
  }
}

TEST(mzComStringC, TableRunsAgainstTheStandInService) {
  if (inStringChild()) GTEST_SKIP();
  EXPECT_EQ(runInChild(standInRole, "StringTable.*", standInInstallation()), 0);
}

TEST(mzComStringC, TableRunsAgainstTheBuiltInService) {
  if (inStringChild()) GTEST_SKIP();
  EXPECT_EQ(runInChild(fallbackRole, "StringTable.*", noCoreInstallation()), 0);
}

TEST(bstrStandIn, HoldsItsLengthAndCopiesOnCopy) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  // The count of 4 makes the zero in the middle part of the text. The string keeps its length
  // separately and still has a terminator behind the last unit, at index 4.
  BSTR text = SysAllocStringLen(u"ab\0c", 4);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 4u);
  EXPECT_EQ(text[4], u'\0');
  // With false the wrapper takes over the string instead of copying it. From here on it frees the
  // text, so the test must not call SysFreeString on it.
  const _bstr_t owner(text, false);
  const _bstr_t copy(owner);
  EXPECT_NE(static_cast<const OLECHAR*>(copy), static_cast<const OLECHAR*>(owner));
  EXPECT_EQ(std::u16string(copy, copy.length()), std::u16string(u"ab\0c", 4));
  _bstr_t assigned(L"x");
  // Assigning an empty wrapper drops the old text and leaves a null pointer. That differs from
  // wrapping L"", which has length 0 but a real pointer.
  assigned = _bstr_t();
  EXPECT_EQ(static_cast<const OLECHAR*>(assigned), nullptr);
  EXPECT_EQ(_bstr_t(L"").length(), 0u);
  EXPECT_NE(static_cast<const OLECHAR*>(_bstr_t(L"")), nullptr) << "an empty text is not the null wrapper";
  EXPECT_EQ(_bstr_t(L"\U0001F600").length(), 2u) << "UTF-16 units";
  EXPECT_EQ(_bstr_t("\xC3\xA4x").toUtf8(), "\xC3\xA4x");
}

TEST(mzComStringReceivers, CollectEveryBlockAndAnswerTheirInterface) {
  // The plain pointer is kept beside the holder because received and refCount belong to the
  // implementation and not to the interface. It does not own the object, so it may be used only
  // while the holder lives.
  auto* bytes = new mzIByteReceiverImpl;
  mzComPtrT<mzIByteReceiver> byteHolder(bytes);
  EXPECT_EQ(byteHolder->receive("ab", 2), 0u);
  // Only the first two of the three bytes count, so the blocks add up to "abcd". The null block
  // and the negative length after it are accepted with 0 but add nothing.
  EXPECT_EQ(byteHolder->receive("cde", 2), 0u);
  EXPECT_EQ(byteHolder->receive(nullptr, 3), 0u);
  EXPECT_EQ(byteHolder->receive("x", -1), 0u);
  EXPECT_EQ(bytes->received(), "abcd");
  EXPECT_TRUE(mzComPtrT<mzIByteReceiver>(mzComPtrC(byteHolder.iface())).isValid());
  EXPECT_FALSE(mzComPtrT<mzIWCharReceiver>(mzComPtrC(byteHolder.iface())).isValid());
  // The temporary holders above asked for interfaces and are gone again; a count of 1 shows that
  // they gave back what they took.
  EXPECT_EQ(bytes->refCount(), 1);

  auto* units = new mzIWCharReceiverImpl;
  mzComPtrT<mzIWCharReceiver> unitHolder(units);
  EXPECT_EQ(unitHolder->receive(u"\u00E4b", 2), 0u);
  EXPECT_EQ(units->received(), u"\u00E4b");
  EXPECT_TRUE(mzComPtrT<mzIUnknown>(mzComPtrC(unitHolder.iface())).isValid());
}

TEST(stringFallbackImplC, AnswersItsInterfaceAndRefusesNullHandles) {
  mzIStringService* service = stringFallback();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service, stringFallback());
  EXPECT_TRUE(mzComPtrT<mzIStringService>(mzComPtrC(service)).isValid());
  // Holds a value the service would not give by itself, so that it is visible that a refused call
  // leaves the output alone.
  int32_t count = 7;
  EXPECT_EQ(service->length(nullptr, &count), 1u);
  EXPECT_EQ(count, 7);
  mzComStringHandle h = nullptr;
  EXPECT_EQ(service->mid(nullptr, 0, 1, &h), 1u);
  EXPECT_EQ(h, nullptr);
  // Giving back a null handle succeeds, unlike the calls above that would have to read one.
  EXPECT_EQ(service->releaseString(&h), 0u);
}

}  // namespace
