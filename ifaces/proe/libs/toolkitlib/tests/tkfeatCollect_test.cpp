// The collections over features, components and geometry, the tangency of two faces and the
// groups of tangent faces, against the Pro/TOOLKIT stand-in's fixtures: the ring of side faces
// a (plane), b (cylinder, tangent to a), c (plane, sharp to b and d) and d (cylinder, tangent to a),
// two coplanar faces split by an edge, assemblies with a skeleton, an unreadable member and a
// sub-assembly, and an assembly nested deeper than a component path reaches.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;

class tkfeatCollect : public queriesFixture {};

enum { faceA = 2, faceB = 3, faceC = 4, faceD = 5, faceP = 11, faceQ = 12 };

TEST_F(tkfeatCollect, TangencyIsFoundAlongASharedEdgeInEitherPairing) {
  ProMdl ring = open("ring", PRO_MDL_PART);
  ProMdl split = open("split", PRO_MDL_PART);
  const struct {
    const char* name;
    ProMdl model;
    int first, second;
    int32_t expected;
  } cases[] = {
      {"no shared edge", ring, faceA, faceC, 0},
      {"coplanar faces split by an edge", ring, faceP, faceQ, 1},
      {"plane and cylinder, tangent", ring, faceA, faceB, 1},
      {"cylinder and plane, sharp edge", ring, faceB, faceC, 0},
      // The edge lists d before a: only the swapped pairing finds the tangency.
      {"plane and cylinder, the edge's faces the other way", ring, faceA, faceD, 1},
      {"the two halves of one cylinder", split, 4, 5, 1},
  };
  for (const auto& c : cases) {
    int32_t tangential = -1;
    EXPECT_EQ(AreSurfacesTangential(surface(c.model, c.first), surface(c.model, c.second), &tangential), 0)
        << c.name;
    EXPECT_EQ(tangential, c.expected) << c.name;
  }
}

TEST_F(tkfeatCollect, FacesWithoutASharedEdgeAreNotEvaluatedAndANullFlagLogsNothing) {
  ProMdl ring = open("ring", PRO_MDL_PART);
  ProSurface a = surface(ring, faceA), c = surface(ring, faceC);
  int32_t tangential = -1;
  EXPECT_TRUE(logIs("tangency-no-shared-edge.log",
                    logText([&] { EXPECT_EQ(AreSurfacesTangential(a, c, &tangential), 0); })));
  EXPECT_EQ(tangential, 0);
  EXPECT_EQ(logText([&] { EXPECT_EQ(AreSurfacesTangential(a, c, nullptr), PRO_TK_BAD_INPUTS); }), "");
  // A tangency found along the first pairing evaluates each face once.
  EXPECT_TRUE(logIs("tangency-first-pairing.log", logText([&] {
                      EXPECT_EQ(AreSurfacesTangential(a, surface(ring, faceB), &tangential), 0);
                    })));
  EXPECT_EQ(tangential, 1);
}

// The groups as lists of face ids; the groups are deleted.
std::vector<std::vector<int>> idsOf(blockListT<blockListT<ProSurface>*>& groups) {
  std::vector<std::vector<int>> out;
  for (uint32_t g = 0; g < groups.count(); ++g) {
    std::vector<int>& ids = out.emplace_back();
    for (uint32_t k = 0; k < groups[g]->count(); ++k) {
      int id = 0;
      ProSurfaceIdGet((*groups[g])[k], &id);
      ids.push_back(id);
    }
    delete groups[g];
  }
  groups.removeAll();
  return out;
}

