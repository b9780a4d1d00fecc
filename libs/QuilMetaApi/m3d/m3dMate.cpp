/*
 * Reads, scales, writes and resolves the mates of an assembly, and groups them. A mate's "MEMBER"
 * list stores two texts of the form name@path; splitReferences cuts them, a resolveF turns each
 * path into a member, and connPointsBy looks up the named point in that member's part. The
 * resolveF is either a walk from the assembly or a lookup in a member index built once, so single
 * mates and the solver run the same code. The alignment and the grouping by connection are built
 * on that step, while the finders and the grouping by second member need just the path texts.
 */
#include "QuilMetaApi/m3d/m3dMate.h"

#include <functional>
#include <string>
#include <unordered_map>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using matrix4 = matrixC4x4<double>;
using stateE = metaObjectVirtualDataBaseC::attrStateE;

// A value of the mate read without creating it.
double valueOf(const m3dMateC& mate, const char* key, stateE& state) {
  // findAttr leaves the tree as it is, unlike the getSafeAttr used for writing. The 0 returned for
  // a missing element is told from a stored 0 by state alone.
  const metaTreePtrT element = mate.findAttr(mzComStringC(key));
  if (!element) {
    state = stateE::attrNotFound;
    return 0;
  }
  return metaObjDoubleC(element, false).get(state);
}

void setValueOf(const m3dMateC& mate, const char* key, double value) {
  metaObjDoubleC(mate.getSafeAttr(mzComStringC(key)), false).set(value);
}

// The value times factor when the mate has the element.
bool scaleValueOf(const m3dMateC& mate, const char* key, double factor) {
  // The test must come before the write: setValueOf goes through getSafeAttr, which would add a
  // value the mate never had.
  if (!mate.hasAttr(mzComStringC(key))) return false;
  setValueOf(mate, key, valueOf(mate, key, metaObjectVirtualDataBaseC::ATTRVALUEREF) * factor);
  return true;
}

// The text before and after the first "@" of a reference; false without one.
bool splitReference(const mzComStringC& reference, mzComStringC& name, mzComStringC& path) {
  const int32_t at = reference.indexOf(mzComStringC("@"));
  // Only the first "@" cuts, so a path may hold more of them: "P1@A@B" has at = 2, name "P1" and
  // path "A@B". An "@" in front gives an empty name and still answers true.
  if (at < 0) return false;
  name = reference.left(at);
  path = reference.mid(at + 1);
  return true;
}

// The member's part holds a "CONNPOINT" of that name in its "CONNECT".
bool holdsConnPoint(const m3dMemberC& member, const mzComStringC& name) {
  const m3dPartC part = metaDynCast<m3dPartC>(member.getDocument());
  // A member whose document does not cast to a part is turned down here, before its connections
  // are asked for.
  return part.isValidObj() && part.getConnections().findConnPoint(name).isValid();
}

}  // namespace

// Values -------------------------------------------------------------------------------------------

double m3dMateC::getValue(attrStateE& state) const { return valueOf(*this, "VALUE", state); }
void m3dMateC::setValue(double value) const { setValueOf(*this, "VALUE", value); }
bool m3dMateC::hasValue() const { return hasAttr(mzComStringC("VALUE")); }
double m3dMateC::getFreeValue(attrStateE& state) const { return valueOf(*this, "FREEVAL", state); }
void m3dMateC::setFreeValue(double value) const { setValueOf(*this, "FREEVAL", value); }
bool m3dMateC::hasFreeValue() const { return hasAttr(mzComStringC("FREEVAL")); }
double m3dMateC::getMinValue(attrStateE& state) const { return valueOf(*this, "MINVAL", state); }
void m3dMateC::setMinValue(double value) const { setValueOf(*this, "MINVAL", value); }
bool m3dMateC::hasMinValue() const { return hasAttr(mzComStringC("MINVAL")); }
double m3dMateC::getMaxValue(attrStateE& state) const { return valueOf(*this, "MAXVAL", state); }
void m3dMateC::setMaxValue(double value) const { setValueOf(*this, "MAXVAL", value); }
bool m3dMateC::hasMaxValue() const { return hasAttr(mzComStringC("MAXVAL")); }

int32_t m3dMateTransZC::scale(double factor) const {
  if (!scaleValueOf(*this, "VALUE", factor)) (void)scaleValueOf(*this, "FREEVAL", factor);
  (void)scaleValueOf(*this, "MINVAL", factor);
  (void)scaleValueOf(*this, "MAXVAL", factor);
  return 1;
}

// References ---------------------------------------------------------------------------------------

