#include "QuilMetaApi/m3d/m3dDocument.h"

#include <cmath>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaObjValue.h"

namespace {

// A document operation in its base form: the same operation of the prototype registered for the
// node's element name in the document registry; fallback() without one.
template <class Call, class Fallback>
auto forwardDocument(const m3dDocumentC& self, Call&& call, Fallback&& fallback) {
  return metaForwardOrElse(metaRegistry3dDocuments, self, call, fallback);
}

template <class Call>
void forwardDocument(const m3dDocumentC& self, Call&& call) {
  metaForwardOrElse(metaRegistry3dDocuments, self, call, [] {});
}

pageMemC<mzComStringC, 8> prefixesOf(const m3dDocAttrC& attributes) {
  return attributes.getDocNamePrefix().getItems();
}

}  // namespace

m3dNodeListT m3dDocumentC::collectParts() const {
  return forwardDocument(
      *this, [](const m3dDocumentC& p) { return p.collectParts(); }, [] { return m3dNodeListT(); });
}

m3dNodeListT m3dDocumentC::collectDocuments() const {
  return forwardDocument(
      *this, [](const m3dDocumentC& p) { return p.collectDocuments(); }, [] { return m3dNodeListT(); });
}

void m3dDocumentC::collectCosmeticSketches(const matrixC4x4<double>& view, metaTreePtrT target) const {
  forwardDocument(*this, [&](const m3dDocumentC& p) { p.collectCosmeticSketches(view, target); });
}

void m3dDocumentC::collectDrillingRecords(const matrixC4x4<double>& view, drillingRecordList& records,
                                          int32_t all) const {
  forwardDocument(*this, [&](const m3dDocumentC& p) { p.collectDrillingRecords(view, records, all); });
}

void m3dDocumentC::changeUnitBase(double unit, bool recursive) const {
  forwardDocument(*this, [&](const m3dDocumentC& p) { p.changeUnitBase(unit, recursive); });
}

void m3dDocumentC::resolvePatterns(bool recursive) const {
  forwardDocument(*this, [&](const m3dDocumentC& p) { p.resolvePatterns(recursive); });
}

void m3dDocumentC::resolveBodies(bool recursive) const {
  forwardDocument(*this, [&](const m3dDocumentC& p) { p.resolveBodies(recursive); });
}

void m3dDocumentC::resolveSweeps(bool recursive) const {
  forwardDocument(*this, [&](const m3dDocumentC& p) { p.resolveSweeps(recursive); });
}

m3dDocAttrC m3dDocumentC::getDocumentAttr() const {
  return forwardDocument(
      *this, [](const m3dDocumentC& p) { return p.getDocumentAttr(); }, [] { return m3dDocAttrC(); });
}

m3dDocAttrC m3dDocumentC::getDocAttr() const { return getDocumentAttr(); }

m3dDocPrefsC m3dDocumentC::getDocPrefs() const {
  return forwardDocument(
      *this, [](const m3dDocumentC& p) { return p.getDocPrefs(); }, [] { return m3dDocPrefsC(); });
}

m3dBoundingBoxC m3dDocumentC::getBoundingBox() const {
  return m3dBoundingBoxC(getSafeAttr(m3dBoundingBoxC::getClassKey()), false);
}

m3dMatesC m3dDocumentC::getMates() const { return m3dMatesC(getSafeAttr(m3dMatesC::getClassKey()), false); }

int32_t m3dDocumentC::getDocNumber(attrStateE& state) const {
  return metaObjIntC(getSafeAttr(mzComStringC("DOCNR")), false).get(state);
}

void m3dDocumentC::setDocNumber(int32_t number) const {
  metaObjIntC(getSafeAttr(mzComStringC("DOCNR")), false).set(number);
}

int32_t m3dDocumentC::numberDocuments(int32_t first) const {
  const m3dNodeListT documents = collectDocuments();
  for (uint32_t k = 0; k < documents.count(); ++k) {
    m3dDocumentC(documents[k], false).setDocNumber(first + static_cast<int32_t>(k));
  }
  return first + static_cast<int32_t>(documents.count()) - 1;
}

