// Feature patterns ("FEATPATTERN": copies of a base feature at the points of a pattern sketch),
// their base feature record and sketch, the base feature records of mirrors, and the vector tests
// and the reflection matrix the pattern and mirror code works with.
//
// Child accessors find their element and create it, empty, when it is missing; hasRotCenterPoint
// of m3dSketchBaseC is the one test that creates nothing.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaObjPointList.h"
#include "QuilMetaApi/metaView.h"

class m3dFeatPatternBaseFeatC;
class m3dFeatPatternSketchC;
class patternExpansionSetC;

// a and b point the same or opposite ways: |1 - |a·b| / (|a| |b|)| <= 1e-10. False when either
// has length 0 (the quotient would be NaN).
bool isParallel3d(const vectorC3d<double>& a, const vectorC3d<double>& b);
// |a·b| < 1e-10, not normalised (so a zero vector is perpendicular to everything).
bool isPerpendicular3d(const vectorC3d<double>& a, const vectorC3d<double>& b);
// |(p - origin)·normal|, the normal used as it is.
double distancePointToPlane(const vectorC3d<double>& p, const vectorC3d<double>& origin,
                            const vectorC3d<double>& normal);
// p - ((p - origin)·normal)·normal: the foot of p on the plane for a unit normal.
vectorC3d<double> projectPointOnPlane(const vectorC3d<double>& p, const vectorC3d<double>& origin,
                                      const vectorC3d<double>& normal);
// Each coordinate whose magnitude is below tolerance (1e-8 in the second form) becomes 0.
vectorC2d<double> snapToZero2d(const vectorC2d<double>& point, double tolerance);
vectorC2d<double> snapToZero2d(const vectorC2d<double>& point);

// The reflection about the plane through point with the unit normal: rotation block I - 2·n·nᵀ,
// translation 2·(point·n)·n, fourth column (0, 0, 0, 1).
void setReflection(matrixC4x4<double>& matrix, const vectorC3d<double>& point,
                   const vectorC3d<double>& normal);

class m3dFeatPatternC : public metaViewT<m3dFeatPatternC, m3dFeatGenC> {
 public:
  static constexpr const char* classKey = "FEATPATTERN";
  using metaViewT::metaViewT;

  // "FPBASEFEAT" and "FPSKETCH".
  m3dFeatPatternBaseFeatC getBaseFeature() const;
  m3dFeatPatternSketchC getPatternSketch() const;
  // The item of the pattern's list named by the base feature record's "NAME"; a view without node
  // when there is none.
  m3dFeatBodyC findBaseFeature() const;
  // The item named by the base feature's "USED" in the same list; a view without node when the
  // base feature or that item is missing.
  m3dSketchC findBaseSketch() const;

  // The plane tests between the pattern sketch (normal nP, origin oP), the base feature's sketch
  // (nB, oB) and the base point P ("POINT3D" of the record), frames as their "MAT" rows 2 and 3:
  // |(P - oP)·nP| < 1e-8; |nB·nP| < 1e-10; isParallel3d(nB, nP); parallel and |(oB - oP)·nP| <
  // 1e-8. Each answers false when a normal it uses has length 0 (a missing base sketch has none).
  bool isBasePointInSketchPlane() const;
  // The name the CAD builders use for isBasePointInSketchPlane.
  bool isInSketchPlane() const { return isBasePointInSketchPlane(); }
  bool isBaseSketchPerpendicular() const;
  bool isBaseSketchParallel() const;
  bool isBaseSketchCoplanar() const;

  // The base feature record scaled, then the pattern sketch; answers 1.
  int32_t scale(double factor) const override;
  // The feature's transform (annotations), then the pattern sketch's, then the base feature
  // record's; answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
  // Appends the base feature's name ("" when no item has it); answers 1, 0 when memory ran out.
  int32_t collectReferences(m3dNameListT& names) const override;

