// The Pro/TOOLKIT stand-in's feature layer: element trees built from tables, features created,
// saved and read back, deleted, suppressed, reordered, grouped and patterned, visits, model items
// and selections, and features the control makes. Files and journals are compared with the
// fixtures in data/features through the tree store.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::narrow;
using proetest::sameTrees;
using proetest::store;
using proetest::wide;

// Stands for an element that carries no value, as the root and the compound rows do. readBack
// starts from the same record, so an element without a value compares equal to its table row.
ProValueData none() {
  ProValueData value{};
  value.type = PRO_VALUE_UNUSED;
  return value;
}
ProValueData integer(int i) {
  ProValueData value{};
  value.type = PRO_VALUE_TYPE_INT;
  value.v.i = i;
  return value;
}
ProValueData number(double d) {
  ProValueData value{};
  value.type = PRO_VALUE_TYPE_DOUBLE;
  value.v.d = d;
  return value;
}
// The union member is not const, hence the cast. The record keeps the pointer and not the
// characters, so the string must live until the tree has been created; the literals passed by the
// tests do.
ProValueData text(const char16_t* w) {
  ProValueData value{};
  value.type = PRO_VALUE_TYPE_WSTRING;
  value.v.w = const_cast<char16_t*>(w);
  return value;
}
// The row carries the caller's handle and no copy of the selection. The caller still owns it and
// must not free it before the tree that uses the row is created.
ProValueData selected(ProSelection selection) {
  ProValueData value{};
  value.type = PRO_VALUE_TYPE_SELECTION;
  value.v.r = selection;
  return value;
}

// A tree as comparable rows: level, id, value type and the value as text.
struct rowT {
  // Keeping the type beside the text tells apart values that print alike, such as the integer 5
  // and the string 5.
  int level, id, type;
  std::string value;
  bool operator==(const rowT&) const = default;
};
// Lets GoogleTest print both row lists when a comparison fails, instead of the bytes of the
// records.
std::ostream& operator<<(std::ostream& out, const rowT& row) {
  return out << "(" << row.level << " " << row.id << " " << row.type << " " << row.value << ")";
}

// Doubles come out with the six decimals of std::to_string, so 6.5 gives 6.500000 and a difference
// smaller than that does not show. Types without a case, such as pointers, give an empty text just
// as a missing value does.
std::string valueText(const ProValueData& data) {
  switch (data.type) {
    case PRO_VALUE_TYPE_INT:
      return std::to_string(data.v.i);
    case PRO_VALUE_TYPE_DOUBLE:
      return std::to_string(data.v.d);
    case PRO_VALUE_TYPE_WSTRING:
      return narrow(data.v.w);
    case PRO_VALUE_TYPE_SELECTION: {
      // A selection is shown as item type, item id and owner name: surface 2 of the plate gives
      // 5:2@plate. Naming the owner makes a reference into another model visible.
      ProModelitem item{};
      if (ProSelectionModelitemGet(data.v.r, &item) != PRO_TK_NO_ERROR) return "?";
      ProName owner{};
      (void)ProMdlNameGet(item.owner, owner);
      // The selection that ProValueDataGet hands out is freed here, so one call uses up the data
      // it is given. Do not pass it a table row: that would free the selection the test still
      // holds, which is why the tests give the expected texts by hand.
      ProSelection selection = data.v.r;
      (void)ProSelectionFree(&selection);
      return std::to_string(item.type) + ":" + std::to_string(item.id) + "@" + narrow(owner);
    }
    default:
      return "";
  }
}

// The two lists run in parallel and shown is indexed without a check, so it needs an entry for
// each table row, an empty one where the row has no value.
std::vector<rowT> rowsOf(const std::vector<ProUtilElemtreeRow>& table,
                         const std::vector<std::string>& shown) {
  std::vector<rowT> rows;
  for (size_t i = 0; i < table.size(); ++i)
    rows.push_back({table[i].level, table[i].elem_id, table[i].data.type, shown[i]});
  return rows;
}

// The rows of a tree, read back element by element through paths built from the table's ids
// (ids are unique among siblings in the tables).
std::vector<rowT> readBack(ProElement tree, const std::vector<ProUtilElemtreeRow>& table) {
  // The path holds the ids from below the root down to the current row. For a row at level n it is
  // cut to the n-1 ids above it and the row's own id is added. In the datum point table, 3032 at
  // level 3 replaces 3031 behind 3029 and 3030, and 3034 at level 5 is then reached by 3029, 3030,
  // 3032, 3033, 3034.
  std::vector<rowT> rows;
  std::vector<ProElempathItem> path;
  for (const ProUtilElemtreeRow& row : table) {
    // The root row has level 0 and no path; it is the tree handle itself.
    ProElement element = tree;
    if (row.level > 0) {
      path.resize(static_cast<size_t>(row.level - 1));
      path.push_back({PRO_ELEM_PATH_ITEM_TYPE_ID, row.elem_id});
      EXPECT_EQ(ProUtilElemtreeElementGet(tree, path.data(), static_cast<int>(path.size()), &element),
                PRO_TK_NO_ERROR)
          << row.elem_id;
    }
    ProElemId id = -1;
    EXPECT_EQ(ProElementIdGet(element, &id), PRO_TK_NO_ERROR);
    ProValue value = nullptr;
    ProValueData data = none();
    // A refusal here is not a failure, since compound elements have no value; data then keeps the
    // unused type and matches the table's none().
    if (ProElementValueGet(element, &value) == PRO_TK_NO_ERROR) {
      EXPECT_EQ(ProValueDataGet(value, &data), PRO_TK_NO_ERROR);
    }
    // Takes the id the element answers and not the one looked for, so a lookup that lands on the
    // wrong element shows in the comparison.
    rows.push_back({row.level, id, data.type, valueText(data)});
  }
  return rows;
}

// A fresh session in a folder of its own with the plate part.
class proeFeatures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&store(), nullptr);
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-features-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // A copy in the temporary folder, so that saves and reopened sessions find their versions
    // there and the fixture stays unchanged.
    fs::copy_file(data + "features/plate.prt.1", dir_ / "plate.prt.1");
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"plate", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // A selection of the part itself, which the creation calls take as the place for the new
  // feature. The caller owns it and frees it.
  ProSelection modelSelection() {
    ProModelitem item{};
    EXPECT_EQ(ProMdlToModelitem(part_, &item), PRO_TK_NO_ERROR);
    ProSelection selection = nullptr;
    EXPECT_EQ(ProSelectionAlloc(nullptr, &item, &selection), PRO_TK_NO_ERROR);
    return selection;
  }
  // The caller owns the selection. Surfaces 2 and 3 belong to the plate's feature 1, so a feature
  // whose tree holds one of them becomes a child of that feature.
  ProSelection surfaceSelection(int id) {
    const ProModelitem surface{PRO_SURFACE, id, part_};
    ProSelection selection = nullptr;
    EXPECT_EQ(ProSelectionAlloc(nullptr, &surface, &selection), PRO_TK_NO_ERROR);
    return selection;
  }
  // A feature of the type from a table of the root, the type and an optional name.
  ProFeature simple(int type, const char16_t* name = nullptr, ProSelection reference = nullptr) {
    std::vector<ProUtilElemtreeRow> table{{0, 386, none()}, {1, 387, integer(type)}};
    if (name) table.push_back({1, PRO_E_STD_FEATURE_NAME, text(name)});
    // This row is what makes the new feature depend on the referenced item; without it the feature
    // has no parent and outlives a clipping delete of the plate.
    if (reference) table.push_back({1, 3034, selected(reference)});
    return create(table);
  }
  // Creates a feature in whichever model part_ names. The tree and the model selection are freed
  // before returning, so the feature must live on its own copy. The checks are EXPECTs because the
  // function returns a value, and a failed creation gives back a zeroed record.
  ProFeature create(const std::vector<ProUtilElemtreeRow>& table) {
    ProElement tree = nullptr;
    EXPECT_EQ(ProUtilElemtreeCreate(table.data(), static_cast<int>(table.size()), nullptr, &tree),
              PRO_TK_NO_ERROR);
    ProSelection model = modelSelection();
    const ProFeatureCreateOptions options[] = {2, 4};
    ProFeature feature{};
    ProErrorlist errors{};
    EXPECT_EQ(ProFeatureCreate(model, tree, options, 2, &feature, &errors), PRO_TK_NO_ERROR);
    EXPECT_EQ(errors.error_number, 0);
    EXPECT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProSelectionFree(&model), PRO_TK_NO_ERROR);
    return feature;
  }
  // Answers the ids in feature order. With no filter it takes suppressed features too, as the test
  // of the states relies on.
  std::vector<int> featureIds() {
    ProFeature* features = nullptr;
    std::vector<int> ids;
    EXPECT_EQ(ProUtilCollectSolidFeatures(part_, nullptr, &features), PRO_TK_NO_ERROR);
    int size = 0;
    EXPECT_EQ(ProArraySizeGet(features, &size), PRO_TK_NO_ERROR);
    for (int i = 0; i < size; ++i) ids.push_back(features[i].id);
    // ProArrayFree wants the address of an untyped ProArray, so the typed pointer is first copied
    // into one; the tests below do the same for each array they are given.
    ProArray array = features;
    EXPECT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
    return ids;
  }
  // A new session that retrieves the part from its latest file.
  void reopen() {
    // The reset makes the old part_ and all handles from it useless, so a record from the earlier
    // session has to be built again from its id and the new part_. Changes not saved before are
    // lost. A failed assertion in here ends this function and not the calling test.
    quilProeControl()->reset();
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"plate", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  fs::path dir_;
  ProMdl part_ = nullptr;
};

