// The SolidWorks 3D build driver against the stand-in and the simulated host, both in process:
// builds with recording commands in the table's rows, their records and the host's journal compared
// with the expected trees of buildsw3d.psx; the build context's references in the stand-in's
// ledger; the attachment to the running application; the build from a file and from a text.
#include "solidworks/buildsw3d.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/metaRecorderTestSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "swLinkTestSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

using swlink::errorC;

const std::string dataFolder = std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data";

const metaFixtureC& fixture() {
  static const metaFixtureC f("ifaces/solidworks/libs/geomcore/tests/data", "buildsw3d.psx");
  return f;
}

// The data the test's part command hands the nodes of its part, as the part builder hands its
// wrapper.
int partData = 0;

// DATA(1) when a command was given the build data attached to its reader, DATA(2) when it was given
// the part command's data, DATA(0) otherwise.
struct swDataMarkS {
  static constexpr const char* name = "DATA";
  static int32_t of(metaReaderC& reader, void* data) {
    if (data && data == swReader3dC::buildDataOf(reader)) return 1;
    return data == &partData ? 2 : 0;
  }
};
using recorderC = metaRecorderT<metaComC, swDataMarkS>;

template <const char* Name>
metaComC* makeRecorder() {
  return makeMetaRecorder<metaComC, swDataMarkS, Name>();
}

// Records the part, reports its file as a builder does (its NAME followed by ".sldprt"; an empty
// path for a part without a name) and hands its item list to the reader with its own data.
class partRecorderC : public recorderC {
 public:
  partRecorderC() : recorderC("PART") {}
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    recorderC::execute(reader, content, data);
    const m3dPartC part(content ? metaops::parentOf(content) : nullptr, false);
    const mzComStringC name = part.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
    mzComStringC path;
    if (name.length() > 0) {
      path = name;
      path += ".sldprt";
    }
    (void)swReader3dC::buildDataOf(reader)->context->producedPaths.add(path);
    reader.exeNode(part.getItems().getThis(), &partData, 0);
  }
};

// A drilling that fails the build: with the builders' error, or with another exception.
template <bool BuilderError>
class failingC : public metaComC {
 public:
  failingC() : metaComC(mzComStringC("DRILLING")) {}
  void execute(metaReaderC&, metaTreePtrT, void*) override {
    if (BuilderError) throw errorC(mzComStringC("Bohrung nicht erzeugt"));
    throw std::runtime_error("no memory");
  }
};

template <class Command>
metaComC* make() {
  return new Command();
}

constexpr char kAssembly[] = "ASSEMBLY";
constexpr char kPlane[] = "PLANE";
constexpr char kSketch[] = "SKETCH";
constexpr char kBase[] = "BASE";
constexpr char kCut[] = "CUT";
constexpr char kSweep[] = "SWEEP";
constexpr char kPattern[] = "FEATPATTERN";
constexpr char kConnect[] = "CONNECT";
constexpr char kMates[] = "MATES";
constexpr char kAnnotationSets[] = "ANNOTATIONSETS";
constexpr char kForeign[] = "FOEFEAT";
constexpr char kDrilling[] = "DRILLING";

// The built-in table with recorders in every row but the item list's and the history's, and the
// given command in the drilling's row.
swBuild3dCommandTableT recordingTable(swBuild3dCommandF drilling = makeRecorder<kDrilling>) {
  return withRows(swBuild3dCommands(), {{0, makeRecorder<kAssembly>},
                                        {1, make<partRecorderC>},
                                        {3, makeRecorder<kPlane>},
                                        {4, makeRecorder<kSketch>},
                                        {5, makeRecorder<kBase>},
                                        {6, makeRecorder<kCut>},
                                        {7, makeRecorder<kSweep>},
                                        {8, makeRecorder<kPattern>},
                                        {9, makeRecorder<kConnect>},
                                        {10, makeRecorder<kMates>},
                                        {11, makeRecorder<kAnnotationSets>},
                                        {12, makeRecorder<kForeign>},
                                        {13, drilling}});
}

class swBuild3dTest : public swtest::solidWorksTest {
 protected:
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    swtest::solidWorksTest::TearDown();
  }
  void startHost(const std::string& script) {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(dataFolder + "/" + script));
  }
  ::testing::AssertionResult hostJournalIs(const char* name) {
    const metaObjectC journal(host_.simulation()->journalTree(), true);
    return sameTree(journal.getThis(), fixture().part(name, "HOST"));
  }
  zentrovaHostC host_;
};

