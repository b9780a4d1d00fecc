// The launcher plug-in as the host's format manager holds it: the module of the build's
// installation tree loaded into a host of the test's own, in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "proelinkTestSupport.h"
#include "translator/mzITranslatorDialogExt.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translatorTestSupport.h"

namespace {

// The launcher host with this module loaded.
class proelinkHostTest : public launcherHostTest {
 protected:
  void loadPlugin() { launcherHostTest::loadPlugin("proelink.so", "ProEWildfirePlugin"); }
};

}  // namespace

TEST_F(proelinkHostTest, TheDescriptionHoldsTheNineteenPairsInOrderWithTheirPagesAndVersions) {
  metaFixtureC fixture(proelinkData, "caps.psx");
  loadPlugin();
  const metaObjectC first = caps();
  blankBuildStamp(first.getThis());
  EXPECT_TRUE(sameTree(first.getThis(), fixture.expected("CAPS")));
  // Every call builds a description of its own.
  const metaObjectC second = caps();
  EXPECT_NE(second.getThis(), first.getThis());
  blankBuildStamp(second.getThis());
  EXPECT_TRUE(sameTree(second.getThis(), fixture.expected("CAPS")));
}

TEST_F(proelinkHostTest, QueryInterfaceAnswersThePluginsTwoInterfacesAndTheObject) {
  loadPlugin();
  expectLauncherInterfaces(object_);
}

TEST_F(proelinkHostTest, TestPreconditionTakesEveryJob) {
  loadPlugin();
  expectTakesEveryJob({neutralJob, checkinJob});
}

TEST_F(proelinkHostTest, UpdateOptionPagesChangesNothing) {
  metaFixtureC fixture(proelinkData, "caps.psx");
  loadPlugin();
  const mzComPtrT<mzITranslatorDialogExt> dialog(object_.iface());
  ASSERT_TRUE(dialog.isValid());
  // The neutral output's pages, as the host hands them over.
  const metaObjectC pages = copyTree(findKey(fixture.expected("CAPS"), "TRANSFEROPTPAGES"));
  const metaObjectC before = copyTree(pages.getThis());
  struct caseS {
    const char* infmt;
    int inmode;
    const char* outfmt;
    int outmode;
  };
  const caseS cases[] = {
      {"META3DV2", 2, "Pro/ENGINEER Wildfire", 1},
      {"NATWILDFIREPART 5 64", 0, "METANATIVE", 2},
      {"OTHER", -1, "", -1},
  };
  for (const caseS& c : cases) {
    EXPECT_EQ(dialog->updateOptionPages(mzComStringC(c.infmt), c.inmode, mzComStringC(c.outfmt), c.outmode,
                                        pages.getThis(), mzComPtrC()),
              0u)
        << c.infmt;
    EXPECT_TRUE(sameTree(pages.getThis(), before.getThis())) << c.infmt;
  }
}

TEST_F(proelinkHostTest, TheEnvironmentIsLoadedUntilTheHostsFrameworkTakesItOnce) {
  const std::string script = std::string(QUIL_SOURCE_DIR) + "/" + refusingFrameworkScript;
  ASSERT_TRUE(host_.startSimulation(script));
  loadPlugin();
  // Refused, taken, not asked again; each conversion goes on to its routine all the same (and
  // finds no generator in the installation tree).
  for (int k = 0; k < 3; ++k) {
    const metaObjectC context = readTree(checkinJob);
    EXPECT_EQ(plugin_->convertMetaTree(context.getThis(), mzComPtrT<mzITranslatorProgress>()), 1u) << k;
    EXPECT_EQ(textOf(findKey(metaops::firstChild(context.getThis()), "RESTEXT")),
              "Teil konnte nicht erzeugt werden. Generatormodul nicht verfügbar")
        << k;
  }
  const std::string journal = scratch("framework.journal.psx");
  ASSERT_TRUE(host_.writeJournal(journal));
  const metaObjectC written = readTree(journal);
  const metaObjectC expected =
      readTree(std::string(QUIL_SOURCE_DIR) + "/" + proelinkData + "/framework.journal.psx");
  EXPECT_TRUE(sameTree(written.getThis(), expected.getThis()));
}
