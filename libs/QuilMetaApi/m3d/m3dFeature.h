// The generic feature view m3dFeatGenC of the items of a part's feature list ("ITEMS"), and the
// numbers of a feature ("PARAM"). The kinds of feature have headers of their own: bodies
// (m3dFeatBody.h), sweeps (m3dFeatSweep.h), foreign features (m3dFeatForeign.h), planes, sketches,
// patterns and drillings; the lists of features are m3dFeatureCollection.h.
//
// The four feature operations of m3dFeatGenC (collectDrillings, getBooleanType, resolve,
// collectReferences) hand the call to the prototype registered for the node's element name in
// the feature registry (metaRegistry3dFeatures) and answer their default without one (0, 2, 1,
// 1). Dispatch re-points a shared prototype: one thread at a time.
//
// Getters reach their element through getSafeAttr: reading an absent value adds the element,
// empty, to the tree (the has... members create nothing).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/m3d/m3dSketchAnalysis.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class drillingRecordList;
class m3dAnnotationSetsC;
class m3dAnnotationSetThreadC;
class m3dCosSketchC;
class m3dFeatBodyC;
class m3dFeatForeignDataC;
class m3dFeatForeignInfoC;
class m3dFeatMirrorBaseFeatsC;
class m3dFeatParamFieldC;
class m3dFeatPatternC;
class m3dFeatSweepSketchListC;
class m3dPartItemsC;
class m3dSketchC;

// Names collected from features (references to other items); the list belongs to the caller.
using m3dNameListT = pageMemC<mzComStringC, 8>;

// The geometric base is virtual: a view that is a feature and a sketch at once (m3dSketchC) is
// one m3dGeomOpBaseC, so the geometric registry can hand it out as one. metaViewT derives
// non-virtually, so the constructors are written out here.
class m3dFeatGenC : public virtual m3dGeomOpBaseC {
 public:
  m3dFeatGenC() = default;
  m3dFeatGenC(metaTreePtrT node, bool owns) : m3dGeomOpBaseC(node, owns) { setNodeIfEmpty(node, owns); }
  m3dFeatGenC(const metaObjectVirtualDataBaseC& other, int32_t ownership) : m3dGeomOpBaseC(other, ownership) {
    attachFrom(other, ownership);
  }

  // Slots 0 and 1: handed to the feature's own "ANNOTATIONSETS" when it has one (its result is
  // answered), else 1; the feature's own values stay.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
  // Slots 2 to 5, in this order. Appends the drilling records of the feature; answers 0 by default.
  virtual int32_t collectDrillings(drillingRecordList& records) const;
  // 0 an added body, 1 a removed one, 2 neither (the default).
  virtual int32_t getBooleanType() const;
  // Rewrites the feature into items the CAD builders build; 0 stops the caller's walk, default 1.
  virtual int32_t resolve() const;
  // Appends the names of the items this feature refers to; default 1, 0 when memory ran out.
  virtual int32_t collectReferences(m3dNameListT& names) const;

  // "TYP", the kind of a body (a key token); empty and state 0 when missing.
  mzComStringC getType(attrStateE& state = ATTRVALUEREF) const;
  // "TYP" is "ROTATE" / "EXTRUDE".
  bool isRotate() const;
  bool isExtrude() const;
  // "USED", the name of the sketch item the feature is built from. hasUsed creates nothing.
  mzComStringC getUsed(attrStateE& state = ATTRVALUEREF) const;
  void setUsed(const mzComStringC& name) const;
  bool hasUsed() const;
  // "PARAM", the extent of a body, and its parts (see m3dFeatParamFieldC). getParamValue views the
  // first item of the list (a view without node when the list is empty).
  m3dFeatParamFieldC getParamField() const;
  metaObjDoubleNodeC getParamValue() const;
  // The name the CAD builders use for getParamValue (the depth of an extrusion, the angle of a
  // revolution; its node is the key part expressions refer to).
  metaObjDoubleNodeC getFirstParam() const { return getParamValue(); }
  void setParamValue(double value) const;
  int32_t getParamAxisKind() const;
  void setParamKind(int32_t kind) const;
  // "EXTDFTANGLE", the draft angle of an extrusion in degrees; 0 means none.
  double getExtrudeDraftAngle(attrStateE& state = ATTRVALUEREF) const;
  // "ANNOTATIONSETS" of the feature, created when missing; hasAnnotationSets creates nothing.
  m3dAnnotationSetsC getAnnotationSets() const;
  bool hasAnnotationSets() const;
  // "ANNOTATIONSETTHREAD" of the feature's own "ANNOTATIONSETS" (created there when missing); a
  // view without node, and nothing created, when the feature has no "ANNOTATIONSETS".
  m3dAnnotationSetThreadC getThreadAnnotationSet() const;
  // "SWEEPSKLIST": the section sketches of a sweep, in order.
  m3dFeatSweepSketchListC getSweepSketchList() const;
  // "FEATINFO" and "FEATDATA" of a foreign feature, created when missing; getSize is "SIZE" of
  // "FEATDATA".
  m3dFeatForeignInfoC getInfo() const;
  m3dFeatForeignDataC getData() const;
  int32_t getSize(attrStateE& state = ATTRVALUEREF) const;
  // "MIRRORPLANENAME" and "FPBASEFEATS" of a mirror feature.
  mzComStringC getMirrorPlaneName(attrStateE& state = ATTRVALUEREF) const;
  m3dFeatMirrorBaseFeatsC getMirrorBaseFeats() const;

