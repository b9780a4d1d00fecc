// The pattern builder with the toolkit layer's own patterns on the stand-in, three patterns in one
// part (data/pattern/three.prt.1: BOSS with its sketch, coordinate system and datum plane as in
// pattern.prt.1, LIN and ROT each with a sketch, LATER, and the datum planes YZ_C, XZ_C, YZ_R and
// XZ_R through (30, 40, 0), the planes the seam answers for the linear and the rotational
// pattern): the FEATPATTERN of the case TRANSLATE (the coordinate-table pattern of
// BOSS_CS and the reference pattern of BOSS's group), the table-free linear pattern of LIN and the
// rotational pattern of ROT. The scripted seam answers the datum planes and passes the patterns
// through; the saved part is compared as a tree with data/pattern/three.prt.expected.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "cad/proe/proeControl.h"
#include "patternTestSupport.h"
#include "proe/ProE3dBuilders.h"
#include "proe/ProEPartData.h"
#include "proe/build3d.h"
#include "proe/tkseamScript.h"

namespace {

using namespace proegeomtest;

class threePatterns : public patternModelC {
 protected:
  void startThree() {
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    tkseamScript::reset();
    global_.messages.removeAll();
    fs::copy_file(patternData + "three.prt.1", root_ + "three.prt.1", fs::copy_options::overwrite_existing);
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"three", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
  }
  // The planes the seam hands out as the two it makes for one table-free pattern, with their
  // surfaces.
  void answerPlanes(const char* yzName, int yzSurface, const char* xzName, int xzSurface) {
    ProSurface yz = nullptr, xz = nullptr;
    ASSERT_EQ(ProSurfaceInit(model_, yzSurface, &yz), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSurfaceInit(model_, xzSurface, &xz), PRO_TK_NO_ERROR);
    tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(yzName));
    tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(xzName));
    tkseamScript::answerHandle("GetPlaneFromFeature", PRO_TK_NO_ERROR, yz);
    tkseamScript::answerHandle("GetPlaneFromFeature", PRO_TK_NO_ERROR, xz);
  }
  ProEBuiltFeatureC* record(metaTreePtrT node, const char* base,
                            std::initializer_list<const char*> children) {
    ProEBuiltFeatureC* made = partData_->addBuiltFeature(node, feature(base));
    for (const char* child : children) made->addChildFeature(feature(child));
    return made;
  }
  ::testing::AssertionResult savedAs(const std::string& name) const {
    if (ProMdlSave(model_) != PRO_TK_NO_ERROR) return ::testing::AssertionFailure() << "not saved";
    if (recordingExpected())
      fs::copy_file(root_ + "three.prt.2", patternData + name, fs::copy_options::overwrite_existing);
    return proetest::sameTrees(root_ + "three.prt.2", patternData + name);
  }

  metaObjectC partNode_;
  std::unique_ptr<ProEPartDataC> partData_;
};

TEST_F(threePatterns, ACoordinateTableALinearAndARotationalPatternInOnePart) {
  startThree();
  for (const char* operation : {"CreateCoordinatePattern", "CreateReferencePattern", "CreateLinearPattern",
                                "CreateRotationalPattern"})
    tkseamScript::passThrough(operation);
  partNode_ = fixture().input("TRANSLATE");
  const m3dPartC part(partNode_.getThis(), false);
  partData_ = std::make_unique<ProEPartDataC>(part);
  partData_->handle = model_;
  record(part.getItems().findFeatureByName(mzComStringC("BOSS")).getThis(), "BOSS",
         {"SK_BOSS", "BOSS_CS", "BOSS_DTM"});
  const metaTreePtrT pattern = part.getItems().findFeatureByName(mzComStringC("P")).getThis();
  EXPECT_NO_THROW(reader_.exeNode(pattern, partData_.get(), 0));

  answerPlanes("YZ_C", 15, "XZ_C", 17);
  EXPECT_EQ(ProE3dPatternBuilderC::CreateLinearPattern(partData_.get(), matrixC4x4<double>::identity(),
                                                       {30.0, 40.0}, {1.0, 0.0}, {0.0, 1.0}, 25.0, 35.0, 3, 2,
                                                       record(nullptr, "LIN", {"SK_LIN"})),
            0);
  answerPlanes("YZ_R", 19, "XZ_R", 21);
  EXPECT_EQ(ProE3dPatternBuilderC::CreateRotationalPattern(partData_.get(), matrixC4x4<double>::identity(),
                                                           {30.0, 40.0}, 5.0, 45.0, 8, 10.0, 1,
                                                           record(nullptr, "ROT", {"SK_ROT"})),
            0);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(quilProeControl()->liveSelections(), 0);
  EXPECT_EQ(quilProeControl()->liveElementTrees(), 0);
  EXPECT_TRUE(savedAs("three.prt.expected"));
}

}  // namespace
