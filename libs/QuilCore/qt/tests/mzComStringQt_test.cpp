/*
 * Checks that texts cross between QString and the component string without loss, and how the
 * component string's quote and takeToken treat their input. The crossing tests compare UTF-16
 * units and lengths, not only printed text, because a damaged surrogate or a text cut at a zero
 * unit could look right when printed. The quote and token tests need no Qt conversion except to
 * print a failing case.
 */
#include "QuilCore/qt/mzComStringQt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct unitsCaseS {
  const char* what;
  std::u16string units;
};

// Units that a conversion through 8-bit or wide text would change.
const std::vector<unitsCaseS> unitCases = {
    {"empty", u""},
    {"Latin-1 letters", u"Gr\u00fc\u00dfe \u00e9\u00e0\u00ff"},
    {"surrogate pair", u"clef \U0001D11E end"},
    {"lone high surrogate", std::u16string(u"a") + char16_t(0xD834) + u"b"},
    {"lone low surrogate", std::u16string(u"a") + char16_t(0xDD1E)},
    {"zero unit inside", std::u16string(u"a\0b", 3)},
};

TEST(mzComStringQt, UnitsPassUnchangedBothWays) {
  for (const unitsCaseS& c : unitCases) {
    // Built from pointer and size: the text "a\0b" has to arrive with 3 units, not 1.
    const QString text(reinterpret_cast<const QChar*>(c.units.data()), static_cast<int>(c.units.size()));
    const mzComStringC string = mzComStringFromQString(text);
    EXPECT_EQ(string.length(), static_cast<int32_t>(c.units.size())) << c.what;
    EXPECT_EQ(string.toUtf16(), c.units) << c.what;
    const QString back = toQString(string);
    EXPECT_EQ(back, text) << c.what;
    EXPECT_EQ(back.size(), text.size()) << c.what;
  }
}

TEST(mzComStringQt, LatinOneTextMeetsTheMainEightBitForm) {
  // The literal is split before "e" because a hex escape takes in every hex digit that follows,
  // and "e" is one.
  const mzComStringC string =
      mzComStringFromQString(QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                               "e"));
  EXPECT_EQ(string.toStdString(),
            "Gr\xfc\xdf"
            "e");
  EXPECT_EQ(toQString(mzComStringC("\xe9t\xe9")), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
}

struct quoteCaseS {
  const char16_t* text;
  const char16_t* quoted;
};

// The mixed case shows that escapes are not escaped again: backslash, quote and line feed, 3
// units, give 6, one pair for each.
TEST(mzComStringC, QuoteEscapesBackslashQuoteAndLineFeedOnly) {
  const quoteCaseS cases[] = {
      {u"", u""},
      {u"plain text", u"plain text"},
      {u"say \"hi\"", u"say \\\"hi\\\""},
      {u"C:\\dir\\file", u"C:\\\\dir\\\\file"},
      {u"two\nlines", u"two\\nlines"},
      {u"\\\"\n", u"\\\\\\\"\\n"},
      {u"tab\tand \r stay", u"tab\tand \r stay"},
      {u"\u00fc \U0001D11E", u"\u00fc \U0001D11E"},
  };
  for (const quoteCaseS& c : cases) {
    const mzComStringC text = mzComStringC::fromUtf16(c.text);
    EXPECT_EQ(text.quote().toUtf16(), std::u16string(c.quoted)) << toQString(text).toStdString();
    EXPECT_EQ(text.toUtf16(), std::u16string(c.text)) << "quote leaves the string as it was";
  }
}

// The token goes to part, and text loses both the token and the separator after it, so "64 rest"
// starts without a blank.
TEST(mzComStringC, TakeTokenIntoOutKeepsTheRest) {
  mzComStringC text("11 64 rest");
  mzComStringC part;
  text.takeToken(part, mzComStringC(" "));
  EXPECT_EQ(part.toStdString(), "11");
  EXPECT_EQ(text.toStdString(), "64 rest");
  // The separator does not occur in what is left, so the whole rest becomes the token and text
  // ends up empty.
  text.takeToken(part, mzComStringC(";"));
  EXPECT_EQ(part.toStdString(), "64 rest");
  EXPECT_TRUE(text.isEmpty());
}

}  // namespace
