/*
 * Reads fixture files as assemblies and checks what they hand on: the triangle mesh left after a
 * history of post actions, the variant node, and the answer on a 3D export. Post actions write
 * lines to a shared journal that geomcoreTakePostActionJournal hands back and empties. The two
 * mesh tests therefore take it once before they start, so that a comparison sees nothing but their
 * own actions. The last test needs no fixture and turns an axis and an offset into the two points
 * of a cutting plane.
 */
#include "geomcore/AssMainC.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "geomcore/geomcoreAssemblyVariant.h"
#include "geomcore/geomcoreFixture.h"
#include "geomcore/geomcorePages.h"
#include "geomcoreTestSupport.h"

namespace {

// EXPECT reports a failed read with the reader's message but still returns the null handle, so
// callers must assert on isNull before they use it.
refHandle<AssMainC> readAssembly(const std::string& path) {
  std::string message;
  refHandle<AssMainC> assembly = geomcoreReadAssemblyFile(path.c_str(), message);
  EXPECT_FALSE(assembly.isNull()) << message;
  return assembly;
}

// The counts stand in the order of GetParts. A part that lost its whole mesh still adds a 0, so a
// cut part keeps its place.
std::vector<int> trianglesPerPart(const FEMeshAssemblyC& meshes) {
  std::vector<int> counts;
  for (const refHandle<FEMeshPartC>& part : meshes.GetParts()) {
    FETriMesh mesh(0);
    part->GetTriMesh(mesh);
    counts.push_back(mesh.GetTriangleCount());
  }
  return counts;
}

}  // namespace

TEST(AssMainC, GetTriangleMeshJournalsTheActionsAndDropsTheTrianglesBeyondEachCut) {
  struct caseS {
    const char* name;
    std::vector<PartPostActionCut> cuts;
    std::string journal;
    std::vector<int> triangles;
  };
  // The bracket's flange lies at z 20; the angle's standing plate has triangle centres at z 6.7
  // and 13.3 and x 26.7 and 13.3, its floor x 26.7 and 13.3 at z 0.
  const std::vector<caseS> cases = {
      {"no cut", {}, "thread 1\n", {4, 4}},
      {"z 10", {{Point3D(0, 0, 10), Point3D(0, 0, 11)}}, "thread 1\ncut (0 0 10) (0 0 11)\n", {3, 0}},
      {"below z 10", {{Point3D(0, 0, 10), Point3D(0, 0, 9)}}, "thread 1\ncut (0 0 10) (0 0 9)\n", {1, 4}},
      {"z 10 and x 20",
       {{Point3D(0, 0, 10), Point3D(0, 0, 11)}, {Point3D(20, 0, 0), Point3D(21, 0, 0)}},
       "thread 1\ncut (0 0 10) (0 0 11)\ncut (20 0 0) (21 0 0)\n",
       {1, 0}},
  };
  const refHandle<AssMainC> assembly = readAssembly(geomcoreSamples + "bracket.gca");
  ASSERT_FALSE(assembly.isNull());
  EXPECT_TRUE(assembly->CheckIfValidExport3D());
  (void)geomcoreTakePostActionJournal();
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    // The steps are handed addresses, so the thread action and the cuts are declared before the
    // mesh is asked for and live to the end of the round.
    PartPostActionThread thread(1);
    PartPostHistoryStepsC steps;
    steps.addPostAction(&thread);
    // The case is const and addPostAction gets a pointer to a mutable cut, hence the copy. It is
    // complete before the first address is taken, so no growth of the vector moves a cut.
    std::vector<PartPostActionCut> cuts = c.cuts;
    for (PartPostActionCut& cut : cuts) steps.addPostAction(&cut);
    const refHandle<FEMeshAssemblyC> meshes = assembly->GetTriangleMesh(steps);
    ASSERT_FALSE(meshes.isNull());
    EXPECT_EQ(geomcoreTakePostActionJournal(), c.journal);
    // The side towards the second point is dropped. For "z 10" the angle loses the centre at z
    // 13.3 and keeps 3, and the flange at z 20 loses its 4. Adding x 20 also drops the floor and
    // plate centres at x 26.7, which leaves 1.
    EXPECT_EQ(trianglesPerPart(*meshes), c.triangles);
  }
}

TEST(AssMainC, ACutOfTwoEqualPointsThrowsOnceTheActionsAreJournaled) {
  const refHandle<AssMainC> assembly = readAssembly(geomcoreSamples + "bracket.gca");
  ASSERT_FALSE(assembly.isNull());
  (void)geomcoreTakePostActionJournal();
  PartPostActionCut plane(Point3D(0, 0, 10), Point3D(0, 0, 11));
  PartPostActionCut none(Point3D(1, 2, 3), Point3D(1, 2, 3));
  PartPostHistoryStepsC steps;
  steps.addPostAction(&plane);
  steps.addPostAction(&none);
  EXPECT_THROW((void)assembly->GetTriangleMesh(steps), std::invalid_argument);
  // Two equal points give the plane no direction. The refused cut is in the journal too, so the
  // actions are written down before the planes are worked out.
  EXPECT_EQ(geomcoreTakePostActionJournal(), "cut (0 0 10) (0 0 11)\ncut (1 2 3) (1 2 3)\n");
}

TEST(geomcoreMeshAssemblyOfVariantNode, TakesNoMeshAssemblyOutOfTheCatalogAssemblysNodeOrOfNone) {
  const refHandle<AssMainC> assembly = readAssembly(geomcoreSamples + "bracket.gca");
  ASSERT_FALSE(assembly.isNull());
  // The test owns this node and hands it back to the store at its end.
  const metaTreePtrT node = geomcoreAssemblyVariantNode(assembly);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(geomcoreMeshAssemblyOfVariantNode(node).isNull());
  EXPECT_TRUE(geomcoreMeshAssemblyOfVariantNode(nullptr).isNull());
  (void)treeApi().releaseNode(node);
}

TEST(AssMainC, TheFixturesExport3dMakesTheAssemblyInvalidForA3dExport) {
  const refHandle<AssMainC> assembly =
      readAssembly(QUIL_SOURCE_DIR "/translators/jt/tests/fixtures/not_for_3d.gca");
  ASSERT_FALSE(assembly.isNull());
  EXPECT_FALSE(assembly->CheckIfValidExport3D());
}

TEST(geomcoreHyperplaneFromInput, PlacesThePlaneOnTheAxisAtTheOffsetAndKeepsThePointsForOtherAxes) {
  struct caseS {
    int axis;
    double offset;
    Point3D first, second;
  };
  // Values that no valid case expects show both rules: axes 0 to 2 overwrite every coordinate,
  // while 3 and -1 leave the points alone. The second point lies one unit further up the axis, so
  // offset -4 on axis 1 gives -4 and -3.
  const Point3D before(7, 8, 9);
  const std::vector<caseS> cases = {
      {0, 2.5, {2.5, 0, 0}, {3.5, 0, 0}},
      {1, -4, {0, -4, 0}, {0, -3, 0}},
      {2, 0, {0, 0, 0}, {0, 0, 1}},
      {3, 5, before, before},
      {-1, 5, before, before},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.axis);
    Point3D first = before;
    Point3D second = before;
    geomcoreHyperplaneFromInput(c.axis, c.offset, first, second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}