TEST_F(proeFeatures, DatumPointAndStraightHoleTreesAreSavedAndReadBackRowForRow) {
  ProSelection surface = surfaceSelection(2);
  ProSelection reference1 = surfaceSelection(3);
  // Five levels deep, with one branch going down to the surface reference. The level tells
  // readBack where a row hangs, so the order of the rows matters as much as their ids.
  const std::vector<ProUtilElemtreeRow> point{
      {0, 386, none()},      {1, 387, integer(931)}, {1, 3179, integer(-1)},
      {1, 3029, none()},     {2, 3030, none()},      {3, 3031, text(u"PNT0")},
      {3, 3032, none()},     {4, 3033, none()},      {5, 3034, selected(surface)},
      {5, 3035, integer(0)}, {5, 3036, number(0.0)},
  };
  // One text per row of the table above, written out by hand. Empty texts stand for the compound
  // rows.
  const std::vector<std::string> pointShown{
      "", "931", "-1", "", "", "PNT0", "", "", "5:2@plate", "0", std::to_string(0.0)};
  const std::vector<ProUtilElemtreeRow> hole{
      {0, 386, none()},
      {1, 387, integer(911)},
      {1, 388, integer(1)},
      {1, 1671, none()},
      {2, 1672, integer(16)},
      {2, 82, number(6.5)},
      {2, 1684, none()},
      {3, 1686, none()},
      {4, 1688, integer(1)},
      {4, 434, number(12.25)},
      {3, 1685, none()},
      {4, 1687, integer(6)},
      {2, 1689, integer(-1)},
      {1, 1340, none()},
      {2, 1341, selected(surface)},
      {2, 696, integer(1)},
      {2, 704, selected(reference1)},
      {2, 706, number(0.0)},
      {2, 707, selected(surface)},
      {2, 708, number(0.0)},
  };
  // The text of 0.0 with its six decimals, as valueText writes it.
  const std::string zero = std::to_string(0.0);
  const std::vector<std::string> holeShown{"",          "911",
                                           "1",         "",
                                           "16",        std::to_string(6.5),
                                           "",          "",
                                           "1",         std::to_string(12.25),
                                           "",          "6",
                                           "-1",        "",
                                           "5:2@plate", "1",
                                           "5:3@plate", zero,
                                           "5:2@plate", zero};
  // readBack and rowsOf both walk the same table, so a row dropped from it would vanish from both
  // sides unnoticed. The written counts guard against that.
  ASSERT_EQ(point.size(), 11u);
  ASSERT_EQ(hole.size(), 20u);

  const ProFeature pointFeature = create(point);
  const ProFeature holeFeature = create(hole);
  // The selections may go now that both trees are built and created. The checks below still find
  // 5:2@plate, so the features do not lean on the handles of the test.
  ASSERT_EQ(ProSelectionFree(&surface), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionFree(&reference1), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((dir_ / "plate.prt.2").string(), data + "features/trees.expected"));

  // The session answers the trees it kept, and so does a new one that reads the file.
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session ? "read back" : "in session");
    // The first pass asks the session that made the features, the second a session that knows them
    // from plate.prt.2 alone. Both must answer the same rows.
    if (session) reopen();
    for (const auto& [record, table, shown] :
         {std::tuple{pointFeature, &point, &pointShown}, std::tuple{holeFeature, &hole, &holeShown}}) {
      ProFeature feature{};
      // Built from the id and the current part_, because the record from the creation still names
      // the part of the first session as its owner in the second pass.
      ASSERT_EQ(ProFeatureInit(part_, record.id, &feature), PRO_TK_NO_ERROR);
      ProElement tree = nullptr;
      ASSERT_EQ(ProFeatureElemtreeCreate(&feature, &tree), PRO_TK_NO_ERROR);
      EXPECT_EQ(readBack(tree, *table), rowsOf(*table, *shown));
      ASSERT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
      ProFeattype type = 0;
      ASSERT_EQ(ProFeatureTypeGet(&feature, &type), PRO_TK_NO_ERROR);
      // Row 1 of both tables is element 387 with the feature type, so the expected types are 931
      // and 911.
      EXPECT_EQ(type, (*table)[1].data.v.i);
    }
  }
  ProFeature feature{};
  ASSERT_EQ(ProFeatureInit(part_, holeFeature.id, &feature), PRO_TK_NO_ERROR);
  ProElempath path = nullptr;
  ASSERT_EQ(ProElempathAlloc(&path), PRO_TK_NO_ERROR);
  // Leads to a value four levels down, the 12.25 of the hole table. As in readBack, the root 386
  // is not part of a path.
  const ProElempathItem depth[] = {{PRO_ELEM_PATH_ITEM_TYPE_ID, 1671},
                                   {PRO_ELEM_PATH_ITEM_TYPE_ID, 1684},
                                   {PRO_ELEM_PATH_ITEM_TYPE_ID, 1686},
                                   {PRO_ELEM_PATH_ITEM_TYPE_ID, 434}};
  ASSERT_EQ(ProElempathDataSet(path, depth, 4), PRO_TK_NO_ERROR);
  ProValue value = nullptr;
  // Reads one value straight from the feature, with no element tree made for it first. This runs
  // after the loop and so in the session that read the file.
  ASSERT_EQ(ProFeatureElemValueGet(&feature, path, &value), PRO_TK_NO_ERROR);
  ProValueData got{};
  ASSERT_EQ(ProValueDataGet(value, &got), PRO_TK_NO_ERROR);
  EXPECT_EQ(got.type, PRO_VALUE_TYPE_DOUBLE);
  EXPECT_EQ(got.v.d, 12.25);
  ASSERT_EQ(ProElempathFree(&path), PRO_TK_NO_ERROR);
}

TEST_F(proeFeatures, AFileWithEveryFieldReadsAndWritesBackEqualAndBrokenOnesAreRefused) {
  fs::copy_file(data + "features/every.prt.1", dir_ / "every.prt.1");
  ProMdl every = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"every", PRO_MDL_PART, &every), PRO_TK_NO_ERROR);
  const ProFeature b{PRO_FEATURE, 3, every}, a{PRO_FEATURE, 1, every};
  int* children = nullptr;
  int count = 0;
  ASSERT_EQ(ProFeatureChildrenGet(&a, &children, &count), PRO_TK_NO_ERROR);
  // Feature 3 holds a reference to a surface that feature 1 owns. The parent is found through the
  // owner of the referenced item, not through a reference to the feature itself.
  EXPECT_EQ(std::vector<int>(children, children + count), std::vector<int>{3}) << "its own surface";
  ProArray array = children;
  ASSERT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
  ProElement tree = nullptr;
  ASSERT_EQ(ProFeatureElemtreeCreate(&a, &tree), PRO_TK_NO_ERROR);
  const ProElempathItem model[] = {{PRO_ELEM_PATH_ITEM_TYPE_ID, PRO_E_COMPONENT_MODEL}};
  ProElement element = nullptr;
  ASSERT_EQ(ProUtilElemtreeElementGet(tree, model, 1, &element), PRO_TK_NO_ERROR);
  ProValue value = nullptr;
  ProValueData held{};
  ASSERT_EQ(ProElementValueGet(element, &value), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProValueDataGet(value, &held), PRO_TK_NO_ERROR);
  // The file can hold just a name, so reading has to turn it into the live model. Here the name is
  // that of the part being read, and the pointer must be this very part.
  EXPECT_EQ(held.v.p, every) << "a model kept by name";
  ASSERT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
  ProGroupStatus group = PRO_GROUP_NONE;
  ASSERT_EQ(ProFeatureGroupStatusGet(&b, &group), PRO_TK_NO_ERROR);
  EXPECT_EQ(group, PRO_GROUP_MEMBER);
  ASSERT_EQ(ProMdlSave(every), PRO_TK_NO_ERROR);
  // Reading and saving without a change must lose no field, so version 2 is compared with the file
  // it was read from.
  EXPECT_TRUE(sameTrees((dir_ / "every.prt.2").string(), data + "features/every.prt.1"));

  struct caseS {
    const char* file;
    const char* message;
  };
  // Each text has one fault and the message that belongs to it. The first puts a row at level 2
  // straight under level 0. The third has ITEMS(1) beside a feature with id 1, although the next
  // free id must lie above the ids in use, so 2 would be the least. The fourth lists a member 7
  // that does not exist.
  const caseS cases[] = {
      {"PROEMODEL( UNITS(\"mmKs\") ITEMS(2) FEATURE( ID(1) NAME(\"A\") STATUS(0) FLAGS(0) TREE( ROW(0 386 "
       "-1) "
       "ROW(2 387 1 923) ) ) )",
       "FEATURE: ROW 1 is at no level below an open row"},
      {"PROEMODEL( UNITS(\"mmKs\") ITEMS(2) FEATURE( ID(1) NAME(\"A\") STATUS(0) FLAGS(0) TREE( ROW(0 386 "
       "-1) ) "
       ") )",
       "FEATURE: TREE is no feature tree with a feature type"},
      {"PROEMODEL( UNITS(\"mmKs\") ITEMS(1) FEATURE( ID(1) NAME(\"A\") STATUS(0) FLAGS(0) TREE( ROW(0 386 "
       "-1) "
       "ROW(1 387 1 923) ) ) )",
       "ITEMS: an item id is not below the next id"},
      {"PROEMODEL( UNITS(\"mmKs\") ITEMS(3) FEATURE( ID(1) NAME(\"A\") STATUS(0) FLAGS(0) TREE( ROW(0 386 "
       "-1) "
       "ROW(1 387 1 923) ) ) GROUP( ID(2) NAME(\"G\") MEMBERS(7) ) )",
       "GROUP: MEMBERS names no feature 7"},
      {"PROEMODEL( UNITS(\"mmKs\") ITEMS(2) FEATURE( ID(1) NAME(\"A\") STATUS(0) FLAGS(0) TREE( ROW(0 386 "
       "-1) "
       "ROW(1 387 1 \"x\") ) ) )",
       "FEATURE: ROW holds a level, an element id, a value type and the value"},
  };
  for (const caseS& one : cases) {
    std::ofstream(dir_ / "broken.prt.1") << one.file;
    ::testing::internal::CaptureStderr();
    ProMdl broken = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"broken", PRO_MDL_PART, &broken), PRO_TK_BAD_FILE) << one.message;
    // The whole error output is compared, so a second message or a missing one fails as well as a
    // wrong text. The capture has to start before the retrieval.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "proe: " + (dir_ / "broken.prt.1").string() + ": " + one.message + "\n");
    // A refused file must leave the output place as it was and not hand out a half-read model.
    EXPECT_EQ(broken, nullptr);
  }
}

