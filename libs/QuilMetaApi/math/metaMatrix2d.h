// metaMatrix2dC: a 2x2 matrix (m00, m01, m10, m11) for plane rotations, applied to row vectors.
#pragma once

#include <cmath>
#include <cstdint>

#include "QuilMetaApi/math/metaAngle.h"
#include "QuilMetaApi/math/vectorC2d.h"

class metaMatrix2dC {
 public:
  // The identity.
  metaMatrix2dC() = default;
  // The rotation counter-clockwise by degrees: (cos a, sin a, -sin a, cos a).
  explicit metaMatrix2dC(double degrees)
      : m00_(std::cos(metaDegToRad(degrees))),
        m01_(std::sin(metaDegToRad(degrees))),
        m10_(-std::sin(metaDegToRad(degrees))),
        m11_(std::cos(metaDegToRad(degrees))) {}

  // out = (x·m00 + y·m10, x·m01 + y·m11); out may be in. Answers 1.
  int32_t apply(const vectorC2d<double>& in, vectorC2d<double>& out) const {
    const vectorC2d<double> v = in;
    out = {v.x * m00_ + v.y * m10_, v.x * m01_ + v.y * m11_};
    return 1;
  }
  vectorC2d<double> apply(const vectorC2d<double>& in) const {
    vectorC2d<double> out;
    apply(in, out);
    return out;
  }

 private:
  double m00_ = 1;
  double m01_ = 0;
  double m10_ = 0;
  double m11_ = 1;
};
