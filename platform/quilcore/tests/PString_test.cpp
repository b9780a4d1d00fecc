/*
 * Checks the text class PString: conversions from and to QString, case, searching, splitting, and
 * the replacement of environment variables. Most tests run a table of inputs and expected results
 * through one method and print the input when a case fails. The variable tests set their
 * environment first, because the methods read it when they are called.
 */
#include "quilcore/PString.h"

#include <gtest/gtest.h>

#include "classesTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(PString, QStringUnitsPassUnchanged) {
  // The cases go up to a surrogate pair and a lone high surrogate. The last has no valid UTF-8
  // form, so a detour through that encoding would change it.
  const std::u16string unitCases[] = {u"", u"Gr\u00fc\u00dfe", u"clef \U0001D11E",
                                      std::u16string(u"x") + char16_t(0xD800)};
  for (const std::u16string& units : unitCases) {
    const QString text(reinterpret_cast<const QChar*>(units.data()), static_cast<int>(units.size()));
    EXPECT_EQ(PString(text).toQString(), text);
  }
  // The literal is split before the e because a hex escape takes every hex digit that follows;
  // written in one piece, \x9f would swallow the letter.
  EXPECT_EQ(PString("Gr\xc3\xbc\xc3\x9f"
                    "e")
                .toQString(),
            QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                              "e"));
  // Where wchar_t has 32 bits, the clef is one unit here and has to become two in the QString.
  EXPECT_EQ(PString(L"Gr\u00fc\U0001D11E").toQString(), QString::fromUtf8("Gr\xc3\xbc\xf0\x9d\x84\x9e"));
  EXPECT_TRUE(PString(static_cast<const char*>(nullptr)).toQString().isEmpty());
}

TEST(PString, UpperCaseCopyLeavesTheOriginal) {
  const PString name("jt");
  EXPECT_EQ(name.toUpperCase(), "JT");
  EXPECT_EQ(name, "jt");
  // Upper case can lengthen a text: the sharp s becomes SS, so the mapping cannot go character by
  // character in place.
  EXPECT_EQ(PString("gr\xc3\xbc\xc3\x9f"
                    "e")
                .toUpperCase(),
            PString("GR\xc3\x9c"
                    "SSE"));
}

struct splitCaseS {
  const char* text;
  const char* separator;
  std::vector<const char*> pieces;
};

// A text with n separators gives n + 1 pieces, so ";a;;b;" gives five, and the empty text gives
// one empty piece. The separator may have several characters and is matched with its case. An
// empty separator does not split at all.
TEST(PString, SplitKeepsEmptyPieces) {
  const splitCaseS cases[] = {
      {"a;b;c", ";", {"a", "b", "c"}},
      {";a;;b;", ";", {"", "a", "", "b", ""}},
      {"none", ";", {"none"}},
      {"", ";", {""}},
      {"xRCIPD{NAMEyRCIPD{NAME", "RCIPD{NAME", {"x", "y", ""}},
      {"case", "A", {"case"}},
      {"a;b", "", {"a;b"}},
  };
  for (const splitCaseS& c : cases) {
    const QList<PString> pieces = PString(c.text).split(c.separator);
    // Asserted rather than expected, because the loop below indexes both lists with the same i.
    ASSERT_EQ(pieces.size(), static_cast<int>(c.pieces.size())) << c.text;
    for (int i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i], c.pieces[static_cast<size_t>(i)]) << c.text;
  }
}

TEST(PString, ContainsWithAndWithoutCase) {
  EXPECT_TRUE(PString("EXPR{\\\"12").contains("EXPR{"));
  EXPECT_FALSE(PString("expr{").contains("EXPR{"));
  EXPECT_TRUE(PString("expr{").contains("EXPR{", Qt::CaseInsensitive));
  // The empty text is contained in any text, as in QString.
  EXPECT_TRUE(PString("x").contains(""));
}

