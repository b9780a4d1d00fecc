/*
 * Checks the identifier text that MidentClass builds: the path first, then the settings in the
 * order they were first set, each as name=value between the two given characters and joined by
 * commas.
 */
#include "geomcore/MidentClass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

PString text(const char* value) { return PString(QString::fromUtf8(value)); }

TEST(partIdentifier, ProjectPathAndSettingsInBraces) {
  struct settingS {
    const char* name;
    const char* value;
  };
  struct caseS {
    const char* path;
    std::vector<settingS> settings;
    const char* ident;
  };
  const caseS cases[] = {
      {"/cat/parts/DIN912-M6.stl", {{"LINEID", "3"}}, "{PRJPATH=/cat/parts/DIN912-M6.stl},{LINEID=3}"},
      {"/p.stl", {{"LINEID", "3"}, {"LINESUBID", "1"}}, "{PRJPATH=/p.stl},{LINEID=3},{LINESUBID=1}"},
      {"/p.stl", {}, "{PRJPATH=/p.stl}"},
      {"", {}, "{PRJPATH=}"},
      // A setting set again keeps its place.
      {"/p.stl",
       {{"LINEID", "3"}, {"LINESUBID", "1"}, {"LINEID", "4"}},
       "{PRJPATH=/p.stl},{LINEID=4},{LINESUBID=1}"},
      // The closing brace and the backslash within a value are escaped.
      {"/a}b\\c.stl", {{"LINEID", "}"}}, "{PRJPATH=/a\\}b\\\\c.stl},{LINEID=\\}}"},
  };
  for (const caseS& c : cases) {
    // Settings accumulate in the object, so each case starts with a new one.
    MidentClass ident;
    ident.SetPrjPath(text(c.path));
    for (const settingS& s : c.settings) ident.SetSetting(text(s.name), text(s.value));
    // Escaping keeps the end of a value recognizable: the path /a}b\c.stl is written as
    // /a\}b\\c.stl, and its real closing brace follows unescaped.
    EXPECT_EQ(ident.MakeIdent('{', '}').toQString(), QString::fromUtf8(c.ident)) << c.ident;
  }
  MidentClass other;
  other.SetPrjPath(text("/p.stl"));
  other.SetSetting(text("LINEID"), text("3"));
  EXPECT_EQ(other.MakeIdent('<', '>').toQString(), "<PRJPATH=/p.stl>,<LINEID=3>");
}

}  // namespace
