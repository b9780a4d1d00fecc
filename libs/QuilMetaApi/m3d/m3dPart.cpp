// The part: its blocks and cosmetic sketches, the scale and transform of its contents, unit
// changes, the resolving of its feature list (and of its tool documents' documents), detail
// levels.
#include "QuilMetaApi/m3d/m3dPart.h"

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/m3d/m3dToolDocument.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// Unlinks the node from its tree and frees it.
void unlinkAndFree(metaTreePtrT node) {
  // The node is gone after this call, so a caller reads whatever it still needs from it first, and
  // views on it must not be used again.
  metaObjectC removed(node, false);
  (void)removed.unlink(true);
}

// The part's "TOOLDOCS" when it has one; a view without node, and nothing created, otherwise.
m3dToolDocumentsC existingToolDocuments(const m3dPartC& part) {
  // findAttr instead of getSafeAttr: the latter would add an empty "TOOLDOCS" to each part that a
  // recursive walk merely passes through.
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
  // The qualified call switches off virtual dispatch. An unqualified block.scale would run the
  // block's own override, and a class registered for the element name would never be reached.
  if (m3dGeomOpBaseC::findPrototype(block.getNodeClassKey())) {
    (void)block.m3dGeomOpBaseC::scale(factor);
  } else {
    (void)block.scale(factor);
  }
}

// Chooses between registry and own class by the same test as scaleBlock; the two must stay in
// step, or a block taken over by another class would be scaled by one class and moved by another.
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
  // The parent is taken on trust, so child must hang directly below the part. A feature inside
  // "ITEMS" would give a part view on the "ITEMS" node.
  return m3dPartC(child.getParent(), false);
}

// const covers the view, not the tree: getSafeAttr inserts the block when it is missing. This
// holds for the block accessors below too, so code that must leave the model unchanged looks a
// block up with findAttr.
m3dToolDocumentsC m3dPartC::getToolDocuments() const {
  return m3dToolDocumentsC(getSafeAttr(m3dToolDocumentsC::getClassKey()), false);
}

m3dPartDetailLevelC m3dPartC::getDetailLevel() const {
  return m3dPartDetailLevelC(getSafeAttr(m3dPartDetailLevelC::getClassKey()), false);
}

m3dPartExprC m3dPartC::getPartExpr() const {
  return m3dPartExprC(getSafeAttr(m3dPartExprC::getClassKey()), false);
}

m3dPartAttrC m3dPartC::getPartAttr() const {
  return m3dPartAttrC(getSafeAttr(m3dPartAttrC::getClassKey()), false);
}

m3dPartDocPrefsC m3dPartC::getPartPrefs() const {
  return m3dPartDocPrefsC(getSafeAttr(m3dPartDocPrefsC::getClassKey()), false);
}

pageMemC<mzComStringC, 8> m3dPartC::getDocNamePrefixes() const {
  return getPartAttr().getDocNamePrefix().getItems();
}

m3dConnectionsC m3dPartC::getConnections() const {
  return m3dConnectionsC(getSafeAttr(m3dConnectionsC::getClassKey()), false);
}

m3dAnnotationSetsC m3dPartC::getAnnotationSets() const {
  return m3dAnnotationSetsC(getSafeAttr(m3dAnnotationSetsC::getClassKey()), false);
}

m3dPartItemsC m3dPartC::getItems() const {
  return m3dPartItemsC(getSafeAttr(m3dPartItemsC::getClassKey()), false);
}

m3dPartConstructionItemsC m3dPartC::getConstructionItems() const {
  return m3dPartConstructionItemsC(getSafeAttr(m3dPartConstructionItemsC::getClassKey()), false);
}

m3dCosmeticDrawsC m3dPartC::getCosmeticDraws() const {
  return m3dCosmeticDrawsC(getSafeAttr(m3dCosmeticDrawsC::getClassKey()), false);
}

namespace {

// The name of a sketch feature and the part's cosmetic drawings; false when the view is no
// "SKETCH" or the part has no container.
bool sketchAndDraws(const m3dPartC& part, const metaObjectVirtualDataBaseC& sketch, mzComStringC& name,
                    m3dCosmeticDrawsC& draws) {
  const m3dSketchC feature = metaDynCast<m3dSketchC>(sketch);
  if (!feature.isValidObj()) return false;
  // name is filled before the container is checked, so callers use name and draws only after a
  // true answer.
  name = feature.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  draws = part.getCosmeticDraws();
  return draws.isValidObj();
}

}  // namespace

m3dCosSketchC m3dPartC::getCosmeticSketch(const metaObjectVirtualDataBaseC& sketch) const {
  mzComStringC name;
  m3dCosmeticDrawsC draws;
  if (!sketchAndDraws(*this, sketch, name, draws)) return m3dCosSketchC();
  // An exact lookup: the sketch "SK1" leads to "SK1_COSMETIC" and to no other of its cosmetic
  // sketches; getCosmeticSketches gathers them all by prefix.
  name += mzComStringC("_COSMETIC");
  return draws.findCosSketch(name);
}

