/*
 * Applies one operation to a whole list of shapes by walking its children and viewing each as a
 * generic shape, which dispatches to the class registered for its element name. Moving, scaling
 * and measuring are plain walks. Conversion also filters by element name and writes to a second
 * element, keeping the list's order by remembering the last node written there. The same filter
 * answers beforehand whether a conversion would select anything.
 */
#include "QuilMetaApi/mbase/mBaseShapes2d.h"

#include <algorithm>
#include <string>
#include <vector>

#include "QuilMetaApi/metaStoreOps.h"

namespace {

// Calls visit with a generic shape view of every child of list, in order.
template <class Visit>
void forEachShape(metaTreePtrT list, Visit&& visit) {
  // The next sibling is read from child after visit returns, so visit must leave child linked in
  // its place.
  for (metaTreePtrT child = metaops::firstChild(list); child; child = metaops::nextSibling(child)) {
    visit(mBaseShape2dC(child, false));
  }
}

// The names in the store's form, converted once for a whole list.
std::vector<std::string> storeNames(const pageMemC<mzComStringC>& names) {
  std::vector<std::string> out;
  out.reserve(names.count());
  for (uint32_t k = 0; k < names.count(); ++k) out.push_back(metaops::utf8(names[k]));
  return out;
}

// Mode 0 selects the listed names, mode 1 the others, any other mode none.
bool isSelected(int32_t mode, const std::string& name, const std::vector<std::string>& names) {
  const bool listed = std::find(names.begin(), names.end(), name) != names.end();
  // With names holding only "LINE", mode 0 selects the lines and mode 1 everything else; with no
  // names, mode 0 selects nothing and mode 1 every child.
  return (mode == 0 && listed) || (mode == 1 && !listed);
}

metaTreePtrT lastChildOf(metaTreePtrT node) { return metaops::lastSibling(metaops::firstChild(node)); }

}  // namespace

void mBaseShapes2dC::transfItems(const matrixC3x3<double>& matrix) const {
  forEachShape(getThis(), [&](const mBaseShape2dC& shape) { (void)shape.transf(matrix); });
}

void shapesTranslate(const mBaseShapes2dC& shapes, const vectorC2d<double>& by) {
  matrixC3x3<double> move = matrixC3x3<double>::identity();
  // Elements 6 and 7 are the third row's x and y, which the 1 in (x, y, 1) adds to the point:
  // moving (2, 3) by (10, -1) gives (12, 2).
  move[6] = by.x;
  move[7] = by.y;
  shapes.transfItems(move);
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
    // Both corners enter both folds, so a shape that reports them swapped still counts correctly:
    // x values lo 5 and hi 2 give min 2 and max 5.
    min = {std::min({min.x, lo.x, hi.x}), std::min({min.y, lo.y, hi.y})};
    max = {std::max({max.x, lo.x, hi.x}), std::max({max.y, lo.y, hi.y})};
    measured = 1;
  });
  // On 0 the caller's min and max hold the inverted start values, not a usable box.
  return measured;
}

bool mBaseShapes2dC::selectsAny(int32_t mode, const pageMemC<mzComStringC>& names) const {
  const std::vector<std::string> keys = storeNames(names);
  std::string name;
  for (metaTreePtrT child = metaops::firstChild(getThis()); child; child = metaops::nextSibling(child)) {
    (void)metaops::keyTextInto(child, name);
    if (isSelected(mode, name, keys)) return true;
  }
  return false;
}

int32_t mBaseShapes2dC::collectFromNamed(int32_t mode, const pageMemC<mzComStringC>& names, double step,
                                         double tolerance, const metaObjectVirtualDataBaseC& target) const {
  IMetaTreeApi* api = metaops::api();
  if (!api || !metaops::firstChild(getThis())) return 0;
  int32_t total = 0;
  // The last node written to target, after which the next copy is linked; while it is null, copies
  // are appended instead.
  metaTreePtrT anchor = nullptr;
  std::string name;
  const std::vector<std::string> keys = storeNames(names);
  forEachShape(getThis(), [&](const mBaseShape2dC& shape) {
    (void)metaops::keyTextInto(shape.getThis(), name);
    if (isSelected(mode, name, keys)) {
      total += shape.collectInto(step, tolerance, target);
      // A conversion can add several elements, so the anchor is read back from target; otherwise
      // the next copy would land before them.
      anchor = lastChildOf(target.getThis());
      return;
    }
    metaTreePtrT copy = shape.dup(1, 1);
    if (!copy) return;
    // linkAfter reports success as 0, appendChild as true. Until one of them succeeds the copy has
    // no parent, so it must be released here on failure.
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
