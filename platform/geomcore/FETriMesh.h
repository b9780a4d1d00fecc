// The geometry library's triangle mesh of one part, filled by FEMeshPartC::GetTriMesh. It holds
// two vertex lists, the points and the normals, and the triangles, whose corners are entries of
// those lists. A list keeps each distinct position once (equal coordinates are one vertex,
// 0.0 and -0.0 alike) and walks its vertices in ascending order of x, then y, then z; callers
// should rely only on ReNumber's numbering following the walk, not on the order itself.
//
// Numbers: when filled, a vertex carries the position of its first occurrence in the part's own
// list (so the numbers may have gaps and need not follow the walk); ReNumber gives every vertex
// its 0-based position in its list's walk. Everything the mesh hands out is valid while the mesh
// lives and is not filled again. A mesh is used by one thread at a time.
#pragma once

#include <array>
#include <vector>

#include "geomcore/FEMeshFaceInfoColorC.h"
#include "geomcore/geomcoreExport.h"

class FEMeshPartC;

// A point or a normal of a triangle mesh.
class QUILGEOMCORE_CLASS FETriMeshVertexC {
 public:
  int GetNumber() const { return number_; }
  double GetX() const { return position_[0]; }
  double GetY() const { return position_[1]; }
  double GetZ() const { return position_[2]; }

 private:
  friend class FETriMesh;
  std::array<double, 3> position_{};
  int number_ = 0;
};

// The points or the normals of a triangle mesh, walked with StartIteration and NextIteration.
class QUILGEOMCORE_CLASS FETriMeshVertexListC {
 public:
  FETriMeshVertexListC(const FETriMeshVertexListC&) = delete;
  FETriMeshVertexListC& operator=(const FETriMeshVertexListC&) = delete;

  int GetCount() const;
  // Starts a walk at the first vertex; a list whose walk was not started gives no vertex.
  void StartIteration();
  // The next vertex of the walk, null after the last.
  FETriMeshVertexC* NextIteration();

 private:
  friend class FETriMesh;
  FETriMeshVertexListC() = default;
  QUILGEOMCORE_INTERNAL void clear();

  std::vector<FETriMeshVertexC> vertices_;  // in walking order
  size_t cursor_ = 0;
  bool walking_ = false;
};

// One triangle: three corner points and three corner normals in corner order, and the face's
// attribute object, null when the face has none.
struct FETriMeshTriangleS {
  const FETriMeshVertexC* vertices[3];
  const FETriMeshVertexC* normals[3];
  const FEMeshFaceInfoColorC* attribute;
};

// The triangles of a mesh in the part's order.
class QUILGEOMCORE_CLASS FETriMeshTriangleIteratorC {
 public:
  // The next triangle, null after the last.
  const FETriMeshTriangleS* Next();

 private:
  friend class FETriMesh;
  FETriMeshTriangleIteratorC(const FETriMeshTriangleS* first, const FETriMeshTriangleS* end)
      : next_(first), end_(end) {}
  const FETriMeshTriangleS* next_;
  const FETriMeshTriangleS* end_;
};

class QUILGEOMCORE_CLASS FETriMesh {
 public:
  // sizeHint: the number of triangles the caller expects; the mesh grows past it as needed.
  explicit FETriMesh(int sizeHint);
  ~FETriMesh();
  FETriMesh(const FETriMesh&) = delete;
  FETriMesh& operator=(const FETriMesh&) = delete;

  // Numbers the points and the normals each from 0 in the order of their list's walk.
  void ReNumber();

  FETriMeshVertexListC& GetPointList() { return points_; }
  FETriMeshVertexListC& GetNormalList() { return normals_; }
  int GetTriangleCount() const;
  // An iterator from the first triangle.
  FETriMeshTriangleIteratorC GetTriangleIterator() const;

 private:
  friend class FEMeshPartC;
  // Empties the mesh.
  QUILGEOMCORE_INTERNAL void clear();
  // Fills list with each distinct position of positions once, in walking order, numbered with the
  // index of its first occurrence; answers the vertex of each index of positions.
  QUILGEOMCORE_INTERNAL static std::vector<const FETriMeshVertexC*> fill(
      FETriMeshVertexListC& list, const std::vector<std::array<double, 3>>& positions);

  int sizeHint_;
  FETriMeshVertexListC points_;
  FETriMeshVertexListC normals_;
  std::vector<FETriMeshTriangleS> triangles_;
  std::vector<FEMeshFaceInfoColorC> attributes_;
};
