/*
 * Measures, scales, converts and collects 2D documents, and changes their unit base. A plain
 * m2dDocumentC passes each of these operations to the prototype registered for its node's element
 * name. A figure works on its own children, while a drawing runs the operation over the children
 * of its item list and adds its own dimensions when scaling. Both change units through
 * changeUnitBaseOf, which scales the geometry and then stores the new base. Child getters can
 * append missing elements, so optional parts are tested for before they are fetched.
 */
#include "QuilMetaApi/m2d/m2dDocument.h"

#include <algorithm>

#include "QuilMetaApi/m2d/m2dChild.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// Tolerances of the shape conversion of acceptShapes: the tessellation step and the fit.
constexpr double kAcceptStep = 0.01;
constexpr double kAcceptTolerance = 0.00001;

// A document operation in its base form: the same operation of the prototype registered for the
// node's element name; fallback() without one.
template <class Call, class Fallback>
auto forwardDocument(const m2dDocumentC& self, Call&& call, Fallback&& fallback) {
  return metaForwardOrElse(metaRegistry2dDocuments, self, call, fallback);
}

// Calls visit with every child of node, in order, whatever its name.
template <class Visit>
void forEachChild(metaTreePtrT node, Visit&& visit) {
  // The next sibling is read from child after visit returns, so visit must leave child linked
  // where it is.
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child))
    visit(child);
}

// Releases the first child element key of view, after the detach pass (which clears references
// that would dangle).
void unlinkAndRelease(const metaObjectVirtualDataBaseC& view, const mzComStringC& key) {
  // findAttr looks without appending, so a missing child gives a view without node and nothing is
  // released.
  metaObjectC child(view.findAttr(key), false);
  if (child.isValidObj()) (void)child.unlink(true);
}

}  // namespace

// m2dDocumentC: the forwarded base forms.

int32_t m2dDocumentC::acceptShapes(int32_t mode, const m2dNameListT& names) const {
  return forwardDocument(
      *this, [&](const m2dDocumentC& p) { return p.acceptShapes(mode, names); }, [] { return 0; });
}

void m2dDocumentC::changeUnitBase(double unit) const {
  forwardDocument(
      *this, [&](const m2dDocumentC& p) { p.changeUnitBase(unit); }, [] {});
}

metaNodeListT m2dDocumentC::collectDocuments() const {
  return forwardDocument(
      *this, [](const m2dDocumentC& p) { return p.collectDocuments(); }, [] { return metaNodeListT(); });
}

int32_t m2dDocumentC::getExtents(vectorC2d<double>& min, vectorC2d<double>& max) const {
  // The fallback leaves min and max as the caller passed them, so they hold a result only when the
  // answer is not 0.
  return forwardDocument(
      *this, [&](const m2dDocumentC& p) { return p.getExtents(min, max); }, [] { return 0; });
}

void m2dDocumentC::scale(double factor) const {
  forwardDocument(
      *this, [&](const m2dDocumentC& p) { p.scale(factor); }, [] {});
}

m2dDocAttrC m2dDocumentC::getDocAttr() const {
  return forwardDocument(
      *this, [](const m2dDocumentC& p) { return p.getDocAttr(); }, [] { return m2dDocAttrC(); });
}

m2dDocPrefsC m2dDocumentC::getDocPrefs() const {
  return forwardDocument(
      *this, [](const m2dDocumentC& p) { return p.getDocPrefs(); }, [] { return m2dDocPrefsC(); });
}

m2dDimsC m2dDocumentC::getDims() const { return m2dChild<m2dDimsC>(*this); }

m2dExplodedDimsC m2dDocumentC::getExplodedDimensions() const { return m2dChild<m2dExplodedDimsC>(*this); }

m2dDocumentC* m2dDocumentC::findPrototype(const mzComStringC& name) {
  // The leading :: selects the registry's lookup instead of this member. The answer is null when
  // nothing is found or the prototype found is not an m2dDocumentC.
  return dynamic_cast<m2dDocumentC*>(::findPrototype(metaRegistry2dDocuments, name));
}

void m2dDocumentC::changeUnitBaseOf(const mDocumentPrefsC& prefs, double unit) const {
  // A unit of 0 is ignored, as it would be the divisor below. A stored base of 0 counts as 1, so
  // asking for 1 then changes nothing and the stored 0 stays.
  if (unit == 0) return;
  double old = prefs.getUnitBase(ATTRVALUEREF);
  if (old == 0) old = 1;
  if (unit == old) return;
  // Lengths keep their real size: from base 1 to base 10 the factor is 0.1, and a coordinate of 50
  // becomes 5. The old base must be read before setUnitBase replaces it.
  scale(old / unit);
  prefs.setUnitBase(unit);
}

