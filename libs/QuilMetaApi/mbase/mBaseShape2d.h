// mBaseShape2dC: the common view of the planar shape elements (points, lines, arcs, circles,
// ellipses, elliptic arcs, interpolated curves and the shapes of the 2D and 3D classes built on
// them). Its nine virtual operations measure, transform, tessellate and convert a shape without
// the caller knowing its kind.
//
// The base version of each operation hands the call to the prototype registered for the node's
// element name in metaRegistry2dShapes: the prototype is pointed at the node for the call and
// back at its own node afterwards (also when the call throws). Without a prototype, or when the
// call arrives on the prototype itself, the base version answers its fallback (see each
// operation). A delegated call re-points a shared prototype, so shapes of one element name are
// handled by one thread at a time; nested calls on one thread are sound.
//
// Angles of shape elements are degrees; angular steps of tessellations are radians, 0 standing
// for 5 degrees. Transforms are (x, y, 1)·M (matrixC3x3).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/math/matrixC3x3.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

using shapePointsT = pageMemC<vectorC2d<double>>;

class mBaseShape2dC : public metaViewT<mBaseShape2dC, metaObjectC> {
 public:
  using metaViewT::metaViewT;

  // Fallback 0.0.
  virtual double getLength() const;
  // 1 when min and max were written. Fallback: the extent of getPoints with step 0; 0 and nothing
  // written when that gives no point.
  virtual int32_t getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const;
  // 1 done, 0 not. Fallback 0, nothing changed.
  virtual int32_t transf(const matrixC3x3<double>& matrix) const;
  // The shape's points into points (its content replaced); answers their number (0, points empty,
  // when memory runs out). Fallback 0, points untouched.
  virtual int32_t getPoints(shapePointsT& points, double step) const;
  // Answers 1. Fallback: nothing changed.
  virtual int32_t scale(double factor) const;
  // Appends lines, arcs and circles that replace this shape to target's element; answers their
  // number. Fallback: the points of getPoints(step) converted through a temporary interpolated
  // curve (mBaseIntCrv2dC::convertToShapes with tolerance).
  virtual int32_t collectInto(double step, double tolerance, const metaObjectVirtualDataBaseC& target) const;
  // Answers 1 with start and end written. Fallback: the first and the last point of getPoints
  // with step 0; 0 and nothing written when that gives no point.
  virtual int32_t getEndPoints(vectorC2d<double>& start, vectorC2d<double>& end) const;
  // 1 done, 0 not. Fallback 0, nothing changed.
  virtual int32_t setEndPoints(const vectorC2d<double>& start, const vectorC2d<double>& end) const;
  // 1 done, 0 not. Fallback 0, nothing changed.
  virtual int32_t reverse() const;

  // The prototype registered under name in the 2D shape registry, or null.
  static mBaseShape2dC* findPrototype(const mzComStringC& name);
};

// 1 and the minimum and maximum corner of points (folded from 1e10 and -1e10); 0 and nothing
// written for no points.
int32_t pointListExtent(const shapePointsT& points, vectorC2d<double>& min, vectorC2d<double>& max);