TEST_F(proeFeatures, ATableWhoseLevelsDoNotNestIsRefusedWhole) {
  struct caseS {
    const char* what;
    std::vector<ProUtilElemtreeRow> rows;
  };
  // In the first case the level goes from 1 to 3, which leaves the row with no parent at level 2.
  // The last case nests properly and is refused for its value type 77.
  const caseS cases[] = {
      {"a level jumping by two", {{0, 386, none()}, {1, 387, integer(931)}, {3, 3031, integer(0)}}},
      {"a second root", {{0, 386, none()}, {0, 386, none()}}},
      {"no root first", {{1, 387, integer(931)}}},
      {"a value type the toolkit has not", {{0, 386, none()}, {1, 387, ProValueData{77, {}}}}},
  };
  for (const caseS& one : cases) {
    ProElement tree = reinterpret_cast<ProElement>(8);
    EXPECT_EQ(ProUtilElemtreeCreate(one.rows.data(), static_cast<int>(one.rows.size()), nullptr, &tree),
              PRO_TK_BAD_INPUTS)
        << one.what;
  }
  // Rows added below an element of a tree: a refused table leaves that tree as it was.
  const ProUtilElemtreeRow root[] = {{0, 604, none()}, {1, 369, none()}, {2, 891, none()}};
  ProElement tree = nullptr;
  ASSERT_EQ(ProUtilElemtreeCreate(root, 3, nullptr, &tree), PRO_TK_NO_ERROR);
  const ProElempathItem table[] = {{PRO_ELEM_PATH_ITEM_TYPE_ID, 369}, {PRO_ELEM_PATH_ITEM_TYPE_ID, 891}};
  ProElement insert = nullptr;
  ASSERT_EQ(ProUtilElemtreeElementGet(tree, table, 2, &insert), PRO_TK_NO_ERROR);
  // Levels count from the insertion point, so level 1 means directly below element 891. The first
  // two rows are good and the third jumps from 2 to 4.
  const ProUtilElemtreeRow broken[] = {{1, 892, none()}, {2, 893, integer(1)}, {4, 895, number(1)}};
  ProElement out = nullptr;
  EXPECT_EQ(ProUtilElemtreeCreate(broken, 3, insert, &out), PRO_TK_BAD_INPUTS);
  const ProElempathItem instance[] = {table[0], table[1], {PRO_ELEM_PATH_ITEM_TYPE_ID, 892}};
  ProElement found = nullptr;
  // Row 892 came before the faulty one. Not finding it shows that the good rows of a refused table
  // are not left behind in the tree.
  EXPECT_EQ(ProUtilElemtreeElementGet(tree, instance, 3, &found), PRO_TK_E_NOT_FOUND);
  const ProUtilElemtreeRow good[] = {{1, 892, none()}, {2, 893, integer(1)}};
  ASSERT_EQ(ProUtilElemtreeCreate(good, 2, insert, &out), PRO_TK_NO_ERROR);
  // When rows are added below an element, the output is that element and not a new root; there is
  // no second tree to free.
  EXPECT_EQ(out, insert);
  EXPECT_EQ(ProUtilElemtreeElementGet(tree, instance, 3, &found), PRO_TK_NO_ERROR);
  // Removed and freed with the tree: the handle is refused from then on.
  ProElempath path = nullptr;
  ASSERT_EQ(ProElempathAlloc(&path), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProElempathDataSet(path, instance, 3), PRO_TK_NO_ERROR);
  ProElement removed = nullptr;
  ASSERT_EQ(ProElemtreeElementRemove(tree, path, &removed), PRO_TK_NO_ERROR);
  // Removing detaches the element but keeps it alive: the handle handed out is the one the lookup
  // gave before, and it can be added again.
  EXPECT_EQ(removed, found);
  EXPECT_EQ(ProElemtreeElementGet(tree, path, &found), PRO_TK_E_NOT_FOUND);
  // Added without a path, so the element no longer sits at its old place below 369 and 891. It
  // belongs to the tree again, and the free of the tree takes it along.
  ASSERT_EQ(ProElemtreeElementAdd(tree, nullptr, removed), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProElemtreeElementAdd(tree, nullptr, removed), PRO_TK_BAD_INPUTS) << "already has a parent";
  ASSERT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
  ProElemId id = 0;
  // The handle is still held by the test after its tree is gone. The call must answer bad inputs
  // for it rather than use the freed element.
  EXPECT_EQ(ProElementIdGet(removed, &id), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProElempathFree(&path), PRO_TK_NO_ERROR);
}

TEST_F(proeFeatures, ValuesAreSetThroughTheirElementsAndKeepTheirType) {
  ProElement element = nullptr;
  ASSERT_EQ(ProElementAlloc(612, &element), PRO_TK_NO_ERROR);
  ProValue value = nullptr;
  // A new element has an id but no value, and the query says so with not found instead of
  // answering an empty value.
  EXPECT_EQ(ProElementValueGet(element, &value), PRO_TK_E_NOT_FOUND) << "no value yet";
  ASSERT_EQ(ProElementIntegerSet(element, 4), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProElementValueGet(element, &value), PRO_TK_NO_ERROR);
  ProValueData data{};
  ASSERT_EQ(ProValueDataGet(value, &data), PRO_TK_NO_ERROR);
  EXPECT_EQ(data.type, PRO_VALUE_TYPE_INT);
  // The element's own value: a change of its data changes the element.
  data.type = PRO_VALUE_TYPE_POINTER;
  data.v.p = part_;
  // No call on the element follows. The handle from ProElementValueGet is the element's value
  // itself, so setting its data is enough, and the type may change from integer to pointer on the
  // way.
  ASSERT_EQ(ProValueDataSet(value, &data), PRO_TK_NO_ERROR);
  ProValue again = nullptr;
  ASSERT_EQ(ProElementValueGet(element, &again), PRO_TK_NO_ERROR);
  ProValueData read{};
  ASSERT_EQ(ProValueDataGet(again, &read), PRO_TK_NO_ERROR);
  EXPECT_EQ(read.type, PRO_VALUE_TYPE_POINTER);
  EXPECT_EQ(read.v.p, part_);
  // A value of the caller's is copied in.
  ProValue own = nullptr;
  ASSERT_EQ(ProValueAlloc(&own), PRO_TK_NO_ERROR);
  // The assignment yields data itself, so its address can be passed in the same expression.
  ASSERT_EQ(ProValueDataSet(own, &(data = number(2.5))), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProElementValueSet(element, own), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProValueDataSet(own, &(data = integer(1))), PRO_TK_NO_ERROR);
  // own now holds the integer 1, yet the element still answers 2.5, so it took a copy. The handle
  // again dates from before ProElementValueSet and still reads the element's value: setting a
  // value does not replace the handle.
  ASSERT_EQ(ProValueDataGet(again, &read), PRO_TK_NO_ERROR);
  EXPECT_EQ(read.type, PRO_VALUE_TYPE_DOUBLE);
  EXPECT_EQ(read.v.d, 2.5);
  ProSelection surface = surfaceSelection(2);
  ProReference reference = nullptr;
  ASSERT_EQ(ProSelectionToReference(surface, &reference), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProElementReferenceSet(element, reference), PRO_TK_NO_ERROR);
  // Freed before the value is read, so the next check fails if the element merely pointed at the
  // caller's reference.
  ASSERT_EQ(ProReferenceFree(reference), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProValueDataGet(again, &read), PRO_TK_NO_ERROR);
  // valueText also frees the selection that the data query handed out.
  EXPECT_EQ(valueText(read), "5:2@plate") << "kept after the reference was freed";
  ASSERT_EQ(ProElementDoubleSet(element, 1.5), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProValueDataGet(again, &read), PRO_TK_NO_ERROR);
  EXPECT_EQ(read.v.d, 1.5);
  ASSERT_EQ(ProSelectionFree(&surface), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProElementFree(&element), PRO_TK_NO_ERROR);
  // The value lives as long as its element. A handle kept beyond that is refused, so values must
  // be read before the element or its tree is freed.
  EXPECT_EQ(ProValueDataGet(again, &read), PRO_TK_BAD_INPUTS) << "freed with its element";
}

