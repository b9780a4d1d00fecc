// The feature items of a part's feature list ("ITEMS"): the generic feature view m3dFeatGenC,
// the body features (extrusions and revolutions, added "BASE" or removed "CUT"), sweeps, foreign
// features and the feature collections.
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
#include "QuilMetaApi/metaObjBinData.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaObjValue.h"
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
class m3dPartC;
class m3dPartItemsC;
class m3dShapeBaseC;
class m3dSketchC;

// Names collected from features (references to other items); the list belongs to the caller.
using m3dNameListT = pageMemC<mzComStringC, 8>;

// The geometric base is virtual: a view that is a feature and a sketch at once (m3dSketchC) is
// one m3dGeomOpBaseC, so the geometric registry can hand it out as one.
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
  // under the name the drilling conversion uses.
  m3dFeatPatternC findPatternOf() const;
  m3dFeatPatternC findOwningPattern() const;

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

// A body feature: a "BASE" or "CUT" item.
class m3dFeatBodyC : public m3dFeatGenC {
 public:
  using m3dFeatGenC::m3dFeatGenC;
  m3dFeatBodyC() = default;

  // The feature's scale (annotations), then, for an extrusion, the "PARAM" value times factor with
  // its flags kept (a revolution's angle stays); answers 1.
  int32_t scale(double factor) const override;
  // Appends "USED" (created empty when missing, so an empty name may be appended); answers 1, 0
  // when memory ran out.
  int32_t collectReferences(m3dNameListT& names) const override;
  // A revolution's one record (getDrillingAxis), an extrusion's circle records
  // (collectCircleDrillings); answers the list's count.
  int32_t collectDrillings(drillingRecordList& records) const override;
};

// A body whose "TYP" is "EXTRUDE".
class m3dFeatExtrudeC : public m3dFeatBodyC {
 public:
  using m3dFeatBodyC::m3dFeatBodyC;
  m3dFeatExtrudeC() = default;

  // One record per loop of the "USED" sketch that is one "CIRCLE" (of a "CUT" with several loops,
  // loop 0, the outline, does not count): the centre in the part, the other end the "PARAM" value
  // along the sketch normal (against it for kind 1, both ways for kind 2), twice the radius.
  // Answers the list's count.
  int32_t collectCircleDrillings(drillingRecordList& records) const;
};

// A body whose "TYP" is "ROTATE".
class m3dFeatRotateC : public m3dFeatBodyC {
 public:
  using m3dFeatBodyC::m3dFeatBodyC;
  m3dFeatRotateC() = default;

  // The cylinder the "USED" sketch sweeps about its centre line: the ends of the loops' extent
  // projected on the line, in the part, and twice the farthest corner's distance from it. False
  // for no "SKETCH", no centre line or one of length 0, no loop extent, and a ball (one loop of two
  // shapes whose arc has its ends and centre within 1e-6 of the line).
  bool getDrillingAxis(vectorC3d<double>& start, vectorC3d<double>& end, double& diameter) const;
};

