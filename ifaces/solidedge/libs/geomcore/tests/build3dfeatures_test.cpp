// The features of a part against the Solid Edge stand-in.
//
// Threads: each case of build3dfeatures.psx holds a neutral part (IN) whose thread annotations are
// tried on extruded cylinders the test makes through the automation interface (one feature record
// each, threads tried after each as the feature handlers do); the journal of the thread step's
// calls (SOLIDEDGE) and the threads each record keeps (RECORD) are compared with the case's trees.
//
// Bodies: the BASE and CUT handlers through the 3D driver over the parts of build3dbodies.psx (see
// build3dBodiesTest), and the traces of the handlers and builders.
#include "solidedge/build3dfeatures.h"
#include "solidedge/build3dpattern.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seCaseFolderTestSupport.h"
#include "seFeatureTraceSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFeatures.h"
#include "solidedge/seHoleFeature.h"
#include "solidedge/seModels.h"
#include "solidedge/seProfiles.h"
#include "solidedge/seSketchProfiles.h"
#include "solidedge/segen3d.h"

namespace {

using namespace selink;

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "build3dfeatures.psx");
  return f;
}

// A cylinder about (x, y) on the XY plane, extruded along Z.
struct cylinderS {
  double x, y, radius, depth;
};

// The cylinder as the part's next extruded protrusion (the first one makes the part's model).
dispPtrT extrudedCylinder(gen3dPartC& part, const cylinderS& c) {
  IDispatch* doc = part.document.get();
  const dispPtrT plane = collection::item(document::refPlanes(doc).get(), 1);
  const dispPtrT profiles = profileSet::profiles(profileSets::add(document::profileSets(doc).get()).get());
  const dispPtrT profile = profiles::add(profiles.get(), plane.get());
  (void)elements2d::addCircle(profile::circles2d(profile.get()).get(), c.x, c.y, c.radius);
  (void)profile::end(profile.get(), 1);
  SAFEARRAY* array = nullptr;
  collectProfiles(profiles.get(), array);
  const featureProfilesS given{1, &array, 1};
  featureExtentS first;
  first.type = 13;
  first.side = 2;
  first.extent = c.depth;
  dispPtrT made;
  if (!part.model) {
    part.model =
        models::addFiniteExtrudedProtrusion(document::models(doc).get(), given, first, featureExtentS());
    made = collection::item(model::extrudedProtrusions(part.model.get()).get(), 1);
  } else {
    made = extrudedFeatures::addFinite(model::extrudedProtrusions(part.model.get()).get(), given, first,
                                       featureExtentS());
  }
  (void)SafeArrayDestroy(array);
  return made;
}

enum class injectE { none, twoParams, unsound, planarFace };

struct threadCaseS {
  const char* name;  // the case of build3dfeatures.psx; its items are the features, in order
  std::vector<cylinderS> cylinders;
  injectE inject;
};

void PrintTo(const threadCaseS& c, std::ostream* out) { *out << c.name; }

const cylinderS kCylinder{0.0, 0.0, 0.005, 0.02};

const threadCaseS threadCases[] = {
    // The thread along the cylinder's side from its bottom to its top: the top edge.
    {"END_EDGE", {kCylinder}, injectE::none},
    // The end point on no edge: the bottom edge of the start point.
    {"START_EDGE", {kCylinder}, injectE::none},
    // The midpoint at the angle 0, on the bound of the face's parameter range.
    {"RANGE_BOUNDARY", {kCylinder}, injectE::none},
    // The midpoint off the cylinder, on a planar face attached after it: its type is read, no more.
    {"PLANAR_FACE", {kCylinder}, injectE::planarFace},
    // The top edge answers two parameters for the end point: the bottom edge of the start point.
    {"TWO_PARAMETERS", {kCylinder}, injectE::twoParams},
    // The thread's status is not sound: deleted again, not kept.
    {"UNSOUND", {kCylinder}, injectE::unsound},
    // A part without thread annotations: no hole data.
    {"NO_ANNOTATIONS", {kCylinder}, injectE::none},
    // A part without features: nothing, not even hole data.
    {"NO_FEATURES", {}, injectE::none},
    // Two annotations over two cylinders: each tried after each feature, each landing on its own.
    {"TWO_BY_TWO", {kCylinder, {0.02, 0.0, 0.003, 0.01}}, injectE::none},
};

