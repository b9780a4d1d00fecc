// The faces of one mesh part as the SketchUp writer library takes them: triangle loops with
// their edge descriptors, and the set of a part's fixed edges.
#pragma once

#include <cstdint>
#include <vector>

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
  // The triangle of the three point numbers with a new EdgeDescriptorVector: a fixed edge k (from
  // corner k to corner k + 1) gets the flags (0, 0, 0), every other one (1, 1, 0); front is the
  // front material (borrowed).
  void setTriangle(const int32_t (&corners)[3], const bool (&fixed)[3],
                   atlast::sketchup::MaterialDescriptor* front);
};

// The fixed edges of a part, a multimap from point number to point number: its MEPIF list read in
// pairs (a, b), a missing item read as 0; a pair of two equal numbers is left out, every other
// pair is entered under a. An edge is fixed when the map holds either end under the other, so
// each pair is kept under its smaller number, in one array per point number (points 0 to
// pointCount - 1; a pair with a number outside them names no edge of a face and is left out).
class skpFixedEdgesC {
 public:
  skpFixedEdgesC(const mMeshPartEdgePointIndexFixedC& list, int32_t pointCount);

  // The edge from p to q (both from 0 to pointCount - 1) is fixed: the map holds q under p or p
  // under q.
  bool isFixed(int32_t p, int32_t q) const;

 private:
  std::vector<uint32_t> first_;  // per point, where its partners start in partners_; one more at the end
  std::vector<int32_t> partners_;
};
