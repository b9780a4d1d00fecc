// The chamfers and drafts and their parts against the Pro/TOOLKIT stand-in's block and slot
// fixtures and the faces of data/trees/classify.prt.1; the made features' trees are read back
// from the session, and logs and journals checked for the calls that must or must not be made.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "proe/tkDraft.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;

class tkDraft : public queriesFixture {
 protected:
  ProMdl openTrees(const std::string& name) const {
    std::filesystem::copy_file(testData + "trees/" + name + ".prt.1", root_ + name + ".prt.1",
                               std::filesystem::copy_options::overwrite_existing);
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    return model;
  }
  // The value at the element path of the feature's tree.
  static ProValueData valueAt(const ProFeature& feature, std::vector<ProElemId> ids) {
    std::vector<ProElempathItem> items;
    for (ProElemId id : ids) items.push_back({PRO_ELEM_PATH_ITEM_TYPE_ID, id});
    ProElempath path = nullptr;
    ProElempathAlloc(&path);
    ProElempathDataSet(path, items.data(), static_cast<int>(items.size()));
    ProValue value = nullptr;
    ProValueData data{};
    EXPECT_EQ(ProFeatureElemValueGet(&feature, path, &value), PRO_TK_NO_ERROR);
    ProValueDataGet(value, &data);
    ProElempathFree(&path);
    return data;
  }
  static std::vector<int> ids(const blockListT<ProSurface>& list) {
    std::vector<int> out;
    for (uint32_t i = 0; i < list.count(); ++i) out.push_back(idOf(list[i]));
    return out;
  }
  static bool exists(ProMdl model, const ProFeature& feature) {
    ProFeature found{};
    return ProFeatureInit(model, feature.id, &found) == PRO_TK_NO_ERROR;
  }
  static constexpr ProVector up{0, 0, 1};
};

