// The item containers, drillings and hole features through the 3D driver against the Solid Edge
// stand-in and the simulated host: each case of build3ditems.psx runs the driver over its part
// (IN) in a folder of its own, with recorders in the rows of sketches, bases and cuts and a fixed
// processor clock; the run's error text (ERROR, "" for success), the saved document (SAVED), the
// status texts (STATUS), the handlers' log (LOG), what the recorders saw (RECORD) and the Solid
// Edge journal of the hole's objects (SOLIDEDGE) are compared with the case's trees. The thread
// written by name is compared with the thread written by id.
#include "solidedge/build3ditems.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seRecorderTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seDocument.h"
#include "solidedge/seHoleFeature.h"
#include "solidedge/segen3d.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "build3ditems.psx");
  return f;
}

constexpr char kSketch[] = "SKETCH";
constexpr char kBase[] = "BASE";
constexpr char kCut[] = "CUT";

seGen3dHandlerTableT recordingHandlers() {
  return recordingTable({{4, makeRecorder<kSketch>}, {13, makeRecorder<kBase>}, {14, makeRecorder<kCut>}});
}

long fixedTicks() { return 4711; }

enum class ruleE { none, fails, answers, answersNothing };

struct itemsCaseS {
  const char* name;  // the case of build3ditems.psx
  ruleE rule;
  const char* ruleClass;
  const char* ruleMember;
  int32_t value;  // the answer of an answering rule
  bool saved;     // the target file is compared with SAVED
};

void PrintTo(const itemsCaseS& c, std::ostream* out) { *out << c.name; }

const itemsCaseS itemsCases[] = {
    // Two drillings about an element no handler builds: a countersink (35) along Z, named, and a
    // counterbore with a countersink angle (36) along X, unnamed.
    {"ITEMS", ruleE::none, nullptr, nullptr, 0, true},
    // A pointed bottom (118) and a flat one (0).
    {"SINK_ANGLES", ruleE::none, nullptr, nullptr, 0, true},
    // One thread annotation in the history, and two (the neutral model builds no set of two).
    {"THREADS", ruleE::none, nullptr, nullptr, 0, true},
    // A conic drilling: the message, its history handed on; one with an empty history.
    {"CONIC", ruleE::none, nullptr, nullptr, 0, true},
    // The profile does not close.
    {"INVALID_PROFILE", ruleE::answers, "Profile", "End", 1, false},
    // The hole's status says it failed.
    {"HOLE_FAILED", ruleE::answers, "Hole", "Status", 1216476311, false},
    // No hole data, no hole.
    {"NO_HOLE_DATA", ruleE::answersNothing, "HoleDataCollection", "Add", 0, false},
    {"NO_HOLE", ruleE::answersNothing, "Holes", "AddFinite", 0, false},
};

const char* const journalFilters[][2] = {
    {"HoleDataCollection", nullptr},
    {"HoleData", nullptr},
    {"ProfileSets", nullptr},
    {"ProfileSet", nullptr},
    {"Profiles", nullptr},
    {"Profile", nullptr},
    {"Holes2d", nullptr},
    {"Holes", nullptr},
    {"Hole", nullptr},
    {"CoordinateSystems", "AddByMatrix"},
    {"CoordinateSystem", "Axis"},
    {"RefPlanes", "AddNormalToCurve"},
    {"RefPlane", "Visible"},
    {"Application", "StatusBar"},
};

class build3dItemsTest : public seCaseFolderTest, public ::testing::WithParamInterface<itemsCaseS> {
 protected:
  void SetUp() override {
    enterCaseFolder("build3ditems", "model part.par");
    previousTicks_ = setProcessorTicks(fixedTicks);
    seStandinTest::SetUp();
  }
  void TearDown() override {
    seCaseFolderTest::TearDown();
    (void)setProcessorTicks(previousTicks_);
  }
  processorTicksF previousTicks_ = nullptr;
};

// The status texts as a list.
std::vector<std::string> statusTexts() {
  std::string buffer(seControl().statusTexts(nullptr, 0) + 1, '\0');
  (void)seControl().statusTexts(buffer.data(), static_cast<int32_t>(buffer.size()));
  std::vector<std::string> texts;
  size_t from = 0;
  for (size_t end; (end = buffer.find('\n', from)) != std::string::npos; from = end + 1)
    texts.push_back(buffer.substr(from, end - from));
  return texts;
}

