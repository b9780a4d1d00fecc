/*
 * Reads the bracket sample into a mesh assembly and checks what its parts carry and how long they
 * live. Parts are shared through counted handles, so a part taken from the assembly stays usable
 * once the assembly is gone. The counts are compared exactly, so an additional handle kept
 * anywhere would fail the test.
 */
#include "geomcore/FEMeshAssemblyC.h"

#include <gtest/gtest.h>

#include <string>

#include "geomcore/geomcoreFixture.h"
#include "geomcoreTestSupport.h"

namespace {

TEST(FEMeshAssemblyC, PartsInOrderWithTheirNamesColoursAndPlacements) {
  std::string message;
  refHandle<FEMeshAssemblyC> assembly =
      geomcoreReadFixtureFile((geomcoreSamples + "bracket.gca").c_str(), message);
  ASSERT_FALSE(assembly.isNull()) << message;
  const QList<refHandle<FEMeshPartC>> parts = assembly->GetParts();
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts[0]->GetName().toQString(), QStringLiteral("Angle"));
  EXPECT_EQ(parts[1]->GetName().toQString(), QStringLiteral("Flange: M8 <left>|x"));
  EXPECT_EQ(parts[0]->GetColor(), PColorF(128, 128, 128, 255));
  EXPECT_EQ(parts[1]->GetColor().getRGBAint(), 0xFF0000FFu);
  // The first index picks the source axis, with 3 for the shift, and the second the target axis.
  // The part's x goes to y and its y to minus x, a quarter turn about z, and then it moves 50
  // along x.
  const Math3DMatrix& placement = parts[1]->GetMatrix();
  EXPECT_EQ(placement[0][1], 1.0);
  EXPECT_EQ(placement[1][0], -1.0);
  EXPECT_EQ(placement[3][0], 50.0);
  EXPECT_EQ(placement[3][3], 1.0);
  EXPECT_EQ(assembly->GetMin(), Point3D(0, 0, 0));
  EXPECT_EQ(assembly->GetMax(), Point3D(50, 30, 20));
}

TEST(FEMeshAssemblyC, PartsOutliveTheirAssembly) {
  std::string message;
  refHandle<FEMeshAssemblyC> assembly =
      geomcoreReadFixtureFile((geomcoreSamples + "bracket.gca").c_str(), message);
  ASSERT_FALSE(assembly.isNull()) << message;
  EXPECT_EQ(assembly->refCount(), 1);
  refHandle<FEMeshPartC> flange = assembly->GetParts()[1];
  EXPECT_EQ(flange->refCount(), 2);  // the assembly's and this one
  // Assigning an empty handle drops the last reference to the assembly, and with it the assembly's
  // hold on the flange.
  assembly = refHandle<FEMeshAssemblyC>();
  EXPECT_EQ(flange->refCount(), 1);
  FETriMesh mesh(16384);
  flange->GetTriMesh(mesh);
  EXPECT_EQ(mesh.GetTriangleCount(), 4);
  EXPECT_EQ(flange->GetName().toQString(), QStringLiteral("Flange: M8 <left>|x"));
}

}  // namespace
