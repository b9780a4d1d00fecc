// The 2D detail symbol build against stand-in drawings (data/detail/): each build's drawing is
// saved and compared with an expected file, the stand-in's journal where the calls themselves are
// the point (QUIL_RECORD_EXPECTED set writes the expected files, to be read over).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "QuilMetaApi/metaObject.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitUser.h"
#include "cad/proe/proetoolkitWindows.h"
#include "geomcoreTestSupport.h"
#include "proe/build2d.h"
#include "proeTestSupport.h"
#include "tkproeSessionSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string detailData = std::string(QUIL_SOURCE_DIR) + "/" + proegeomtest::dataFolder + "/detail/";

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

class build2d : public tkproetest::sessionFixture {
 protected:
  // The drawing of data/detail/ retrieved and shown, so that it is the current model.
  ProMdl drawing(const std::string& name) {
    fs::copy_file(detailData + name + ".drw.1", root_ + name + ".drw.1",
                  fs::copy_options::overwrite_existing);
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), PRO_MDL_DRAWING, &model), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProMdlDisplay(model), PRO_TK_NO_ERROR);
    return model;
  }
  static metaObjectC document(const std::string& fixture) {
    return metaObjectC::createFromFile(mzComStringC((detailData + fixture).c_str()), true, 1);
  }
  ::testing::AssertionResult sameAs(const std::string& written, const std::string& name) const {
    const std::string expected = detailData + name;
    if (recording()) fs::copy_file(written, expected, fs::copy_options::overwrite_existing);
    return proetest::sameTrees(written, expected);
  }
  // The drawing saved (its next version) equals data/detail/<name>.
  ::testing::AssertionResult savedIs(ProMdl model, const std::string& file, const std::string& name) const {
    if (ProMdlSave(model) != PRO_TK_NO_ERROR) return ::testing::AssertionFailure() << "not saved";
    return sameAs(root_ + file, name);
  }
  ::testing::AssertionResult journalIs(const std::string& name) const {
    const std::string written = root_ + "calls.journal";
    if (quilProeControl()->writeJournal(written.c_str()) != 0)
      return ::testing::AssertionFailure() << "the journal cannot be written";
    return sameAs(written, name);
  }
};

// A figure on a sheet of scale 0.5: one definition named after the figure's short name and view
// number, fixed height, a free attachment at the origin; its coordinates doubled; the line before
// any shape attribute solid, then dashed and centre lines; a counter-clockwise and a clockwise arc
// of 90° (0 to π/2, and 3π/2 to 2π from the start direction); a circle from 0 to 2π; colour 5 for
// lines, 8 for arcs and circles. The figure's own items are scaled in place.
TEST_F(build2d, AFigureBecomesOneScaledDefinition) {
  ProMdl sheet = drawing("half");
  const metaObjectC doc = document("shapes.psx");
  symdefCreateS create;
  EXPECT_EQ(createFromM2d(doc, create), 1);
  EXPECT_EQ(create.input.drawing, sheet);
  EXPECT_EQ(create.output.symDefintion.type, PRO_SYMBOL_DEFINITION);
  EXPECT_TRUE(savedIs(sheet, "half.drw.2", "shapes.drw.expected"));
  EXPECT_TRUE(journalIs("shapes.journal"));
}

// A sheet transformation whose first element is 0 builds at factor 1; an ellipse arrives as the
// lines and arcs of its approximation, with the shape type before it.
TEST_F(build2d, ASheetWithoutScaleBuildsAtFactorOne) {
  ProMdl sheet = drawing("zero");
  EXPECT_EQ(getDrawingSheetScale(), 1.0);
  const metaObjectC shapes = document("shapes.psx");
  const metaObjectC oval = document("ellipse.psx");
  symdefCreateS create;
  create.input.drawing = sheet;
  EXPECT_EQ(createFromM2d(shapes, create), 1);
  EXPECT_EQ(createFromM2d(oval, create), 1);
  EXPECT_TRUE(savedIs(sheet, "zero.drw.2", "zero.drw.expected"));
}