// Figure parts.

mObjPoint2dC m2dInsertPointC::getPoint() const { return m2dChild<mObjPoint2dC>(*this); }

double m2dInsertPointC::getRotation(attrStateE& state) const {
  return m2dChild<metaObjDoubleC>(*this, "ROTATION").get(state);
}

// Only the position is scaled; "ROTATION" keeps its value.
void m2dInsertPointC::scale(double factor) const { getPoint().scale(factor); }

// m2dFigureC.

m2dFigurItemsC m2dFigureC::getFigurItems() const { return m2dChild<m2dFigurItemsC>(*this); }

m2dFigurItemsC m2dFigureC::createFigurItems(int32_t owns) {
  // Only the value 1 makes the view an owner. With any other value the caller has to attach or
  // release the detached element.
  return m2dFigurItemsC(metaops::newElement(metaops::utf8(m2dFigurItemsC::getClassKey())), owns == 1);
}

m2dFigureAttrC m2dFigureC::getFigureAttr() const { return m2dChild<m2dFigureAttrC>(*this); }

m2dFigureDocPrefsC m2dFigureC::getFigurePrefs() const { return m2dChild<m2dFigureDocPrefsC>(*this); }

m2dInsertPointC m2dFigureC::getInsertPoint() const { return m2dChild<m2dInsertPointC>(*this); }

m2dHatchesC m2dFigureC::getHatches() const { return m2dChild<m2dHatchesC>(*this); }

m2dConnectionsC m2dFigureC::getConnections() const { return m2dChild<m2dConnectionsC>(*this); }

// acceptShapes and scale ask this before getHatches, which would append an empty list to a figure
// without hatches.
bool m2dFigureC::hasHatches() const { return hasAttr(m2dHatchesC::getClassKey()); }

mzComStringC m2dFigureC::getGroup(attrStateE& state) const {
  return m2dChild<metaObjStrC>(*this, "GROUP").get(state);
}

void m2dFigureC::setGroup(const mzComStringC& group) const {
  m2dChild<metaObjStrC>(*this, "GROUP").set(group);
}

// The explicit mzComStringC matters: a plain character pointer would convert to bool and select
// this same overload again.
void m2dFigureC::setGroup(bool group) const { setGroup(mzComStringC(group ? "YES" : "NO")); }

// The comparison is exact, so an empty text or "yes" does not count as a group.
bool m2dFigureC::isGroup() const { return metaops::utf8(getGroup()) == "YES"; }

metaObjectRefC m2dFigureC::getShapeRef() const {
  return metaObjectRefC(getSafeAttr(metaObjectRefC::getElementKey()), false);
}

m2dShapeBaseC m2dFigureC::getRefShape() const {
  return m2dShapeBaseC(getShapeRef().resolveTarget(true), false);
}

void m2dFigureC::setRefShape(metaTreePtrT shape) const { getShapeRef().setTarget(shape); }

int32_t m2dFigureC::acceptShapes(int32_t mode, const m2dNameListT& names) const {
  // Nothing to convert: no copy of the list is made only to be dropped.
  if (!getFigurItems().selectsAny(mode, names)) return 0;
  // The view owns the new list until it is attached, so the early return below releases it and
  // leaves the figure as it was.
  m2dFigurItemsC converted = createFigurItems(1);
  const int32_t made =
      getFigurItems().collectFromNamed(mode, names, kAcceptStep, kAcceptTolerance, converted);
  if (made == 0) return 0;
  if (hasHatches()) {
    const m2dHatchesC hatches = getHatches();
    // Only the loops inside each hatch are released and the hatches stay, so the count taken here
    // holds for the whole loop.
    const int32_t n = hatches.countItems();
    for (int32_t i = 0; i < n; ++i) unlinkAndRelease(hatches.getItem(i), m2dHatchLoopsC::getClassKey());
  }
  // The old list has to go before the new one is appended: both have the same class key, and
  // unlinkAndRelease takes the first match, with no means of telling them apart.
  unlinkAndRelease(*this, m2dFigurItemsC::getClassKey());
  // The new list itself becomes the figure's child: the tree owns it from now on.
  const metaTreePtrT list = converted.getThis();
  converted.ovrThis(list, false);
  (void)appendAttr(list, 0);
  return made;
}

void m2dFigureC::changeUnitBase(double unit) const { changeUnitBaseOf(getFigurePrefs(), unit); }

