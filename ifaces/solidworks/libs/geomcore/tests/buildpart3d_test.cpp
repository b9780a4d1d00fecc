// The SolidWorks part builder through createSWDocument, against the stand-in and the simulated host
// (both in process), on the parts of data/partbuild/partbuild.psx: the saved documents read back
// with the tree store and compared with the expected files beside it, the host's journal of each
// road compared with its expected journal, the produced paths, the documents left open and the
// builder's log (QUIL_RECORD_EXPECTED set writes the expected files, to be read over).
#include "solidworks/buildpart3d.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "QuilCadComm/userMessages.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaRecorderTestSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swPart.h"
#include "swBlockSketch.h"
#include "swLinkTestSupport.h"
#include "swLogCapture.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string dataFolder =
    std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/partbuild";

const metaFixtureC& fixture() {
  static const metaFixtureC f("ifaces/solidworks/libs/geomcore/tests/data/partbuild", "partbuild.psx");
  return f;
}

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

const char partError[] = "Beim Erzeugen eines Bauteils ist ein Fehler aufgetreten.";

class swPartBuildTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    swtest::solidWorksTest::SetUp();
    pool_ = at("pool");
    ASSERT_EQ(setenv("QUIL_PART_POOL", pool_.c_str(), 1), 0);
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    (void)unsetenv("QUIL_PART_POOL");
    swtest::solidWorksTest::TearDown();
  }
  void startHost(const std::string& script) {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(dataFolder + "/" + script));
  }
  // The case's part built through createSWDocument with the built-in table; its answer.
  int32_t build(const char* name, creation3dS& context) {
    const metaObjectC document = fixture().input(name);
    return createSWDocument(document.getThis(), context);
  }
  // The saved file (or, with recording, its expected file written from it) against <name>.sldprt.
  ::testing::AssertionResult savedAs(const std::string& file, const std::string& expected) {
    const std::string expectedFile = dataFolder + "/" + expected;
    if (recording()) fs::copy_file(file, expectedFile, fs::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(file, expectedFile);
  }
  ::testing::AssertionResult hostJournalIs(const std::string& expected) {
    const std::string expectedFile = dataFolder + "/" + expected;
    const metaObjectC journal(host_.simulation()->journalTree(), true);
    if (recording()) (void)journal.saveToFile(mzComStringC(expectedFile.c_str()), 1, 1);
    const std::string written = at("host.journal");
    if (journal.saveToFile(mzComStringC(written.c_str()), 1, 1) != 1)
      return ::testing::AssertionFailure() << "journal not written";
    return cadtest::sameTreeAsFile(written, expectedFile);
  }
  std::string pool_;
  zentrovaHostC host_;
};

// How a road is prepared.
enum class setupE { none, openBefore, openAfterOnOpen, inPool, saveFails, poolIsAFile };

struct roadS {
  const char* name;
  const char* input;  // the case of partbuild.psx
  const char* script;
  setupE setup;
  int32_t answer;         // createSWDocument's
  bool error;             // the context holds the translated part error
  bool added;             // the part's path is the produced path
  int32_t leftOpen;       // the stand-in's open documents afterwards
  bool written;           // the part's file exists afterwards
  const char* logged;     // a log line the road writes ("" none)
  const char* notLogged;  // a log line it does not write ("" none)
};

void PrintTo(const roadS& road, std::ostream* out) { *out << road.name; }