TEST_F(proeFeatures, DeleteWithTheClipOptionTakesDependentsAndStatesShowInQueriesAndTheFile) {
  ProSelection top = surfaceSelection(2);
  const ProFeature base = simple(923, u"BASE");
  // References surface 2, which makes it a child of the plate. BASE and OTHER reference nothing
  // and depend on no other feature.
  const ProFeature child = simple(931, u"ON_TOP", top);
  const ProFeature other = simple(931, u"OTHER");
  ASSERT_EQ(ProSelectionFree(&top), PRO_TK_NO_ERROR);
  const ProFeature plate{PRO_FEATURE, 1, part_};
  int* children = nullptr;
  int count = 0;
  ASSERT_EQ(ProFeatureChildrenGet(&plate, &children, &count), PRO_TK_NO_ERROR);
  EXPECT_EQ(std::vector<int>(children, children + count), std::vector<int>{child.id})
      << "through its surface";
  ProArray array = children;
  ASSERT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);

  // Without the option only the feature goes; with it its dependents go too.
  ASSERT_EQ(ProFeatureDelete(part_, &base.id, 1, nullptr, 0), PRO_TK_NO_ERROR);
  // BASE is gone and the three others keep their ids and their order; ids do not move up when a
  // feature is deleted.
  EXPECT_EQ(featureIds(), (std::vector<int>{1, child.id, other.id}));
  const ProFeatureDeleteOptions clip[] = {PRO_FEAT_DELETE_CLIP};
  ASSERT_EQ(ProFeatureDelete(part_, &plate.id, 1, clip, 1), PRO_TK_NO_ERROR);
  // Clipping takes the plate and ON_TOP, which depends on its surface. OTHER has no reference to
  // it and stays.
  EXPECT_EQ(featureIds(), std::vector<int>{other.id});
  ProFeatureDeleteOptions unused = 0;
  EXPECT_EQ(ProFeatureDelete(part_, &base.id, 1, &unused, 0), PRO_TK_BAD_INPUTS) << "gone";

  // Suppress, reorder and read-only: queries, then the saved file and a new session.
  const ProFeature a = simple(923, u"A");
  const ProFeature b = simple(923, u"B");
  // At this point the order is OTHER, A, B. Suppressing A does not take it out of the list, so it
  // still counts when positions are given.
  ASSERT_EQ(ProFeatureSuppress(part_, &a.id, 1, nullptr, 0), PRO_TK_NO_ERROR);
  // Moves B to position 1. OTHER, A, B becomes B, OTHER, A, the order that both passes below
  // expect.
  ASSERT_EQ(ProFeatureReorder(part_, &b.id, 1, 1), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProFeatureReadonlySet(&other), PRO_TK_NO_ERROR);
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session ? "read back" : "in session");
    if (session) {
      // Saved only in the second pass, after the live session has been checked, so a fault in the
      // states themselves shows before one in writing or reading them.
      ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
      EXPECT_TRUE(sameTrees((dir_ / "plate.prt.2").string(), data + "features/states.expected"));
      reopen();
    }
    EXPECT_EQ(featureIds(), (std::vector<int>{b.id, other.id, a.id}));
    // The records are made anew in each pass, since part_ is another model after reopen while the
    // ids stay the same.
    const ProFeature again{PRO_FEATURE, a.id, part_}, first{PRO_FEATURE, b.id, part_},
        locked{PRO_FEATURE, other.id, part_};
    // Starts at a value that is none of the expected ones, so a call that succeeds without writing
    // its output is noticed.
    ProFeatStatus status = -1;
    ASSERT_EQ(ProFeatureStatusGet(&again, &status), PRO_TK_NO_ERROR);
    EXPECT_EQ(status, PRO_FEAT_SUPPRESSED);
    ASSERT_EQ(ProFeatureStatusGet(&first, &status), PRO_TK_NO_ERROR);
    EXPECT_EQ(status, PRO_FEAT_ACTIVE);
    int number = 0;
    ASSERT_EQ(ProFeatureNumberGet(&first, &number), PRO_TK_NO_ERROR);
    // The feature number is the position counted from 1 and not the id: B was made last but now
    // comes first. The suppressed A still has number 3.
    EXPECT_EQ(number, 1);
    ASSERT_EQ(ProFeatureNumberGet(&again, &number), PRO_TK_NO_ERROR);
    EXPECT_EQ(number, 3);
    ProBoolean readonly = PRO_B_FALSE;
    ASSERT_EQ(ProFeatureIsReadonly(&locked, &readonly), PRO_TK_NO_ERROR);
    EXPECT_EQ(readonly, PRO_B_TRUE);
    ASSERT_EQ(ProFeatureIsReadonly(&first, &readonly), PRO_TK_NO_ERROR);
    EXPECT_EQ(readonly, PRO_B_FALSE);
  }
}

TEST_F(proeFeatures, TheControlSetsTheStatusFlagsAndCompletenessOfNewFeatures) {
  // Has to be set before the features are made, because the outcome is given to a feature at its
  // creation. The last two arguments make features of type 911 incomplete and invisible; other
  // types are untouched.
  quilProeControl()->setFeatureOutcome(911, PRO_FEAT_FAILED, PRO_FEAT_STAT_FAILED_FLAG, 1, 1);
  const ProFeature failed = simple(911);
  const ProFeature fine = simple(931);
  struct caseS {
    ProFeature feature;
    ProFeatStatus status;
    int flags;
    ProBoolean incomplete, visible;
  };
  // The flag is written as 0x80 here and by its constant above, so the test also fixes the number
  // the constant stands for.
  for (const caseS& one : {caseS{failed, PRO_FEAT_FAILED, 0x80, PRO_B_TRUE, PRO_B_FALSE},
                           caseS{fine, PRO_FEAT_ACTIVE, 0, PRO_B_FALSE, PRO_B_TRUE}}) {
    ProFeatStatus status = -1;
    int flags = -1;
    ProBoolean incomplete = -1, visible = -1;
    ASSERT_EQ(ProFeatureStatusGet(&one.feature, &status), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProFeatureStatusflagsGet(&one.feature, &flags), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProFeatureIsIncomplete(&one.feature, &incomplete), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProFeatureVisibilityGet(&one.feature, &visible), PRO_TK_NO_ERROR);
    EXPECT_EQ(status, one.status);
    EXPECT_EQ(flags, one.flags);
    EXPECT_EQ(incomplete, one.incomplete);
    EXPECT_EQ(visible, one.visible);
  }
  // The visible ones through the sample filter; a name given by element 1964 or the default.
  ProFeature* visible = nullptr;
  ASSERT_EQ(ProUtilCollectSolidFeatures(part_, ProUtilFeatvisFilterAction, &visible), PRO_TK_NO_ERROR);
  int size = 0;
  ASSERT_EQ(ProArraySizeGet(visible, &size), PRO_TK_NO_ERROR);
  std::vector<int> ids;
  for (int i = 0; i < size; ++i) ids.push_back(visible[i].id);
  // The failed hole is missing because the rule made it invisible, not because it is gone: the
  // part still has it. The plate and the point remain, in feature order.
  EXPECT_EQ(ids, (std::vector<int>{1, fine.id}));
  ProArray array = visible;
  ASSERT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
  ProName name{};
  ASSERT_EQ(ProModelitemNameGet(&fine, name), PRO_TK_NO_ERROR);
  // A feature created without a name row is given its default name as its own. A feature read from
  // a file without a name is different: the family table tests get not found for it.
  EXPECT_EQ(narrow(name), "FEATURE_" + std::to_string(fine.id));
  // A tree that names no feature type is refused with the element in the error list.
  const ProUtilElemtreeRow untyped[] = {{0, 386, none()}, {1, 388, integer(1)}};
  ProElement tree = nullptr;
  ASSERT_EQ(ProUtilElemtreeCreate(untyped, 2, nullptr, &tree), PRO_TK_NO_ERROR);
  ProSelection model = modelSelection();
  ProFeature refused{};
  ProErrorlist errors{};
  EXPECT_EQ(ProFeatureCreate(model, tree, nullptr, 0, &refused, &errors), PRO_TK_GENERAL_ERROR);
  // Checked with ASSERT because the next line reads the first entry of the list.
  ASSERT_EQ(errors.error_number, 1);
  EXPECT_EQ(errors.errors[0].elem_id, PRO_E_FEATURE_TYPE);
  // A redefinition takes the new tree and its name, and is judged again.
  const ProUtilElemtreeRow renamed[] = {{0, 386, none()}, {1, 387, integer(911)}, {1, 1964, text(u"BORE")}};
  // The variable is used again for the next tree, so the refused one is freed first; a failed
  // creation leaves the tree with the caller.
  ASSERT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProUtilElemtreeCreate(renamed, 3, nullptr, &tree), PRO_TK_NO_ERROR);
  ProFeature redefined = fine;
  // The feature was an active one of type 931. The new tree makes it type 911, so the outcome set
  // at the start of the test now applies and its status turns to failed, while the id in the
  // record stays valid.
  ASSERT_EQ(ProFeatureRedefine(nullptr, &redefined, tree, nullptr, 0, &errors), PRO_TK_NO_ERROR);
  ProFeatStatus status = -1;
  ASSERT_EQ(ProFeatureStatusGet(&redefined, &status), PRO_TK_NO_ERROR);
  EXPECT_EQ(status, PRO_FEAT_FAILED);
  ASSERT_EQ(ProModelitemNameGet(&redefined, name), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(name), "BORE");
  ASSERT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionFree(&model), PRO_TK_NO_ERROR);
}

