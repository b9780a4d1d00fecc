// The plane handler and the sketch builder over a neutral part with an offset plane and a closed
// sketch on it, through the generator's reader and the plain seam, whose sketch features,
// sections and datum planes are the toolkit layer's own, on the Pro/TOOLKIT stand-in's template
// part. The saved part equals data/sketchplanes/<case>.prt.expected (QUIL_RECORD_EXPECTED set
// writes it, to be read over).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "proe/BuildSketch.h"
#include "proe/build3d.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using namespace proegeomtest;

const std::string sketchPlanesData = std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/sketchplanes/";

class sketchOnPlanes : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '_' : c;
    root_ =
        (fs::path(testing::TempDir()) / ("sketchplanes_" + name + "-" + std::to_string(getpid()))).string() +
        "/";
    fs::remove_all(root_);
    fs::create_directories(root_);
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
    fs::copy_file(std::string(QUIL_SOURCE_DIR) + "/platform/cad/proe/templates/part.prt.1",
                  root_ + "part.prt.1");
    ASSERT_EQ(ProMdlRetrieve(u"part", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
    reader_.setUserData(&global_);
  }
  void TearDown() override {
    quilProeControl()->reset();
    fs::remove_all(root_);
  }

  std::string root_;
  ProMdl model_ = nullptr;
  ProEGlobalDataC global_;
  ProEReaderC reader_;

  // The PART of the case of data/sketchplanes/parts.psx; the fixture keeps the cases.
  m3dPartC partOf(const std::string& name) {
    cases_ = metaObjectC::createFromString(
        mzComStringC(("CASES( " + textOf(sketchPlanesData + "parts.psx") + " )").c_str()), true, 0);
    const metaTreePtrT found = cases_.findAttr(mzComStringC(name.c_str()));
    EXPECT_NE(found, nullptr) << name;
    return m3dPartC(found ? metaops::firstChild(found) : nullptr, false);
  }
  // The model saved now equals data/sketchplanes/<name>.prt.expected.
  ::testing::AssertionResult savedAs(const std::string& name) const {
    if (ProMdlSave(model_) != PRO_TK_NO_ERROR) return ::testing::AssertionFailure() << "not saved";
    const std::string expected = sketchPlanesData + name + ".prt.expected";
    if (std::getenv("QUIL_RECORD_EXPECTED"))
      fs::copy_file(root_ + "part.prt.2", expected, fs::copy_options::overwrite_existing);
    return proetest::sameTrees(root_ + "part.prt.2", expected);
  }

  metaObjectC cases_;
};

using sketchOnPlanesNamed = sketchOnPlanes;

TEST_P(sketchOnPlanes, TheSavedPartHoldsThePlanesAndTheSolvedSketch) {
  const std::string name = GetParam();
  const m3dPartC part = partOf(name);
  ASSERT_TRUE(part.isValidObj());
  ProEPartDataC data(part);
  data.handle = model_;
  // The reader runs the items (the planes are traced only, the sketch waits for its feature);
  // then the sketch is built as a feature builder asks for it.
  reader_.exeNode(part.getItems().getThis(), &data, 0);
  const m3dSketchC sketch(part.getItems().findFeatureByName(mzComStringC("S")).getThis(), false);
  ASSERT_TRUE(sketch.isValidObj());
  EXPECT_EQ(ProE3dSketchBuilderC::CreateSketchFeature(reader_, sketch, data), 0);
  EXPECT_EQ(messageTexts(global_), std::vector<std::string>{});
  EXPECT_TRUE(savedAs(name));
}

INSTANTIATE_TEST_SUITE_P(cases, sketchOnPlanes, ::testing::Values("DEFAULTS", "MATCHING"));

TEST_F(sketchOnPlanesNamed, ConnectionPointsGetTheirPlanesAndAxes) {
  const m3dPartC part = partOf("CONNECTIONS");
  ProEPartDataC data(part);
  data.handle = model_;
  reader_.exeNode(metaObjectC(part.getThis(), false).findAttr(mzComStringC("CONNECT")), &data, 0);
  EXPECT_TRUE(savedAs("CONNECTIONS"));
}

}  // namespace

namespace {

TEST_F(sketchOnPlanesNamed, AnOpenSketchIsUndoneOnceAndThenReported) {
  const m3dPartC part = partOf("OPEN");
  ProEPartDataC data(part);
  data.handle = model_;
  const m3dSketchC sketch(part.getItems().findFeatureByName(mzComStringC("S")).getThis(), false);
  EXPECT_EQ(ProE3dSketchBuilderC::CreateSketchFeature(reader_, sketch, data), -1);
  EXPECT_EQ(messageTexts(global_),
            std::vector<std::string>{"Error: SketchBuilder: Unable to Calculate And Constrain Sketch"});
  EXPECT_TRUE(savedAs("OPEN"));
}

}  // namespace
