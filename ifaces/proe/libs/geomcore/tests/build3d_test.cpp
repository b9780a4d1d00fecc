// The generator's 3D build entry against the simulated host in process and the Pro/TOOLKIT
// stand-in: per case the result, what the test handlers saw, the host's journal and the stand-in's
// journal (build3d.psx) and the flushed log (data/log/), with the driver's own table and with test
// handlers in its rows.
#include "proe/build3d.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "tkproeLogSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

using namespace proegeomtest;
using namespace tkproetest;

constexpr char kPart[] = "PART";
constexpr char kWidget[] = "WIDGET";

// The part handler of the tests: records its node and adds a message of its own.
class notingPartC : public ProE3dBuilderC {
 public:
  notingPartC() : ProE3dBuilderC(mzComStringC(kPart)) {}
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override {
    records().add(getName(), reader, node, data);
    (void)globalDataOf(reader).LogError(mzComStringC("part noted"));
  }
};

// The assembly handler of the tests: stops the build with the builders' exception, or another one.
template <bool BuildError>
class stoppingAssemblyC : public ProE3dBuilderC {
 public:
  stoppingAssemblyC() : ProE3dBuilderC(mzComStringC("ASSEMBLY")) {}
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override {
    records().add(getName(), reader, node, data);
    if constexpr (BuildError) throw build3dErrorC(mzComStringC("AssemblyBuilder: Stop in DocBeforeCreate"));
    throw std::runtime_error("assembly lost");
  }
};

// The driver's table with test handlers in the PART and ASSEMBLY rows and a recorder of a class
// the driver does not know in the FOEFEAT row.
ProE3dHandlerTableT testHandlers(ProE3dHandlerFactoryF assembly) {
  ProE3dHandlerTableT table = ProE3dHandlers();
  table[0] = make<notingPartC>;
  table[1] = assembly;
  table[8] = make<recorderT<kWidget>>;
  return table;
}

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolder, "build3d.psx");
  return f;
}

struct caseS {
  const char* name;                // the case of build3d.psx
  const char* script;              // the host's script
  const char* log;                 // the expected log in data/log/
  ProE3dHandlerFactoryF assembly;  // the ASSEMBLY row of the test table; null: the driver's table
  int32_t result;
  bool tracing = false;
};

void PrintTo(const caseS& c, std::ostream* out) { *out << c.name; }

const caseS cases[] = {
    // no handler for the root's class: nothing built, both events raised
    {"UNKNOWN_ROOT", "build3dHost.psx", "unknown-root.log", nullptr, 1},
    {"UNKNOWN_ROOT", "build3dHost.psx", "unknown-root-traced.log", nullptr, 1, true},
    {"NULL_ROOT", "build3dHost.psx", "null-root.log", nullptr, 0},
    {"SETUP_REFUSED", "build3dSetupRefused.psx", "setup-refused.log", nullptr, 0},
    {"BEFORE_REFUSED", "build3dEventsRefused.psx", "before-refused.log", nullptr, 0},
    // an empty AppBeforeCreate calls nothing; AppAfterCreate refused
    {"EMPTY_BEFORE", "build3dEventsRefused.psx", "empty-before.log", nullptr, 0},
    {"ASSEMBLY_STOPS", "build3dHost.psx", "assembly-stops.log", make<stoppingAssemblyC<true>>, 0},
    {"ASSEMBLY_STOPS", "build3dHost.psx", "assembly-stops-traced.log", make<stoppingAssemblyC<true>>, 0,
     true},
    {"ASSEMBLY_FAILS", "build3dHost.psx", "assembly-fails.log", make<stoppingAssemblyC<false>>, 0},
    // a builder's stop ends the build: a foreign feature without a file name
    {"BUILDER_STOPS", "build3dHost.psx", "builder-stops.log", nullptr, 0},
};

class build3dTest : public ::testing::TestWithParam<caseS> {
 protected:
  void SetUp() override {
    quilProeControl()->reset();
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    quilProeControl()->reset();
  }
  // The stand-in's journal as a tree.
  metaObjectC toolkitJournal() {
    const std::string path =
        testing::TempDir() + "/proegeomcore_journal_" + std::to_string(getpid()) + ".psx";
    EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
    metaObjectC tree = readTree(path);
    std::remove(path.c_str());
    return tree;
  }
  zentrovaHostC host_;
};

