// The thread tables' mapping of neutral thread descriptions (threadMapping.psx): each case's
// thread (standard name, description, type, pitch, diameter, internal, conic) mapped with the
// case's settings or the common ones, and its sheet names, designation, class, custom-table flag,
// message lines and exception entries compared with the case's OUT; the sheet slots read at
// construction; the front of a sheet list taken off one name at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cadWinTestSupport.h"
#include "inventor/invthread.h"
#include "invlinkTestSupport.h"

namespace {

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "threadMapping.psx");
  return f;
}

std::string textIn(metaTreePtrT thread, const char* name) {
  const std::vector<std::string> texts = textsOf(childNamed(thread, name));
  return texts.empty() ? std::string() : texts.front();
}
// A number written as a decimal or as a fraction "a/b".
double numberIn(metaTreePtrT thread, const char* name) {
  const std::string text = textIn(thread, name);
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return std::stod(text);
  return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
int32_t exceptionEntries(const std::string& log) {
  int32_t count = 0;
  for (size_t at = log.find("[exception]"); at != std::string::npos; at = log.find("[exception]", at + 1))
    ++count;
  return count;
}

// The settings of the case, or the common ones.
mDocumentCreationOptionSettingsC settingsOf(const std::string& name) {
  metaTreePtrT own = childNamed(fixture().caseNode(name), "SETTINGS");
  metaTreePtrT settings = own ? metaops::firstChild(own) : fixture().part("COMMON", "SETTINGS");
  return mDocumentCreationOptionSettingsC(settings, false);
}

// The case's thread mapped, its results as RESULT( SHEETS DESIGNATION CLASS FLAG LOG EXCEPTIONS ).
metaObjectC mapped(const std::string& name) {
  metaTreePtrT thread = fixture().part(name, "IN");
  mzComStringC standard = mzComStringC::fromThirdForm(textIn(thread, "STD").c_str()),
               description = mzComStringC::fromThirdForm(textIn(thread, "DESC").c_str()),
               type = mzComStringC::fromThirdForm(textIn(thread, "TYPE").c_str()), designation, threadClass,
               sheets;
  double pitch = numberIn(thread, "PITCH");
  int32_t internal = static_cast<int32_t>(numberIn(thread, "INTERNAL"));
  threadFaceMatchC match;
  match.conic = static_cast<int32_t>(numberIn(thread, "CONIC"));
  invThreadTablesC tables(settingsOf(name));
  const logCaptureC log;
  tables.mapThreadDesignation(standard, description, type, pitch, numberIn(thread, "DIA"), internal,
                              designation, threadClass, sheets, match);
  std::string text = "RESULT( SHEETS(" + quoted(sheets.toThirdForm()) + ") DESIGNATION(" +
                     quoted(designation.toThirdForm()) + ") CLASS(" + quoted(threadClass.toThirdForm()) +
                     ") FLAG(" + std::to_string(tables.customTable() ? 1 : 0) + ") LOG(";
  for (const std::string& line : log.messages()) text += " " + quoted(line);
  text += " ) EXCEPTIONS(" + std::to_string(exceptionEntries(log.text())) + ") )";
  return parseTree(text);
}

TEST(invThreadMappingTest, EveryCaseMapsAsItsExpectedResult) {
  for (const char* name : {"M_EXTERNAL",
                           "M_INTERNAL",
                           "M_WITH_PITCH",
                           "M_CONIC",
                           "M_LOWER",
                           "M_UNCONFIGURED",
                           "G_EXTERNAL",
                           "G_INTERNAL",
                           "TR_GIVEN",
                           "TR_SUFFIX",
                           "TR_INTERNAL",
                           "R_OWN_KEY",
                           "R_BLANK",
                           "ST_COMMA",
                           "UNS",
                           "NPT",
                           "UNC_019",
                           "UNC_019_INTERNAL",
                           "UNC_0138",
                           "UNC_QUARTER",
                           "UNC_TEN",
                           "UNC_DECIMAL_KEPT",
                           "UNF_TIE",
                           "UNC_PITCH_ZERO",
                           "UNC_PITCH_NEGATIVE",
                           "CUSTOM_CONFIGURED",
                           "CUSTOM_UNCONFIGURED",
                           "EMPTY",
                           "TWO_SHEETS"}) {
    SCOPED_TRACE(name);
    const metaObjectC result = mapped(name);
    EXPECT_TRUE(sameTree(result.getThis(), fixture().expected(name)));
  }
}

TEST(invThreadMappingTest, SheetSlotsReadTheirOwnKeysWithTheirDefaults) {
  {
    invThreadTablesC tables(settingsOf("DEFAULTS"));
    EXPECT_EQ(tables.isoMetricSheets().toStdString(), "");
    EXPECT_EQ(tables.dinTaperSheets().toStdString(), "DIN Taper");
    EXPECT_EQ(tables.isoTaperSheets().toStdString(), "ISO Taper");
    EXPECT_EQ(tables.conicNptSheets().toStdString(), "NPT");
    EXPECT_EQ(tables.ansiInchSheets().toStdString(), "");
  }
  // A configured DIN taper sheet stays the DIN taper sheet only; an empty value takes the default.
  invThreadTablesC tables(settingsOf("R_BLANK"));
  EXPECT_EQ(tables.dinTaperSheets().toStdString(), "My DIN Taper");
  EXPECT_EQ(tables.isoTaperSheets().toStdString(), "ISO Taper");
  EXPECT_EQ(tables.conicNptSheets().toStdString(), "NPT");
  // Without any settings every slot is at its default.
  invThreadTablesC none{mDocumentCreationOptionSettingsC()};
  EXPECT_EQ(none.dinTaperSheets().toStdString(), "DIN Taper");
  EXPECT_EQ(none.isoPipeSheets().toStdString(), "");
}

TEST(invThreadMappingTest, TableNamesAreTakenOffTheFront) {
  struct caseS {
    const char* list;
    std::vector<std::string> names;
  };
  for (const caseS& c :
       {caseS{"A;B;C", {"A", "B", "C"}}, caseS{"A", {"A"}}, caseS{"", {}}, caseS{"A;;B", {"A", "", "B"}}}) {
    mzComStringC list(c.list);
    std::vector<std::string> taken;
    while (!list.isEmpty()) taken.push_back(invThreadTablesC::takeNextTableName(list).toStdString());
    EXPECT_EQ(taken, c.names) << c.list;
  }
  mzComStringC empty;
  EXPECT_EQ(invThreadTablesC::takeNextTableName(empty).toStdString(), "");
  EXPECT_TRUE(empty.isEmpty());
}

TEST(invThreadMappingTest, NumberTextHasAPointAndNoTrailingZeros) {
  EXPECT_EQ(threadNumberText(12.5).toStdString(), "12.5");
  EXPECT_EQ(threadNumberText(1.5).toStdString(), "1.5");
  EXPECT_EQ(threadNumberText(4).toStdString(), "4");
  EXPECT_EQ(threadNumberText(1.0 / 3).toStdString(), "0.333333333333333");
}

}  // namespace
