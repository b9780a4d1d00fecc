// mBasePoint2dC: the point shape "SPOINT", whose "POINT" child holds the point.
#pragma once

#include "QuilMetaApi/mbase/mBaseShape2d.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"

class mBasePoint2dC : public metaViewT<mBasePoint2dC, mBaseShape2dC> {
 public:
  static constexpr const char* classKey = "SPOINT";
  using metaViewT::metaViewT;

  // The "POINT" child (created when missing), borrowed.
  mObjPoint2dC getPointObj() const;
  // Its coordinates; (0, 0) when it does not hold two numbers.
  vectorC2d<double> getPoint() const;

  // 0.0.
  double getLength() const override;
  // The point as both corners; 1.
  int32_t getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const override;
  // The first child, read as a point, becomes (x, y, 1)·matrix; 1.
  int32_t transf(const matrixC3x3<double>& matrix) const override;
  // The point alone, whatever the step; 1.
  int32_t getPoints(shapePointsT& points, double step) const override;
  // The point times factor; 1.
  int32_t scale(double factor) const override;
};