m3dMateMembersC m3dMateC::getMateMembers() const {
  // getSafeAttr creates a missing "MEMBER", and the reading calls built on this one (paths,
  // resolving, grouping) come through here too.
  return m3dMateMembersC(getSafeAttr(m3dMateMembersC::getClassKey()), false);
}

bool m3dMateC::getMemberPaths(memberPath& first, memberPath& second) const {
  return getMateMembers().getMemberPaths(first, second);
}

m3dMatesC m3dMateC::getMates() const {
  if (!isValidObj()) return m3dMatesC();
  // The parent is wrapped without a look at what it is; getAssembly tests the container before it
  // goes one level further up.
  return m3dMatesC(getParent(), false);
}

bool m3dMateMembersC::getMembers(mzComStringC& first, mzComStringC& second) const {
  const pageMemC<mzComStringC, 8> items = getItems();
  // A short list is no failure here: missing items come out empty, and it is splitReferences that
  // turns them down for want of an "@".
  first = items.count() > 0 ? items[0] : mzComStringC();
  second = items.count() > 1 ? items[1] : mzComStringC();
  return true;
}

int32_t m3dMateMembersC::setMembers(const mzComStringC& first, const mzComStringC& second) const {
  // The work is done on a local list that setItems stores at the end, so running out of memory
  // while growing leaves the mate's own list alone. Items past the second are kept.
  pageMemC<mzComStringC, 8> items = getItems();
  while (items.count() < 2) {
    if (!items.add(mzComStringC())) return 0;
  }
  items[0] = first;
  items[1] = second;
  setItems(items);
  return 1;
}

int32_t m3dMateMembersC::setMemberRefs(const mzComStringC& name1, const mzComStringC& path1,
                                       const mzComStringC& name2, const mzComStringC& path2) const {
  const mzComStringC at("@");
  // The name must hold no "@", because reading cuts at the first one: name "A@B" with path "C"
  // would read back as name "A" and path "B@C".
  return setMembers(name1 + at + path1, name2 + at + path2);
}

namespace {

// The names and paths of both references; false for a list that is no "MEMBER" or an item
// without "@".
bool splitReferences(const m3dMateMembersC& members, mzComStringC (&names)[2], mzComStringC (&paths)[2]) {
  mzComStringC items[2];
  return members.isValid() && members.getMembers(items[0], items[1]) &&
         splitReference(items[0], names[0], paths[0]) && splitReference(items[1], names[1], paths[1]);
}

}  // namespace

bool m3dMateMembersC::getMemberPaths(memberPath& first, memberPath& second) const {
  mzComStringC names[2];
  mzComStringC paths[2];
  // Both references are split into local arrays first, so that a bad second one cannot leave the
  // caller with just the first output changed.
  if (!splitReferences(*this, names, paths)) return false;
  first = memberPath(paths[0]);
  second = memberPath(paths[1]);
  return true;
}

bool m3dMateMembersC::getConnPointNames(mzComStringC& first, mzComStringC& second) const {
  mzComStringC names[2];
  mzComStringC paths[2];
  if (!splitReferences(*this, names, paths)) return false;
  first = names[0];
  second = names[1];
  return true;
}

// Solving ------------------------------------------------------------------------------------------

