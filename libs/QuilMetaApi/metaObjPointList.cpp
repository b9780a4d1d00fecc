/*
 * Applies point operations to whole lists: each child of the list is wrapped in a non-owning point
 * view, which is then read, transformed or scaled in child order. Reading collects into an array
 * that is handed out complete or not at all. Writing 3D points builds a detached chain of new
 * entries first and hangs it into the list with one call.
 */
#include "QuilMetaApi/metaObjPointList.h"

#include "QuilMetaApi/metaStoreOps.h"

namespace {

// Calls visit with a view of every child of list, in order.
template <class View, class Visit>
void forEachChild(metaTreePtrT list, Visit&& visit) {
  // The next sibling is read after visit returns, so visit may change the child's own values but
  // must not unlink or release the child.
  for (metaTreePtrT child = metaops::firstChild(list); child; child = metaops::nextSibling(child)) {
    visit(View(child, false));
  }
}

}  // namespace

mObjPoint2dC metaObjListPoint2dContainerC::getPointObj(int32_t index) const {
  // The points' name as it is stored: a shape's every point read looks it up.
  static const std::string key(mObjPoint2dC::classKeyText);
  return mObjPoint2dC(getSafeItemOfKey(key, index), false);
}

void metaObjListPoint2dContainerC::addPoint(const vectorC2d<double>& point) const { addItem().set(point); }

pageMemC<vectorC2d<double>> metaObjListPoint2dContainerC::getPoints() const {
  pageMemC<vectorC2d<double>> points;
  bool complete = true;
  // Once an add fails, the short circuit skips the remaining reads, and the partial array is
  // dropped below.
  forEachChild<metaObjPoint2dC>(
      getThis(), [&](const metaObjPoint2dC& p) { complete = complete && points.add(p.get(ATTRVALUEREF)); });
  if (!complete) return {};
  return points;
}

void metaObjListPoint2dContainerC::transf(const matrixC3x3<double>& matrix) const {
  forEachChild<metaObjPoint2dC>(
      getThis(), [&](const metaObjPoint2dC& p) { p.set(matrix.transformPoint(p.get(ATTRVALUEREF))); });
}

// Works on the numbers one by one, so unlike transf it keeps the number of values a child has,
// whatever it is.
void metaObjListPoint2dContainerC::scale(double factor) const {
  forEachChild<metaObjPoint2dC>(getThis(), [&](const metaObjPoint2dC& p) { p.scale(factor); });
}

pageMemC<vectorC3d<double>> metaObjListPoint3dContainerC::getPoints() const {
  pageMemC<vectorC3d<double>> points;
  bool complete = true;
  forEachChild<mObjPoint3dC>(getThis(), [&](const mObjPoint3dC& p) {
    // A child with another name leaves complete as it is: it is skipped, not counted as a failure.
    if (complete && p.isValidClass()) complete = points.add(p.get(ATTRVALUEREF));
  });
  if (!complete) return {};
  return points;
}

const metaObjListPoint3dContainerC& metaObjListPoint3dContainerC::setPoints(
    const pageMemC<vectorC3d<double>>& points) const {
  IMetaTreeApi* api = metaops::api();
  if (!api || !getThis() || points.isEmpty()) return *this;
  // New entries are made unattached, chained one after the other and appended in one call.
  metaTreePtrT head = nullptr;
  metaTreePtrT last = nullptr;
  for (uint32_t k = 0; k < points.count(); ++k) {
    // The view does not own the element, so its end at the close of each pass leaves the element
    // alive for the chain.
    mObjPoint3dC entry(metaops::newElement(metaops::utf8(mObjPoint3dC::getClassKey())), false);
    if (!entry.getThis()) break;
    entry.set(points[k]);
    if (last) (void)api->insertAfter(entry.getThis(), last);
    if (!head) head = entry.getThis();
    last = entry.getThis();
  }
  // The chain is reached through its head alone; if the list refuses it, it has no other owner and
  // is released here.
  if (head && !metaops::appendChild(head, getThis())) metaops::releaseChain(head);
  return *this;
}

const metaObjListPoint3dContainerC& metaObjListPoint3dContainerC::setPoints(const vectorC3d<double>* points,
                                                                            int32_t count) const {
  if (!points || count <= 0) return *this;
  pageMemC<vectorC3d<double>> list;
  for (int32_t k = 0; k < count; ++k) {
    // The points are gathered before the list is touched, so running out of memory here appends
    // nothing.
    if (!list.add(points[k])) return *this;
  }
  return setPoints(list);
}

void metaObjListPoint3dContainerC::transf(const matrixC4x4<double>& matrix) const {
  forEachChild<metaObjPoint3dC>(getThis(), [&](const metaObjPoint3dC& p) {
    const vectorC3d<double> v = p.get(ATTRVALUEREF);
    double out[4];
    // The fourth component 1 lets the matrix's translation take effect. Only the first three
    // results are stored; out[3] is dropped without dividing by it.
    matrix.transformVector4({v.x, v.y, v.z, 1.0}, out);
    p.setValues(out, 3);
  });
}

void metaObjListPoint3dContainerC::scale(double factor) const {
  forEachChild<metaObjPoint3dC>(getThis(), [&](const metaObjPoint3dC& p) { p.scale(factor); });
}