TEST_F(proeFeatures, AControlFileSetsTheOutcomeOfAType) {
  const std::string refused = data + "features/refused.control";
  ::testing::internal::CaptureStderr();
  // A control file with an unknown element gives 1 and a message naming the file, the entry and
  // the element; the good file below gives 0.
  EXPECT_EQ(quilProeControl()->readControlFile(refused.c_str()), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "proe: control file " + refused + ": FEATURE: unknown element FAILED\n");
  const std::string control = data + "features/outcome.control";
  ASSERT_EQ(quilProeControl()->readControlFile(control.c_str()), 0);
  // Made after the file is read, for the same reason as with setFeatureOutcome: the outcome is
  // applied when a feature is created.
  const ProFeature hole = simple(911), point = simple(931);
  ProFeatStatus status = -1;
  int flags = -1;
  ProBoolean incomplete = -1;
  ASSERT_EQ(ProFeatureStatusGet(&hole, &status), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProFeatureStatusflagsGet(&hole, &flags), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProFeatureIsIncomplete(&hole, &incomplete), PRO_TK_NO_ERROR);
  // The same three answers as with the call in the test above, here coming from the file.
  EXPECT_EQ(status, PRO_FEAT_FAILED);
  EXPECT_EQ(flags, PRO_FEAT_STAT_FAILED_FLAG);
  EXPECT_EQ(incomplete, PRO_B_TRUE);
  ASSERT_EQ(ProFeatureStatusGet(&point, &status), PRO_TK_NO_ERROR);
  EXPECT_EQ(status, PRO_FEAT_ACTIVE) << "another type";
}

TEST_F(proeFeatures, ACopysTreesReferenceTheCopysOwnItems) {
  ProSelection top = surfaceSelection(2);
  const ProFeature point = simple(931, u"ON_TOP", top);
  ASSERT_EQ(ProSelectionFree(&top), PRO_TK_NO_ERROR);
  ProMdl copy = nullptr;
  ASSERT_EQ(ProMdlCopy(part_, u"plate2", &copy), PRO_TK_NO_ERROR);
  // A copy keeps the ids of its original, so feature 1 is the plate in both models and the owner
  // in the record tells them apart.
  const ProFeature copiedPlate{PRO_FEATURE, 1, copy};
  int* children = nullptr;
  int count = 0;
  ASSERT_EQ(ProFeatureChildrenGet(&copiedPlate, &children, &count), PRO_TK_NO_ERROR);
  // The point is found as a child inside the copy, so its reference now names the copy's surface
  // 2. Had it still named the original's, the copied plate would have no child.
  EXPECT_EQ(std::vector<int>(children, children + count), std::vector<int>{point.id});
  ProArray array = children;
  ASSERT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
  // Deleting the original's plate leaves the copy's point standing.
  const ProFeatureDeleteOptions clip[] = {PRO_FEAT_DELETE_CLIP};
  // Only the id is taken from the record; the model argument makes this the original's plate. The
  // clip option removes the original's point too, which is why no feature is left in it.
  ASSERT_EQ(ProFeatureDelete(part_, &copiedPlate.id, 1, clip, 1), PRO_TK_NO_ERROR);
  EXPECT_TRUE(featureIds().empty());
  ProFeature found{};
  EXPECT_EQ(ProUtilFindFeatureByName(copy, u"ON_TOP", &found), PRO_TK_NO_ERROR);
}

TEST_F(proeFeatures, ASketchedFeatureIsAChildOfItsSketchAndComponentsAreCollected) {
  const ProFeature sketch = simple(917, u"SKETCH");
  ProSelection section = nullptr;
  ASSERT_EQ(ProSelectionAlloc(nullptr, &sketch, &section), PRO_TK_NO_ERROR);
  ProArray sections = nullptr;
  ASSERT_EQ(ProArrayAlloc(1, sizeof(ProSelection), 1, &sections), PRO_TK_NO_ERROR);
  // The array gets a selection of its own. ProSelectionarrayFree later frees that copy together
  // with the array, and section is freed separately, so neither is freed twice.
  ASSERT_EQ(ProSelectionCopy(section, static_cast<ProSelection*>(sections)), PRO_TK_NO_ERROR);
  // No row of this tree mentions the sketch. The link to it can come only from the sections given
  // to the creation, which is what the children query below shows.
  const ProUtilElemtreeRow flat[] = {
      {0, 386, none()}, {1, 387, integer(942)}, {1, 388, integer(1024)}, {1, 447, none()}};
  ProElement tree = nullptr;
  ASSERT_EQ(ProUtilElemtreeCreate(flat, 4, nullptr, &tree), PRO_TK_NO_ERROR);
  ProSelection model = modelSelection();
  ProFeature surface{};
  ProErrorlist errors{};
  ASSERT_EQ(ProFeatureSketchedCreate(model, tree, nullptr, 0, static_cast<ProSelection*>(sections), &surface,
                                     &errors),
            PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionarrayFree(static_cast<ProSelection*>(sections)), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionFree(&section), PRO_TK_NO_ERROR);
  int* children = nullptr;
  int count = 0;
  ASSERT_EQ(ProFeatureChildrenGet(&sketch, &children, &count), PRO_TK_NO_ERROR);
  // The dependence on a section counts as one on a parent, just like a reference inside the tree.
  EXPECT_EQ(std::vector<int>(children, children + count), std::vector<int>{surface.id});
  ProArray array = children;
  ASSERT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionFree(&model), PRO_TK_NO_ERROR);

  // An assembly's component features, in order; a part has none to collect.
  std::ofstream(dir_ / "frame.asm.1") << "PROEMODEL( UNITS(\"mmKs\") )\n";
  ProMdl frame = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"frame", PRO_MDL_ASSEMBLY, &frame), PRO_TK_NO_ERROR);
  // simple() makes its features in part_, so the assembly takes that place for three creations and
  // is swapped back right after. The helpers use EXPECT, so no early return can leave the two
  // swapped.
  std::swap(frame, part_);
  // The datum plane lies between the two components, so the collection has to skip it and still
  // keep the order of the others.
  const ProFeature first = simple(1000), plane = simple(923), second = simple(1000);
  (void)plane;
  std::swap(frame, part_);
  ProAsmcomp* components = nullptr;
  ASSERT_EQ(ProUtilCollectAsmcomp(frame, &components), PRO_TK_NO_ERROR);
  int size = 0;
  ASSERT_EQ(ProArraySizeGet(components, &size), PRO_TK_NO_ERROR);
  ASSERT_EQ(size, 2);
  EXPECT_EQ(components[0].id, first.id);
  EXPECT_EQ(components[1].id, second.id);
  array = components;
  ASSERT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
  // Asking a part for components is a wrong input and does not count as an empty result.
  EXPECT_EQ(ProUtilCollectAsmcomp(part_, &components), PRO_TK_BAD_INPUTS);
}

TEST_F(proeFeatures, AGroupOfThreeIsCollectedAndUngrouped) {
  const ProFeature a = simple(923), b = simple(923), c = simple(931);
  // The order is a, c, b on purpose. It differs from the order of the features in the part, so the
  // check below can tell the order given from the feature order.
  const int ids[] = {a.id, c.id, b.id};
  ProGroup group{};
  ASSERT_EQ(ProLocalGroupCreate(part_, ids, 3, u"Item", &group), PRO_TK_NO_ERROR);
  ProGroup again{};
  // One member that is already in a group is enough for the refusal, even under a new name.
  EXPECT_EQ(ProLocalGroupCreate(part_, ids, 1, u"Other", &again), PRO_TK_GENERAL_ERROR) << "already grouped";
  ProGroupStatus status = PRO_GROUP_NONE;
  ASSERT_EQ(ProFeatureGroupStatusGet(&c, &status), PRO_TK_NO_ERROR);
  EXPECT_EQ(status, PRO_GROUP_MEMBER);
  ProFeature* features = nullptr;
  ASSERT_EQ(ProGroupFeaturesCollect(&group, &features), PRO_TK_NO_ERROR);
  int size = 0;
  ASSERT_EQ(ProArraySizeGet(features, &size), PRO_TK_NO_ERROR);
  ASSERT_EQ(size, 3);
  for (int i = 0; i < size; ++i) {
    EXPECT_EQ(features[i].id, ids[i]) << "in the order given";
    EXPECT_EQ(features[i].owner, part_);
  }
  ProArray array = features;
  ASSERT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
  ProModelitem found{};
  // The group was named Item and is looked up as ITEM, so the lookup by name does not regard case.
  ASSERT_EQ(ProModelitemByNameInit(part_, PRO_GROUP, u"ITEM", &found), PRO_TK_NO_ERROR);
  EXPECT_EQ(found.id, group.id);
  ASSERT_EQ(ProGroupUngroup(&group), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProFeatureGroupStatusGet(&c, &status), PRO_TK_NO_ERROR);
  EXPECT_EQ(status, PRO_GROUP_NONE);
  // The record still holds the old id, but it names no group any more and is refused.
  EXPECT_EQ(ProGroupFeaturesCollect(&group, &features), PRO_TK_BAD_INPUTS);
  // Listed in feature order, not in the order of the group, which shows that neither grouping nor
  // ungrouping moves the features.
  EXPECT_EQ(featureIds(), (std::vector<int>{1, a.id, b.id, c.id})) << "the features stay";
}

