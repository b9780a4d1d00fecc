// Mates of an assembly ("MATES"): each ties two members together at a connection point of each.
// A mate's "MEMBER" list holds two references, each the connection point's "NAME", "@" and the
// member's path from the assembly that holds the "MATES" (see memberPath). A plain mate view
// scales and transforms through the prototype of its element name: "TRANSZ" scales its values,
// "ROTATEZ" and kinds without a class ("SWIVEL", "TILT", …) stay as they are.
//
// Matrix products read in the order they apply: a point p maps to p·MAT, so "A, then B" is A × B.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class m3dMateC;
class m3dMateMembersC;
class m3dMatesC;

// Lists the groupings hand out; they hold views (sharing the mates' nodes) and paths.
using mateList = pageMemC<m3dMateC, 8>;
using mateGroupList = pageMemC<mateList, 8>;
using memberPathList = pageMemC<memberPath, 8>;

// Any mate.
class m3dMateC : public metaViewT<m3dMateC, m3dGeomOpBaseC> {
 public:
  using metaViewT::metaViewT;

  // "VALUE", "FREEVAL", "MINVAL" and "MAXVAL": the getters create nothing (0 and state 0 without
  // the element), the setters create the element, the has-tests look.
  double getValue(attrStateE& state = ATTRVALUEREF) const;
  void setValue(double value) const;
  bool hasValue() const;
  double getFreeValue(attrStateE& state = ATTRVALUEREF) const;
  void setFreeValue(double value) const;
  bool hasFreeValue() const;
  double getMinValue(attrStateE& state = ATTRVALUEREF) const;
  void setMinValue(double value) const;
  bool hasMinValue() const;
  double getMaxValue(attrStateE& state = ATTRVALUEREF) const;
  void setMaxValue(double value) const;
  bool hasMaxValue() const;
  // "FREEVAL" where present, else "VALUE": the value a mate is placed by.
  double getFreeOrValue() const { return hasFreeValue() ? getFreeValue() : getValue(); }
  // Both "MINVAL" and "MAXVAL" into the outputs: true; false, outputs unchanged, without both.
  bool getLimits(double& minVal, double& maxVal) const {
    if (!hasMinValue() || !hasMaxValue()) return false;
    minVal = getMinValue();
    maxVal = getMaxValue();
    return true;
  }

  // "MEMBER", the two references, created when missing.
  m3dMateMembersC getMateMembers() const;
  // The member paths of both references (m3dMateMembersC::getMemberPaths).
  bool getMemberPaths(memberPath& first, memberPath& second) const;
  // The name the CAD builders use for getMemberPaths.
  bool getMemberNames(memberPath& first, memberPath& second) const { return getMemberPaths(first, second); }
  // The container the mate stands in (its parent).
  m3dMatesC getMates() const;

  // Both members resolved from the mate's assembly (the "ASSEMBLY" that holds the "MATES"); true
  // when both are members. Outputs unchanged when there is no such assembly.
  bool resolveMembers(m3dMemberC& first, m3dMemberC& second) const;
  // The connection points the references name in the parts of both members; false unless both
  // paths read and resolve to members holding a "PART" and both names read. A name no point has
  // leaves its output without node (still true).
  bool resolveConnPoints(m3dConnPointC& first, m3dConnPointC& second) const;
  // 1 when the two points' Z axes, placed in the assembly (the point's frame, then its member's
  // placement in the assembly), point against each other (negative dot product), 2 otherwise, 0
  // when a member, a placement or a point cannot be had.
  int32_t getAlignment() const;
  // Writes the references first name @ path of first, second name @ path of second (paths from the
  // mate's assembly). 0, nothing written, unless both members lie in that assembly, hold a "PART"
  // and its "CONNECT" has a point of that name; else 1.
  int32_t connect(const m3dMemberC& first, const mzComStringC& firstName, const m3dMemberC& second,
                  const mzComStringC& secondName) const;

  // The names the assembly builders use for these operations.
  bool getMembers(m3dMemberC& first, m3dMemberC& second) const { return resolveMembers(first, second); }
  int32_t getDirection() const { return getAlignment(); }
};

class m3dMateTransZC : public metaViewT<m3dMateTransZC, m3dMateC> {
 public:
  static constexpr const char* classKey = "TRANSZ";
  using metaViewT::metaViewT;

