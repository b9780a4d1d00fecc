// The scripted seam: queued answers in order, -1 once a queue is empty, features handed over that
// the stand-in knows, and the record of the calls compared as a tree with an expected file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/proe/proeControl.h"
#include "proe/nativeCheckin.h"
#include "proe/tkMates.h"
#include "proe/tkParameters.h"
#include "proe/tkPatterns.h"
#include "proe/tkPlanes.h"
#include "proe/tkProtrusion.h"
#include "proe/tkSketches.h"
#include "proe/tkseamScript.h"

namespace {

namespace fs = std::filesystem;

const std::string data = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/libs/tkseam/tests/data/";

// A fresh stand-in session working in a folder of its own with a part "bracket" and an assembly
// "frame" in session; an empty script.
class tkseamScripted : public ::testing::Test {
 protected:
  void SetUp() override {
    quilProeControl()->reset();
    tkseamScript::reset();
    char pattern[] = "/tmp/quil-tkseam-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "bracket.prt.1") << "PROEMODEL( UNITS(\"mmKs\") )\n";
    std::ofstream(dir_ / "frame.asm.1") << "PROEMODEL( UNITS(\"mmKs\") )\n";
    const std::string folder = dir_.string();
    ASSERT_EQ(ProDirectoryChange(std::u16string(folder.begin(), folder.end()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"frame", PRO_MDL_ASSEMBLY, &assembly_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    tkseamScript::reset();
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // A feature of the part that the stand-in knows, of the type.
  ProFeature feature(ProFeattype type) {
    ProFeature made{};
    EXPECT_EQ(quilProeControl()->addFeature(part_, type, &made), PRO_TK_NO_ERROR);
    return made;
  }

  fs::path dir_;
  ProMdl part_ = nullptr;
  ProMdl assembly_ = nullptr;
};

TEST_F(tkseamScripted, AnswersItsQueueInOrderThenMinusOneAndHandsOverFeaturesTheStandInKnows) {
  const ProFeature sketch = feature(949);
  const ProFeature protrusion = feature(917);
  tkseamScript::answer("CreateExtrudeFeature", PRO_TK_NO_ERROR, protrusion);
  tkseamScript::answer("CreateExtrudeFeature", PRO_TK_NOT_EXIST, protrusion);
  tkseamScript::answer("CreateExtrudeFeature", PRO_TK_NO_ERROR);
  EXPECT_EQ(tkseamScript::pending("CreateExtrudeFeature"), 3);

  const ProFeature preset{-1, -1, nullptr};
  ProFeature out = preset;
  EXPECT_EQ(CreateExtrudeFeature(nullptr, part_, true, 10.0, 1, "", &sketch, &out), PRO_TK_NO_ERROR);
  EXPECT_EQ(out.id, protrusion.id);
  ProFeattype type = 0;
  ASSERT_EQ(ProFeatureTypeGet(&out, &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, 917);

  // A failing answer writes no feature, nor does a success without one; an empty queue gives -1.
  out = preset;
  EXPECT_EQ(CreateExtrudeFeature(nullptr, part_, true, 10.0, 1, "", &sketch, &out), PRO_TK_NOT_EXIST);
  EXPECT_EQ(out.id, -1);
  EXPECT_EQ(CreateExtrudeFeature(nullptr, part_, true, 10.0, 1, "", &sketch, &out), PRO_TK_NO_ERROR);
  EXPECT_EQ(out.id, -1);
  EXPECT_EQ(CreateExtrudeFeature(nullptr, part_, true, 10.0, 1, "", &sketch, &out), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(out.id, -1);
  EXPECT_EQ(tkseamScript::pending("CreateExtrudeFeature"), 0);

  // The overloads of an operation share its queue; another operation's queue is its own.
  tkseamScript::answer("AddExternalParameter", PRO_TK_NO_ERROR);
  EXPECT_EQ(AddExternalParameter(part_, "QUIL", "TRANSF0", matrixC4x4<double>::identity()), PRO_TK_NO_ERROR);
  EXPECT_EQ(AddExternalParameter(part_, "QUIL", "GENERAL", mzComStringC("x")), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(CreateRevolveFeature(nullptr, part_, true, 90.0, 1, "", &sketch, nullptr, &out),
            PRO_TK_GENERAL_ERROR);

  // A reset empties the queues.
  tkseamScript::answer("GetPlaneFromFeature", PRO_TK_NO_ERROR);
  tkseamScript::reset();
  ProSurface surface = nullptr;
  EXPECT_EQ(GetPlaneFromFeature(&sketch, &surface), PRO_TK_GENERAL_ERROR);
}

TEST_F(tkseamScripted, AHandleAnswerFillsThePlanesSurface) {
  const ProFeature plane = feature(923);
  // The seam hands the handle over as it was queued.
  int marker = 0;
  const auto handle = reinterpret_cast<ProSurface>(&marker);
  tkseamScript::answerHandle("GetPlaneFromFeature", PRO_TK_NO_ERROR, handle);
  tkseamScript::answerHandle("GetPlaneFromFeature", PRO_TK_NOT_EXIST, handle);
  tkseamScript::answer("GetPlaneFromFeature", PRO_TK_NO_ERROR);
  ProSurface surface = nullptr;
  EXPECT_EQ(GetPlaneFromFeature(&plane, &surface), PRO_TK_NO_ERROR);
  EXPECT_EQ(surface, handle);
  // A failing answer and a success without a handle leave the surface as it was.
  surface = nullptr;
  EXPECT_EQ(GetPlaneFromFeature(&plane, &surface), PRO_TK_NOT_EXIST);
  EXPECT_EQ(GetPlaneFromFeature(&plane, &surface), PRO_TK_NO_ERROR);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(tkseamScript::pending("GetPlaneFromFeature"), 0);
}

// A builder's sequence of calls, one of each kind of argument, recorded as the expected tree.
TEST_F(tkseamScripted, RecordsEveryCallWithItsArgumentsAsTheExpectedTree) {
  const ProFeature plane = feature(923);
  const ProFeature sketch = feature(949);
  tkseamScript::answer("CreateEmptySketchOnPlane", PRO_TK_NO_ERROR, sketch);
  for (int i = 0; i < 4; ++i) tkseamScript::answer("SketchSectionC::addSectionLine", PRO_TK_NO_ERROR);

  ProFeature made{-1, -1, nullptr};
  EXPECT_EQ(CreateEmptySketchOnPlane(nullptr, part_, nullptr, nullptr, &made), PRO_TK_NO_ERROR);
  SketchSectionC section(part_, &made);
  EXPECT_EQ(section.BeginInit(), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(section.addCoord({0, 0}), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(section.addSectionLine({0, 0}, {20, 0}), PRO_TK_NO_ERROR);
  EXPECT_EQ(section.addSectionArc({10, 0}, 10.0, 0.0, 3.14159), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(section.EndInit(&made, 0.0001, 1e-6, 0.01), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(CreateExtrudeFeatureTolerance(nullptr, part_, true, 12.5, 2, "d1*2", 1e-6, 0.01, &made, &made),
            PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(CreatePlaneOnCsys(nullptr, part_, nullptr, 1, -4.0, "ZKT_PLANE", &made, 0), PRO_TK_GENERAL_ERROR);

  blockListT<matrixC4x4<double>> positions;
  matrixC4x4<double> moved = matrixC4x4<double>::identity();
  moved[12] = 30.0;
  ASSERT_TRUE(positions.add(matrixC4x4<double>::identity()));
  ASSERT_TRUE(positions.add(moved));
  ProPattern pattern{-1, -1, nullptr};
  EXPECT_EQ(CreateCoordinatePattern(part_, &plane, positions, &pattern), PRO_TK_GENERAL_ERROR);

  const metaObjectC attributes = parseTree(R"(EXTATTRLIST( EXTATTRSTR( NAME("IDNR") VALUE("4711") ) ))");
  EXPECT_EQ(AddExternalParameterList(part_, mExtAttrListC(attributes.getThis(), false)),
            PRO_TK_GENERAL_ERROR);
  ProModelitem item{};
  ASSERT_EQ(ProMdlToModelitem(part_, &item), PRO_TK_NO_ERROR);
  ProParameter parameter{};
  bool changed = false;
  EXPECT_EQ(SetOrCreateParameterValue(&item, u"DIAMETER", 8.5, &parameter, changed), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(SetOrCreateParameterValue(&item, mzComStringC("MATERIAL"), mzComStringC("steel \"S235\""),
                                      nullptr, changed),
            PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(PlaceComponentWithMode2Mates(assembly_, part_, moved, mateList(), &made), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(ProENativeCheckin::WriteModelShellDocFile(part_, "/tmp/meta.psx"), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(tkseamScript::pending("SketchSectionC::addSectionLine"), 3);

  const fs::path written = dir_ / "seamcalls.psx";
  ASSERT_EQ(tkseamScript::writeCalls(mzComStringC(written.c_str())), 0);
  const metaObjectC actual = readTree(written);
  const metaObjectC expected = readTree(data + "builder-sequence.psx");
  EXPECT_TRUE(sameTree(actual.getThis(), expected.getThis()));
  EXPECT_TRUE(sameTree(tkseamScript::calls(), expected.getThis()));
}

}  // namespace
