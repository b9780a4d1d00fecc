// The part view m3dPartC: a document whose blocks are its attributes and preferences, its feature
// list, construction items, connection points, annotation sets, cosmetic sketches, tool documents,
// detail levels and expressions; and the part's document operations.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class drillingRecordList;
class m3dAnnotationSetsC;
class m3dConnectionsC;
class m3dCosSketchC;
class m3dCosmeticDrawsC;
class m3dPartConstructionItemsC;
class m3dPartDetailLevelC;
class m3dPartExprC;
class m3dPartItemsC;
class m3dShapeBaseC;
class m3dToolDocumentsC;

// "RGBCOLOR", the colour of a part: red, green and blue (getValue; (0, 0, 0) unless it holds three).
class m3dColorRGBC : public metaViewT<m3dColorRGBC, metaObjPoint3dC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "RGBCOLOR";
  using metaViewT::metaViewT;
};

class m3dPartC : public metaViewT<m3dPartC, m3dDocumentC> {
 public:
  static constexpr const char* classKey = "PART";
  using metaViewT::metaViewT;
  m3dPartC() = default;
  // A view on the document's node, whatever its element name.
  explicit m3dPartC(const m3dDocumentC& document) : metaViewT(document, -1) {}
  // The part a direct child belongs to: the child's parent, without a class test.
  static m3dPartC ofChild(const metaObjectVirtualDataBaseC& child);

  // "MTYP", the kind of part as a key token (created when missing; "" without one); a part is
  // negative when it is "NEG" exactly.
  mzComStringC getMType() const;
  bool isNegative() const;

  // The blocks "PARTATTR" and "PARTPREFS", created when missing.
  m3dPartAttrC getPartAttr() const;
  m3dPartDocPrefsC getPartPrefs() const;
  // The strings of "DOCNAMEPRE" of "PARTATTR" in list order (both created when missing).
  pageMemC<mzComStringC, 8> getDocNamePrefixes() const;
  // The part's connection points "CONNECT" and annotation sets "ANNOTATIONSETS", created empty
  // when missing.
  m3dConnectionsC getConnections() const;
  m3dAnnotationSetsC getAnnotationSets() const;
  // The feature list "ITEMS" and the construction geometry "PARTCONSTITEMS", created empty when
  // missing.
  m3dPartItemsC getItems() const;
  m3dPartConstructionItemsC getConstructionItems() const;
  // The cosmetic sketches "COSDRAW", created empty when missing.
  m3dCosmeticDrawsC getCosmeticDraws() const;
  // The tool documents "TOOLDOCS", the detail levels "PARTLOD" and the expressions "PARTEXPR",
  // created empty when missing.
  m3dToolDocumentsC getToolDocuments() const;
  m3dPartDetailLevelC getDetailLevel() const;
  m3dPartExprC getPartExpr() const;
  // The cosmetic sketch of a sketch feature ("<name>_COSMETIC"), and all of its cosmetic sketches
  // (every "<name>_..."), in container order; empty when sketch is no "SKETCH".
  m3dCosSketchC getCosmeticSketch(const metaObjectVirtualDataBaseC& sketch) const;
  pageMemC<m3dCosSketchC, 8> getCosmeticSketches(const metaObjectVirtualDataBaseC& sketch) const;
  // The feature list's getShortestSketchShape and simplifySketchLoops.
  double getShortestSketchShape(m3dShapeBaseC& shortest) const;
  int32_t simplifySketchLoops(double length) const;

  // Unlinks and frees every feature that the detail level of that name ("PARTLOD") leaves out, a
  // "SKETCH" with its cosmetic sketches ("<name>_…"); names of no feature are passed. 1, or 0 (and
  // nothing changed) when no level has the name.
  int32_t applyDetailLevel(const mzComStringC& name) const;

  // The feature list, connection points, cosmetic sketches, annotation sets and construction items
  // scaled by factor; nothing for exactly 1.
  void scaleContents(double factor) const;
  // scaleContents, then, for any factor, the tool documents and "BBOX3D". Answers 1. Each block is
  // reached through the geometric registry when a prototype is registered for its element name
  // (another module's class may take a block over), else through its own class.
  int32_t scale(double factor) const override;
  // "ITEMS", "CONNECT", "COSDRAW", "TOOLDOCS", "ANNOTATIONSETS" and "BBOX3D" transformed (the
  // construction items stay). Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;

  // The part's own node.
  m3dNodeListT collectParts() const override;
  m3dNodeListT collectDocuments() const override;
  // Nothing for a unit that is not usable (isUsableUnit) or equals the stored one (storedUnitOf);
  // else scaleContents by stored / unit, then "UNITBASE" := unit (storeUnit), and with recursive
  // every tool document scaled by the same factor (their own "UNITBASE" stays). "BBOX3D" keeps the
  // old unit.
  void changeUnitBase(double unit, bool recursive) const override;
  // The part's feature list (resolvePatterns; resolveBodies with flags 1; resolveSweeps), then,
  // with recursive, the same operation on the document of every tool document that holds one.
  // The recursive walks (here and in changeUnitBase) create no "TOOLDOCS" where there is none.
  void resolvePatterns(bool recursive) const override;
  void resolveBodies(bool recursive) const override;
  void resolveSweeps(bool recursive) const override;
  m3dDocAttrC getDocumentAttr() const override;
  m3dDocPrefsC getDocPrefs() const override;
  // The records of the feature list, stamped with "DOCNR"; with all every one unclassified, else
  // those classify takes for view.
  void collectDrillingRecords(const matrixC4x4<double>& view, drillingRecordList& records,
                              int32_t all) const override;
  // Copies of the cosmetic sketches ("COSDRAW") appended to target, in order, each facing the view
  // direction (the view's third row): a sketch seen face-on as it is, a tilted one turned about its
  // centre line when that is perpendicular to the view (others are skipped), each stamped with the
  // part's "DOCNR". A part whose "ITEMS" holds a "FEATPATTERN" is collected from a copy with its
  // patterns resolved (the copy once, even when a pattern stays in it).
  void collectCosmeticSketches(const matrixC4x4<double>& view, metaTreePtrT target) const override;
};
