#include "geomcore/FETriMesh.h"

int FETriMeshVertexListC::GetCount() const { return static_cast<int>(vertices_.size()); }

void FETriMeshVertexListC::StartIteration() {
  cursor_ = vertices_.begin();
  walking_ = true;
}

FETriMeshVertexC* FETriMeshVertexListC::NextIteration() {
  if (!walking_ || cursor_ == vertices_.end()) return nullptr;
  FETriMeshVertexC* vertex = &cursor_->second;
  ++cursor_;
  return vertex;
}

void FETriMeshVertexListC::clear() {
  vertices_.clear();
  cursor_ = vertices_.end();
  walking_ = false;
}

const FETriMeshTriangleS* FETriMeshTriangleIteratorC::Next() { return next_ == end_ ? nullptr : next_++; }

FETriMesh::FETriMesh(int sizeHint) : sizeHint_(sizeHint) {}

FETriMesh::~FETriMesh() = default;

void FETriMesh::ReNumber() {
  for (FETriMeshVertexListC* list : {&points_, &normals_}) {
    int number = 0;
    for (auto& entry : list->vertices_) entry.second.number_ = number++;
  }
}

int FETriMesh::GetTriangleCount() const { return static_cast<int>(triangles_.size()); }

FETriMeshTriangleIteratorC FETriMesh::GetTriangleIterator() const {
  return FETriMeshTriangleIteratorC(triangles_.data(), triangles_.data() + triangles_.size());
}

void FETriMesh::clear() {
  points_.clear();
  normals_.clear();
  triangles_.clear();
  attributes_.clear();
}

FETriMeshVertexC* FETriMesh::add(FETriMeshVertexListC& list, const std::array<double, 3>& position,
                                 int number) {
  const auto [entry, added] = list.vertices_.try_emplace(position);
  if (added) {
    entry->second.position_ = position;
    entry->second.number_ = number;
  }
  return &entry->second;
}
