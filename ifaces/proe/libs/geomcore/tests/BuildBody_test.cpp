// The protrusion and cut builders run through the generator's reader with a part's build data on
// the Pro/TOOLKIT stand-in's body part (data/body/body.prt.1 in a folder of the test's own), the
// scripted seam answering the datum planes, the empty sketch, the section, the extrusions and the
// revolutions by features of the part. The chamfers, drafts, centre axes, threads and layers are
// the toolkit layer's own on the stand-in. Each build is checked as one result tree (the stop
// text, the messages, the registry, the seam's record and the builders' own log entries) and the
// stand-in's journal, both against data/body/<case>.expected and <case>.journal
// (QUIL_RECORD_EXPECTED set writes them, to be read over).

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "proe/ProEPartData.h"
#include "proe/build3d.h"
#include "proe/tkseamScript.h"
#include "proeTestSupport.h"
#include "tkproeLogSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace proegeomtest;

const fs::path templates = fs::path(QUIL_INST_DIR) / "cad/proe/templates";
const std::string bodyData = std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/body/";

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

void putText(const metaObjectC& parent, const char* key, const std::string& text) {
  metaObjStrC(parent.addAttr(mzComStringC(key)), false).set(mzComStringC(text.c_str()));
}
void putInt(const metaObjectC& parent, const char* key, int32_t value) {
  metaObjIntC(parent.addAttr(mzComStringC(key)), false).set(value);
}

// A creation option of the part.
std::string option(const std::string& key, const std::string& value) {
  return "CREAOPTSET( KEY(\"" + key + "\") VAL(\"" + value + "\") )";
}

// The thread annotation on the shaft, 6 down from its cap.
const std::string shaftThread =
    "ANNOTATIONSETS( ANNOTATIONSETTHREAD( ANNOTATIONTHREAD( DESIGNUNITBASE(1.0) ANNOTATIONTHREADSPEC( "
    "ANNOTATIONCYLTHREADSPEC( THLEN(6.0) THDIA(6.0) THFEATDIA(6.0) THDIR(0) THDESC(\"M6\") "
    "ANNOTHAXISPNT(50.0 10.0 20.0) ANNOTHAXISDIR(0.0 0.0 -1.0) ANNOFTDIASTARTPNT(53.0 10.0 20.0) ) ) ) ) )";

