#include "sketchup/skpFaces.h"

MyFaceLoop::MyFaceLoop() {
  vertexCount = 3;
  vertexIndices = new uint32_t[3]();
}

MyFaceLoop::~MyFaceLoop() {
  delete[] vertexIndices;
  delete edges;
}

MyFaceDescriptor::MyFaceDescriptor() { outerLoop = new MyFaceLoop(); }

MyFaceDescriptor::~MyFaceDescriptor() {
  delete static_cast<MyFaceLoop*>(outerLoop);
  delete[] innerLoops;
}

skpFixedEdgesC::skpFixedEdgesC(const mMeshPartEdgePointIndexFixedC& list) {
  const vectorC<int32_t> items = list.getItems();
  const uint32_t n = items.count();
  for (uint32_t i = 0; i < n; i += 2) {
    const int32_t a = items[i];
    const int32_t b = i + 1 < n ? items[i + 1] : 0;
    if (a != b) edges_.emplace(a, b);
  }
}

bool skpFixedEdgesC::holds(int32_t key, int32_t value) const {
  const auto [first, last] = edges_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (it->second == value) return true;
  }
  return false;
}

bool skpFixedEdgesC::isFixed(int32_t p, int32_t q) const { return holds(p, q) || holds(q, p); }