  // "VALUE" times factor, else (without one) "FREEVAL"; then "MINVAL" and "MAXVAL" where present.
  // Missing values stay missing. Answers 1.
  int32_t scale(double factor) const override;
};

class m3dMateRotateZC : public metaViewT<m3dMateRotateZC, m3dMateC> {
 public:
  static constexpr const char* classKey = "ROTATEZ";
  using metaViewT::metaViewT;
};

class m3dMatesC
    : public metaViewT<m3dMatesC, metaObjListObjectCommonBaseTemplateC<m3dMateC>, m3dGeomOpBaseC> {
 public:
  static constexpr const char* classKey = "MATES";
  using metaViewT::metaViewT;

  // Every child (each is a mate) scaled / transformed, dispatched. Answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;

  // The index-th child; a view without node past the end.
  m3dMateC getMate(int32_t index) const;
  // The assembly that holds the container (its parent).
  m3dAsmC getAssembly() const;
  // The mates, in order, whose first (second) member path is text exactly. This list and the
  // groupings below are empty when memory runs out.
  mateList findMatesByFirstMember(const mzComStringC& text) const;
  mateList findMatesBySecondMember(const mzComStringC& text) const;
  // The mates grouped by the two member paths and the "NAME"s of the two connection points they
  // resolve to, compared as exact texts in this order (swapped references are another group);
  // groups in the order of their first mates, mates in order.
  mateGroupList groupMatesByConnection() const;
  // One group per distinct second member path, in order of first appearance, each with every mate
  // of that path in order.
  mateGroupList groupMatesBySecondMember() const;
};

// The member references of a mate; the same element name as an assembly member, told apart by its
// place.
class m3dMateMembersC : public metaViewT<m3dMateMembersC, m3dBaseObjC, metaObjListStrContainerC> {
 public:
  static constexpr const char* classKey = "MEMBER";
  using metaViewT::metaViewT;
  bool isValid() const { return isValidClass(*this) != 0; }

  // Items 0 and 1 ("" for a missing one); true.
  bool getMembers(mzComStringC& first, mzComStringC& second) const;
  // Grows the list with empty strings to two items, then writes items 0 and 1; answers 1. 0, the
  // list unchanged, when memory runs out.
  int32_t setMembers(const mzComStringC& first, const mzComStringC& second) const;
  // setMembers(name1 "@" path1, name2 "@" path2).
  int32_t setMemberRefs(const mzComStringC& name1, const mzComStringC& path1, const mzComStringC& name2,
                        const mzComStringC& path2) const;
  // The text after (getMemberPaths) or before (getConnPointNames) the first "@" of both items;
  // false, outputs unchanged, for a list that is no "MEMBER" or an item without "@".
  bool getMemberPaths(memberPath& first, memberPath& second) const;
  bool getConnPointNames(mzComStringC& first, mzComStringC& second) const;
};

// The mate operations of the assembly builders, under the names they call them by, over the mates
// of one assembly. The assembly's tree must not change while the solver lives: it lists the
// members of each level once, so that the mates of a large assembly are resolved without walking
// its members again for each.
class meta3dMateSolver {
 public:
  explicit meta3dMateSolver(const m3dMatesC& mates)
      : mates_(mates.getThis(), false), members_(mates_.getAssembly()) {}

  // m3dMatesC::groupMatesByConnection.
  void groupMates(mateGroupList& groups) const { groups = mates_.groupMatesByConnection(); }
  // The connection points the mate joins (m3dMateC::resolveConnPoints); views without node where
  // they cannot be had.
  bool resolveMate(const m3dMateC& mate, m3dConnPointC& first, m3dConnPointC& second) const;
  // m3dMateC::getAlignment: 1, 2, or 0.
  int32_t getMateOrientation(const m3dMateC& mate) const;
  // The names other builders call the grouping and the orientation by: the groups of
  // groupMatesByConnection, and 1 when the two connection points' Z axes, placed in the assembly,
  // point against each other, 2 otherwise, 0 when a member or a point cannot be resolved.
  void createMates(mateGroupList& groups) const { groupMates(groups); }
  int32_t compareConnPointAxes(const m3dMateC& mate) const { return getMateOrientation(mate); }
  // The name the Inventor builders call compareConnPointAxes by.
  int32_t getConnPointOrientation(const m3dMateC& mate) const { return compareConnPointAxes(mate); }

 private:
  m3dMatesC mates_;
  m3dMemberIndexC members_;
};
