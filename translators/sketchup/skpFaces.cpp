/*
 * Holds the face data handed to the SketchUp writer library and a lookup of the mesh edges listed
 * as fixed. A MyFaceDescriptor owns one loop of three corners, which setTriangle fills again for
 * each triangle. skpFixedEdgesC sorts the listed edges by their lower point index once, in its
 * constructor, so that isFixed looks only at the edges of one point.
 */
#include "sketchup/skpFaces.h"

#include <algorithm>

// Room for exactly three corners, zeroed; setTriangle writes into it without resizing.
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

void MyFaceDescriptor::setTriangle(const int32_t (&corners)[3], const bool (&fixed)[3],
                                   atlast::sketchup::MaterialDescriptor* front) {
  using atlast::sketchup::EdgeDescriptor;
  MyFaceLoop& triangle = loop();
  // Allocated before the old vector is deleted, so a failed allocation leaves the loop intact.
  auto* edges = new atlast::sketchup::EdgeDescriptorVector(3);
  delete triangle.edges;
  triangle.edges = edges;
  for (int32_t k = 0; k < 3; ++k) {
    triangle.vertexIndices[k] = static_cast<uint32_t>(corners[k]);
    (*edges)[k] = fixed[k] ? EdgeDescriptor{0, 0, 0, 0} : EdgeDescriptor{1, 1, 0, 0};
  }
  frontMaterial = front;
}

skpFixedEdgesC::skpFixedEdgesC(const mMeshPartEdgePointIndexFixedC& list, int32_t pointCount)
    : first_(static_cast<size_t>(pointCount > 0 ? pointCount : 0) + 1, 0) {
  const vectorC<int32_t> items = list.getItems();
  const uint32_t n = items.count();
  const auto inRange = [&](int32_t v) { return v >= 0 && v < pointCount; };
  std::vector<std::pair<int32_t, int32_t>> pairs;
  pairs.reserve(n / 2 + 1);
  for (uint32_t i = 0; i < n; i += 2) {
    const int32_t a = items[i];
    // An odd last index is paired with point 0.
    const int32_t b = i + 1 < n ? items[i + 1] : 0;
    if (a == b || !inRange(a) || !inRange(b)) continue;
    pairs.emplace_back(std::min(a, b), std::max(a, b));
    ++first_[static_cast<size_t>(pairs.back().first) + 1];
  }
  // Turns counts into row starts: with 4 points and the edges 2-0 and 1-2, first_ goes from 0 1 1
  // 0 0 to 0 1 2 2 2.
  for (size_t p = 1; p < first_.size(); ++p) first_[p] += first_[p - 1];
  partners_.resize(pairs.size());
  // Write positions per row, copied so that first_ keeps the starts.
  std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
  for (const auto& [low, high] : pairs) partners_[next[static_cast<size_t>(low)]++] = high;
}

// The order of p and q does not matter, as both sides store the lower index first.
bool skpFixedEdgesC::isFixed(int32_t p, int32_t q) const {
  const auto low = static_cast<size_t>(std::min(p, q));
  const int32_t high = std::max(p, q);
  if (low + 1 >= first_.size()) return false;
  for (uint32_t k = first_[low]; k < first_[low + 1]; ++k) {
    if (partners_[k] == high) return true;
  }
  return false;
}
