// The SolidWorks part and assembly builders of the 2007 build through createSWDocument, against the
// stand-in and the simulated host (both in process), on the inputs of the 2012 builders' tests
// (data/partbuild, data/asmbuild) and data/build2007/build2007.psx: the saved documents compared
// with the 2012 builders' expected files, and each road's host journal with its expected journal
// in data/build2007, its events, the produced paths, the documents left open and the log
// (QUIL_RECORD_EXPECTED set writes the road journals, to be read over).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaRecorderTestSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swReleaseYear.h"
#include "swBlockSketch.h"
#include "swLinkTestSupport.h"
#include "swLogCapture.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string testData = std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data";

// The inputs of the three fixture files, by their folder below data.
const metaFixtureC& fixtureOf(const std::string& folder) {
  static const metaFixtureC part("ifaces/solidworks/libs/geomcore/tests/data/partbuild", "partbuild.psx");
  static const metaFixtureC assembly("ifaces/solidworks/libs/geomcore/tests/data/asmbuild", "asmbuild.psx");
  static const metaFixtureC own("ifaces/solidworks/libs/geomcore/tests/data/build2007", "build2007.psx");
  return folder == "partbuild" ? part : folder == "asmbuild" ? assembly : own;
}

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

// Each test runs as the 2007 build; the 2012 year and flag are put back after it.
class swBuild2007Test : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    swtest::solidWorksTest::SetUp();
    swcom::setLinkReleaseYear(2007);
    swcom::setLinkIs2007(true);
    pool_ = at("pool");
    ASSERT_EQ(setenv("QUIL_PART_POOL", pool_.c_str(), 1), 0);
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    (void)unsetenv("QUIL_PART_POOL");
    swcom::setLinkIs2007(false);
    swcom::setLinkReleaseYear(2012);
    swtest::solidWorksTest::TearDown();
  }
  // The host script of a folder below data ("partbuild/host.psx").
  void startHost(const std::string& script) {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(testData + "/" + script));
  }
  // The saved file against an expected file below data, the test's pool folder written as "POOL"
  // in both (an assembly's components are full paths).
  ::testing::AssertionResult savedAs(const std::string& file, const std::string& expected) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = text.find(pool_); at != std::string::npos; at = text.find(pool_, at))
      text.replace(at, pool_.size(), "POOL");
    const std::string pooled = this->at("saved-in-pool.txt");
    std::ofstream(pooled) << text;
    return cadtest::sameTreeAsFile(pooled, testData + "/" + expected);
  }
  // The host's journal written to the test's folder; with recording also to expected (below data).
  std::string writtenJournal(const std::string& expected) {
    const metaObjectC journal(host_.simulation()->journalTree(), true);
    if (recording() && expected.rfind("build2007/", 0) == 0)
      (void)journal.saveToFile(mzComStringC((testData + "/" + expected).c_str()), 1, 1);
    const std::string written = at("host.journal");
    EXPECT_EQ(journal.saveToFile(mzComStringC(written.c_str()), 1, 1), 1) << "journal not written";
    return written;
  }
  ::testing::AssertionResult hostJournalIs(const std::string& expected) {
    return cadtest::sameTreeAsFile(writtenJournal(expected), testData + "/" + expected);
  }
  // The call-backs the host ran, in order (the first argument of each "ExecuteCallback").
  std::vector<std::string> events() {
    std::vector<std::string> names;
    swlinktest::visitJournalFileArguments(writtenJournal(""), "ExecuteCallback",
                                          [&names](IMetaTreeApi& store, metaTreePtrT first) {
                                            std::string name;
                                            if (first && store.getStringText(first, &name) == 0)
                                              names.push_back(name);
                                          });
    return names;
  }
  std::vector<std::string> produced(const creation3dS& context) const {
    std::vector<std::string> paths;
    for (uint32_t k = 0; k < context.producedPaths.count(); ++k)
      paths.push_back(context.producedPaths[k].toUtf8());
    return paths;
  }
  // A document of the template saved at path and opened again from there.
  void openSavedAt(const char* templateName, const std::string& path, long type) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_GT(swtest::swControl().newDocument(templateName), 0);
    ASSERT_EQ(swtest::swControl().writeDocument(1, path.c_str()), 0);
    swtest::swControl().closeDocuments();
    LONG errors = 0, warnings = 0;
    swtest::heldC<ISwModelDoc> opened;
    ASSERT_EQ(app_->OpenDocument(_bstr_t(path.c_str()).GetBSTR(), type, 1, _bstr_t(u"").GetBSTR(), &errors,
                                 &warnings, opened.out()),
              S_OK);
    ASSERT_TRUE(opened);
  }
  std::string pool_;
  zentrovaHostC host_;
};

