// The ellipse shapes: "ELLIPSE" and the elliptic arc "ELLIPSEARC". Their "POINT" child is the
// centre, "RAD1" the major and "RAD2" the minor radius, "ANGLE" the direction of the major axis
// (degrees, counter-clockwise from the x axis). The arc's "ANGLE1" and "ANGLE2" are parameter
// angles t of centre + R(ANGLE)·(RAD1·cos t, RAD2·sin t), not polar angles.
#pragma once

#include "QuilMetaApi/mbase/mBaseShape2d.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"

// The members both ellipse kinds share; no element name of its own.
class mBaseEllipseCore2dC : public metaViewT<mBaseEllipseCore2dC, mBaseShape2dC> {
 public:
  using metaViewT::metaViewT;

  // Each getter creates its element when missing; 0.0 and state 0 when it holds no number.
  double getMajorRad(attrStateE& state) const;
  double getMinorRad(attrStateE& state) const;
  double getMajorAxisAngle(attrStateE& state) const;
  void setMajorRad(double value) const;
  void setMinorRad(double value) const;
  void setMajorAxisAngle(double value) const;

  mObjPoint2dC getMiddlePointObj() const;
  vectorC2d<double> getMiddlePoint() const;
  // The end points of the semi-axes: centre + R(ANGLE)·(RAD1, 0) and centre + R(ANGLE)·(0, RAD2).
  void getAxes(vectorC2d<double>& major, vectorC2d<double>& minor) const;
  // The same without the centre.
  void getAxisVectors(vectorC2d<double>& major, vectorC2d<double>& minor) const;
  // RAD1 / RAD2.
  double getRadRatio() const;
  // The point at parameter t (radians).
  vectorC2d<double> pointAt(double t) const;

  // Centre and both radii times factor; the angle stays.
  int32_t scale(double factor) const override;
};

class mBaseEllipse2dC : public metaViewT<mBaseEllipse2dC, mBaseEllipseCore2dC> {
 public:
  static constexpr const char* classKey = "ELLIPSE";
  using metaViewT::metaViewT;

  // Centre and axis direction transformed; the radii stay.
  int32_t transf(const matrixC3x3<double>& matrix) const override;
  // From t = 0, ending with the repeated first point.
  int32_t getPoints(shapePointsT& points, double step) const override;
};

class mBaseEllipseArc2dC : public metaViewT<mBaseEllipseArc2dC, mBaseEllipseCore2dC> {
 public:
  static constexpr const char* classKey = "ELLIPSEARC";
  using metaViewT::metaViewT;

  double getStartAngle(attrStateE& state) const;
  double getEndAngle(attrStateE& state) const;
  void setStartAngle(double value) const;
  void setEndAngle(double value) const;
  // ANGLE2 - ANGLE1 after adding 360 to ANGLE2 while it is below ANGLE1 (whole turns are added at
  // once, so angles any number of turns apart end).
  double getSegmentAngle() const;
  // The points at ANGLE1 and ANGLE2.
  void getStartEndPoints(vectorC2d<double>& start, vectorC2d<double>& end) const;

  // Centre, axis direction and both parameter angles transformed; the radii stay.
  int32_t transf(const matrixC3x3<double>& matrix) const override;
  // From ANGLE1 to ANGLE2 counter-clockwise; an arc no longer than one step gives its end alone.
  // Angles more than a turn apart give the arc between them within one turn.
  int32_t getPoints(shapePointsT& points, double step) const override;
};
