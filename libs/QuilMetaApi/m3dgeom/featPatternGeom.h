// Recognition of circular and linear patterns in the positions of a pattern feature: the base
// feature's position (optionally) and the points of the pattern sketch, all in the 2D coordinates
// of the sketch plane; angles in degrees.
//
// A detector is built over one pattern, evaluated, then queried; the CAD builders read the result
// fields directly after evaluate, so they are plain public fields. The builders try the linear
// detector first and the circular one (tolerance 0.5 degrees) only when that fails. Detectors are
// values owned by the caller and used from one thread.
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/pageMem.h"

using patternPointListT = pageMemC<vec2dT, 8>;
using patternIndexListT = pageMemC<int32_t, 8>;

// Collects the positions of a pattern.
class featPatternGeomDetectionBaseC {
 public:
  // With includeBase set, the base feature's "POINT3D" (the zero point unless it holds three
  // numbers) mapped into the sketch plane by the inverted plane frame comes first; then every
  // point of "FPSKETCHPOINTS" in stored order, except those within 1e-6 in both coordinates of the
  // base position ((0, 0) without includeBase). Reading the pattern may add its empty elements.
  // No points when memory runs out.
  featPatternGeomDetectionBaseC(const m3dFeatPatternC& pattern, int32_t includeBase);
  virtual ~featPatternGeomDetectionBaseC() = default;

  // Puts the detector into its state before evaluate.
  virtual void reset() {}
  // 1 when the points form a pattern of the detector's kind, with the result fields filled.
  virtual int32_t evaluate() = 0;

  // Replaces the content of out with a copy of the points.
  void getPoints(patternPointListT& out) const { out = points; }
  // The first point (the base position with includeBase); (0, 0) for no points.
  vec2dT getFirstPoint() const { return points.isEmpty() ? vec2dT() : points[0]; }

  // The collected points, unchanged after construction.
  patternPointListT points;
  // Whether the first point is the base feature's position.
  int32_t includeBase = 0;
};

// Equal angular steps about one centre.
class featPatternGeomCircleC : public featPatternGeomDetectionBaseC {
 public:
  // tolerance: the smallest pitch accepted and the slack of a position on the pitch, in degrees.
  featPatternGeomCircleC(const m3dFeatPatternC& pattern, int32_t includeBase, double tolerance);

  // valid 0, radius -1, counterclockwise 1, pitch 0.
  void reset() override;
  // 1 when at least three points lie on one circle (centres of three-point circles within 1e-6)
  // and their angles share a pitch of at least the tolerance and above 0: centre, radius, pitch,
  // counterclockwise and valid filled. 0 and valid 0 otherwise.
  int32_t evaluate() override;
  // The common step of the angles about the centre seen from the first point, counter-clockwise
  // (counterclockwise 1) unless the clockwise step is larger by more than 1e-6; 0 when both are
  // below the tolerance (counterclockwise left as it was).
  double computeAngularPitch();
  // Fills indexes (emptied first) with every point's position on the pitch, sorted ascending; 1 on
  // success. 0 when not valid, without includeBase, or when a point lies off the pitch or memory
  // runs out (the indexes found so far stay, unsorted).
  int32_t detect(patternIndexListT& indexes) const;
  // 1 when the indexes are exactly 0, 1, 2, ...; with null, detect runs into a list of its own
  // first (0 when it fails).
  int32_t isOrdered(const patternIndexListT* indexes) const;
  // The last position detected plus one; 0 when detect finds nothing.
  int32_t getInstanceCount() const;
  vec2dT getCentre() const { return centre; }
  double getPitch() const { return valid ? pitch : 0; }
  int32_t isClockwise() const { return counterclockwise == 0 ? 1 : 0; }

  // Results, in this order.
  double tolerance = 0;
  double radius = -1;
  vec2dT centre;
  int32_t valid = 0;
  double pitch = 0;
  int32_t counterclockwise = 1;
};

// A grid spanned by two directions with equal steps along each, the base position at a corner.
class featPatternGeomLinearC : public featPatternGeomDetectionBaseC {
 public:
  featPatternGeomLinearC(const m3dFeatPatternC& pattern, int32_t includeBase);

  // valid 0, both spacings 1.
  void reset() override;
  // 1 when the points form a grid from the base position: directions, spacings and counts filled,
  // valid 1. 0 without includeBase and when a point lies behind the base, a spacing is below 1e-6
  // but not 0 or a count exceeds four times the number of further points; valid then stays, the
  // fields computed before the failing step are kept (a count too large for an int reads as the
  // int maximum).
  int32_t evaluate() override;
  // The step of the points along axis, their positions measured from the first point sliding
  // along slide; extent the farthest position (0 without further points). -1, extent as it was,
  // when a position is below -1e-6.
  double computeSpacing(const vec2dT& slide, const vec2dT& axis, double& extent) const;
  // Fills indexes (emptied first) with every point's grid index i + j·firstCount, sorted
  // ascending; 1. 0, indexes unchanged, when not valid; 0 when memory runs out (the indexes found
  // so far stay, unsorted).
  int32_t detectWithReference(patternIndexListT& indexes) const;
  // As for the circle, with detectWithReference.
  int32_t isOrdered(const patternIndexListT* indexes) const;

  // Results, in this order: unit directions, steps along them, validity, grid positions along
  // each.
  vec2dT firstDirection;
  vec2dT secondDirection;
  double firstSpacing = 1.0;
  double secondSpacing = 1.0;
  int32_t valid = 0;
  int32_t firstCount = 0;
  int32_t secondCount = 0;
};