TEST_F(tkDraft, FacesAreSortedByTheirNormalsAgainstTheDirection) {
  ProMdl model = openTrees("classify");
  const ProFeature faces = feature(model, u"FACES");
  struct caseS {
    double angle;
    int top, bottom;
  };
  // A later plane of one orientation replaces an earlier one; a cylinder whose normal runs along
  // the direction is no class; a plane just inside the tolerance is a side face, one just outside
  // is not. A negative angle swaps top and bottom.
  for (const caseS& c : {caseS{45, 8, 3}, caseS{0, 8, 3}, caseS{-30, 3, 8}}) {
    ProSurface top = nullptr, bottom = nullptr;
    blockListT<ProSurface> sides;
    EXPECT_EQ(ChamferClassifyFeatureFaces(&faces, up, c.angle, &top, &bottom, &sides), 0) << c.angle;
    EXPECT_EQ(idOf(top), c.top) << c.angle;
    EXPECT_EQ(idOf(bottom), c.bottom) << c.angle;
    EXPECT_EQ(ids(sides), (std::vector<int>{4, 6})) << c.angle;
  }
  // Along x only SIDE-like faces of no plane pairs: no top and bottom, -1; a null out -2.
  ProSurface top = nullptr, bottom = nullptr;
  blockListT<ProSurface> sides;
  constexpr ProVector across{1, 0, 0};
  EXPECT_EQ(ChamferClassifyFeatureFaces(&faces, across, 45, &top, &bottom, &sides), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(ChamferClassifyFeatureFaces(&faces, up, 45, nullptr, &bottom, &sides), PRO_TK_BAD_INPUTS);
}

TEST_F(tkDraft, TheEdgeFiltersKeepTheirEdgesInOrder) {
  ProMdl block = open("block", PRO_MDL_PART);
  const ProFeature body = feature(block, u"BLOCK");
  ProSurface top = nullptr, bottom = nullptr;
  blockListT<ProSurface> sides;
  ASSERT_EQ(ChamferClassifyFeatureFaces(&body, up, 45, &top, &bottom, &sides), 0);
  blockListT<ProEdge> edges;
  ASSERT_EQ(GetFeatureEdges(&body, &edges), 0);
  blockListT<ProEdge> positive = edges;
  EXPECT_EQ(ExtractPositiveChamferEdges(top, bottom, sides, positive), 0);
  std::vector<int> kept;
  for (uint32_t i = 0; i < positive.count(); ++i) kept.push_back(idOf(positive[i]));
  EXPECT_EQ(kept, (std::vector<int>{14, 15, 16, 17}));
  double distance = 0;
  EXPECT_EQ(GetMinimalDistanceBetweenEdgesAndPlane(top, positive, &distance), 0);
  EXPECT_DOUBLE_EQ(distance, 10);
  // Every edge of the block lies between two of its own faces: the negative filter keeps none,
  // and no edge measures the largest double.
  blockListT<ProEdge> negative = edges;
  EXPECT_EQ(ExtractNegativeChamferEdges(top, bottom, sides, negative), 0);
  EXPECT_EQ(negative.count(), 0u);
  EXPECT_EQ(GetMinimalDistanceBetweenEdgesAndPlane(top, negative, &distance), 0);
  EXPECT_EQ(distance, std::numeric_limits<double>::max());
  // The neighbour of a bottom edge that is no side face is the bottom.
  ProSurface other = nullptr;
  EXPECT_EQ(GetEdgeNeighbourSurfaceNotInList(positive[0], sides, &other), 0);
  EXPECT_EQ(idOf(other), 5);
  // The planes lie 10 apart.
  EXPECT_EQ(ChamferGetDistanceBetweenPlanes(&block, &bottom, &top, &distance), 0);
  EXPECT_DOUBLE_EQ(distance, 10);
  EXPECT_EQ(ChamferGetDistanceBetweenPlanes(&block, &bottom, &top, nullptr), PRO_TK_BAD_INPUTS);
}

TEST_F(tkDraft, EdgeCollectionsHoldOneInstructionPerEdge) {
  ProMdl block = open("block", PRO_MDL_PART);
  blockListT<ProEdge> none;
  ProCollection empty = nullptr;
  EXPECT_EQ(CreateEdgeCollection(block, none, true, &empty), 0);
  EXPECT_EQ(proe::collectionText(empty), "CURVES()");
  ProCollection two = nullptr;
  tkAppend(none, edge(block, 14));
  tkAppend(none, edge(block, 15));
  EXPECT_EQ(CreateEdgeCollection(block, none, true, &two), 0);
  EXPECT_EQ(proe::collectionText(two),
            "CURVES(INSTR(101 SELECTION(6 14 \"block\")) INSTR(114) INSTR(101 SELECTION(6 15 \"block\")) "
            "INSTR(114))");
  EXPECT_EQ(ProCollectionFree(&empty), 0);
  EXPECT_EQ(ProCollectionFree(&two), 0);
  EXPECT_EQ(two, nullptr);
}

TEST_F(tkDraft, TreeChamfersTakeTheHeightAndTheInsetOfTheAngle) {
  ProMdl block = open("block", PRO_MDL_PART);
  const ProFeature body = feature(block, u"BLOCK");
  struct caseS {
    double angle, inset;
  };
  for (const caseS& c : {caseS{45, 10}, caseS{30, 10 * std::tan(30 * M_PI / 180)}, caseS{-45, 10}}) {
    ProFeature chamfer{};
    EXPECT_EQ(CreateChamferFeature2(block, c.angle, up, &body, &chamfer), 0) << c.angle;
    ProFeattype type = 0;
    ProFeatureTypeGet(&chamfer, &type);
    EXPECT_EQ(type, 914);
    const std::vector<ProElemId> legs{2101, 2102, 2123, 2122};
    std::vector<ProElemId> leg1 = legs, leg2 = legs;
    leg1.insert(leg1.end(), {2106, 2109});
    leg2.insert(leg2.end(), {2107, 2109});
    EXPECT_NEAR(valueAt(chamfer, leg1).v.d, c.inset, 1e-9) << c.angle;
    // A negative angle swaps top and bottom: the height is still 10.
    EXPECT_NEAR(valueAt(chamfer, leg2).v.d, 10, 1e-9) << c.angle;
    EXPECT_EQ(valueAt(chamfer, {2101, 2102, 2103}).v.i, 603);
    EXPECT_EQ(valueAt(chamfer, {2101, 2102, 2121, 2124}).type, PRO_VALUE_TYPE_COLLECTION);
  }
  EXPECT_NEAR(10 * std::tan(30 * M_PI / 180), 5.7735, 1e-4);
  // The reference surface is the bottom.
  ProFeature chamfer{};
  ASSERT_EQ(CreateChamferFeature2(block, 45, up, &body, &chamfer), 0);
  ProValueData reference = valueAt(chamfer, {2101, 2102, 2121, 2104});
  ProModelitem item{};
  ProSelectionModelitemGet(reference.v.r, &item);
  EXPECT_EQ(item.id, 5);
  ProSelectionFree(&reference.v.r);
}

TEST_F(tkDraft, ChamfersWithoutEdgesOrLeftInactiveAnswerMinusOne) {
  ProMdl block = open("block", PRO_MDL_PART);
  const ProFeature body = feature(block, u"BLOCK");
  // The negative filter leaves no edge: -1 before any tree element is made.
  ProFeature none{PRO_FEATURE, -1, nullptr};
  const std::string log = logText(
      [&] { EXPECT_EQ(CreateNegativeChamferFeature(block, 45, up, &body, &none), PRO_TK_GENERAL_ERROR); });
  EXPECT_EQ(log.find("ProElementAlloc"), std::string::npos) << log;
  EXPECT_EQ(log.find("GetMinimalDistanceBetweenEdgesAndPlane"), std::string::npos) << log;
  EXPECT_EQ(none.id, -1);
  // A chamfer the system leaves inactive is deleted.
  quilProeControl()->setFeatureOutcome(914, 6, 0, 0, 0);
  ProFeature inactive{};
  EXPECT_EQ(CreateChamferFeature2(block, 45, up, &body, &inactive), PRO_TK_GENERAL_ERROR);
  EXPECT_FALSE(exists(block, inactive));
  EXPECT_EQ(CreateChamferFeature(block, 45, up, &body, &inactive), PRO_TK_GENERAL_ERROR);
  EXPECT_FALSE(exists(block, inactive));
}

TEST_F(tkDraft, RowChamfersPerTangentGroup) {
  ProMdl block = open("block", PRO_MDL_PART);
  const ProFeature body = feature(block, u"BLOCK");
  ProFeature chamfer{};
  for (double right : {90.0, 90.0000005})
    EXPECT_EQ(CreateChamferFeature(block, right, up, &body, &chamfer), PRO_TK_BAD_INPUTS) << right;
  EXPECT_EQ(CreateChamferFeature(nullptr, 45, up, &body, &chamfer), PRO_TK_BAD_INPUTS);
  ASSERT_EQ(CreateChamferFeature(block, 0, up, &body, &chamfer), 0);
  // Four sides that meet at sharp edges: four groups of 16 rows, each with its side face, the
  // first leg 0 and the second the height 10.
  EXPECT_TRUE(savedAs(block, "../trees/chamfer-rows.prt.expected"));
  ASSERT_EQ(CreateChamferFeature(block, -45, up, &body, &chamfer), 0);
}

TEST_F(tkDraft, DraftsOfTheSideFacesOnTheBasePlane) {
  ProMdl block = open("block", PRO_MDL_PART);
  const ProFeature body = feature(block, u"BLOCK");
  ProFeature draft{};
  EXPECT_EQ(CreateDraftFeature2(block, surface(block, 5), 30.001, up, &body, &draft), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(CreateDraftFeature2(block, surface(block, 5), 10, up, nullptr, &draft), PRO_TK_BAD_INPUTS);
  for (double angle : {30.0, -30.0}) {
    ASSERT_EQ(CreateDraftFeature2(block, surface(block, 5), angle, up, &body, &draft), 0) << angle;
    EXPECT_EQ(valueAt(draft, {387}).v.i, 927);
    // The angle keeps its sign; the classification took its absolute value.
    EXPECT_EQ(valueAt(draft, {2164, 2168}).v.d, angle);
    EXPECT_EQ(valueAt(draft, {2213}).type, PRO_VALUE_TYPE_COLLECTION);
  }
  // Another base plane face: both references are that face.
  ASSERT_EQ(CreateDraftFeature2(block, surface(block, 4), 5, up, &body, &draft), 0);
  for (const std::vector<ProElemId>& at :
       {std::vector<ProElemId>{3252, 3253}, std::vector<ProElemId>{2164, 2169}}) {
    ProValueData reference = valueAt(draft, at);
    ProModelitem item{};
    ProSelectionModelitemGet(reference.v.r, &item);
    EXPECT_EQ(item.id, 4);
    ProSelectionFree(&reference.v.r);
  }
  // An inactive draft is deleted.
  quilProeControl()->setFeatureOutcome(927, 6, 0, 0, 0);
  EXPECT_EQ(CreateDraftFeature2(block, surface(block, 5), 5, up, &body, &draft), PRO_TK_GENERAL_ERROR);
  EXPECT_FALSE(exists(block, draft));
}

TEST_F(tkDraft, ADraftOfATangentChainTakesItsFirstFace) {
  // The slot's sides form tangent chains; the collection holds the first face of each.
  ProMdl slot = open("slot", PRO_MDL_PART);
  const ProFeature plate = feature(slot, u"PLATE");
  ProSurface top = nullptr, bottom = nullptr;
  blockListT<ProSurface> sides;
  ASSERT_EQ(ChamferClassifyFeatureFaces(&plate, up, 10, &top, &bottom, &sides), 0);
  blockListT<blockListT<ProSurface>*> groups;
  ASSERT_EQ(GroupTangentialSurfaces(sides, &groups), 0);
  std::string expected = "SURFACES(INSTR(1 INCLUDE";
  for (uint32_t g = 0; g < groups.count(); ++g) {
    expected += " REF(1 SELECTION(5 " + std::to_string(idOf((*groups[g])[0])) + " \\\"slot\\\"))";
    delete groups[g];
  }
  expected += "))";
  ProFeature draft{};
  ASSERT_EQ(CreateDraftFeature2(slot, bottom, 10, up, &plate, &draft), 0);
  const std::string written = root_ + "calls.journal";
  ASSERT_EQ(quilProeControl()->writeJournal(written.c_str()), 0);
  std::ifstream in(written);
  const std::string journal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(journal.find(expected), std::string::npos) << expected;
}

TEST_F(tkDraft, TwoTangentChainsGiveTwoReferencesInOneCollection) {
  ProMdl model = openTrees("chains");
  const ProFeature chains = feature(model, u"CHAINS");
  ProFeature draft{};
  ASSERT_EQ(CreateDraftFeature2(model, surface(model, 3), 7, up, &chains, &draft), 0);
  const std::string written = root_ + "calls.journal";
  ASSERT_EQ(quilProeControl()->writeJournal(written.c_str()), 0);
  std::ifstream in(written);
  const std::string journal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string expected =
      "SURFACES(INSTR(1 INCLUDE REF(1 SELECTION(5 4 \\\"chains\\\")) REF(1 SELECTION(5 6 \\\"chains\\\"))))";
  EXPECT_NE(journal.find(expected), std::string::npos) << journal;
}

}  // namespace
