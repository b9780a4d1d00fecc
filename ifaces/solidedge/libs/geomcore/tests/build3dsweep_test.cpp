// Sweeps of a part against the Solid Edge stand-in.
//
// Through the driver: each case of build3dsweeps.psx runs the 3D driver over its part (IN) in a
// folder of its own with the case's template (TEMPLATE); the run's error text (ERROR), the journal
// of the profile gathering, the start-point conversions and the feature adds (the arguments as
// sent, SOLIDEDGE) and of the saved document the models (SAVED) are compared with the case's trees.
//
// Records: the handlers of the driver's table over the items of a case's part with a part record
// of the test's own; the feature records made (name, and whether a feature is held) and
// newModelPending afterwards (RECORD). And the handler's trace, and a sketch record without a
// profile collection.
#include "solidedge/build3dsweep.h"
#include "solidedge/segen3d.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seCaseFolderTestSupport.h"
#include "seFeatureTraceSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"

namespace {

using namespace selink;

const metaFixtureC& sweeps() {
  static const metaFixtureC f(dataFolderInSource, "build3dsweeps.psx");
  return f;
}

struct sweepCaseS {
  const char* name;          // the case of build3dsweeps.psx
  const char* templateFile;  // copied beside the run
};

void PrintTo(const sweepCaseS& c, std::ostream* out) { *out << c.name; }

constexpr const char* kTemplate = "features part.par";

const sweepCaseS sweepCases[] = {
    // Two sketches of two and three profiles: one sweep over all five, the part's first feature.
    {"TWO_SKETCHES", kTemplate},
    // The part's first feature, a protrusion of the existing model, a cutout of it.
    {"ROADS", kTemplate},
    // A cutout of the template's model leaves newModelPending set: the next extrusion makes a
    // model of its own.
    {"CUTOUT_KEEPS_PENDING", "model part.par"},
    // A cutout as the part's first feature: there is no model to cut.
    {"FIRST_CUTOUT", kTemplate},
    // A listed name without a sketch record, an empty list and no list: nothing is called.
    {"UNKNOWN_NAME", kTemplate},
    {"EMPTY_LIST", kTemplate},
    {"NO_LIST", kTemplate},
};

const char* const sweepJournalFilters[][2] = {
    {"Models", nullptr},
    {"Model", "SweptProtrusions"},
    {"Model", "SweptCutouts"},
    {"Model", "ExtrudedProtrusions"},
    {"SweptProtrusions", nullptr},
    {"SweptCutouts", nullptr},
    {"ExtrudedProtrusions", nullptr},
    {"ExtrudedProtrusion", "Status"},
    {"Profiles", "Count"},
    {"Profiles", "Item"},
    {"Profile", "ConvertToProfileCoordinates"},
};

// The models of the saved document.
metaObjectC savedModels(metaTreePtrT saved) {
  metaObjectC kept = metaObjectC::create(mzComStringC("SAVED"), true);
  metaTreePtrT models = childNamed(saved, "MODELS");
  if (models) (void)kept.insertAttr(nullptr, nullptr, models, 1);
  return kept;
}

class build3dSweepsTest : public seCaseFolderTest, public ::testing::WithParamInterface<sweepCaseS> {
 protected:
  void SetUp() override {
    enterOwnFolder("build3dsweeps", {fromData(GetParam().templateFile)}, false);
    seStandinTest::SetUp();
  }
};

TEST_P(build3dSweepsTest, BuildsTheSweepsAsTheCaseSays) {
  const sweepCaseS& c = GetParam();
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/gen3dHost.psx"));
  seControl().reset();
  for (const char* const* filter : sweepJournalFilters) seControl().addJournalFilter(filter[0], filter[1]);

  runCase(sweeps(), c.name, seGen3dHandlers());

  EXPECT_TRUE(sameTree(journal().getThis(), sweeps().part(c.name, "SOLIDEDGE")));
  if (textsOf(childNamed(sweeps().caseNode(c.name), "ERROR")).at(0).empty()) {
    const metaObjectC saved = readTree(dir_ / "out" / "plate.par");
    EXPECT_TRUE(sameTree(savedModels(saved.getThis()).getThis(), sweeps().part(c.name, "SAVED")));
  }
}

INSTANTIATE_TEST_SUITE_P(cases, build3dSweepsTest, ::testing::ValuesIn(sweepCases),
                         [](const ::testing::TestParamInfo<sweepCaseS>& info) { return info.param.name; });

// RECORDS( FEATURE( NAME MADE ) ... PENDING ): the part's feature records, MADE(1) for one that
// holds a feature, and newModelPending.
metaObjectC featureRecords(gen3dPartC& part) {
  metaObjectC records = metaObjectC::create(mzComStringC("RECORDS"), true);
  for (uint32_t k = 0; k < part.features.count(); ++k) {
    const metaObjectC feature(records.addAttr(mzComStringC("FEATURE")), false);
    metaObjStrC(feature.addAttr(mzComStringC("NAME")), false)
        .set(part.features[k].getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
    metaObjIntC(feature.addAttr(mzComStringC("MADE")), false).set(part.features[k].feature ? 1 : 0);
  }
  metaObjIntC(records.addAttr(mzComStringC("PENDING")), false).set(part.newModelPending);
  return records;
}

class build3dSweepRecordsTest : public seStandinTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(build3dSweepRecordsTest, RecordsOnlyTheSweepsOfAModelThatExists) {
  const dispPtrT doc = addDocument("SolidEdge.PartDocument");
  const metaObjectC neutral = sweeps().input(GetParam());
  gen3dPartC part(m3dPartC(neutral.getThis(), false), doc.get());
  myMetaReaderC reader;
  for (const seGen3dHandlerFactoryF make : seGen3dHandlers())
    if (make) reader.addCom(make());
  reader.exeNode(part.getItems().getThis(), &part, 0);
  EXPECT_TRUE(sameTree(featureRecords(part).getThis(), sweeps().part(GetParam(), "RECORD")));
  document::close(doc.get());
}

INSTANTIATE_TEST_SUITE_P(cases, build3dSweepRecordsTest, ::testing::Values("TWO_SKETCHES", "ROADS"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return info.param; });

// The handler of a part record's sketch and a sweep item of the case's part (the first of each).
struct handlerRunS {
  explicit handlerRunS(const char* name) : neutral(sweeps().input(name)) {}
  void execute(gen3dPartC& part) {
    const metaTreePtrT sweep = part.getItems().findChild(mzComStringC(m3dFeatSweepC::classKey)).getThis();
    meta3dComFeatSweepC handler;
    myMetaReaderC reader;
    handler.execute(reader, metaops::firstChild(sweep), &part);
  }
  const metaObjectC neutral;
};

// The handler is traced at its source place; an exception passing through is logged there and
// thrown on.
using build3dSweepTraceTest = seStandinTest;

TEST_F(build3dSweepTraceTest, TracesTheHandlerAtItsPlace) {
  const std::string base = "libs/geomcore/build3dfeatures:";
  const dispPtrT doc = addDocument("SolidEdge.PartDocument");
  handlerRunS run("UNKNOWN_NAME");
  gen3dPartC part(m3dPartC(run.neutral.getThis(), false), doc.get());
  const std::string file = ::testing::TempDir() + "/sweep_trace_" + std::to_string(getpid()) + ".log";
  std::remove(file.c_str());
  const std::vector<std::string> lines = traceEntries(file, [&] { EXPECT_THROW(run.execute(part), errorC); });
  std::remove(file.c_str());
  EXPECT_EQ(lines, (std::vector<std::string>{"[trace] 0 " + base + "825: execute(reader,node,data)",
                                             "[trace] 1 " + base + "825: ", "[exception] " + base + "825"}));
  document::close(doc.get());
}

// Listed sketches whose records hold no profile collection: the gathering raises E_POINTER and
// nothing is recorded.
using build3dSweepProfilesTest = seStandinTest;

TEST_F(build3dSweepProfilesTest, ASketchRecordWithoutProfilesRaisesAnInvalidPointer) {
  const dispPtrT doc = addDocument("SolidEdge.PartDocument");
  handlerRunS run("ROADS");
  gen3dPartC part(m3dPartC(run.neutral.getThis(), false), doc.get());
  const m3dPartItemsC items = part.getItems();
  for (int32_t k = 0; k < items.countItems(); ++k) {
    const m3dFeatGenC item(items.getItemNode(k), false);
    if (item.getNodeClassKey() == mzComStringC("SKETCH")) part.appendSketch()->ovrThis(item.getThis(), false);
  }
  ASSERT_EQ(part.sketches.count(), 2u);
  try {
    run.execute(part);
    ADD_FAILURE() << "the sweep was made";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
  EXPECT_EQ(part.features.count(), 0u);
  EXPECT_EQ(part.newModelPending, 1);
  document::close(doc.get());
}

}  // namespace
