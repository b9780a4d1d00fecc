// Selections, feature element trees, flat surfaces, datum points on surfaces, section errors and
// the sweep solid against the Pro/TOOLKIT stand-in: the block fixture, two sketches of datum
// points on it (data/trees/sketches.prt.1) and the installed sweep UDF. Saved models are compared
// as trees with data/trees/, logs checked for the lines that must or must not be there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "proe/tkFeatureTrees.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;

// Drives selections, element tree changes, flat surfaces, datum points, section errors and the
// sweep in a toolkit session, mostly on part files copied into the test's folder. The fixture's
// helpers bring in the parts and the UDF file and read back groups and the working directory.
// Failures are injected through quilProeControl() before the operation runs, and the outcome is
// read from its status, its log, the journal or the model. fresh() starts a new session, so models
// and features have to be fetched again after it.
class tkfeatTrees : public queriesFixture {
 protected:
  ProMdl openTrees(const std::string& name) const {
    // Overwriting lets one test open the same part several times, as the sweep cases do. A failed
    // copy throws, while a failed retrieve is only recorded and leaves the test going on with a
    // null model.
    std::filesystem::copy_file(testData + "trees/" + name + ".prt.1", root_ + name + ".prt.1",
                               std::filesystem::copy_options::overwrite_existing);
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    return model;
  }
  // The installed sweep UDF copied into the folder udf/ of the test's folder (or another name).
  std::string installUdf(const std::string& as = "sweep.gph") const {
    // With TAVORIN unset the template is looked for below the process's current directory, and a
    // missing one ends the test with the exception of copy_file.
    const char* inst = std::getenv("TAVORIN");
    std::filesystem::create_directories(root_ + "udf");
    std::filesystem::copy_file(std::string(inst ? inst : ".") + "/cad/proe/templates/sweep.gph",
                               root_ + "udf/" + as, std::filesystem::copy_options::overwrite_existing);
    return root_ + "udf/" + as;
  }
  static std::string currentDirectory() {
    // Zeroed first, so a failing call that writes nothing gives an empty text and not stray
    // characters.
    ProPath path{};
    ProDirectoryCurrentGet(path);
    return proetest::narrow(path);
  }
  // Answers whether a group of that name is found, as 1 or 0; it does not count groups that share
  // a name.
  static int groupCount(ProMdl model, const char16_t* name) {
    ProModelitem group{};
    return ProModelitemByNameInit(model, 90, name, &group) == PRO_TK_NO_ERROR ? 1 : 0;
  }
  // The ids come in the order the toolkit collects the members. An absent group and a group
  // without members both give an empty list, so use groupCount to tell them apart.
  static std::vector<int> groupMembers(ProMdl model, const char16_t* name) {
    ProGroup group{};
    std::vector<int> out;
    if (ProModelitemByNameInit(model, 90, name, &group) != PRO_TK_NO_ERROR) return out;
    ProFeature* members = nullptr;
    ProGroupFeaturesCollect(&group, &members);
    int size = 0;
    ProArraySizeGet(members, &size);
    for (int i = 0; i < size; ++i) out.push_back(members[i].id);
    // The collected array belongs to the caller. The ids are copied out above, so nothing points
    // into it once it is freed.
    ProArrayFree(reinterpret_cast<ProArray*>(&members));
    return out;
  }
  // A plain substring search: part of a line is enough for a match, and a check for absence fails
  // wherever the text turns up, even inside another entry.
  static bool contains(const std::string& log, const std::string& line) {
    return log.find(line) != std::string::npos;
  }
};