TEST(PString, ResolveEnvironsUsesTheCoresResolver) {
  // The two forms $NAME and %NAME% must give the same value; $(NAME) follows further down.
  ASSERT_EQ(setenv("TEMP", "/tmp/quil-temp", 1), 0);
  EXPECT_EQ(PString::ResolveEnvirons("$TEMP/x"), "/tmp/quil-temp/x");
  EXPECT_EQ(PString::ResolveEnvirons("%TEMP%/temp.u3d"), "/tmp/quil-temp/temp.u3d");
  // From the installation's start.env beside the core library (its folder as the core found it).
  const std::filesystem::path libs = PString::ResolveEnvirons("$TAVORIN/libs").toQString().toStdString();
  // Both sides are normalized, since the core may spell the folder differently, for instance
  // through a link or "..". The weak form also accepts a path whose end does not exist.
  EXPECT_EQ(std::filesystem::weakly_canonical(libs),
            std::filesystem::weakly_canonical(std::string(QUIL_INST_DIR) + "/libs"));
  EXPECT_EQ(PString::ResolveEnvirons("$(OSNAME)/$OSSIZE"), "x86/64");
  // An unknown variable stays in the text as written and is not replaced by nothing.
  EXPECT_EQ(PString::ResolveEnvirons("$QUIL_NOT_A_VARIABLE/x"), "$QUIL_NOT_A_VARIABLE/x");
}

struct resolveCaseS {
  const char* text;
  const char* resolved;
};

// The same replacement comes in two forms: resolved returns a new text and leaves its object
// alone, while resolve changes the object and also returns the result.
TEST(PString, ResolvedAndResolveReplaceTheInstallationsVariables) {
  ASSERT_EQ(setenv("TAVORIN_USER", "/home/quil/user", 1), 0);
  ASSERT_EQ(setenv("TAVORIN_SETUP", "/opt/quil/setup", 1), 0);
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "de", 1), 0);
  const resolveCaseS cases[] = {
      {"$TAVORIN_USER/Reports/", "/home/quil/user/Reports/"},
      {"$TAVORIN_USER/Reports/reports.cfg", "/home/quil/user/Reports/reports.cfg"},
      {"$TAVORIN_SETUP/htmltemplates/reports/", "/opt/quil/setup/htmltemplates/reports/"},
      {"$TAVORIN_LANGUAGE", "de"},
      {"no variable", "no variable"},
  };
  for (const resolveCaseS& c : cases) {
    const PString text(c.text);
    EXPECT_EQ(text.resolved(), c.resolved) << c.text;
    EXPECT_EQ(text, c.text) << "resolved leaves the text";
    PString inPlace(c.text);
    EXPECT_EQ(inPlace.resolve(), c.resolved) << c.text;
    EXPECT_EQ(inPlace, c.resolved) << c.text;
  }
}

TEST(PString, Integer2StringGivesPlainDecimals) {
  // The lowest int is written as a difference because 2147483648 does not fit an int, and the
  // minus sign would be applied only after that.
  const std::pair<int, const char*> cases[] = {{0, "0"},
                                               {5, "5"},
                                               {-12, "-12"},
                                               {1000000, "1000000"},
                                               {2147483647, "2147483647"},
                                               {-2147483647 - 1, "-2147483648"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(PString::Integer2String(value), text) << value;
}

struct separateCaseS {
  const char* text;
  const char* separator;
  const char* quote;
  std::vector<const char*> fields;
};

// A separator counts only outside quotes, and a doubled quote inside them stands for one: "d""e"
// gives d"e. Quotes may also open in the middle of a field, so x"y;z"w is the single field xy;zw.
// A quote left open runs to the end of the text. With an empty quote argument the quote is an
// ordinary character, and with an empty separator the text stays whole.
TEST(PString, SeparateStringSplitsOutsideQuotes) {
  const separateCaseS cases[] = {
      {"a;\"b;c\";\"d\"\"e\"", ";", "\"", {"a", "b;c", "d\"e"}},
      {"a;;b;", ";", "\"", {"a", "", "b", ""}},
      {"", ";", "\"", {""}},
      {"\"\"", ";", "\"", {""}},
      {"\"\"\"\"", ";", "\"", {"\""}},
      {"x\"y;z\"w;v", ";", "\"", {"xy;zw", "v"}},  // quotes inside a field
      {"\"open;to the end", ";", "\"", {"open;to the end"}},
      {"a;\"b;c\"", ";", "", {"a", "\"b", "c\""}},  // no quote character
      {"a::b::\"c::d\"", "::", "\"", {"a", "b", "c::d"}},
      {"a;b", "", "\"", {"a;b"}},
  };
  for (const separateCaseS& c : cases) {
    const PStringList fields = PString(c.text).SeparateString(c.separator, c.quote, 0);
    ASSERT_EQ(fields.size(), static_cast<int>(c.fields.size())) << c.text;
    for (int i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i], c.fields[static_cast<size_t>(i)]) << c.text;
  }
}

}  // namespace
