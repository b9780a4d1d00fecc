// The thread frame of a neutral thread specification, from which the thread in an assembly
// context is placed.

#include "QuilMetaApi/math/vectorC3d.h"
#include "proe/tkThread.h"

ProError GetThreadSpecificationMatrix(const m3dAnnotationThreadSpecificationC& specification,
                                      matrixC4x4<double>& matrix) {
  using vec3 = vectorC3d<double>;
  const vec3 a = specification.getAxisStartPoint();
  const vec3 direction = specification.getAxisDirection();
  const vec3 f = specification.getFeatureDiameterStartPoint();
  // A zero direction or a feature diameter point on the axis leaves no frame: the division by
  // the length would give no numbers.
  constexpr double least = 1e-10;
  if (direction.length() < least) {
    mzLogMessage("GetThreadSpecificationMatrix: the thread specification has no axis direction");
    return -1;
  }
  const vec3 d = direction.normalized();
  const vec3 across = f - (a + d * (f - a).dot(d));
  if (across.length() < least) {
    mzLogMessage("GetThreadSpecificationMatrix: the feature diameter point lies on the thread axis");
    return -1;
  }
  const vec3 x = across.normalized();
  const vec3 y = d.cross(x);
  matrixC4x4<double> frame = matrixC4x4<double>::identity();
  const vec3 rows[4] = {x, y, d, a};
  for (int32_t r = 0; r < 4; ++r) {
    frame.at(r, 0) = rows[r].x;
    frame.at(r, 1) = rows[r].y;
    frame.at(r, 2) = rows[r].z;
  }
  matrix = frame;
  return PRO_TK_NO_ERROR;
}
