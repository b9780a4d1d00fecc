#include "geomcore/FEMeshPartC.h"

#include <algorithm>

FEMeshPartC::FEMeshPartC(const PString& name) : FeMeshDocumentC(name) {}

FEMeshPartC::~FEMeshPartC() = default;

void FEMeshPartC::GetTriMesh(FETriMesh& mesh) const {
  mesh.clear();
  // The fixture reader checked every number of a triangle against the part's lists.
  const std::vector<const FETriMeshVertexC*> points = FETriMesh::fill(mesh.points_, points_);
  const std::vector<const FETriMeshVertexC*> normals = FETriMesh::fill(mesh.normals_, normals_);
  // Reserved whole, so the attributes stay where the triangles point.
  size_t attributes = 0;
  for (const triangleS& triangle : triangles_) attributes += triangle.colorText ? 1 : 0;
  mesh.attributes_.reserve(attributes);
  mesh.triangles_.reserve(std::min(triangles_.size(), static_cast<size_t>(std::max(mesh.sizeHint_, 0))));
  for (const triangleS& triangle : triangles_) {
    FETriMeshTriangleS corners{};
    for (size_t k = 0; k < 3; ++k) {
      corners.vertices[k] = points[static_cast<size_t>(triangle.points[k])];
      corners.normals[k] = normals[static_cast<size_t>(triangle.normals[k])];
    }
    if (triangle.colorText) {
      mesh.attributes_.push_back(FEMeshFaceInfoColorC(*triangle.colorText));
      corners.attribute = &mesh.attributes_.back();
    }
    mesh.triangles_.push_back(corners);
  }
}