const char* const journalFilters[][2] = {
    {"HoleDataCollection", nullptr},
    {"HoleData", "ThreadDescription"},
    {"ExtrudedProtrusion", "Faces"},
    {"ExtrudedProtrusion", "Edges"},
    {"Faces", nullptr},
    {"Face", nullptr},
    {"Edges", nullptr},
    {"Edge", nullptr},
    {"CylinderGeometry", nullptr},
    {"PlaneGeometry", nullptr},
    {"CurveGeometry", nullptr},
    {"Model", "Threads"},
    {"Threads", nullptr},
    {"Thread", nullptr},
    {"ThreadData", nullptr},
};

void inject(injectE what) {
  switch (what) {
    case injectE::none:
      break;
    case injectE::twoParams: {
      // The second parameter query, the top edge's for the end point.
      const double two[] = {0.0, 1.0};
      seControl().addOutRule("Edge", "GetParamAtPoint", 2, 2, two, 2);
      break;
    }
    case injectE::unsound:
      seControl().addResultRule("Thread", "Status", 0, 1216476311);
      break;
    case injectE::planarFace: {
      // The plane x = 0.01, its frame's X along Y and Y along Z.
      const double face[] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0.01, 0, 0, 1, -1, -1, 1, 1};
      ASSERT_EQ(seControl().attachFace("doc1.models.1.extrudedProtrusions.1", face, 20), 0);
      break;
    }
  }
}

// RECORDS( FEATURE( EXTRA(n) ) ... ): the threads each feature record keeps.
metaObjectC threadRecords(const gen3dPartC& part) {
  metaObjectC records = metaObjectC::create(mzComStringC("RECORDS"), true);
  for (uint32_t k = 0; k < part.features.count(); ++k) {
    const metaObjectC feature(records.addAttr(mzComStringC("FEATURE")), false);
    metaObjIntC(feature.addAttr(mzComStringC("EXTRA")), false)
        .set(static_cast<int32_t>(part.features[k].extraFeatures.count()));
  }
  return records;
}

class build3dThreadsTest : public seStandinTest, public ::testing::WithParamInterface<threadCaseS> {};

TEST_P(build3dThreadsTest, PutsTheThreadsAsTheCaseSays) {
  const threadCaseS& c = GetParam();
  const dispPtrT doc = addDocument("SolidEdge.PartDocument");
  const metaObjectC neutral = fixture().input(c.name);
  gen3dPartC part(m3dPartC(neutral.getThis(), false), doc.get());
  const m3dPartItemsC items = part.getItems();
  ASSERT_EQ(static_cast<size_t>(items.countItems()), c.cylinders.size());
  seControl().reset();
  for (const char* const* filter : journalFilters) seControl().addJournalFilter(filter[0], filter[1]);
  for (size_t k = 0; k < c.cylinders.size(); ++k) {
    const m3dFeatGenC feature(items.getItemNode(static_cast<int32_t>(k)), false);
    const dispPtrT made = extrudedCylinder(part, c.cylinders[k]);
    ASSERT_TRUE(made);
    part.appendFeature(feature)->feature = made;
    if (k == 0) inject(c.inject);
    createFeatureThreads(part, feature);
  }
  if (c.cylinders.empty()) createFeatureThreads(part, m3dFeatGenC());

  EXPECT_TRUE(sameTree(journal().getThis(), fixture().part(c.name, "SOLIDEDGE")));
  EXPECT_TRUE(sameTree(threadRecords(part).getThis(), fixture().part(c.name, "RECORD")));
  document::close(doc.get());
}

INSTANTIATE_TEST_SUITE_P(cases, build3dThreadsTest, ::testing::ValuesIn(threadCases),
                         [](const ::testing::TestParamInfo<threadCaseS>& info) { return info.param.name; });

