// Assemblies and their members: the document operations of an assembly, member placements and
// member paths.
#include "QuilMetaApi/m3d/m3dAssembly.h"

#include <string>

#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using matrix4 = matrixC4x4<double>;

// Appends every handle of from to to while complete; complete turns false when memory runs out.
void appendAll(m3dNodeListT& to, const m3dNodeListT& from, bool& complete) {
  // The loop test reads complete before each add, so the first failed add ends the copying and a
  // list that was already incomplete gets nothing more.
  for (uint32_t k = 0; k < from.count() && complete; ++k) complete = to.add(from[k]);
}

// The operation on every member's document, in member order (the count read again after each).
template <class Call>
void forEachMemberDocument(const m3dAsmC& assembly, Call&& call) {
  const m3dMembersC members = assembly.getMembers();
  // The call can't stop this loop, so callers that may fail keep a flag of their own and let the
  // remaining members pass by.
  for (int32_t k = 0; k < members.countItems(); ++k) call(members.getItem(k).getDocument());
}

// The "MEMBER" children of node in order, up to the index-th (0-based; every one for -1).
std::vector<metaTreePtrT> membersUpTo(metaTreePtrT node, int32_t index) {
  std::vector<metaTreePtrT> found;
  std::string key;
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child)) {
    if (!metaops::keyTextInto(child, key) || key != "MEMBER") continue;
    found.push_back(child);
    // With index 2 the walk stops at the third member found. With -1 the comparison is against 0,
    // which the size can't equal after a push, so the whole list is walked.
    if (static_cast<int32_t>(found.size()) == index + 1) break;
  }
  return found;
}

// The index-th (0-based) of the members; null when there are fewer or index is negative.
metaTreePtrT nthOf(const std::vector<metaTreePtrT>& members, int32_t index) {
  // The sign is tested before the cast, since a negative index cast to size_t would become a huge
  // number.
  return index >= 0 && static_cast<size_t>(index) < members.size() ? members[static_cast<size_t>(index)]
                                                                   : nullptr;
}

// The member a path names from the assembly node, each level's members listed by members(node,
// index); a view without node as memberPath::resolve says.
template <class Members>
m3dMemberC resolveIn(metaTreePtrT assembly, memberPath& path, Members&& members) {
  metaTreePtrT current = assembly;
  while (m3dAsmC::isValidClass(current)) {
    // Path numbers are 1-based. Text that is no number pops as 0 and so becomes -1, which takes
    // the null branch below without calling members.
    const int32_t index = path.popIndex() - 1;
    const m3dMemberC member(index < 0 ? nullptr : members(current, index), false);
    if (!member.isValidObj()) return m3dMemberC();
    // Nothing left in the path means this level was the last one named. For "1@3" the first pass
    // takes the root's third member and goes on into its assembly, the second takes the first
    // member there and returns it.
    if (path.restLength() == 0) return member;
    // Looked up, not created: a member holding a part ends the walk with the tree as it was.
    current = member.findAttr(m3dAsmC::getClassKey());
  }
  return m3dMemberC();
}

}  // namespace

// Assemblies ---------------------------------------------------------------------------------------

m3dMembersC m3dAsmC::getMembers() const { return m3dMembersC(getThis(), false); }

m3dAsmAttrC m3dAsmC::getAsmAttr() const {
  return m3dAsmAttrC(getSafeAttr(m3dAsmAttrC::getClassKey()), false);
}

m3dAsmDocPrefsC m3dAsmC::getAsmPrefs() const {
  return m3dAsmDocPrefsC(getSafeAttr(m3dAsmDocPrefsC::getClassKey()), false);
}

pageMemC<mzComStringC, 8> m3dAsmC::getDocNamePrefixes() const {
  return getAsmAttr().getDocNamePrefix().getItems();
}

m3dDocAttrC m3dAsmC::getDocumentAttr() const { return getAsmAttr(); }

m3dDocPrefsC m3dAsmC::getDocPrefs() const { return getAsmPrefs(); }

