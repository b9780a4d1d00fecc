// The SolidWorks plug-in as the host's format manager holds it: the module of the build's
// installation tree loaded into a host of the test's own, in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "swlinkTestSupport.h"
#include "translator/mzITranslatorPluginV1.h"

namespace {

// Checks the plug-in from two sides: through its own interface (the description tree,
// queryInterface, testPrecondition) and through the journal the host writes while the module is
// loaded, registered and stopped. Tests of the first kind call loadPlugin before they touch
// plugin_, object_ or caps(). The load tests drive host_ directly and compare journal positions,
// where -1 stands for a line that was not found.
class swlinkHostTest : public translatorPluginHostTest {
 protected:
  // Hides the base method of the same name, so the call inside needs its qualifier to reach the
  // two-argument one.
  void loadPlugin() { translatorPluginHostTest::loadPlugin("swlink2012.so", "PSWPlugin"); }
};

TEST_F(swlinkHostTest, EveryCallGivesANewTreeEqualToTheExpectedOne) {
  metaFixtureC fixture(swlinkData, "caps.psx");
  loadPlugin();
  const metaObjectC first = caps();
  const metaObjectC second = caps();
  ASSERT_TRUE(first.getThis() && second.getThis());
  EXPECT_NE(first.getThis(), second.getThis());
  (void)maskStamp(first.getThis());
  // DATE was emptied just above; it carries the build's stamp, which a fixed expected tree cannot
  // match.
  EXPECT_TRUE(sameTree(first.getThis(), fixture.expected("CAPS")));
  // Changing the first leaves the second as it was made.
  ASSERT_EQ(store().setStringText(
                metaops::firstChild(childNamed(childNamed(first.getThis(), "INFO"), "NAME")), "changed"),
            0u);
  (void)maskStamp(second.getThis());
  // A NAME node shared between the two trees would read "changed" here and break the equality.
  EXPECT_TRUE(sameTree(second.getThis(), fixture.expected("CAPS")));
}

TEST_F(swlinkHostTest, TheModelsInputIsANameOnlyAndBothCheckInPairsShareTheirOutput) {
  loadPlugin();
  const metaObjectC description = caps();
  const std::vector<metaTreePtrT> pairs =
      childrenNamed(childNamed(description.getThis(), "IOPAIRS"), "IOPAIR");
  // An assertion that ends the test, because pairs[0] to pairs[2] are indexed below.
  ASSERT_EQ(pairs.size(), 3u);
  // The whole key list is compared, so an additional child of INFMT fails as well as a missing
  // NAME.
  EXPECT_EQ(childKeys(childNamed(pairs[0], "INFMT")), std::vector<std::string>{"NAME"});
  const auto outputOf = [](metaTreePtrT pair) { return childNamed(childNamed(pair, "OUTFMTS"), "OUTFMT"); };
  EXPECT_EQ(textsOf(childNamed(outputOf(pairs[1]), "NAME")), std::vector<std::string>{"METANATIVE"});
  EXPECT_TRUE(sameTree(outputOf(pairs[1]), outputOf(pairs[2]))) << "the check-in pairs' outputs are one";
  // Differing inputs show that the two pairs are not simply the same pair listed twice.
  EXPECT_FALSE(sameTree(childNamed(pairs[1], "INFMT"), childNamed(pairs[2], "INFMT")));
}

TEST_F(swlinkHostTest, QueryInterfaceAnswersThePluginInterfaceAndTheObjectOnly) {
  loadPlugin();
  struct caseS {
    const char* iid;
    unsigned status;
  };
  const caseS cases[] = {
      {"mzITranslatorPluginV1", 0},
      {"mzIUnknown", 0},
      {"mzITranslatorDialogExt", 1},  // the plug-in has no option dialogs
      {"mzIDispatch", 1},
      {"mzITranslatorRegistry", 1},
  };
  for (const caseS& c : cases) {
    // Starting from a filled pointer gives the refused cases their meaning: an empty one would
    // pass the isValid check even if queryInterface never touched it.
    mzComPtrC out(object_);  // a held pointer is emptied first
    EXPECT_EQ(object_->queryInterface(mzIIDS(c.iid), out), c.status) << c.iid;
    EXPECT_EQ(out.isValid(), c.status == 0) << c.iid;
  }
}

TEST_F(swlinkHostTest, TestPreconditionAcceptsAnEmptyJobAndLeavesItAlone) {
  loadPlugin();
  const metaObjectC empty = metaObjectC::create(mzComStringC("JOB"), true);
  // The copy is taken before the call, since comparing the job with itself afterwards would prove
  // nothing.
  const metaObjectC before = copyTree(empty.getThis());
  metaTreePtrT inout = empty.getThis();
  // Neither 0 nor 1, so the value 1 below can only come from the call.
  int ok = -1;
  EXPECT_EQ(plugin_->testPrecondition(inout, ok), 0u);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(inout, empty.getThis());
  EXPECT_TRUE(sameTree(empty.getThis(), before.getThis()));
}

// The module loaded into the running engine, or before the engine starts and then started: its
// proxy factory (with "myAppProxy") is registered before the plug-in; at stop the plug-in is
// unregistered after the module's server done; the module then unloads without a fault.
class swlinkLoadTest : public swlinkHostTest {
 protected:
  // Takes one path for both load times: with beforeStart the engine is stopped, the module loaded,
  // the journal checked for silence and the engine started again. From there the expected order is
  // the same: factory, plug-in, server done, unregistration.
  void expectRegistrationOrderOverLoadAndStop(bool beforeStart) {
    // Lines of this test only: the host's journal runs on over the process.
    const long from = static_cast<long>(journal().size());
    if (beforeStart) {
      ASSERT_EQ(host_.control()->stop(), 0u);
    }
    ASSERT_TRUE(host_.loadModules({"swlink2012.so"}));
    if (beforeStart) {
      EXPECT_EQ(positionOf("registerFactory swlink2012.so", from), -1) << "nothing before the engine starts";
      EXPECT_EQ(positionOf(registerLine, from), -1);
      ASSERT_EQ(host_.control()->start(), 0u);
    }
    const long factory = positionOf("registerFactory swlink2012.so", from);
    const long registered = positionOf(registerLine + "PSWPlugin", from);
    // Needed beside the next check: with the factory line missing, factory is -1 and any found
    // registration would still count as later.
    EXPECT_GE(factory, 0);
    EXPECT_GT(registered, factory);
    EXPECT_EQ(count(registerLine + "PSWPlugin"), 1) << "one plug-in object";
    EXPECT_EQ(positionOf("registerResource swlink2012.so", from), -1) << "no resource table";
    EXPECT_EQ(positionOf("registerTranslation swlink2012", from), -1) << "no translation domain";
    EXPECT_TRUE(host_.formats()->find("PSWPlugin").object);
    ASSERT_TRUE(host_.stop());
    const long done = positionOf("serverDone swlink2012.so", from);
    EXPECT_GT(done, registered);
    EXPECT_GT(positionOf(unregisterLine + "PSWPlugin", from), done);
    EXPECT_FALSE(host_.formats()->find("PSWPlugin").object);
    EXPECT_TRUE(host_.unloadModules()) << "the registration objects go after server done";
  }
};

TEST_F(swlinkLoadTest, LoadedIntoARunningEngineThePluginRegistersAfterTheProxyFactory) {
  expectRegistrationOrderOverLoadAndStop(false);
}

TEST_F(swlinkLoadTest, LoadedBeforeTheEngineStartsThePluginRegistersWhenItStarts) {
  expectRegistrationOrderOverLoadAndStop(true);
}

TEST_F(swlinkHostTest, WithoutAFormatManagerServerInitAnswers0AndNothingIsRegisteredOrUnregistered) {
  ASSERT_TRUE(
      host_.startSimulation(std::string(QUIL_SOURCE_DIR) + "/ifaces/translator/tests/data/absent.psx"));
  // Taken after the simulation has started, so that only lines from the module's load onwards are
  // searched.
  const long from = static_cast<long>(journal().size());
  ASSERT_TRUE(host_.loadModules({"swlink2012.so"})) << "server init answers 0 and logs no fault";
  // Shows that the format manager was asked for and refused, so the missing registration below has
  // that cause.
  EXPECT_GE(positionOf("createObject zkttools.geoformatmgr: no such class", from), 0);
  EXPECT_EQ(positionOf(registerLine, from), -1);
  EXPECT_TRUE(host_.formats()->plugins().empty());
  ASSERT_TRUE(host_.stop());
  EXPECT_GE(positionOf("serverDone swlink2012.so", from), 0);
  // PTranslatorPluginAutoRegister calls unregisterPlugin only while registry is valid, and a
  // failed mzComCreateObject leaves it empty.
  EXPECT_EQ(positionOf(unregisterLine, from), -1);
}

}  // namespace