TEST_F(proeFeatures, APatternHasItsLeaderAndTheMembersItsTreeDeclares) {
  const ProFeature leader = simple(923, u"LEADER");
  const ProUtilElemtreeRow linear[] = {{0, 604, none()},
                                       {1, 3124, integer(5)},
                                       {1, 3129, none()},
                                       {2, 3134, integer(3)},
                                       {2, 3136, integer(2)}};
  ProElement tree = nullptr;
  ASSERT_EQ(ProUtilElemtreeCreate(linear, 5, nullptr, &tree), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProPatternCreate(&leader, PRO_FEAT_PATTERN, tree), PRO_TK_NO_ERROR);
  // A feature leads at most one pattern. Both kinds are refused here, the feature pattern and on
  // the next line the group pattern.
  EXPECT_EQ(ProPatternCreate(&leader, PRO_FEAT_PATTERN, tree), PRO_TK_GENERAL_ERROR) << "patterned already";
  EXPECT_EQ(ProPatternCreate(&leader, PRO_GROUP_PATTERN, tree), PRO_TK_GENERAL_ERROR);
  ASSERT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
  const std::vector<int> ids = featureIds();
  // Five features are added to the two that were there, 2 + 5 = 7. The size is asserted because
  // the last id is used as a member below.
  ASSERT_EQ(ids.size(), 2u + 5u) << "the plate, the leader and five members";
  // Members are made after their leader and so stand at the end of the list.
  const ProFeature member{PRO_FEATURE, ids.back(), part_};
  ProPatternStatus status = PRO_PATTERN_NONE;
  ASSERT_EQ(ProFeaturePatternStatusGet(&leader, &status), PRO_TK_NO_ERROR);
  EXPECT_EQ(status, PRO_PATTERN_LEADER);
  ASSERT_EQ(ProFeaturePatternStatusGet(&member, &status), PRO_TK_NO_ERROR);
  EXPECT_EQ(status, PRO_PATTERN_MEMBER);
  ProPattern pattern{};
  // The kind of pattern is part of the question: a member of a feature pattern is in no group
  // pattern.
  EXPECT_EQ(ProFeaturePatternGet(&member, PRO_GROUP_PATTERN, &pattern), PRO_TK_E_NOT_FOUND);
  ASSERT_EQ(ProFeaturePatternGet(&member, PRO_FEAT_PATTERN, &pattern), PRO_TK_NO_ERROR);
  ProFeature found{};
  ASSERT_EQ(ProPatternLeaderGet(&pattern, &found), PRO_TK_NO_ERROR);
  EXPECT_EQ(found.id, leader.id);
  const Pro_Pattern* legacy = proptn_get_pattern(part_, member.id, PRO_FEAT_PATTERN);
  ASSERT_NE(legacy, nullptr);
  // The older call answers the leader and the members in one list. Leaving out the plate at the
  // front of ids gives the same six, in the same order.
  EXPECT_EQ(std::vector<int>(legacy->ids, legacy->ids + legacy->count),
            std::vector<int>(ids.begin() + 1, ids.end()))
      << "the leader first";
  ProFeattype type = 0;
  ASSERT_EQ(ProFeatureTypeGet(&member, &type), PRO_TK_NO_ERROR);
  // The members are copies of the leader and so have its type, 923.
  EXPECT_EQ(type, 923);

  // Saved and read back, then taken apart as a component replacement does it.
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  reopen();
  const ProFeature reread{PRO_FEATURE, member.id, part_};
  ASSERT_EQ(ProFeaturePatternGet(&reread, PRO_FEAT_PATTERN, &pattern), PRO_TK_NO_ERROR);
  // Taken before the pattern is deleted, since the deleted pattern can no longer be asked for it.
  // The tree is the caller's and survives the deletion, which lets the pattern be made again from
  // it below.
  ASSERT_EQ(ProPatternElemtreeCreate(&reread, PRO_FEAT_PATTERN, &tree), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProPatternDelete(&pattern), PRO_TK_NO_ERROR);
  // Deleting the pattern takes the five members with it and leaves the leader as an ordinary
  // feature.
  EXPECT_EQ(featureIds(), (std::vector<int>{1, leader.id}));
  const ProFeature leaderAgain{PRO_FEATURE, leader.id, part_};
  ASSERT_EQ(ProFeaturePatternStatusGet(&leaderAgain, &status), PRO_TK_NO_ERROR);
  EXPECT_EQ(status, PRO_PATTERN_NONE);
  ASSERT_EQ(ProPatternCreate(&leaderAgain, PRO_FEAT_PATTERN, tree), PRO_TK_NO_ERROR);
  // Again the plate, the leader and five members, so the tree read back from the file says the
  // same as the one the pattern was first made from.
  EXPECT_EQ(featureIds().size(), 7u) << "the kept tree declares the members again";
  ASSERT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);

  // A group pattern copies the whole group per table instance.
  const ProFeature x = simple(923), y = simple(931);
  const int pair[] = {x.id, y.id};
  ProGroup group{};
  ASSERT_EQ(ProLocalGroupCreate(part_, pair, 2, nullptr, &group), PRO_TK_NO_ERROR);
  // The two rows 892 at the same level are the two instances of the table. Each one copies the
  // group of two features, which makes four new ones.
  const ProUtilElemtreeRow table[] = {{0, 604, none()}, {1, 369, none()}, {2, 560, none()},
                                      {3, 891, none()}, {4, 892, none()}, {4, 892, none()}};
  ASSERT_EQ(ProUtilElemtreeCreate(table, 6, nullptr, &tree), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProPatternCreate(&leaderAgain, PRO_GROUP_PATTERN, tree), PRO_TK_GENERAL_ERROR) << "in a pattern";
  // The pattern is made through y, the second member of the group. Any member can stand for its
  // group, but the one given becomes the leader, as the check on found shows.
  ASSERT_EQ(ProPatternCreate(&y, PRO_GROUP_PATTERN, tree), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
  // Seven features from before, the two of the group and two copies of it: 7 + 2 + 4 = 13.
  EXPECT_EQ(featureIds().size(), 7u + 2u + 4u);
  ASSERT_EQ(ProFeaturePatternGet(&x, PRO_GROUP_PATTERN, &pattern), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProPatternLeaderGet(&pattern, &found), PRO_TK_NO_ERROR);
  EXPECT_EQ(found.id, y.id);
  ASSERT_EQ(ProFeaturePatternStatusGet(&x, &status), PRO_TK_NO_ERROR);
  // x did not start the pattern, yet it has the leader's status, because the whole original group
  // leads.
  EXPECT_EQ(status, PRO_PATTERN_LEADER);
}

// Carries the state of a visit through the untyped data pointer. The default stopAt of -1 matches
// no feature id, so such a visit runs to its end.
struct visitS {
  std::vector<int> seen;
  int stopAt = -1;
};
// Continue as the answer of a filter leaves the item out and goes on with the next. A feature
// whose type cannot be read is left out too.
ProError skipDatumPlanes(ProFeature* feature, ProAppData) {
  ProFeattype type = 0;
  if (ProFeatureTypeGet(feature, &type) != PRO_TK_NO_ERROR || type == 923) return PRO_TK_CONTINUE;
  return PRO_TK_NO_ERROR;
}
// The id is recorded before it is compared, so the feature that ends the visit is still among
// those seen. The status passed in is the one the filter gave, hence success for each feature that
// gets this far.
ProError recordUntil(ProFeature* feature, ProError status, ProAppData data) {
  auto* visit = static_cast<visitS*>(data);
  EXPECT_EQ(status, PRO_TK_NO_ERROR);
  visit->seen.push_back(feature->id);
  return feature->id == visit->stopAt ? PRO_TK_USER_ABORT : PRO_TK_NO_ERROR;
}
ProError recordItem(ProGeomitem* item, ProError, ProAppData data) {
  static_cast<visitS*>(data)->seen.push_back(item->id);
  return PRO_TK_NO_ERROR;
}