// One thread answers 1 when it is made and kept, 0 when its status is not sound, and 0 without a
// feature to put it on.
using build3dThreadAnswerTest = seStandinTest;

TEST_F(build3dThreadAnswerTest, AnswersWhetherTheThreadWasKept) {
  const metaObjectC neutral = fixture().input("END_EDGE");
  const m3dAnnotationThreadC thread(
      metaops::firstChild(metaops::firstChild(childNamed(neutral.getThis(), "ANNOTATIONSETS"))), false);
  ASSERT_TRUE(m3dAnnotationThreadC::isValidClass(thread));
  const dispPtrT doc = addDocument("SolidEdge.PartDocument");
  gen3dPartC part(m3dPartC(neutral.getThis(), false), doc.get());
  EXPECT_EQ(createThreadOnFeature(part, thread), 0);
  part.appendFeature(m3dFeatGenC(part.getItems().getItemNode(0), false))->feature =
      extrudedCylinder(part, kCylinder);
  EXPECT_EQ(createThreadOnFeature(part, thread), 1);
  seControl().addResultRule("Thread", "Status", 0, 1216476311);
  EXPECT_EQ(createThreadOnFeature(part, thread), 0);
  EXPECT_EQ(part.lastFeature()->extraFeatures.count(), 1u);
  document::close(doc.get());
}

// Body features: each case of build3dbodies.psx runs the driver over its part (IN) in a folder of
// its own, each part expression referring to the first PARAM value of the item TARGETS names at
// its place, with the result rule of the case; the run's error text (ERROR), the journal of the
// feature adds (the arguments as sent), dimensions, variables and threads (SOLIDEDGE), of the saved
// document the models, variables, hole data and adjustable variables (SAVED), and the part
// expressions after the run (NEUTRAL, where the case has it) are compared with the case's trees.
const metaFixtureC& bodies() {
  static const metaFixtureC f(dataFolderInSource, "build3dbodies.psx");
  return f;
}

constexpr int32_t kUnsound = 1216476311;

struct bodyCaseS {
  const char* name;          // the case of build3dbodies.psx
  const char* templateFile;  // copied beside the run
  const char* ruleClass;     // the call-th call of the member answers value; null for none
  const char* ruleMember;
  int32_t call;
  int32_t value;
};

void PrintTo(const bodyCaseS& c, std::ostream* out) { *out << c.name; }

constexpr const char* kTemplate = "features part.par";

const bodyCaseS bodyCases[] = {
    {"EXTRUDE_KINDS", kTemplate, nullptr, nullptr, 0, 0},
    {"EXTRUDE_REVERSED", kTemplate, nullptr, nullptr, 0, 0},
    {"DRAFTS", kTemplate, nullptr, nullptr, 0, 0},
    {"FIRST_CUT", kTemplate, nullptr, nullptr, 0, 0},
    {"CUTOUT_SIDES", kTemplate, nullptr, nullptr, 0, 0},
    {"CUTOUT_UNSOUND", kTemplate, "ExtrudedCutout", "Status", 0, kUnsound},
    {"UNKNOWN_SKETCH", kTemplate, nullptr, nullptr, 0, 0},
    {"THREAD_ONE", kTemplate, nullptr, nullptr, 0, 0},
    // The second model's protrusions count none.
    {"EMPTY_FIRST", kTemplate, "ExtrudedProtrusions", "Count", 2, 0},
    {"REVOLVE_KINDS", kTemplate, nullptr, nullptr, 0, 0},
    {"REVOLVE_REVERSED", kTemplate, nullptr, nullptr, 0, 0},
    // The first feature's status is sound, the second's not.
    {"REVOLVE_UNSOUND", kTemplate, "RevolvedProtrusion", "Status", 2, kUnsound},
    {"EXPR_BINDS", kTemplate, nullptr, nullptr, 0, 0},
    {"EXPR_COMPUTED", kTemplate, nullptr, nullptr, 0, 0},
    {"EXPR_EXISTING", "variables part.par", nullptr, nullptr, 0, 0},
    {"EXPR_NO_DRIVING", kTemplate, nullptr, nullptr, 0, 0},
    {"EXPR_NO_PARTEXPR", kTemplate, nullptr, nullptr, 0, 0},
    {"EXPR_OFF", kTemplate, nullptr, nullptr, 0, 0},
};