metaNodeListT m2dFigureC::collectDocuments() const {
  metaNodeListT documents;
  // A figure is its own only document. If adding fails, the answer is an empty list.
  if (!documents.add(getThis())) return {};
  return documents;
}

int32_t m2dFigureC::getExtents(vectorC2d<double>& min, vectorC2d<double>& max) const {
  return getFigurItems().getBoundingBox(min, max);
}

void m2dFigureC::scale(double factor) const {
  // Each part is scaled exactly once here. The hatches alone are tested for first; the other
  // getters may append empty children to the figure.
  getExplodedDimensions().scaleItems(factor);
  (void)getDims().scaleDims(factor);
  getFigurItems().scaleItems(factor);
  (void)getConnections().scale(factor);
  getInsertPoint().scale(factor);
  if (hasHatches()) getHatches().scale(factor);
}

m2dDocAttrC m2dFigureC::getDocAttr() const { return m2dChild<m2dDocAttrC>(*this, "FGRATTR"); }

m2dDocPrefsC m2dFigureC::getDocPrefs() const { return getFigurePrefs(); }

// m2dDrawingC.

m2dDrawingItemsC m2dDrawingC::getDrawItems() const { return m2dChild<m2dDrawingItemsC>(*this); }

m2dDrawingAttrC m2dDrawingC::getDrawingAttr() const { return m2dChild<m2dDrawingAttrC>(*this); }

m2dDrawingDocPrefsC m2dDrawingC::getDrawingPrefs() const { return m2dChild<m2dDrawingDocPrefsC>(*this); }

int32_t m2dDrawingC::acceptShapes(int32_t mode, const m2dNameListT& names) const {
  int32_t made = 0;
  // The plain document view lets the child's element name choose the conversion; a child without
  // registered prototype adds 0 to the sum.
  forEachChild(getDrawItems().getThis(),
               [&](metaTreePtrT child) { made += m2dDocumentC(child, false).acceptShapes(mode, names); });
  return made;
}

void m2dDrawingC::changeUnitBase(double unit) const { changeUnitBaseOf(getDrawingPrefs(), unit); }

metaNodeListT m2dDrawingC::collectDocuments() const {
  metaNodeListT documents;
  // The drawing comes first, followed by the documents of each item in order. A failed add gives
  // up the whole result, so a caller never receives a partial list.
  if (!documents.add(getThis())) return {};
  const m2dDrawingItemsC items = getDrawItems();
  const int32_t n = items.countItems();
  for (int32_t i = 0; i < n; ++i) {
    const metaNodeListT figure = m2dDocumentC(items.getItem(i).getThis(), false).collectDocuments();
    for (uint32_t k = 0; k < figure.count(); ++k) {
      if (!documents.add(figure[k])) return {};
    }
  }
  return documents;
}

int32_t m2dDrawingC::getExtents(vectorC2d<double>& min, vectorC2d<double>& max) const {
  // The box starts inside out, so the first measured figure replaces both corners. Boxes (0, 0) to
  // (2, 1) and (5, -1) to (6, 3) give (0, -1) and (6, 3). With nothing measured the inverted
  // corners remain and the answer is 0.
  min = {1e10, 1e10};
  max = {-1e10, -1e10};
  int32_t measured = 0;
  forEachChild(getDrawItems().getThis(), [&](metaTreePtrT child) {
    vectorC2d<double> lo(0, 0);
    vectorC2d<double> hi(0, 0);
    // The qualified call runs the figure's own code for every child, whatever its element name,
    // with no prototype lookup. Children without extents are left out of the box.
    if (!m2dFigureC(child, false).m2dFigureC::getExtents(lo, hi)) return;
    // Both corners enter both comparisons, so the result is right even if lo and hi come in
    // swapped order.
    min = {std::min({min.x, lo.x, hi.x}), std::min({min.y, lo.y, hi.y})};
    max = {std::max({max.x, lo.x, hi.x}), std::max({max.y, lo.y, hi.y})};
    measured = 1;
  });
  return measured;
}

void m2dDrawingC::scale(double factor) const {
  // Each figure scales its own dimensions along with its shapes; the calls after this loop cover
  // those held directly by the drawing.
  forEachChild(getDrawItems().getThis(),
               [&](metaTreePtrT child) { m2dFigureC(child, false).m2dFigureC::scale(factor); });
  getExplodedDimensions().scaleItems(factor);
  (void)getDims().scaleDims(factor);
}

m2dDocAttrC m2dDrawingC::getDocAttr() const { return m2dChild<m2dDocAttrC>(*this, "DRWATTR"); }

m2dDocPrefsC m2dDrawingC::getDocPrefs() const { return getDrawingPrefs(); }