TEST_F(proeFeatures, VisitsSkipWhatTheFilterSkipsAndEndWhereTheActionEnds) {
  const ProFeature plane = simple(923), p1 = simple(931), p2 = simple(931), p3 = simple(931);
  (void)plane;
  visitS visit;
  ASSERT_EQ(ProSolidFeatVisit(part_, recordUntil, skipDatumPlanes, &visit), PRO_TK_NO_ERROR);
  // The datum plane is the second feature of the part and is passed over without ending the visit.
  EXPECT_EQ(visit.seen, (std::vector<int>{1, p1.id, p2.id, p3.id}));
  // Empties the list of the first visit and sets the place to stop; without the reset the ids of
  // both visits would run together.
  visit = {{}, p2.id};
  // The visit answers the status its action ended with. p2 is seen and p3 is not.
  EXPECT_EQ(ProSolidFeatVisit(part_, recordUntil, skipDatumPlanes, &visit), PRO_TK_USER_ABORT);
  EXPECT_EQ(visit.seen, (std::vector<int>{1, p1.id, p2.id}));

  const ProFeature plate{PRO_FEATURE, 1, part_};
  visit = {};
  ASSERT_EQ(ProFeatureGeomitemVisit(&plate, PRO_SURFACE, recordItem, nullptr, &visit), PRO_TK_NO_ERROR);
  EXPECT_EQ(visit.seen, (std::vector<int>{2, 3}));
  ProGeomitem* items = nullptr;
  ASSERT_EQ(ProUtilCollectFeatureGeomitems(&plate, PRO_SURFACE, &items), PRO_TK_NO_ERROR);
  int size = 0;
  ASSERT_EQ(ProArraySizeGet(items, &size), PRO_TK_NO_ERROR);
  EXPECT_EQ(size, 2);
  ProArray array = items;
  ASSERT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
  // Nothing to collect is an error here and not an empty array, so there is no array to free after
  // these two calls.
  EXPECT_NE(ProUtilCollectFeatureGeomitems(&plate, PRO_EDGE, &items), PRO_TK_NO_ERROR) << "no edges";
  EXPECT_NE(ProUtilCollectFeatureGeomitems(&p1, PRO_SURFACE, &items), PRO_TK_NO_ERROR) << "no geometry";

  // Model items by name: found and not found, renamed.
  ProFeature found{};
  ASSERT_EQ(ProUtilFindFeatureByName(part_, u"plate", &found), PRO_TK_NO_ERROR);
  EXPECT_EQ(found.id, 1);
  EXPECT_EQ(ProUtilFindFeatureByName(part_, u"NO_SUCH", &found), PRO_TK_E_NOT_FOUND);
  ASSERT_EQ(ProModelitemNameSet(&p2, u"MARK"), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProUtilFindFeatureByName(part_, u"MARK", &found), PRO_TK_NO_ERROR);
  // The new name replaces the default one at once for lookups in the same session.
  EXPECT_EQ(found.id, p2.id);
  ProModelitem surface{};
  ASSERT_EQ(ProModelitemByNameInit(part_, PRO_SURFACE, u"top", &surface), PRO_TK_NO_ERROR);
  EXPECT_EQ(surface.id, 2);
  ProMdl owner = nullptr;
  ASSERT_EQ(ProModelitemMdlGet(&surface, &owner), PRO_TK_NO_ERROR);
  EXPECT_EQ(owner, part_);
  ProName name{};
  // The assignment in the argument points the record at surface 3, which has no name in the file,
  // and passes its address.
  EXPECT_EQ(ProModelitemNameGet(&(surface = {PRO_SURFACE, 3, part_}), name), PRO_TK_E_NOT_FOUND) << "unnamed";
}

TEST_F(proeFeatures, ASelectionFailsVerifyOnceItsFeatureIsDeleted) {
  const ProFeature point = simple(931);
  ProSelection selection = nullptr;
  ASSERT_EQ(ProSelectionAlloc(nullptr, &point, &selection), PRO_TK_NO_ERROR);
  ProSelection copy = nullptr;
  ASSERT_EQ(ProSelectionCopy(selection, &copy), PRO_TK_NO_ERROR);
  const ProPoint3d picked{1, 2, 3};
  ASSERT_EQ(ProSelectionPoint3dSet(picked, copy), PRO_TK_NO_ERROR);
  const double uv[2] = {0.25, 0.75};
  ASSERT_EQ(ProSelectionUvParamSet(copy, uv), PRO_TK_NO_ERROR);
  ProPoint3d point3d{};
  // The point was set on the copy after copying. The original answers not found, so the two share
  // no state.
  EXPECT_EQ(ProSelectionPoint3dGet(selection, point3d), PRO_TK_E_NOT_FOUND) << "the copy's own";
  ASSERT_EQ(ProSelectionPoint3dGet(copy, point3d), PRO_TK_NO_ERROR);
  EXPECT_EQ(point3d[2], 3.0);
  double read[2] = {};
  ASSERT_EQ(ProSelectionUvParamGet(copy, read), PRO_TK_NO_ERROR);
  EXPECT_EQ(read[1], 0.75);
  double depth = -1;
  ASSERT_EQ(ProSelectionDepthGet(copy, &depth), PRO_TK_NO_ERROR);
  // No depth was set, and unlike a missing point this is answered with success and 0.
  EXPECT_EQ(depth, 0.0);
  ProAsmcomppath path{};
  ASSERT_EQ(ProSelectionAsmcomppathGet(selection, &path), PRO_TK_NO_ERROR);
  // The selection was made without a component path. The query still succeeds and gives a path of
  // length 0 owned by the model itself.
  EXPECT_EQ(path.owner, part_);
  EXPECT_EQ(path.table_num, 0);

  EXPECT_EQ(ProSelectionVerify(selection), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProFeatureDelete(part_, &point.id, 1, nullptr, 0), PRO_TK_NO_ERROR);
  // The check looks at the model as it is now, so a selection made while the feature existed stops
  // being valid with its deletion. The copy goes the same way.
  EXPECT_EQ(ProSelectionVerify(selection), PRO_TK_NOT_VALID);
  EXPECT_EQ(ProSelectionVerify(copy), PRO_TK_NOT_VALID);
  ProModelitem item{};
  ASSERT_EQ(ProSelectionModelitemGet(selection, &item), PRO_TK_NO_ERROR);
  EXPECT_EQ(item.id, point.id) << "the item itself is still named";
  ASSERT_EQ(ProSelectionFree(&selection), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProSelectionVerify(selection), PRO_TK_BAD_INPUTS) << "freed";
  ProArray array = nullptr;
  ASSERT_EQ(ProArrayAlloc(0, sizeof(ProSelection), 1, &array), PRO_TK_NO_ERROR);
  // Index -1 appends to the array. The handle itself goes in and not a copy of the selection, so
  // freeing the array ends copy as well, and it must not be freed separately.
  ASSERT_EQ(ProArrayObjectAdd(&array, -1, 1, &copy), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionarrayFree(static_cast<ProSelection*>(array)), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProSelectionVerify(copy), PRO_TK_BAD_INPUTS) << "freed with its array";
}

TEST_F(proeFeatures, TheJournalOfACreateAndDeleteIsTheExpectedOne) {
  // SetUp has already made calls without a root set. The reset starts over, so the journal
  // compared below covers a run that begins here. It also ends part_, which is why the part is
  // retrieved a second time.
  quilProeControl()->reset();
  quilProeControl()->setRoot(dir_.string().c_str());
  ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"plate", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  ProSelection top = surfaceSelection(2);
  const ProFeature point = simple(931, u"PNT0", top);
  ASSERT_EQ(ProSelectionFree(&top), PRO_TK_NO_ERROR);
  const ProFeature plate{PRO_FEATURE, 1, part_};
  const ProFeatureDeleteOptions clip[] = {PRO_FEAT_DELETE_CLIP};
  ASSERT_EQ(ProFeatureDelete(part_, &plate.id, 1, clip, 1), PRO_TK_NO_ERROR);
  ProFeature gone{};
  // The point went with the plate through the clip option. Not found, because the model is live
  // and merely lacks that id.
  EXPECT_EQ(ProFeatureInit(part_, point.id, &gone), PRO_TK_E_NOT_FOUND);
  const std::string journal = (dir_ / "calls.journal").string();
  // Written while the session still stands, since the reset in TearDown would start it afresh.
  ASSERT_EQ(quilProeControl()->writeJournal(journal.c_str()), 0);
  EXPECT_TRUE(sameTrees(journal, data + "features/calls.expected"));
}

