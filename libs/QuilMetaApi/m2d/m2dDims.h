// Dimensions of a 2D document: "DIMS" holds the dimensions, one child each whatever its element
// name (the name says the kind of dimension; every one is handled by m2dDimBaseC), each with its
// own point "POINT" and its reference points under "DIMREFS"; "EXPLDIMS" holds the dimensions
// drawn out as plain shape elements in drawing order.
//
// Edits rewrite each point with exactly two numbers: a point that holds another number of values
// reads as (0, 0).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m2d/m2dBaseObj.h"
#include "QuilMetaApi/math/matrixC3x3.h"
#include "QuilMetaApi/mbase/mBaseShapes2d.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"

// "DIMREF": one reference point of a dimension.
class m2dDimRefC : public metaViewT<m2dDimRefC, m2dBaseObjC> {
 public:
  static constexpr const char* classKey = "DIMREF";
  using metaViewT::metaViewT;

  mObjPoint2dC getPoint() const;
  vectorC2d<double> getPointValue() const;
};

// "DIMREFS": counts and indexes the "DIMREF" children only.
class m2dDimRefsC : public metaViewT<m2dDimRefsC, metaObjKeyContainerTemplateC<m2dDimRefC>, m2dBaseObjC> {
 public:
  static constexpr const char* classKey = "DIMREFS";
  using metaViewT::metaViewT;
};

class m2dDimBaseC : public metaViewT<m2dDimBaseC, m2dBaseObjC> {
 public:
  using metaViewT::metaViewT;

  // Slot 0. The own point and every reference point become (x, y, 1)·matrix. Answers 1.
  virtual int32_t transf(const matrixC3x3<double>& matrix) const;
  // Slot 1. The own point and every reference point times factor. Answers 1.
  virtual int32_t scale(double factor) const;

  mObjPoint2dC getPoint() const;
  m2dDimRefsC getDimRefs() const;
};

// "DIMS": every child is a dimension.
class m2dDimsC : public metaViewT<m2dDimsC, m2dBaseObjC, metaObjListObjectCommonBaseTemplateC<m2dDimBaseC>> {
 public:
  static constexpr const char* classKey = "DIMS";
  using metaViewT::metaViewT;

  // scale / transf of every child, the number of children read again after each; answer 1.
  int32_t scaleDims(double factor) const;
  int32_t transfDims(const matrixC3x3<double>& matrix) const;
};

class m2dExplodedDimsC : public metaViewT<m2dExplodedDimsC, mBaseShapes2dC, m2dBaseObjC> {
 public:
  static constexpr const char* classKey = "EXPLDIMS";
  using metaViewT::metaViewT;
};
