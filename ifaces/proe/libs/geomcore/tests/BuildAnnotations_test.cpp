// The face and thread annotation sets, the body threads and the connection points of a part, run
// through the generator's reader with the part's build data on the Pro/TOOLKIT stand-in's stud
// (data/annotations/stud.prt.1), the scripted seam making the datum planes and recording the
// parameter writes. Saved models and seam records are compared as trees with data/annotations/.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "proe/ProE3dAnnotations.h"
#include "proe/ProEPartData.h"
#include "proe/build3d.h"
#include "proe/tkseamScript.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace proegeomtest;

const fs::path templates = fs::path(QUIL_INST_DIR) / "cad/proe/templates";
const std::string annotationData = std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/annotations/";

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolder, "annotations/parts.psx");
  return f;
}

// The child of the node by its element name; null when there is none.
metaTreePtrT childOf(metaTreePtrT node, const char* name) {
  return node ? metaObjectC(node, false).findAttr(mzComStringC(name)) : nullptr;
}

// The ids of a list of features, in order.
std::vector<int> idsOf(const blockListT<ProEFeatureRefC>& list) {
  std::vector<int> out;
  for (uint32_t k = 0; k < list.count(); ++k) out.push_back(list[k].proFeature.id);
  return out;
}

class partAnnotations : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quil-pa-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ + "/udf");
    fs::copy_file(templates / "thread.gph", root_ + "/udf/thread.gph");
    fs::copy_file(annotationData + "stud.prt.1", root_ + "/stud.prt.1");
    ASSERT_EQ(setenv("QUIL_ANNOTATIONS_ROOT", root_.c_str(), 1), 0);
    quilProeControl()->reset();
    quilProeControl()->setRoot((root_ + "/").c_str());
    tkseamScript::reset();
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"stud", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
    part_ = copyTree(fixture().caseNode("PART"));
    partData_ = std::make_unique<ProEPartDataC>(m3dPartC(part_.getThis(), false));
    partData_->handle = model_;
    reader_.setUserData(&global_);
  }
  void TearDown() override {
    partData_.reset();
    tkseamScript::reset();
    quilProeControl()->reset();
    unsetenv("QUIL_ANNOTATIONS_ROOT");
    fs::remove_all(root_);
  }
  // The node of the part's annotation sets of that name.
  metaTreePtrT annotationSet(const char* name) const {
    return childOf(childOf(part_.getThis(), "ANNOTATIONSETS"), name);
  }
  // The body feature of the part's items by its NAME.
  m3dFeatGenC bodyNamed(const char* name) const {
    return m3dPartC(part_.getThis(), false).getItems().findFeatureByName(mzComStringC(name));
  }
  // The feature of the stud by its name.
  ProFeature feature(const char16_t* name) const {
    ProFeature found{};
    EXPECT_EQ(ProUtilFindFeatureByName(model_, name, &found), PRO_TK_NO_ERROR);
    return found;
  }
  // The model saved now equals data/annotations/<expected> (compareTrees).
  ::testing::AssertionResult savedAs(const std::string& expected) const {
    if (ProMdlSave(model_) != PRO_TK_NO_ERROR) return ::testing::AssertionFailure() << "not saved";
    return compared(root_ + "/stud.prt.2", expected);
  }
  // The seam's record so far equals data/annotations/<expected>.
  ::testing::AssertionResult seamIs(const std::string& expected) const {
    const std::string written = root_ + "/seam.psx";
    if (tkseamScript::writeCalls(mzComStringC(written.c_str())) != 0)
      return ::testing::AssertionFailure() << "the record cannot be written";
    return compared(written, expected);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < global_.messages.count(); ++i) out.push_back(metaops::utf8(global_.messages[i]));
    return out;
  }

  std::string root_;
  ProMdl model_ = nullptr;
  metaObjectC part_;
  std::unique_ptr<ProEPartDataC> partData_;
  ProEGlobalDataC global_;
  ProEReaderC reader_;

 private:
  // QUIL_RECORD_EXPECTED set: the expected file is written from what the test sees (for a new
  // case, to be read over before it is committed).
  static ::testing::AssertionResult compared(const std::string& actual, const std::string& expected) {
    if (std::getenv("QUIL_RECORD_EXPECTED"))
      fs::copy_file(actual, annotationData + expected, fs::copy_options::overwrite_existing);
    return proetest::sameTrees(actual, annotationData + expected);
  }
};

