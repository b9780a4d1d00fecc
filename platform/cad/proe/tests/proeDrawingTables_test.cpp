// The stand-in's drawing tables (found by folder, name and version, recorded in the drawing and
// kept by its file) and the session's mode.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitDrawingTables.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Tests how tables are placed on a drawing from table files, how the drawing's own file keeps
// them, and how the session mode is chosen. SetUp writes a small drawing and a set of table files
// into a temporary folder, makes it the current directory and retrieves the drawing and a part.
// The tests then place tables by folder, name and version, save and reread the drawing, or display
// models and read the mode. The part serves as the model that cannot take a table and as a second
// model to display.
class proeDrawingTables : public ::testing::Test {
 protected:
  void SetUp() override {
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-tables-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    quilProeControl()->setRoot(dir_.string().c_str());
    std::ofstream(dir_ / "sheet.drw.1") << "PROEMODEL( UNITS(\"mmKs\") SHEETS(2) )";
    fs::copy_file(proetest::data + "geometry/block.prt.1", dir_ / "block.prt.1");
    fs::create_directories(dir_ / "tables");
    // The set covers the lookup cases: bom has versions 2 and 3 in a subfolder, parts has one
    // version in the current directory, and bare has no version suffix at all.
    for (const char* file : {"tables/bom.tbl.2", "tables/bom.tbl.3", "parts.tbl.1", "bare.tbl"})
      std::ofstream(dir_ / file) << "table\n";
    // A directory whose name looks exactly like version 4 of a table, so a lookup that only tests
    // whether the path exists would wrongly accept it.
    fs::create_directories(dir_ / "folder.tbl.4");
    ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"sheet", PRO_MDL_DRAWING, &drawing_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"block", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
  ProMdl drawing_ = nullptr;
  ProMdl part_ = nullptr;
};

TEST_F(proeDrawingTables, ATableIsFoundByFolderNameAndVersion) {
  struct caseS {
    const char* label;
    bool onPart;
    const char16_t* name;
    const char16_t* folder;
    int version;
    ProError status;
  };
  // Version 0 asks for the latest and a positive number for exactly that version. With bom at 2
  // and 3, version 0 succeeds and version 5 is not found, without falling back to 3. Folders are
  // given relative to the current directory, and bom is not searched for outside the folder named.
  const caseS cases[] = {
      {"the latest version in a folder", false, u"bom", u"tables", 0, PRO_TK_NO_ERROR},
      {"a version asked for", false, u"parts", u".", 1, PRO_TK_NO_ERROR},
      {"a bare file", false, u"bare", u"./", 0, PRO_TK_NO_ERROR},
      {"a version that is not there", false, u"bom", u"tables", 5, PRO_TK_E_NOT_FOUND},
      {"a file of another folder", false, u"bom", u".", 0, PRO_TK_E_NOT_FOUND},
      {"a folder named like a version", false, u"folder", u".", 4, PRO_TK_E_NOT_FOUND},
      {"no name", false, u"", u".", 0, PRO_TK_BAD_INPUTS},
      {"a negative version", false, u"bom", u"tables", -1, PRO_TK_BAD_INPUTS},
      {"a part", true, u"bom", u"tables", 0, PRO_TK_BAD_INPUTS},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    const ProPoint3d at{1.0, 2.0, 3.0};
    ProDwgtable table{};
    EXPECT_EQ(ProDwgtableRetrieve(c.onPart ? part_ : drawing_, c.name, c.folder, c.version, at, nullptr,
                                  nullptr, &table),
              c.status);
    // The returned handle is only looked at after a success; the refused cases are judged by their
    // status alone.
    if (c.status == PRO_TK_NO_ERROR) {
      EXPECT_EQ(table.type, PRO_DRAW_TABLE);
      EXPECT_EQ(table.owner, drawing_);
    }
  }
}

TEST_F(proeDrawingTables, TheDrawingKeepsItsTablesInItsFile) {
  // A negative and a fractional coordinate are included, so the comparison with the expected file
  // covers how such numbers are written.
  const ProPoint3d first{10.0, 20.0, 0.0}, second{-5.5, 0.0, 1.0};
  ProDwgtable table{};
  ASSERT_EQ(ProDwgtableRetrieve(drawing_, u"bom", u"tables", 0, first, nullptr, nullptr, &table),
            PRO_TK_NO_ERROR);
  ASSERT_EQ(ProDwgtableRetrieve(drawing_, u"parts", u".", 1, second, nullptr, nullptr, &table),
            PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlSave(drawing_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(proetest::sameTrees((dir_ / "sheet.drw.2").string(), proetest::data + "drawings/tables.drw"));
  // Read back and saved again unchanged; the next table takes the next id.
  ASSERT_EQ(ProMdlErase(drawing_), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"sheet", PRO_MDL_DRAWING, &drawing_), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlSave(drawing_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(proetest::sameTrees((dir_ / "sheet.drw.3").string(), proetest::data + "drawings/tables.drw"));
  ASSERT_EQ(ProDwgtableRetrieve(drawing_, u"bare", u".", 0, first, nullptr, nullptr, &table),
            PRO_TK_NO_ERROR);
  // bom and parts came back from the file, so bare is the third table. Numbering that started
  // afresh on each retrieve would give 1 here.
  EXPECT_EQ(table.id, 3);
  // A table without its version is refused.
  std::ofstream(dir_ / "broken.drw.1")
      << "PROEMODEL( UNITS(\"mmKs\") DWGTABLE( ID(1) NAME(\"bom\") FOLDER(\".\") AT(0.0 0.0 0.0) ) )";
  ProMdl broken = nullptr;
  // Only the failure is required, not a particular error code.
  EXPECT_NE(ProMdlRetrieve(u"broken", PRO_MDL_DRAWING, &broken), PRO_TK_NO_ERROR);
}

TEST_F(proeDrawingTables, TheModeIsTheCurrentWindowsUnlessTheControlSetsOne) {
  const auto mode = [] {
    // No expected mode is -7, so a call that succeeds without writing is caught. The check is an
    // EXPECT because ASSERT cannot be used in a lambda that returns a value.
    ProMode current = -7;
    EXPECT_EQ(ProModeCurrentGet(&current), PRO_TK_NO_ERROR);
    return current;
  };
  // SetUp retrieved two models but displayed neither, and retrieving alone does not change the
  // mode.
  EXPECT_EQ(mode(), 0);
  ASSERT_EQ(ProMdlDisplay(part_), PRO_TK_NO_ERROR);
  EXPECT_EQ(mode(), PRO_MDL_PART);
  ASSERT_EQ(ProMdlDisplay(drawing_), PRO_TK_NO_ERROR);
  EXPECT_EQ(mode(), PRO_MDL_DRAWING);
  // 0 is a mode that can be forced, and it wins over the drawing on display. The value that lifts
  // the override is -1, after which the drawing's mode shows again.
  quilProeControl()->setMode(0);
  EXPECT_EQ(mode(), 0);
  quilProeControl()->setMode(-1);
  EXPECT_EQ(mode(), PRO_MDL_DRAWING);
  quilProeControl()->setMode(11);
  quilProeControl()->reset();
  // The reset drops the forced 11 and the displayed drawing too: had only the override gone, this
  // would read PRO_MDL_DRAWING.
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(ProModeCurrentGet(nullptr), PRO_TK_BAD_INPUTS);
}

}  // namespace
