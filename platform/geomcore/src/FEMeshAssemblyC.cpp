/*
 * Collects an assembly's parts and widens its bounding box with each one. A part's points and
 * matrix are read once, when it is added, so later changes to them do not reach the box.
 */
#include "geomcore/FEMeshAssemblyC.h"

#include <algorithm>

FEMeshAssemblyC::FEMeshAssemblyC() = default;

FEMeshAssemblyC::~FEMeshAssemblyC() = default;

void FEMeshAssemblyC::AddMeshPart(const refHandle<FEMeshPartC>& part) {
  if (part.isNull()) return;
  parts_.append(part);
  // Each point placed by the part's matrix: (p, 1) times the matrix.
  const Math3DMatrix& m = part->matrix_;
  double low[3] = {min_.x, min_.y, min_.z}, high[3] = {max_.x, max_.y, max_.z};
  for (const std::array<double, 3>& p : part->points_) {
    for (size_t c = 0; c < 3; ++c) {
      const double placed = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
      // The very first point sets both corners, so the box's initial values never count as a
      // point.
      low[c] = anyPoint_ ? std::min(low[c], placed) : placed;
      high[c] = anyPoint_ ? std::max(high[c], placed) : placed;
    }
    anyPoint_ = true;
  }
  min_ = Point3D(low[0], low[1], low[2]);
  max_ = Point3D(high[0], high[1], high[2]);
}