  metaTreePtrT getNodeHandle() const { return getThis(); }
  // The feature list the item stands in (its parent); a view without node for a view without node.
  m3dPartItemsC getPartItems() const;
  // The item of the feature's list (or of items) named by "USED", as a sketch view; a view without
  // node when none is.
  m3dSketchC getUsedSketch() const;
  m3dSketchC getUsedSketch(const m3dPartItemsC& items) const;
  // getUsedSketch under the names the CAD builders use (the sketch a body is built on).
  m3dSketchC getSketch() const;
  m3dSketchC getRefSketch() const;
  // The one body of the feature's "ITEMS" list that refers to this feature's "NAME"; a view
  // without node when none or several refer to it, or the feature stands in no "ITEMS" list.
  m3dFeatBodyC getReferencingBody() const;
  // profiles emptied, then, when the feature's list belongs to a "PART" and the feature's "USED"
  // names a "SKETCH" there that has a cosmetic sketch ("<sketch>_COSMETIC" in the part's
  // "COSDRAW"), the profiles of that cosmetic sketch (evaluateCosmeticSketch).
  void evaluateUsedSketch(m3dSketchProfileListT& profiles) const;
  // Appends the profiles of a "COSSKETCH" as the installed sketch analysis evaluates it; nothing
  // without an analysis or for another node.
  void evaluateCosmeticSketch(const m3dCosSketchC& sketch, m3dSketchProfileListT& profiles) const;

  // The first "FEATPATTERN" of the feature's list whose base feature (findBaseFeature) has this
  // feature's "NAME"; a view without node when none has. findOwningPattern is the same lookup
  // under the name the drilling conversion uses, getPatternOf under the name the CAD builders use.
  m3dFeatPatternC findPatternOf() const;
  m3dFeatPatternC findOwningPattern() const;
  m3dFeatPatternC getPatternOf() const;

  // Rewrites a body to both sides of its sketch ("PARAM" kind 2) into one-sided items of its
  // "ITEMS" list. With a draft (an extrusion whose "EXTDFTANGLE" is present and not 0; a value that
  // is not a number counts as a draft): the sketch and the body are copied ("_CPY") right after
  // themselves, the body keeps kind 0, the copy on the sketch copy gets kind 1, each with the
  // value read, and the first pattern of the body (findPatternOf) is copied ("_CPY") to repeat
  // the body copy. Without a draft the sketch frame moves to the start of the body (an extrusion
  // by -value along its normal; a revolution turned by the angle about its centre line), the body
  // extends over twice the value from there (kind 0, a revolution kind 1), and the sketch is put
  // on a new "ABS_PLANE" item with that frame (sketch name + "_CPY") inserted before it.
  // False, with nothing inserted or rewritten, when the body is not to both sides, stands in no
  // "ITEMS" list, is neither an extrusion nor a revolution, its "USED" names no "SKETCH" item, or
  // (revolution) the sketch has no centre line of length above 0 in the part.
  // Left as the rewrite is designed: the no-draft case moves the sketch itself, so any other item
  // built on the same sketch moves with it, and two bodies on one sketch give two planes of the
  // same name.
  bool resolveSymmetricBody() const;
  // Replaces a mirror feature ("MIRROR": "MIRRORPLANENAME", "FPBASEFEATS") by reflected copies,
  // appended to its list with the suffix "_MIOP" and the list's item count: per base feature the
  // sketch it uses, the plane that sketch lies on (as an "ABS_PLANE"), and the body on the sketch
  // copy; then the mirror is removed from the tree (this view is left on a released node). The
  // mirror plane's normal (its "MAT" row 2) is normalised. 0, with the tree unchanged, when the
  // feature stands in no list, the plane is no "PLANE" item or its normal has length 0, or a base
  // feature, the "SKETCH" it uses or the plane that sketch names is missing; else 1.
  int32_t resolveMirror() const;

  // The prototype registered under name in the feature registry, or null.
  static m3dFeatGenC* findPrototype(const mzComStringC& name);
};

// "PARAM", the numbers of a feature (the extent of a body).
// A body's list is [value, reverse flag, both-sides flag]: the extrusion length or the revolution
// angle in degrees (for both sides the extent on each side), extended along the sketch normal
// (kind 0), against it (1) or to both sides (2).
class m3dFeatParamFieldC : public metaViewT<m3dFeatParamFieldC, metaObjListValContainerT<double>> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "PARAM";
  using metaViewT::metaViewT;

  // The three values; (0, 0, 0) unless the list holds exactly three.
  vectorC3d<double> getVector() const;
  // 2 when the both-sides flag is 1.0, else 1 when the reverse flag is 1.0, else 0.
  int32_t getAxisKind() const;
  // Writes (value, 0, 1) for kind 2, (value, 1, 0) for kind 1, (value, 0, 0) otherwise, the value
  // taken from getVector.
  void setKind(int32_t kind) const;
  // Writes (value, flags of getVector).
  void setValue(double value) const;
};