TEST_F(tkfeatTrees, SelectionsStopAtTheFirstFailingCall) {
  ProMdl block = open("block", PRO_MDL_PART);
  ProSelection selection = nullptr;
  struct caseS {
    const char* failing;
    std::function<ProError()> select;
  };
  // The lambdas capture block and selection by reference, so each one works on the model reopened
  // in the loop below. The edge and surface handles are also looked up only when select runs.
  const std::vector<caseS> cases{
      {"ProMdlToModelitem", [&] { return SelectModel(nullptr, block, &selection); }},
      {"ProEdgeToGeomitem", [&] { return SelectEdge(nullptr, block, edge(block, 14), &selection); }},
      {"ProSurfaceToGeomitem", [&] { return SelectSurface(nullptr, block, surface(block, 5), &selection); }},
  };
  for (const caseS& c : cases) {
    fresh();
    block = open("block", PRO_MDL_PART);
    // The rule is used up by the first call of that name, which is why the same select succeeds
    // when it is repeated below.
    quilProeControl()->addRule(c.failing, 1, PRO_TK_GENERAL_ERROR);
    const std::string log = logText([&] { EXPECT_EQ(c.select(), PRO_TK_GENERAL_ERROR) << c.failing; });
    EXPECT_TRUE(contains(log, "*** flush because of error state ***")) << log;
    EXPECT_FALSE(contains(log, "ProSelectionAlloc")) << log;
    // The second time the selection is made.
    EXPECT_EQ(c.select(), 0) << c.failing;
    ProModelitem item{};
    ProSelectionModelitemGet(selection, &item);
    EXPECT_EQ(item.owner, block);
    // Freed in each round, because the next case writes its own selection into the same variable.
    ProSelectionFree(&selection);
  }
}

TEST_F(tkfeatTrees, TheComponentModelIsReplacedInElement612) {
  ProMdl block = open("block", PRO_MDL_PART);
  ProMdl slot = open("slot", PRO_MDL_PART);
  ProUtilElemtreeRow rows[] = {proetest::row(0, 386), proetest::integerRow(1, 387, 1000),
                               proetest::row(1, 612)};
  // row() is given no value, so the pointer is put into the record by hand before the tree is
  // built from it.
  rows[2].data.type = PRO_VALUE_TYPE_POINTER;
  // Starts as block, so finding slot at the end proves that the element's value was replaced and
  // not merely left alone.
  rows[2].data.v.p = block;
  ProElement tree = nullptr;
  ASSERT_EQ(ProUtilElemtreeCreate(rows, 3, nullptr, &tree), 0);
  EXPECT_EQ(SetNewAsmcompMdlInFeatureTree(&tree, slot), 0);
  ProElement model = nullptr;
  // One step is enough: 612 sits directly below the root 386, and the root itself is not part of
  // the path.
  const ProElempathItem at[] = {{PRO_ELEM_PATH_ITEM_TYPE_ID, 612}};
  ASSERT_EQ(ProUtilElemtreeElementGet(tree, at, 1, &model), 0);
  ProValue value = nullptr;
  ProValueData data{};
  ProElementValueGet(model, &value);
  ProValueDataGet(value, &data);
  EXPECT_EQ(data.type, PRO_VALUE_TYPE_POINTER);
  EXPECT_EQ(data.v.p, slot);
  ProElementFree(&tree);
  // A tree without 612: -1 after the failing lookup, the value calls not made.
  ASSERT_EQ(ProUtilElemtreeCreate(rows, 2, nullptr, &tree), 0);
  const std::string log =
      logText([&] { EXPECT_EQ(SetNewAsmcompMdlInFeatureTree(&tree, slot), PRO_TK_GENERAL_ERROR); });
  // The text is compared literally, parentheses and argument names included, so rewording the
  // logged call in the operation breaks this check.
  EXPECT_TRUE(contains(log, "(ProElemtreeElementGet(*asmCompFeatureTree, elementPath, &element))")) << log;
  EXPECT_FALSE(contains(log, "ProElementValueGet")) << log;
  ProElementFree(&tree);
}

