// The replacement of selected components by one model against the Pro/TOOLKIT stand-in, with the
// simulated host in process receiving the error message: the assembly top of data/replace/ (the
// sub-assembly sub holding a block at depth 2, a block and a slot at depth 1). The stand-in's
// journal, the host's journal and the saved assemblies are compared as trees with data/replace/
// (QUIL_RECORD_EXPECTED set writes them, to be read over).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "proe/tkReplaceSelection.h"
#include "tkfeatQueriesSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

using namespace tkproetest;
namespace fs = std::filesystem;

class tkReplaceSelection : public queriesFixture {
 protected:
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    for (ProSelection& selection : selections_) ProSelectionFree(&selection);
    queriesFixture::TearDown();
  }
  // A fresh session with the assembly top retrieved (its members, the bare part and a part named
  // "SUB" beside it) and the host started anew.
  ProMdl top() {
    host_.stop();
    host_.unloadModules();
    for (ProSelection& selection : selections_) ProSelectionFree(&selection);
    selections_.clear();
    fresh();
    for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
    for (const char* member : {"block.prt.1", "slot.prt.1", "bare.prt.1"}) copyIn(member);
    fs::copy_file(root_ + "bare.prt.1", root_ + "SUB.prt.1");
    for (const char* file : {"top.asm.1", "sub.asm.1"})
      fs::copy_file(testData + "replace/" + file, root_ + file);
    const std::string script = root_ + "host.psx";
    std::ofstream(script) << "OBJECT( NAME(\"app\") RUNNING(\"Zentrova.application\") )\n";
    EXPECT_TRUE(host_.start(QUIL_INST_DIR));
    EXPECT_TRUE(host_.startSimulation(script));
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"top", PRO_MDL_ASSEMBLY, &model), PRO_TK_NO_ERROR);
    return model;
  }
  static ProMdl model(const char16_t* name, ProMdlType type) {
    ProMdl found = nullptr;
    EXPECT_EQ(ProMdlRetrieve(name, type, &found), PRO_TK_NO_ERROR);
    return found;
  }
  // The selection of the component at the ids below the top (kept until the case ends).
  ProSelection component(ProMdl assembly, std::vector<int> ids) {
    ProAsmcomppath path{};
    EXPECT_EQ(ProAsmcomppathInit(assembly, ids.data(), static_cast<int>(ids.size()), &path), PRO_TK_NO_ERROR);
    ProMdl member = nullptr;
    EXPECT_EQ(ProAsmcomppathMdlGet(&path, &member), PRO_TK_NO_ERROR);
    ProModelitem item{};
    EXPECT_EQ(ProMdlToModelitem(member, &item), PRO_TK_NO_ERROR);
    ProSelection selection = nullptr;
    EXPECT_EQ(ProSelectionAlloc(&path, &item, &selection), PRO_TK_NO_ERROR);
    selections_.push_back(selection);
    return selection;
  }
  static blockListT<ProSelection> listOf(const std::vector<ProSelection>& selections) {
    blockListT<ProSelection> list;
    for (ProSelection selection : selections) EXPECT_TRUE(list.add(selection));
    return list;
  }
  // The host's journal so far equals data/replace/<name>.
  ::testing::AssertionResult hostAs(const std::string& name) {
    const std::string written = root_ + "host.journal";
    const metaObjectC journal(host_.simulation()->journalTree(), true);
    if (journal.saveToFile(mzComStringC(written.c_str()), 1, 1) != 1)
      return ::testing::AssertionFailure() << "the host journal cannot be written";
    return fileAs(written, "replace/" + name);
  }
  zentrovaHostC host_;
  std::vector<ProSelection> selections_;
};