int32_t m3dAsmC::scale(double factor) const {
  // Leaving early for 1.0 saves a walk through every nested document, as scaling by 1 changes no
  // number.
  if (factor == 1.0 || !isValidObj()) return 1;
  (void)getBoundingBox().m3dGeomOpBaseC::scale(factor);
  // Goes through the members' own scale, so their documents grow along with their placements;
  // scalePlacements is the variant that leaves the documents alone.
  scaleChildren(factor, m3dMemberC::getClassKey());
  getMates().scaleChildren(factor, mzComStringC());
  return 1;
}

// Moving the placements is enough to move the content: each "MAT" carries its document into this
// assembly's frame, so applying matrix after it shifts the whole document without touching its
// geometry. Mates and box are stored directly in that frame and need the matrix themselves.
int32_t m3dAsmC::transform(const matrix4& matrix) const {
  if (!isValidObj()) return 1;
  (void)getMembers().transformMembers(matrix);
  getMates().transformChildren(matrix, mzComStringC());
  (void)getBoundingBox().m3dGeomOpBaseC::transform(matrix);
  return 1;
}

m3dNodeListT m3dAsmC::collectParts() const {
  m3dNodeListT parts;
  bool complete = true;
  forEachMemberDocument(*this, [&](const m3dDocumentC& document) {
    if (complete) appendAll(parts, document.collectParts(), complete);
  });
  // A partial list is dropped, so a caller gets either all parts or an empty list; an empty result
  // can therefore also mean that memory ran out.
  if (!complete) return {};
  return parts;
}

m3dNodeListT m3dAsmC::collectDocuments() const {
  m3dNodeListT documents;
  if (!isValidObj()) return documents;
  // The assembly puts itself in first, so every holder stands before the documents it holds.
  // changeUnitBase relies on finding its own node in this list and skipping it.
  bool complete = documents.add(getThis());
  forEachMemberDocument(*this, [&](const m3dDocumentC& document) {
    if (complete) appendAll(documents, document.collectDocuments(), complete);
  });
  if (!complete) return {};
  return documents;
}

void m3dAsmC::scalePlacements(double factor) const {
  if (factor == 1.0 || !isValidObj()) return;
  const m3dMembersC members = getMembers();
  // Only translations change here. Rotations carry no length, and the member documents convert
  // their own numbers in changeUnitBase.
  for (int32_t k = 0; k < members.countItems(); ++k) members.getItem(k).scaleMatrix(factor);
  getMates().scaleChildren(factor, mzComStringC());
}

void m3dAsmC::changeUnitBase(double unit, bool recursive) const {
  if (!isValidObj() || !isUsableUnit(unit)) return;
  const m3dAsmDocPrefsC prefs = getAsmPrefs();
  // Must be read before storeUnit overwrites it, because the factor comes from the old value. With
  // 25.4 stored and 1 requested the factor is 25.4, so a translation of 10 becomes 254. A second
  // call with the same unit finds no difference and scales nothing.
  const double old = storedUnitOf(prefs);
  if (unit != old) {
    scalePlacements(old / unit);
    storeUnit(prefs, unit);
  }
  if (!recursive) return;
  // Every nested document once: the list holds the documents of nested assemblies too, so those
  // change their own placements only.
  const m3dNodeListT documents = collectDocuments();
  for (uint32_t k = 0; k < documents.count(); ++k) {
    // This assembly's placements were converted above; going through it again would start the
    // recursion anew.
    if (documents[k] == getThis()) continue;
    const m3dDocumentC document(documents[k], false);
    document.changeUnitBase(unit, isValidClass(documents[k]) ? false : recursive);
  }
}

void m3dAsmC::resolvePatterns(bool recursive) const {
  // Passing true on carries the call down through nested assemblies; without recursive an assembly
  // has nothing of its own to resolve.
  if (recursive) forEachMemberDocument(*this, [](const m3dDocumentC& d) { d.resolvePatterns(true); });
}