TEST_F(tkfeatTrees, FlatSurfacesOfSketchesAndIncompleteOnes) {
  ProMdl model = openTrees("sketches");
  ProFeature sk1 = feature(model, u"SK1");
  ProFeature flat{};
  EXPECT_EQ(createFlatSurface(model, &sk1, &flat), 0);
  ProGeomitem* quilts = nullptr;
  ASSERT_EQ(ProUtilCollectFeatureGeomitems(&flat, PRO_QUILT, &quilts), 0);
  int count = 0;
  ProArraySizeGet(quilts, &count);
  EXPECT_EQ(count, 1);
  ProArrayFree(reinterpret_cast<ProArray*>(&quilts));
  ProSurface face = GetFeatureFirstSurface(&flat);
  ProSrftype type = 0;
  ProSurfaceTypeGet(face, &type);
  EXPECT_EQ(type, PRO_SRF_PLANE);
  // The flat surface has a single face, so asking for a second one has to give null and not the
  // first again.
  EXPECT_EQ(GetFeatureSecondSurface(&flat), nullptr);
  // Incomplete: -1, the tree freed.
  quilProeControl()->setFeatureOutcome(942, 0, 0, 1, 0);
  ProFeature incomplete{};
  const std::string log =
      logText([&] { EXPECT_EQ(createFlatSurface(model, &sk1, &incomplete), PRO_TK_GENERAL_ERROR); });
  EXPECT_TRUE(contains(
      log, "ProFeatureSketchedCreate(model_sel,elem_tree,options,2,selection_array,feature,&err_list)"));
  // Compares the journal so far and not just the incomplete creation, so changing the earlier
  // steps of this test can change the expected file too.
  EXPECT_TRUE(journalAs("flat-surface-incomplete.journal"));
}

TEST_F(tkfeatTrees, DatumPointsOnSurfacesAnswerZeroEvenWhenTheCreationFails) {
  ProMdl block = open("block", PRO_MDL_PART);
  ProSelection top = nullptr;
  ASSERT_EQ(SelectSurface(nullptr, block, surface(block, 4), &top), 0);
  ProFeature point{};
  EXPECT_EQ(createDatumPointOnSurface(block, top, nullptr, nullptr, &point), 0);
  ProGeomitem* points = nullptr;
  ASSERT_EQ(ProUtilCollectFeatureGeomitems(&point, PRO_POINT, &points), 0);
  // Copied by value, so the record stays usable after the array is freed.
  ProModelitem named = points[0];
  ProName name{};
  ProModelitemNameGet(&named, name);
  EXPECT_EQ(proetest::narrow(name), "PNT0");
  ProArrayFree(reinterpret_cast<ProArray*>(&points));
  quilProeControl()->addRule("ProFeatureCreate", 2, PRO_TK_GENERAL_ERROR);
  // The id starts at -1 as a marker. Since the operation answers 0 even when the creation fails,
  // the untouched id is what shows the caller that no feature was made.
  ProFeature failed{PRO_FEATURE, -1, nullptr};
  EXPECT_TRUE(logIs("datum-point-on-surface-failing.log", logText([&] {
                      EXPECT_EQ(createDatumPointOnSurface(block, top, nullptr, nullptr, &failed), 0);
                    })));
  EXPECT_EQ(failed.id, -1);
  ProSelectionFree(&top);
}

TEST_F(tkfeatTrees, SectionErrorsAreLoggedOneMessageEach) {
  ProWSecerror none = nullptr;
  ASSERT_EQ(ProSecerrorAlloc(&none), 0);
  EXPECT_TRUE(logIs("section-errors-none.log", logText([&] { ShowSectionErrors(none); })));
  ProSecerrorFree(&none);
  // One open line: its two ends.
  ProSection section = nullptr;
  ASSERT_EQ(ProSection2DAlloc(&section), 0);
  // Zeroed, so the coordinates not set below stay 0 and the line runs from (0, 0) to (10, 0).
  Pro2dLinedef line{};
  line.type = 2;
  line.end1[0] = 0;
  line.end2[0] = 10;
  int id = 0;
  ASSERT_EQ(ProSectionEntityAdd(section, reinterpret_cast<Pro2dEntdef*>(&line), &id), 0);
  ProWSecerror two = nullptr;
  ProSecerrorAlloc(&two);
  // The solve has to fail here, since that is what fills the error list shown next: two open ends,
  // two messages.
  EXPECT_EQ(ProSectionSolveRigid(section, &two), PRO_TK_GENERAL_ERROR);
  EXPECT_TRUE(logIs("section-errors-two.log", logText([&] { ShowSectionErrors(two); })));
  ProSecerrorFree(&two);
}