const roadS roads[] = {
    // built, saved, closed and reported
    {"built", "ROAD", "host.psx", setupE::none, 1, false, true, 0, true, "Close document", ""},
    // open before the call-back: its full path is reported, nothing is raised
    {"openBefore", "ROAD", "host.psx", setupE::openBefore, 1, false, true, 1, false, "", "Part not found"},
    // open only once "DocOnOpen" ran (the first walk of the open documents sees none)
    {"openAfterOnOpen", "ROAD", "host.psx", setupE::openAfterOnOpen, 1, false, true, 1, false, "",
     "Part not found"},
    {"inPool", "ROAD", "host.psx", setupE::inPool, 1, false, true, 0, true, "", "Part not found"},
    {"onOpenRefuses", "ROAD", "host-onopen-refuses.psx", setupE::none, 0, true, false, 0, false,
     "part on open abort", ""},
    {"beforeCreateRefuses", "ROAD", "host-beforecreate-refuses.psx", setupE::none, 0, true, false, 1, false,
     "Stop in DocBeforeCreate", ""},
    // the call-back took the save over: no save, not closed, the path reported
    {"onSaveTakesOver", "ROAD", "host-onsave-takes-over.psx", setupE::none, 1, false, true, 1, false, "",
     "Close document"},
    // the file was written: a normal return, the path not reported, the document left open
    {"afterSaveRefuses", "ROAD", "host-aftersave-refuses.psx", setupE::none, 1, false, false, 1, true,
     "Stop in DocAfterSafe", ""},
    // the save fails and leaves no file: the part error, the document left open
    {"saveFails", "ROAD", "host.psx", setupE::saveFails, 0, true, false, 1, false, "Exception MethodSaveAs4",
     ""},
    {"poolIsAFile", "ROAD", "host.psx", setupE::poolIsAFile, 0, true, false, 1, false, "", "Close document"},
    // a file name that leaves the pool folder: nothing is made
    {"fileNameLeavesPool", "LEAVING", "host.psx", setupE::none, 0, true, false, 0, false,
     "Part build ended: file name leaves the pool folder: ../bolt.sldprt", "Use part template"},
};

class swPartRoadTest : public swPartBuildTest, public ::testing::WithParamInterface<roadS> {};