void m3dAsmC::resolveBodies(bool recursive) const {
  if (recursive) forEachMemberDocument(*this, [](const m3dDocumentC& d) { d.resolveBodies(true); });
}

void m3dAsmC::resolveSweeps(bool recursive) const {
  if (recursive) forEachMemberDocument(*this, [](const m3dDocumentC& d) { d.resolveSweeps(true); });
}

int32_t m3dAsmC::removeNegativeMembers() const {
  if (!isValid()) return 0;
  int32_t removed = 0;
  const m3dMembersC members = getMembers();
  // Counting down keeps the indexes still to be visited valid, since unlinking a member only
  // shifts those behind it.
  for (int32_t k = members.countItems() - 1; k >= 0; --k) {
    const m3dMemberC member = members.getItem(k);
    // The test comes first because getAssembly would create an empty "ASSEMBLY" under a member
    // that holds a part.
    if (member.isInAssembly()) removed += member.getAssembly().removeNegativeMembers();
    if (member.isNegative()) {
      // A second, non-owning view does the release. The node is freed with its subtree, so member
      // must not be used after this.
      metaObjectC unlinked(member.getThis(), false);
      (void)unlinked.unlink(true);
      ++removed;
    }
  }
  return removed;
}

int32_t m3dAsmC::getNegativeParts(pageMemC<m3dPartC, 8>& parts, pageMemC<matrix4, 8>& matrices) const {
  const m3dMembersC members = getMembers();
  for (int32_t k = 0; k < members.countItems(); ++k) {
    const m3dMemberC member = members.getItem(k);
    if (!member.isNegative()) continue;
    if (!parts.add(member.getPart())) return -1;
    // The part is already in its list when its matrix fails to fit, so it is taken out again to
    // keep the entries paired. Both lists are appended to, not cleared, so they must come in with
    // equal lengths for the pairing to hold.
    if (!matrices.add(member.getMatrix())) {
      (void)parts.remove(parts.count() - 1);
      return -1;
    }
  }
  return 0;
}

m3dAsmC m3dDocumentC::getRootAssembly() const {
  metaTreePtrT node = getThis();
  // Each round climbs two levels, from a document to its member and on to the assembly around it.
  // A document that sits in no member is its own root, so for a lone part the answer is a view
  // whose isValid is false.
  while (node) {
    const metaTreePtrT parent = metaops::parentOf(node);
    if (!m3dMemberC::isValidClass(parent)) break;
    // A member at the top of its tree has nothing above it.
    const metaTreePtrT above = metaops::parentOf(parent);
    if (!above) break;
    node = above;
  }
  return m3dAsmC(node, false);
}

// Members ------------------------------------------------------------------------------------------

bool m3dMemberC::isNegative() const { return isInPart() && getPart().isNegative(); }

m3dMemberC m3dMemberAsmC::getParentMember() const {
  if (!isValidObj()) return m3dMemberC();
  return m3dMemberC(getParent(), false);
}

m3dAsmC m3dMemberC::getParentAssembly() const {
  if (!isValidObj()) return m3dAsmC();
  return m3dAsmC(getParent(), false);
}

m3dMembersC m3dMemberC::getParentMembers() const {
  if (!isValidObj()) return m3dMembersC();
  return m3dMembersC(getParent(), false);
}

bool m3dMemberC::getMatrixInAssembly(const m3dAsmC& assembly, matrix4& matrix) const {
  if (!isValid()) return false;
  matrix = matrix4::identity();
  m3dMemberC member = *this;
  // Starts at the identity and multiplies outwards. For pure translations, a member at x = 5
  // inside an assembly placed at x = 10 gives 15. The order matters as soon as rotations are
  // involved, since the inner placement has to apply first.
  while (member.isValid()) {
    // This member's placement first, then the enclosing ones.
    matrix = matrix4::applyThen(matrix, member.getMatrix());
    const m3dMemberAsmC holder(member.getParent(), false);
    if (!holder.isValid()) return false;
    // Compared by node, not by content, so another assembly with the same data doesn't end the
    // climb.
    if (holder.getThis() == assembly.getThis()) return true;
    member = holder.getParentMember();
  }
  return false;
}