metaTreePtrT m3dDocumentC::findDocumentByNumber(int32_t number) const {
  const m3dNodeListT documents = collectDocuments();
  for (uint32_t k = 0; k < documents.count(); ++k) {
    if (m3dDocumentC(documents[k], false).getDocNumber() == number) return documents[k];
  }
  return nullptr;
}

bool m3dDocumentC::isUsableUnit(double unit) { return std::isfinite(unit) && unit > 0; }

double m3dDocumentC::storedUnitOf(const mDocumentPrefsC& prefs) {
  const double unit = prefs.getUnitBase(ATTRVALUEREF);
  return isUsableUnit(unit) ? unit : 1.0;
}

void m3dDocumentC::storeUnit(const mDocumentPrefsC& prefs, double unit) {
  attrStateE state = attrNotFound;
  (void)prefs.getUnitBase(state);
  if (state != attrFound) metaObjectC(prefs.getSafeAttr(mzComStringC("UNITBASE")), false).clearAttrs();
  prefs.setUnitBase(unit);
}

m3dDocumentC* m3dDocumentC::findPrototype(const mzComStringC& name) {
  return dynamic_cast<m3dDocumentC*>(::findPrototype(metaRegistry3dDocuments, name));
}

m3dPartAttrC m3dPartC::getPartAttr() const {
  return m3dPartAttrC(getSafeAttr(m3dPartAttrC::getClassKey()), false);
}

m3dPartDocPrefsC m3dPartC::getPartPrefs() const {
  return m3dPartDocPrefsC(getSafeAttr(m3dPartDocPrefsC::getClassKey()), false);
}

pageMemC<mzComStringC, 8> m3dPartC::getDocNamePrefixes() const { return prefixesOf(getPartAttr()); }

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
  if (!m3dSketchC::isValidClass(sketch)) return false;
  name = m3dGeomOpBaseC(sketch.getThis(), false).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  draws = part.getCosmeticDraws();
  return draws.isValidObj();
}

}  // namespace

m3dCosSketchC m3dPartC::getCosmeticSketch(const metaObjectVirtualDataBaseC& sketch) const {
  mzComStringC name;
  m3dCosmeticDrawsC draws;
  if (!sketchAndDraws(*this, sketch, name, draws)) return m3dCosSketchC();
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

m3dDocAttrC m3dPartC::getDocumentAttr() const { return getPartAttr(); }

m3dDocPrefsC m3dPartC::getDocPrefs() const { return getPartPrefs(); }

m3dAsmAttrC m3dAsmC::getAsmAttr() const {
  return m3dAsmAttrC(getSafeAttr(m3dAsmAttrC::getClassKey()), false);
}

m3dAsmDocPrefsC m3dAsmC::getAsmPrefs() const {
  return m3dAsmDocPrefsC(getSafeAttr(m3dAsmDocPrefsC::getClassKey()), false);
}

pageMemC<mzComStringC, 8> m3dAsmC::getDocNamePrefixes() const { return prefixesOf(getAsmAttr()); }

m3dDocAttrC m3dAsmC::getDocumentAttr() const { return getAsmAttr(); }

m3dDocPrefsC m3dAsmC::getDocPrefs() const { return getAsmPrefs(); }

// Document containers -------------------------------------------------------------------------------

int32_t m3dDocumentContainerC::scale(double factor) const {
  (void)getDocument().scale(factor);
  scaleMatrix(factor);
  return 1;
}

int32_t m3dDocumentContainerC::transform(const matrixC4x4<double>& matrix) const {
  (void)getDocument().transform(matrix);
  transformMatrix(matrix);
  return 1;
}

int32_t m3dToolDocumentC::scale(double factor) const { return getDocument().scale(factor); }

int32_t m3dToolDocumentC::transform(const matrixC4x4<double>& matrix) const {
  return getDocument().transform(matrix);
}

int32_t m3dToolDocumentsC::scale(double factor) const {
  scaleChildren(factor, m3dToolDocumentC::getClassKey());
  return 1;
}

int32_t m3dToolDocumentsC::transform(const matrixC4x4<double>& matrix) const {
  transformChildren(matrix, m3dToolDocumentC::getClassKey());
  return 1;
}