namespace {

// The member of a path: resolve(path) answers it, from the mate's assembly.
using resolveF = std::function<m3dMemberC(memberPath&)>;

// The assembly view is captured by value, so the function may outlive the caller's variable.
resolveF walkFrom(const m3dAsmC& assembly) {
  return [assembly](memberPath& path) { return path.resolve(assembly); };
}

// The index is captured by reference and must outlive the returned function; callers keep it as a
// local or as the solver's field.
resolveF lookUpIn(const m3dMemberIndexC& members) {
  return [&members](memberPath& path) { return members.resolve(path.getPath()); };
}

bool membersBy(const m3dMateC& mate, const resolveF& resolve, m3dMemberC& first, m3dMemberC& second) {
  memberPath a;
  memberPath b;
  (void)mate.getMemberPaths(a, b);
  // Both outputs are assigned even when the answer is false, so one may hold a valid member while
  // the other does not.
  first = resolve(a);
  second = resolve(b);
  return first.isValid() && second.isValid();
}

bool connPointsBy(const m3dMateC& mate, const resolveF& resolve, m3dConnPointC& first,
                  m3dConnPointC& second) {
  memberPath a;
  memberPath b;
  if (!mate.getMemberPaths(a, b)) return false;
  const m3dMemberC one = resolve(a);
  const m3dMemberC two = resolve(b);
  // Both members must stand in a part before getPart is called on either. Up to here the outputs
  // are untouched; from here on just an unreadable name can still answer false.
  if (!one.isValid() || !two.isValid() || !one.isInPart() || !two.isInPart()) return false;
  mzComStringC names[2];
  if (!mate.getMateMembers().getConnPointNames(names[0], names[1])) return false;
  first = one.getPart().getConnections().findConnPoint(names[0]);
  second = two.getPart().getConnections().findConnPoint(names[1]);
  // True means that both lookups were made, not that they found something: callers test the points
  // themselves, as alignmentBy does.
  return true;
}

int32_t alignmentBy(const m3dMateC& mate, const m3dAsmC& assembly, const resolveF& resolve) {
  if (!assembly.isValid()) return 0;
  m3dMemberC members[2];
  (void)membersBy(mate, resolve, members[0], members[1]);
  matrix4 placements[2];
  if (!members[0].getMatrixInAssembly(assembly, placements[0]) ||
      !members[1].getMatrixInAssembly(assembly, placements[1])) {
    return 0;
  }
  m3dConnPointC points[2];
  // This resolves the paths again and answers false for an invalid member, so the answer of
  // membersBy ignored above is still accounted for.
  if (!connPointsBy(mate, resolve, points[0], points[1])) return 0;
  // A name no point of its part has gives no frame to compare.
  if (!points[0].isValidObj() || !points[1].isValidObj()) return 0;
  // Each point's frame, then its member's placement in the assembly.
  const vectorC3d<double> z1 = matrix4::applyThen(points[0].getMatrix(), placements[0]).getRow(2);
  // Points are row vectors (p·MAT), so row 2 of the product is where the point's Z axis ends up in
  // the assembly.
  const vectorC3d<double> z2 = matrix4::applyThen(points[1].getMatrix(), placements[1]).getRow(2);
  // Only the sign counts: (0,0,1) and (0,0,-1) give -1 and so 1, while equal axes give 2.
  // Perpendicular axes have the product 0 and also count as 2.
  return z1.dot(z2) < 0 ? 1 : 2;
}

}  // namespace

bool m3dMateC::resolveMembers(m3dMemberC& first, m3dMemberC& second) const {
  const m3dAsmC assembly = getMates().getAssembly();
  return assembly.isValid() && membersBy(*this, walkFrom(assembly), first, second);
}

bool m3dMateC::resolveConnPoints(m3dConnPointC& first, m3dConnPointC& second) const {
  return connPointsBy(*this, walkFrom(getMates().getAssembly()), first, second);
}

int32_t m3dMateC::getAlignment() const {
  const m3dAsmC assembly = getMates().getAssembly();
  return alignmentBy(*this, assembly, walkFrom(assembly));
}

int32_t m3dMateC::connect(const m3dMemberC& first, const mzComStringC& firstName, const m3dMemberC& second,
                          const mzComStringC& secondName) const {
  const m3dAsmC assembly = getMates().getAssembly();
  if (!assembly.isValid()) return 0;
  memberPath paths[2];
  if (!paths[0].build(assembly, first) || !paths[1].build(assembly, second)) return 0;
  // All tests stand before getMateMembers, which would create the "MEMBER" element, so a refused
  // connection adds nothing to the mate. A 0 can also come from setMembers when memory runs out.
  if (!holdsConnPoint(first, firstName) || !holdsConnPoint(second, secondName)) return 0;
  return getMateMembers().setMemberRefs(firstName, paths[0].getPath(), secondName, paths[1].getPath());
}

// The container ------------------------------------------------------------------------------------

int32_t m3dMatesC::scale(double factor) const {
  scaleChildren(factor, mzComStringC());
  return 1;
}

int32_t m3dMatesC::transform(const matrix4& matrix) const {
  transformChildren(matrix, mzComStringC());
  return 1;
}

m3dMateC m3dMatesC::getMate(int32_t index) const { return m3dMateC(getItemNode(index), false); }

m3dAsmC m3dMatesC::getAssembly() const {
  // An invalid container gives an assembly view without node, which is why callers test isValid
  // before they work with it.
  if (!metaObjListObjectCommonBaseTemplateC<m3dMateC>::isValidObj()) return m3dAsmC();
  return m3dAsmC(getParent(), false);
}

namespace {

// The mates, in order, whose first (which 0) or second (1) member path is text.
mateList matesByMember(const m3dMatesC& mates, int32_t which, const mzComStringC& text) {
  mateList found;
  for (metaTreePtrT node = metaops::firstChild(mates.getThis()); node; node = metaops::nextSibling(node)) {
    const m3dMateC mate(node, false);
    memberPath paths[2];
    (void)mate.getMemberPaths(paths[0], paths[1]);
    // A failed add drops what was found so far, so an empty list means either no match or no
    // memory. A mate with unreadable references keeps its default paths and is compared by those.
    if (paths[which] == text && !found.add(mate)) return {};
  }
  return found;
}

}  // namespace