m3dAsmC m3dMembersC::getAssembly() const { return m3dAsmC(getThis(), false); }

int32_t m3dMembersC::indexOfMember(const m3dMemberC& member) const {
  if (!member.isValidObj()) return -1;
  int32_t index = 0;
  std::string key;
  for (metaTreePtrT child = metaops::firstChild(getThis()); child; child = metaops::nextSibling(child)) {
    // Other children don't count, so the index agrees with the order in which membersUpTo lists
    // members. Paths written by build depend on that.
    if (!metaops::keyTextInto(child, key) || key != "MEMBER") continue;
    if (child == member.getThis()) return index;
    ++index;
  }
  return -1;
}

int32_t m3dMembersC::transformMembers(const matrix4& matrix) const {
  for (int32_t k = 0; k < countItems(); ++k) getItem(k).transformMatrix(matrix);
  return 1;
}

int32_t m3dMembersC::scale(double factor) const {
  scaleChildren(factor, m3dMemberC::getClassKey());
  return 1;
}

// Member paths -------------------------------------------------------------------------------------

int32_t memberPath::popIndex() {
  // Cuts from the right because the root level stands last. "1@3" answers 3 and leaves "1"; the
  // next call finds no "@", answers 1 and leaves rest empty.
  const int32_t at = rest_.lastIndexOf(mzComStringC("@"));
  const mzComStringC number = at < 0 ? rest_ : rest_.mid(at + 1);
  rest_ = at < 0 ? mzComStringC() : rest_.left(at);
  bool ok = false;
  const int32_t value = number.toInt(&ok);
  // 0 can serve as the failure answer because positions start at 1.
  return ok ? value : 0;
}

m3dMemberC memberPath::resolve(const m3dAsmC& assembly) {
  // Lists each level only as far as the wanted member, which suits a single lookup.
  return resolveIn(assembly.getThis(), *this,
                   [](metaTreePtrT node, int32_t index) { return nthOf(membersUpTo(node, index), index); });
}

m3dMemberC m3dMemberIndexC::resolve(const mzComStringC& text) const {
  memberPath path(text);
  return resolveIn(assembly_, path, [this](metaTreePtrT node, int32_t index) {
    // The node is the cache key. A level is filled only when its entry is new, so a level without
    // members is remembered as an empty list too. The stored handles go stale if members are
    // added, removed or freed.
    const auto [level, added] = levels_.try_emplace(node);
    if (added) level->second = membersUpTo(node, -1);
    return nthOf(level->second, index);
  });
}

bool memberPath::build(const m3dAsmC& assembly, const m3dMemberC& member) {
  // Cleared before any test, so every failing return leaves an empty path, not the previous one.
  path_ = mzComStringC();
  rest_ = mzComStringC();
  if (!assembly.isValid()) return false;
  mzComStringC text;
  m3dMemberC current = member;
  while (current.isValid()) {
    const int32_t index = current.getParentMembers().indexOfMember(current);
    if (index < 0) return false;
    const mzComStringC number = mzComStringC::number(index + 1);
    // Climbing meets the innermost member first, so each outer number is appended on the right.
    // Position 1 inside the root's third member gives "1", then "1@3", the order popIndex expects.
    text = text.length() == 0 ? number : text + mzComStringC("@") + number;
    const m3dMemberAsmC holder(current.getParent(), false);
    if (!holder.isValid()) return false;
    if (holder.getThis() == assembly.getThis()) {
      path_ = text;
      rest_ = text;
      return true;
    }
    // When holder is the top of the tree this view is no "MEMBER", which ends the loop and reports
    // failure.
    current = holder.getParentMember();
  }
  return false;
}

memberPath memberPath::create(const m3dMemberC& member, const m3dAsmC& assembly) {
  // The result of build is dropped, so a member that can't be reached from assembly shows only as
  // a path of length 0.
  memberPath path;
  (void)path.build(assembly, member);
  return path;
}
