/*
 * Holds a finished mesh as lists of vertices, triangles and attributes. fill builds a vertex list,
 * sorted and without duplicates, and tells the caller which vertex each input position became.
 * Triangles point into the lists, so a list must not grow or be cleared while they are in use.
 */
#include "geomcore/FETriMesh.h"

#include <algorithm>
#include <numeric>

int FETriMeshVertexListC::GetCount() const { return static_cast<int>(vertices_.size()); }

void FETriMeshVertexListC::StartIteration() {
  cursor_ = 0;
  walking_ = true;
}

// Null before StartIteration and at the end. The cursor lies in the list itself, so two walks at
// once would disturb each other.
FETriMeshVertexC* FETriMeshVertexListC::NextIteration() {
  if (!walking_ || cursor_ >= vertices_.size()) return nullptr;
  return &vertices_[cursor_++];
}

void FETriMeshVertexListC::clear() {
  vertices_.clear();
  cursor_ = 0;
  walking_ = false;
}

const FETriMeshTriangleS* FETriMeshTriangleIteratorC::Next() { return next_ == end_ ? nullptr : next_++; }

FETriMesh::FETriMesh(int sizeHint) : sizeHint_(sizeHint) {}

FETriMesh::~FETriMesh() = default;

void FETriMesh::ReNumber() {
  // Points and normals are counted apart, each from 0 in list order, in place of the input indices
  // that fill gave.
  for (FETriMeshVertexListC* list : {&points_, &normals_}) {
    int number = 0;
    for (FETriMeshVertexC& vertex : list->vertices_) vertex.number_ = number++;
  }
}

int FETriMesh::GetTriangleCount() const { return static_cast<int>(triangles_.size()); }

FETriMeshTriangleIteratorC FETriMesh::GetTriangleIterator() const {
  // The iterator keeps bare pointers into triangles_, so a change to that list makes it stale.
  return FETriMeshTriangleIteratorC(triangles_.data(), triangles_.data() + triangles_.size());
}

void FETriMesh::clear() {
  points_.clear();
  normals_.clear();
  triangles_.clear();
  attributes_.clear();
}

std::vector<const FETriMeshVertexC*> FETriMesh::fill(FETriMeshVertexListC& list,
                                                     const std::vector<std::array<double, 3>>& positions) {
  // Ascending positions (0.0 and -0.0 compare equal); equal ones keep the order of their indices,
  // so the first of a run is the position's first occurrence.
  std::vector<size_t> order(positions.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&positions](size_t a, size_t b) { return positions[a] < positions[b]; });
  std::vector<size_t> vertexOf(positions.size());
  list.clear();
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t index = order[k];
    // For positions B, A, B with A before B the order is 1, 0, 2: the list becomes A with number 1
    // and B with number 0, and vertexOf is 1, 0, 1.
    if (k == 0 || positions[order[k - 1]] < positions[index]) {
      FETriMeshVertexC vertex;
      vertex.position_ = positions[index];
      vertex.number_ = static_cast<int>(index);
      list.vertices_.push_back(vertex);
    }
    vertexOf[index] = list.vertices_.size() - 1;
  }
  std::vector<const FETriMeshVertexC*> vertices(positions.size());
  // Taken only when the list is complete, since each push_back may move the vertices.
  for (size_t i = 0; i < positions.size(); ++i) vertices[i] = &list.vertices_[vertexOf[i]];
  return vertices;
}
