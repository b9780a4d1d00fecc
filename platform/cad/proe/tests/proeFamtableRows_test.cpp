// The Pro/TOOLKIT stand-in's family-table rows on data/famtable/plate.prt.1 (rows added, changed
// and removed, the generic saved and compared with data/famtable/edited.prt and readded.prt
// through the tree store), and the default names of features and groups, with a feature read
// without a name of its own (data/famtable/unnamed.prt.1).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitFamtable.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::narrow;
using proetest::sameTrees;
using proetest::wide;

// Tests editing the rows of a part's family table, and the own and default names of features and
// groups. Two visitor callbacks copy each visited row or column into a vector passed as
// application data, which gives the tests plain lists to index. The fixture retrieves the generic
// part plate in a temporary folder and prepares one table handle that the row tests share. Those
// tests add, change or remove rows through the handle, then save the generic and compare the new
// version with an expected file.
ProError keepRow(ProFaminstance* record, ProError, ProAppData rows) {
  static_cast<std::vector<ProFaminstance>*>(rows)->push_back(*record);
  return PRO_TK_NO_ERROR;
}
// The cast is unchecked, so the application data must point to a vector of ProFamtableItem.
// Returning PRO_TK_NO_ERROR lets the visit go on to the next column.
ProError keepColumn(ProFamtableItem* record, ProError, ProAppData columns) {
  static_cast<std::vector<ProFamtableItem>*>(columns)->push_back(*record);
  return PRO_TK_NO_ERROR;
}

class proeFamtableRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-famrows-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* file : {"plate.prt.1", "unnamed.prt.1"})
      fs::copy_file(data + "famtable/" + file, dir_ / file);
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"plate", PRO_MDL_PART, &generic_), PRO_TK_NO_ERROR);
    // Needs the retrieved generic. Every later row call goes through this handle or through rows
    // made from it.
    ASSERT_EQ(ProFamtableInit(generic_, &table_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Returns copies as the table stands at the call, so a list taken earlier does not follow later
  // edits and has to be fetched again.
  std::vector<ProFaminstance> rows() {
    std::vector<ProFaminstance> found;
    EXPECT_EQ(ProFamtableInstanceVisit(&table_, keepRow, nullptr, &found), PRO_TK_NO_ERROR);
    return found;
  }
  std::vector<ProFamtableItem> columns() {
    std::vector<ProFamtableItem> found;
    EXPECT_EQ(ProFamtableItemVisit(&table_, keepColumn, nullptr, &found), PRO_TK_NO_ERROR);
    return found;
  }

  fs::path dir_;
  ProMdl generic_ = nullptr;
  ProFamtable table_{};
};

TEST_F(proeFamtableRows, RowsAreAddedChangedAndRemovedInTheModelFile) {
  EXPECT_EQ(ProFamtableCheck(&table_), PRO_TK_NO_ERROR);
  ProFaminstance made{};
  ASSERT_EQ(ProFaminstanceInit(u"plate-10", &table_, &made), PRO_TK_NO_ERROR);
  EXPECT_EQ(rows().size(), 2u) << "the record alone changes no table";
  // Differing from PLATE-10 in case only, it is a row of its own; the same name twice is not.
  ASSERT_EQ(ProFaminstanceAdd(&made), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProFaminstanceAdd(&made), PRO_TK_GENERAL_ERROR);
  // Its cells come from the generic; d0 and FINISH written.
  const std::vector<ProFamtableItem> items = columns();
  // The columns are picked by position below, so the test depends on this count and on the file's
  // column order.
  ASSERT_EQ(items.size(), 4u);
  ProFamtableItem d0 = items[0], finish = items[2], note = items[3];
  ProParamvalue value{};
  ASSERT_EQ(ProFaminstanceValueGet(&made, &d0, &value), PRO_TK_NO_ERROR);
  EXPECT_EQ(value.type, PRO_PARAM_DOUBLE);
  EXPECT_EQ(value.value.d_val, 5.0);
  value.value.d_val = 7.5;
  EXPECT_EQ(ProFaminstanceValueSet(&made, &d0, &value), PRO_TK_NO_ERROR);
  // The record still holds the 7.5 written for d0, so it is cleared before it is reused for a
  // boolean.
  value = ProParamvalue{};
  value.type = PRO_PARAM_BOOLEAN;
  value.value.l_val = 1;
  EXPECT_EQ(ProFaminstanceValueSet(&made, &finish, &value), PRO_TK_NO_ERROR);
  // 55 is no valid parameter type; the note cell must refuse it and keep what it had.
  value.type = 55;
  EXPECT_EQ(ProFaminstanceValueSet(&made, &note, &value), PRO_TK_BAD_INPUTS);
  // PLATE-20 goes; an instance the table does not hold is refused.
  std::vector<ProFaminstance> held = rows();
  // The two original rows plus the new one. Additions go to the end, so index 1 is still PLATE-20.
  ASSERT_EQ(held.size(), 3u);
  ASSERT_EQ(ProFaminstanceRemove(&held[1]), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProFaminstanceRemove(&held[1]), PRO_TK_BAD_INPUTS);
  ASSERT_EQ(ProMdlSave(generic_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((dir_ / "plate.prt.2").string(), data + "famtable/edited.prt"));
  // The new row's model is its own, not PLATE-10's.
  ProMdl instance = nullptr;
  ASSERT_EQ(ProFaminstanceRetrieve(&made, &instance), PRO_TK_NO_ERROR);
  ProName name{};
  ASSERT_EQ(ProMdlNameGet(instance, name), PRO_TK_NO_ERROR);
  // A lookup that ignored case could return the model of PLATE-10, whose name is in capitals.
  EXPECT_EQ(narrow(name), "plate-10");
}

TEST_F(proeFamtableRows, ARowAddedBackForItsInstanceModelKeepsItsValues) {
  std::vector<ProFaminstance> held = rows();
  ASSERT_EQ(held.size(), 2u);
  ProMdl instance = nullptr;
  // This must come before the removal: it brings the instance model into the session, and the row
  // added back takes its values from that model. In the test above, where no such model existed,
  // the new row's cells came from the generic.
  ASSERT_EQ(ProFaminstanceRetrieve(&held[0], &instance), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProFaminstanceRemove(&held[0]), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProFaminstanceAdd(&held[0]), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlSave(generic_), PRO_TK_NO_ERROR);
  // PLATE-10 last, its values those of its model (the note column, which no model value drives,
  // gets 0).
  EXPECT_TRUE(sameTrees((dir_ / "plate.prt.2").string(), data + "famtable/readded.prt"));
}

TEST_F(proeFamtableRows, AModelWithoutInstancesIsAnEmptyTable) {
  ProMdl unnamed = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"unnamed", PRO_MDL_PART, &unnamed), PRO_TK_NO_ERROR);
  ProFamtable table{};
  ASSERT_EQ(ProFamtableInit(unnamed, &table), PRO_TK_NO_ERROR);
  // Having no instances does not make the handle invalid: the init succeeds and only the check
  // reports the empty table.
  EXPECT_EQ(ProFamtableCheck(&table), PRO_TK_EMPTY);
  std::vector<ProFaminstance> held = rows();
  // The loop runs over the copied list, so removing rows does not disturb a visit in progress.
  // Once both are gone, plate reports the same status as a part that had no instances.
  for (ProFaminstance& row : held) ASSERT_EQ(ProFaminstanceRemove(&row), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProFamtableCheck(&table_), PRO_TK_EMPTY);
  ProFaminstance made{};
  EXPECT_EQ(ProFaminstanceInit(u"", &table_, &made), PRO_TK_BAD_INPUTS);
  // The name is exactly 32 characters long and is refused like the empty one, before any row is
  // added.
  EXPECT_EQ(ProFaminstanceInit(u"A-NAME-OF-THIRTY-TWO-CHARACTERS!", &table_, &made), PRO_TK_BAD_INPUTS);
}

