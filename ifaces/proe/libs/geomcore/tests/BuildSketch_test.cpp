// The sketch builder, the sketch filling and the sweep builder on the Pro/TOOLKIT stand-in (the
// plate of data/sketch/ in a folder of the test's own), with the scripted seam answering the datum
// planes, the empty sketch and the section by features made in the stand-in. Each build is
// checked as one result tree (answer, messages, the part data's registry and planes, the seam's
// record, the builder's own log entries) and the stand-in's journal, both against expected files
// of data/sketch/ (QUIL_RECORD_EXPECTED set writes them, to be read over).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "proe/BuildSketch.h"
#include "proe/build3d.h"
#include "proe/tkAxes.h"
#include "proe/tkFeatures.h"
#include "proe/tkseamScript.h"
#include "proeTestSupport.h"
#include "tkproeLogSupport.h"

namespace {

namespace fs = std::filesystem;

using namespace proegeomtest;

const std::string sketchData = std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/sketch/";

// The frames of the sweep's sketches (normals along +z) at their origins, both in the list, adding.
const std::string upAt10 = "1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 10.0 5.0 10.0 1.0";
const std::string upAt40 = "1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 10.0 5.0 40.0 1.0";
const std::string downAt10 = "1.0 0.0 0.0 0.0 0.0 -1.0 0.0 0.0 0.0 0.0 -1.0 0.0 10.0 5.0 10.0 1.0";
const std::string downAt40 = "1.0 0.0 0.0 0.0 0.0 -1.0 0.0 0.0 0.0 0.0 -1.0 0.0 10.0 5.0 40.0 1.0";
const std::string sideAt10 = "0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 1.0 0.0 0.0 0.0 10.0 5.0 10.0 1.0";
const std::string sideAt40 = "0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 1.0 0.0 0.0 0.0 10.0 5.0 40.0 1.0";
const std::vector<std::pair<std::string, std::string>> sweepDefaults{
    {"$MAT1", upAt10}, {"$MAT2", upAt40}, {"$NAMES", "\"S1\" \"S2\""}, {"$SOLIDOP", "0"}};

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

void putText(const metaObjectC& parent, const char* key, const std::string& text) {
  metaObjStrC(parent.addAttr(mzComStringC(key)), false).set(mzComStringC(text.c_str()));
}
void putInt(const metaObjectC& parent, const char* key, int32_t value) {
  metaObjIntC(parent.addAttr(mzComStringC(key)), false).set(value);
}

class sketchBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '_' : c;
    root_ =
        (fs::path(testing::TempDir()) / ("sketch_" + name + "-" + std::to_string(getpid()))).string() + "/";
    fs::remove_all(root_);
    fs::create_directories(root_);
    fresh();
  }
  void TearDown() override {
    tkseamScript::reset();
    quilProeControl()->reset();
    fs::remove_all(root_);
  }

  // A new session with the plate retrieved, an empty seam and no messages.
  void fresh() {
    tkseamScript::reset();
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
    fs::copy_file(sketchData + "plate.prt.1", root_ + "plate.prt.1", fs::copy_options::overwrite_existing);
    model_ = nullptr;
    ASSERT_EQ(ProMdlRetrieve(u"plate", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
    global_.messages.removeAll();
    reader_.setUserData(&global_);
    nextFace_ = 0;
  }

  // The part of a case of data/sketch/sketches.psx, with "$ROOT/" and the placeholders replaced;
  // the fixture keeps it.
  std::unique_ptr<ProEPartDataC> partOf(const char* name,
                                        const std::vector<std::pair<std::string, std::string>>& values = {}) {
    std::string text = textOf(sketchData + "sketches.psx");
    replaceAll(text, "$ROOT/", root_);
    for (const auto& [from, to] : values) replaceAll(text, from, to);
    for (const auto& [from, to] : sweepDefaults) replaceAll(text, from, to);
    cases_ = metaObjectC::createFromString(mzComStringC(("CASES( " + text + " )").c_str()), true, 0);
    const metaTreePtrT in = caseChild(name, "IN");
    auto data = std::make_unique<ProEPartDataC>(m3dPartC(in ? metaops::firstChild(in) : nullptr, false));
    data->handle = model_;
    return data;
  }
  metaTreePtrT caseChild(const char* name, const char* child) const {
    const metaTreePtrT found = cases_.isValidObj() ? cases_.findAttr(mzComStringC(name)) : nullptr;
    const metaTreePtrT part = found ? metaObjectC(found, false).findAttr(mzComStringC(child)) : nullptr;
    EXPECT_NE(part, nullptr) << name << " " << child;
    return part;
  }
  static m3dSketchC sketchOf(const ProEPartDataC& data, const char* name) {
    const m3dFeatGenC feature =
        m3dPartC(data.getThis(), false).getItems().findFeatureByName(mzComStringC(name));
    EXPECT_TRUE(feature.isValidObj()) << name;
    return m3dSketchC(feature.getThis(), false);
  }

  ProSurface face(int id) const {
    ProSurface found = nullptr;
    EXPECT_EQ(ProSurfaceInit(model_, id, &found), PRO_TK_NO_ERROR) << id;
    return found;
  }
  static int faceId(void* handle) {
    int id = -1;
    return ProSurfaceIdGet(static_cast<ProSurface>(handle), &id) == PRO_TK_NO_ERROR ? id : -1;
  }

  // The datum planes the builder will make: count plane features made in the stand-in, answered in
  // turn by CreatePlaneOnCsys, each with the next face of the block (ids 4 to 9) as its surface.
  // With matching, the plate's three datum planes are answered first to the collection of all
  // planes, and the planes made here are left out of it.
  void planesToMake(int count, bool matching) {
    std::vector<ProFeature> made(static_cast<size_t>(count));
    for (ProFeature& plane : made)
      ASSERT_EQ(quilProeControl()->addFeature(model_, 923, &plane), PRO_TK_NO_ERROR);
    if (matching) {
      for (const int id : {33, 35, 37})
        tkseamScript::answerHandle("GetPlaneFromFeature", PRO_TK_NO_ERROR, face(id));
      for (int k = 0; k < count; ++k) tkseamScript::answer("GetPlaneFromFeature", PRO_TK_NOT_EXIST);
    }
    for (const ProFeature& plane : made) {
      tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, plane);
      tkseamScript::answerHandle("GetPlaneFromFeature", PRO_TK_NO_ERROR, face(4 + nextFace_++ % 6));
    }
  }
  // One empty sketch per pass, made in the stand-in (or the given features), whose section solves
  // as the pass's status says.
  void sketchesToMake(std::initializer_list<ProError> solves, std::vector<ProFeature> sketches = {}) {
    size_t k = 0;
    for (const ProError solve : solves) {
      ProFeature sketch{};
      if (k < sketches.size()) {
        sketch = sketches[k];
      } else {
        ASSERT_EQ(quilProeControl()->addFeature(model_, 949, &sketch), PRO_TK_NO_ERROR);
      }
      ++k;
      tkseamScript::answer("CreateEmptySketchOnPlane", PRO_TK_NO_ERROR, sketch);
      for (const char* step :
           {"SketchSectionC::BeginInit", "SketchSectionC::SetReferences", "SketchSectionC::addCoord"})
        tkseamScript::answer(step, PRO_TK_NO_ERROR);
      tkseamScript::answer("SketchSectionC::EndInit", solve);
    }
  }

  // The builder's own log entries (those at places of its sources) while the work runs.
  static std::vector<std::string> builderLog(const std::function<void()>& work) {
    std::vector<tkproetest::entryS> own;
    for (const tkproetest::entryS& entry : tkproetest::logOf(true, work))
      if (entry.place.file == "BuildSketch.cpp" || entry.place.file == "BuildSweep.cpp") own.push_back(entry);
    return tkproetest::normalised(own);
  }

  static int featureType(const ProFeature& feature) {
    ProFeattype type = -1;
    return ProFeatureTypeGet(&feature, &type) == PRO_TK_NO_ERROR ? type : -1;
  }
  static void putFeature(const metaObjectC& parent, const ProFeature& feature) {
    const metaObjectC entry(parent.addAttr(mzComStringC("FEATURE")), false);
    putInt(entry, "ID", feature.id);
    putInt(entry, "TYPE", featureType(feature));
  }
  // RESULT( RETURN MESSAGES REGISTRY SKETCHPLANES SEAMCALLS LOG ): what a build left.
  metaObjectC result(int32_t returned, const ProEPartDataC& data, const std::vector<std::string>& log) const {
    metaObjectC out = metaObjectC::create(mzComStringC("RESULT"), true);
    putInt(out, "RETURN", returned);
    const metaObjectC messages(out.addAttr(mzComStringC("MESSAGES")), false);
    for (uint32_t k = 0; k < global_.messages.count(); ++k)
      putText(messages, "MESSAGE", metaops::utf8(global_.messages[k]));
    const metaObjectC registry(out.addAttr(mzComStringC("REGISTRY")), false);
    for (uint32_t k = 0; k < data.features.count(); ++k) {
      const ProEBuiltFeatureC& built = data.features[k];
      const metaObjectC entry(registry.addAttr(mzComStringC("ENTRY")), false);
      putText(entry, "NODE",
              built.feature.metaFeature.isValidObj()
                  ? metaops::utf8(built.feature.metaFeature.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF))
                  : std::string("-"));
      putFeature(entry, built.feature.proFeature);
      const metaObjectC children(entry.addAttr(mzComStringC("CHILDREN")), false);
      for (uint32_t c = 0; c < built.childFeatureIdList.count(); ++c)
        putFeature(children, built.childFeatureIdList[c].proFeature);
    }
    const metaObjectC planes(out.addAttr(mzComStringC("SKETCHPLANES")), false);
    for (uint32_t k = 0; k < data.sketchPlanes.count(); ++k)
      putInt(planes, "FACE", faceId(data.sketchPlanes[k]));
    (void)out.appendAttr(metaObjectC(tkseamScript::calls(), false).dup(1, 0));
    const metaObjectC lines(out.addAttr(mzComStringC("LOG")), false);
    for (const std::string& line : log) putText(lines, "LINE", line);
    return out;
  }
  // The tree equals data/sketch/<name>.expected (doubles within 1e-9).
  ::testing::AssertionResult resultIs(const metaObjectC& actual, const std::string& name) const {
    const std::string written = root_ + "result.psx";
    if (actual.saveToFile(mzComStringC(written.c_str()), 1, 1) != 1)
      return ::testing::AssertionFailure() << "the result cannot be written";
    if (recording())
      fs::copy_file(written, sketchData + name + ".expected", fs::copy_options::overwrite_existing);
    const metaObjectC expected = readTree(sketchData + name + ".expected");
    if (!expected.isValidObj()) return ::testing::AssertionFailure() << "no " << name << ".expected";
    return sameTreeWithin(actual.getThis(), expected.getThis(), 1e-9);
  }
  // The stand-in's journal so far equals data/sketch/<name>.journal.
  ::testing::AssertionResult journalIs(const std::string& name) const {
    const std::string written = root_ + "calls.journal";
    if (quilProeControl()->writeJournal(written.c_str()) != 0)
      return ::testing::AssertionFailure() << "the journal cannot be written";
    if (recording())
      fs::copy_file(written, sketchData + name + ".journal", fs::copy_options::overwrite_existing);
    return proetest::sameTrees(written, sketchData + name + ".journal");
  }

  // CreateSketchFeature of sketch S of the case, with the log taken.
  int32_t build(ProEPartDataC& data, std::vector<std::string>& log, const char* sketch = "S") {
    int32_t returned = 0;
    log = builderLog(
        [&] { returned = ProE3dSketchBuilderC::CreateSketchFeature(reader_, sketchOf(data, sketch), data); });
    return returned;
  }
  static bool logged(const std::vector<std::string>& log, const std::string& text) {
    for (const std::string& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::string root_;
  ProMdl model_ = nullptr;
  metaObjectC cases_;
  ProEGlobalDataC global_;
  ProEReaderC reader_;
  int nextFace_ = 0;
};

TEST_F(sketchBuilder, TheDefaultsMakeACoordinateSystemAndThreePlanesWithoutMatching) {
  auto data = partOf("DEFAULTS");
  planesToMake(3, false);
  sketchesToMake({PRO_TK_NO_ERROR});
  std::vector<std::string> log;
  EXPECT_EQ(build(*data, log), 0);
  EXPECT_FALSE(logged(log, "GetMatching"));
  EXPECT_FALSE(logged(log, "GetAllPlanes"));
  for (const char* operation : {"CreatePlaneOnCsys", "GetPlaneFromFeature", "CreateEmptySketchOnPlane"})
    EXPECT_EQ(tkseamScript::pending(operation), 0) << operation;
  // The sketch's entry first, with its four datums; then each datum as an entry of its own.
  ASSERT_EQ(data->features.count(), 5u);
  EXPECT_EQ(data->findBuiltFeature(mzComStringC("S")), &data->features[0]);
  EXPECT_TRUE(resultIs(result(0, *data, log), "defaults"));
  EXPECT_TRUE(journalIs("defaults"));
}

TEST_F(sketchBuilder, FittingDatumsAreMatchedAndNothingIsMade) {
  auto data = partOf("FITTING");
  planesToMake(0, true);
  sketchesToMake({PRO_TK_NO_ERROR});
  std::vector<std::string> log;
  EXPECT_EQ(build(*data, log), 0);
  EXPECT_EQ(metaops::firstChild(
                metaObjectC(tkseamScript::calls(), false).findAttr(mzComStringC("CreatePlaneOnCsys"))),
            nullptr);
  ASSERT_EQ(data->features.count(), 5u);
  const blockListT<ProEFeatureRefC>& children = data->features[0].childFeatureIdList;
  ASSERT_EQ(children.count(), 4u);
  // CS0, DTM_Z, DTM_Y, DTM_X: the third from last is the sketch plane.
  EXPECT_EQ(children[0].proFeature.id, 1);
  EXPECT_EQ(children[children.count() - 3].proFeature.id, 32);
  EXPECT_EQ(children[2].proFeature.id, 34);
  EXPECT_EQ(children[3].proFeature.id, 36);
  EXPECT_EQ(data->sketchPlanes.count(), 0u);
  EXPECT_TRUE(resultIs(result(0, *data, log), "fitting"));
  EXPECT_TRUE(journalIs("fitting"));
}

TEST_F(sketchBuilder, AParallelPlaneIsRefusedAsSketchPlaneAndKeptWithItsOffsetOtherwise) {
  // DTM_Z lies 5 below the origin: a new sketch plane at 35 on CS0; DTM_Y and DTM_X stay, the
  // origin 5 and 10 from them (the section's coordinate point at (10, 5)).
  auto data = partOf("PARALLEL");
  planesToMake(1, true);
  sketchesToMake({PRO_TK_NO_ERROR});
  std::vector<std::string> log;
  EXPECT_EQ(build(*data, log), 0);
  ASSERT_EQ(data->features.count(), 5u);
  const blockListT<ProEFeatureRefC>& children = data->features[0].childFeatureIdList;
  EXPECT_EQ(children[0].proFeature.id, 1);
  EXPECT_NE(children[1].proFeature.id, 32);
  EXPECT_EQ(children[2].proFeature.id, 34);
  EXPECT_EQ(children[3].proFeature.id, 36);
  EXPECT_EQ(data->sketchPlanes.count(), 1u);
  EXPECT_TRUE(resultIs(result(0, *data, log), "parallel"));
}

TEST_F(sketchBuilder, AFailedSolveUndoesThePassAndBuildsOnNewDatums) {
  // Nothing fits the turned frame: the first pass makes all four datums; its undo deletes the
  // sketch, then the X, Y and Z plane and the coordinate system; the second pass makes four new.
  auto data = partOf("TILTED");
  planesToMake(6, true);
  sketchesToMake({PRO_TK_GENERAL_ERROR, PRO_TK_NO_ERROR});
  std::vector<std::string> log;
  EXPECT_EQ(build(*data, log), 0);
  EXPECT_TRUE(global_.messages.count() == 0);
  // Only the second pass's planes are left in the part data's list.
  ASSERT_EQ(data->sketchPlanes.count(), 3u);
  EXPECT_EQ(faceId(data->sketchPlanes[0]), 7);
  EXPECT_EQ(faceId(data->sketchPlanes[2]), 9);
  EXPECT_TRUE(resultIs(result(0, *data, log), "tilted-retry"));
  EXPECT_TRUE(journalIs("tilted-retry"));
}

TEST_F(sketchBuilder, MatchedDatumsAreNeverDeletedAndASecondFailureIsReported) {
  auto data = partOf("FITTING");
  planesToMake(3, true);
  sketchesToMake({PRO_TK_GENERAL_ERROR, PRO_TK_GENERAL_ERROR});
  std::vector<std::string> log;
  EXPECT_EQ(build(*data, log), -1);
  ASSERT_EQ(global_.messages.count(), 1u);
  EXPECT_EQ(metaops::utf8(global_.messages[0]),
            "Error: SketchBuilder: Unable to Calculate And Constrain Sketch");
  EXPECT_EQ(data->features.count(), 0u);
  EXPECT_TRUE(resultIs(result(-1, *data, log), "fitting-twice"));
  EXPECT_TRUE(journalIs("fitting-twice"));
}

TEST_F(sketchBuilder, NewDatumsFromTheStartMakeAFailureFinal) {
  auto data = partOf("DEFAULTS");
  planesToMake(3, false);
  sketchesToMake({PRO_TK_GENERAL_ERROR});
  std::vector<std::string> log;
  EXPECT_EQ(build(*data, log), -1);
  EXPECT_FALSE(logged(log, "ProFeatureDelete"));
  ASSERT_EQ(global_.messages.count(), 1u);
  EXPECT_EQ(metaops::utf8(global_.messages[0]),
            "Error: SketchBuilder: Unable to Calculate And Constrain Sketch");
  // The datums of the pass stay, in the model and in the list.
  EXPECT_EQ(data->sketchPlanes.count(), 3u);
  EXPECT_TRUE(resultIs(result(-1, *data, log), "defaults-failing"));
}

TEST_F(sketchBuilder, APatternedSketchGetsNewDatums) {
  auto data = partOf("PATTERNED");
  planesToMake(3, false);
  sketchesToMake({PRO_TK_NO_ERROR});
  std::vector<std::string> log;
  EXPECT_EQ(build(*data, log), 0);
  EXPECT_FALSE(logged(log, "GetAllPlanes"));
  EXPECT_FALSE(logged(log, "GetMatching"));
  EXPECT_EQ(tkseamScript::pending("CreatePlaneOnCsys"), 0);
  EXPECT_EQ(data->sketchPlanes.count(), 3u);
}

TEST_F(sketchBuilder, TheAccuraciesFollowTheOptions) {
  struct caseS {
    const char* part;
    const char* endInit;
  };
  const std::vector<caseS> cases{
      {"ACCURACY_FIXED",
       "#K\"SketchSectionC::EndInit\"( defaultAccuracy(0.0005) minAccuracy(0.0005) maxAccuracy(0.0005) )"},
      {"ACCURACY_ADJUSTED",
       "#K\"SketchSectionC::EndInit\"( defaultAccuracy(0.0001) minAccuracy(0.01) maxAccuracy(0.000001) )"},
  };
  for (const caseS& c : cases) {
    fresh();
    auto data = partOf(c.part);
    planesToMake(3, false);
    sketchesToMake({PRO_TK_NO_ERROR});
    std::vector<std::string> log;
    EXPECT_EQ(build(*data, log), 0) << c.part;
    const metaObjectC endInit =
        copyTree(metaObjectC(tkseamScript::calls(), false).findAttr(mzComStringC("SketchSectionC::EndInit")));
    // The sketch feature is the case's own; the accuracies are compared.
    metaops::release(metaObjectC(endInit.getThis(), false).findAttr(mzComStringC("sketchFeature")));
    EXPECT_TRUE(sameTree(endInit.getThis(), parseTree(c.endInit).getThis())) << c.part;
  }
}

TEST_F(sketchBuilder, AFailingStepReportsItsMessage) {
  struct caseS {
    const char* operation;  // the seam operation answering -1 at its call
    int call;
    const char* message;
  };
  const std::vector<caseS> cases{
      {"CreatePlaneOnCsys", 1, "SketchBuilder: Unable to Create Z-Plane Feature"},
      {"GetPlaneFromFeature", 1, "SketchBuilder: Unable to Retrieve Sketch Plane"},
      {"CreatePlaneOnCsys", 2, "SketchBuilder: Unable to Create Y-Plane Feature"},
      {"GetPlaneFromFeature", 2, "SketchBuilder: Unable to Retrieve Direction Plane"},
      {"CreatePlaneOnCsys", 3, "SketchBuilder: Unable to Create X-Plane Feature"},
      {"GetPlaneFromFeature", 3, "SketchBuilder: Unable to Retrieve Reference Plane"},
      {"CreateEmptySketchOnPlane", 1, "SketchBuilder: Unable to Create Sketch Feature"},
  };
  for (const caseS& c : cases) {
    fresh();
    auto data = partOf("DEFAULTS");
    // The answers up to the failing call, then the failure.
    ProFeature plane{};
    ASSERT_EQ(quilProeControl()->addFeature(model_, 923, &plane), PRO_TK_NO_ERROR);
    const std::string operation = c.operation;
    for (int k = 1; k <= 3; ++k) {
      if (operation == "CreatePlaneOnCsys" && k == c.call) break;
      tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, plane);
      if (operation == "GetPlaneFromFeature" && k == c.call) break;
      tkseamScript::answerHandle("GetPlaneFromFeature", PRO_TK_NO_ERROR, face(4));
    }
    std::vector<std::string> log;
    EXPECT_EQ(build(*data, log), -1) << c.message;
    ASSERT_EQ(global_.messages.count(), 1u) << c.message;
    EXPECT_EQ(metaops::utf8(global_.messages[0]), std::string("Error: ") + c.message);
    EXPECT_EQ(data->features.count(), 0u);
  }
  // The coordinate system of the stand-in refused.
  fresh();
  auto data = partOf("DEFAULTS");
  quilProeControl()->addRule("ProFeatureCreate", 1, PRO_TK_GENERAL_ERROR);
  std::vector<std::string> log;
  EXPECT_EQ(build(*data, log), -1);
  ASSERT_EQ(global_.messages.count(), 1u);
  EXPECT_EQ(metaops::utf8(global_.messages[0]),
            "Error: SketchBuilder: Unable to Create Coordinate System Feature");

  // Its coordinate system not to be had.
  fresh();
  data = partOf("DEFAULTS");
  quilProeControl()->addRule("ProUtilCollectFeatureGeomitems", 1, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(build(*data, log), -1);
  ASSERT_EQ(global_.messages.count(), 1u);
  EXPECT_EQ(metaops::utf8(global_.messages[0]), "Error: SketchBuilder: Unable to Retrieve Coordinate System");

  // A delete of the undo refused: -1 without a message, nothing built again.
  fresh();
  data = partOf("TILTED");
  planesToMake(6, true);
  sketchesToMake({PRO_TK_GENERAL_ERROR, PRO_TK_NO_ERROR});
  quilProeControl()->addRule("ProFeatureDelete", 2, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(build(*data, log), -1);
  EXPECT_EQ(global_.messages.count(), 0u);
  EXPECT_EQ(tkseamScript::pending("CreateEmptySketchOnPlane"), 1);
  EXPECT_EQ(data->features.count(), 0u);
}

TEST_F(sketchBuilder, TheCentreAxisNeedsTheBuiltSketchAndItsCentreLine) {
  auto data = partOf("AXIS");
  ProFeature tempGeo{PRO_FEATURE, -1, nullptr};
  ProFeature axisGeo{PRO_FEATURE, -1, nullptr};
  // Never built.
  EXPECT_EQ(ProE3dSketchBuilderC::CreateExternalCenterAxis(reader_, sketchOf(*data, "S"), *data, &tempGeo,
                                                           &axisGeo),
            -1);
  // Without a centre line.
  EXPECT_EQ(ProE3dSketchBuilderC::CreateExternalCenterAxis(reader_, sketchOf(*data, "BARE"), *data, &tempGeo,
                                                           &axisGeo),
            -1);
  ASSERT_EQ(global_.messages.count(), 2u);
  EXPECT_EQ(
      metaops::utf8(global_.messages[0]),
      "Error: SketchBuilder: Unable To Create Center Axis. Defining Coordinate System Is Not Specified");
  EXPECT_EQ(metaops::utf8(global_.messages[1]),
            "Error: SketchBuilder: Unable To Create Center Axis. Definition is missing.");
  EXPECT_EQ(tempGeo.id, -1);
  EXPECT_EQ(axisGeo.id, -1);

  // Built: the axis through (0, 0) and (0, 5) of the sketch, in the sketch's coordinate system.
  global_.messages.removeAll();
  planesToMake(3, false);
  sketchesToMake({PRO_TK_NO_ERROR});
  std::vector<std::string> log;
  ASSERT_EQ(build(*data, log), 0);
  EXPECT_EQ(ProE3dSketchBuilderC::CreateExternalCenterAxis(reader_, sketchOf(*data, "S"), *data, &tempGeo,
                                                           &axisGeo),
            0);
  EXPECT_EQ(global_.messages.count(), 0u);
  EXPECT_TRUE(journalIs("axis"));
  EXPECT_EQ(featureType(axisGeo), 926);
  EXPECT_EQ(featureType(tempGeo), 931);
  // The sketch's (0, 0) and (0, 5) are (10, 20, 30) and (10, 25, 30) of the part.
  ProGeomitem axis{};
  EXPECT_EQ(GetAxisThroughPointsFromFeature(&axisGeo, {10, 20, 30}, {10, 25, 30}, &axis), PRO_TK_NO_ERROR);
  EXPECT_EQ(GetAxisThroughPointsFromFeature(&axisGeo, {0, 0, 0}, {0, 5, 0}, &axis), PRO_TK_NOT_EXIST);
}

TEST_F(sketchBuilder, WithMatchingTheCentreAxisIsMatchedOrMadeInTheModelsCoordinates) {
  auto data = partOf("AXIS_MATCHING");
  planesToMake(0, true);
  sketchesToMake({PRO_TK_NO_ERROR});
  std::vector<std::string> log;
  ASSERT_EQ(build(*data, log), 0);
  // No axis yet: one through the centre line's points of the part, measured in CS0.
  ProFeature tempGeo{PRO_FEATURE, -1, nullptr};
  ProFeature axisGeo{PRO_FEATURE, -1, nullptr};
  EXPECT_EQ(ProE3dSketchBuilderC::CreateExternalCenterAxis(reader_, sketchOf(*data, "S"), *data, &tempGeo,
                                                           &axisGeo),
            0);
  ProGeomitem axis{};
  EXPECT_EQ(GetAxisThroughPointsFromFeature(&axisGeo, {10, 20, 30}, {10, 25, 30}, &axis), PRO_TK_NO_ERROR);
  EXPECT_EQ(featureType(tempGeo), 931);
  // Then that axis is matched; the datum point feature is not touched.
  const ProFeature made = axisGeo;
  ProFeature otherTemp{PRO_FEATURE, -1, nullptr};
  ProFeature matched{PRO_FEATURE, -1, nullptr};
  log = builderLog([&] {
    EXPECT_EQ(ProE3dSketchBuilderC::CreateExternalCenterAxis(reader_, sketchOf(*data, "S"), *data, &otherTemp,
                                                             &matched),
              0);
  });
  EXPECT_EQ(matched.id, made.id);
  EXPECT_EQ(otherTemp.id, -1);
  EXPECT_FALSE(logged(log, "CreateAxisThroughPoints"));
  EXPECT_EQ(global_.messages.count(), 0u);
}

TEST_F(sketchBuilder, ASketchIsDeletedOnlyWhenItsFeaturesStillRegenerate) {
  ProFeature sketch{};
  ASSERT_EQ(ProUtilFindFeatureByName(model_, u"SK1", &sketch), PRO_TK_NO_ERROR);
  ProFeature broken{};
  ASSERT_EQ(ProUtilFindFeatureByName(model_, u"BROKEN", &broken), PRO_TK_NO_ERROR);
  ProFeatStatus status = 0;

  blockListT<ProFeature> failing;
  tkAppend(failing, broken);
  EXPECT_EQ(ProE3dSketchBuilderC::TryDeleteSketch(model_, sketch, failing), -1);
  ASSERT_EQ(ProFeatureStatusGet(&sketch, &status), PRO_TK_NO_ERROR);
  EXPECT_EQ(status, 5);

  ProFeature sk2{};
  ASSERT_EQ(ProUtilFindFeatureByName(model_, u"SK2", &sk2), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProE3dSketchBuilderC::TryDeleteSketch(model_, sk2, blockListT<ProFeature>()), 0);
  EXPECT_NE(ProFeatureStatusGet(&sk2, &status), PRO_TK_NO_ERROR);
  EXPECT_EQ(global_.messages.count(), 0u);
  EXPECT_TRUE(journalIs("try-delete"));
}

TEST_F(sketchBuilder, TheFillingPutsTheShapesIntoTheSection) {
  struct caseS {
    const char* name;
    double dirOffset;
    double refOffset;
  };
  const std::vector<caseS> cases{{"FILL_NO_LOOPS", 0, 0},  {"FILL_UNKNOWN_SHAPE", 0, 0},
                                 {"FILL_ARCS", 0, 0},      {"FILL_SNAP", 0, 0},
                                 {"FILL_COLLINEAR", 0, 0}, {"FILL_SHIFTED", 2, 5}};
  ProFeature sketchFeature{};
  ASSERT_EQ(ProUtilFindFeatureByName(model_, u"SK1", &sketchFeature), PRO_TK_NO_ERROR);
  for (const caseS& c : cases) {
    tkseamScript::reset();
    for (const char* step : {"SketchSectionC::BeginInit", "SketchSectionC::SetReferences",
                             "SketchSectionC::addCoord", "SketchSectionC::EndInit"})
      tkseamScript::answer(step, PRO_TK_NO_ERROR);
    auto data = partOf(c.name);
    EXPECT_EQ(ProE3dSketchBuilderC::FillSketch(sketchOf(*data, "S"), &sketchFeature, nullptr, face(33),
                                               face(37), c.dirOffset, c.refOffset, 0.0001, 0.01, 0.000001),
              0)
        << c.name;
    // The section over the sketch feature, begun and referenced, then the case's calls.
    metaObjectC calls = copyTree(tkseamScript::calls());
    const char* opening[3] = {"SketchSectionC", "SketchSectionC::BeginInit", "SketchSectionC::SetReferences"};
    for (const char* step : opening) {
      const metaTreePtrT first = metaops::firstChild(calls.getThis());
      ASSERT_TRUE(first && metaIsElement(first, step)) << c.name << " " << step;
      metaops::release(first);
    }
    EXPECT_TRUE(sameTreeWithin(calls.getThis(), metaops::firstChild(caseChild(c.name, "OUT")), 1e-9))
        << c.name;
  }
}

TEST_F(sketchBuilder, AFailingSectionStepEndsTheFilling) {
  ProFeature sketchFeature{};
  ASSERT_EQ(ProUtilFindFeatureByName(model_, u"SK1", &sketchFeature), PRO_TK_NO_ERROR);
  const std::vector<const char*> steps{"SketchSectionC::BeginInit", "SketchSectionC::SetReferences",
                                       "SketchSectionC::addCoord", "SketchSectionC::EndInit"};
  for (size_t failing = 0; failing < steps.size(); ++failing) {
    tkseamScript::reset();
    for (size_t k = 0; k < failing; ++k) tkseamScript::answer(steps[k], PRO_TK_NO_ERROR);
    tkseamScript::answer(steps[failing], PRO_TK_GENERAL_ERROR);
    auto data = partOf("FILL_SHIFTED");
    EXPECT_EQ(ProE3dSketchBuilderC::FillSketch(sketchOf(*data, "S"), &sketchFeature, nullptr, face(33),
                                               face(37), 2, 5, 0.0001, 0.01, 0.000001),
              -1)
        << steps[failing];
    // The section object and the steps up to the failing one; nothing added after a failed start.
    const metaObjectC calls(tkseamScript::calls(), false);
    int count = 0;
    for (metaTreePtrT call = metaops::firstChild(calls.getThis()); call; call = metaops::nextSibling(call))
      ++count;
    EXPECT_EQ(count, failing == 3 ? 6 : static_cast<int>(failing) + 2) << steps[failing];
  }
}

// The sweep builder: each sketch gets three planes and its empty sketch (SK1 and SK2 of the plate,
// whose datum points the sweep UDF's flat surfaces are bounded by), and the section solves.
class sweepBuilder : public sketchBuilder {
 protected:
  void bothSketchesSolve() {
    ProFeature sk1{};
    ProFeature sk2{};
    ASSERT_EQ(ProUtilFindFeatureByName(model_, u"SK1", &sk1), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProUtilFindFeatureByName(model_, u"SK2", &sk2), PRO_TK_NO_ERROR);
    planesToMake(6, false);
    sketchesToMake({PRO_TK_NO_ERROR, PRO_TK_NO_ERROR}, {sk1, sk2});
  }
  // The installed sweep UDF in udf/add/ and udf/sub/ of the test's folder.
  void installUdfs() const {
    const char* inst = std::getenv("TAVORIN");
    for (const char* folder : {"udf/add", "udf/sub"}) {
      fs::create_directories(root_ + folder);
      fs::copy_file(std::string(inst ? inst : ".") + "/cad/proe/templates/sweep.gph",
                    root_ + folder + "/sweep.gph", fs::copy_options::overwrite_existing);
    }
  }
  // The sweep W of the part built; the message that stopped it, empty when none.
  std::string sweep(ProEPartDataC& data) {
    const m3dFeatGenC node = m3dPartC(data.getThis(), false).getItems().findFeatureByName(mzComStringC("W"));
    try {
      ProE3dSweepBuilderC().execute(reader_, node.getThis(), &data);
    } catch (const build3dErrorC& error) {
      return metaops::utf8(error.message);
    }
    return std::string();
  }
  static vectorC3d<double> normalOf(const ProEPartDataC& data, const char* sketch) {
    return sketchOf(data, sketch).getPlaneMatrix().getRow(2);
  }
  // The second point of the rectangle's second line, (30, 10) of the sketch, in the part.
  static vectorC3d<double> cornerOf(const ProEPartDataC& data, const char* sketch) {
    const m3dSketchC view = sketchOf(data, sketch);
    const vectorC2d<double> corner = m3dLineC(view.getLoop(0).getItemNode(1), false).getSecondPoint();
    return Matrix4X4C::transformPoint(view.getPlaneMatrix(), corner);
  }
  static bool noSeamCalls() { return metaops::firstChild(tkseamScript::calls()) == nullptr; }
  // Whether the journal shows a change of the working directory to the folder (below the test's).
  bool changedTo(const std::string& folder) const {
    const std::string written = root_ + "calls.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(written.c_str()), 0);
    return textOf(written).find("ProDirectoryChange(\\\"" + folder + "\\\") = 0") != std::string::npos;
  }
};

TEST_F(sweepBuilder, AListOfOtherThanTwoSketchesStopsBeforeAnySketchIsTouched) {
  for (const char* names : {"\"S1\"", "\"S1\" \"S2\" \"S1\""}) {
    fresh();
    auto data = partOf("SWEEP", {{"$MAT1", downAt10}, {"$NAMES", names}});
    bothSketchesSolve();
    EXPECT_EQ(sweep(*data), "SweepBuilder: Count Of Sketches Is Not 2.") << names;
    EXPECT_TRUE(noSeamCalls()) << names;
    EXPECT_EQ(normalOf(*data, "S1").z, -1.0) << names;
    EXPECT_EQ(data->features.count(), 0u) << names;
  }
}

TEST_F(sweepBuilder, EachSketchIsTurnedToTheSweepsDirection) {
  using vec = std::vector<double>;
  struct caseS {
    const std::string& first;
    const std::string& second;
    vec firstNormal;  // after the build
    vec secondNormal;
  };
  const vec up{0, 0, 1};
  const vec side{1, 0, 0};
  // The second sketch follows the first one's normal as it is after the first one's reversal; a
  // normal at right angles to the direction stays as it is.
  const std::vector<caseS> cases{{upAt10, upAt40, up, up},     {downAt10, upAt40, up, up},
                                 {upAt10, downAt40, up, up},   {downAt10, downAt40, up, up},
                                 {sideAt10, upAt40, side, up}, {upAt10, sideAt40, up, side}};
  for (const caseS& c : cases) {
    fresh();
    installUdfs();
    auto data = partOf("SWEEP", {{"$MAT1", c.first}, {"$MAT2", c.second}});
    const std::string label = c.first + " / " + c.second;
    // The rectangle's far corner in the part before the build.
    const char* names[2] = {"S1", "S2"};
    vectorC3d<double> before[2];
    for (int k = 0; k < 2; ++k) before[k] = cornerOf(*data, names[k]);
    bothSketchesSolve();
    EXPECT_EQ(sweep(*data), "") << label;
    const vec expected[2] = {c.firstNormal, c.secondNormal};
    for (int k = 0; k < 2; ++k) {
      const vectorC3d<double> normal = normalOf(*data, names[k]);
      EXPECT_EQ(vec({normal.x, normal.y, normal.z}), expected[k]) << label << " " << names[k];
      // A reversed sketch is mirrored in its own plane: its shapes keep their place in the part.
      const vectorC3d<double> after = cornerOf(*data, names[k]);
      EXPECT_EQ(vec({after.x, after.y, after.z}), vec({before[k].x, before[k].y, before[k].z}))
          << label << " " << names[k];
    }
    // Both sketches built on datums of their own: two entries of five.
    EXPECT_EQ(data->features.count(), 10u) << label;
  }
}

TEST_F(sweepBuilder, SolidOpChoosesTheUdfFile) {
  struct caseS {
    const char* solidOp;
    const char* folder;
  };
  for (const caseS& c : {caseS{"0", "udf/add"}, caseS{"1", "udf/sub"}, caseS{"7", "udf/sub"}}) {
    fresh();
    installUdfs();
    auto data = partOf("SWEEP", {{"$SOLIDOP", c.solidOp}});
    bothSketchesSolve();
    EXPECT_EQ(sweep(*data), "") << c.solidOp;
    const std::string other = std::string(c.folder) == "udf/add" ? "udf/sub" : "udf/add";
    EXPECT_TRUE(changedTo(c.folder)) << c.solidOp;
    EXPECT_FALSE(changedTo(other)) << c.solidOp;
    if (std::string(c.solidOp) != "0") continue;
    // The adding sweep's model as saved.
    ASSERT_EQ(ProMdlSave(model_), PRO_TK_NO_ERROR);
    const std::string saved = root_ + "plate.prt.2";
    if (recording())
      fs::copy_file(saved, sketchData + "sweep.prt.expected", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(proetest::sameTrees(saved, sketchData + "sweep.prt.expected"));
  }
}

TEST_F(sweepBuilder, ANameThatNamesNoSketchStopsTheSweep) {
  struct caseS {
    const char* names;
    const char* message;
  };
  // No feature of that name; a feature that is no sketch (the sweep itself).
  for (const caseS& c : {caseS{"\"S1\" \"NOPE\"", "SweepBuilder: Couldn't Find Sketch: NOPE"},
                         caseS{"\"W\" \"S2\"", "SweepBuilder: Couldn't Find Sketch: W"}}) {
    fresh();
    auto data = partOf("SWEEP", {{"$MAT1", downAt10}, {"$NAMES", c.names}});
    bothSketchesSolve();
    EXPECT_EQ(sweep(*data), c.message);
    EXPECT_TRUE(noSeamCalls()) << c.names;
    EXPECT_EQ(normalOf(*data, "S1").z, -1.0) << c.names;
    EXPECT_EQ(data->features.count(), 0u) << c.names;
  }
}

TEST_F(sweepBuilder, AFailingSketchOrSolidStopsTheSweep) {
  // No datum plane answered: the first sketch cannot be built.
  auto data = partOf("SWEEP");
  installUdfs();
  EXPECT_EQ(sweep(*data), "SweepBuilder: Couldn't Create Sweep Sketch Feature");
  ASSERT_EQ(global_.messages.count(), 1u);
  EXPECT_EQ(metaops::utf8(global_.messages[0]), "Error: SketchBuilder: Unable to Create Z-Plane Feature");

  // Both sketches built, the UDF file missing: the sketches stay built and registered.
  fresh();
  fs::remove_all(root_ + "udf");
  data = partOf("SWEEP");
  bothSketchesSolve();
  EXPECT_EQ(sweep(*data), "SweepBuilder: Couldn't Create Sweep Feature");
  EXPECT_NE(data->findBuiltFeature(mzComStringC("S1")), nullptr);
  EXPECT_NE(data->findBuiltFeature(mzComStringC("S2")), nullptr);
}

TEST_F(sketchBuilder, TheSketchNodeBuildsNothing) {
  auto data = partOf("DEFAULTS");
  const metaObjectC before = copyTree(data->getThis());
  ProE3dSketchBuilderC builder;
  EXPECT_EQ(metaops::utf8(builder.getName()), "SKETCH");
  builder.execute(reader_, sketchOf(*data, "S").getThis(), data.get());
  EXPECT_TRUE(sameTree(data->getThis(), before.getThis()));
  EXPECT_EQ(metaops::firstChild(tkseamScript::calls()), nullptr);
  EXPECT_EQ(data->features.count(), 0u);
}

}  // namespace