struct buildCaseS {
  const char* name;  // the case of buildsw3d.psx
  const char* script;
  swBuild3dCommandF drilling;  // the drilling's row; null: the built-in table without a part command
  int32_t result;              // -1: the error leaves createSWDocument
  const char* text;            // the context's error text, or the text of the error that leaves
  const char* lastPath;        // null: no produced paths
};

const buildCaseS buildCases[] = {
    // lengths in metres at the commands; both events on the document's host object; no paths
    {"MILLIMETRES", "sw3dHost.psx", makeRecorder<kDrilling>, 1, "", nullptr},
    // a table without a part command (the built-in one without its row 2): nothing runs, both
    // events are raised
    {"NO_COMMAND", "sw3dHost.psx", nullptr, 1, "", nullptr},
    // the item list builds the nine feature kinds in order, the history every drilling
    {"ITEMS", "sw3dHost.psx", makeRecorder<kDrilling>, 1, "", "bolt.sldprt"},
    // an empty event setting calls nothing
    {"EMPTY_BEFORE", "sw3dHost.psx", makeRecorder<kDrilling>, 1, "", nullptr},
    {"BEFORE_REFUSES", "sw3dBeforeRefuses.psx", makeRecorder<kDrilling>, -1, "Stop in AppBeforeCreate",
     nullptr},
    // the part's path stays
    {"AFTER_REFUSES", "sw3dAfterRefuses.psx", makeRecorder<kDrilling>, 0, "Stop in AppAfterCreate",
     "bolt.sldprt"},
    {"COMMAND_ERROR", "sw3dHost.psx", make<failingC<true>>, 0, "Bohrung nicht erzeugt", "bolt.sldprt"},
    {"COMMAND_OTHER", "sw3dHost.psx", make<failingC<false>>, 0, "Beim Erzeugen ist ein Fehler aufgetreten.",
     "bolt.sldprt"},
    {"SETUP_REFUSED", "sw3dSetupRefused.psx", makeRecorder<kDrilling>, -1, "setupMetaCreationOptions failed",
     nullptr},
};

void PrintTo(const buildCaseS& c, std::ostream* out) { *out << c.name; }

class swBuild3dRunTest : public swBuild3dTest, public ::testing::WithParamInterface<buildCaseS> {};

TEST_P(swBuild3dRunTest, AnswersWithItsTextRecordsPathsAndHostJournal) {
  const buildCaseS& c = GetParam();
  startHost(c.script);
  creation3dS context(app_.p);
  records = metaObjectC::create(mzComStringC("RECORDS"), true);
  const metaObjectC document = fixture().input(c.name);
  const swBuild3dCommandTableT table =
      c.drilling ? recordingTable(c.drilling) : withRows(swBuild3dCommands(), {{0, nullptr}, {1, nullptr}});
  if (c.result < 0) {
    try {
      (void)createSWDocument(document.getThis(), context, table);
      ADD_FAILURE() << "the error leaves the build";
    } catch (const errorC& error) {
      EXPECT_EQ(error.text(), mzComStringC(c.text));
    }
    EXPECT_EQ(context.errorText, mzComStringC());
  } else {
    EXPECT_EQ(createSWDocument(document.getThis(), context, table), c.result);
    EXPECT_EQ(context.errorText, mzComStringC(c.text));
  }
  EXPECT_TRUE(sameTree(records.getThis(), fixture().part(c.name, "RECORD")));
  EXPECT_TRUE(hostJournalIs(c.name));
  if (c.lastPath) {
    ASSERT_EQ(context.producedPaths.count(), 1u);
    EXPECT_EQ(context.producedPaths[0], mzComStringC(c.lastPath));
  } else {
    EXPECT_EQ(context.producedPaths.count(), 0u);
  }
  EXPECT_EQ(context.application.get(), app_.p);
}

INSTANTIATE_TEST_SUITE_P(builds, swBuild3dRunTest, ::testing::ValuesIn(buildCases),
                         [](const ::testing::TestParamInfo<buildCaseS>& info) { return info.param.name; });

