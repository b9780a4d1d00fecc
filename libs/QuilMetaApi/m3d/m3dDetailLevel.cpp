/*
 * Looks up detail level entries and part expressions by walking their containers in order, and
 * edits the exclude lists of all entries in one step. The walks read through accessors that create
 * missing children, so even a search can add empty elements to the tree. Replacing an excluded
 * feature first gathers the new contents of each affected list and writes only after all of them
 * are complete. The geometry content of an entry is kept as a single child under its own element,
 * which the getter reads without creating it.
 */
#include "QuilMetaApi/m3d/m3dDetailLevel.h"

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

const char* const kGeomRepContent = "GEOMREPCONTENT";

}  // namespace

// Detail levels -----------------------------------------------------------------------------------

m3dPartDetailLevelEntriesC m3dPartDetailLevelC::getEntries() const {
  return m3dPartDetailLevelEntriesC(getSafeAttr(m3dPartDetailLevelEntriesC::getClassKey()), false);
}

m3dPartDetailLevelEntryC m3dPartDetailLevelC::findEntry(const mzComStringC& name) const {
  const m3dPartDetailLevelEntriesC entries = getEntries();
  for (int32_t k = 0; k < entries.getEntryCount(); ++k) {
    const m3dPartDetailLevelEntryC entry = entries.getEntry(k);
    // Reading the name adds an empty "NAME" to an entry that lacks one, so entries passed on the
    // way may change.
    if (entry.getName() == name) return entry;
  }
  return m3dPartDetailLevelEntryC();
}

pageMemC<mzComStringC, 8> m3dPartDetailLevelC::getEntryNames() const {
  pageMemC<mzComStringC, 8> names;
  const m3dPartDetailLevelEntriesC entries = getEntries();
  for (int32_t k = 0; k < entries.getEntryCount(); ++k) {
    // A failed add drops the names gathered so far, as a partial list would look complete. The
    // caller cannot tell this empty result from a part without entries.
    if (!names.add(entries.getEntry(k).getName())) return {};
  }
  return names;
}

bool m3dPartDetailLevelC::replaceExcludedFeature(const mzComStringC& oldName,
                                                 const pageMemC<mzComStringC, 8>& newNames) const {
  // Every new list is made before any list is written, so that memory running out changes none.
  pageMemC<metaTreePtrT, 8> lists;
  pageMemC<pageMemC<mzComStringC, 8>, 8> contents;
  const m3dPartDetailLevelEntriesC entries = getEntries();
  for (int32_t k = 0; k < entries.getEntryCount(); ++k) {
    const m3dPartDetailLevelExcludeFeatureListC list = entries.getEntry(k).getExcludeFeatureList();
    const pageMemC<mzComStringC, 8> names = list.getItems();
    // A copy with fewer names than the list has children is incomplete; writing it back would lose
    // items, so the whole replacement stops here.
    if (names.count() != static_cast<uint32_t>(list.getAttrCount())) return false;
    uint32_t found = names.count();
    // Searches from the end, because the last match is the one to replace. The test comes before
    // the decrement, so the unsigned index stops at 0 without wrapping; found keeps names.count()
    // when nothing matches.
    for (uint32_t i = names.count(); i-- > 0;) {
      if (names[i] == oldName) {
        found = i;
        break;
      }
    }
    if (found == names.count()) continue;
    pageMemC<mzComStringC, 8> replaced;
    bool complete = true;
    // The new list is the items before the match, then newNames, then the items after it. For A,
    // B, A, C with A replaced by X, Y, found is 2 and the result is A, B, X, Y, C.
    for (uint32_t i = 0; i < found && complete; ++i) complete = replaced.add(names[i]);
    for (uint32_t i = 0; i < newNames.count() && complete; ++i) complete = replaced.add(newNames[i]);
    for (uint32_t i = found + 1; i < names.count() && complete; ++i) complete = replaced.add(names[i]);
    // A copy that memory does not hold is empty.
    if (!complete || !lists.add(list.getThis()) || !contents.add(replaced) ||
        contents[contents.count() - 1].count() != replaced.count()) {
      return false;
    }
  }
  // lists and contents grow together, so index i pairs each list with its own new items.
  for (uint32_t i = 0; i < lists.count(); ++i) {
    m3dPartDetailLevelExcludeFeatureListC(lists[i], false).setItems(contents[i]);
  }
  return true;
}

mzComStringC m3dPartDetailLevelEntryC::getName(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("NAME")), false).get(state);
}

m3dPartDetailLevelExcludeFeatureListC m3dPartDetailLevelEntryC::getExcludeFeatureList() const {
  return m3dPartDetailLevelExcludeFeatureListC(
      getSafeAttr(m3dPartDetailLevelExcludeFeatureListC::getClassKey()), false);
}

void m3dPartDetailLevelEntryC::setGeomRepContent(metaTreePtrT node, bool owns) const {
  if (!isValidObj()) return;
  (void)removeAttrsOfClass(mzComStringC(kGeomRepContent));
  (void)addAttr(mzComStringC(kGeomRepContent), node, owns ? 0 : 1);
}

metaTreePtrT m3dPartDetailLevelEntryC::getGeomRepContent() const {
  return metaops::firstChild(findAttr(mzComStringC(kGeomRepContent)));
}

// Expressions -------------------------------------------------------------------------------------

m3dPartExprRefsC m3dPartExprC::getRefs() const {
  return m3dPartExprRefsC(getSafeAttr(m3dPartExprRefsC::getClassKey()), false);
}

metaObjectRefC m3dPartExprRefC::getTargetRef() const {
  return metaObjectRefC(getSafeAttr(metaObjectRefC::getElementKey()), false);
}

mzComStringC m3dPartExprRefC::getExpression(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("EXPR")), false).get(state);
}

m3dPartEpxrRefDependVarsC m3dPartExprRefC::getDependVars() const {
  return m3dPartEpxrRefDependVarsC(getSafeAttr(m3dPartEpxrRefDependVarsC::getClassKey()), false);
}

m3dPartExprRefC m3dPartExprRefsC::findRefByTarget(metaTreePtrT node) const {
  // A reference that resolves to nothing could compare equal to null, so a null node is turned
  // away before the search.
  if (!node) return m3dPartExprRefC();
  const int32_t count = getRefCount();
  for (int32_t k = 0; k < count; ++k) {
    const m3dPartExprRefC ref = getRef(k);
    // Compares node identity, not content: an equal copy of the target elsewhere in the tree does
    // not match.
    if (ref.isValidObj() && ref.getTargetRef().resolveTarget(true) == node) return ref;
  }
  return m3dPartExprRefC();
}
