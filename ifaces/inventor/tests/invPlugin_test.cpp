// The plug-in: its description through the host program and in process (the 2009 forms), its
// interface, and the module's registrations when the engine starts, with and without the format
// manager.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <string>
#include <vector>

#include "hostRun.h"
#include "inventor/invRelease.h"
#include "invlink.h"
#include "invlinkTestSupport.h"
#include "translatorTestSupport.h"

namespace {

// The description's DATE checked for the compiler's stamp, then emptied.
void maskDate(metaTreePtrT description) {
  // The stamp is the text of DATE's first child. It is checked by form and then blanked, because
  // its value changes with the build and could not match a stored fixture.
  const metaTreePtrT date = metaops::firstChild(childNamed(childNamed(description, "INFO"), "DATE"));
  ASSERT_NE(date, nullptr);
  std::string stamp;
  EXPECT_EQ(store().getStringText(date, &stamp), 0u);
  EXPECT_TRUE(isCompilerStamp(stamp)) << stamp;
  ASSERT_EQ(store().setStringText(date, ""), 0u);
}

// Looks at direct children only and keeps their order, so an index into the result is the position
// among the children of that name; without a match the vector is empty.
std::vector<metaTreePtrT> childrenNamed(metaTreePtrT parent, const std::string& name) {
  std::vector<metaTreePtrT> found;
  for (metaTreePtrT child = metaops::firstChild(parent); child; child = metaops::nextSibling(child))
    if (keyOf(child) == name) found.push_back(child);
  return found;
}

const metaFixtureC& fixture() {
  // Built on first use and then shared by the tests below, which only compare against it.
  static const metaFixtureC f(invlinkData, "caps.psx");
  return f;
}

}  // namespace

TEST(invlinkRuns, CapsPrintsTheExpectedDescription) {
  const runS run = runHost("--module invlink2012 --caps PInvPlugin", "2>/dev/null");
  ASSERT_EQ(run.status, 0) << shown(run);
  metaTreePtrT root = nullptr;
  ASSERT_EQ(store().parseString(printed(run), &root), 0u) << shown(run);
  const metaObjectC description(root, true);
  maskDate(root);
  EXPECT_TRUE(sameTree(root, fixture().part("CAPS", "OUT")));
}

namespace {

// Creates the plug-in directly in the test's process, so its methods can be called without loading
// the module into the host.
class pluginTest : public translatorHostTest {
 protected:
  void SetUp() override {
    translatorHostTest::SetUp();
    attachTestProgram();
    plugin_ = new PInvPlugin();
    // The hold is the object's one reference.
    held_ = mzComPtrC(static_cast<mzIUnknown*>(static_cast<mzComBaseC*>(plugin_)));
  }
  void TearDown() override {
    // Dropping the hold ends the plug-in's life, so plugin_ must not be used afterwards; this
    // comes before the base class takes the host down.
    held_ = mzComPtrC();
    // The release year outlives the test object, so a year set by one test would otherwise carry
    // over into the next.
    invlink::setInvReleaseYear(0);
    translatorHostTest::TearDown();
  }
  metaObjectC caps() {
    metaTreePtrT root = nullptr;
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a
    // result; after a failure the caller gets an object around whatever root holds.
    EXPECT_EQ(plugin_->getCaps(root), 0u);
    return metaObjectC(root, true);
  }
  PInvPlugin* plugin_ = nullptr;
  mzComPtrC held_;
};

}  // namespace

TEST_F(pluginTest, The2009DescriptionDiffersInTheYearOnlyAndEveryCallBuildsItAnew) {
  struct caseS {
    int32_t year;
    const char* expected;
  };
  for (const caseS& c : {caseS{2009, "CAPS2009"}, caseS{2012, "CAPS"}}) {
    invlink::setInvReleaseYear(c.year);
    const metaObjectC first = caps();
    const metaObjectC second = caps();
    // Both descriptions are alive here, so different addresses prove two trees; had the first been
    // freed, its address could have been used again.
    EXPECT_NE(first.getThis(), second.getThis());
    maskDate(first.getThis());
    maskDate(second.getThis());
    EXPECT_TRUE(sameTree(first.getThis(), fixture().part(c.expected, "OUT"))) << c.year;
    EXPECT_TRUE(sameTree(second.getThis(), first.getThis())) << c.year;
  }
}