// The fixture part and assembly of the 2012 builders' tests give the 2012 builders' saved files.
TEST_F(swBuild2007Test, TheFixturePartAndAssemblySaveAsIn2012) {
  ASSERT_NO_FATAL_FAILURE(startHost("partbuild/host.psx"));
  creation3dS part(app_.p);
  EXPECT_EQ(createSWDocument(fixtureOf("partbuild").input("FULL").getThis(), part, swlinktest::partTable()),
            1);
  EXPECT_EQ(part.errorText, mzComStringC());
  EXPECT_EQ(produced(part), std::vector<std::string>{pool_ + "/bracket.sldprt"});
  EXPECT_TRUE(savedAs(pool_ + "/bracket.sldprt", "partbuild/FULL.sldprt"));
  host_.stop();
  host_.unloadModules();
  fs::remove_all(pool_);
  ASSERT_NO_FATAL_FAILURE(startHost("asmbuild/host.psx"));
  creation3dS assembly(app_.p);
  EXPECT_EQ(createSWDocument(fixtureOf("asmbuild").input("TWO").getThis(), assembly), 1);
  EXPECT_EQ(assembly.errorText, mzComStringC());
  EXPECT_EQ(produced(assembly), (std::vector<std::string>{pool_ + "/bolt.sldprt", pool_ + "/nut.sldprt",
                                                          pool_ + "/frame.sldasm"}));
  EXPECT_EQ(swtest::swControl().documentCount(), 0) << "nothing is left open";
  EXPECT_TRUE(savedAs(pool_ + "/frame.sldasm", "asmbuild/TWO.sldasm"));
  EXPECT_TRUE(hostJournalIs("asmbuild/road-built.journal")) << "the events of the 2012 build";
}

// How a road is prepared.
enum class setupE {
  none,
  openElsewhere,       // the target's file name open in another folder
  openAfterOnOpen,     // the same, but the first look-up answers none
  inPool,              // the target's file exists, no document is open
  lookUpFails,         // every look-up by name fails
  openAtTargetNoFile,  // a document open under the target's path, no file there; the look-ups fail
};

struct roadS {
  const char* name;
  const char* input;   // "folder/CASE"
  const char* script;  // below data
  setupE setup;
  const char* error;                  // the context's error text ("" none)
  std::vector<std::string> events;    // the host's call-backs in order
  std::vector<std::string> produced;  // "POOL/" and "OPEN/" their folders
  int32_t leftOpen;
  bool poolMade;                       // the pool folder exists afterwards
  std::vector<std::string> logged;     // each written once
  std::vector<std::string> notLogged;  // none written
  // The expected host journal below data; "" for build2007/road-<name>.journal.
  const char* journal = "";
};

void PrintTo(const roadS& road, std::ostream* out) { *out << road.name; }

const std::vector<std::string> partBuilt = {"OnOpen",       "OnBeforeCreate", "OnAfterCreate",
                                            "OnBeforeSave", "OnSave",         "OnAfterSave"};