TEST_F(tkfeatCollect, RingsOfSideFacesSplitIntoRunsOfTangentNeighbours) {
  ProMdl ring = open("ring", PRO_MDL_PART);
  using groupsT = std::vector<std::vector<int>>;
  const struct {
    const char* name;
    std::vector<int> faces;
    groupsT expected;
  } cases[] = {
      {"one face", {faceA}, {{faceA}}},
      {"a-b and d-a tangent: d joins the first group",
       {faceA, faceB, faceC, faceD},
       {{faceA, faceB, faceD}, {faceC}}},
      {"a and c not tangent, also not in the ring test", {faceA, faceC}, {{faceA}, {faceC}}},
      {"b, c, d: no tangent neighbours", {faceB, faceC, faceD}, {{faceB}, {faceC}, {faceD}}},
  };
  for (const auto& c : cases) {
    blockListT<ProSurface> faces;
    for (const int id : c.faces) tkAppend(faces, surface(ring, id));
    blockListT<blockListT<ProSurface>*> groups;
    EXPECT_EQ(GroupTangentialSurfaces(faces, &groups), 0) << c.name;
    EXPECT_EQ(idsOf(groups), c.expected) << c.name;
  }
  // One face makes no tangency test.
  blockListT<ProSurface> one;
  tkAppend(one, surface(ring, faceA));
  blockListT<blockListT<ProSurface>*> groups;
  EXPECT_EQ(logText([&] { EXPECT_EQ(GroupTangentialSurfaces(one, &groups), 0); }), "");
  idsOf(groups);
  EXPECT_EQ(GroupTangentialSurfaces(blockListT<ProSurface>(), &groups), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(GroupTangentialSurfaces(one, nullptr), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(groups.count(), 0u);
}

TEST_F(tkfeatCollect, FeatureCollectionsTakeTheVisibleFeaturesAndTheGeometryOfTheTypesAsked) {
  ProMdl block = open("block", PRO_MDL_PART);
  ProMdl split = open("split", PRO_MDL_PART);
  // collectFeatures empties the list first; a hidden feature is left out.
  blockListT<ProFeature> features;
  tkAppend(features, ProFeature{PRO_FEATURE, 99, block});
  EXPECT_EQ(collectFeatures(split, features), 0);
  EXPECT_EQ(itemIds(features), (std::vector<int>{1, 3, 14}));
  quilProeControl()->setFeatureOutcome(917, 0, 0, 0, 1);
  ProFeature hidden{};
  ASSERT_EQ(quilProeControl()->addFeature(split, 917, &hidden), PRO_TK_NO_ERROR);
  EXPECT_EQ(collectFeatures(split, features), 0);
  EXPECT_EQ(itemIds(features), (std::vector<int>{1, 3, 14}));
  EXPECT_EQ(collectFeatures(nullptr, features), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(features.count(), 0u);

  // Types in the list's order, a type the feature lacks (datum points, 66) adding nothing.
  blockListT<int32_t> types;
  for (const int32_t type : {PRO_EDGE, PRO_POINT, PRO_SURFACE}) tkAppend(types, type);
  blockListT<ProGeomitem> items;
  const ProFeature body = feature(block, u"BLOCK");
  EXPECT_EQ(CollectFeatureGeomitemsOfTypes(&body, types, items), 0);
  std::vector<std::pair<int, int>> got;
  for (uint32_t i = 0; i < items.count(); ++i) got.emplace_back(items[i].type, items[i].id);
  std::vector<std::pair<int, int>> expected;
  for (int id = 10; id <= 21; ++id) expected.emplace_back(PRO_EDGE, id);
  for (int id = 4; id <= 9; ++id) expected.emplace_back(PRO_SURFACE, id);
  EXPECT_EQ(got, expected);

  // Over every visible feature: the coordinate system of CS0, the axis of A_1, appended.
  blockListT<int32_t> datums;
  for (const int32_t type : {PRO_CSYS, PRO_AXIS}) tkAppend(datums, type);
  EXPECT_EQ(CollectVisibleFeaturesGeomitems(split, datums, items), 0);
  ASSERT_EQ(items.count(), 20u);
  EXPECT_EQ(items[18].type, PRO_CSYS);
  EXPECT_EQ(items[18].id, 2);
  EXPECT_EQ(items[19].type, PRO_AXIS);
  EXPECT_EQ(items[19].id, 15);
  EXPECT_EQ(CollectVisibleFeaturesGeomitems(nullptr, datums, items), PRO_TK_GENERAL_ERROR);
}

TEST_F(tkfeatCollect, EdgesOfAFaceAndOfAFeature) {
  ProMdl block = open("block", PRO_MDL_PART);
  blockListT<ProEdge> edges;
  EXPECT_EQ(GetSurfaceEdges(surface(block, 4), &edges), 0);
  const ProFeature body = feature(block, u"BLOCK");
  EXPECT_EQ(GetFeatureEdges(&body, &edges), 0);
  std::vector<int> got;
  for (uint32_t i = 0; i < edges.count(); ++i) got.push_back(idOf(edges[i]));
  std::vector<int> expected{10, 11, 12, 13};
  for (int id = 10; id <= 21; ++id) expected.push_back(id);
  EXPECT_EQ(got, expected);
  const ProFeature missing{PRO_FEATURE, 77, block};
  EXPECT_TRUE(logIs("feature-edges-no-feature.log",
                    logText([&] { EXPECT_EQ(GetFeatureEdges(&missing, &edges), PRO_TK_BAD_INPUTS); })));
}

// The components as "id" and the paths as "[ids]".
struct collectedS {
  std::vector<int> components;
  std::vector<std::vector<int>> paths;
};
collectedS collected(const blockListT<ProAsmcomp>& components, const blockListT<ProAsmcomppath>& paths,
                     uint32_t from = 0) {
  collectedS out;
  for (uint32_t i = from; i < components.count(); ++i) out.components.push_back(components[i].id);
  for (uint32_t i = from; i < paths.count(); ++i)
    out.paths.emplace_back(paths[i].comp_id_table, paths[i].comp_id_table + paths[i].table_num);
  return out;
}

TEST_F(tkfeatCollect, ComponentsAreCollectedByTheFlagsDepthFirstWithTheirPaths) {
  for (const char* file : {"block.prt.1", "split.prt.1", "skel.prt.1", "sub2.asm.1"}) copyIn(file);
  ProMdl assembly = open("coll", PRO_MDL_ASSEMBLY);
  ProMdl sub = nullptr;
  ASSERT_EQ(ProMdlInit(u"sub2", PRO_MDL_ASSEMBLY, &sub), PRO_TK_NO_ERROR);

  // Flags 0: the direct components that are not skeletons and whose model can be read.
  blockListT<ProAsmcomp> components;
  blockListT<ProAsmcomppath> paths;
  EXPECT_EQ(collectComponentFeaturesFromAssembly(assembly, 0, components, &paths), 0);
  collectedS got = collected(components, paths);
  EXPECT_EQ(got.components, (std::vector<int>{3, 6, 7}));
  EXPECT_EQ(got.paths, (std::vector<std::vector<int>>{{3}, {6}, {7}}));

  // Flags 7: every component, depth first, two ids two levels down; appended to the lists.
  EXPECT_EQ(collectComponentFeaturesFromAssembly(assembly, 7, components, &paths), 0);
  got = collected(components, paths, 3);
  EXPECT_EQ(got.components, (std::vector<int>{3, 4, 5, 6, 1, 2, 7}));
  EXPECT_EQ(got.paths, (std::vector<std::vector<int>>{{3}, {4}, {5}, {6}, {6, 1}, {6, 2}, {7}}));
  EXPECT_EQ(components[7].owner, sub);
  EXPECT_EQ(paths[7].owner, assembly);
  ProMdl reached = nullptr;
  ASSERT_EQ(ProAsmcomppathMdlGet(&paths[8], &reached), PRO_TK_NO_ERROR);
  ProName name{};
  ProMdlNameGet(reached, name);
  EXPECT_EQ(proetest::narrow(name), "split");

  // Depth 1 stays at the top; depth 0 leaves the lists as they were.
  blockListT<ProAsmcomp> top;
  EXPECT_EQ(collectComponentFeaturesFromAssembly(assembly, 7, top, nullptr, nullptr, 1), 0);
  EXPECT_EQ(top.count(), 5u);
  EXPECT_EQ(collectComponentFeaturesFromAssembly(assembly, 7, components, &paths, nullptr, 0), 0);
  EXPECT_EQ(components.count(), 10u);
  EXPECT_EQ(paths.count(), 10u);

  // A part is no assembly: the collector's status, nothing collected.
  ProMdl block = nullptr;
  ASSERT_EQ(ProMdlInit(u"block", PRO_MDL_PART, &block), PRO_TK_NO_ERROR);
  EXPECT_EQ(collectComponentFeaturesFromAssembly(block, 7, components, &paths), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(components.count(), 10u);
}

TEST_F(tkfeatCollect, AnAssemblyNestedDeeperThanAPathReachesIsCollectedTo25Levels) {
  copyIn("block.prt.1");
  // level0 holds level1, ..., level26 holds the block: components on 27 levels.
  constexpr int levels = 27;
  for (int level = 0; level < levels; ++level) {
    const bool last = level == levels - 1;
    std::ofstream(root_ + "level" + std::to_string(level) + ".asm.1")
        << "PROEMODEL( UNITS(\"mmKs\") ITEMS(2) FEATURE( ID(1) NAME(\"C\") STATUS(0) FLAGS(0) TREE( ROW(0 "
           "386 -1) "
           "ROW(1 387 1 1000) ROW(1 612 3 MODEL(\""
        << (last ? std::string("block") : "level" + std::to_string(level + 1)) << "\" " << (last ? 2 : 1)
        << ")) ) COMPONENT( PLACEMENT(1 0 0 0 1 0 0 0 1 0 0 1) ) ) )\n";
  }
  ProMdl top = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"level0", PRO_MDL_ASSEMBLY, &top), PRO_TK_NO_ERROR);
  blockListT<ProAsmcomp> components;
  blockListT<ProAsmcomppath> paths;
  std::vector<entryS> messages;
  const std::vector<entryS> log =
      logOf(false, [&] { EXPECT_EQ(collectComponentFeaturesFromAssembly(top, 7, components, &paths), 0); });
  ASSERT_EQ(components.count(), 25u);
  ASSERT_EQ(paths.count(), 25u);
  EXPECT_EQ(paths[24].table_num, 25);
  ProMdl deepest = nullptr;
  EXPECT_EQ(ProAsmcomppathMdlGet(&paths[24], &deepest), PRO_TK_NO_ERROR);
  ProName name{};
  ProMdlNameGet(deepest, name);
  EXPECT_EQ(proetest::narrow(name), "level25");
  int lines = 0;
  for (const entryS& e : log)
    if (e.text.find("below 25 assembly levels") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(log.size(), 1u);
}

}  // namespace
