// Interpolated curves: elements whose children are the curve's points in order ("POINT3D"
// entries for mBaseIntCrvC, "POINT" entries for the shape "ICRV2D"), and the conversion of a run
// of points into lines, arcs and circles.
#pragma once

#include <cstdint>

#include "QuilMetaApi/mbase/mBaseShape2d.h"
#include "QuilMetaApi/metaObjPointList.h"
#include "QuilMetaApi/metaView.h"

class mBaseIntCrvC : public metaViewT<mBaseIntCrvC, metaObjectC> {
 public:
  using metaViewT::metaViewT;

  metaObjListPoint3dContainerC getCrvPoints() const { return metaObjListPoint3dContainerC(getThis(), false); }
  // More than one "POINT3D" entry, the first and the last within 1e-8 in every coordinate.
  bool isClosed() const;
};

class mBaseIntCrv2dC : public metaViewT<mBaseIntCrv2dC, mBaseShape2dC, mBaseIntCrvC> {
 public:
  static constexpr const char* classKey = "ICRV2D";
  using metaViewT::metaViewT;

  static mBaseIntCrv2dC create(int32_t owns);

  metaObjListPoint2dContainerC getCrvPoints() const { return metaObjListPoint2dContainerC(getThis(), false); }
  // More than one "POINT" entry, the first and the last within 1e-8 in both coordinates.
  bool isClosed() const;

  // Converts the curve's points (every child read as a point) into "LINE", "ARC" and "CIRCLE"
  // elements appended to target's element in the order they are made, which is the order of the
  // points along the curve; answers their number (0 without node; 0, target unchanged, when memory
  // runs out).
  int32_t convertToShapes(double tolerance, const metaObjectVirtualDataBaseC& target) const;

  int32_t getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const override;
  int32_t transf(const matrixC3x3<double>& matrix) const override;
  // Every child read as a point, whatever the step.
  int32_t getPoints(shapePointsT& points, double step) const override;
  int32_t scale(double factor) const override;
  // convertToShapes(tolerance, target); the step is not used.
  int32_t collectInto(double step, double tolerance, const metaObjectVirtualDataBaseC& target) const override;
};

// Codes of a classified point run, one per point.
enum curveCodeE : int32_t {
  curveLine = 0,    // the segment from this point to the next is a line
  curveArc = 1,     // on this point and the next: an arc through it, the next and the one after
  curveCircle = 2,  // on this point and the next: a full circle through those three points
};

// False when p0, p1, p2 are collinear (unit directions p0→p1, p0→p2 with a dot product above
// 0.99999999) or have no circle; else whether p3 lies on their circle within tolerance.
bool pointsOnOneCircle(const vectorC2d<double>& p0, const vectorC2d<double>& p1, const vectorC2d<double>& p2,
                       const vectorC2d<double>& p3, double tolerance);

// Classifies the run into codes (emptied first) and thins points in place: merged line points and
// the inner points of arcs are removed, an arc keeps its first point, the point after it and its
// last point. A run that closes on an arc's first point becomes a full circle and ends the
// classification. Linear in the number of points. When memory runs out codes is left empty.
void classifyCurvePoints(shapePointsT& points, pageMemC<int32_t>& codes, double tolerance);
