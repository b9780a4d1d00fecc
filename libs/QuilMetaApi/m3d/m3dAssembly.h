// Assemblies and their members: the assembly view m3dAsmC, the members that place its documents
// ("MEMBER", over a document container), the member list, and member paths through nested
// assemblies.
#pragma once

#include <unordered_map>
#include <vector>

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class drillingRecordList;
class m3dMemberC;
class m3dMembersC;
class m3dPartC;

// An assembly: its "MEMBER" children place parts and assemblies, in order.
//
// Matrix products read in the order they apply: a point p maps to p·MAT, so "A, then B" is A × B.
class m3dAsmC : public metaViewT<m3dAsmC, m3dDocumentC> {
 public:
  static constexpr const char* classKey = "ASSEMBLY";
  using metaViewT::metaViewT;
  m3dAsmC() = default;
  bool isValid() const { return isValidClass(getThis()) != 0; }
  // A view on the document's node, whatever its element name.
  explicit m3dAsmC(const m3dDocumentC& document) : metaViewT(document, -1) {}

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
  // Appends, for every direct member that is negative (m3dMemberC::isNegative), its part and its
  // "MAT" (the identity unless it holds 16 numbers), in member order, so that entry k of both
  // lists belongs together. Answers 0; -1 when memory runs out, both lists then of equal length.
  int32_t getNegativeParts(pageMemC<m3dPartC, 8>& parts, pageMemC<matrixC4x4<double>, 8>& matrices) const;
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
class m3dMemberAsmC : public metaViewT<m3dMemberAsmC, m3dAsmC> {
 public:
  using metaViewT::metaViewT;

  // The parent node as a member view (a member only when the document sits in one).
  m3dMemberC getParentMember() const;
};

class m3dMemberC : public metaViewT<m3dMemberC, m3dDocumentContainerC> {
 public:
  static constexpr const char* classKey = "MEMBER";
  using metaViewT::metaViewT;
  bool isValid() const { return isValidClass(getThis()) != 0; }

  // A negative member: its document is a part whose "MTYP" reads "NEG" (the member type the
  // assemblies of this model carry on the part, m3dPartC::isNegative).
  bool isNegative() const;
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
class m3dMembersC : public metaViewT<m3dMembersC, metaObjKeyContainerTemplateC<m3dMemberC>, m3dGeomOpBaseC> {
 public:
  using metaViewT::metaViewT;

  // The container's own node as an assembly.
  m3dAsmC getAssembly() const;
  // The number of "MEMBER" children (countItems).
  int32_t countMembers() const { return countItems(); }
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

// The members of an assembly reached by many paths while its tree does not change: each level's
// "MEMBER" children are listed once, when first reached, so that a path costs its depth and not
// the number of members before it (memberPath::resolve walks them for each path).
class m3dMemberIndexC {
 public:
  explicit m3dMemberIndexC(const m3dAsmC& assembly) : assembly_(assembly.getThis()) {}

  // What memberPath(path).resolve(assembly) answers.
  m3dMemberC resolve(const mzComStringC& path) const;
  // Whether the paths it resolves start at assembly.
  bool isOf(const m3dAsmC& assembly) const { return assembly.getThis() == assembly_; }

 private:
  metaTreePtrT assembly_;
  mutable std::unordered_map<metaTreePtrT, std::vector<metaTreePtrT>> levels_;
};
