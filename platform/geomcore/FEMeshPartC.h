// A mesh part of the geometry library: a named triangle mesh with the part's colour and its
// placement in the assembly. Made by the stand-in's fixture reader (geomcoreFixture.h), or built
// by its caller: a new part, then its triangles one face at a time (AddTriangle, the current
// face's attribute, FinishFace), then Optimize and CalcNormals. A part is built on one thread;
// once it is shared, its content does not change.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "geomcore/FETriMesh.h"
#include "geomcore/FeMeshDocumentC.h"
#include "geomcore/Math3D.h"
#include "geomcore/Point3D.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/PColorF.h"
#include "quilcore/PString.h"

class FEMeshPartC;

// The face of a part that AddTriangle added last, while it is the current face.
class QUILGEOMCORE_CLASS FEMeshFaceC {
 public:
  FEMeshFaceC(const FEMeshFaceC&) = delete;
  FEMeshFaceC& operator=(const FEMeshFaceC&) = delete;

  // Gives the face a copy of the attribute object, in place of the one it had.
  void SetInfo(const FEMeshFaceInfoColorC& info);

 private:
  friend class FEMeshPartC;
  explicit FEMeshFaceC(FEMeshPartC& part) : part_(part) {}
  FEMeshPartC& part_;
};

class QUILGEOMCORE_CLASS FEMeshPartC : public FeMeshDocumentC {
 public:
  // An empty part to be built: no name, no points, normals or triangles, the colour (0, 0, 0, 0)
  // and the identity placement (the points are where the part is).
  FEMeshPartC();

  // The part's own colour, with the scale the catalog gave it.
  PColorF GetColor() const { return color_; }
  // The placement: 4 x 4 doubles for row vectors (Math3D.h); valid while the part lives.
  const Math3DMatrix& GetMatrix() const { return matrix_; }
  // Fills mesh with the part's triangles, replacing what it held (FETriMesh.h).
  void GetTriMesh(FETriMesh& mesh) const;

  // Adds the triangle of the corners a, b and c (in this corner order) and makes it the current
  // face, without attribute object; a face that was current is finished first. Each corner is a
  // point of its own until Optimize; every corner's normal is (0, 0, 0) until CalcNormals. A
  // corner with a coordinate that is not finite adds nothing and leaves no current face.
  void AddTriangle(const Point3D& a, const Point3D& b, const Point3D& c);
  // The current face, null before the first triangle, after FinishFace and after a refused one.
  // Valid until the part's next building call.
  FEMeshFaceC* GetCurrentFace();
  // Ends the current face; its triangle and attribute stay. Without a current face, nothing.
  void FinishFace();
  // Makes points that are one position a single point: with a tolerance of 0 or below, points of
  // equal coordinates (0.0 and -0.0 alike); with a positive one, each point that lies within the
  // tolerance of an earlier kept point in every coordinate joins the first such point. Kept
  // points keep their order; triangles keep their corners' positions as the kept points give
  // them, and none is dropped. Finishes the current face.
  void Optimize(double tolerance);
  // Gives every triangle its face normal at its three corners: the unit vector of (b - a) x (c - a),
  // (0, 0, 0) for a triangle without area. Equal normals become one. Finishes the current face.
  void CalcNormals();

 private:
  friend class FEMeshFaceC;
  friend class geomcoreFixtureReaderC;
  friend class geomcoreMeshCutterC;
  friend class FEMeshAssemblyC;
  struct triangleS {
    std::array<int, 3> points;
    std::array<int, 3> normals;
    std::optional<FEMeshFaceInfoColorC> info;
  };

  QUILGEOMCORE_INTERNAL explicit FEMeshPartC(const PString& name);
  QUILGEOMCORE_INTERNAL ~FEMeshPartC() override;

  PColorF color_;
  Math3DMatrix matrix_{};
  std::vector<std::array<double, 3>> points_;
  std::vector<std::array<double, 3>> normals_;
  std::vector<triangleS> triangles_;
  // The face of the last triangle, current while hasCurrent_.
  FEMeshFaceC face_{*this};
  bool hasCurrent_ = false;
};