const char* const bodyJournalFilters[][2] = {
    {"Models", nullptr},
    {"Model", "ExtrudedProtrusions"},
    {"Model", "ExtrudedCutouts"},
    {"Model", "RevolvedProtrusions"},
    {"Model", "RevolvedCutouts"},
    {"Model", "Threads"},
    {"ExtrudedProtrusions", nullptr},
    {"ExtrudedCutouts", nullptr},
    {"RevolvedProtrusions", nullptr},
    {"RevolvedCutouts", nullptr},
    {"ExtrudedProtrusion", "Status"},
    {"ExtrudedProtrusion", "GetDimensions"},
    {"ExtrudedCutout", "Status"},
    {"ExtrudedCutout", "GetDimensions"},
    {"RevolvedProtrusion", "Status"},
    {"RevolvedProtrusion", "GetDimensions"},
    {"RevolvedCutout", "Status"},
    {"RevolvedCutout", "GetDimensions"},
    {"Variables", nullptr},
    {"VariableList", nullptr},
    {"Variable", nullptr},
    {"Dimension", nullptr},
    {"AdjustablePart", nullptr},
    {"HoleDataCollection", nullptr},
    {"Threads", nullptr},
    {"Thread", "Status"},
};

// Each part expression of the part refers to the first PARAM value of the item named at its place
// in targets.
void targetExpressions(metaTreePtrT document, const std::vector<std::string>& targets) {
  const m3dPartC part(document, false);
  const m3dPartExprRefsC refs = part.getPartExpr().getRefs();
  for (size_t k = 0; k < targets.size(); ++k) {
    const m3dFeatGenC item = part.getItems().findFeatureByName(mzComStringC(targets[k].c_str()));
    ASSERT_TRUE(item.isValidObj()) << targets[k];
    refs.getRef(static_cast<int32_t>(k)).getTargetRef().setTarget(item.getFirstParam().getThis());
  }
}

// The children of the saved document the cases compare, in the document's order.
metaObjectC savedParts(metaTreePtrT saved) {
  metaObjectC kept = metaObjectC::create(mzComStringC("SAVED"), true);
  for (const char* name : {"MODELS", "VARIABLES", "HOLEDATA", "ADJUSTABLETYPES", "ADJUSTABLE"}) {
    metaTreePtrT child = childNamed(saved, name);
    if (child) (void)kept.insertAttr(nullptr, nullptr, child, 1);
  }
  return kept;
}

class build3dBodiesTest : public seCaseFolderTest, public ::testing::WithParamInterface<bodyCaseS> {
 protected:
  void SetUp() override {
    enterOwnFolder("build3dbodies", {fromData(GetParam().templateFile)}, false);
    seStandinTest::SetUp();
  }
};

TEST_P(build3dBodiesTest, BuildsTheBodiesAsTheCaseSays) {
  const bodyCaseS& c = GetParam();
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/gen3dHost.psx"));
  seControl().reset();
  for (const char* const* filter : bodyJournalFilters) seControl().addJournalFilter(filter[0], filter[1]);
  if (c.ruleClass) seControl().addResultRule(c.ruleClass, c.ruleMember, c.call, c.value);
  const metaObjectC document = copyTree(bodies().part(c.name, "IN"));
  targetExpressions(document.getThis(), textsOf(childNamed(bodies().caseNode(c.name), "TARGETS")));

  runOver(bodies(), c.name, document.getThis(), seGen3dHandlers());

  EXPECT_TRUE(sameTree(journal().getThis(), bodies().part(c.name, "SOLIDEDGE")));
  if (textsOf(childNamed(bodies().caseNode(c.name), "ERROR")).at(0).empty()) {
    const metaObjectC saved = readTree(dir_ / "out" / "plate.par");
    EXPECT_TRUE(sameTree(savedParts(saved.getThis()).getThis(), bodies().part(c.name, "SAVED")));
  }
  if (childNamed(bodies().caseNode(c.name), "NEUTRAL")) {
    EXPECT_TRUE(sameTree(childNamed(document.getThis(), "PARTEXPR"), bodies().part(c.name, "NEUTRAL")));
  }
}

