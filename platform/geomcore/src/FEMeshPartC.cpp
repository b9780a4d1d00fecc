#include "geomcore/FEMeshPartC.h"

#include <algorithm>
#include <memory>

FEMeshPartC::FEMeshPartC(const PString& name) : FeMeshDocumentC(name) {}

FEMeshPartC::~FEMeshPartC() = default;

void FEMeshPartC::GetTriMesh(FETriMesh& mesh) const {
  mesh.clear();
  // The fixture reader checked every number of a triangle against the part's lists.
  std::vector<const FETriMeshVertexC*> points;
  points.reserve(points_.size());
  for (size_t i = 0; i < points_.size(); ++i)
    points.push_back(FETriMesh::add(mesh.points_, points_[i], static_cast<int>(i)));
  std::vector<const FETriMeshVertexC*> normals;
  normals.reserve(normals_.size());
  for (size_t i = 0; i < normals_.size(); ++i)
    normals.push_back(FETriMesh::add(mesh.normals_, normals_[i], static_cast<int>(i)));
  mesh.triangles_.reserve(std::min(triangles_.size(), static_cast<size_t>(std::max(mesh.sizeHint_, 0))));
  for (const triangleS& triangle : triangles_) {
    FETriMeshTriangleS corners{};
    for (size_t k = 0; k < 3; ++k) {
      corners.vertices[k] = points[static_cast<size_t>(triangle.points[k])];
      corners.normals[k] = normals[static_cast<size_t>(triangle.normals[k])];
    }
    if (triangle.colorText) {
      mesh.attributes_.push_back(
          std::unique_ptr<FEMeshFaceInfoColorC>(new FEMeshFaceInfoColorC(*triangle.colorText)));
      corners.attribute = mesh.attributes_.back().get();
    }
    mesh.triangles_.push_back(corners);
  }
}