TEST_F(swBuild3dTest, ContextsTakeAndReleaseTheirOwnApplicationReferences) {
  const long before = ledgerCount("app");
  ASSERT_GT(before, 0);
  {
    creation3dS context(app_.p);
    EXPECT_EQ(ledgerCount("app"), before + 1) << "a reference of the context's own";
    ASSERT_TRUE(context.producedPaths.add(mzComStringC("a.sldprt")));
    ASSERT_TRUE(context.producedPaths.add(mzComStringC("b.sldasm")));
    context.errorText = mzComStringC("Stop in AppAfterCreate");
    {
      const creation3dS copy(context);
      EXPECT_EQ(ledgerCount("app"), before + 2);
      EXPECT_EQ(copy.application.get(), app_.p);
      ASSERT_EQ(copy.producedPaths.count(), 2u);
      EXPECT_EQ(copy.producedPaths[1], mzComStringC("b.sldasm"));
      EXPECT_EQ(copy.errorText, context.errorText);
      creation3dS assigned;
      assigned = copy;
      EXPECT_EQ(ledgerCount("app"), before + 3);
      context.producedPaths[0] = mzComStringC("changed.sldprt");
      EXPECT_EQ(copy.producedPaths[0], mzComStringC("a.sldprt")) << "the texts are copied";
    }
    EXPECT_EQ(ledgerCount("app"), before + 1);
  }
  EXPECT_EQ(ledgerCount("app"), before);

  const creation3dS empty;
  EXPECT_FALSE(empty.application);
  EXPECT_EQ(empty.producedPaths.count(), 0u);
  EXPECT_EQ(empty.errorText, mzComStringC());
  const creation3dS none(nullptr);
  EXPECT_FALSE(none.application);
}

TEST_F(swBuild3dTest, CreateForLocalAttachesToTheRunningApplication) {
  const long before = ledgerCount("app");
  {
    const creation3dS local = createForLocal();
    EXPECT_EQ(local.application.get(), app_.p) << "the stand-in registered itself as running";
    EXPECT_EQ(ledgerCount("app"), before + 1);
    EXPECT_EQ(local.producedPaths.count(), 0u);
    EXPECT_EQ(local.errorText, mzComStringC());
  }
  EXPECT_EQ(ledgerCount("app"), before);
}

TEST_F(swBuild3dTest, StartCreationReadsAFileOrATextAndNeedsALastPath) {
  startHost("sw3dHost.psx");
  const std::string tree = "PART( NAME(\"bolt\") ITEMS( SKETCH( NAME(\"s1\") ) ) )";
  const std::string file = at("bolt.psx");
  std::ofstream(file) << tree << "\n";
  const struct {
    const char* what;
    std::string text;
    bool isFile;
    int32_t answer;
    uint32_t records;  // commands that ran
  } cases[] = {
      {"from a file", file, true, 1, 2},
      {"from a text", tree, false, 1, 2},
      {"an empty last path", "PART( ITEMS( SKETCH( NAME(\"s1\") ) ) )", false, 0, 2},
      {"a text that gives no tree", "PART( NAME(", false, 0, 0},
      {"a file that does not exist", at("missing.psx"), true, 0, 0},
  };
  for (const auto& c : cases) {
    records = metaObjectC::create(mzComStringC("RECORDS"), true);
    swCreationJobS job{creation3dS(app_.p), mzComStringC(c.text.c_str()), c.isFile};
    EXPECT_EQ(startCreation(job, recordingTable()), c.answer) << c.what;
    uint32_t ran = 0;
    for (metaTreePtrT seen = metaops::firstChild(records.getThis()); seen; seen = metaops::nextSibling(seen))
      ++ran;
    EXPECT_EQ(ran, c.records) << c.what;
    EXPECT_EQ(job.context.errorText, mzComStringC()) << c.what;
  }
}

// Runs in a process of its own (ctest runs each case alone): before the stand-in's module is
// loaded, no SolidWorks runs.
TEST(swBuild3dAlone, CreateForLocalWithoutARunningApplicationIsEmpty) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
  if (void* loaded = dlopen(swtest::moduleFile.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(loaded);
    GTEST_SKIP() << "the stand-in already runs in this process";
  }
  const creation3dS local = createForLocal();
  EXPECT_FALSE(local.application);
  EXPECT_EQ(local.producedPaths.count(), 0u);
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
  CoUninitialize();
}

}  // namespace