const roadS roads[] = {
    // ---- the part (partbuild ROAD: all six events named) ----
    {"partOpenElsewhere",
     "partbuild/ROAD",
     "partbuild/host.psx",
     setupE::openElsewhere,
     "",
     {},
     {"OPEN/bolt.sldprt"},
     0,
     false,
     {"file has already been loaded"},
     {"Partname from callback: ", "Add part to collection: "}},
    {"partOpenAfterOnOpen",
     "partbuild/ROAD",
     "partbuild/host.psx",
     setupE::openAfterOnOpen,
     "",
     {"OnOpen"},
     {"OPEN/bolt.sldprt"},
     0,
     false,
     {"file has already been loaded"},
     {"Partname from callback: "}},
    {"partInPool",
     "partbuild/ROAD",
     "partbuild/host.psx",
     setupE::inPool,
     "",
     {"OnOpen", "OnAfterCreate"},
     {"POOL/bolt.sldprt"},
     0,
     true,
     {"Partname from callback: ", "Detach all COm objects", "Add part to collection: "},
     {"Part not found", "Close document", "Use part template"}},
    // the build goes on as the 2012 build's (its journal)
    {"partLookUpFails",
     "partbuild/ROAD",
     "partbuild/host.psx",
     setupE::lookUpFails,
     "",
     partBuilt,
     {"POOL/bolt.sldprt"},
     0,
     true,
     {"Part not found", "Close document"},
     {"file has already been loaded"},
     "partbuild/road-built.journal"},
    // taken over: saved under the target, closed and reported
    {"partOpenAtTarget",
     "partbuild/ROAD",
     "partbuild/host.psx",
     setupE::openAtTargetNoFile,
     "",
     {"OnOpen", "OnAfterCreate", "OnBeforeSave", "OnSave", "OnAfterSave"},
     {"POOL/bolt.sldprt"},
     0,
     true,
     {"Save document", "Close document", "Add part to collection: "},
     {"Part not found", "Use part template"}},
    // ---- the assembly (asmbuild TWO: its six events named, the parts none) ----
    {"assemblyOpenElsewhere",
     "asmbuild/TWO",
     "asmbuild/host.psx",
     setupE::openElsewhere,
     "",
     {},
     {"OPEN/frame.sldasm"},
     0,
     true,
     {"file has already been loaded"},
     {}},
    {"assemblyOpenAfterOnOpen",
     "asmbuild/TWO",
     "asmbuild/host.psx",
     setupE::openAfterOnOpen,
     "",
     {"OnOpen"},
     {"OPEN/frame.sldasm"},
     0,
     true,
     {"file has already been loaded"},
     {}},
    {"assemblyInPool",
     "asmbuild/TWO",
     "asmbuild/host.psx",
     setupE::inPool,
     "",
     {"OnOpen", "OnAfterCreate", "OnAfterSave"},
     {"POOL/frame.sldasm"},
     0,
     true,
     {},
     {"Close document", "Save document"}},
    {"assemblyLookUpFails",
     "asmbuild/TWO",
     "asmbuild/host.psx",
     setupE::lookUpFails,
     "",
     {"OnOpen", "OnBeforeCreate", "OnAfterCreate", "OnBeforeSave", "OnSave", "OnAfterSave"},
     {"POOL/bolt.sldprt", "POOL/nut.sldprt", "POOL/frame.sldasm"},
     0,
     true,
     {},
     {"file has already been loaded"},
     "asmbuild/road-built.journal"},
    {"assemblyOpenAtTarget",
     "asmbuild/TWO",
     "asmbuild/host.psx",
     setupE::openAtTargetNoFile,
     "",
     {"OnOpen", "OnAfterCreate", "OnBeforeSave", "OnSave", "OnAfterSave"},
     {"POOL/frame.sldasm"},
     0,
     true,
     {"Save document", "Close document"},
     {}},
    // the same part and sub-assembly twice: the second builds find the files and report them
    // after their events (the stand-in keeps the sub-assembly's nut loaded)
    {"assemblyRepeated",
     "build2007/REPEATED",
     "asmbuild/host.psx",
     setupE::none,
     "",
     {"BoltOnOpen", "BoltAfterCreate", "BoltAfterSave", "SubOnOpen", "SubAfterCreate", "SubAfterSave",
      "BoltOnOpen", "BoltAfterCreate", "SubOnOpen", "SubAfterCreate", "SubAfterSave"},
     {"POOL/bolt.sldprt", "POOL/nut.sldprt", "POOL/sub.sldasm", "POOL/bolt.sldprt", "POOL/sub.sldasm",
      "POOL/frame.sldasm"},
     1,
     true,
     {},
     {"file has already been loaded"}},
};