TEST_F(pluginTest, TheSecondInputHoldsItsNameOnlyAndEveryOutputHasABatchPageOfItsOwn) {
  const metaObjectC description = caps();
  const std::vector<metaTreePtrT> pairs =
      childrenNamed(childNamed(description.getThis(), "IOPAIRS"), "IOPAIR");
  ASSERT_EQ(pairs.size(), 4u);
  // Indices count from 0, so pairs[1] is the second pair.
  const metaTreePtrT input = childNamed(pairs[1], "INFMT");
  std::vector<std::string> fields;
  for (metaTreePtrT child = metaops::firstChild(input); child; child = metaops::nextSibling(child))
    fields.push_back(keyOf(child));
  EXPECT_EQ(fields, std::vector<std::string>{"NAME"});
  // A host that edits the batch mode of one output's page changes no other page.
  auto batchMode = [&](size_t pair) {
    const metaTreePtrT page =
        childNamed(childNamed(childNamed(childNamed(childNamed(pairs[pair], "OUTFMTS"), "OUTFMT"), "OPTIONS"),
                              "TRANSFEROPTPAGES"),
                   "OPTPAGE");
    // Finds the item by its ID text, not by its position, and gives the node holding its value; a
    // page without such an item gives null, which the callers assert against.
    for (metaTreePtrT item : childrenNamed(childNamed(page, "OPTITEMS"), "OPTITEM"))
      if (textsOf(childNamed(item, "ID")) == std::vector<std::string>{"batchmode"})
        return metaops::firstChild(childNamed(item, "VAL"));
    return static_cast<metaTreePtrT>(nullptr);
  };
  ASSERT_NE(batchMode(2), nullptr);
  // Only the third pair (index 2) is edited. If the outputs shared one page, the loop below would
  // read 1.0 for another pair too, where 0.0 is expected.
  ASSERT_EQ(store().setDouble(batchMode(2), 1.0), 0u);
  for (size_t k = 0; k < pairs.size(); ++k) {
    // Starts at a value that matches neither expected number, so a read that leaves it untouched
    // fails the comparison as well.
    double value = -1;
    ASSERT_NE(batchMode(k), nullptr) << k;
    EXPECT_EQ(store().getNumber(batchMode(k), &value), 0u);
    EXPECT_EQ(value, k == 2 ? 1.0 : 0.0) << "pair " << k + 1;
  }
}

TEST_F(pluginTest, QueryInterfaceAnswersThePluginOfTheSameObjectAndTestPreconditionOk) {
  // addRef answers the new count, so one less is the count before the call, and the release
  // restores it. With one holder it answers 2 and before is 1; once out holds the plug-in too, it
  // answers 3, giving 2.
  const unsigned before = plugin_->addRef() - 1;
  (void)plugin_->release();
  mzComPtrC out;
  EXPECT_EQ(plugin_->queryInterface(mzITranslatorPluginV1::iid(), out), 0u);
  EXPECT_EQ(out.iface(), static_cast<mzIUnknown*>(static_cast<mzITranslatorPluginV1*>(plugin_)));
  EXPECT_EQ(plugin_->addRef() - 1, before + 1) << "one more reference";
  (void)plugin_->release();
  // Here out still holds the plug-in from the query above, so its being invalid afterwards shows
  // that a refused query clears it and does not merely leave it alone.
  EXPECT_EQ(plugin_->queryInterface(mzIIDS("mzITranslatorDialogExt"), out), 1u);
  EXPECT_FALSE(out.isValid());
  const metaObjectC job = metaObjectC::create(mzComStringC("JOB"), true);
  metaTreePtrT inout = job.getThis();
  // Neither answer a caller would expect, so the 1 checked below must have been written by the
  // call.
  int ok = -1;
  EXPECT_EQ(plugin_->testPrecondition(inout, ok), 0u);
  EXPECT_EQ(ok, 1);
}