INSTANTIATE_TEST_SUITE_P(cases, build3dBodiesTest, ::testing::ValuesIn(bodyCases),
                         [](const ::testing::TestParamInfo<bodyCaseS>& info) { return info.param.name; });

// The handlers and builders are traced at their own source places; an exception passing through
// is logged at each and thrown on.
struct traceCaseS {
  const char* element;  // BASE or CUT
  const char* type;     // EXTRUDE or ROTATE
  std::vector<std::string> entries;
};

using build3dTraceTest = seStandinTest;

TEST_F(build3dTraceTest, TracesTheHandlersAndBuildersAtTheirPlaces) {
  const std::string base = "libs/geomcore/build3dfeatures:";
  const traceCaseS cases[] = {
      {"BASE",
       "EXTRUDE",
       {"[trace] 0 " + base + "764: execute(reader,node,data)",
        "[trace] 0 " + base + "121: buildExtrudeFeat( extFeat, actPart, isBaseFeature, makeAdjustable)",
        "[trace] 1 " + base + "121: ", "[exception] " + base + "121",
        "[trace] 1 " + base + "764: ", "[exception] " + base + "764"}},
      {"CUT",
       "ROTATE",
       {"[trace] 0 " + base + "797: execute(reader,node,data)",
        "[trace] 0 " + base + "267: buildRotateFeat(rotFeat, actPart, isBaseFeature, makeAdjustable )",
        "[trace] 1 " + base + "267: ", "[exception] " + base + "267",
        "[trace] 1 " + base + "797: ", "[exception] " + base + "797"}},
  };
  const dispPtrT doc = addDocument("SolidEdge.PartDocument");
  for (const traceCaseS& c : cases) {
    const metaObjectC neutral = parseTree(std::string("PART( NAME(\"p\") ITEMS( ") + c.element + "( TYP(" +
                                          c.type + ") USED(\"none\") PARAM(1.0 0.0 0.0) ) ) )");
    gen3dPartC part(m3dPartC(neutral.getThis(), false), doc.get());
    const metaTreePtrT feature = part.getItems().getItemNode(0);
    std::unique_ptr<myMetaComC> handler(std::string(c.element) == "BASE"
                                            ? static_cast<myMetaComC*>(new meta3dComFeatBaseC())
                                            : new meta3dComFeatCutC());
    myMetaReaderC reader;
    const std::string file = ::testing::TempDir() + "/features_trace_" + std::to_string(getpid()) + ".log";
    std::remove(file.c_str());
    const std::vector<std::string> lines = traceEntries(
        file, [&] { EXPECT_THROW(handler->execute(reader, metaops::firstChild(feature), &part), errorC); });
    std::remove(file.c_str());
    EXPECT_EQ(lines, c.entries) << c.element;
  }
  document::close(doc.get());
}

// The pattern handler is traced at its place among the feature builders; without the part under
// construction it throws, logged there.
TEST_F(build3dTraceTest, TracesThePatternHandlerAtItsPlace) {
  const std::string base = "libs/geomcore/build3dfeatures:";
  const metaObjectC neutral = parseTree("FEATPATTERN( NAME(\"p\") FPBASEFEAT( NAME(\"b\") ) )");
  meta3dComPatternC handler;
  myMetaReaderC reader;
  const std::string file = ::testing::TempDir() + "/pattern_trace_" + std::to_string(getpid()) + ".log";
  std::remove(file.c_str());
  const std::vector<std::string> lines = traceEntries(file, [&] {
    EXPECT_THROW(handler.execute(reader, metaops::firstChild(neutral.getThis()), nullptr), _com_error);
  });
  std::remove(file.c_str());
  const std::vector<std::string> expected{"[trace] 0 " + base + "902: execute(reader,node,data)",
                                          "[trace] 1 " + base + "902: ", "[exception] " + base + "902"};
  EXPECT_EQ(lines, expected);
}

}  // namespace
