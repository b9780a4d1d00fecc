// Connection points of a figure: "CONNPOINTS2D" holds one "CONNPOINT2D" per point, each with a 3D
// position "POINT3D" and a 3D direction "VEC3D".
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m2d/m2dBaseObj.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"

class m2dConnPointC : public metaViewT<m2dConnPointC, m2dBaseObjC> {
 public:
  static constexpr const char* classKey = "CONNPOINT2D";
  using metaViewT::metaViewT;

  mObjPoint3dC getPoint3d() const;
  mObjVec3dC getDirection() const;
  // (0, 0, 0) unless "VEC3D" holds three numbers.
  vectorC3d<double> getDirectionValue() const;

  // The numbers of "POINT3D" times factor; the direction stays. Answers 1.
  int32_t scale(double factor) const;
  // The position mapped as a point; the direction mapped as a vector, by the matrix's axes alone,
  // so that it is turned and never moved. Both are written with three numbers. Answers 1.
  int32_t transf(const matrixC4x4<double>& matrix) const;
};

// Counts and indexes the "CONNPOINT2D" children only.
class m2dConnectionsC
    : public metaViewT<m2dConnectionsC, metaObjKeyContainerTemplateC<m2dConnPointC>, m2dBaseObjC> {
 public:
  static constexpr const char* classKey = "CONNPOINTS2D";
  using metaViewT::metaViewT;

  // scale / transf of every connection point, the number read again after each; answer 1.
  int32_t scale(double factor) const;
  int32_t transf(const matrixC4x4<double>& matrix) const;
};
