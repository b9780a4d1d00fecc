// The Pro/TOOLKIT stand-in's family tables on data/famtable/plate.prt.1: the table kept in the
// model file (the saved part compared with the read one through the tree store), the visits in
// table order, the cells of the five types, the instance models made from the generic, the files
// refused, and rows added, changed and removed (compared with data/famtable/edited.prt and
// readded.prt); the default names of features and groups, with a feature read without a name of
// its own (data/famtable/unnamed.prt.1).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitDimensions.h"
#include "cad/proe/proetoolkitFamtable.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::narrow;
using proetest::sameTrees;
using proetest::wide;

// Action shared by the column and the instance visit. The visit hands data through untyped, so the
// caller must pass a vector of exactly the visited record type. Each record is copied, so the
// result does not depend on the visit's own storage, and the success status lets the visit go on
// to the next record.
template <class Record>
ProError keep(Record* record, ProError, ProAppData data) {
  static_cast<std::vector<Record>*>(data)->push_back(*record);
  return PRO_TK_NO_ERROR;
}

// Each test gets a folder and a session of its own, because several of them save, add or remove
// rows. generic_ and table_ belong to the session that SetUp starts and mean nothing after a
// reset.
class proeFamtable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/quil-proe-famtable-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The tests work on a copy, so a save writes plate.prt.2 beside it in the temporary folder and
    // leaves the fixture data as it was.
    fs::copy_file(data + "famtable/plate.prt.1", dir_ / "plate.prt.1");
    // The part is retrieved by its bare name, so the working directory has to be the new folder
    // before the next call.
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"plate", PRO_MDL_PART, &generic_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProFamtableInit(generic_, &table_), PRO_TK_NO_ERROR);
  }
  // GoogleTest runs this even when an assertion in SetUp failed, so dir_ may still be empty here.
  // The error code overload keeps a failed removal from throwing out of the cleanup.
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Reads the columns of whatever table_ describes at the time of the call, so a test can point
  // table_ at another model and use the same helper. The check is an EXPECT because an ASSERT
  // cannot stand in a function that returns a value.
  std::vector<ProFamtableItem> columns() {
    std::vector<ProFamtableItem> found;
    EXPECT_EQ(ProFamtableItemVisit(&table_, keep<ProFamtableItem>, nullptr, &found), PRO_TK_NO_ERROR);
    return found;
  }
  std::vector<ProFaminstance> instances() {
    std::vector<ProFaminstance> found;
    EXPECT_EQ(ProFamtableInstanceVisit(&table_, keep<ProFaminstance>, nullptr, &found), PRO_TK_NO_ERROR);
    return found;
  }

  fs::path dir_;
  ProMdl generic_ = nullptr;
  ProFamtable table_{};
};

