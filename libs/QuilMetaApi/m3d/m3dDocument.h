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
class m3dAsmC;
class m3dMemberC;
class m3dMembersC;
class m3dConnectionsC;
class m3dCosSketchC;
class m3dCosmeticDrawsC;
class m3dMatesC;
class m3dPartConstructionItemsC;
class m3dPartDetailLevelC;
class m3dPartExprC;
class m3dToolDocumentsC;
class m3dPartItemsC;
class m3dShapeBaseC;

// Node handles collected from a tree, not owning; the list belongs to the caller. Operations that
// answer one answer an empty list when memory runs out.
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
class m3dDocumentContainerC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dDocumentContainerC() = default;

  // The document's scale, then the translation of "MAT" times factor (16 values written; a "MAT"
  // that does not hold 16 numbers becomes the identity first). Answers 1.
  int32_t scale(double factor) const override;
  // The document's transform, then "MAT" becomes "MAT" first, then matrix. Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

// A further document kept with a part; it has no placement.
class m3dToolDocumentC : public m3dDocumentContainerC {
 public:
  using m3dDocumentContainerC::m3dDocumentContainerC;
  m3dToolDocumentC() = default;
  static mzComStringC getClassKey() { return mzComStringC("TOOLDOC"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }

  // The contained document's scale / transform and its result (0 without a document).
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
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

  // The dispatched scale / transform of every "TOOLDOC" child. Answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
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
  int32_t isValidClass() const { return isValidClass(getThis()); }
  // A view on the document's node, whatever its element name.
  explicit m3dPartC(const m3dDocumentC& document) : m3dDocumentC(document, -1) {}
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

// An assembly: its "MEMBER" children place parts and assemblies, in order.
//
// Matrix products read in the order they apply: a point p maps to p·MAT, so "A, then B" is A × B.
class m3dAsmC : public m3dDocumentC {
 public:
  using m3dDocumentC::m3dDocumentC;
  m3dAsmC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ASSEMBLY"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  static int32_t isValidClass(metaTreePtrT node) { return isValidClass(metaObjectC(node, false)); }
  bool isValid() const { return isValidClass(getThis()) != 0; }
  // A view on the document's node, whatever its element name.
  explicit m3dAsmC(const m3dDocumentC& document) : m3dDocumentC(document, -1) {}

  // The "MEMBER" children, over this assembly's own node.
  m3dMembersC getMembers() const;

  // Nothing for exactly 1; else "BBOX3D", every member (its document, then its translation) and
  // every mate, dispatched. Answers 1.
  int32_t scale(double factor) const override;
  // The direct members' "MAT" (transformMembers), the mates and "BBOX3D"; the member documents
  // stay. Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
  // The parts of every member's document, in member order (a part placed twice twice).
  m3dNodeListT collectParts() const override;
  // This assembly, then the documents of every member's document, depth first.
  m3dNodeListT collectDocuments() const override;
  // Nothing for a unit that is not usable; else, when it differs from the stored one (storedUnitOf),
  // scalePlacements by stored / unit and "UNITBASE" := unit. With recursive every other document of
  // collectDocuments is changed once: a nested assembly its own placements (it is given recursive
  // false, its documents being in the list), a part with recursive as given.
  void changeUnitBase(double unit, bool recursive) const override;
  // Only with recursive: the same operation on every member's document, in member order.
  void resolvePatterns(bool recursive) const override;
  void resolveBodies(bool recursive) const override;
  void resolveSweeps(bool recursive) const override;

  // Nothing for exactly 1; else the translation of every member's "MAT" times factor (documents and
  // "BBOX3D" untouched), then every mate scaled, dispatched.
  void scalePlacements(double factor) const;
  // Unlinks and frees every member (at any depth) whose "PART" is negative, from the last member to
  // the first; answers how many. 0 for a view that is no "ASSEMBLY".
  int32_t removeNegativeMembers() const;
  // The records of every member's document, in member order, collected with the view taken into
  // the member's frame and their points carried back into the assembly's.
  void collectDrillingRecords(const matrixC4x4<double>& view, drillingRecordList& records,
                              int32_t all) const override;
  // The cosmetic sketches of every member's document, in member order, collected as for the
  // records, their frames carried into the assembly's.
  void collectCosmeticSketches(const matrixC4x4<double>& view, metaTreePtrT target) const override;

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

  // The parent node as a member view (a member only when the document sits in one).
  m3dMemberC getParentMember() const;
};

class m3dMemberC : public m3dDocumentContainerC {
 public:
  using m3dDocumentContainerC::m3dDocumentContainerC;
  m3dMemberC() = default;
  static mzComStringC getClassKey() { return mzComStringC("MEMBER"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  static int32_t isValidClass(metaTreePtrT node) { return isValidClass(metaObjectC(node, false)); }
  bool isValid() const { return isValidClass(getThis()) != 0; }

  // The parent node as an assembly, and as its member container.
  m3dAsmC getParentAssembly() const;
  m3dMembersC getParentMembers() const;
  // The placement of the member's document in assembly: this member's "MAT", then each enclosing
  // member's, up to the member that stands in assembly. False when the chain breaks (a node that is
  // no "MEMBER" or "ASSEMBLY") or ends without meeting assembly; matrix then holds a partial
  // product.
  bool getMatrixInAssembly(const m3dAsmC& assembly, matrixC4x4<double>& matrix) const;
};

// The "MEMBER" children of an assembly node (the view is on the assembly itself).
class m3dMembersC : public metaObjKeyContainerTemplateC<m3dMemberC>, public m3dGeomOpBaseC {
 public:
  m3dMembersC() = default;
  m3dMembersC(metaTreePtrT node, bool owns)
      : metaObjKeyContainerTemplateC<m3dMemberC>(node, owns), m3dGeomOpBaseC(node, owns) {}
  m3dMembersC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjKeyContainerTemplateC<m3dMemberC>(other, ownership), m3dGeomOpBaseC(other, ownership) {}

  // The container's own node as an assembly.
  m3dAsmC getAssembly() const;
  // The 0-based place of member's node among the "MEMBER" children; -1 when it is none of them.
  int32_t indexOfMember(const m3dMemberC& member) const;
  // Every member's "MAT" becomes "MAT", then matrix (the count read again after each). Answers 1.
  int32_t transformMembers(const matrixC4x4<double>& matrix) const;
  // Every "MEMBER" child scaled, dispatched. Answers 1.
  int32_t scale(double factor) const override;
};

// A member of a nested assembly named by 1-based positions joined by "@", the root level last:
// "1@3" is the first member of the assembly held by the root's third member. rest is what is not
// consumed yet.
class memberPath {
 public:
  memberPath() = default;
  explicit memberPath(const mzComStringC& text) : path_(text), rest_(text) {}

  // The last index of rest (the text after its last "@", or all of it; a text that is no number
  // gives 0), which is cut off rest.
  int32_t popIndex();
  void reset() { rest_ = path_; }
  int32_t restLength() const { return rest_.length(); }
  int32_t length() const { return path_.length(); }
  mzComStringC getRest() const { return rest_; }
  const mzComStringC& getPath() const { return path_; }
  bool operator==(const mzComStringC& text) const { return path_ == text; }

  // The member the path names from assembly, consuming rest; a view without node when a level is
  // no "ASSEMBLY" or an index is out of range. Creates nothing: a member that holds no assembly
  // ends the walk.
  m3dMemberC resolve(const m3dAsmC& assembly);
  // The path of member from assembly, at any depth; true and path and rest set, or false and path
  // empty when the chain from the member up does not reach assembly.
  bool build(const m3dAsmC& assembly, const m3dMemberC& member);
  static memberPath create(const m3dMemberC& member, const m3dAsmC& assembly);

 private:
  mzComStringC path_;
  mzComStringC rest_;
};