class swBuild2007RoadTest : public swBuild2007Test, public ::testing::WithParamInterface<roadS> {};

TEST_P(swBuild2007RoadTest, TakesItsRoadAndReportsWhatExists) {
  const roadS& road = GetParam();
  const std::string input(road.input);
  const std::string folder = input.substr(0, input.find('/'));
  const bool isPart = folder == "partbuild";
  const std::string file = isPart ? "bolt.sldprt" : "frame.sldasm";
  const char* templateName = isPart ? "part.prtdot" : "assembly.asmdot";
  const long type = isPart ? 1 : 2;
  const std::string elsewhere = at("open");
  switch (road.setup) {
    case setupE::none:
      break;
    case setupE::openElsewhere:
    case setupE::openAfterOnOpen:
      ASSERT_NO_FATAL_FAILURE(openSavedAt(templateName, elsewhere + "/" + file, type));
      if (road.setup == setupE::openAfterOnOpen)
        swtest::swControl().addNullResultRule("SwApplication", "GetOpenDocumentByName", 1);
      break;
    case setupE::inPool:
      fs::create_directories(pool_);
      std::ofstream(pool_ + "/" + file)
          << (isPart ? "SWPART( TITLE(\"bolt\") )\n" : "SWASSEMBLY( TITLE(\"frame\") )\n");
      break;
    case setupE::lookUpFails:
      swtest::swControl().addRule("SwApplication", "GetOpenDocumentByName", 0, static_cast<int32_t>(E_FAIL));
      break;
    case setupE::openAtTargetNoFile:
      ASSERT_NO_FATAL_FAILURE(openSavedAt(templateName, pool_ + "/" + file, type));
      ASSERT_TRUE(fs::remove(pool_ + "/" + file));
      swtest::swControl().addRule("SwApplication", "GetOpenDocumentByName", 0, static_cast<int32_t>(E_FAIL));
      break;
  }
  const std::string before =
      road.setup == setupE::inPool
          ? std::string(std::istreambuf_iterator<char>(std::ifstream(pool_ + "/" + file).rdbuf()), {})
          : "";
  ASSERT_NO_FATAL_FAILURE(startHost(road.script));
  creation3dS context(app_.p);
  swlinktest::logCaptureC log(std::string("road2007-") + road.name, false, true);
  int32_t answer = -1;
  EXPECT_NO_THROW(answer = createSWDocument(
                      fixtureOf(folder).input(input.substr(folder.size() + 1).c_str()).getThis(), context));
  EXPECT_EQ(answer, *road.error ? 0 : 1);
  EXPECT_EQ(context.errorText, mzComStringC(road.error));
  std::vector<std::string> expected;
  for (const std::string& path : road.produced)
    expected.push_back((path.rfind("POOL/", 0) == 0 ? pool_ : elsewhere) + path.substr(4));
  EXPECT_EQ(produced(context), expected);
  EXPECT_EQ(swtest::swControl().documentCount(), road.leftOpen);
  EXPECT_EQ(fs::is_directory(pool_), road.poolMade);
  if (road.setup == setupE::inPool) {
    std::ifstream after(pool_ + "/" + file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before) << "nothing is written";
  }
  if (road.setup == setupE::openAtTargetNoFile) {
    EXPECT_TRUE(fs::is_regular_file(pool_ + "/" + file)) << "the taken-over document is saved";
  }
  for (const std::string& line : road.logged) EXPECT_EQ(log.linesWith({line}), 1u) << line;
  for (const std::string& line : road.notLogged) EXPECT_EQ(log.linesWith({line}), 0u) << line;
  EXPECT_EQ(events(), road.events);
  EXPECT_TRUE(hostJournalIs(*road.journal ? std::string(road.journal)
                                          : std::string("build2007/road-") + road.name + ".journal"));
}

INSTANTIATE_TEST_SUITE_P(roads, swBuild2007RoadTest, ::testing::ValuesIn(roads),
                         [](const ::testing::TestParamInfo<roadS>& info) { return info.param.name; });

}  // namespace