TEST_F(proeFamtable, TheTableIsKeptInTheModelFile) {
  // The folder holds version 1, so the save makes version 2. Nothing was changed in between, and
  // the two files must therefore hold the same tree.
  ASSERT_EQ(ProMdlSave(generic_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((dir_ / "plate.prt.2").string(), data + "famtable/plate.prt.1"));
}

TEST_F(proeFamtable, VisitsGiveColumnsAndInstancesInTableOrder) {
  const std::vector<ProFamtableItem> items = columns();
  // The loop below indexes both lists by the same i, so the count is fixed first; a fifth column
  // would otherwise read past the four expected pairs.
  ASSERT_EQ(items.size(), 4u);
  const std::vector<std::pair<int, std::string>> expected = {{PRO_FAM_DIMENSION, "d0"},
                                                             {PRO_FAM_USER_PARAM, "MATERIAL"},
                                                             {PRO_FAM_USER_PARAM, "FINISH"},
                                                             {3, "NOTE"}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].type, expected[i].first) << i;
    EXPECT_EQ(narrow(items[i].string), expected[i].second) << i;
  }
  const std::vector<ProFaminstance> rows = instances();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(narrow(rows[0].name), "PLATE-10");
  EXPECT_EQ(narrow(rows[1].name), "PLATE-20");
  // A model without a table: no column, no instance, success.
  std::ofstream(dir_ / "bare.prt.1") << "PROEMODEL( UNITS(\"mmKs\") )\n";
  ProMdl bare = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"bare", PRO_MDL_PART, &bare), PRO_TK_NO_ERROR);
  // From here the two helpers read the bare model, since they visit table_ and not the table of
  // generic_.
  ASSERT_EQ(ProFamtableInit(bare, &table_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(columns().empty());
  EXPECT_TRUE(instances().empty());
}

TEST_F(proeFamtable, CellsHoldTheirTypedValues) {
  std::vector<ProFamtableItem> items = columns();
  std::vector<ProFaminstance> rows = instances();
  ASSERT_EQ(items.size(), 4u);
  ASSERT_EQ(rows.size(), 2u);
  struct caseS {
    size_t row, column;
    int type;
    double number;
    const char* text;
  };
  // The type belongs to the cell and not to its column: column 0 holds the double 10.0 in row 0
  // and the integer 20 in row 1. Row and column count from 0 in table order.
  for (const caseS& c : {caseS{0, 0, PRO_PARAM_DOUBLE, 10.0, ""}, caseS{1, 0, PRO_PARAM_INTEGER, 20, ""},
                         caseS{0, 1, PRO_PARAM_STRING, 0, "brass"}, caseS{0, 2, PRO_PARAM_BOOLEAN, 1, ""},
                         caseS{1, 2, PRO_PARAM_BOOLEAN, 0, ""}, caseS{1, 3, PRO_PARAM_NOTE_ID, 8, ""}}) {
    ProParamvalue value{};
    ASSERT_EQ(ProFaminstanceValueGet(&rows[c.row], &items[c.column], &value), PRO_TK_NO_ERROR)
        << c.row << c.column;
    EXPECT_EQ(value.type, c.type) << c.row << c.column;
    // The value is a union, so each branch reads just the member that the type names. The expected
    // number is a double that also stands for integers and booleans, which compare exactly at
    // these sizes.
    if (c.type == PRO_PARAM_DOUBLE) {
      EXPECT_EQ(value.value.d_val, c.number);
    }
    if (c.type == PRO_PARAM_INTEGER || c.type == PRO_PARAM_NOTE_ID) {
      EXPECT_EQ(value.value.i_val, c.number);
    }
    if (c.type == PRO_PARAM_BOOLEAN) {
      EXPECT_EQ(value.value.l_val, c.number);
    }
    if (c.type == PRO_PARAM_STRING) {
      EXPECT_EQ(narrow(value.value.s_val), c.text);
    }
  }
  ProParamvalue value{};
  ProFaminstance unknown = rows[0];
  // Turns PLATE-10 into XLATE-10. The row is found by the name in the record, so a record that is
  // otherwise a good copy is refused.
  unknown.name[0] = u'X';
  EXPECT_EQ(ProFaminstanceValueGet(&unknown, &items[0], &value), PRO_TK_BAD_INPUTS);
  ProFamtableItem other = items[0];
  // The same for the column: d0 becomes X0, which no column is called.
  other.string[0] = u'X';
  EXPECT_EQ(ProFaminstanceValueGet(&rows[0], &other, &value), PRO_TK_BAD_INPUTS);
}

TEST_F(proeFamtable, AnInstanceIsMadeFromTheGenericWithItsValues) {
  std::vector<ProFaminstance> rows = instances();
  ASSERT_EQ(rows.size(), 2u);
  ProMdl made = nullptr, again = nullptr;
  ASSERT_EQ(ProFaminstanceRetrieve(&rows[1], &made), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProFaminstanceRetrieve(&rows[1], &again), PRO_TK_NO_ERROR);
  // The second retrieval answers the model made by the first, so a change to the instance is seen
  // by whoever retrieves it later in the session.
  EXPECT_EQ(made, again);
  ProName name{};
  ASSERT_EQ(ProMdlNameGet(made, name), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(name), "PLATE-20");
  // The dimension column's integer on d0; d1 as the generic's.
  ProDimension d0{PRO_DIMENSION, 2, made}, d1{PRO_DIMENSION, 3, made}, genericD0{PRO_DIMENSION, 2, generic_};
  double value = 0;
  // The instance keeps the item ids of the generic: 2 is d0 and 3 is d1 in both models, and the
  // owner in the record decides which one is read.
  ASSERT_EQ(ProDimensionValueGet(&d0, &value), PRO_TK_NO_ERROR);
  EXPECT_EQ(value, 20.0);
  ASSERT_EQ(ProDimensionValueGet(&d1, &value), PRO_TK_NO_ERROR);
  EXPECT_EQ(value, 2.0);
  ASSERT_EQ(ProDimensionValueGet(&genericD0, &value), PRO_TK_NO_ERROR);
  // Making the instance wrote 20 into its own d0; the generic must still have its 5.
  EXPECT_EQ(value, 5.0);
  // The parameter columns: MATERIAL set, FINISH made.
  ProModelitem item{};
  ASSERT_EQ(ProMdlToModelitem(made, &item), PRO_TK_NO_ERROR);
  ProParameter parameter{};
  ProParamvalue held{};
  ASSERT_EQ(ProParameterInit(&item, u"MATERIAL", &parameter), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProParameterValueGet(&parameter, &held), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(held.value.s_val), "steel");
  ASSERT_EQ(ProParameterInit(&item, u"FINISH", &parameter), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProParameterValueGet(&parameter, &held), PRO_TK_NO_ERROR);
  // The type is checked beside the value, because a 0 alone would not show that the cell's boolean
  // type came over to the new parameter.
  EXPECT_EQ(held.type, PRO_PARAM_BOOLEAN);
  EXPECT_EQ(held.value.l_val, 0);
  // Only an instance has a generic.
  ProMdl generic = nullptr;
  ASSERT_EQ(ProFaminstanceGenericGet(made, PRO_B_FALSE, &generic), PRO_TK_NO_ERROR);
  EXPECT_EQ(generic, generic_);
  EXPECT_EQ(ProFaminstanceGenericGet(generic_, PRO_B_FALSE, &generic), PRO_TK_E_NOT_FOUND);
  ProFaminstance unknown = rows[0];
  unknown.name[0] = u'X';
  EXPECT_EQ(ProFaminstanceRetrieve(&unknown, &made), PRO_TK_BAD_INPUTS);
}

TEST_F(proeFamtable, AFaultyTableRefusesTheFile) {
  // Each text breaks one rule of the table inside an otherwise plain model. The second shows that
  // column names are compared without regard to case, d0 against D0, while instance names
  // differing in case are separate rows, as the next test shows with plate-10.
  for (const char* table : {
           "FAMTABLE( COLUMN(1) )",                                                       // no name
           "FAMTABLE( COLUMN(1 \"d0\") COLUMN(2 \"D0\") )",                               // a name twice
           "FAMTABLE( COLUMN(1 \"d0\") INSTANCE(\"A\") )",                                // a value missing
           "FAMTABLE( COLUMN(1 \"d0\") INSTANCE(\"A\" VALUE(55 1)) )",                    // an unknown type
           "FAMTABLE( COLUMN(1 \"d0\") INSTANCE(\"A\" VALUE(50 1.0)) COLUMN(2 \"x\") )",  // misplaced
           "FAMTABLE( INSTANCE(\"A\") INSTANCE(\"A\") )",                                 // an instance twice
           "FAMTABLE( ROW(1) )",
       }) {
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // retrieval reads it. Each pass overwrites the same file.
    std::ofstream(dir_ / "faulty.prt.1") << "PROEMODEL( UNITS(\"mmKs\") " << table << " )\n";
    ProMdl faulty = nullptr;
    EXPECT_NE(ProMdlRetrieve(u"faulty", PRO_MDL_PART, &faulty), PRO_TK_NO_ERROR) << table;
  }
}

TEST_F(proeFamtable, RowsAreAddedChangedAndRemovedInTheModelFile) {
  EXPECT_EQ(ProFamtableCheck(&table_), PRO_TK_NO_ERROR);
  ProFaminstance made{};
  ASSERT_EQ(ProFaminstanceInit(u"plate-10", &table_, &made), PRO_TK_NO_ERROR);
  // The record is filled in but the row does not exist until ProFaminstanceAdd, so the visit still
  // finds two.
  EXPECT_EQ(instances().size(), 2u) << "the record alone changes no table";
  // Differing from PLATE-10 in case only, it is a row of its own; the same name twice is not.
  ASSERT_EQ(ProFaminstanceAdd(&made), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProFaminstanceAdd(&made), PRO_TK_GENERAL_ERROR);
  // Its cells come from the generic; d0 and FINISH written.
  const std::vector<ProFamtableItem> items = columns();
  ASSERT_EQ(items.size(), 4u);
  ProFamtableItem d0 = items[0], finish = items[2], note = items[3];
  ProParamvalue value{};
  ASSERT_EQ(ProFaminstanceValueGet(&made, &d0, &value), PRO_TK_NO_ERROR);
  EXPECT_EQ(value.type, PRO_PARAM_DOUBLE);
  EXPECT_EQ(value.value.d_val, 5.0);
  // The value read from the cell is changed in place, which keeps its type double; only the number
  // goes from 5.0 to 7.5.
  value.value.d_val = 7.5;
  EXPECT_EQ(ProFaminstanceValueSet(&made, &d0, &value), PRO_TK_NO_ERROR);
  // Cleared before it is used for another type, so nothing of the double 7.5 remains in the union
  // beside the boolean.
  value = ProParamvalue{};
  value.type = PRO_PARAM_BOOLEAN;
  value.value.l_val = 1;
  EXPECT_EQ(ProFaminstanceValueSet(&made, &finish, &value), PRO_TK_NO_ERROR);
  // 55 is the type number that a cell in the faulty files above is refused for; setting a cell by
  // call refuses it as well.
  value.type = 55;
  EXPECT_EQ(ProFaminstanceValueSet(&made, &note, &value), PRO_TK_BAD_INPUTS);
  // PLATE-20 goes; an instance the table does not hold is refused.
  std::vector<ProFaminstance> held = instances();
  ASSERT_EQ(held.size(), 3u);
  // The rows are now PLATE-10, PLATE-20 and the added plate-10 at the end, so index 1 is PLATE-20.
  // The record in held is a copy and stays readable after the removal, which is what lets the next
  // line try it again.
  ASSERT_EQ(ProFaminstanceRemove(&held[1]), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProFaminstanceRemove(&held[1]), PRO_TK_BAD_INPUTS);
  ASSERT_EQ(ProMdlSave(generic_), PRO_TK_NO_ERROR);
  // The saved file has to show all the edits at once: the new row with its two written cells and
  // the missing PLATE-20.
  EXPECT_TRUE(sameTrees((dir_ / "plate.prt.2").string(), data + "famtable/edited.prt"));
  // The new row's model is its own, not PLATE-10's.
  ProMdl instance = nullptr;
  ASSERT_EQ(ProFaminstanceRetrieve(&made, &instance), PRO_TK_NO_ERROR);
  ProName name{};
  ASSERT_EQ(ProMdlNameGet(instance, name), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(name), "plate-10");
}

TEST_F(proeFamtable, ARowAddedBackForItsInstanceModelKeepsItsValues) {
  std::vector<ProFaminstance> held = instances();
  ASSERT_EQ(held.size(), 2u);
  ProMdl instance = nullptr;
  // The order matters: the instance model has to exist before its row is removed. The row added
  // back then takes its cells from that model, whereas the row of the test above, which had no
  // model yet, took them from the generic.
  ASSERT_EQ(ProFaminstanceRetrieve(&held[0], &instance), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProFaminstanceRemove(&held[0]), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProFaminstanceAdd(&held[0]), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlSave(generic_), PRO_TK_NO_ERROR);
  // PLATE-10 last, its values those of its model (the note column, which no model value drives,
  // gets 0).
  EXPECT_TRUE(sameTrees((dir_ / "plate.prt.2").string(), data + "famtable/readded.prt"));
}

TEST_F(proeFamtable, AModelWithoutInstancesIsAnEmptyTable) {
  fs::copy_file(data + "famtable/unnamed.prt.1", dir_ / "unnamed.prt.1");
  ProMdl unnamed = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"unnamed", PRO_MDL_PART, &unnamed), PRO_TK_NO_ERROR);
  ProFamtable table{};
  ASSERT_EQ(ProFamtableInit(unnamed, &table), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProFamtableCheck(&table), PRO_TK_EMPTY);
  std::vector<ProFaminstance> held = instances();
  // held is a list of copies, so removing rows from the table does not disturb the loop over it.
  for (ProFaminstance& row : held) ASSERT_EQ(ProFaminstanceRemove(&row), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProFamtableCheck(&table_), PRO_TK_EMPTY);
  ProFaminstance made{};
  EXPECT_EQ(ProFaminstanceInit(u"", &table_, &made), PRO_TK_BAD_INPUTS);
  // The name has 32 characters and needs 33 places with its terminator, one more than a ProName
  // holds. Together with the empty name above this tries both ends of the allowed length.
  EXPECT_EQ(ProFaminstanceInit(u"A-NAME-OF-THIRTY-TWO-CHARACTERS!", &table_, &made), PRO_TK_BAD_INPUTS);
}

TEST_F(proeFamtable, FeaturesAndGroupsHaveDefaultNames) {
  fs::copy_file(data + "famtable/unnamed.prt.1", dir_ / "unnamed.prt.1");
  ProMdl unnamed = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"unnamed", PRO_MDL_PART, &unnamed), PRO_TK_NO_ERROR);
  struct caseS {
    int type, id;
    ProError nameStatus;
    const char* name;
    ProError defaultStatus;
    const char* defaultName;
  };
  // The two queries answer separately. Feature 3 has no name of its own but still a default one,
  // id 9 names no item and gets a different error from each query, and dimension 2 has a name
  // while its type has no default.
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
    // Wipes the answer of the first query. Without it a refused default query would leave, for
    // dimension 2, the earlier d0 in the buffer and the comparison with an empty name would fail.
    name[0] = u'\0';
    EXPECT_EQ(ProModelitemDefaultnameGet(&item, name), c.defaultStatus) << c.id;
    EXPECT_EQ(narrow(name), c.defaultName) << c.id;
  }
  // The feature without a name is saved without one.
  ASSERT_EQ(ProMdlSave(unnamed), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((dir_ / "unnamed.prt.2").string(), data + "famtable/unnamed.prt.1"));
}

}  // namespace
