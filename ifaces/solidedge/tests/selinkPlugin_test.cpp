// The Solid Edge plug-in as the host's format manager holds it: the module of the build's
// installation tree loaded into a host of the test's own, in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "selinkTestSupport.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translatorTestSupport.h"

namespace {

class selinkHostTest : public translatorPluginHostTest {
 protected:
  // This overload hides the base's loadPlugin of two arguments, so the call has to name the base
  // class; unqualified, it would find only this one and not compile.
  void loadPlugin() { translatorPluginHostTest::loadPlugin("selink103.so", "PSEPlugin"); }
};

// A null element and an element without texts both give "". Where the difference counts, as with
// GROUP below, the test checks the node itself.
std::string textOf(metaTreePtrT element) {
  const std::vector<std::string> texts = element ? textsOf(element) : std::vector<std::string>{};
  return texts.empty() ? "" : texts.front();
}

// Gives -1 for a null element, and also when the store writes no number, since its status is
// dropped. The modes expected below are 1 and 2, so a missing OUTMODE cannot match. The cast cuts
// off a fraction: 2.7 would read as 2.
int numberOf(metaTreePtrT element) {
  double value = -1;
  if (element) (void)store().getNumber(metaops::firstChild(element), &value);
  return static_cast<int>(value);
}

}  // namespace

TEST_F(selinkHostTest, TheDescriptionIsTheExpectedOneAndEveryCallBuildsItAnew) {
  metaFixtureC fixture(selinkData, "caps.psx");
  loadPlugin();
  const metaObjectC first = caps();
  // The date is blanked in each tree before that tree is compared, so the comparison does not
  // depend on it.
  blankDate(first.getThis());
  EXPECT_TRUE(sameTree(first.getThis(), fixture.expected("CAPS")));
  const metaObjectC second = caps();
  // The first description is still held here, so different node pointers mean a tree built anew
  // and not one handed out twice.
  EXPECT_NE(second.getThis(), first.getThis());
  blankDate(second.getThis());
  EXPECT_TRUE(sameTree(second.getThis(), first.getThis()));
}

TEST_F(selinkHostTest, EachPairCarriesTheVersionInItsNamesAndItsGroupsVersionsModesAndPage) {
  loadPlugin();
  const metaObjectC description = caps();
  // group: nullptr when the field is not written.
  struct caseS {
    const char* inName;
    const char* outName;
    const char* group;
    bool versions;
    int outMode;
  };
  // Row k is compared with pair k, so the rows must stand in the order of the description's pairs.
  // The first two rows differ only in the group: no field at all, then "3DNATIVE".
  const caseS cases[] = {
      {"META3DV2", "SolidEdge_3d_ST3", nullptr, false, 1},
      {"META3DV2", "SolidEdge_3d_ST3", "3DNATIVE", false, 1},
      {"META3DV2", "Parasolid_ascii_ST3", "", false, 1},
      {"META3DV2", "Parasolid_bin_ST3", "", true, 1},
      {"META3DV2", "jt_ST3", "", true, 1},
      {"NATSOLIDEDGEPART_JTST3", "METANATIVE", nullptr, false, 2},
      {"NATSOLIDEDGEPART_XTST3", "METANATIVE", nullptr, false, 2},
      {"NATSOLIDEDGEPART_XBST3", "METANATIVE", nullptr, false, 2},
      {"NATSOLIDEDGEPARTST3", "METANATIVE", nullptr, false, 2},
      {"NATSOLIDEDGEASMST3", "METANATIVE", nullptr, false, 2},
      {"NATSOLIDEDGEPSMST3", "METANATIVE", nullptr, false, 2},
      {"META2DV2", "SolidEdge_2d_ST3", nullptr, false, 1},
      {"META2DV2", "SolidEdge_2d_ST3", "2DNATIVE", false, 1},
  };
  const std::vector<metaTreePtrT> pairs =
      childrenNamed(childNamed(description.getThis(), "IOPAIRS"), "IOPAIR");
  // Must stop the test on a mismatch: the loop runs over the pairs but indexes the rows, and a
  // 14th pair would read past the 13 rows.
  ASSERT_EQ(pairs.size(), std::size(cases));
  for (size_t k = 0; k < pairs.size(); ++k) {
    const caseS& c = cases[k];
    SCOPED_TRACE("pair " + std::to_string(k + 1));
    EXPECT_EQ(textOf(childNamed(childNamed(pairs[k], "INFMT"), "NAME")), c.inName);
    const std::vector<metaTreePtrT> outputs = childrenNamed(childNamed(pairs[k], "OUTFMTS"), "OUTFMT");
    // Stops before front() is called on an empty list.
    ASSERT_EQ(outputs.size(), 1u);
    const metaTreePtrT output = outputs.front();
    EXPECT_EQ(textOf(childNamed(output, "NAME")), c.outName);
    const metaTreePtrT group = childNamed(output, "GROUP");
    EXPECT_EQ(group != nullptr, c.group != nullptr);
    // Both must be there: a std::string cannot be made from a null group, and a group present on
    // one side only has already failed the check above.
    if (group && c.group) {
      EXPECT_EQ(textsOf(group), std::vector<std::string>{c.group}) << "an empty group is an empty text";
    }
    const metaTreePtrT versions = childNamed(output, "VERSIONS");
    EXPECT_EQ(versions != nullptr, c.versions);
    if (versions) {
      EXPECT_EQ(textsOf(versions), std::vector<std::string>{"ST3"});
    }
    EXPECT_EQ(numberOf(childNamed(output, "OUTMODE")), c.outMode);
    // The batch export page with its two items on every output.
    const metaTreePtrT page =
        childNamed(childNamed(childNamed(output, "OPTIONS"), "TRANSFEROPTPAGES"), "OPTPAGE");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(textOf(childNamed(page, "ID")), "OPTPAGEBATCHEXPORT");
    std::vector<std::string> items;
    for (metaTreePtrT item : childrenNamed(childNamed(page, "OPTITEMS"), "OPTITEM"))
      items.push_back(textOf(childNamed(item, "ID")));
    // Compares the whole list, so a further item, a missing one or another order fails too.
    EXPECT_EQ(items, (std::vector<std::string>{"batchrestartlimit", "batchmode"}));
  }
}

