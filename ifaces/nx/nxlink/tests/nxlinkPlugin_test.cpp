// The NX launcher plug-in as the host's format manager holds it: the module of the build's
// installation tree loaded into a host of the test's own, in-process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "nxlink.h"
#include "nxlinkTestSupport.h"
#include "translator/mzITranslatorDialogExt.h"
#include "translator/mzITranslatorPluginV1.h"
#include "win32/synchapi.h"

namespace {

// The launcher host with the NX module loaded.
class nxlinkHostTest : public launcherHostTest {
 protected:
  void loadPlugin() { launcherHostTest::loadPlugin("nxlink.so", "PNXPlugin"); }
  // A conversion of the job with INNAME and NAME replaced; its answer and response text.
  std::pair<unsigned, std::string> convert(const std::string& inName, const std::string& name) {
    const metaObjectC context = readTree(toNxJob);
    EXPECT_EQ(store().setStringText(metaops::firstChild(findKey(context.getThis(), "INNAME")), inName), 0u);
    EXPECT_EQ(store().setStringText(metaops::firstChild(findKey(context.getThis(), "NAME")), name), 0u);
    const unsigned answer = plugin_->convertMetaTree(context.getThis(), mzComPtrT<mzITranslatorProgress>());
    return {answer, textOf(findKey(metaops::firstChild(context.getThis()), "RESTEXT"))};
  }
};

// The text of the element with the key in the io pair (in its subtree).
std::string pairText(metaTreePtrT pair, const std::string& key) {
  return textOf(findKey(metaops::firstChild(pair), key));
}

// A variable of the test process set (null: removed) for the object's life, then as it was.
class scopedVariableC {
 public:
  scopedVariableC(const char* name, const std::string& value) : scopedVariableC(name, value.c_str()) {}
  scopedVariableC(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    had_ = std::getenv(name) != nullptr;
    EXPECT_EQ(value ? setenv(name, value, 1) : unsetenv(name), 0) << name;
  }
  ~scopedVariableC() { EXPECT_EQ(had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_), 0) << name_; }
  scopedVariableC(const scopedVariableC&) = delete;
  scopedVariableC& operator=(const scopedVariableC&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace

TEST_F(nxlinkHostTest, TheDescriptionHoldsTheFortyTwoPairsInOrderWithPagesAndVersions) {
  metaFixtureC fixture(nxlinkData, "caps.psx");
  loadPlugin();
  const metaObjectC first = caps();
  blankBuildStamp(first.getThis());
  EXPECT_TRUE(sameTree(first.getThis(), fixture.expected("CAPS")));
  // Every call builds a description of its own.
  const metaObjectC second = caps();
  EXPECT_NE(second.getThis(), first.getThis());
}

TEST_F(nxlinkHostTest, TheDescriptionNamesReleasesByCodeAndDescribesThemByLabel) {
  loadPlugin();
  const metaObjectC description = caps();
  std::vector<metaTreePtrT> pairs;
  for (metaTreePtrT pair = metaops::firstChild(findKey(description.getThis(), "IOPAIRS")); pair;
       pair = metaops::nextSibling(pair))
    pairs.push_back(pair);
  ASSERT_EQ(pairs.size(), 42u);
  struct caseS {
    size_t index;
    const char* name;
    const char* extension;
    const char* desc;
  };
  const caseS cases[] = {
      {0, "NATUGNXDOC 75 64 XB", "x_b", "NX 7.5 64"},
      {25, "NATUGNXDOC 75 32 JT", "jt", "NX 7.5 32"},  // 7.5 is "75" in names, "7.5" in texts
      {19, "NATUGNXDOC 4 32 XT", "x_t", "NX 4 32"},
      {37, "NATUGNXDOC 6 32", "prt", "NX 6 32"},  // an NX part: no variant word
      {39, "NATUGNXDOC 4 32", "prt", "NX 4 32"},
  };
  for (const caseS& c : cases) {
    const metaTreePtrT input = findKey(metaops::firstChild(pairs[c.index]), "INFMT");
    EXPECT_EQ(pairText(input, "NAME"), c.name) << c.index;
    EXPECT_EQ(pairText(input, "FILEEXT"), c.extension) << c.index;
    EXPECT_EQ(pairText(input, "DESC"), c.desc) << c.index;
    // The output describes the pair alike.
    EXPECT_EQ(pairText(findKey(metaops::firstChild(pairs[c.index]), "OUTFMT"), "DESC"), c.desc) << c.index;
  }
  // Versions from "75 64" to "4 32", displayed from "NX 7.5 64".
  const metaTreePtrT versions = findKey(metaops::firstChild(pairs[41]), "VERSIONS");
  const metaTreePtrT shown = findKey(metaops::firstChild(pairs[41]), "VERSIONSDESC");
  std::vector<std::string> items;
  for (metaTreePtrT v = metaops::firstChild(versions); v; v = metaops::nextSibling(v)) {
    std::string text;
    (void)store().getStringText(v, &text);
    items.push_back(text);
  }
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front(), "75 64");
  EXPECT_EQ(items.back(), "4 32");
  EXPECT_EQ(textOf(shown), "NX 7.5 64");
}

TEST_F(nxlinkHostTest, QueryInterfaceAnswersThePluginsTwoInterfacesAndTheObject) {
  loadPlugin();
  expectLauncherInterfaces(object_);
}

TEST_F(nxlinkHostTest, TestPreconditionTakesEveryJob) {
  loadPlugin();
  expectTakesEveryJob({toNxJob, nxCheckinJob});
}

TEST_F(nxlinkHostTest, UpdateOptionPagesFillsAnUnusableNxFolderWithTheNxRoot) {
  metaFixtureC fixture(nxlinkData, "pages.psx");
  loadPlugin();
  const mzComPtrT<mzITranslatorDialogExt> dialog(object_.iface());
  ASSERT_TRUE(dialog.isValid());
  const std::string root = std::filesystem::path(scratch("UGII")).string();
  std::filesystem::create_directories(root);
  const std::string missingRoot = std::filesystem::path(scratch("missing")).string();
  struct caseS {
    const char* page;
    const char* outfmt;
    bool rootExists;
  };
  const caseS cases[] = {
      {"NOVALUE", "UNIGRAPHICS_NX_3D", true},
      {"EMPTYVALUE", "UNIGRAPHICS_NX_3D", true},
      {"EMPTYVALUE", "TO UNIGRAPHICS_NX_3D V2", true},  // contained in the name
      {"MISSINGFOLDER", "UNIGRAPHICS_NX_3D", true},
      {"CHOSEN", "UNIGRAPHICS_NX_3D", true},
      {"NOPAGE", "UNIGRAPHICS_NX_3D", true},
      {"NOOPTION", "UNIGRAPHICS_NX_3D", true},
      {"KEPT", "METANATIVE", true},         // the native pairs carry the page, never updated
      {"KEPT", "unigraphics_nx_3d", true},  // letter case counts
      {"KEPT", "UNIGRAPHICS_NX_3D", false},
      {"BARE", "UNIGRAPHICS_NX_3D", false},
      {"BARE", "METANATIVE", true},
  };
  for (const caseS& c : cases) {
    ASSERT_EQ(setenv("UGII_ROOT_DIR", (c.rootExists ? root : missingRoot).c_str(), 1), 0);
    const metaObjectC pages = fixture.input(c.page);
    EXPECT_EQ(dialog->updateOptionPages(mzComStringC("META3DV2"), 1, mzComStringC(c.outfmt), 1,
                                        pages.getThis(), mzComPtrC()),
              0u)
        << c.page << " " << c.outfmt;
    showRoot(pages.getThis(), root);
    EXPECT_TRUE(sameTree(pages.getThis(), fixture.expected(c.page))) << c.page << " " << c.outfmt;
  }
  ASSERT_EQ(unsetenv("UGII_ROOT_DIR"), 0);
}

TEST_F(nxlinkHostTest, TheRoadIsChosenByTheInputFormatThenByTheOutputFormat) {
  loadPlugin();
  struct caseS {
    const char* inName;
    const char* name;
    const char* text;
  };
  // Each road fails at its first test: to NX the job's NX folder is missing, the native road has
  // no NX root. Without a host script the environment cannot load, so a job of neither road
  // carries that text.
  const caseS cases[] = {
      {"META3DV2", "UNIGRAPHICS_NX_3D", nxFolderMissingText},
      {"META3DV2", "OTHER", nxFolderMissingText},                 // the input format decides first
      {"meta3dv2", "METANATIVE", rootMissingText},                // not the neutral road: the native one
      {"NATUGNXDOC 75 64 JT", "TO METANATIVE", rootMissingText},  // contained in the name
      {"meta3dv2", "metanative", environmentBrokenText},          // neither
      {"NATUGNXDOC 75 64 JT", "OTHER", environmentBrokenText},
  };
  const scopedVariableC temp("TEMP", std::filesystem::path(scratch("ps3Out.ps3")).parent_path().string());
  const scopedVariableC root("UGII_ROOT_DIR", nullptr);
  for (const caseS& c : cases) {
    EXPECT_EQ(convert(c.inName, c.name), std::make_pair(1u, std::string(c.text)))
        << c.inName << " " << c.name;
  }
}

TEST_F(nxlinkHostTest, TheEnvironmentIsLoadedUntilTheHostsFrameworkTakesItOnce) {
  ASSERT_TRUE(host_.startSimulation(std::string(QUIL_SOURCE_DIR) + "/" + refusingFrameworkScript));
  loadPlugin();
  // Refused (the text stays, as the job takes neither road), taken, not asked again.
  EXPECT_EQ(convert("OTHER", "OTHER"), std::make_pair(1u, std::string(environmentBrokenText)));
  EXPECT_EQ(convert("OTHER", "OTHER"), std::make_pair(1u, std::string()));
  EXPECT_EQ(convert("OTHER", "OTHER"), std::make_pair(1u, std::string()));
  const std::string journal = scratch("framework.journal.psx");
  ASSERT_TRUE(host_.writeJournal(journal));
  metaFixtureC expected(nxlinkData, "framework.journal.psx");
  EXPECT_TRUE(sameTree(readTree(journal).getThis(), expected.caseNode("JOURNAL")));
}

namespace {

// The launcher host on a copy of the installation tree with the fake generators (nxRunFolderC).
class nxlinkGeneratorHostTest : public nxlinkHostTest {
 protected:
  std::string installation() const override { return run_.tree(); }
  nxRunFolderC run_{"in-process"};
};

}  // namespace

TEST_F(nxlinkGeneratorHostTest, ACheckInInTheHostProcessLeavesItsEnvironmentAsItWas) {
  ASSERT_TRUE(host_.startSimulation(nxlinkHost));
  loadPlugin();
  const char* const path = std::getenv("PATH");
  const std::string before = path ? path : "";
  {
    const scopedVariableC tree("TAVORIN", run_.tree().c_str());
    const scopedVariableC temp("TEMP", run_.temp().c_str());
    const scopedVariableC record("FAKEGEN_RECORD", run_.at("record.psx").c_str());
    const scopedVariableC root("UGII_ROOT_DIR", run_.nxFolder().c_str());
    const metaObjectC context = readTree(nxCheckinJob);
    ASSERT_EQ(plugin_->convertMetaTree(context.getThis(), mzComPtrT<mzITranslatorProgress>()), 0u)
        << canon(context.getThis());
    const metaObjectC written = readTree(run_.resultFile());
    ASSERT_TRUE(written.isValidObj());
    EXPECT_TRUE(sameTree(metaops::firstChild(findKey(metaops::firstChild(context.getThis()), "OUTPUTDATA")),
                         written.getThis()));
    EXPECT_EQ(findKey(metaops::firstChild(context.getThis()), "RESTEXT"), nullptr)
        << canon(context.getThis());
    // The generator saw the NX root first in its PATH.
    const metaObjectC runs = readTree(run_.at("record.psx"));
    EXPECT_EQ(textsOf(childNamed(runs.getThis(), "PATH")),
              std::vector<std::string>{run_.nxFolder() + ":" + before});
  }
  const char* const after = std::getenv("PATH");
  EXPECT_EQ(after ? std::string(after) : std::string(), before);
}

TEST_F(nxlinkGeneratorHostTest, TwoConversionsAtOnceRunOneAfterTheOther) {
  ASSERT_TRUE(host_.startSimulation(nxlinkHost));
  loadPlugin();
  const char* const path = std::getenv("PATH");
  const std::string before = path ? path : "";
  const std::string hold = run_.at("hold");
  {
    const scopedVariableC tree("TAVORIN", run_.tree().c_str());
    const scopedVariableC temp("TEMP", run_.temp().c_str());
    const scopedVariableC record("FAKEGEN_RECORD", run_.at("record.psx").c_str());
    const scopedVariableC root("UGII_ROOT_DIR", run_.nxFolder().c_str());
    // Every generator waits for the hold file before it does anything.
    const scopedVariableC waiting("FAKEGEN_HOLD", hold.c_str());
    const metaObjectC checkin = readTree(nxCheckinJob);
    const metaObjectC toNx = readTree(run_.writeToNxJob(run_.nxFolder()));
    ASSERT_EQ(
        store().setStringText(metaops::firstChild(findKey(toNx.getThis(), "OUTPUTLOCATION")), run_.out()),
        0u);
    // The check-in removes this before it starts its generator.
    std::ofstream(run_.resultFile()) << "CHECKINOUT( HEADER( SOURCE(\"earlier\") ) )\n";
    unsigned checkinAnswer = 2;
    unsigned toNxAnswer = 2;
    std::thread first([&] {
      checkinAnswer = plugin_->convertMetaTree(checkin.getThis(), mzComPtrT<mzITranslatorProgress>());
    });
    for (int k = 0; k < 1000 && std::filesystem::exists(run_.resultFile()); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::thread second(
        [&] { toNxAnswer = plugin_->convertMetaTree(toNx.getThis(), mzComPtrT<mzITranslatorProgress>()); });
    // The model to NX waits for the check-in's run: nothing of it is in the temporary folder yet.
    EXPECT_EQ(QuilSysAwaitMutexWaiters(PNXPlugin::generatorRunLock, 1, 20000), TRUE);
    EXPECT_FALSE(std::filesystem::exists(run_.jobFile())) << "the model to NX waits for the check-in";
    std::ofstream(hold) << "go\n";
    first.join();
    second.join();
    EXPECT_EQ(checkinAnswer, 0u) << canon(checkin.getThis());
    EXPECT_EQ(toNxAnswer, 0u) << canon(toNx.getThis());
    // Each run saw its own block over the test's PATH, never the other's.
    const metaObjectC runs = readTree(run_.at("record.psx"));
    std::vector<std::vector<std::string>> seen;
    for (metaTreePtrT run = runs.getThis(); run; run = metaops::nextSibling(run))
      seen.push_back({textsOf(childNamed(run, "ARGS")).back(), textsOf(childNamed(run, "PATH")).at(0)});
    const std::vector<std::vector<std::string>> expected = {{"METANATIVE", run_.nxFolder() + ":" + before},
                                                            {run_.jobFile(), run_.nxFolder() + ":" + before}};
    EXPECT_EQ(seen, expected);
  }
  const char* const after = std::getenv("PATH");
  EXPECT_EQ(after ? std::string(after) : std::string(), before);
}
