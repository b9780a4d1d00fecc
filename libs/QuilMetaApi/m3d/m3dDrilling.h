// Drilling features ("DRILLING") and their history ("HISTORY": the sketch and the body feature
// that form the hole). The expansion of feature patterns is m3dPatternExpansion.h.
//
// A drilling states its hole by a start point, a unit direction (the far end of the hole is start
// + direction x depth), a second unit vector (the orientation), the depth and diameter, and a
// counterbore and a countersink at each end. Getters find their element and create it, empty,
// when it is missing; a double or integer getter then answers 0 with state 0. hasHistory creates
// nothing.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"

class m3dAnnotationSetThreadC;
class m3dFeatDrillingHistoryC;

// The three point elements of a drilling.
class mDrillingStartPointC : public metaViewT<mDrillingStartPointC, metaObjPoint3dC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "STARTPOINT";
  using metaViewT::metaViewT;
};

class mDrillingDirectionC : public metaViewT<mDrillingDirectionC, metaObjPoint3dC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "DIRECTION";
  using metaViewT::metaViewT;
};

class mDrillingOrientationC : public metaViewT<mDrillingOrientationC, metaObjPoint3dC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "ORIENTATION";
  using metaViewT::metaViewT;
};

class m3dFeatDrillingC : public metaViewT<m3dFeatDrillingC, m3dFeatGenC> {
 public:
  static constexpr const char* classKey = "DRILLING";
  using metaViewT::metaViewT;

  // "DIAMETER", "DEPTH" and the counterbore and countersink at the start and at the end, in the
  // document's unit; the two countersink angles in degrees.
  double getDiameter(attrStateE& state = ATTRVALUEREF) const;
  void setDiameter(double value) const;
  double getDepth(attrStateE& state = ATTRVALUEREF) const;
  void setDepth(double value) const;
  double getCounterboreDiameter(attrStateE& state = ATTRVALUEREF) const;
  void setCounterboreDiameter(double value) const;
  double getCounterboreDepth(attrStateE& state = ATTRVALUEREF) const;
  void setCounterboreDepth(double value) const;
  double getCountersinkDepth(attrStateE& state = ATTRVALUEREF) const;
  void setCountersinkDepth(double value) const;
  double getCountersinkAngle(attrStateE& state = ATTRVALUEREF) const;
  void setCountersinkAngle(double value) const;
  double getEndCounterboreDiameter(attrStateE& state = ATTRVALUEREF) const;
  void setEndCounterboreDiameter(double value) const;
  double getEndCounterboreDepth(attrStateE& state = ATTRVALUEREF) const;
  void setEndCounterboreDepth(double value) const;
  double getEndCountersinkDepth(attrStateE& state = ATTRVALUEREF) const;
  void setEndCountersinkDepth(double value) const;
  double getEndCountersinkAngle(attrStateE& state = ATTRVALUEREF) const;
  void setEndCountersinkAngle(double value) const;
  // "CONIC" (1 for a hole that runs as a cone), "CONEANGLE" (its full cone angle) and
  // "SINKANGLE" (the full angle of the drill tip), angles in degrees; written by hole recognition.
  void setConic(int32_t value) const;
  void setConeAngle(double value) const;
  void setSinkAngle(double value) const;
  int32_t getConic(attrStateE& state = ATTRVALUEREF) const;
  double getSinkAngle(attrStateE& state = ATTRVALUEREF) const;
  double getConeAngle(attrStateE& state = ATTRVALUEREF) const;
  // "CONIC" and "SINKANGLE" read with a found flag (false, and 0, when the key is missing or holds
  // no number); like every reader they add the missing element.
  int32_t isConic(bool& found) const;
  double getSinkAngle(bool& found) const;
  // "INVERTED": 1 after an odd number of invert calls on a drilling that started at 0.
  int32_t getInverted(attrStateE& state = ATTRVALUEREF) const;
  void setInverted(int32_t value) const;

  // "STARTPOINT", "DIRECTION" and "ORIENTATION": the three values, (0, 0, 0) unless the list
  // holds exactly three; the setters write exactly three.
  mDrillingStartPointC getStartPointObj() const;
  mDrillingDirectionC getDirectionObj() const;
  mDrillingOrientationC getOrientationObj() const;
  vectorC3d<double> getStartPoint() const;
  void setStartPoint(const vectorC3d<double>& point) const;
  vectorC3d<double> getDirection() const;
  void setDirection(const vectorC3d<double>& direction) const;
  vectorC3d<double> getOrientation() const;
  void setOrientation(const vectorC3d<double>& orientation) const;

  // "HISTORY", created when missing; hasHistory creates nothing.
  m3dFeatDrillingHistoryC getHistory() const;
  bool hasHistory() const;

  // The one thread annotation set among the history's "CUT" and "BASE" items: the set when exactly
  // one annotation is found over all of them, else (none, several, no history) a view without
  // node.
  m3dAnnotationSetThreadC buildThreadAnnotationSet() const;
  // Turns the drilling end for end: the start moves to the far end, both vectors are negated,
  // "INVERTED" toggles and every start value changes place with its end value. Twice restores
  // every value.
  void invert() const;

  // The feature's scale (annotations), then the lengths (depth, diameter, start point, the
  // counterbore and countersink lengths) times factor, a missing one written as 0; the angles, the
  // two vectors and "INVERTED" stay. Then the history's scale. Answers 1.
  int32_t scale(double factor) const override;
  // The feature's transform (annotations); the start point mapped as a point; both vectors turned
  // by the 3x3 block of matrix and brought to length 1 (a vector that is or becomes zero is
  // written as zero); the lengths and the start point times the matrix's element [3][3]; then the
  // history's transform. Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
  // Replaces the drilling by copies of its history's sketch and body feature, inserted where it
  // stood (sketch, body): a pattern that repeated the drilling repeats the body from then on, and
  // the detail levels that left the drilling out leave out body and sketch. A history that does
  // not hold a "SKETCH" and a body ("BASE" or "CUT") as items 0 and 1 cannot be built: the drilling
  // is removed with nothing in its place and the removal is logged. A drilling in no list is left
  // as it is. Answers 1, so a walk over the list goes on; 0, with the drilling, the pattern and
  // the detail levels as they were, when memory runs out.
  int32_t resolve() const override;
  // The records of the history's features; answers the list's count.
  int32_t collectDrillings(drillingRecordList& records) const override;
};

class m3dFeatDrillingHistoryC : public metaViewT<m3dFeatDrillingHistoryC, m3dFeatureBaseCollectionC> {
 public:
  static constexpr const char* classKey = "HISTORY";
  using metaViewT::metaViewT;
};