// A figure whose name is a definition's in other letter case takes that definition; nothing is
// added to the drawing.
TEST_F(build2d, AnExistingDefinitionIsTakenInAnyCase) {
  ProMdl sheet = drawing("existing");
  const metaObjectC doc = document("shapes.psx");
  symdefCreateS create;
  EXPECT_EQ(createFromM2d(doc, create), 1);
  EXPECT_EQ(create.output.symDefintion.id, 2);
  EXPECT_EQ(create.output.symDefintion.owner, sheet);
  EXPECT_TRUE(savedIs(sheet, "existing.drw.2", "existing.drw.1"));
}

// A drawing of three figures: its own definition without entities and one per figure, the output
// the third figure's; a second drawing build in the same run is numbered 2.
TEST_F(build2d, DrawingsBuildADefinitionPerFigure) {
  ProMdl sheet = drawing("zero");
  const metaObjectC doc = document("three.psx");
  symdefCreateS create;
  EXPECT_EQ(createFromM2d(doc, create), 1);
  const int third = create.output.symDefintion.id;
  ProDtlsymdef* definitions = nullptr;
  ASSERT_EQ(ProDrawingDtlsymdefsCollect(sheet, &definitions), PRO_TK_NO_ERROR);
  int count = 0;
  EXPECT_EQ(ProArraySizeGet(definitions, &count), PRO_TK_NO_ERROR);
  EXPECT_EQ(count, 4);
  if (count == 4) {
    EXPECT_EQ(definitions[3].id, third);
  }
  ProArrayFree(reinterpret_cast<ProArray*>(&definitions));
  symdefCreateS again;
  EXPECT_EQ(createFromM2d(document("three.psx"), again), 1);
  EXPECT_TRUE(savedIs(sheet, "zero.drw.2", "three.drw.expected"));
}

// Without a drawing and without a current model nothing is built.
TEST_F(build2d, NoDrawingAndNoCurrentModelBuildNothing) {
  const metaObjectC doc = document("shapes.psx");
  symdefCreateS create;
  EXPECT_EQ(createFromM2d(doc, create), 0);
  EXPECT_EQ(create.input.drawing, nullptr);
  EXPECT_EQ(getDrawingSheetScale(), 1.0);
}

// An instance at the picked point after the prompt; a failing pick answers its status and places
// nothing.
TEST_F(build2d, AnInstanceIsPlacedAtThePickedPoint) {
  ProMdl sheet = drawing("existing");
  ProDtlsymdef definition{PRO_SYMBOL_DEFINITION, 2, sheet};
  quilProeControl()->addMousePick(PRO_LEFT_BUTTON, 40, 25, 0);
  EXPECT_EQ(placeSymbolInstance(sheet, definition), PRO_TK_NO_ERROR);
  EXPECT_EQ(placeSymbolInstance(sheet, definition), PRO_TK_USER_ABORT);
  EXPECT_TRUE(savedIs(sheet, "existing.drw.2", "placed.drw.expected"));
  EXPECT_TRUE(journalIs("placed.journal"));
}

// The sheet scale's calls and the placement's call texts as logged; the transformation whose first
// element is 0 ends the query with the factor 1.
TEST_F(build2d, TheCallsAreLoggedWithTheirTexts) {
  ProMdl sheet = drawing("zero");
  ProDtlsymdef definition{PRO_SYMBOL_DEFINITION, 1, sheet};
  quilProeControl()->addMousePick(PRO_RIGHT_BUTTON, 1, 2, 0);
  double scale = 0;
  const std::string log = logText([&] {
    scale = getDrawingSheetScale();
    (void)placeSymbolInstance(sheet, definition);
  });
  EXPECT_EQ(scale, 1.0);
  const std::string expected = detailData + "calls.log";
  if (recording()) std::ofstream(expected, std::ios::trunc) << log;
  EXPECT_EQ(log,
            tkproetest::joined(tkproetest::expectedLog("calls.log", proegeomtest::dataFolder + "/detail/")));
}

}  // namespace
