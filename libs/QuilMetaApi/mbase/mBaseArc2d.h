// mBaseArc2dC: the three-point arc "ARC": its "POINT" entries are the start, a point on the arc
// and the end. Reading a point of an incomplete arc appends the missing entries. Collinear points
// give the centre (0, 0).
#pragma once

#include "QuilMetaApi/mbase/mBaseShape2d.h"
#include "QuilMetaApi/metaObjPointList.h"
#include "QuilMetaApi/metaView.h"

class mBaseArc2dC : public metaViewT<mBaseArc2dC, mBaseShape2dC, metaObjListPoint2dContainerC> {
 public:
  static constexpr const char* classKey = "ARC";
  using metaViewT::metaViewT;

  static mBaseArc2dC create(int32_t owns);

  // The coordinates of the three entries; (0, 0) for one that does not hold two numbers.
  vectorC2d<double> getFirstPoint() const;
  vectorC2d<double> getSecondPoint() const;
  vectorC2d<double> getThirdPoint() const;
  // The start, under the name other callers know.
  vectorC2d<double> getPoint0() const { return getFirstPoint(); }
  mObjPoint2dC getPoint0Obj() const { return getPointObj(0); }
  mObjPoint2dC getPoint1Obj() const { return getPointObj(1); }
  mObjPoint2dC getPoint2Obj() const { return getPointObj(2); }

  // The centre of the circle through the three points; (0, 0) for collinear points.
  vectorC2d<double> getMiddlePoint() const;
  // The distance of the start from the centre.
  double getRad() const;
  // Polar angles (degrees, [0, 360)) of the start and the end about the centre.
  void getAdjAngles(double& start, double& end) const;
  double getStartAngle() const;
  double getEndAngle() const;
  // 1 when the arc runs clockwise from start through the middle point to the end.
  int32_t isClockwise() const;
  // The opening angle in degrees, [0, 360); coinciding start and end give 0.
  double getSegmentAngle() const;
  // The counter-clockwise start and end angle (end above start; coinciding ends: a full turn).
  void getOrderedAngles(double& start, double& end) const;

  // Radius × opening angle × π / 180.
  double getLength() const override;
  int32_t getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const override;
  int32_t transf(const matrixC3x3<double>& matrix) const override;
  // From the start's side to the end's side; an arc no longer than one step gives its end alone.
  int32_t getPoints(shapePointsT& points, double step) const override;
  int32_t scale(double factor) const override;
  int32_t getEndPoints(vectorC2d<double>& start, vectorC2d<double>& end) const override;
  // Start and end written; the middle point stays.
  int32_t setEndPoints(const vectorC2d<double>& start, const vectorC2d<double>& end) const override;
  // Start and end swapped; the middle point stays.
  int32_t reverse() const override;
};