TEST_P(build3dItemsTest, BuildsTheDrillingsAsTheCaseSays) {
  const itemsCaseS& c = GetParam();
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/gen3dHost.psx"));
  seControl().reset();
  for (const char* const* filter : journalFilters) seControl().addJournalFilter(filter[0], filter[1]);
  if (c.rule == ruleE::answers) seControl().addResultRule(c.ruleClass, c.ruleMember, 0, c.value);
  if (c.rule == ruleE::answersNothing) seControl().addNullResultRule(c.ruleClass, c.ruleMember, 0);
  records = metaObjectC::create(mzComStringC("RECORDS"), true);

  const m3dMessageLogC log;
  ASSERT_TRUE(log.ready());
  runCase(fixture(), c.name, recordingHandlers());

  EXPECT_TRUE(sameTree(records.getThis(), fixture().part(c.name, "RECORD")));
  EXPECT_TRUE(sameTree(journal().getThis(), fixture().part(c.name, "SOLIDEDGE")));
  EXPECT_EQ(statusTexts(), textsOf(childNamed(fixture().caseNode(c.name), "STATUS")));
  EXPECT_EQ(log.messages("build3ditems.cpp"), textsOf(childNamed(fixture().caseNode(c.name), "LOG")));
  if (c.saved) {
    const metaObjectC saved = readTree(dir_ / "out" / "plate.par");
    EXPECT_TRUE(sameTree(saved.getThis(), fixture().part(c.name, "SAVED")));
  }
}

INSTANTIATE_TEST_SUITE_P(cases, build3dItemsTest, ::testing::ValuesIn(itemsCases),
                         [](const ::testing::TestParamInfo<itemsCaseS>& info) { return info.param.name; });

// The thread written by name (setThreadSettings) and by id (fillHoleDataFromThread) into the same
// hole data: the journals name the same members in the same order with the same values.
using seThreadSettingsTest = seStandinTest;

TEST_F(seThreadSettingsTest, ByNameWritesWhatByIdWrites) {
  const metaFixtureC threads(dataFolderInSource, "holedata.psx");
  for (const char* name : {"METRIC_INCH_BASE", "TRAPEZOID_SHORTER", "WITHIN_LENGTH", "CUT_LENGTH"}) {
    const dispPtrT part = addDocument("SolidEdge.PartDocument");
    const dispPtrT collection = document::holeDataCollection(part.get());
    const dispPtrT data =
        dispatchOf(callById(collection.get(), 90401, DISPATCH_METHOD, {_variant_t(37L), _variant_t(0.0)}));
    const metaObjectC thread = threads.input(name);
    const m3dAnnotationThreadC annotation(thread.getThis(), false);
    seControl().reset();
    fillHoleDataFromThread(annotation, data.get());
    const metaObjectC byId = journal();
    seControl().reset();
    setThreadSettings(annotation, data.get());
    const metaObjectC byName = journal();
    EXPECT_TRUE(sameTree(byName.getThis(), byId.getThis())) << name;
    document::close(part.get());
  }
}

// Every annotation of a set is written, from the first: two annotations write the thread twice.
TEST_F(seThreadSettingsTest, EveryAnnotationOfTheSetIsWrittenInOrder) {
  const metaFixtureC sets(dataFolderInSource, "build3ditems.psx");
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  const dispPtrT data = dispatchOf(callById(document::holeDataCollection(part.get()).get(), 90401,
                                            DISPATCH_METHOD, {_variant_t(33L), _variant_t(0.01)}));
  const metaObjectC set = sets.input("TWO_THREADS");
  setThreadSettingsOfSet(m3dAnnotationSetThreadC(set.getThis(), false), data.get());
  // A view without a set writes nothing.
  setThreadSettingsOfSet(m3dAnnotationSetThreadC(), data.get());
  // Written under the process's own name: the folder's test programs run at the same time.
  const std::string file =
      std::string(QUIL_TEST_BIN_DIR) + "/twothreads." + std::to_string(getpid()) + ".par";
  document::saveAs(part.get(), _bstr_t(file.c_str()));
  const metaObjectC form = readTree(file);
  std::remove(file.c_str());
  EXPECT_TRUE(sameTree(childNamed(form.getThis(), "HOLEDATA"), sets.expected("TWO_THREADS")));
  document::close(part.get());
}

}  // namespace
