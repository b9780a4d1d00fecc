/*
 * Carries out document operations on a view whose concrete class is not known, by handing them to
 * the prototype registered for the node's element name. Without a prototype, queries answer an
 * empty list or view and the other forwarded operations do nothing. Numbering and lookup by number
 * build on the forwarded collectDocuments, so they cover the documents that the concrete class
 * reports, in its order. The unit helpers keep unusable length units from reaching calculations,
 * and a container passes scaling and transforming on to its document before its own matrix.
 */
#include "QuilMetaApi/m3d/m3dDocument.h"

#include <cmath>

#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaObjValue.h"

namespace {

// A document operation in its base form: the same operation of the prototype registered for the
// node's element name in the document registry; fallback() without one.
template <class Call, class Fallback>
auto forwardDocument(const m3dDocumentC& self, Call&& call, Fallback&& fallback) {
  return metaForwardOrElse(metaRegistry3dDocuments, self, call, fallback);
}

// The form for operations without a result, chosen by its missing fallback argument; an element
// name without prototype is passed over silently.
template <class Call>
void forwardDocument(const m3dDocumentC& self, Call&& call) {
  metaForwardOrElse(metaRegistry3dDocuments, self, call, [] {});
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

// Unlike getBoundingBox and getMates, this cannot create the block itself, because its element
// name depends on the document class; hence the forwarding.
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

// Numbers run on without gaps in collection order, and the last one given is returned. With first
// 5 and three documents they get 5, 6 and 7, and the answer is 7; with no documents it is 4, so
// answer + 1 is the next free number either way.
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
    // The first match in collection order wins when numbers repeat. getDocNumber adds an empty
    // "DOCNR" to documents without one, so the search can change the tree.
    if (m3dDocumentC(documents[k], false).getDocNumber() == number) return documents[k];
  }
  return nullptr;
}

// The finite test rejects NaN and infinity, the comparison rejects zero and negative units.
bool m3dDocumentC::isUsableUnit(double unit) { return std::isfinite(unit) && unit > 0; }

double m3dDocumentC::storedUnitOf(const mDocumentPrefsC& prefs) {
  const double unit = prefs.getUnitBase(ATTRVALUEREF);
  // Falls back to 1.0, so a caller can divide by the result: a stored 25.4 comes back as 25.4, a
  // stored 0 or -2 as 1.
  return isUsableUnit(unit) ? unit : 1.0;
}

void m3dDocumentC::storeUnit(const mDocumentPrefsC& prefs, double unit) {
  // Read only for its state, to learn whether the element already holds a unit.
  attrStateE state = attrNotFound;
  (void)prefs.getUnitBase(state);
  // Whatever else the element contains is cleared before the unit is written; a unit already there
  // is simply set anew.
  if (state != attrFound) metaObjectC(prefs.getSafeAttr(mzComStringC("UNITBASE")), false).clearAttrs();
  // The unit is written as given, so a caller that needs a usable one tests it with isUsableUnit
  // beforehand.
  prefs.setUnitBase(unit);
}

m3dDocumentC* m3dDocumentC::findPrototype(const mzComStringC& name) {
  return dynamic_cast<m3dDocumentC*>(::findPrototype(metaRegistry3dDocuments, name));
}

// Document containers -------------------------------------------------------------------------------

int32_t m3dDocumentContainerC::scale(double factor) const {
  (void)getDocument().scale(factor);
  scaleMatrix(factor);
  // The document's own answer is dropped, so 1 does not tell whether a document was there to
  // scale.
  return 1;
}

int32_t m3dDocumentContainerC::transform(const matrixC4x4<double>& matrix) const {
  (void)getDocument().transform(matrix);
  // Contents and placement both receive the same matrix, the document first; a change to one of
  // the two steps has to consider the other.
  transformMatrix(matrix);
  return 1;
}