// An added body.
class m3dFeatBaseC : public m3dFeatBodyC {
 public:
  using m3dFeatBodyC::m3dFeatBodyC;
  m3dFeatBaseC() = default;
  static mzComStringC getClassKey() { return mzComStringC("BASE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  int32_t getBooleanType() const override { return 0; }
};

// A removed body.
class m3dFeatCutC : public m3dFeatBodyC {
 public:
  using m3dFeatBodyC::m3dFeatBodyC;
  m3dFeatCutC() = default;
  static mzComStringC getClassKey() { return mzComStringC("CUT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  int32_t getBooleanType() const override { return 1; }
};

// A "BASE" item with "TYP" "EXTRUDE". Each branch keeps its own feature operations, so callers
// name the branch: as m3dFeatExtrudeC the body operations (getBooleanType dispatched through
// the feature registry), as m3dFeatBaseC those of an added body. The one geometric base
// answers through the first branch.
class m3dFeatBaseExtrudeC : public m3dFeatExtrudeC, public m3dFeatBaseC {
 public:
  m3dFeatBaseExtrudeC() = default;
  m3dFeatBaseExtrudeC(metaTreePtrT node, bool owns)
      : m3dFeatExtrudeC(node, owns), m3dFeatBaseC(node, false) {}
  m3dFeatBaseExtrudeC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dFeatExtrudeC(other, ownership), m3dFeatBaseC(other, ownership) {}

  int32_t scale(double factor) const override { return m3dFeatExtrudeC::scale(factor); }
  int32_t transform(const matrixC4x4<double>& matrix) const override {
    return m3dFeatExtrudeC::transform(matrix);
  }
};

// A "BASE" item with "TYP" "ROTATE". Each branch keeps its own feature operations, so callers
// name the branch: as m3dFeatRotateC the body operations (getBooleanType dispatched through
// the feature registry), as m3dFeatBaseC those of an added body. The one geometric base
// answers through the first branch.
class m3dFeatBaseRotateC : public m3dFeatRotateC, public m3dFeatBaseC {
 public:
  m3dFeatBaseRotateC() = default;
  m3dFeatBaseRotateC(metaTreePtrT node, bool owns) : m3dFeatRotateC(node, owns), m3dFeatBaseC(node, false) {}
  m3dFeatBaseRotateC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dFeatRotateC(other, ownership), m3dFeatBaseC(other, ownership) {}

  int32_t scale(double factor) const override { return m3dFeatRotateC::scale(factor); }
  int32_t transform(const matrixC4x4<double>& matrix) const override {
    return m3dFeatRotateC::transform(matrix);
  }
};

class m3dFeatSweepC : public m3dFeatGenC {
 public:
  using m3dFeatGenC::m3dFeatGenC;
  m3dFeatSweepC() = default;
  static mzComStringC getClassKey() { return mzComStringC("SWEEP"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }

  // A sweep over n > 2 sections s0 … s(n-1) becomes n - 1 sweeps over (s0, s1), (s1, s2), …, in
  // this order in the list: this one keeps the first pair, the copies (every other element kept,
  // "NAME" included) follow it. False, nothing changed, for two sections or fewer and when memory
  // runs out before the first pair; when it runs out later, the split ends there.
  bool resolveSweep() const;
};

// A feature the CAD system wrote in its own form, kept as the bytes of its file ("FEATDATA") with
// the file's format and name ("FEATINFO").
class m3dFeatForeignC : public m3dFeatGenC {
 public:
  using m3dFeatGenC::m3dFeatGenC;
  m3dFeatForeignC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FOEFEAT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }

  // Writes the "SIZE" bytes of "FEATDATA" to a new file of that name (binary). False, with no
  // file made, when "SIZE" is 0 or negative, "DATA" is too short to hold "SIZE" bytes or decodes
  // to fewer; false too when the file cannot be opened or not every byte was written.
  [[nodiscard]] bool saveForeignData(const mzComStringC& fileName) const;
  // Reads the whole file at path into a new "FEATDATA" and writes "FMTNAME", "FMTVERSION" and
  // "FILENAME" (the path after its last "/", else after its last "\\", else the whole path) into
  // "FEATINFO". False, with both elements as they were, when the file cannot be opened, its length
  // cannot be taken or exceeds kMaxForeignBytes, or it cannot be read whole.
  [[nodiscard]] bool loadForeignData(const mzComStringC& formatName, const mzComStringC& formatVersion,
                                     const mzComStringC& path) const;
  static constexpr int64_t kMaxForeignBytes = INT32_MAX;
};

// The names of the sketches a sweep runs along.
class m3dFeatSweepSketchListC : public metaObjListStrContainerC {
 public:
  using metaObjListStrContainerC::metaObjListStrContainerC;
  m3dFeatSweepSketchListC() = default;
  static mzComStringC getClassKey() { return mzComStringC("SWEEPSKLIST"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// The format and file name of a foreign feature's data; the strings are created when missing.
class m3dFeatForeignInfoC : public m3dBaseObjC {
 public:
  using m3dBaseObjC::m3dBaseObjC;
  m3dFeatForeignInfoC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FEATINFO"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }

  // "FMTNAME", "FMTVERSION" and "FILENAME" (the file name without folder).
  mzComStringC getFormatName(attrStateE& state = ATTRVALUEREF) const;
  void setFormatName(const mzComStringC& name) const;
  mzComStringC getFormatVersion(attrStateE& state = ATTRVALUEREF) const;
  void setFormatVersion(const mzComStringC& version) const;
  mzComStringC getFileName(attrStateE& state = ATTRVALUEREF) const;
  void setFileName(const mzComStringC& name) const;
  // "FILENAME" for callers that join it to a folder: the name comes from the catalog, so one that
  // is empty or holds "/", "\\", "..", ":" or a NUL character answers "" with state 0.
  mzComStringC getCheckedFileName(attrStateE& state = ATTRVALUEREF) const;
};

class m3dFeatForeignDataC : public metaObjBinDataC, public m3dBaseObjC {
 public:
  m3dFeatForeignDataC() = default;
  m3dFeatForeignDataC(metaTreePtrT node, bool owns) : metaObjBinDataC(node, owns), m3dBaseObjC(node, owns) {}
  m3dFeatForeignDataC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjBinDataC(other, ownership), m3dBaseObjC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("FEATDATA"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// "PARAM", the numbers of a feature (the extent of a body).
// A body's list is [value, reverse flag, both-sides flag]: the extrusion length or the revolution
// angle in degrees (for both sides the extent on each side), extended along the sketch normal
// (kind 0), against it (1) or to both sides (2).
class m3dFeatParamFieldC : public metaObjListValContainerT<double> {
 public:
  using metaObjListValContainerT<double>::metaObjListValContainerT;
  m3dFeatParamFieldC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARAM"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }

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

// A list whose children are feature items, in document order.
//
// Lookups by name and by reference (findFeatureByName, findReferencingNames) answer from an index
// of the list that is built at the first lookup and kept per thread while the store's change
// stamp stays, so a walk that asks once per item costs one pass over the list, not one per item.
// The index reads "NAME" without creating it: an item without a string "NAME" counts as named ""
// and keeps its node as it is.
class m3dFeatureBaseCollectionC : public metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>,
                                  public m3dGeomOpBaseC {
 public:
  m3dFeatureBaseCollectionC() = default;
  m3dFeatureBaseCollectionC(metaTreePtrT node, bool owns)
      : metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>(node, owns), m3dGeomOpBaseC(node, owns) {}
  m3dFeatureBaseCollectionC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>(other, ownership),
        m3dGeomOpBaseC(other, ownership) {}

  using metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>::appendItem;

  // The dispatched scale / transform of every child (m3dGeomOpBaseC); answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;

  // A borrowing view of the index-th child (0-based); a view without node past the end.
  m3dFeatGenC getFeature(int32_t index) const;
  // The first child of that element name; a view without node when there is none.
  m3dFeatGenC findChild(const mzComStringC& key) const;
  // The first child whose "NAME" equals name exactly; a view without node when none does.
  m3dFeatGenC findFeatureByName(const mzComStringC& name) const;
  // Links node into the list directly before `before` when given, else directly after `after`
  // when given, else as the last child; a view on it.
  m3dFeatGenC insertFeature(metaTreePtrT node, metaTreePtrT before, metaTreePtrT after) const;
  // A new empty child element of that class key, appended; a view on it.
  m3dFeatGenC appendItem(const mzComStringC& key) const;
  // The part that holds the list (its parent node).
  m3dPartC getParentPart() const;
  // Walks the list from the last item to the first and resolves every item whose class key is in
  // classKeys (mode 0) or is not (mode 1); any other mode resolves nothing. After a resolve that
  // changed the list the walk goes on behind the item, so inserted items and a replacement are
  // met; an item whose resolve left the count and the node at its place as they were is passed.
  // Answers 0 at the first resolve that answers 0 (what was resolved before stays), else 1.
  int32_t resolveByClass(int32_t mode, const m3dNameListT& classKeys) const;
  // For every child in order, the child's "NAME" once for each of its references
  // (collectReferences, dispatched) equal to name. Empty when memory runs out.
  m3dNameListT findReferencingNames(const mzComStringC& name) const;
  // The drilling records of every child in order (collectDrillings, dispatched) appended; answers
  // the list's count.
  int32_t collectDrillings(drillingRecordList& records) const;
};

// The feature list of a part.
class m3dPartItemsC : public m3dFeatureBaseCollectionC {
 public:
  using m3dFeatureBaseCollectionC::m3dFeatureBaseCollectionC;
  m3dPartItemsC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ITEMS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }

  // The shortest shape over the loops of every "SKETCH" item (the first of equal ones), with
  // shortest pointed at it: 0 for a list without items, 1e8 (shortest as it was) when no shape
  // is shorter.
  double getShortestSketchShape(m3dShapeBaseC& shortest) const;
  // The loop simplification of every "SKETCH" item (m3dSketchBaseC::simplifyLoops); the sum of
  // the counts.
  int32_t simplifySketchLoops(double length) const;

  // resolveSymmetricBody of the items, in list order, that are "EXTRUDE" or "ROTATE" bodies and
  // selected by flags: 1 every such body, 2 extrusions with a draft, 4 every extrusion, 8 every
  // revolution. True when at least one was rewritten.
  bool resolveBodies(int32_t flags) const;
  // resolveSweep of every "SWEEP" item, from the last to the first; true when one was split.
  bool resolveSweeps() const;
  // The feature operation resolve of every "FEATPATTERN" item (dispatched through the feature
  // registry), from the last item to the first; results are ignored.
  void resolvePatterns() const;
  // A view that owns a new "ITEMS" node linked into no tree.
  static m3dPartItemsC createDetached();
};

class m3dPartConstructionItemsC : public m3dFeatureBaseCollectionC {
 public:
  using m3dFeatureBaseCollectionC::m3dFeatureBaseCollectionC;
  m3dPartConstructionItemsC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARTCONSTITEMS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
