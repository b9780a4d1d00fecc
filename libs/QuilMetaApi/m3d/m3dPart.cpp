// The document operations of a part: scale and transform of its contents, unit changes, the
// resolving of its feature list (and of its tool documents' documents), detail levels.
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// Unlinks the node from its tree and frees it.
void unlinkAndFree(metaTreePtrT node) {
  metaObjectC removed(node, false);
  (void)removed.unlink(true);
}

// The part's "TOOLDOCS" when it has one; a view without node, and nothing created, otherwise.
m3dToolDocumentsC existingToolDocuments(const m3dPartC& part) {
  return m3dToolDocumentsC(part.findAttr(m3dToolDocumentsC::getClassKey()), false);
}

// The operation on the document of every tool document that holds one; the count is read again
// after each, since a resolve may change the tree.
template <class Call>
void forEachToolDocument(const m3dPartC& part, Call&& call) {
  const m3dToolDocumentsC tools = existingToolDocuments(part);
  for (int32_t k = 0; k < tools.countItems(); ++k) {
    const m3dDocumentC document = tools.getItem(k).getDocument();
    if (document.isValidObj()) call(document);
  }
}

// A block of the part scaled / transformed through the prototype registered for its element name,
// or through its own class without one.
template <class Block>
void scaleBlock(const Block& block, double factor) {
  if (m3dGeomOpBaseC::findPrototype(block.getNodeClassKey())) {
    (void)block.m3dGeomOpBaseC::scale(factor);
  } else {
    (void)block.scale(factor);
  }
}

template <class Block>
void transformBlock(const Block& block, const matrixC4x4<double>& matrix) {
  if (m3dGeomOpBaseC::findPrototype(block.getNodeClassKey())) {
    (void)block.m3dGeomOpBaseC::transform(matrix);
  } else {
    (void)block.transform(matrix);
  }
}

}  // namespace

m3dPartC m3dPartC::ofChild(const metaObjectVirtualDataBaseC& child) {
  if (!child.isValidObj()) return m3dPartC();
  return m3dPartC(child.getParent(), false);
}

m3dToolDocumentsC m3dPartC::getToolDocuments() const {
  return m3dToolDocumentsC(getSafeAttr(m3dToolDocumentsC::getClassKey()), false);
}

m3dPartDetailLevelC m3dPartC::getDetailLevel() const {
  return m3dPartDetailLevelC(getSafeAttr(m3dPartDetailLevelC::getClassKey()), false);
}

m3dPartExprC m3dPartC::getPartExpr() const {
  return m3dPartExprC(getSafeAttr(m3dPartExprC::getClassKey()), false);
}

// Geometry -----------------------------------------------------------------------------------------

void m3dPartC::scaleContents(double factor) const {
  if (factor == 1.0 || !isValidObj()) return;
  scaleBlock(getItems(), factor);
  scaleBlock(getConnections(), factor);
  scaleBlock(getCosmeticDraws(), factor);
  scaleBlock(getAnnotationSets(), factor);
  scaleBlock(getConstructionItems(), factor);
}

int32_t m3dPartC::scale(double factor) const {
  if (!isValidObj()) return 1;
  scaleContents(factor);
  scaleBlock(getToolDocuments(), factor);
  scaleBlock(getBoundingBox(), factor);
  return 1;
}

int32_t m3dPartC::transform(const matrixC4x4<double>& matrix) const {
  if (!isValidObj()) return 1;
  transformBlock(getItems(), matrix);
  transformBlock(getConnections(), matrix);
  transformBlock(getCosmeticDraws(), matrix);
  transformBlock(getToolDocuments(), matrix);
  transformBlock(getAnnotationSets(), matrix);
  transformBlock(getBoundingBox(), matrix);
  return 1;
}

// Document operations ------------------------------------------------------------------------------

m3dNodeListT m3dPartC::collectParts() const {
  m3dNodeListT parts;
  if (isValidObj() && !parts.add(getThis())) return {};
  return parts;
}

m3dNodeListT m3dPartC::collectDocuments() const { return collectParts(); }

void m3dPartC::changeUnitBase(double unit, bool recursive) const {
  if (!isValidObj() || !isUsableUnit(unit)) return;
  const m3dPartDocPrefsC prefs = getPartPrefs();
  const double old = storedUnitOf(prefs);
  if (unit == old) return;
  const double factor = old / unit;
  scaleContents(factor);
  storeUnit(prefs, unit);
  if (!recursive) return;
  // Each tool document is scaled whole; its own unit base stays.
  const m3dToolDocumentsC tools = existingToolDocuments(*this);
  for (int32_t k = 0; k < tools.countItems(); ++k) (void)tools.getItem(k).scale(factor);
}

void m3dPartC::resolvePatterns(bool recursive) const {
  if (!isValidObj()) return;
  getItems().resolvePatterns();
  if (recursive) forEachToolDocument(*this, [](const m3dDocumentC& d) { d.resolvePatterns(true); });
}

void m3dPartC::resolveBodies(bool recursive) const {
  if (!isValidObj()) return;
  (void)getItems().resolveBodies(1);
  if (recursive) forEachToolDocument(*this, [](const m3dDocumentC& d) { d.resolveBodies(true); });
}

void m3dPartC::resolveSweeps(bool recursive) const {
  if (!isValidObj()) return;
  (void)getItems().resolveSweeps();
  if (recursive) forEachToolDocument(*this, [](const m3dDocumentC& d) { d.resolveSweeps(true); });
}

void m3dPartItemsC::resolvePatterns() const {
  if (!isValidObj()) return;
  const mzComStringC patternKey = m3dFeatPatternC::getClassKey();
  metaTreePtrT item = metaops::lastSibling(metaops::firstChild(getThis()));
  while (item) {
    // Taken first: a resolve replaces the pattern by items at its place.
    const metaTreePtrT previous = metaops::prevSibling(item);
    const m3dFeatGenC feature(item, false);
    if (feature.getNodeClassKey() == patternKey) (void)feature.resolve();
    item = previous;
  }
}

// Detail levels ------------------------------------------------------------------------------------

int32_t m3dPartC::applyDetailLevel(const mzComStringC& name) const {
  if (!isValidObj()) return 0;
  const m3dPartDetailLevelEntryC entry = getDetailLevel().findEntry(name);
  if (!entry.isValidObj()) return 0;
  const pageMemC<mzComStringC, 8> excluded = entry.getExcludeFeatureList().getItems();
  const m3dPartItemsC items = getItems();
  for (uint32_t k = 0; k < excluded.count(); ++k) {
    const m3dFeatGenC feature = items.findFeatureByName(excluded[k]);
    if (!feature.isValidObj()) continue;
    if (m3dSketchC::isValidClass(feature)) {
      const pageMemC<m3dCosSketchC, 8> cosmetic = getCosmeticSketches(feature);
      for (uint32_t c = 0; c < cosmetic.count(); ++c) unlinkAndFree(cosmetic[c].getThis());
    }
    unlinkAndFree(feature.getThis());
  }
  return 1;
}
