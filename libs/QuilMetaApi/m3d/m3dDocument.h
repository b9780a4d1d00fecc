// The document layer of a 3D description: the common document view m3dDocumentC with its twelve
// document operations, and the base of the views that hold one document (members, tool
// documents). Parts (m3dPart.h) and assemblies (m3dAssembly.h) derive from m3dDocumentC.
//
// A plain m3dDocumentC view hands each document operation (slots 2 to 11) to the prototype
// registered for its node's element name in the document registry (metaRegistry3dDocuments), so a
// document reached generically behaves as the part or assembly its node is; without a prototype
// the operations answer their neutral result (empty lists and views, nothing changed). Dispatch
// re-points a shared prototype: one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class drillingRecordList;
class m3dAsmC;
class m3dMatesC;

// Node handles collected from a tree, not owning; the list belongs to the caller. Operations that
// answer one answer an empty list when memory runs out.
using m3dNodeListT = pageMemC<metaTreePtrT, 8>;

class m3dDocumentC : public metaViewT<m3dDocumentC, m3dGeomOpBaseC, mDocumentC> {
 public:
  using metaViewT::metaViewT;
  m3dDocumentC() = default;
  m3dDocumentC(const m3dDocumentC& other) : metaObjectVirtualDataBaseC(other, -1), metaViewT(other, -1) {}
  m3dDocumentC& operator=(const m3dDocumentC& other) {
    assign(other);
    return *this;
  }
  ~m3dDocumentC() override = default;

  // Both branches read "NAME"; the document's name is the document base's.
  using mDocumentC::getName;

  // Slots 2 to 11, in this order.
  virtual m3dNodeListT collectParts() const;
  virtual m3dNodeListT collectDocuments() const;
  virtual void collectCosmeticSketches(const matrixC4x4<double>& view, metaTreePtrT target) const;
  virtual void collectDrillingRecords(const matrixC4x4<double>& view, drillingRecordList& records,
                                      int32_t all) const;
  virtual void changeUnitBase(double unit, bool recursive) const;
  virtual void resolvePatterns(bool recursive) const;
  virtual void resolveBodies(bool recursive) const;
  virtual void resolveSweeps(bool recursive) const;
  virtual m3dDocAttrC getDocumentAttr() const;
  virtual m3dDocPrefsC getDocPrefs() const;
  // The name the exchange classes use for getDocumentAttr.
  m3dDocAttrC getDocAttr() const;

  // The child "BBOX3D", created when missing.
  m3dBoundingBoxC getBoundingBox() const;
  // The child "MATES", created when missing.
  m3dMatesC getMates() const;
  // The topmost document above this one: from the document, while its parent is a "MEMBER", on to
  // that member's parent (the enclosing assembly). The document itself when it sits in no member.
  m3dAsmC getRootAssembly() const;

  // This view takes other's node as a copy would (an empty other leaves it empty).
  void assignFrom(const m3dDocumentC& other) { assign(other); }
  metaTreePtrT getNodeHandle() const { return getThis(); }

  // "DOCNR", the number numberDocuments gave; 0 and state 0 when it holds none (created empty).
  int32_t getDocNumber(attrStateE& state = ATTRVALUEREF) const;
  void setDocNumber(int32_t number) const;
  // Numbers the documents of collectDocuments first, first + 1, …; answers the last number given
  // (first - 1 when there are none).
  int32_t numberDocuments(int32_t first) const;
  // The first document of collectDocuments whose "DOCNR" is number (an unnumbered one has 0); null
  // when none is.
  metaTreePtrT findDocumentByNumber(int32_t number) const;

  // Unit bases come from files: only a finite number above 0 is a unit. A stored "UNITBASE" that is
  // none (absent, 0, negative, not a number, infinite) counts as 1.
  static bool isUsableUnit(double unit);
  static double storedUnitOf(const mDocumentPrefsC& prefs);
  // Writes "UNITBASE"; content that is no number is replaced (it would stay, and every later
  // change would scale again).
  static void storeUnit(const mDocumentPrefsC& prefs, double unit);

  // The prototype registered under name in the document registry, or null.
  static m3dDocumentC* findPrototype(const mzComStringC& name);
};

// A node that holds one document ("PART", else "ASSEMBLY") and, for members, a placement "MAT".
class m3dDocumentContainerC : public metaViewT<m3dDocumentContainerC, m3dGeomOpBaseC> {
 public:
  using metaViewT::metaViewT;

  // The document's scale, then the translation of "MAT" times factor (16 values written; a "MAT"
  // that does not hold 16 numbers becomes the identity first). Answers 1.
  int32_t scale(double factor) const override;
  // The document's transform, then "MAT" becomes "MAT" first, then matrix. Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};