  // Fills set (cleared first) with one copy of the base feature per pattern point: a drilling
  // moved to the point, or a body with a copy of its sketch (and of the sketch's cosmetic sketch,
  // found in part's "COSDRAW") placed at the point, turned about it for a circular pattern, and a
  // new plane per point when the base sketch is off the pattern sketch's plane (reference planes
  // are looked up in part's "ITEMS"). A base feature that is no item, or a body whose sketch is no
  // "SKETCH" item, gives no copies and a log entry naming the pattern. Answers 1.
  int32_t expand(const m3dPartC& part, patternExpansionSetC& set) const;
  // Replaces the pattern by its copies, inserted after it in the part's "ITEMS" (planes, sketches,
  // features), the cosmetic sketch copies appended to "COSDRAW" (created when missing), the detail
  // levels that left the pattern out leaving out its copies; then the pattern is removed. 1, or 0
  // with nothing changed when its list does not belong to a "PART".
  int32_t resolve() const override;
  // The records of every copy the expansion makes, in expansion order, from a detached list (the
  // model stays as it is); answers the list's count.
  int32_t collectDrillings(drillingRecordList& records) const override;
};

// The base feature of a pattern: its name and position.
class m3dFeatPatternBaseFeatC : public metaViewT<m3dFeatPatternBaseFeatC, m3dGeomOpBaseC> {
 public:
  static constexpr const char* classKey = "FPBASEFEAT";
  using metaViewT::metaViewT;

  using m3dGeomOpBaseC::getName;
  mzComStringC getName() const { return getName(ATTRVALUEREF); }
  // "POINT3D", the base feature's position in the part.
  mObjPoint3dC getPoint3d() const;
  void setPoint3d(const vectorC3d<double>& point) const;

  // "POINT3D" times factor; answers 1.
  int32_t scale(double factor) const override;
  // "POINT3D" mapped as a point; answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dFeatPatternSketchPointsC;
class m3dFeatPatternRotCenterPointC;

// The sketch whose points place the copies of a pattern.
class m3dFeatPatternSketchC : public metaViewT<m3dFeatPatternSketchC, m3dSketchBaseC> {
 public:
  static constexpr const char* classKey = "FPSKETCH";
  using metaViewT::metaViewT;

  // "FPSKETCHPOINTS", one point per further copy in the sketch plane, and "FPSKETCHROTCP", the
  // centre of a circular pattern.
  m3dFeatPatternSketchPointsC getSketchPoints() const;
  m3dFeatPatternRotCenterPointC getRotCenterPoint() const;

  // The sketch scale, then the points times factor and, when present, the rotation centre; answers
  // 1.
  int32_t scale(double factor) const override;
  // The sketch transform: the points stay, since they lie in the plane that moves. When the
  // transform mirrors the frame (whose y axis the sketch transform then negates), the points and
  // the rotation centre are mirrored in v, so that the copies keep their places in the part.
  // Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dFeatPatternSketchPointsC
    : public metaViewT<m3dFeatPatternSketchPointsC, metaObjListPoint2dContainerC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "FPSKETCHPOINTS";
  using metaViewT::metaViewT;
};

// The centre of a circular pattern, in the sketch plane.
class m3dFeatPatternRotCenterPointC : public metaViewT<m3dFeatPatternRotCenterPointC, metaObjPoint2dC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "FPSKETCHROTCP";
  using metaViewT::metaViewT;
};

// One base feature of a mirror: the "NAME" of a feature item of the part.
class m3dFeatMirrorBaseFeatC : public metaViewT<m3dFeatMirrorBaseFeatC, m3dBaseObjC> {
 public:
  static constexpr const char* classKey = "FPBASEFEAT";
  using metaViewT::metaViewT;

  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
};

// "FPBASEFEATS", the features a mirror reflects.
class m3dFeatMirrorBaseFeatsC
    : public metaViewT<m3dFeatMirrorBaseFeatsC, metaObjKeyContainerTemplateC<m3dFeatMirrorBaseFeatC>> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "FPBASEFEATS";
  using metaViewT::metaViewT;

  // The "FPBASEFEAT" children: their number and the index-th (a view without node past the end).
  int32_t getBaseFeatCount() const { return countItems(); }
  m3dFeatMirrorBaseFeatC getBaseFeat(int32_t index) const { return getItem(index); }
};
