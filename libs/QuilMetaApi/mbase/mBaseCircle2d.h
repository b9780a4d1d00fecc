// mBaseCircle2dC: the circle "CIRCLE": its "POINT" child is the centre, "RAD" the radius.
#pragma once

#include "QuilMetaApi/mbase/mBaseShape2d.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"

class mBaseCircle2dC : public metaViewT<mBaseCircle2dC, mBaseShape2dC> {
 public:
  static constexpr const char* classKey = "CIRCLE";
  using metaViewT::metaViewT;

  static mBaseCircle2dC create(int32_t owns);

  // The "POINT" child (created when missing), borrowed.
  mObjPoint2dC getCenterObj() const;
  // The centre; (0, 0) when the child does not hold two numbers.
  vectorC2d<double> getMiddlePoint() const;
  // The number of "RAD" (created when missing); 0.0 and state 0 when it holds none.
  double getRad(attrStateE& state) const;
  void setRadius(double radius) const;
  // The names other callers know: the centre; the radius (0.0 when "RAD" holds none).
  vectorC2d<double> getCenter() const { return getMiddlePoint(); }
  double getRadius() const { return getRad(ATTRVALUEREF); }

  // 2 × radius × π.
  double getLength() const override;
  int32_t getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const override;
  // Moves the centre; the radius stays.
  int32_t transf(const matrixC3x3<double>& matrix) const override;
  // From angle 0 counter-clockwise, ending with the repeated first point.
  int32_t getPoints(shapePointsT& points, double step) const override;
  // Centre and radius times factor.
  int32_t scale(double factor) const override;
};
