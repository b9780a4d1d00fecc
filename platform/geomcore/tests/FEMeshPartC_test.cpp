// Building mesh parts and assemblies: the dumps of built assemblies, the current face.
#include "geomcore/FEMeshPartC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/geomcoreFixture.h"
#include "geomcoreTestSupport.h"

namespace {

// The handle takes the part straight from new, so the reference count decides when it goes and no
// test deletes one.
refHandle<FEMeshPartC> newPart() { return refHandle<FEMeshPartC>(new FEMeshPartC()); }

// Adds the triangle and gives it an attribute of the colour.
void addColoured(FEMeshPartC& part, const Point3D& a, const Point3D& b, const Point3D& c,
                 const PColorF& color) {
  // The colour must be set between AddTriangle and FinishFace, because the current face is null
  // afterwards. The ASSERT leaves just this helper, so after a refused triangle the calling test
  // goes on.
  part.AddTriangle(a, b, c);
  ASSERT_NE(part.GetCurrentFace(), nullptr);
  part.GetCurrentFace()->SetInfo(FEMeshFaceInfoColorC(color));
  part.FinishFace();
}

TEST(FEMeshPartC, BuiltAssembliesDumpAsExpected) {
  struct caseS {
    const char* name;
    std::function<void(FEMeshAssemblyC&)> build;
  };
  const caseS cases[] = {
      {"TWO_PARTS_OPTIMISED_WITH_NORMALS",
       [](FEMeshAssemblyC& assembly) {
         const refHandle<FEMeshPartC> square = newPart();
         addColoured(*square, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}, PColorF(1, 0, 0, 0));
         // The two triangles share the diagonal from (0,0,0) to (2,2,0). One end is written here
         // as -0.0, which equals 0.0 but differs in its sign bit, so the dump also fixes how such
         // corners are joined and written.
         addColoured(*square, {-0.0, 0, 0}, {2, 2, 0}, {0, 2, 0}, PColorF(0, 0.5f, 1, 1));
         square->Optimize(-1.0);
         square->CalcNormals();
         assembly.AddMeshPart(square);
         const refHandle<FEMeshPartC> below = newPart();
         below->AddTriangle({0, 0, 0}, {2, 0, 0}, {0, 0, 3});
         below->FinishFace();
         below->Optimize(0.0);
         below->CalcNormals();
         assembly.AddMeshPart(refHandle<FEMeshPartC>());  // adds nothing
         assembly.AddMeshPart(below);
       }},
      {"ZERO_NORMALS_AND_REFUSED_TRIANGLES",
       [](FEMeshAssemblyC& assembly) {
         const refHandle<FEMeshPartC> part = newPart();
         part->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
         part->GetCurrentFace()->SetInfo(FEMeshFaceInfoColorC(PColorF(0.25f, 0.25f, 0.25f, 0)));
         part->AddTriangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0});  // the first face is finished
         // The reversed triangle was the current face until here. A triangle with a NaN or
         // infinite coordinate leaves no current face at all, not the former one, so a caller must
         // check for null before SetInfo.
         part->AddTriangle({0, 0, 0}, {NAN, 0, 0}, {1, 1, 1});
         EXPECT_EQ(part->GetCurrentFace(), nullptr);
         part->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, INFINITY, 0});
         EXPECT_EQ(part->GetCurrentFace(), nullptr);
         assembly.AddMeshPart(part);
         const refHandle<FEMeshPartC> flat = newPart();
         // Two equal corners span no area: the cross product of the edges is zero, so there is no
         // direction for a normal.
         flat->AddTriangle({0, 0, 0}, {1, 0, 0}, {1, 0, 0});
         flat->Optimize(-1.0);
         flat->CalcNormals();
         assembly.AddMeshPart(flat);
       }},
      {"TOLERANCE_JOINS_NEAR_CORNERS",
       [](FEMeshAssemblyC& assembly) {
         const refHandle<FEMeshPartC> part = newPart();
         part->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
         // The first and third corners are off (1,0,0) and (0,1,0) by exactly 0.0625 on the axes
         // where they differ, which is the tolerance itself. Their straight distances are about
         // 0.088 and 0.108, so the dump tells a comparison by axis from one by distance. These
         // fractions are exact in binary, so rounding does not blur the limit.
         part->AddTriangle({1.0625, 0.0625, 0}, {1.25, 1, 0}, {0.0625, 0.9375, -0.0625});
         part->Optimize(0.0625);
         assembly.AddMeshPart(part);
       }},
  };
  const caseFileC file("built.psx");
  // Built cases and file cases are paired by position, so the counts must agree before the loop
  // indexes the file. The name check inside makes a changed order fail instead of comparing a case
  // with another one's dump.
  ASSERT_EQ(file.cases().size(), std::size(cases));
  for (size_t n = 0; n < std::size(cases); ++n) {
    const caseS& c = cases[n];
    ASSERT_EQ(file.cases()[n].name, c.name);
    const refHandle<FEMeshAssemblyC> assembly(new FEMeshAssemblyC());
    c.build(*assembly);
    metaTreePtrT expected = nullptr;
    // The expected tree is the content of the DUMP element, so its first child is the head of the
    // chain to compare. The store answers 0 for success.
    ASSERT_EQ(treeApi().getFirstChild(childNamed(file.cases()[n].node, "DUMP"), &expected), 0u);
    EXPECT_TRUE(dumpsAs(geomcoreDumpAssembly(*assembly), expected)) << c.name;
  }
}

TEST(FEMeshPartC, TheCurrentFaceIsTheLastTriangleUntilFinished) {
  const refHandle<FEMeshPartC> part = newPart();
  EXPECT_EQ(part->GetCurrentFace(), nullptr);
  part->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  FEMeshFaceC* face = part->GetCurrentFace();
  ASSERT_NE(face, nullptr);
  face->SetInfo(FEMeshFaceInfoColorC(PColorF(1, 0, 0, 0)));
  face->SetInfo(FEMeshFaceInfoColorC(PColorF(0, 1, 0, 0)));  // replaces the first
  part->FinishFace();
  EXPECT_EQ(part->GetCurrentFace(), nullptr);
  part->FinishFace();  // nothing more to finish
  FETriMesh mesh(16);
  part->GetTriMesh(mesh);
  ASSERT_EQ(mesh.GetTriangleCount(), 1);
  const FETriMeshTriangleS* triangle = mesh.GetTriangleIterator().Next();
  // The attribute set before FinishFace travels with the triangle into the mesh. The colour alone
  // is enough to have one; its text is then empty.
  ASSERT_NE(triangle->attribute, nullptr);
  EXPECT_EQ(triangle->attribute->GetColor(), PColorF(0, 1, 0, 0));
  EXPECT_EQ(triangle->attribute->GetText().toQString(), QString());
  EXPECT_EQ(part->GetName().toQString(), QString());
}

}  // namespace
