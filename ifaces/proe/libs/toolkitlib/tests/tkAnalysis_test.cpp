// The model and feature queries against the Pro/TOOLKIT stand-in's fixtures (the block of
// 100 x 20 x 10, the split cylinder, the slot-shaped plate, the assemblies), with the scripted seam
// answering GetPlaneFromFeature; logs compared with data/log/.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proe/tkAnalysis.h"
#include "proe/tkseamScript.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;

// Scripted seam answers are held outside the fixture object, so each test starts by resetting
// them; answers left over from one test would otherwise be handed to the next.
class tkAnalysis : public queriesFixture {
 protected:
  void SetUp() override {
    queriesFixture::SetUp();
    tkseamScript::reset();
  }
};

TEST_F(tkAnalysis, CountsOfFeaturesAndComponentFeatures) {
  // The component files must lie in the test's folder before the assembly is opened, since
  // retrieving it looks up its members by name. The block is then already in session, and
  // ProMdlInit only fetches its handle.
  for (const char* file : {"block.prt.1", "split.prt.1", "skel.prt.1", "sub2.asm.1"}) copyIn(file);
  ProMdl coll = open("coll", PRO_MDL_ASSEMBLY);
  ProMdl block = nullptr;
  ASSERT_EQ(ProMdlInit(u"block", PRO_MDL_PART, &block), PRO_TK_NO_ERROR);
  // The start value 9 differs from the expected 6, so the first check proves that the output was
  // written.
  int32_t count = 9;
  EXPECT_EQ(CountModelFeatures(coll, &count), 0);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(CountModelComponentFeatures(coll, &count), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(CountModelComponentFeatures(block, &count), 0);
  EXPECT_EQ(count, 0);
  // A null count: -2 and no toolkit call; a visit that fails still answers 0.
  EXPECT_TRUE(logIs("count-null-output.log",
                    logText([&] { EXPECT_EQ(CountModelFeatures(block, nullptr), PRO_TK_BAD_INPUTS); })));
  EXPECT_EQ(CountModelComponentFeatures(coll, nullptr), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(CountModelFeatures(nullptr, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(journalAs("counts.journal"));
}

TEST_F(tkAnalysis, FeaturesComponentsAndSurfacesOfAModel) {
  for (const char* file : {"block.prt.1", "split.prt.1", "skel.prt.1", "sub2.asm.1"}) copyIn(file);
  ProMdl coll = open("coll", PRO_MDL_ASSEMBLY);
  // The list starts with a made-up item of id 99. Finding it still in front shows that the query
  // appends and leaves clearing to the caller. Three components are collected here, while
  // CountModelComponentFeatures gives five for the same assembly, so the two results are not
  // interchangeable.
  blockListT<ProAsmcomp> components;
  tkAppend(components, ProAsmcomp{PRO_FEATURE, 99, coll});
  EXPECT_EQ(GetModelComponentFeatures(coll, components), 0);
  EXPECT_EQ(itemIds(components), (std::vector<int>{99, 3, 6, 7}));

  blockListT<ProFeature> features;
  EXPECT_EQ(GetModelFeatures(coll, features), 0);
  EXPECT_EQ(features.count(), 6u);
  // Unlike CountModelFeatures, which answers 0 with a count of 0 for a null model, the collecting
  // query reports an error.
  EXPECT_EQ(GetModelFeatures(nullptr, features), PRO_TK_GENERAL_ERROR);

  ProMdl block = nullptr;
  ASSERT_EQ(ProMdlInit(u"block", PRO_MDL_PART, &block), PRO_TK_NO_ERROR);
  blockListT<ProSurface> surfaces;
  EXPECT_EQ(GetModelSurfaces(block, surfaces), 0);
  std::vector<int> ids;
  for (uint32_t i = 0; i < surfaces.count(); ++i) ids.push_back(idOf(surfaces[i]));
  EXPECT_EQ(ids, (std::vector<int>{4, 5, 6, 7, 8, 9}));
  // Surfaces are collected from a part; an assembly is answered with an error, not with the
  // surfaces of its members.
  EXPECT_EQ(GetModelSurfaces(coll, surfaces), PRO_TK_GENERAL_ERROR);
}

TEST_F(tkAnalysis, AllPlanesComeThroughTheSeamInFeatureOrder) {
  ProMdl block = open("block", PRO_MDL_PART);
  // All four features get the same type, so the type cannot tell `other` from the planes. Only the
  // scripted answers do: they are used up in order, three successes and then PRO_TK_NOT_EXIST for
  // the feature added last.
  ProFeature planes[3]{}, other{};
  for (ProFeature& plane : planes)
    ASSERT_EQ(quilProeControl()->addFeature(block, 923, &plane), PRO_TK_NO_ERROR);
  ASSERT_EQ(quilProeControl()->addFeature(block, 923, &other), PRO_TK_NO_ERROR);
  for (int i = 0; i < 3; ++i) tkseamScript::answer("GetPlaneFromFeature", 0);
  tkseamScript::answer("GetPlaneFromFeature", PRO_TK_NOT_EXIST);
  blockListT<ProSurface> list;
  // The same surface is put in twice beforehand: existing entries stay, duplicates included. Two
  // kept plus three answered planes make the five expected below, and the refused fourth feature
  // neither adds an entry nor changes the status 0.
  ProSurface kept = surface(block, 4);
  tkAppend(list, kept);
  tkAppend(list, kept);
  EXPECT_EQ(GetAllPlanes(block, &list), 0);
  EXPECT_EQ(list.count(), 5u);
  EXPECT_EQ(list[1], kept);
  // Nothing pending means that the fourth feature was asked about too; the count of five alone
  // would not show that.
  EXPECT_EQ(tkseamScript::pending("GetPlaneFromFeature"), 0);
  const std::string record = root_ + "seam.psx";
  ASSERT_EQ(tkseamScript::writeCalls(record.c_str()), 0);
  EXPECT_TRUE(fileAs(record, "queries/all-planes.psx"));
}

TEST_F(tkAnalysis, BoxNormalAndStraightEdges) {
  ProMdl block = open("block", PRO_MDL_PART);
  ProMdl split = open("split", PRO_MDL_PART);
  ProPoint3d low{}, high{};
  EXPECT_EQ(GetBoundingBox(block, low, high), 0);
  // The arrays are copied into vectors because comparing them directly would compare addresses,
  // not coordinates.
  EXPECT_EQ(std::vector<double>(low, low + 3), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(std::vector<double>(high, high + 3), (std::vector<double>{100, 20, 10}));
  EXPECT_EQ(GetBoundingBox(nullptr, low, high), PRO_TK_GENERAL_ERROR);

  // e3 times the flag: BOTTOM is flagged -1.
  ProVector normal{};
  EXPECT_EQ(GetPlaneNormal(surface(block, 5), normal), 0);
  EXPECT_EQ(std::vector<double>(normal, normal + 3), (std::vector<double>{0, 0, -1}));
  EXPECT_EQ(GetPlaneNormal(surface(block, 6), normal), 0);
  EXPECT_EQ(std::vector<double>(normal, normal + 3), (std::vector<double>{0, -1, 0}));

  ProPoint3d start{}, end{};
  // The points come in the edge's own direction: from y = 0 to y = 20 at x = 100, z = 10, a short
  // edge of the top face running along +Y.
  EXPECT_EQ(GetLinearEdgeStartEndPoint(edge(block, 11), start, end), 0);
  EXPECT_EQ(std::vector<double>(start, start + 3), (std::vector<double>{100, 0, 10}));
  EXPECT_EQ(std::vector<double>(end, end + 3), (std::vector<double>{100, 20, 10}));
  // A circular edge: -1 without reading edge data.
  ProEdge arc = edge(split, 10);
  EXPECT_TRUE(logIs("linear-edge-of-an-arc.log", logText([&] {
                      EXPECT_EQ(GetLinearEdgeStartEndPoint(arc, start, end), PRO_TK_GENERAL_ERROR);
                    })));
}

TEST_F(tkAnalysis, TwoNonParallelEdgesOfAFace) {
  ProMdl block = open("block", PRO_MDL_PART);
  ProMdl slot = open("slot", PRO_MDL_PART);
  // The order of the pair carries its orientation. For TOP with axisFlip 1 the edges are 10 and
  // 11, and +X cross +Y gives +Z, the face normal; axisFlip 0 swaps them, so the cross product
  // points to -Z. Parallel edges have no such product, hence the error for the slot.
  const struct {
    const char* name;
    ProMdl model;
    int face;
    int32_t axisFlip;
    ProError status;
    int first, second;
  } cases[] = {
      // TOP, 100 x 20, normal +Z: the first long edge (10, along +X) and the first short (11, +Y).
      {"TOP, axisFlip 0", block, 4, 0, 0, 11, 10},
      {"TOP, axisFlip 1", block, 4, 1, 0, 10, 11},
      // BOTTOM, normal -Z: the same edges' directions give the other order.
      {"BOTTOM, axisFlip 0", block, 5, 0, 0, 14, 15},
      {"BOTTOM, axisFlip 1", block, 5, 1, 0, 15, 14},
      {"slot: only parallel straight edges", slot, 4, 0, PRO_TK_GENERAL_ERROR, 0, 0},
  };
  for (const auto& c : cases) {
    ProSurface face = surface(c.model, c.face);
    ProEdge first = nullptr, second = nullptr;
    EXPECT_EQ(GetTwoNonParallelSurfaceEdges(&face, c.axisFlip, &first, &second), c.status) << c.name;
    // Ids are read only for cases expected to succeed; a failing case compares 0 with the zeros in
    // its row, so the null handles are never looked into.
    EXPECT_EQ(c.status ? 0 : idOf(first), c.first) << c.name;
    EXPECT_EQ(c.status ? 0 : idOf(second), c.second) << c.name;
  }
  ProSurface top = surface(block, 4);
  ProEdge first = nullptr, second = nullptr;
  EXPECT_TRUE(logIs("two-edges-of-top.log",
                    logText([&] { GetTwoNonParallelSurfaceEdges(&top, 0, &first, &second); })));
}

TEST_F(tkAnalysis, InverseOfRigidPlacements) {
  // Points are row vectors here, with the translation in the last row. The inverse transposes the
  // rotation and takes the negated translation through it: in the second case (1, 0, 0) times the
  // transposed rotation is (0, -1, 0), negated (0, 1, 0).
  const struct {
    const char* name;
    ProMatrix in, out;
  } cases[] = {
      {"translation by (1, 2, 3)",
       {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}},
       {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}}},
      {"90 degrees about Z and (1, 0, 0)",
       {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}},
       {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 1}}},
  };
  for (const auto& c : cases) {
    ProMatrix out{};
    ProMatrix& answered = InvertRigidMatrix(c.in, out);
    // The function returns a reference to the caller's own output matrix, not to a copy or a
    // static buffer.
    EXPECT_EQ(&answered, &out);
    // Exact comparison works because the entries are small whole numbers, which doubles hold
    // without rounding.
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(out[r][k] + 0.0, c.out[r][k]) << c.name << " " << r << k;
  }
}

}  // namespace