pageMemC<m3dCosSketchC, 8> m3dPartC::getCosmeticSketches(const metaObjectVirtualDataBaseC& sketch) const {
  pageMemC<m3dCosSketchC, 8> sketches;
  mzComStringC name;
  m3dCosmeticDrawsC draws;
  if (sketchAndDraws(*this, sketch, name, draws)) draws.collectCosSketchesByPrefix(name, sketches);
  return sketches;
}

double m3dPartC::getShortestSketchShape(m3dShapeBaseC& shortest) const {
  return getItems().getShortestSketchShape(shortest);
}

int32_t m3dPartC::simplifySketchLoops(double length) const { return getItems().simplifySketchLoops(length); }

// These two overrides let code that holds only an m3dDocumentC reach the part's own "PARTATTR" and
// "PARTPREFS".
m3dDocAttrC m3dPartC::getDocumentAttr() const { return getPartAttr(); }

m3dDocPrefsC m3dPartC::getDocPrefs() const { return getPartPrefs(); }

mzComStringC m3dPartC::getMType() const {
  return metaObjKeyC(getSafeAttr(mzComStringC("MTYP")), false).get(ATTRVALUEREF);
}

// The validity test comes first, so a view without node answers false without trying to create
// "MTYP". A part with an empty "MTYP" counts as not negative.
bool m3dPartC::isNegative() const { return isValidObj() && getMType() == mzComStringC("NEG"); }

// Geometry -----------------------------------------------------------------------------------------

void m3dPartC::scaleContents(double factor) const {
  // An exact comparison: a factor that differs from 1 only by rounding still scales every block.
  if (factor == 1.0 || !isValidObj()) return;
  scaleBlock(getItems(), factor);
  scaleBlock(getConnections(), factor);
  scaleBlock(getCosmeticDraws(), factor);
  scaleBlock(getAnnotationSets(), factor);
  scaleBlock(getConstructionItems(), factor);
}

int32_t m3dPartC::scale(double factor) const {
  // The answer is 1 here as well, so it does not tell a caller whether anything was scaled.
  if (!isValidObj()) return 1;
  scaleContents(factor);
  // Tool documents and bounding box are kept out of scaleContents because changeUnitBase shares
  // that method and reaches the tool documents only when recursive is set.
  scaleBlock(getToolDocuments(), factor);
  scaleBlock(getBoundingBox(), factor);
  return 1;
}

int32_t m3dPartC::transform(const matrixC4x4<double>& matrix) const {
  if (!isValidObj()) return 1;
  // The accessors create what is missing, so transforming a part without connection points leaves
  // an empty "CONNECT" behind.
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
  // A failed add gives the same empty list as a view without node; callers cannot tell the two
  // apart.
  if (isValidObj() && !parts.add(getThis())) return {};
  return parts;
}

m3dNodeListT m3dPartC::collectDocuments() const { return collectParts(); }

void m3dPartC::changeUnitBase(double unit, bool recursive) const {
  if (!isValidObj() || !isUsableUnit(unit)) return;
  const m3dPartDocPrefsC prefs = getPartPrefs();
  // The old unit has to be read before storeUnit overwrites it; read afterwards, it would always
  // give the factor 1.
  const double old = storedUnitOf(prefs);
  if (unit == old) return;
  // Keeps value times unit constant: going from unit 1 to unit 10 gives the factor 0.1, and a
  // stored length of 50 becomes 5.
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
  // The part's own list is resolved before those of its tool documents. Passing true on lets a
  // tool document continue into tool documents of its own; the two methods below descend the same
  // way.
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

// Detail levels ------------------------------------------------------------------------------------

int32_t m3dPartC::applyDetailLevel(const mzComStringC& name) const {
  if (!isValidObj()) return 0;
  const m3dPartDetailLevelEntryC entry = getDetailLevel().findEntry(name);
  if (!entry.isValidObj()) return 0;
  const pageMemC<mzComStringC, 8> excluded = entry.getExcludeFeatureList().getItems();
  const m3dPartItemsC items = getItems();
  for (uint32_t k = 0; k < excluded.count(); ++k) {
    // Looked up afresh on each turn, because earlier turns have freed features. A name listed
    // twice finds nothing the second time, unless another feature bears the same name, which is
    // then removed too.
    const m3dFeatGenC feature = items.findFeatureByName(excluded[k]);
    if (!feature.isValidObj()) continue;
    // The cosmetic sketches must go before the feature: they are found through its name, which can
    // no longer be read once its node is freed.
    if (m3dSketchC::isValidClass(feature)) {
      const pageMemC<m3dCosSketchC, 8> cosmetic = getCosmeticSketches(feature);
      // The matches were all gathered beforehand, so freeing one does not disturb a walk through
      // "COSDRAW".
      for (uint32_t c = 0; c < cosmetic.count(); ++c) unlinkAndFree(cosmetic[c].getThis());
    }
    unlinkAndFree(feature.getThis());
  }
  // 1 means that the level exists, even when its list was empty or none of its names matched a
  // feature.
  return 1;
}
