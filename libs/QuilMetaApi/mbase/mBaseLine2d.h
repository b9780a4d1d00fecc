// mBaseLine2dC: the line shape "LINE": its first "POINT" entry is the start, the second the end.
// Reading a point of an incomplete line appends the missing entries.
#pragma once

#include "QuilMetaApi/mbase/mBaseShape2d.h"
#include "QuilMetaApi/metaObjPointList.h"
#include "QuilMetaApi/metaView.h"

class mBaseLine2dC : public metaViewT<mBaseLine2dC, mBaseShape2dC, metaObjListPoint2dContainerC> {
 public:
  static constexpr const char* classKey = "LINE";
  using metaViewT::metaViewT;

  // A view on a new, unattached "LINE" element, owning it when owns is 1.
  static mBaseLine2dC create(int32_t owns);

  // The coordinates of the first and second entry; (0, 0) when one does not hold two numbers.
  vectorC2d<double> getFirstPoint() const;
  vectorC2d<double> getSecondPoint() const;
  mObjPoint2dC getStartPointObj() const { return getPointObj(0); }
  mObjPoint2dC getEndPointObj() const { return getPointObj(1); }

  // |second - first|.
  double getLength() const override;
  int32_t getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const override;
  int32_t transf(const matrixC3x3<double>& matrix) const override;
  // [first, second], whatever the step; 2.
  int32_t getPoints(shapePointsT& points, double step) const override;
  int32_t scale(double factor) const override;
  int32_t getEndPoints(vectorC2d<double>& start, vectorC2d<double>& end) const override;
  int32_t setEndPoints(const vectorC2d<double>& start, const vectorC2d<double>& end) const override;
  // Swaps the two points.
  int32_t reverse() const override;
};
