// Keyed lists of points: the "POINT" entries of a 2D list (a line, an arc or an interpolated curve
// is itself such a list) and the "POINT3D" entries of a 3D list ("POINTS3D").
//
// getPoints, transf and scale look at the children as points: the 2D forms at every child,
// whatever its name; the 3D getPoints only at "POINT3D" children, while the 3D transf and scale
// rewrite every child. So a child that does not hold the right number of values reads as the zero
// point and is rewritten by transf as the transformed zero point.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/matrixC3x3.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/pageMem.h"

class metaObjListPoint2dContainerC : public metaObjKeyContainerTemplateC<mObjPoint2dC> {
 public:
  using metaObjKeyContainerTemplateC::metaObjKeyContainerTemplateC;
  metaObjListPoint2dContainerC() = default;

  // The index-th "POINT" entry, appending empty "POINT" elements until it exists (a view without
  // node for a negative index).
  mObjPoint2dC getPointObj(int32_t index) const;
  // Adds an entry holding point.
  void addPoint(const vectorC2d<double>& point) const;
  // Every child read as a 2D point, in order; the caller owns the array. Empty when memory runs
  // out.
  pageMemC<vectorC2d<double>> getPoints() const;
  // Every child rewritten as (x, y, 1)·matrix.
  void transf(const matrixC3x3<double>& matrix) const;
  // Every child's values times factor.
  void scale(double factor) const;
};

class metaObjListPoint3dContainerC : public metaObjKeyContainerTemplateC<mObjPoint3dC> {
 public:
  using metaObjKeyContainerTemplateC::metaObjKeyContainerTemplateC;
  metaObjListPoint3dContainerC() = default;

  // The "POINT3D" children read as 3D points, in order; the caller owns the array. Empty when
  // memory runs out.
  pageMemC<vectorC3d<double>> getPoints() const;
  // Appends one new "POINT3D" entry per point after the existing children; nothing without node,
  // for no points or (array form) a null array or a count of 0 or less, and (array form) when
  // memory runs out. Answers this list.
  const metaObjListPoint3dContainerC& setPoints(const pageMemC<vectorC3d<double>>& points) const;
  const metaObjListPoint3dContainerC& setPoints(const vectorC3d<double>* points, int32_t count) const;
  // Every child rewritten as (x, y, z, 1)·matrix.
  void transf(const matrixC4x4<double>& matrix) const;
  // Every child's values times factor.
  void scale(double factor) const;
};

// The point list element "POINTS3D".
class mObjPoints3dC : public metaObjListPoint3dContainerC {
 public:
  using metaObjListPoint3dContainerC::metaObjListPoint3dContainerC;
  mObjPoints3dC() = default;
  static mzComStringC getClassKey() { return mzComStringC("POINTS3D"); }
};