TEST_F(proeFamtableRows, FeaturesAndGroupsHaveDefaultNames) {
  ProMdl unnamed = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"unnamed", PRO_MDL_PART, &unnamed), PRO_TK_NO_ERROR);
  struct caseS {
    int type, id;
    ProError nameStatus;
    const char* name;
    ProError defaultStatus;
    const char* defaultName;
  };
  // An own name and a default name are independent answers. Feature 3 has no own name but still
  // gets FEATURE_3, made from its type and id, while dimension 2 is called d0 and has no default.
  // For the missing feature 9 the two calls fail with different codes.
  const caseS cases[] = {
      {PRO_FEATURE, 1, PRO_TK_NO_ERROR, "PROTRUSION", PRO_TK_NO_ERROR, "FEATURE_1"},
      {PRO_FEATURE, 3, PRO_TK_E_NOT_FOUND, "", PRO_TK_NO_ERROR, "FEATURE_3"},
      {PRO_GROUP, 4, PRO_TK_NO_ERROR, "pair", PRO_TK_NO_ERROR, "GROUP_4"},
      {PRO_FEATURE, 9, PRO_TK_BAD_INPUTS, "", PRO_TK_E_NOT_FOUND, ""},
      {PRO_DIMENSION, 2, PRO_TK_NO_ERROR, "d0", PRO_TK_E_NOT_FOUND, ""},
  };
  for (const caseS& c : cases) {
    const ProModelitem item{c.type, c.id, unnamed};
    ProName name{};
    EXPECT_EQ(ProModelitemNameGet(&item, name), c.nameStatus) << c.id;
    EXPECT_EQ(narrow(name), c.name) << c.id;
    // The buffer is used for both calls. Without clearing it, dimension 2 would still hold d0 when
    // its default name fails, and the comparison with an empty string would go wrong.
    name[0] = u'\0';
    EXPECT_EQ(ProModelitemDefaultnameGet(&item, name), c.defaultStatus) << c.id;
    EXPECT_EQ(narrow(name), c.defaultName) << c.id;
  }
  // The feature without a name is saved without one.
  ASSERT_EQ(ProMdlSave(unnamed), PRO_TK_NO_ERROR);
  // The saved file is compared with the very file that was read, so having asked for FEATURE_3
  // must not have stored it as the feature's name.
  EXPECT_TRUE(sameTrees((dir_ / "unnamed.prt.2").string(), data + "famtable/unnamed.prt.1"));
}

}  // namespace