TEST_F(proeFeatures, FeaturesTheControlMakesAnswerTheirTypesAndLiveAsTheirModelDoes) {
  quilProeControl()->reset();
  quilProeControl()->setRoot(dir_.string().c_str());
  ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"plate", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  // Taken before the control adds anything, so the check below shows that the new features are
  // appended and the existing ones keep their places.
  const std::vector<int> before = featureIds();
  const proeControlS* control = quilProeControl();
  ProFeature sketch{};
  ProFeature protrusion{};
  ASSERT_EQ(control->addFeature(part_, 949, &sketch), PRO_TK_NO_ERROR);
  ASSERT_EQ(control->addFeature(part_, 917, &protrusion), PRO_TK_NO_ERROR);
  EXPECT_EQ(sketch.type, PRO_FEATURE);
  EXPECT_EQ(sketch.owner, part_);
  // The ids follow one another as for features made from trees; no id is left out between the two.
  EXPECT_EQ(protrusion.id, sketch.id + 1);
  std::vector<int> expected = before;
  expected.insert(expected.end(), {sketch.id, protrusion.id});
  EXPECT_EQ(featureIds(), expected);
  EXPECT_EQ(control->addFeature(nullptr, 917, &protrusion), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(control->addFeature(part_, 917, nullptr), PRO_TK_BAD_INPUTS);

  ProFeattype type = 0;
  ASSERT_EQ(ProFeatureTypeGet(&protrusion, &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, 917);
  ASSERT_EQ(ProFeatureTypeGet(&sketch, &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, 949);
  // An id the model does not have, the model's own item, no record, no output place.
  const ProFeature unknown{PRO_FEATURE, protrusion.id + 1, part_};
  const ProFeature model{PRO_MDL_PART, 1, part_};
  EXPECT_EQ(ProFeatureTypeGet(&unknown, &type), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProFeatureTypeGet(&model, &type), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProFeatureTypeGet(nullptr, &type), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProFeatureTypeGet(&sketch, nullptr), PRO_TK_BAD_INPUTS);
  // type still holds the answer of the last good query, so the refused calls did not write to it.
  EXPECT_EQ(type, 949);

  // They are features as a tree of their type makes them: saved and read back with their type.
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlErase(part_), PRO_TK_NO_ERROR);
  // The record is unchanged but its owner has been erased from the session. The owner is checked
  // before it is used, and the answer is bad inputs.
  EXPECT_EQ(ProFeatureTypeGet(&protrusion, &type), PRO_TK_BAD_INPUTS);
  ASSERT_EQ(ProMdlRetrieve(u"plate", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  // The id was kept in the file, but the owner is a newly read model, so the old record cannot be
  // used again.
  const ProFeature again{PRO_FEATURE, protrusion.id, part_};
  ASSERT_EQ(ProFeatureTypeGet(&again, &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, 917);

  const std::string journal = (dir_ / "calls.journal").string();
  ASSERT_EQ(quilProeControl()->writeJournal(journal.c_str()), 0);
  EXPECT_TRUE(sameTrees(journal, data + "features/types.expected"));
}

// The part's accuracy: read and set, kept in the model file; a broken field refuses the file.
TEST_F(proeFeatures, ASetAccuracyIsReadBackAndKeptInTheFileAndABadOneIsRefused) {
  // Answers type and value as a pair so that one comparison covers both.
  const auto accuracy = [](ProMdl model) {
    ProAccuracyType type = 0;
    double value = 0;
    EXPECT_EQ(ProSolidAccuracyGet(model, &type, &value), PRO_TK_NO_ERROR);
    return std::make_pair(type, value);
  };
  EXPECT_EQ(accuracy(part_), std::make_pair(ProAccuracyType{PRO_ACCURACY_RELATIVE}, 0.01));
  ASSERT_EQ(ProSolidAccuracySet(part_, PRO_ACCURACY_ABSOLUTE, 0.00125), PRO_TK_NO_ERROR);
  // The three pairs are a type above 2, a value of zero and a negative value. The later comparison
  // shows that none of them changed the accuracy set before.
  for (const auto& [type, value] : std::vector<std::pair<ProAccuracyType, double>>{{3, 0.1}, {1, 0}, {2, -1}})
    EXPECT_EQ(ProSolidAccuracySet(part_, type, value), PRO_TK_BAD_INPUTS) << type << " " << value;
  EXPECT_EQ(ProSolidAccuracyGet(part_, nullptr, nullptr), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(accuracy(part_), std::make_pair(ProAccuracyType{PRO_ACCURACY_ABSOLUTE}, 0.00125));
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  reopen();
  // The value survives the file exactly; the comparison allows no rounding.
  EXPECT_EQ(accuracy(part_), std::make_pair(ProAccuracyType{PRO_ACCURACY_ABSOLUTE}, 0.00125));

  // In order: an unknown type, a value of zero, the value missing, the type given as a string and
  // one value too many. All of them share a single message.
  for (const char* field :
       {"ACCURACY(3 0.1)", "ACCURACY(1 0.0)", "ACCURACY(1)", "ACCURACY(\"1\" 0.1)", "ACCURACY(1 0.1 2)"}) {
    std::ofstream(dir_ / "broken.prt.1") << "PROEMODEL( UNITS(\"mmKs\") " << field << " ITEMS(1) )";
    ::testing::internal::CaptureStderr();
    ProMdl broken = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"broken", PRO_MDL_PART, &broken), PRO_TK_BAD_FILE) << field;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "proe: " + (dir_ / "broken.prt.1").string() +
                  ": ACCURACY holds a type (1 or 2) and a value above 0\n")
        << field;
  }
}

// Above the control's limit a sketched creation of the rule's type is refused (nothing made) or
// makes the feature with the rule's status; at the limit, for other types and for unsketched
// creations it is as always. A feature's own selection is its item without a path.
TEST_F(proeFeatures, TheAccuracyRuleDecidesSketchedCreationsOfItsType) {
  const ProFeature sketch{PRO_FEATURE, 1, part_};
  ProSelection selection = nullptr;
  ASSERT_EQ(ProFeatureSelectionGet(&sketch, &selection), PRO_TK_NO_ERROR);
  ProModelitem item{};
  ASSERT_EQ(ProSelectionModelitemGet(selection, &item), PRO_TK_NO_ERROR);
  EXPECT_EQ(std::make_tuple(item.type, item.id, item.owner), std::make_tuple(PRO_FEATURE, 1, part_));
  ProAsmcomppath path{};
  ASSERT_EQ(ProSelectionAsmcomppathGet(selection, &path), PRO_TK_NO_ERROR);
  // Same answer as for a selection allocated without a path.
  EXPECT_EQ(path.table_num, 0) << "no component path";
  ASSERT_EQ(ProSelectionFree(&selection), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProFeatureSelectionGet(&sketch, nullptr), PRO_TK_BAD_INPUTS);
  const ProFeature missing{PRO_FEATURE, 99, part_};
  EXPECT_EQ(ProFeatureSelectionGet(&missing, &selection), PRO_TK_BAD_INPUTS);

  // A sketched feature of the type on the plate's first feature; its status, or the creation's
  // failing status.
  const auto sketched = [&](int type) -> std::pair<ProError, ProFeatStatus> {
    const ProUtilElemtreeRow rows[] = {{0, 386, none()}, {1, 387, integer(type)}};
    ProElement tree = nullptr;
    EXPECT_EQ(ProUtilElemtreeCreate(rows, 2, nullptr, &tree), PRO_TK_NO_ERROR);
    ProSelection model = modelSelection();
    ProArray sections = nullptr;
    EXPECT_EQ(ProArrayAlloc(1, sizeof(ProSelection), 1, &sections), PRO_TK_NO_ERROR);
    const ProFeature first{PRO_FEATURE, 1, part_};
    // The selection is written straight into the first place of the array, so the array owns it
    // and ProSelectionarrayFree releases it. No separate free may follow.
    EXPECT_EQ(ProFeatureSelectionGet(&first, static_cast<ProSelection*>(sections)), PRO_TK_NO_ERROR);
    ProFeature made{};
    ProErrorlist errors{};
    const ProError status = ProFeatureSketchedCreate(model, tree, nullptr, 0,
                                                     static_cast<ProSelection*>(sections), &made, &errors);
    EXPECT_EQ(ProSelectionarrayFree(static_cast<ProSelection*>(sections)), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProSelectionFree(&model), PRO_TK_NO_ERROR);
    // Stays -1 when the creation is refused, since there is then no feature to ask. The expected
    // pairs below use the same -1.
    ProFeatStatus featureStatus = -1;
    if (status == PRO_TK_NO_ERROR) {
      EXPECT_EQ(ProFeatureStatusGet(&made, &featureStatus), PRO_TK_NO_ERROR);
    }
    return {status, featureStatus};
  };
  using outcomeT = std::pair<ProError, ProFeatStatus>;
  // The part has accuracy 0.01, which is above the limit of 0.005, so the rule applies. The last
  // argument 0 asks for refusal; a feature status in its place asks for the feature to be made
  // with that status.
  quilProeControl()->setAccuracyValidity(917, 0.005, 0);
  const std::vector<int> before = featureIds();
  EXPECT_EQ(sketched(917), outcomeT(PRO_TK_GENERAL_ERROR, -1));
  EXPECT_EQ(featureIds(), before) << "nothing made";
  // Type 942 is sketched in the same way at the same accuracy, but the rule names 917.
  EXPECT_EQ(sketched(942), outcomeT(PRO_TK_NO_ERROR, PRO_FEAT_ACTIVE));
  (void)simple(917);  // an unsketched one is made (simple checks its creation)
  ASSERT_EQ(ProSolidAccuracySet(part_, PRO_ACCURACY_RELATIVE, 0.005), PRO_TK_NO_ERROR);
  // 0.005 is equal to the limit and not above it, so the same creation that was refused before now
  // succeeds.
  EXPECT_EQ(sketched(917), outcomeT(PRO_TK_NO_ERROR, PRO_FEAT_ACTIVE));

  // The part was never saved in this test, so it comes back from its first file with accuracy
  // 0.01, above the limit again. Without this the 0.005 set above would keep the rule from
  // applying.
  reopen();
  // Given type 0, the rule applies to the sketched 917 as well, although it does not name that
  // type.
  quilProeControl()->setAccuracyValidity(0, 0.005, PRO_FEAT_FAILED);
  EXPECT_EQ(sketched(917), outcomeT(PRO_TK_NO_ERROR, PRO_FEAT_FAILED));
  ASSERT_EQ(ProSolidAccuracySet(part_, PRO_ACCURACY_RELATIVE, 0.004), PRO_TK_NO_ERROR);
  // 0.004 is below the limit, so the feature is made active even though the rule still stands.
  EXPECT_EQ(sketched(917), outcomeT(PRO_TK_NO_ERROR, PRO_FEAT_ACTIVE));
}

}  // namespace
