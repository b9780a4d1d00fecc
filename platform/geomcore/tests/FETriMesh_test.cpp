/*
 * Fills triangle meshes from the parts of the bracket sample and checks the point and normal
 * lists, the numbers of their vertices and the triangles that point into them. A list walks in the
 * order of its positions, while GetTriMesh numbers the vertices otherwise until ReNumber makes the
 * numbers follow the walk. The list itself holds the place of a walk, so a walk has to be started
 * first and filling the mesh again ends it.
 */
#include "geomcore/FETriMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/geomcoreFixture.h"
#include "geomcoreTestSupport.h"

namespace {

refHandle<FEMeshAssemblyC> bracket() {
  std::string message;
  refHandle<FEMeshAssemblyC> assembly =
      geomcoreReadFixtureFile((geomcoreSamples + "bracket.gca").c_str(), message);
  EXPECT_FALSE(assembly.isNull()) << message;
  return assembly;
}

// The same index in both vectors means the same vertex, in walking order.
struct walkedS {
  std::vector<int> numbers;
  std::vector<std::array<double, 3>> positions;
};

// This uses the list's own walk: it starts it anew and leaves it at the end, so a caller in the
// middle of a walk loses its place.
walkedS walk(FETriMeshVertexListC& list) {
  walkedS walked;
  list.StartIteration();
  while (const FETriMeshVertexC* vertex = list.NextIteration()) {
    walked.numbers.push_back(vertex->GetNumber());
    walked.positions.push_back({vertex->GetX(), vertex->GetY(), vertex->GetZ()});
  }
  return walked;
}

std::vector<int> upTo(size_t count) {
  std::vector<int> numbers;
  for (size_t i = 0; i < count; ++i) numbers.push_back(static_cast<int>(i));
  return numbers;
}

TEST(FETriMesh, ReNumberNumbersEachListInItsWalkingOrder) {
  const refHandle<FEMeshAssemblyC> assembly = bracket();
  ASSERT_FALSE(assembly.isNull());
  for (const refHandle<FEMeshPartC>& part : assembly->GetParts()) {
    FETriMesh mesh(16384);
    part->GetTriMesh(mesh);
    // ReNumber handles both lists at once, so when the loop reaches the normals they have been
    // renumbered before. Numbering a second time must therefore give the same result.
    for (FETriMeshVertexListC* list : {&mesh.GetPointList(), &mesh.GetNormalList()}) {
      const walkedS before = walk(*list);
      mesh.ReNumber();
      const walkedS after = walk(*list);
      EXPECT_EQ(static_cast<int>(after.numbers.size()), list->GetCount());
      EXPECT_EQ(after.numbers, upTo(after.numbers.size()));  // contiguous, from 0, in the walk
      EXPECT_EQ(after.positions, before.positions);          // the walk itself stays
      // Arrays compare by x, then y, then z, which is the order the walk has to follow.
      EXPECT_TRUE(std::is_sorted(after.positions.begin(), after.positions.end()));
    }
  }
  // The sample lists its points out of walking order, so renumbering changes numbers.
  FETriMesh mesh(16384);
  assembly->GetParts()[0]->GetTriMesh(mesh);
  // This mesh is filled but not renumbered: the first vertex of the walk has number 1, and number
  // 0 comes fourth.
  EXPECT_EQ(walk(mesh.GetPointList()).numbers, (std::vector<int>{1, 4, 2, 0, 5, 3}));
}

TEST(FETriMesh, TrianglesPointIntoTheLists) {
  const refHandle<FEMeshAssemblyC> assembly = bracket();
  ASSERT_FALSE(assembly.isNull());
  FETriMesh mesh(4);  // a hint below the triangle count
  assembly->GetParts()[1]->GetTriMesh(mesh);
  // The numbers serve as indexes into the walked positions below, which holds only after
  // renumbering. Before it this part walks as 1, 4, 0, 2, 3, so corner number 1 would be looked up
  // at the second position although it is the first.
  mesh.ReNumber();
  const walkedS points = walk(mesh.GetPointList());
  const walkedS normals = walk(mesh.GetNormalList());
  ASSERT_EQ(mesh.GetTriangleCount(), 4);
  FETriMeshTriangleIteratorC it = mesh.GetTriangleIterator();
  int count = 0;
  std::vector<bool> coloured;
  while (const FETriMeshTriangleS* triangle = it.Next()) {
    ++count;
    for (int k = 0; k < 3; ++k) {
      const FETriMeshVertexC* corner = triangle->vertices[k];
      const std::array<double, 3> at = points.positions[static_cast<size_t>(corner->GetNumber())];
      EXPECT_EQ(at, (std::array<double, 3>{corner->GetX(), corner->GetY(), corner->GetZ()}));
      // The part is flat and its corners share one normal, number 0.
      EXPECT_EQ(triangle->normals[k]->GetNumber(), 0);
    }
    coloured.push_back(triangle->attribute != nullptr);
  }
  EXPECT_EQ(count, 4);
  EXPECT_EQ(normals.numbers.size(), 1u);
  // A triangle without face information has a null attribute, here the third, so readers of a mesh
  // must check for it.
  EXPECT_EQ(coloured, (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(it.Next(), nullptr);  // stays at the end
}

TEST(FETriMesh, WalksStartOnlyWhenAsked) {
  const refHandle<FEMeshAssemblyC> assembly = bracket();
  ASSERT_FALSE(assembly.isNull());
  FETriMesh mesh(16384);
  EXPECT_EQ(mesh.GetPointList().NextIteration(), nullptr);  // empty
  assembly->GetParts()[0]->GetTriMesh(mesh);
  FETriMeshVertexListC& points = mesh.GetPointList();
  EXPECT_EQ(points.NextIteration(), nullptr);  // not started
  points.StartIteration();
  const FETriMeshVertexC* first = points.NextIteration();
  ASSERT_NE(first, nullptr);
  // Runs the walk to its end. From there NextIteration keeps giving null until StartIteration,
  // which leads back to the same vertex object.
  while (points.NextIteration()) {
  }
  EXPECT_EQ(points.NextIteration(), nullptr);
  points.StartIteration();
  EXPECT_EQ(points.NextIteration(), first);
}

TEST(FETriMesh, FillingAgainReplacesTheMesh) {
  const refHandle<FEMeshAssemblyC> assembly = bracket();
  ASSERT_FALSE(assembly.isNull());
  const QList<refHandle<FEMeshPartC>> parts = assembly->GetParts();
  FETriMesh mesh(16384);
  parts[0]->GetTriMesh(mesh);
  // The old mesh is renumbered and a walk of it started, so that anything carried over would show
  // in the second filling. The counts would show it as well: 5 points, not 6 and 5 together.
  mesh.ReNumber();
  mesh.GetPointList().StartIteration();
  parts[1]->GetTriMesh(mesh);
  EXPECT_EQ(mesh.GetPointList().GetCount(), 5);
  EXPECT_EQ(mesh.GetNormalList().GetCount(), 1);
  EXPECT_EQ(mesh.GetTriangleCount(), 4);
  EXPECT_EQ(mesh.GetPointList().NextIteration(), nullptr);  // the walk of the old mesh is gone
  EXPECT_EQ(walk(mesh.GetPointList()).numbers, (std::vector<int>{1, 4, 0, 2, 3}));  // numbered anew
}

}  // namespace