TEST_F(tkfeatTrees, TheSweepGroupsTheFlatSurfacesAndTheUdfFeatures) {
  ProMdl model = openTrees("sketches");
  ProFeature sk1 = feature(model, u"SK1");
  ProFeature sk2 = feature(model, u"SK2");
  const std::string udf = installUdf();
  const std::string before = currentDirectory();
  EXPECT_EQ(createSweepSolid(model, mzComStringC(udf.c_str()), &sk1, &sk2), 0);
  EXPECT_EQ(currentDirectory(), before);
  // The flat surfaces first, then the UDF's three features; the UDF's own group is gone.
  const std::vector<int> members = groupMembers(model, u"Sweep");
  // Two flat surfaces and three UDF features make five.
  ASSERT_EQ(members.size(), 5u);
  EXPECT_EQ(groupCount(model, u"sweep"), 1);
  // savedAs puts "queries/" in front of the name, so the "../" leads back out to data/trees/.
  EXPECT_TRUE(savedAs(model, "../trees/sweep.prt.expected"));
}

TEST_F(tkfeatTrees, SweepsOfOtherFilesAndFolders) {
  // A UDF of one feature: a group of three.
  {
    ProMdl model = openTrees("sketches");
    ProFeature sk1 = feature(model, u"SK1");
    ProFeature sk2 = feature(model, u"SK2");
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the sweep reads it. Its single FEATURE and the two flat surfaces make the group of
    // three.
    std::ofstream(root_ + "one.gph")
        << "PROEUDF( REFERENCE(\"sk1\") REFERENCE(\"sk2\") REFERENCE(\"baseface\") "
           "REFERENCE(\"topface\") FEATURE(917 \"SWEPT\" \"baseface\") )\n";
    const std::string before = currentDirectory();
    // Without a folder the working directory stays.
    EXPECT_EQ(createSweepSolid(model, mzComStringC("one.gph"), &sk1, &sk2), 0);
    EXPECT_EQ(currentDirectory(), before);
    EXPECT_EQ(groupMembers(model, u"Sweep").size(), 3u);
  }
  // A missing file: -1, both flat surfaces stay, no group "Sweep"; the directory back.
  {
    fresh();
    ProMdl model = openTrees("sketches");
    ProFeature sk1 = feature(model, u"SK1");
    ProFeature sk2 = feature(model, u"SK2");
    // The folder exists although the file does not, so the failure comes from the missing UDF and
    // not from a missing directory.
    std::filesystem::create_directories(root_ + "udf");
    const std::string before = currentDirectory();
    EXPECT_EQ(createSweepSolid(model, mzComStringC((root_ + "udf/missing.gph").c_str()), &sk1, &sk2),
              PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(currentDirectory(), before);
    EXPECT_EQ(groupCount(model, u"Sweep"), 0);
    int flats = 0;
    ProFeature found{};
    // These are the names the two flat surfaces get in this part; a change to the features of
    // sketches.prt.1 may shift the numbers.
    for (const char16_t* name : {u"FEATURE_32", u"FEATURE_35"})
      flats += ProUtilFindFeatureByName(model, name, &found) == PRO_TK_NO_ERROR ? 1 : 0;
    EXPECT_EQ(flats, 2);
  }
  // A name of more than 30 characters is cut to 31 and the cut logged.
  {
    fresh();
    ProMdl model = openTrees("sketches");
    ProFeature sk1 = feature(model, u"SK1");
    ProFeature sk2 = feature(model, u"SK2");
    // The stem has 29 characters and would fit, but with ".gph" the name has 33. Cut to 31 it ends
    // in ".g", which no longer names the installed file.
    const std::string udf = installUdf("sweep_of_a_rather_long_name_1.gph");
    const std::string log = logText([&] {
      EXPECT_EQ(createSweepSolid(model, mzComStringC(udf.c_str()), &sk1, &sk2), PRO_TK_GENERAL_ERROR);
    });
    EXPECT_TRUE(contains(log, "truncate ProName:")) << log;
  }
}

}  // namespace
