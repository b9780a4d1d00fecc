// The Pro/TOOLKIT stand-in's placement dialog (the control says whether the user places the
// component) and its lookups of features and patterns by id while components are reordered,
// deleted and patterned again. top.asm.1 and block.prt.1 of data/geometry.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::integerRow;
using proetest::row;
using proetest::wide;

// Places copies of a block in an assembly and checks what the toolkit answers about them once they
// are redefined, moved, deleted or patterned. SetUp retrieves both models from a scratch
// directory; assemble adds components, pattern makes feature patterns of them, and members and
// status read the patterns back. Features are addressed throughout by id and owning model, so the
// tests can hold on to a record while the assembly changes around it. The handles top_ and block_
// last until the next reset.
class proePlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-placement-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* name : {"block.prt.1", "top.asm.1"})
      fs::copy_file(data + "geometry/" + name, dir_ / name);
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"top", PRO_MDL_ASSEMBLY, &top_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"block", PRO_MDL_PART, &block_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // The matrix is the identity, so all components lie in the same place and differ by their ids.
  // The checks are EXPECTs because an ASSERT cannot be used in a function that returns a value.
  ProAsmcomp assemble() {
    const ProMatrix at = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ProAsmcomp component{};
    EXPECT_EQ(ProAsmcompAssemble(top_, block_, at, &component), PRO_TK_NO_ERROR);
    return component;
  }
  // A feature pattern of the leader with count instances.
  void pattern(const ProFeature& leader, int count) {
    const std::vector<ProUtilElemtreeRow> rows{row(0, 604), integerRow(1, 3134, count)};
    ProElement tree = nullptr;
    ASSERT_EQ(ProUtilElemtreeCreate(rows.data(), static_cast<int>(rows.size()), nullptr, &tree),
              PRO_TK_NO_ERROR);
    ASSERT_EQ(ProPatternCreate(&leader, PRO_FEAT_PATTERN, tree), PRO_TK_NO_ERROR);
    // The tests go on using the pattern after this, so it must not depend on the caller's tree.
    ProElementFree(&tree);
  }
  // The first id in the record is the leader's and is skipped: a pattern of 3 gives two members.
  // Without a pattern the list is empty.
  std::vector<int> members(const ProFeature& leader) {
    Pro_Pattern* record = proptn_get_pattern(top_, leader.id, PRO_FEAT_PATTERN);
    return record ? std::vector<int>(record->ids + 1, record->ids + record->count) : std::vector<int>{};
  }
  // Gives -1 when the call fails, which the test below uses to tell a deleted feature from one
  // that is in no pattern.
  static ProPatternStatus status(const ProFeature& feature) {
    ProPatternStatus answer = -1;
    return ProFeaturePatternStatusGet(&feature, &answer) == PRO_TK_NO_ERROR ? answer : -1;
  }

  fs::path dir_;
  ProMdl top_ = nullptr, block_ = nullptr;
};

TEST_F(proePlacement, TheDialogAnswersAsTheControlSays) {
  ProAsmcomp component = assemble();
  EXPECT_EQ(ProAsmcompConstrRedefUI(&component), PRO_TK_NO_ERROR) << "a fresh session's user places it";
  quilProeControl()->setPlacementDialog(0);
  EXPECT_EQ(ProAsmcompConstrRedefUI(&component), PRO_TK_USER_ABORT);
  quilProeControl()->setPlacementDialog(1);
  EXPECT_EQ(ProAsmcompConstrRedefUI(&component), PRO_TK_NO_ERROR);
  // Not a component, or none.
  ProFeature csys{PRO_FEATURE, 1, top_};
  EXPECT_EQ(ProAsmcompConstrRedefUI(&csys), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProAsmcompConstrRedefUI(nullptr), PRO_TK_BAD_INPUTS);
  // The dialog is set to abort just before the reset, so the success below shows that the reset
  // restored the default.
  quilProeControl()->setPlacementDialog(0);
  quilProeControl()->reset();
  // The reset ended the session that top_ and block_ belonged to; SetUp retrieves them again
  // before the next assemble.
  SetUp();
  component = assemble();
  EXPECT_EQ(ProAsmcompConstrRedefUI(&component), PRO_TK_NO_ERROR) << "reset: the user places it again";
}

// Features are found by id after they move and after others go; a pattern deleted and made again
// with as many members answers for its new members only.
TEST_F(proePlacement, FeaturesAndPatternsAreFoundAfterTheyChange) {
  const ProAsmcomp first = assemble();
  const ProAsmcomp second = assemble();
  const ProAsmcomp third = assemble();
  ProFeature found{};
  ASSERT_EQ(ProFeatureInit(top_, third.id, &found), PRO_TK_NO_ERROR);
  // The last component moves to the first place. Its id stays the same while its number, which
  // counts from 1, changes.
  ASSERT_EQ(ProFeatureReorder(top_, &third.id, 1, 1), PRO_TK_NO_ERROR);
  int number = 0;
  EXPECT_EQ(ProFeatureNumberGet(&third, &number), PRO_TK_NO_ERROR);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(ProFeatureDelete(top_, &second.id, 1, nullptr, 0), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProFeatureInit(top_, second.id, &found), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(ProFeatureInit(top_, first.id, &found), PRO_TK_NO_ERROR);

  pattern(first, 3);
  const std::vector<int> before = members(first);
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(status(first), PRO_PATTERN_LEADER);
  EXPECT_EQ(status({PRO_FEATURE, before[1], top_}), PRO_PATTERN_MEMBER);
  EXPECT_EQ(status(third), PRO_PATTERN_NONE);
  ProPattern made{};
  ASSERT_EQ(ProFeaturePatternGet(&first, PRO_FEAT_PATTERN, &made), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProPatternDelete(&made), PRO_TK_NO_ERROR);
  EXPECT_EQ(status(first), PRO_PATTERN_NONE);
  // Deleting the pattern removes its members, so their status cannot be read, while the leader
  // stays as an ordinary feature.
  EXPECT_EQ(status({PRO_FEATURE, before[0], top_}), -1) << "the old members are gone";
  pattern(first, 3);
  const std::vector<int> after = members(first);
  ASSERT_EQ(after.size(), 2u);
  // New members get new ids. Answers kept from the first pattern would show here, as both patterns
  // have the same leader and size.
  EXPECT_NE(after, before);
  for (const int id : after) EXPECT_EQ(status({PRO_FEATURE, id, top_}), PRO_PATTERN_MEMBER) << id;
  ProPattern again{};
  const ProFeature member{PRO_FEATURE, after[0], top_};
  // The pattern can be reached from a member as well as from the leader, and leads back to the
  // same leader.
  ASSERT_EQ(ProFeaturePatternGet(&member, PRO_FEAT_PATTERN, &again), PRO_TK_NO_ERROR);
  ProFeature leader{};
  ASSERT_EQ(ProPatternLeaderGet(&again, &leader), PRO_TK_NO_ERROR);
  EXPECT_EQ(leader.id, first.id);
  // made was filled before the delete. The leader has a pattern again, but the old record must not
  // be taken for the new one.
  EXPECT_EQ(ProPatternLeaderGet(&made, &leader), PRO_TK_BAD_INPUTS) << "the deleted pattern is none";
}

}  // namespace
