#include "QuilMetaApi/mbase/mBaseShapes2d.h"

#include <algorithm>
#include <string>

#include "QuilMetaApi/metaStoreOps.h"

namespace {

// Calls visit with a generic shape view of every child of list, in order.
template <class Visit>
void forEachShape(metaTreePtrT list, Visit&& visit) {
  for (metaTreePtrT child = metaops::firstChild(list); child; child = metaops::nextSibling(child)) {
    visit(mBaseShape2dC(child, false));
  }
}

bool isNamed(const std::string& name, const pageMemC<mzComStringC>& names) {
  for (uint32_t k = 0; k < names.count(); ++k) {
    if (metaops::utf8(names[k]) == name) return true;
  }
  return false;
}

metaTreePtrT lastChildOf(metaTreePtrT node) { return metaops::lastSibling(metaops::firstChild(node)); }

}  // namespace

void mBaseShapes2dC::transfItems(const matrixC3x3<double>& matrix) const {
  forEachShape(getThis(), [&](const mBaseShape2dC& shape) { (void)shape.transf(matrix); });
}

void mBaseShapes2dC::scaleItems(double factor) const {
  if (factor == 0) return;
  forEachShape(getThis(), [&](const mBaseShape2dC& shape) { (void)shape.scale(factor); });
}

int32_t mBaseShapes2dC::getBoundingBox(vectorC2d<double>& min, vectorC2d<double>& max) const {
  min = {1e10, 1e10};
  max = {-1e10, -1e10};
  int32_t measured = 0;
  forEachShape(getThis(), [&](const mBaseShape2dC& shape) {
    if (!mBaseShape2dC::findPrototype(shape.getNodeClassKey())) return;
    vectorC2d<double> lo(0, 0);
    vectorC2d<double> hi(0, 0);
    if (!shape.getExtent(lo, hi)) return;
    min = {std::min({min.x, lo.x, hi.x}), std::min({min.y, lo.y, hi.y})};
    max = {std::max({max.x, lo.x, hi.x}), std::max({max.y, lo.y, hi.y})};
    measured = 1;
  });
  return measured;
}

int32_t mBaseShapes2dC::collectFromNamed(int32_t mode, const pageMemC<mzComStringC>& names, double step,
                                         double tolerance, const metaObjectVirtualDataBaseC& target) const {
  IMetaTreeApi* api = metaops::api();
  if (!api || !metaops::firstChild(getThis())) return 0;
  int32_t total = 0;
  metaTreePtrT anchor = nullptr;
  std::string name;
  forEachShape(getThis(), [&](const mBaseShape2dC& shape) {
    (void)metaops::keyTextInto(shape.getThis(), name);
    const bool listed = isNamed(name, names);
    const bool selected = (mode == 0 && listed) || (mode == 1 && !listed);
    if (selected) {
      total += shape.collectInto(step, tolerance, target);
      anchor = lastChildOf(target.getThis());
      return;
    }
    metaTreePtrT copy = shape.dup(1, 1);
    if (!copy) return;
    const bool linked =
        anchor ? api->linkAfter(copy, anchor) == 0 : metaops::appendChild(copy, target.getThis());
    if (!linked) {
      metaops::release(copy);
      return;
    }
    anchor = copy;
  });
  return total;
}
