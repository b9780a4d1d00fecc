// The NX launcher plug-in as the host's format manager holds it: the module of the build's
// installation tree loaded into a host of the test's own, in-process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "nxlinkTestSupport.h"
#include "translator/mzITranslatorDialogExt.h"
#include "translator/mzITranslatorPluginV1.h"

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
  const mzComPtrT<mzITranslatorDialogExt> dialog(object_.get());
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
  // Both conversions are still to be built: each answers 1 with its failure text. Without a host
  // script the environment cannot load, so a job of neither road carries that text.
  const caseS cases[] = {
      {"META3DV2", "UNIGRAPHICS_NX_3D", creationFailedText},
      {"META3DV2", "OTHER", creationFailedText},                     // the input format decides first
      {"meta3dv2", "METANATIVE", creationFailedText},                // not the neutral road: the native one
      {"NATUGNXDOC 75 64 JT", "TO METANATIVE", creationFailedText},  // contained in the name
      {"meta3dv2", "metanative", environmentBrokenText},             // neither
      {"NATUGNXDOC 75 64 JT", "OTHER", environmentBrokenText},
  };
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
