// The document layer of a 3D description: the common document view m3dDocumentC with its twelve
// document operations, the document containers (members, tool documents), parts and assemblies.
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
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/pageMem.h"

class drillingRecordList;
class m3dAnnotationSetsC;
class m3dConnectionsC;
class m3dCosSketchC;
class m3dCosmeticDrawsC;
class m3dMatesC;
class m3dPartConstructionItemsC;
class m3dPartItemsC;
class m3dShapeBaseC;

// Node handles collected from a tree, not owning; the list belongs to the caller.
using m3dNodeListT = pageMemC<metaTreePtrT, 8>;

class m3dDocumentC : public m3dGeomOpBaseC, public mDocumentC {
 public:
  m3dDocumentC() = default;
  m3dDocumentC(metaTreePtrT node, bool owns) : m3dGeomOpBaseC(node, owns), mDocumentC(node, owns) {}
  m3dDocumentC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dGeomOpBaseC(other, ownership), mDocumentC(other, ownership) {}
  m3dDocumentC(const m3dDocumentC& other)
      : metaObjectVirtualDataBaseC(other, -1), m3dGeomOpBaseC(other, -1), mDocumentC(other, -1) {}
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

  // The child "BBOX3D", created when missing.
  m3dBoundingBoxC getBoundingBox() const;

  // The prototype registered under name in the document registry, or null.
  static m3dDocumentC* findPrototype(const mzComStringC& name);
};

// A node that holds one document ("PART", else "ASSEMBLY") and, for members, a placement "MAT".
class m3dDocumentContainerC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dDocumentContainerC() = default;
};

class m3dToolDocumentC : public m3dDocumentContainerC {
 public:
  using m3dDocumentContainerC::m3dDocumentContainerC;
  m3dToolDocumentC() = default;
  static mzComStringC getClassKey() { return mzComStringC("TOOLDOC"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dToolDocumentsC : public m3dGeomOpBaseC, public metaObjKeyContainerTemplateC<m3dToolDocumentC> {
 public:
  m3dToolDocumentsC() = default;
  m3dToolDocumentsC(metaTreePtrT node, bool owns)
      : m3dGeomOpBaseC(node, owns), metaObjKeyContainerTemplateC<m3dToolDocumentC>(node, owns) {}
  m3dToolDocumentsC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dGeomOpBaseC(other, ownership), metaObjKeyContainerTemplateC<m3dToolDocumentC>(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("TOOLDOCS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dPartC : public m3dDocumentC {
 public:
  using m3dDocumentC::m3dDocumentC;
  m3dPartC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PART"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  static int32_t isValidClass(metaTreePtrT node) { return isValidClass(metaObjectC(node, false)); }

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
  // The cosmetic sketch of a sketch feature ("<name>_COSMETIC"), and all of its cosmetic sketches
  // (every "<name>_..."), in container order; empty when sketch is no "SKETCH".
  m3dCosSketchC getCosmeticSketch(const metaObjectVirtualDataBaseC& sketch) const;
  pageMemC<m3dCosSketchC, 8> getCosmeticSketches(const metaObjectVirtualDataBaseC& sketch) const;
  // The feature list's getShortestSketchShape and simplifySketchLoops.
  double getShortestSketchShape(m3dShapeBaseC& shortest) const;
  int32_t simplifySketchLoops(double length) const;

  m3dDocAttrC getDocumentAttr() const override;
  m3dDocPrefsC getDocPrefs() const override;
};

class m3dAsmC : public m3dDocumentC {
 public:
  using m3dDocumentC::m3dDocumentC;
  m3dAsmC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ASSEMBLY"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  static int32_t isValidClass(metaTreePtrT node) { return isValidClass(metaObjectC(node, false)); }

  // The blocks "ASMATTR" and "ASMPREFS", created when missing.
  m3dAsmAttrC getAsmAttr() const;
  m3dAsmDocPrefsC getAsmPrefs() const;
  // The strings of "DOCNAMEPRE" of "ASMATTR" in list order (both created when missing).
  pageMemC<mzComStringC, 8> getDocNamePrefixes() const;

  m3dDocAttrC getDocumentAttr() const override;
  m3dDocPrefsC getDocPrefs() const override;
};

// An assembly looked at from the member that holds it; not registered.
class m3dMemberAsmC : public m3dAsmC {
 public:
  using m3dAsmC::m3dAsmC;
  m3dMemberAsmC() = default;
};

class m3dMemberC : public m3dDocumentContainerC {
 public:
  using m3dDocumentContainerC::m3dDocumentContainerC;
  m3dMemberC() = default;
  static mzComStringC getClassKey() { return mzComStringC("MEMBER"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// The "MEMBER" children of an assembly node (the view is on the assembly itself).
class m3dMembersC : public metaObjKeyContainerTemplateC<m3dMemberC>, public m3dGeomOpBaseC {
 public:
  m3dMembersC() = default;
  m3dMembersC(metaTreePtrT node, bool owns)
      : metaObjKeyContainerTemplateC<m3dMemberC>(node, owns), m3dGeomOpBaseC(node, owns) {}
  m3dMembersC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjKeyContainerTemplateC<m3dMemberC>(other, ownership), m3dGeomOpBaseC(other, ownership) {}
};