TEST_F(translatorHostTest, LoadedBeforeTheEngineStartsTheModuleRegistersInPriorityOrder) {
  // The module has to be loaded while the engine is stopped, so that its registrations can be seen
  // to wait for the start.
  ASSERT_EQ(host_.control()->stop(), 0u);
  // Searches begin at this journal position, so lines from the fixture's own set-up cannot satisfy
  // them.
  const long from = static_cast<long>(journal().size());
  ASSERT_TRUE(host_.loadModules({"invlink2012.so"}));
  EXPECT_EQ(positionOf("registerResource invlink2012.so", from), -1) << "nothing before the engine starts";
  ASSERT_EQ(host_.control()->start(), 0u);
  // The engine journals each priority step of the module's server init as the walk reaches it.
  const long init = positionOf("serverInit invlink2012.so", from);
  const long at100 = positionOf("serverInit invlink2012.so at 100", from);
  const long factory = positionOf("registerFactory invlink2012.so", from);
  const long resource = positionOf("registerResource invlink2012.so", from);
  const long at90 = positionOf("serverInit invlink2012.so at 90", from);
  const long translation = positionOf("registerTranslation invlink2012", from);
  const long at80 = positionOf("serverInit invlink2012.so at 80", from);
  const long atPlugin = positionOf("serverInit invlink2012.so at -1000", from);
  const long plugin = positionOf(registerLine + "PInvPlugin", from);
  // A line that is not found has position -1. With init at least 0, each strict comparison below
  // proves both that its line exists and that it comes later.
  EXPECT_GE(init, 0);
  EXPECT_GT(at100, init);
  EXPECT_GT(factory, at100) << "the proxy factory at 100";
  EXPECT_GT(resource, at100) << "the catalogs' table at 100";
  // The factory and the resource share one priority and their mutual order is left open, so 90 is
  // compared with the later of the two.
  EXPECT_GT(at90, std::max(factory, resource)) << "then 90";
  EXPECT_GT(translation, at90);
  EXPECT_GT(at80, translation) << "then the proxy class at 80, into the factory already registered";
  EXPECT_GT(atPlugin, at80) << "then -1000";
  EXPECT_GT(plugin, atPlugin);
  // Searching from just after the first hit finds a second registration if there is one.
  EXPECT_EQ(positionOf("registerFactory invlink2012.so", factory + 1), -1) << "one factory";
  EXPECT_EQ(positionOf("serverInit invlink2012.so at 100", at100 + 1), -1) << "no listener made late";
  EXPECT_TRUE(host_.formats()->find("PInvPlugin").object);
  const char* const languages[] = {"en", "pt", "cz", "zh", "it", "es", "ja", "ko", "fr", "de", "pl", "ru"};
  for (const char* language : languages) {
    // A path starting with ":/" names a Qt resource, not a file on disk; the check runs while the
    // module is still loaded.
    const std::string catalog = std::string(":/translations/invlink2012_") + language + ".qm";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(catalog))) << catalog;
  }
  ASSERT_TRUE(host_.stop());
  // Unregistration must follow the registration found above, and the host is stopped before its
  // modules are unloaded.
  EXPECT_GT(positionOf(unregisterLine + "PInvPlugin", from), plugin);
  EXPECT_TRUE(host_.unloadModules());
}

TEST_F(translatorHostTest, WithoutAFormatManagerNothingIsRegistered) {
  ASSERT_TRUE(
      host_.startSimulation(std::string(QUIL_SOURCE_DIR) + "/ifaces/translator/tests/data/absent.psx"));
  const long from = static_cast<long>(journal().size());
  ASSERT_TRUE(host_.loadModules({"invlink2012.so"})) << "server init answers 0";
  // Shows that the format manager was asked for and refused, so the missing registration below is
  // not just a start that never got that far.
  EXPECT_GE(positionOf("createObject zkttools.geoformatmgr: no such class", from), 0);
  EXPECT_EQ(positionOf(registerLine + "PInvPlugin", from), -1);
  EXPECT_TRUE(host_.formats()->plugins().empty());
}

TEST(invlinkRuns, TheModulesCatalogsAnswerInTheInstallationsLanguage) {
  // The plug-in's start in English: the catalog of the module's domain is loaded.
  const runS run = runHost("--language en --module invlink2012 --caps PInvPlugin", "2>/dev/null");
  ASSERT_EQ(run.status, 0) << shown(run);
  EXPECT_TRUE(has(run, "  engine: registerTranslation invlink2012: :/translations/invlink2012_en.qm"))
      << shown(run);
}