TEST_P(swPartRoadTest, TakesItsRoadAndReportsWhatExists) {
  const roadS& road = GetParam();
  std::string target = pool_ + "/bolt.sldprt";
  switch (road.setup) {
    case setupE::none:
      break;
    case setupE::openBefore:
    case setupE::openAfterOnOpen: {
      // An open document whose file name is the part's.
      const std::string elsewhere = at("open");
      fs::create_directories(elsewhere);
      target = elsewhere + "/bolt.sldprt";
      ASSERT_GT(newPart(), 0);
      ASSERT_EQ(swtest::swControl().writeDocument(1, target.c_str()), 0);
      swtest::swControl().closeDocuments();
      LONG errors = 0, warnings = 0;
      swtest::heldC<ISwModelDoc> opened;
      ASSERT_EQ(app_->OpenDocument(_bstr_t(target.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(), &errors,
                                   &warnings, opened.out()),
                S_OK);
      ASSERT_TRUE(opened);
      if (road.setup == setupE::openAfterOnOpen)
        swtest::swControl().addNullResultRule("SwApplication", "GetFirstDocument", 1);
      break;
    }
    case setupE::inPool:
      fs::create_directories(pool_);
      std::ofstream(target) << "SWPART( TITLE(\"bolt\") )\n";
      break;
    case setupE::saveFails:
      swtest::swControl().addRule("SwPart", "SaveAs4", 0, static_cast<int32_t>(E_FAIL));
      break;
    case setupE::poolIsAFile:
      // The pool folder cannot be made: a file holds its place, and SaveAs4 answers false.
      std::ofstream(pool_) << "not a folder\n";
      break;
  }
  ASSERT_NO_FATAL_FAILURE(startHost(road.script));
  creation3dS context(app_.p);
  int32_t answer = -1;
  swlinktest::logCaptureC log(std::string("road-") + road.name, false, true);
  EXPECT_NO_THROW(answer = build(road.input, context));
  EXPECT_EQ(answer, road.answer);
  EXPECT_EQ(context.errorText, road.error ? QuilCadComm::translateModuleText(partError) : mzComStringC());
  if (road.added) {
    ASSERT_EQ(context.producedPaths.count(), 1u);
    EXPECT_EQ(context.producedPaths[0], mzComStringC(target.c_str()));
  } else {
    EXPECT_EQ(context.producedPaths.count(), 0u);
  }
  EXPECT_EQ(swtest::swControl().documentCount(), road.leftOpen);
  EXPECT_EQ(fs::is_regular_file(target), road.written || road.setup == setupE::openBefore ||
                                             road.setup == setupE::openAfterOnOpen ||
                                             road.setup == setupE::inPool);
  if (*road.logged) {
    EXPECT_EQ(log.linesWith({road.logged}), 1u) << road.logged;
  }
  if (*road.notLogged) {
    EXPECT_EQ(log.linesWith({road.notLogged}), 0u) << road.notLogged;
  }
  EXPECT_TRUE(hostJournalIs(std::string("road-") + road.name + ".journal"));
}

INSTANTIATE_TEST_SUITE_P(roads, swPartRoadTest, ::testing::ValuesIn(roads),
                         [](const ::testing::TestParamInfo<roadS>& info) { return info.param.name; });

// What the template preference 8 names for a case: the stand-in's own (the installed part
// template), a file that does not exist, or a template of the test's.
enum class preferenceE { standIn, missing };

struct valueCaseS {
  const char* name;  // the case of partbuild.psx and its expected file <name>.sldprt
  preferenceE preference;
  std::vector<std::string> logged;  // each written once
  std::vector<std::string> notLogged;
  // The configurations shown (ShowConfiguration2) in their order: none for a part of one.
  std::vector<std::string> shown = {};
};

void PrintTo(const valueCaseS& c, std::ostream* out) { *out << c.name; }

// The stand-in's material databases, tried in this order.
const std::string databases = std::string(QUIL_INST_DIR) + "/cad/solidworks/templates";

const valueCaseS valueCases[] = {
    {"FULL",
     preferenceE::standIn,
     {"Set part color", "Set density: 7850", "Database name: " + databases + "/materials.sldmat",
      "Database name: " + databases + "/more.sldmat", "Accept Material", "Part template exists"},
     {}},
    {"INCH_CLOSE", preferenceE::standIn, {}, {"Set part color", "Set material user name"}},
    {"MILLIMETRE", preferenceE::standIn, {}, {}},
    {"NO_UNIT", preferenceE::standIn, {}, {}},
    {"PREFERENCE_TEMPLATE", preferenceE::standIn, {"Part template exists"}, {}},
    {"PREFERENCE_TEMPLATE", preferenceE::missing, {"Part template does not exist"}, {}},
    {"COLOUR_ZERO", preferenceE::standIn, {"Set part color"}, {"Set density"}},
    {"NEGATIVE_DENSITY", preferenceE::standIn, {}, {"Set density"}},
    {"GIVEN_DATABASE", preferenceE::standIn, {"Accept Material"}, {"Database name"}},
    {"UNKNOWN_MATERIAL",
     preferenceE::standIn,
     {"Set material user name: Unobtainium", "Database name: " + databases + "/materials.sldmat",
      "Database name: " + databases + "/more.sldmat"},
     {"Accept Material"}},
    {"LEVELS",
     preferenceE::standIn,
     {"Create detail levels", "Main Configname: Simplified"},
     {},
     {"Default", "Simplified", "Full", "Simplified"}},
};

class swPartValueTest : public swPartBuildTest, public ::testing::WithParamInterface<valueCaseS> {};

TEST_P(swPartValueTest, SavesThePartWithItsValues) {
  const valueCaseS& c = GetParam();
  if (c.preference == preferenceE::missing) {
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(app_->SetUserPreferenceStringValue(8, _bstr_t(at("none.prtdot").c_str()).GetBSTR(), &done),
              S_OK);
  }
  ASSERT_NO_FATAL_FAILURE(startHost("host.psx"));
  creation3dS context(app_.p);
  const metaObjectC document = fixture().input(c.name);
  const mzComStringC fileName = m3dPartC(document.getThis(), false)
                                    .getCreationOptions()
                                    .getSetting(mzComStringC("FileName"), 0)
                                    .getVal();
  const std::string target = pool_ + "/" + fileName.toUtf8();
  swlinktest::logCaptureC log(std::string("values-") + c.name, false, true);
  EXPECT_EQ(createSWDocument(document.getThis(), context, swlinktest::partTable()), 1);
  EXPECT_EQ(context.errorText, mzComStringC());
  ASSERT_EQ(context.producedPaths.count(), 1u);
  EXPECT_EQ(context.producedPaths[0], mzComStringC(target.c_str()));
  EXPECT_EQ(swtest::swControl().documentCount(), 0) << "nothing is left open";
  EXPECT_TRUE(savedAs(target, std::string(c.name) + ".sldprt"));
  for (const std::string& line : c.logged) EXPECT_EQ(log.linesWith({line}), 1u) << line;
  for (const std::string& line : c.notLogged) EXPECT_EQ(log.linesWith({line}), 0u) << line;
  EXPECT_EQ(swlinktest::journalArguments(at("calls.journal"), "ShowConfiguration2", 0), c.shown);
}

// The part command run by a reader with build data of its own: "QUIL_MODULE" is written with the
// module text outside an assembly only.
TEST_F(swPartBuildTest, TheModuleTextIsWrittenOutsideAnAssemblyOnly) {
  for (const int32_t mark : {0, 1}) {
    SCOPED_TRACE(mark);
    swtest::swControl().closeDocuments();
    fs::remove_all(pool_);
    creation3dS context(app_.p);
    swBuildDataS buildData;
    buildData.context = &context;
    buildData.assemblyMark = mark;
    buildData.moduleText = mzComStringC("catalog module 7");
    swReader3dC reader;
    reader.setUserData(&buildData);
    reader.addCom(new swMeta3dPartC());
    const metaObjectC document = fixture().input("MODULE");
    reader.execute(document.getThis(), &buildData);
    ASSERT_EQ(context.producedPaths.count(), 1u);
    EXPECT_TRUE(savedAs(pool_ + "/p10.sldprt", mark == 0 ? "MODULE.sldprt" : "MODULE_IN_ASSEMBLY.sldprt"));
  }
}

INSTANTIATE_TEST_SUITE_P(values, swPartValueTest, ::testing::ValuesIn(valueCases),
                         [](const ::testing::TestParamInfo<valueCaseS>& info) {
                           return std::string(info.param.name) +
                                  (info.param.preference == preferenceE::missing ? "_missingPreference" : "");
                         });

// Three configurations: each shown and rebuilt twice in name order, then the first active again;
// one configuration: no call.
TEST_F(swPartBuildTest, RebuildAllConfigsVisitsEveryConfigurationAndComesBack) {
  ASSERT_GT(newPart(), 0);
  swtest::heldC<ISwModelDoc> doc;
  documentAt(1, doc);
  rebuildAllConfigs(doc.p);
  EXPECT_TRUE(swlinktest::journalArguments(at("one.journal"), "ShowConfiguration2", 0).empty());
  swtest::heldC<ISwConfigurationManager> manager;
  ASSERT_EQ(doc->ConfigurationManager(manager.out()), S_OK);
  for (const char16_t* name : {u"Long", u"Short"}) {
    swtest::heldC<ISwConfiguration> made;
    ASSERT_EQ(
        manager->AddConfiguration(_bstr_t(name).GetBSTR(), nullptr, nullptr, 0, nullptr, nullptr, made.out()),
        S_OK);
  }
  swtest::swControl().reset();
  rebuildAllConfigs(doc.p);
  EXPECT_EQ(swlinktest::journalArguments(at("three.journal"), "ShowConfiguration2", 0),
            (std::vector<std::string>{"Default", "Long", "Short", "Default"}));
  EXPECT_EQ(swlinktest::journalArguments(at("three.journal"), "ForceRebuild3", 0),
            (std::vector<std::string>{"BOOL(1)", "BOOL(1)", "BOOL(1)"}));
  size_t rebuilds = 0;
  for (const swtest::journalCallS& call : journal()) rebuilds += call.member == "EditRebuild3";
  EXPECT_EQ(rebuilds, 3u);
}

}  // namespace