class bodyBuilders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '_' : c;
    root_ = (fs::path(testing::TempDir()) / ("body_" + name + "-" + std::to_string(getpid()))).string();
    fs::remove_all(root_);
    fs::create_directories(root_ + "/udf");
    fs::copy_file(templates / "thread.gph", root_ + "/udf/thread.gph");
    ASSERT_EQ(setenv("QUIL_BODY_ROOT", root_.c_str(), 1), 0);
  }
  void TearDown() override {
    partData_.reset();
    tkseamScript::reset();
    quilProeControl()->reset();
    unsetenv("QUIL_BODY_ROOT");
    fs::remove_all(root_);
  }

  // A new session with the body part retrieved, an empty seam, no messages, and the part of the
  // case with its options and body feature.
  void fresh(const std::string& options, const std::string& body) {
    partData_.reset();
    tkseamScript::reset();
    quilProeControl()->reset();
    quilProeControl()->setRoot((root_ + "/").c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
    fs::copy_file(bodyData + "body.prt.1", root_ + "/body.prt.1", fs::copy_options::overwrite_existing);
    model_ = nullptr;
    ASSERT_EQ(ProMdlRetrieve(u"body", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
    global_.messages.removeAll();
    reader_.setUserData(&global_);
    std::string text = textOf(bodyData + "bodies.psx");
    replaceAll(text, "$OPTIONS", options);
    replaceAll(text, "$BODY", body);
    part_ = metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
    ASSERT_TRUE(part_.isValidObj());
    partData_ = std::make_unique<ProEPartDataC>(m3dPartC(part_.getThis(), false));
    partData_->handle = model_;
  }

  ProFeature feature(const char16_t* name) const {
    ProFeature found{};
    EXPECT_EQ(ProUtilFindFeatureByName(model_, name, &found), PRO_TK_NO_ERROR);
    return found;
  }
  ProSurface face(int id) const {
    ProSurface found = nullptr;
    EXPECT_EQ(ProSurfaceInit(model_, id, &found), PRO_TK_NO_ERROR) << id;
    return found;
  }

  // The sketch's datums and its section: the planes ZP1, YP1 and XP1 made, an empty sketch made in
  // the stand-in that solves.
  void sketchToMake() {
    const struct {
      const char16_t* plane;
      int surface;
    } planes[] = {{u"ZP1", 37}, {u"YP1", 35}, {u"XP1", 33}};
    for (const auto& p : planes) {
      tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(p.plane));
      tkseamScript::answerHandle("GetPlaneFromFeature", PRO_TK_NO_ERROR, face(p.surface));
    }
    ProFeature sketch{};
    ASSERT_EQ(quilProeControl()->addFeature(model_, 949, &sketch), PRO_TK_NO_ERROR);
    tkseamScript::answer("CreateEmptySketchOnPlane", PRO_TK_NO_ERROR, sketch);
    for (const char* step : {"SketchSectionC::BeginInit", "SketchSectionC::SetReferences",
                             "SketchSectionC::addCoord", "SketchSectionC::EndInit"})
      tkseamScript::answer(step, PRO_TK_NO_ERROR);
  }

  // The body node of the part by its NAME.
  metaTreePtrT bodyNode(const char* name) const {
    return m3dPartC(part_.getThis(), false).getItems().findFeatureByName(mzComStringC(name)).getThis();
  }

  // The part's expressions "L1*3" (referring to the sketch's matrix) and expr (referring to the
  // named body's first PARAM value).
  void expressions(const char* body, const char* expr) const {
    const metaObjectC made = metaObjectC::createFromString(
        mzComStringC(
            (std::string("PARTEXPR( PARTEXPRREFS( PARTEXPRREF( MOREF EXPR(\"L1*3\") ) PARTEXPRREF( MOREF "
                         "EXPR(\"") +
             expr + "\") ) ) )")
                .c_str()),
        true, 0);
    ASSERT_TRUE(made.isValidObj());
    const metaTreePtrT added = part_.appendAttr(made.getThis(), 1);
    const m3dPartExprRefsC refs = m3dPartExprC(added, false).getRefs();
    refs.getRef(0).getTargetRef().setTarget(m3dSketchC(bodyNode("S"), false).findAttr(mzComStringC("MAT")));
    refs.getRef(1).getTargetRef().setTarget(m3dFeatGenC(bodyNode(body), false).getFirstParam().getThis());
  }

  // Runs the body through the reader; the stop text ("" when none) and the builders' own log.
  std::string build(const char* name, std::vector<std::string>& log) {
    std::string stopped;
    std::vector<tkproetest::entryS> own;
    for (const tkproetest::entryS& entry : tkproetest::logOf(true, [&] {
           try {
             reader_.exeNode(bodyNode(name), partData_.get(), 0);
           } catch (const build3dErrorC& error) {
             stopped = metaops::utf8(error.message);
           }
         }))
      if (entry.place.file == "BuildBase.cpp" || entry.place.file == "BuildCut.cpp") own.push_back(entry);
    log = tkproetest::normalised(own);
    return stopped;
  }

  // The call texts of the log that begin with the prefix, each with the status logged after it.
  static std::vector<std::string> calls(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (size_t k = 0; k < log.size(); ++k) {
      const size_t at = log[k].find(prefix);
      if (at == std::string::npos) continue;
      const std::string next = k + 1 < log.size() ? log[k + 1] : std::string();
      out.push_back(log[k].substr(at) + " -> " + next.substr(next.rfind(' ') + 1));
    }
    return out;
  }
  static bool logged(const std::vector<std::string>& log, const std::string& text) {
    for (const std::string& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // The number at the element path of the feature's tree (NaN when there is none).
  static double valueAt(const ProFeature& feature, const std::vector<ProElemId>& ids) {
    std::vector<ProElempathItem> items;
    for (const ProElemId id : ids) items.push_back({PRO_ELEM_PATH_ITEM_TYPE_ID, id});
    ProElempath path = nullptr;
    ProElempathAlloc(&path);
    ProElempathDataSet(path, items.data(), static_cast<int>(items.size()));
    ProValue value = nullptr;
    ProValueData data{};
    const bool found = ProFeatureElemValueGet(&feature, path, &value) == PRO_TK_NO_ERROR &&
                       ProValueDataGet(value, &data) == PRO_TK_NO_ERROR && data.type == PRO_VALUE_TYPE_DOUBLE;
    ProElempathFree(&path);
    return found ? data.v.d : std::nan("");
  }
  // RESULT( STOP MESSAGES REGISTRY DRAFTS SEAMCALLS LOG ): what a build left; DRAFTS holds the
  // draft angle of each registered draft and the first leg of each registered chamfer.
  metaObjectC result(const std::string& stopped, const std::vector<std::string>& log) const {
    metaObjectC out = metaObjectC::create(mzComStringC("RESULT"), true);
    putText(out, "STOP", stopped);
    const metaObjectC list(out.addAttr(mzComStringC("MESSAGES")), false);
    for (const std::string& message : messageTexts(global_)) putText(list, "MESSAGE", message);
    putRegistry(out, *partData_);
    const metaObjectC drafts(out.addAttr(mzComStringC("DRAFTS")), false);
    for (uint32_t k = 0; k < partData_->features.count(); ++k) {
      const ProFeature& made = partData_->features[k].feature.proFeature;
      const int type = featureTypeOf(made);
      if (type != 914 && type != 927) continue;
      const metaObjectC entry(drafts.addAttr(mzComStringC(type == 927 ? "DRAFT" : "CHAMFER")), false);
      putInt(entry, "ID", made.id);
      metaObjDoubleC(entry.addAttr(mzComStringC("VALUE")), false)
          .set(type == 927 ? valueAt(made, {2164, 2168})
                           : valueAt(made, {2101, 2102, 2123, 2122, 2106, 2109}));
    }
    (void)out.appendAttr(metaObjectC(tkseamScript::calls(), false).dup(1, 0));
    const metaObjectC lines(out.addAttr(mzComStringC("LOG")), false);
    for (const std::string& line : log) putText(lines, "LINE", line);
    return out;
  }
  // The result equals data/body/<name>.expected (doubles within 1e-9) and the stand-in's journal
  // data/body/<name>.journal.
  ::testing::AssertionResult leftAs(const std::string& stopped, const std::vector<std::string>& log,
                                    const std::string& name) const {
    const std::string written = root_ + "/result.psx";
    if (result(stopped, log).saveToFile(mzComStringC(written.c_str()), 1, 1) != 1)
      return ::testing::AssertionFailure() << "the result cannot be written";
    const std::string journal = root_ + "/calls.journal";
    if (quilProeControl()->writeJournal(journal.c_str()) != 0)
      return ::testing::AssertionFailure() << "the journal cannot be written";
    if (recording()) {
      fs::copy_file(written, bodyData + name + ".expected", fs::copy_options::overwrite_existing);
      fs::copy_file(journal, bodyData + name + ".journal", fs::copy_options::overwrite_existing);
    }
    const metaObjectC expected = readTree(bodyData + name + ".expected");
    if (!expected.isValidObj()) return ::testing::AssertionFailure() << "no " << name << ".expected";
    const ::testing::AssertionResult same =
        sameTreeWithin(result(stopped, log).getThis(), expected.getThis(), 1e-9);
    if (!same) return same;
    return proetest::sameTrees(journal, bodyData + name + ".journal");
  }

  std::string root_;
  ProMdl model_ = nullptr;
  metaObjectC part_;
  std::unique_ptr<ProEPartDataC> partData_;
  ProEGlobalDataC global_;
  ProEReaderC reader_;
};

const char* const extrudeAnswer = "CreateExtrudeFeature";

}  // namespace

namespace {

// One build of a table: the part's options and body, what the seam and the stand-in are to do, the
// stop text expected ("" for none) and the draft step's calls in order, each with its status.
struct bodyCaseS {
  const char* name;
  std::string options;
  std::string body;
  std::function<void()> arrange;
  std::string stop;
  std::vector<std::string> draftCalls;
};

std::string extrusion(const char* element, const char* name, const std::string& param,
                      const std::string& more) {
  return std::string(element) + "( NAME(\"" + name + "\") TYP(EXTRUDE) USED(\"S\") PARAM(" + param + ") " +
         more + " )";
}
std::string revolution(const char* element, const char* name, const char* sketch, const std::string& more) {
  return std::string(element) + "( NAME(\"" + name + "\") TYP(ROTATE) USED(\"" + sketch +
         "\") PARAM(360.0 0.0 0.0) " + more + " )";
}

const std::string chamfer2 =
    "error = CreateChamferFeature2(partData->handle, angle, sketchHead, &resultFeature, &output)";
const std::string draft2 =
    "error = CreateDraftFeature2(partData->handle, plane, angle, sketchHead, &resultFeature, &output)";

TEST_F(bodyBuilders, Protrusions) {
  const auto answer = [this](const char* operation, const char16_t* name) {
    tkseamScript::answer(operation, PRO_TK_NO_ERROR, feature(name));
  };
  const auto block = [&] {
    sketchToMake();
    answer(extrudeAnswer, u"BLOCK");
  };
  const auto shaft = [&] {
    sketchToMake();
    answer("CreateRevolveFeature", u"SHAFT");
  };
  const std::string draft5 = "EXTDFTANGLE(5.0)";
  const std::vector<bodyCaseS> cases{
      // No draft: the extrusion on the sketch's features, the sketch deleted.
      {"base-no-draft", "", extrusion("BASE", "B", "10.0 0.0 0.0", ""), block, "", {}},
      // 5 degrees on side 0: the chamfer with -5 (the block's upper edges); on side 1 with 5 (its
      // lower edges).
      {"base-draft-side0",
       "",
       extrusion("BASE", "B", "10.0 0.0 0.0", draft5),
       block,
       "",
       {chamfer2 + " -> 0"}},
      {"base-draft-side1",
       "",
       extrusion("BASE", "B", "10.0 1.0 0.0", draft5),
       block,
       "",
       {chamfer2 + " -> 0"}},
      // A chamfer left inactive (and deleted): the draft on ZP1, the sketch plane, with -5.
      {"base-chamfer-fails",
       "",
       extrusion("BASE", "B", "10.0 0.0 0.0", draft5),
       [&] {
         block();
         quilProeControl()->setFeatureOutcome(914, 6, 0, 0, 0);
       },
       "",
       {chamfer2 + " -> -1", draft2 + " -> 0"}},
      {"base-sketches-stay",
       option("forcesketchesstay", "1"),
       extrusion("BASE", "B", "10.0 0.0 0.0", ""),
       block,
       "",
       {}},
      // The tolerance form with the two accuracies.
      {"base-accuracy",
       option("adjustaccuracyonfail", "1"),
       extrusion("BASE", "B", "10.0 0.0 0.0", ""),
       [&] {
         sketchToMake();
         answer("CreateExtrudeFeatureTolerance", u"BLOCK");
       },
       "",
       {}},
      // The length's expression: the part's expression that refers to the body's first value.
      {"base-expression",
       "",
       extrusion("BASE", "B", "10.0 0.0 0.0", ""),
       [&] {
         block();
         expressions("B", "L1*2");
       },
       "",
       {}},
      // The sketch's record holds two features only: no chamfer is tried; the extrusion stays.
      {"base-two-children",
       "",
       extrusion("BASE", "B", "10.0 0.0 0.0", draft5),
       [&] {
         block();
         ProEBuiltFeatureC* record = partData_->addBuiltFeature(bodyNode("S"), feature(u"DTM_LOW"));
         record->addChildFeature(feature(u"CS0"));
         record->addChildFeature(feature(u"ZP1"));
       },
       "ProtrusionBuilder: Draft Base Plane Feature Is Not Defined. Feature Name: B",
       {}},
      // A revolution about the sketch's centre axis with its thread on the shaft, a child of its
      // entry.
      {"base-revolve-thread",
       "",
       revolution("BASE", "R", "S", shaftThread),
       [&] {
         shaft();
         answer("CreatePlaneOnCsys", u"DTM_END");
         for (int i = 0; i < 4; ++i) tkseamScript::answer("SetOrCreateParameterValue", PRO_TK_NO_ERROR);
       },
       "",
       {}},
      // The revolution (the shaft, which has an axis) moved to the layer; a layer the part does not
      // have moves nothing.
      {"base-axis-layer", option("tempaxislayer", "AXES"), revolution("BASE", "R", "S", ""), shaft, "", {}},
      {"base-axis-layer-missing",
       option("tempaxislayer", "NOPE"),
       revolution("BASE", "R", "S", ""),
       shaft,
       "",
       {}},
      // The stops, each after what was made before it is registered.
      {"base-no-sketch",
       "",
       extrusion("BASE", "B", "10.0 0.0 0.0", ""),
       [] {},
       "ProtrusionBuilder: Couldn't Create Sketch Feature. Feature Name: B",
       {}},
      {"base-no-extrusion",
       "",
       extrusion("BASE", "B", "10.0 0.0 0.0", ""),
       [&] { sketchToMake(); },
       "ProtrusionBuilder: Couldn't Create Extrude Feature. Feature Name: B",
       {}},
      {"base-no-draft-feature",
       "",
       extrusion("BASE", "B", "10.0 0.0 0.0", draft5),
       [&] {
         block();
         quilProeControl()->setFeatureOutcome(914, 6, 0, 0, 0);
         quilProeControl()->setFeatureOutcome(927, 6, 0, 0, 0);
       },
       "ProtrusionBuilder: Couldn't Create Draft Feature. Feature Name: B",
       {chamfer2 + " -> -1", draft2 + " -> -1"}},
      {"base-no-axis",
       "",
       revolution("BASE", "R", "BARE", ""),
       [&] { sketchToMake(); },
       "ProtrusionBuilder: Couldn't Create Center Axis Feature. Feature Name: R",
       {}},
      {"base-no-revolution",
       "",
       revolution("BASE", "R", "S", ""),
       [&] { sketchToMake(); },
       "ProtrusionBuilder: Couldn't Create Revolve Feature. Feature Name: R",
       {}},
      {"base-sketch-not-deleted",
       "",
       extrusion("BASE", "B", "10.0 0.0 0.0", ""),
       [&] {
         block();
         quilProeControl()->addRule("ProFeatureStatusGet", 0, PRO_TK_GENERAL_ERROR);
       },
       "ProtrusionBuilder: Couldn't Destroy Sketch. Feature Name: B",
       {}},
      // The extrusion made by the toolkit layer's own operation on the sketch (its tree and the
      // sketch's selection in the part).
      {"base-own-extrusion",
       "",
       extrusion("BASE", "B", "10.0 0.0 0.0", ""),
       [&] {
         sketchToMake();
         tkseamScript::passThrough("CreateExtrudeFeature");
       },
       "",
       {}},
  };
  for (const bodyCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(c.options, c.body);
    c.arrange();
    std::vector<std::string> log;
    const std::string stopped = build(c.body.find("\"B\"") != std::string::npos ? "B" : "R", log);
    EXPECT_EQ(stopped, c.stop);
    std::vector<std::string> draftCalls = calls(log, "error = CreateChamferFeature2");
    for (const std::string& call : calls(log, "error = CreateDraftFeature2")) draftCalls.push_back(call);
    EXPECT_EQ(draftCalls, c.draftCalls);
    EXPECT_EQ(logged(log, "TryDeleteSketch"),
              c.options.find("forcesketchesstay") == std::string::npos &&
                  (c.stop.empty() || c.stop.find("Destroy") != std::string::npos));
    EXPECT_TRUE(leftAs(stopped, log, c.name));
  }
}

// With "AdjustAccuracyOnFail" the extrusion goes through the toolkit layer's own retries: the
// control makes it valid only at an accuracy of 0.005 or finer, so the saved part keeps the
// accuracy at which it became valid.
TEST_F(bodyBuilders, ToleranceExtrusionKeepsTheAccuracyAtWhichItBecameValid) {
  fresh(option("adjustaccuracyonfail", "1"), extrusion("BASE", "B", "10.0 0.0 0.0", ""));
  sketchToMake();
  tkseamScript::passThrough("CreateExtrudeFeatureTolerance");
  quilProeControl()->setAccuracyValidity(917, 0.005, 0);
  std::vector<std::string> log;
  EXPECT_EQ(build("B", log), "");
  ProAccuracyType type = 0;
  double value = 0;
  ASSERT_EQ(ProSolidAccuracyGet(model_, &type, &value), PRO_TK_NO_ERROR);
  EXPECT_LE(value, 0.005);
  EXPECT_GT(value, 0.005 * 0.9);
  ASSERT_EQ(ProMdlSave(model_), PRO_TK_NO_ERROR);
  const std::string saved = root_ + "/body.prt.2";
  const std::string expected = bodyData + "base-accuracy-retried.prt.expected";
  if (recording()) fs::copy_file(saved, expected, fs::copy_options::overwrite_existing);
  EXPECT_TRUE(proetest::sameTrees(saved, expected));
}

// The cut's draft operations by their call texts.
const std::string cutDraft =
    "error = CreateDraftFeature2(partData->handle, draftBasePlane, draftAngle, draftDirection, "
    "&extrudeFeatureOut, &draftFeatureOut)";
const std::string cutChamfer =
    "error = CreateChamferFeature(partData->handle, draftAngle, draftDirection, &extrudeFeatureOut, "
    "&draftFeatureOut)";
const std::string cutNegative =
    "error = CreateNegativeChamferFeature(partData->handle, draftAngle, draftDirection, &extrudeFeatureOut, "
    "&draftFeatureOut)";
const std::string cutNegativeTurned =
    "error = CreateNegativeChamferFeature(partData->handle, draftAngle-180, draftDirection, "
    "&extrudeFeatureOut, &draftFeatureOut)";

// The cut's PARAM for the side: kind 0, 1 or 2.
std::string sideParam(int side) {
  return side == 1 ? "5.0 1.0 0.0" : side == 2 ? "5.0 0.0 1.0" : "5.0 0.0 0.0";
}
std::string draftedCut(const std::string& angle, int side) {
  return extrusion("CUT", "C", sideParam(side), "EXTDFTANGLE(" + angle + ")");
}

TEST_F(bodyBuilders, Cuts) {
  const auto answer = [this](const char* operation, const char16_t* name) {
    tkseamScript::answer(operation, PRO_TK_NO_ERROR, feature(name));
  };
  // The extruded cut is the pocket, whose upper edges meet the block's top: chamfers and negative
  // chamfers both find edges on it.
  const auto pocket = [&] {
    sketchToMake();
    answer(extrudeAnswer, u"POCKET");
  };
  // The chamfer fails (its element tree, the second of the build after the sketch's coordinate
  // system's, cannot be made); negative chamfers make theirs element by element.
  const auto pocketWithoutChamfers = [&] {
    pocket();
    quilProeControl()->addRule("ProUtilElemtreeCreate", 2, PRO_TK_GENERAL_ERROR);
  };
  const auto twoChildren = [&] {
    pocket();
    ProEBuiltFeatureC* record = partData_->addBuiltFeature(bodyNode("S"), feature(u"DTM_LOW"));
    record->addChildFeature(feature(u"CS0"));
    record->addChildFeature(feature(u"ZP1"));
  };
  const auto shaft = [&] {
    sketchToMake();
    answer("CreateRevolveFeature", u"SHAFT");
  };
  const std::string cutExtrudeStop =
      "CutProtrusionBuilder: Couldn't Create Cut-Extrude Feature. Feature Name: C";
  const std::vector<bodyCaseS> cases{
      // A = the angle, turned on side 1. |A| <= 30: a draft with A.
      {"cut-20-side0", "", draftedCut("20.0", 0), pocket, "", {cutDraft + " -> 0"}},
      {"cut-20-side1", "", draftedCut("20.0", 1), pocket, "", {cutDraft + " -> 0"}},
      // 30 < A <= 90 on side 0: a chamfer with A, then a negative chamfer with A; A = -45 on side 1:
      // a chamfer only.
      {"cut-45-side0",
       "",
       draftedCut("45.0", 0),
       pocketWithoutChamfers,
       "",
       {cutChamfer + " -> -1", cutNegative + " -> 0"}},
      {"cut-45-side0-chamfer", "", draftedCut("45.0", 0), pocket, "", {cutChamfer + " -> 0"}},
      {"cut-45-side1",
       "",
       draftedCut("45.0", 1),
       pocketWithoutChamfers,
       cutExtrudeStop,
       {cutChamfer + " -> -1"}},
      // A > 90 on side 0: a negative chamfer with A - 180; A = -120 on side 1: a chamfer with -120.
      {"cut-120-side0", "", draftedCut("120.0", 0), pocket, "", {cutNegativeTurned + " -> 0"}},
      {"cut-120-side1", "", draftedCut("120.0", 1), pocket, "", {cutChamfer + " -> 0"}},
      // A < -30: on side 0 a negative chamfer with A; on side 2 a chamfer, then a negative chamfer.
      {"cut-minus45-side0", "", draftedCut("-45.0", 0), pocket, "", {cutNegative + " -> 0"}},
      {"cut-minus45-side2",
       "",
       draftedCut("-45.0", 2),
       pocketWithoutChamfers,
       "",
       {cutChamfer + " -> -1", cutNegative + " -> 0"}},
      // A sketch record of two features: no base plane, whatever the operation would be.
      {"cut-two-children-draft", "", draftedCut("20.0", 0), twoChildren, cutExtrudeStop, {}},
      {"cut-two-children-chamfer", "", draftedCut("45.0", 1), twoChildren, cutExtrudeStop, {}},
      // A revolved cut gets no draft, whatever its angle; its threads and centre axis as a body's.
      {"cut-revolve", "", revolution("CUT", "C", "S", "EXTDFTANGLE(20.0)"), shaft, "", {}},
      // The stops and the messages before them.
      {"cut-no-sketch",
       "",
       draftedCut("0.0", 0),
       [] {},
       "CutProtrusionBuilder: Couldn't Create Sketch Feature. Feature Name: C",
       {}},
      {"cut-no-extrusion", "", draftedCut("0.0", 0), [&] { sketchToMake(); }, cutExtrudeStop, {}},
      {"cut-no-draft",
       "",
       draftedCut("20.0", 0),
       [&] {
         pocket();
         quilProeControl()->setFeatureOutcome(927, 6, 0, 0, 0);
       },
       cutExtrudeStop,
       {cutDraft + " -> -1"}},
      {"cut-no-chamfers",
       "",
       draftedCut("-45.0", 2),
       [&] {
         pocket();
         quilProeControl()->setFeatureOutcome(914, 6, 0, 0, 0);
       },
       cutExtrudeStop,
       {cutChamfer + " -> -1", cutNegative + " -> -1"}},
      {"cut-plane-not-found",
       "",
       draftedCut("20.0", 0),
       [&] {
         pocket();
         quilProeControl()->addRule("ProFeatureInit", 0, PRO_TK_E_NOT_FOUND);
       },
       cutExtrudeStop,
       {}},
      {"cut-no-axis",
       "",
       revolution("CUT", "C", "BARE", ""),
       [&] { sketchToMake(); },
       "CutProtrusionBuilder: Couldn't Create Cut-Revolve Feature. Feature Name: C",
       {}},
      {"cut-no-revolution",
       "",
       revolution("CUT", "C", "S", ""),
       [&] { sketchToMake(); },
       "CutProtrusionBuilder: Couldn't Create Cut-Revolve Feature. Feature Name: C",
       {}},
      {"cut-sketch-not-deleted",
       "",
       draftedCut("0.0", 0),
       [&] {
         pocket();
         quilProeControl()->addRule("ProFeatureStatusGet", 0, PRO_TK_GENERAL_ERROR);
       },
       "ProtrusionBuilder: Couldn't Destroy Sketch. Feature Name: C",
       {}},
      {"cut-sketches-stay", option("forcesketchesstay", "1"), draftedCut("0.0", 0), pocket, "", {}},
      // The tolerance form of the revolution with the two accuracies, and the angle's expression.
      // The revolved cut made by the toolkit layer's own operation about the centre axis made for it
      // (element 3279 of its tree).
      {"cut-own-revolution",
       "",
       revolution("CUT", "C", "S", ""),
       [&] {
         sketchToMake();
         tkseamScript::passThrough("CreateRevolveFeature");
       },
       "",
       {}},
      {"cut-accuracy",
       option("adjustaccuracyonfail", "1"),
       revolution("CUT", "C", "S", ""),
       [&] {
         sketchToMake();
         answer("CreateRevolveFeatureTolerance", u"SHAFT");
         expressions("C", "A1/2");
       },
       "",
       {}},
  };
  for (const bodyCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(c.options, c.body);
    c.arrange();
    std::vector<std::string> log;
    const std::string stopped = build("C", log);
    EXPECT_EQ(stopped, c.stop);
    std::vector<std::string> draftCalls;
    for (const std::string& call : calls(log, "error = Create")) {
      if (call.find("Draft") != std::string::npos || call.find("Chamfer") != std::string::npos)
        draftCalls.push_back(call);
    }
    EXPECT_EQ(draftCalls, c.draftCalls);
    EXPECT_EQ(logged(log, "TryDeleteSketch"),
              c.options.find("forcesketchesstay") == std::string::npos &&
                  (c.stop.empty() || c.stop.find("Destroy") != std::string::npos));
    EXPECT_TRUE(leftAs(stopped, log, c.name));
  }
}

}  // namespace
