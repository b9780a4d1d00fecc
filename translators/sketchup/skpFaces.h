// The faces of one mesh part as the SketchUp writer library takes them: triangle loops with
// their edge descriptors, and the set of a part's fixed edges.
#pragma once

#include <cstdint>
#include <map>

#include "QuilMetaApi/mesh/mMeshEdgeInfo.h"
#include "skp/SkpWriter.h"

// A triangle loop: three vertex indices, filled by the caller, and the edge descriptors it is
// given, which it deletes.
class MyFaceLoop : public atlast::sketchup::FaceLoop {
 public:
  MyFaceLoop();
  ~MyFaceLoop();
  MyFaceLoop(const MyFaceLoop&) = delete;
  MyFaceLoop& operator=(const MyFaceLoop&) = delete;
};

// A face whose outer loop is a MyFaceLoop of its own. The faces of a part are allocated as one
// array and freed with it.
class MyFaceDescriptor : public atlast::sketchup::FaceDescriptor {
 public:
  MyFaceDescriptor();
  ~MyFaceDescriptor();
  MyFaceDescriptor(const MyFaceDescriptor&) = delete;
  MyFaceDescriptor& operator=(const MyFaceDescriptor&) = delete;

  MyFaceLoop& loop() { return *static_cast<MyFaceLoop*>(outerLoop); }
};

// The fixed edges of a part: its MEPIF list read in pairs (a, b), a missing item read as 0; a pair
// of two equal numbers is left out, every other pair is entered under a.
class skpFixedEdgesC {
 public:
  explicit skpFixedEdgesC(const mMeshPartEdgePointIndexFixedC& list);

  // The edge from p to q is fixed: the set holds q under p or p under q.
  bool isFixed(int32_t p, int32_t q) const;
  bool empty() const { return edges_.empty(); }

 private:
  bool holds(int32_t key, int32_t value) const;

  std::multimap<int32_t, int32_t> edges_;
};
