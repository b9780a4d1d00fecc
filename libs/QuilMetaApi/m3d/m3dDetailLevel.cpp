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
    if (entry.getName() == name) return entry;
  }
  return m3dPartDetailLevelEntryC();
}

pageMemC<mzComStringC, 8> m3dPartDetailLevelC::getEntryNames() const {
  pageMemC<mzComStringC, 8> names;
  const m3dPartDetailLevelEntriesC entries = getEntries();
  for (int32_t k = 0; k < entries.getEntryCount(); ++k) (void)names.add(entries.getEntry(k).getName());
  return names;
}

void m3dPartDetailLevelC::replaceExcludedFeature(const mzComStringC& oldName,
                                                 const pageMemC<mzComStringC, 8>& newNames) const {
  const m3dPartDetailLevelEntriesC entries = getEntries();
  for (int32_t k = 0; k < entries.getEntryCount(); ++k) {
    const m3dPartDetailLevelExcludeFeatureListC list = entries.getEntry(k).getExcludeFeatureList();
    const pageMemC<mzComStringC, 8> names = list.getItems();
    uint32_t found = names.count();
    for (uint32_t i = names.count(); i-- > 0;) {
      if (names[i] == oldName) {
        found = i;
        break;
      }
    }
    if (found == names.count()) continue;
    pageMemC<mzComStringC, 8> replaced;
    for (uint32_t i = 0; i < found; ++i) (void)replaced.add(names[i]);
    for (uint32_t i = 0; i < newNames.count(); ++i) (void)replaced.add(newNames[i]);
    for (uint32_t i = found + 1; i < names.count(); ++i) (void)replaced.add(names[i]);
    list.setItems(replaced);
  }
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
  if (!node) return m3dPartExprRefC();
  const int32_t count = getRefCount();
  for (int32_t k = 0; k < count; ++k) {
    const m3dPartExprRefC ref = getRef(k);
    if (ref.isValidObj() && ref.getTargetRef().resolveTarget(true) == node) return ref;
  }
  return m3dPartExprRefC();
}