TEST_F(selinkHostTest, TestPreconditionTakesAnEmptyNodeAndLeavesItAlone) {
  loadPlugin();
  const metaObjectC empty = metaObjectC::create(mzComStringC("JOB"), true);
  // A copy taken before the call, since a change made in place would show in both handles to the
  // same node.
  const metaObjectC before = copyTree(empty.getThis());
  metaTreePtrT inout = empty.getThis();
  // Starts at a value the test does not accept, so the 1 below must have been written by the call.
  int ok = -1;
  EXPECT_EQ(plugin_->testPrecondition(inout, ok), 0u);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(inout, empty.getThis());
  EXPECT_TRUE(sameTree(empty.getThis(), before.getThis()));
}

TEST_F(selinkHostTest, QueryInterfaceAnswersThePluginInterfaceAndTheObjectOnly) {
  loadPlugin();
  struct caseS {
    const char* iid;
    unsigned status;
  };
  const caseS cases[] = {
      {"mzITranslatorPluginV1", 0},
      {"MZITRANSLATORPLUGINV1", 0},  // name identifiers compare without regard to case
      {"mzIUnknown", 0},
      {"mzITranslatorDialogExt", 1},  // the plug-in has no option dialogs
      {"mzIDispatch", 1},
  };
  for (const caseS& c : cases) {
    // A new pointer for each identifier, so that an interface from an earlier row cannot pass for
    // an answer to this one.
    mzComPtrC out;
    EXPECT_EQ(object_->queryInterface(mzIIDS(c.iid), out), c.status) << c.iid;
    EXPECT_EQ(out.isValid(), c.status == 0) << c.iid;
  }
}

TEST_F(selinkHostTest, AJobOfNoFormatTheLinkConvertsFailsWithoutAResponseText) {
  ASSERT_TRUE(host_.startSimulation(std::string(QUIL_SOURCE_DIR) + "/samples/jobs/minimal-host.psx"));
  loadPlugin();
  // A bare JOB element names neither an input nor an output format. The response text is looked
  // for in this same tree, because the call is given the job's own node.
  const metaObjectC job = metaObjectC::create(mzComStringC("JOB"), true);
  EXPECT_EQ(plugin_->convertMetaTree(job.getThis(), mzComPtrT<mzITranslatorProgress>()), 1u);
  EXPECT_EQ(childNamed(job.getThis(), "RESTEXT"), nullptr);
}

namespace {

// The module loaded into the running engine, or before the engine starts and then started: the
// resource table and the translation domain are registered before the plug-in; at stop the
// plug-in goes first, the resource table last; the module then unloads without a fault.
class selinkLoadTest : public selinkHostTest {
 protected:
  void expectRegistrationOrderOverLoadAndStop(bool beforeStart) {
    // Lines of this test only: the host's journal runs on over the process.
    const long from = static_cast<long>(journal().size());
    // The engine is already running when a test begins, so this case stops it first and loads the
    // module into a stopped engine.
    if (beforeStart) {
      ASSERT_EQ(host_.control()->stop(), 0u);
    }
    ASSERT_TRUE(host_.loadModules({"selink103.so"}));
    if (beforeStart) {
      // positionOf answers -1 when no line from this test matches; here that is the wanted result.
      EXPECT_EQ(positionOf("registerResource selink103.so", from), -1) << "nothing before the engine starts";
      EXPECT_EQ(positionOf(registerLine, from), -1);
      ASSERT_EQ(host_.control()->start(), 0u);
    }
    expectRegisteredInOrder("selink103", "PSEPlugin", from);
    EXPECT_TRUE(host_.formats()->find("PSEPlugin").object);
    ASSERT_TRUE(host_.stop());
    // The stop must leave registration, server done and unregistration in this order. If the
    // server done line is missing, its position is -1, which cannot be greater than the
    // registration's, so the first check fails.
    const long done = positionOf("serverDone selink103.so", from);
    EXPECT_GT(done, positionOf(registerLine + "PSEPlugin", from));
    EXPECT_GT(positionOf(unregisterLine + "PSEPlugin", from), done);
    expectUnregisteredInOrder("selink103", "PSEPlugin", from);
    // Looked up while the module is still loaded: the stop alone must take the plug-in out of the
    // format manager.
    EXPECT_FALSE(host_.formats()->find("PSEPlugin").object);
    EXPECT_TRUE(host_.unloadModules()) << "the registration objects go after server done";
  }
};

}  // namespace

TEST_F(selinkLoadTest, LoadedIntoARunningEngineThePluginRegistersAfterTableAndDomain) {
  expectRegistrationOrderOverLoadAndStop(false);
}

TEST_F(selinkLoadTest, LoadedBeforeTheEngineStartsThePluginRegistersWhenItStarts) {
  // With true, the registration lines must be absent after the load and appear only once the
  // engine starts; from there on both cases share the same checks.
  expectRegistrationOrderOverLoadAndStop(true);
}