mateList m3dMatesC::findMatesByFirstMember(const mzComStringC& text) const {
  return matesByMember(*this, 0, text);
}

mateList m3dMatesC::findMatesBySecondMember(const mzComStringC& text) const {
  return matesByMember(*this, 1, text);
}

mateGroupList m3dMatesC::groupMatesByConnection() const {
  mateGroupList groups;
  // Matching is equality of the four texts, so the group a mate joins is the one of its key.
  std::unordered_map<std::u16string, uint32_t> groupOf;
  // Lists the members once for the whole pass instead of walking the assembly for each mate. It
  // must stay in scope as long as resolve, which refers to it.
  const m3dMemberIndexC members(getAssembly());
  const resolveF resolve = lookUpIn(members);
  for (metaTreePtrT node = metaops::firstChild(getThis()); node; node = metaops::nextSibling(node)) {
    const m3dMateC mate(node, false);
    // Points that cannot be had stay without node, and the mate is grouped all the same, so no
    // child is left out of the result.
    m3dConnPointC points[2];
    (void)connPointsBy(mate, resolve, points[0], points[1]);
    memberPath paths[2];
    (void)mate.getMemberPaths(paths[0], paths[1]);
    std::u16string key;
    for (const mzComStringC& part : {paths[0].getPath(), paths[1].getPath(), points[0].getName(ATTRVALUEREF),
                                     points[1].getName(ATTRVALUEREF)}) {
      // Each text behind its length, so that different quadruples never meet.
      const std::u16string text = part.toUtf16();
      // The length takes two 16-bit units, high half first: 70000 becomes 1 and 4464. Without
      // lengths, "AB" then "C" and "A" then "BC" would both join to "ABC".
      key += static_cast<char16_t>(text.size() >> 16);
      key += static_cast<char16_t>(text.size() & 0xFFFFu);
      key += text;
    }
    // A new key is given the index its group is about to get: with two groups present it stores 2,
    // and groups.add then appends at index 2. Groups are never removed or reordered here, so
    // stored indexes stay right.
    const auto [at, added] = groupOf.try_emplace(key, groups.count());
    if (added) {
      mateList group;
      if (!group.add(mate) || !groups.add(group)) return {};
    } else if (!groups[at->second].add(mate)) {
      return {};
    }
  }
  return groups;
}

mateGroupList m3dMatesC::groupMatesBySecondMember() const {
  mateGroupList groups;
  memberPathList seen;
  for (metaTreePtrT node = metaops::firstChild(getThis()); node; node = metaops::nextSibling(node)) {
    memberPath paths[2];
    (void)m3dMateC(node, false).getMemberPaths(paths[0], paths[1]);
    bool known = false;
    for (uint32_t k = 0; k < seen.count() && !known; ++k) known = seen[k] == paths[1].getPath();
    // A path seen before already has its complete group, since the search below covers the whole
    // container. Second paths X, Y, X give {1st, 3rd} at the first mate and {2nd} at the second;
    // the third is skipped.
    if (known) continue;
    if (!seen.add(paths[1])) return {};
    // The group holds at least this mate: an empty one means that memory ran out.
    const mateList group = findMatesBySecondMember(paths[1].getPath());
    if (group.isEmpty() || !groups.add(group)) return {};
  }
  return groups;
}

// The solver ---------------------------------------------------------------------------------------

bool meta3dMateSolver::resolveMate(const m3dMateC& mate, m3dConnPointC& first, m3dConnPointC& second) const {
  // The outputs are cleared first because connPointsBy leaves them unchanged when it fails, and
  // the caller would otherwise keep the points of an earlier mate.
  first = m3dConnPointC();
  second = m3dConnPointC();
  // The index answers for one assembly, and a mate's paths count from its own. A mate of another
  // assembly is therefore resolved by walking from there.
  if (!members_.isOf(mate.getMates().getAssembly())) return mate.resolveConnPoints(first, second);
  return connPointsBy(mate, lookUpIn(members_), first, second);
}

int32_t meta3dMateSolver::getMateOrientation(const m3dMateC& mate) const {
  const m3dAsmC assembly = mate.getMates().getAssembly();
  // The same choice as in resolveMate; both ways end in alignmentBy and differ just in how a path
  // is turned into a member.
  if (!members_.isOf(assembly)) return mate.getAlignment();
  return alignmentBy(mate, assembly, lookUpIn(members_));
}