TEST_P(build3dTest, GivesItsResultRecordsJournalsAndLog) {
  const caseS& c = GetParam();
  ASSERT_TRUE(host_.startSimulation(std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/" + c.script));
  ProEGlobalDataC globalData;
  globalData.appName = mzComStringC("proeiface");
  records().reset(nullptr, &globalData);
  // The documents of a case are the children of its IN element: the first is the root, the
  // others its following siblings.
  const metaObjectC documents = copyTree(fixture().part(c.name, "IN"));
  const metaTreePtrT root = metaops::firstChild(documents.getThis());
  int32_t result = -1;
  std::vector<entryS> entries = logOf(c.tracing, [&] {
    result = c.assembly ? createFromM3dObject(root, globalData, testHandlers(c.assembly))
                        : createFromM3dObject(root, globalData);
  });
  // Traced, the entry's own entries: those of the layers below depend on what the process ran
  // before.
  if (c.tracing) std::erase_if(entries, [](const entryS& e) { return e.place.file != "build3d.cpp"; });
  const std::vector<std::string> log = normalised(entries);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(joined(log), joined(expectedLog(c.log, dataFolder + "/log/")));
  EXPECT_TRUE(sameTree(records().tree.getThis(), fixture().part(c.name, "RECORD")));
  const metaObjectC hostJournal(host_.simulation()->journalTree(), true);
  EXPECT_TRUE(sameTree(hostJournal.getThis(), fixture().part(c.name, "HOST")));
  EXPECT_TRUE(sameTree(toolkitJournal().getThis(), fixture().part("TOOLKIT", "NONE")))
      << "the entry and the child-list builders make no toolkit call";
}

INSTANTIATE_TEST_SUITE_P(cases, build3dTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<caseS>& info) {
                           return std::string(info.param.name) + (info.param.tracing ? "_traced" : "");
                         });

TEST(ProEGlobalDataC, MessagesKeepTheirOrderAndAFlushWritesThemEveryTime) {
  ProEGlobalDataC globalData;
  const std::vector<std::string> log = normalised(logOf(false, [&] {
    EXPECT_EQ(globalData.LogError(mzComStringC("first")), 1);
    EXPECT_EQ(globalData.LogFatalError(mzComStringC("second")), 1);
    EXPECT_EQ(globalData.FlushLog(), 1);
    EXPECT_EQ(globalData.FlushLog(), 1);
  }));
  EXPECT_EQ(joined(log), joined(expectedLog("flush-twice.log", dataFolder + "/log/")));
  ASSERT_EQ(globalData.messages.count(), 2u);
  EXPECT_EQ(globalData.messages[0], mzComStringC("Error: first"));
  EXPECT_EQ(globalData.messages[1], mzComStringC("FatalError: second"));
}

// Counts the handlers destroyed.
int destroyed = 0;
constexpr char kCounted[] = "COUNTED";
class countedC : public recorderT<kCounted> {
 public:
  ~countedC() override { ++destroyed; }
};

TEST(ProEReaderC, HoldsOneFreshHandlerPerRowAndDeletesEachOnce) {
  ProE3dHandlerTableT table{};
  table[2] = make<countedC>;
  table[7] = make<countedC>;
  destroyed = 0;
  {
    const ProEReaderC reader(table);
    EXPECT_NE(reader.findCommand(mzComStringC(kCounted)), nullptr);
    EXPECT_EQ(reader.getUserData(), nullptr);
  }
  EXPECT_EQ(destroyed, 2) << "each of the two rows' handlers is deleted once";

  // The driver's table serves its fifteen node classes.
  const ProEReaderC reader;
  for (const char* name :
       {"PART", "ASSEMBLY", "PLANE", "SKETCH", "BASE", "CUT", "FEATPATTERN", "SWEEP", "FOEFEAT", "DRILLING",
        "HISTORY", "ITEMS", "ANNOTATIONSETFACE", "ANNOTATIONSETTHREAD", "CONNECT"}) {
    const metaComC* handler = reader.findCommand(mzComStringC(name));
    ASSERT_NE(handler, nullptr) << name;
    EXPECT_EQ(handler->getName(), mzComStringC(name));
  }
}

}  // namespace
