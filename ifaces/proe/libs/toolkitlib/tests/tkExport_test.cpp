// Export to other file formats against the Pro/TOOLKIT stand-in: the files the stand-in records
// and its journal (with the quality and position of each export) compared with expected files,
// and the ASCII STL of the faceted export read back by the automation core's STL reader.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "proe/tkExport.h"
#include "tkproeSessionSupport.h"
#include "viewFileReaders.h"

namespace {

using namespace tkproetest;
namespace fs = std::filesystem;

const std::string exportData = testData + "export/";

class tkExport : public sessionFixture {
 protected:
  // The part of the file (the block of the stand-in's fixtures or one of data/export/) retrieved.
  ProMdl retrieve(const std::string& source, const char16_t* name) {
    fs::copy_file(source, root_ + fs::path(source).filename().string(), fs::copy_options::overwrite_existing);
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(name, PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    return model;
  }
  ProMdl block() { return retrieve(proetest::data + "geometry/block.prt.1", u"block"); }
  mzComPathC target(const std::string& relative) const {
    return mzComPathC(mzComStringC((root_ + relative).c_str()));
  }
  std::string workingDirectory() const {
    ProPath path{};
    EXPECT_EQ(ProDirectoryCurrentGet(path), PRO_TK_NO_ERROR);
    return proetest::narrow(path);
  }
};

// Key 11 with the quality given and defaulted: the chord height and the angle control the
// toolkit got are in the journal; the block's diagonal is sqrt(100² + 20² + 10²).
TEST_F(tkExport, FacetedExportTakesOrDefaultsItsQuality) {
  struct caseS {
    const char* label;
    double chordHeight, angleControl;
  };
  const caseS cases[] = {
      {"faceted-defaults", 0, 0},
      {"faceted-given", 0.05, 0.5},
      {"faceted-negative", -3, 0.2},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    fresh();
    ProMdl model = block();
    fs::create_directories(root_ + "out");
    EXPECT_EQ(ExportToFileFormatParams(model, 11, target("out/block.stl"), c.chordHeight, c.angleControl), 0);
    EXPECT_EQ(workingDirectory(), root_);
    EXPECT_TRUE(journalIs(std::string("export-") + c.label + ".journal"));
    const stltest::stlSolidS stl = stltest::readStl(root_ + "out/block.stl");
    EXPECT_EQ(stl.error, "");
    EXPECT_EQ(stl.name, "block");
    EXPECT_EQ(stl.facets.size(), 12u);
    double high[3] = {0, 0, 0};
    for (const stltest::stlFacetS& facet : stl.facets)
      for (const auto& corner : facet.corners)
        for (int k = 0; k < 3; ++k) high[k] = std::max(high[k], corner[k]);
    EXPECT_EQ(high[0], 100);
    EXPECT_EQ(high[1], 20);
    EXPECT_EQ(high[2], 10);
    fs::remove_all(root_ + "out");
  }
}

// A box from (0, 0, 0) to (300, 400, 0) gives the chord height 0.5, through both operations;
// another faceted key writes the stand-in's record of the quality and the position.
TEST_F(tkExport, TheDefaultChordHeightIsTheDiagonalOverAThousand) {
  ProMdl plate = retrieve(exportData + "plate.prt.1", u"plate");
  EXPECT_EQ(ExportToFileFormat(plate, 12, target("plate.slc")), 0);
  EXPECT_EQ(ExportToFileFormatParams(plate, 26, target("plate.26"), 0, 0), 0);
  EXPECT_TRUE(journalIs("export-plate.journal"));
  EXPECT_TRUE(proetest::sameTrees(root_ + "plate.slc", exportData + "plate-12.expected"));
  EXPECT_TRUE(proetest::sameTrees(root_ + "plate.26", exportData + "plate-26.expected"));
}

// Any other key goes to the output writer, its two parameters unused; a target without a folder
// is written into the working directory, which stays as it is.
TEST_F(tkExport, OtherKeysGoToTheOutputWriter) {
  ProMdl model = block();
  fs::create_directories(root_ + "iges");
  EXPECT_EQ(ExportToFileFormatParams(model, 4, target("iges/block.igs"), 0.05, 0.5), 0);
  EXPECT_EQ(ExportToFileFormat(model, 4, mzComPathC(mzComStringC("plain.igs"))), 0);
  EXPECT_EQ(workingDirectory(), root_);
  EXPECT_TRUE(journalIs("export-output.journal"));
  EXPECT_TRUE(proetest::sameTrees(root_ + "iges/block.igs", exportData + "output-4.expected"));
  EXPECT_TRUE(proetest::sameTrees(root_ + "plain.igs", exportData + "output-4.expected"));
}

// A failing export answers -1 with the working directory set back; a failing bounding box
// answers -1 before the directory is switched or anything is written. The log shows the checks.
TEST_F(tkExport, FailuresAnswerMinusOneAndLeaveTheDirectory) {
  ProMdl model = block();
  fs::create_directories(root_ + "out");
  quilProeControl()->addRule("ProIntfSliceFileExport", 1, PRO_TK_GENERAL_ERROR);
  quilProeControl()->addRule("ProOutputFileWrite", 1, PRO_TK_GENERAL_ERROR);
  quilProeControl()->addRule("ProSolidOutlineCompute", 1, PRO_TK_GENERAL_ERROR);
  const std::string log = logText([&] {
    EXPECT_EQ(ExportToFileFormatParams(model, 11, target("out/a.stl"), 0.05, 0.5), -1);
    EXPECT_EQ(ExportToFileFormat(model, 4, target("out/a.igs")), -1);
    EXPECT_EQ(ExportToFileFormat(model, 11, target("out/b.stl")), -1);
  });
  EXPECT_EQ(log, expected("export-failures.log"));
  EXPECT_EQ(workingDirectory(), root_);
  EXPECT_TRUE(fs::is_empty(root_ + "out"));
  EXPECT_TRUE(journalIs("export-failures.journal"));
}

}  // namespace