TEST_F(partAnnotations, FaceColoursAndNotes) {
  // The top gets the options' lighting and (0.2, 0.4, 0.6), the front (0.7, 0.8, 0) (its "B" is a
  // text); another class, an empty and an unreadable "FACD" and a colour in empty space change
  // nothing; the shaft gets the note "M6 thread". No other appearance and no other note.
  reader_.exeNode(annotationSet("ANNOTATIONSETFACE"), partData_.get(), 0);
  EXPECT_TRUE(savedAs("faces.prt.expected"));
  EXPECT_EQ(partData_->features.count(), 0u);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(partAnnotations, PartThreadsRegisterOnlyThreadsThatWerePlaced) {
  // Of the three annotations the first fails (its feature diameter point on the axis), the second
  // finds no face (0, nothing placed; both temporary features deleted), the third is placed on
  // the shaft: one entry, the third's thread, without neutral node.
  const ProFeature low = feature(u"DTM_LOW"), end = feature(u"DTM_END");
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, low);
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, end);
  for (int i = 0; i < 4; ++i) tkseamScript::answer("SetOrCreateParameterValue", PRO_TK_NO_ERROR);
  reader_.exeNode(annotationSet("ANNOTATIONSETTHREAD"), partData_.get(), 0);
  ASSERT_EQ(partData_->features.count(), 1u);
  const ProEBuiltFeatureC& entry = partData_->features[0];
  EXPECT_GT(entry.feature.proFeature.id, end.id);
  EXPECT_EQ(entry.feature.proFeature.owner, model_);
  EXPECT_FALSE(entry.feature.metaFeature.isValidObj());
  EXPECT_EQ(entry.childFeatureIdList.count(), 0u);
  EXPECT_EQ(tkseamScript::pending("CreatePlaneOnCsys"), 0);
  EXPECT_TRUE(seamIs("part-threads.psx"));
  EXPECT_TRUE(savedAs("part-threads.prt.expected"));
}

TEST_F(partAnnotations, BodyThreadsFromTheSketchsCosmeticThreads) {
  // E1 has no thread annotations; its sketch's two cosmetic threads run down the shaft from the
  // cap (which starts the first) and from z = 15 (no face at its ends: the temporary coordinate
  // system and plane at z = 11 start it). Each thread is a child of E1's entry, the second followed
  // by its temporary features, and an entry of its own.
  const m3dFeatGenC body = bodyNamed("E1");
  ProEBuiltFeatureC* entry = partData_->addBuiltFeature(body.getThis(), feature(u"SHAFT"));
  const ProFeature end = feature(u"DTM_END");
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, end);
  createFeatureThreads(reader_, global_, *partData_, body);
  ASSERT_EQ(partData_->features.count(), 3u);
  const int first = partData_->features[1].feature.proFeature.id;
  const int second = partData_->features[2].feature.proFeature.id;
  EXPECT_GT(second, first);
  ASSERT_EQ(entry->childFeatureIdList.count(), 4u);
  const std::vector<int> children = idsOf(entry->childFeatureIdList);
  EXPECT_EQ(children[0], first);
  EXPECT_EQ(children[1], second);
  EXPECT_GT(children[2], first);
  EXPECT_LT(children[2], second);
  EXPECT_EQ(children[3], end.id);
  EXPECT_EQ(partData_->features[1].childFeatureIdList.count(), 0u);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_TRUE(seamIs("body-threads.psx"));
  EXPECT_TRUE(savedAs("body-threads.prt.expected"));
}

TEST_F(partAnnotations, BodyThreadsOfAFeatureWithoutEntryStandAlone) {
  // E2 carries one annotation on the shaft but was never registered: its thread is an entry of its
  // own only, and the build is told.
  const m3dFeatGenC body = bodyNamed("E2");
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(u"DTM_END"));
  for (int i = 0; i < 4; ++i) tkseamScript::answer("SetOrCreateParameterValue", PRO_TK_NO_ERROR);
  createFeatureThreads(reader_, global_, *partData_, body);
  ASSERT_EQ(partData_->features.count(), 1u);
  EXPECT_GT(partData_->features[0].feature.proFeature.id, 0);
  EXPECT_FALSE(partData_->features[0].feature.metaFeature.isValidObj());
  EXPECT_EQ(messages(), std::vector<std::string>{"Error: createFeatureThreads: no built feature E2"});
}