// Positions inside a model named as the replacement are removed: the block inside sub replaced by
// sub itself, or by the part "SUB", whose name differs only in case. Alone it leaves nothing to
// replace ("Keine Ersetzung..." and the count); beside the block at depth 1 only the count is
// told, and the block is replaced.
TEST_F(tkReplaceSelection, PositionsInsideTheReplacementAreNotReplaced) {
  struct caseS {
    const char* name;
    const char16_t* replacement;
    ProMdlType type;
    bool withBlock;
  };
  const caseS cases[] = {
      {"own-parent", u"sub", PRO_MDL_ASSEMBLY, false},
      {"own-parent-beside", u"sub", PRO_MDL_ASSEMBLY, true},
      {"case-only", u"SUB", PRO_MDL_PART, false},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    ProMdl assembly = top();
    std::vector<ProSelection> chosen{component(assembly, {1, 1})};
    if (c.withBlock) chosen.push_back(component(assembly, {2}));
    blockListT<ProSelection> list = listOf(chosen);
    int32_t removed = -1;
    blockListT<ProSelection> filtered = list;
    EXPECT_EQ(FilterReplacePositionsWRTReplacementStructure(filtered, model(c.replacement, c.type), &removed),
              0);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(filtered.count(), c.withBlock ? 1u : 0u);
    EXPECT_EQ(replaceSelection(assembly, list, model(c.replacement, c.type)), 1);
    EXPECT_TRUE(hostAs(std::string(c.name) + ".host"));
    EXPECT_TRUE(journalAs(std::string("../replace/") + c.name + ".journal"));
  }
}

// Two selections at depth 1 around one at depth 2: the deeper is replaced first, then the two in
// their order; all replaced, nothing is told.
TEST_F(tkReplaceSelection, TheDeepestAreReplacedFirstAndSuccessIsNotTold) {
  ProMdl assembly = top();
  blockListT<ProSelection> list =
      listOf({component(assembly, {3}), component(assembly, {1, 1}), component(assembly, {2})});
  EXPECT_EQ(replaceSelection(assembly, list, model(u"bare", PRO_MDL_PART)), 1);
  EXPECT_TRUE(hostAs("order.host"));
  EXPECT_TRUE(journalAs("../replace/order.journal"));
  EXPECT_TRUE(savedAs(assembly, "../replace/order-top.asm.expected"));
}

// One replacement that fails (its tree cannot be had) and one that stays incomplete: the heading
// and the failure count, then the heading again and the incomplete count.
TEST_F(tkReplaceSelection, FailedAndIncompleteReplacementsAreToldUnderTheirHeadings) {
  ProMdl assembly = top();
  quilProeControl()->addRule("ProFeatureElemtreeCreate", 1, PRO_TK_GENERAL_ERROR);
  quilProeControl()->setFeatureOutcome(1000, 0, 0, 1, 0);
  blockListT<ProSelection> list = listOf({component(assembly, {2}), component(assembly, {3})});
  EXPECT_EQ(replaceSelection(assembly, list, model(u"bare", PRO_MDL_PART)), 1);
  EXPECT_TRUE(hostAs("failed-incomplete.host"));
  EXPECT_TRUE(journalAs("../replace/failed-incomplete.journal"));
}

TEST_F(tkReplaceSelection, AnEmptyListReplacesNothing) {
  ProMdl assembly = top();
  blockListT<ProSelection> none;
  EXPECT_EQ(replaceSelection(assembly, none, model(u"bare", PRO_MDL_PART)), -1);
  EXPECT_TRUE(hostAs("empty.host"));
}

// A path that cannot be read stops the filter: the positions after it in the list are filtered
// already, those before it kept; the replacement then replaces nothing and tells nothing. The log
// holds the calls under their texts and the check of the failing one.
TEST_F(tkReplaceSelection, AnUnreadablePathStopsTheFilterAndTheReplacement) {
  ProMdl assembly = top();
  const std::vector<ProSelection> chosen{component(assembly, {2}), component(assembly, {3}),
                                         component(assembly, {1, 1})};
  ProMdl sub = model(u"sub", PRO_MDL_ASSEMBLY);
  // The walk reads the last path first: the second read is that of the slot.
  quilProeControl()->addRule("ProSelectionAsmcomppathGet", 2, PRO_TK_GENERAL_ERROR);
  blockListT<ProSelection> filtered = listOf(chosen);
  int32_t removed = -1;
  const std::string log =
      logText([&] { EXPECT_EQ(FilterReplacePositionsWRTReplacementStructure(filtered, sub, &removed), -1); });
  EXPECT_EQ(removed, 1);
  ASSERT_EQ(filtered.count(), 2u);
  EXPECT_EQ(filtered[0], chosen[0]);
  EXPECT_EQ(filtered[1], chosen[1]);
  EXPECT_TRUE(logIs("replace-filter-fails.log", log));

  quilProeControl()->addRule("ProSelectionAsmcomppathGet", 5, PRO_TK_GENERAL_ERROR);
  blockListT<ProSelection> list = listOf(chosen);
  EXPECT_EQ(replaceSelection(assembly, list, sub), 0);
  EXPECT_TRUE(hostAs("empty.host"));
}

}  // namespace