TEST_F(partAnnotations, BodyThreadsFromTheSketchWhenAnAnnotationFails) {
  // E3's one annotation is not placed (its feature diameter point on the axis): the two cosmetic
  // threads of its sketch are placed instead, as children of its entry.
  const m3dFeatGenC body = bodyNamed("E3");
  ProEBuiltFeatureC* entry = partData_->addBuiltFeature(body.getThis(), feature(u"SHAFT"));
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(u"DTM_END"));
  createFeatureThreads(reader_, global_, *partData_, body);
  EXPECT_EQ(partData_->features.count(), 3u);
  EXPECT_EQ(entry->childFeatureIdList.count(), 4u);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(partAnnotations, BodyThreadsNotPlacedWhereAnAnnotationFindsNoFace) {
  // E4's one annotation finds no face: the placement answers 0 without a thread, which is no
  // failure, so neither it nor the sketch's cosmetic threads add anything; its temporary features
  // are gone again.
  const m3dFeatGenC body = bodyNamed("E4");
  ProEBuiltFeatureC* entry = partData_->addBuiltFeature(body.getThis(), feature(u"SHAFT"));
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(u"DTM_LOW"));
  createFeatureThreads(reader_, global_, *partData_, body);
  EXPECT_EQ(partData_->features.count(), 1u);
  EXPECT_EQ(entry->childFeatureIdList.count(), 0u);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  ProFeature gone{};
  EXPECT_NE(ProUtilFindFeatureByName(model_, u"DTM_LOW", &gone), PRO_TK_NO_ERROR);
}

TEST(threadGeometryOf, TheRecordOfACosmeticThread) {
  // A thread along -z from (1, 2, 3), the thread line towards +x: x axis +x, y axis z × x.
  m3dSketchProfileS thread;
  thread.placement.setRow(0, vectorC3d<double>(0, 0, -1));
  thread.placement.setRow(1, vectorC3d<double>(0, -1, 0));
  thread.placement.setRow(2, vectorC3d<double>(1, 0, 0));
  thread.placement.setRow(3, vectorC3d<double>(1, 2, 3));
  thread.length = 4;
  thread.threadDiameter = 5;
  thread.bodyDiameter = 6;
  thread.overlapStart = 0.5;
  thread.overlapLength = 3;
  const threadGeometryS record = threadGeometryOf(thread);
  const std::vector<double> values(reinterpret_cast<const double*>(&record),
                                   reinterpret_cast<const double*>(&record) + 21);
  EXPECT_EQ(values, (std::vector<double>{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 1, 2, 3, 1, 4, 5, 6, 0.5, 3}));
}

TEST_F(partAnnotations, ConnectionPoints) {
  // Two points, the seam answering the fixture's planes: "Flange Face.1" at (30, 10, 10) and an
  // unnamed point whose twelve numbers give the identity; five features each, named, and one
  // group "Conn" of the ten in point order.
  for (const char16_t* name : {u"XP1", u"YP1", u"ZP1", u"XP2", u"YP2", u"ZP2"})
    tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(name));
  reader_.exeNode(childOf(part_.getThis(), "CONNECT"), partData_.get(), 0);
  EXPECT_EQ(tkseamScript::pending("CreatePlaneOnCsys"), 0);
  EXPECT_TRUE(savedAs("connections.prt.expected"));
}

TEST_F(partAnnotations, ConnectionPointsWithoutPlanes) {
  // The planes fail (no answer queued): the coordinate systems alone are named and grouped.
  reader_.exeNode(childOf(part_.getThis(), "CONNECT"), partData_.get(), 0);
  EXPECT_TRUE(savedAs("connections-csys.prt.expected"));
}

TEST_F(partAnnotations, ConnectionsWithoutAPointMakeNothing) {
  for (const char* name : {"NO_POINTS", "OTHER_CHILD"}) {
    reader_.exeNode(fixture().caseNode(name) ? metaops::firstChild(fixture().caseNode(name)) : nullptr,
                    partData_.get(), 0);
  }
  ASSERT_EQ(ProMdlSave(model_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(proetest::sameTrees(root_ + "/stud.prt.2", annotationData + "stud.prt.1"));
}

}  // namespace
