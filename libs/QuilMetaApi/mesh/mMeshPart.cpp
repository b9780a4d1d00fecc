#include "QuilMetaApi/mesh/mMeshPart.h"

#include <algorithm>

#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// The image of direction under the axes of matrix, scaled to length 1; (0, 0, 0) when the image
// has no length, so that no NaN reaches the document.
vectorC3d<double> unitImage(const matrixC4x4<double>& matrix, const vectorC3d<double>& direction) {
  const vectorC3d<double> image =
      matrix.getRow(0) * direction.x + matrix.getRow(1) * direction.y + matrix.getRow(2) * direction.z;
  const double length = image.length();
  return length > 0.0 ? image.scaled(1.0 / length) : vectorC3d<double>();
}

vectorC3d<double> unitOrZero(const vectorC3d<double>& v) {
  const double length = v.length();
  return length > 0.0 ? v.scaled(1.0 / length) : vectorC3d<double>();
}

}  // namespace

// ---- common base and documents

mMeshPartThreadsC mMesh3dBaseC::getThreads() const { return childView<mMeshPartThreadsC>(); }

void mMesh3dBaseC::transfThreads(const matrixC4x4<double>& matrix) const { getThreads().transf(matrix); }

void mMeshDocC::changeUnitBase(double unit, int32_t flag) const {
  metaForwardOrElse(
      metaRegistryMesh, *this, [&](const mMeshDocC& prototype) { prototype.changeUnitBase(unit, flag); },
      [] {});
}

void mMeshDocC::transf(const matrixC4x4<double>& matrix) const {
  metaForwardOrElse(
      metaRegistryMesh, *this, [&](const mMeshDocC& prototype) { prototype.transf(matrix); }, [] {});
}

mMeshSizeC mMeshDocC::getMeshSize() const { return childView<mMeshSizeC>(); }

mMeshDocC* mMeshDocC::findPrototype(const mzComStringC& name) {
  return dynamic_cast<mMeshDocC*>(::findPrototype(metaRegistryMesh, name));
}

// ---- bounding box

mMeshSizeMinPkC mMeshSizeC::getMinPkItem() const { return childView<mMeshSizeMinPkC>(); }
mMeshSizeMaxPkC mMeshSizeC::getMaxPkItem() const { return childView<mMeshSizeMaxPkC>(); }
vectorC3d<double> mMeshSizeC::getMinPk() const { return getMinPkItem().get(ATTRVALUEREF); }
vectorC3d<double> mMeshSizeC::getMaxPk() const { return getMaxPkItem().get(ATTRVALUEREF); }
bool mMeshSizeC::hasMinPk() const { return hasAttr(mMeshSizeMinPkC::getClassKey()); }
bool mMeshSizeC::hasMaxPk() const { return hasAttr(mMeshSizeMaxPkC::getClassKey()); }

void mMeshSizeC::transf(const matrixC4x4<double>& matrix) const {
  if (!hasMinPk() && !hasMaxPk()) return;
  const vectorC3d<double> a = getMinPk();
  const vectorC3d<double> b = getMaxPk();
  vectorC3d<double> lo(1e300, 1e300, 1e300);
  vectorC3d<double> hi(-1e300, -1e300, -1e300);
  extendByMappedBox(a, b, matrix, lo, hi);
  getMinPkItem().set(lo);
  getMaxPkItem().set(hi);
}

void mMeshSizeC::extendByMappedBox(const vectorC3d<double>& a, const vectorC3d<double>& b,
                                   const matrixC4x4<double>& matrix, vectorC3d<double>& lo,
                                   vectorC3d<double>& hi) {
  for (int corner = 0; corner < 8; ++corner) {
    const vectorC3d<double> p((corner & 1) ? b.x : a.x, (corner & 2) ? b.y : a.y, (corner & 4) ? b.z : a.z);
    const vectorC3d<double> q = matrix.transformPoint(p);
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
  }
}

void mMeshSizeC::add(const mMeshSizeC& other) const {
  const bool otherLo = other.hasMinPk();
  const bool otherHi = other.hasMaxPk();
  if (!otherLo && !otherHi) return;
  vectorC3d<double> lo = hasMinPk() ? getMinPk() : vectorC3d<double>(1e10, 1e10, 1e10);
  vectorC3d<double> hi = hasMaxPk() ? getMaxPk() : vectorC3d<double>(-1e10, -1e10, -1e10);
  if (otherLo) {
    const vectorC3d<double> o = other.getMinPk();
    lo = {std::min(lo.x, o.x), std::min(lo.y, o.y), std::min(lo.z, o.z)};
  }
  if (otherHi) {
    const vectorC3d<double> o = other.getMaxPk();
    hi = {std::max(hi.x, o.x), std::max(hi.y, o.y), std::max(hi.z, o.z)};
  }
  getMinPkItem().set(lo);
  getMaxPkItem().set(hi);
}

// ---- point lists and number lists

void mMeshPointListC::ensurePoints(int32_t n) const { ensureItemsOfClass(mObjPoint3dC::getClassKey(), n); }

void mMeshPointListC::setPoint(int32_t n, const vectorC3d<double>& point) const { getItem(n).set(point); }

void mMeshPointListC::setPointPair(const vectorC3d<double>& first, const vectorC3d<double>& second) const {
  ensurePoints(2);
  setPoint(0, first);
  setPoint(1, second);
}

void mMeshPointListC::getPointPair(vectorC3d<double>& first, vectorC3d<double>& second) const {
  first = pointAt(0);
  second = pointAt(1);
}

vectorC3d<double> mMeshPointListC::pointAt(int32_t n) const {
  return n < 0 ? vectorC3d<double>() : getItem(n).get(ATTRVALUEREF);
}

int32_t mMeshNumberListC::getItem(int32_t index, attrStateE& state) const {
  state = attrFound;
  metaTreePtrT node = index < 0 ? nullptr : getItemNode(index);
  if (!node) {
    state = attrNotFound;
    return 0;
  }
  return metaNumberToInt(metavalue::viewOpsT<metavalue::kindE::number>::readNode(node, state));
}

// ---- faces

mMeshPointNumbersC mMeshPatchC::getPointNumbers() const { return childView<mMeshPointNumbersC>(); }
mMeshNormalNumbersC mMeshPatchC::getNormalNumbers() const { return childView<mMeshNormalNumbersC>(); }
mMeshPatchesC mMeshPatchC::getPatches() const { return mMeshPatchesC(getParent(), false); }
mMeshPartC mMeshPatchesC::getPart() const { return mMeshPartC(getParent(), false); }

vectorC3d<double> mMeshPatchC::getNormal() const {
  const mMeshPartC part = getPatches().getPart();
  return getNormal(part.getPoints(), part.getNormals());
}

vectorC3d<double> mMeshPatchC::getNormal(const mMeshPartPointsC& points,
                                         const mMeshPartNormalsC& normals) const {
  const mMeshPointNumbersC corners = getPointNumbers();
  attrStateE state = attrFound;
  const vectorC3d<double> p0 = points.pointAt(corners.getItem(0, state));
  const vectorC3d<double> p1 = points.pointAt(corners.getItem(1, state));
  const vectorC3d<double> p2 = points.pointAt(corners.getItem(2, state));
  const vectorC3d<double> n = unitOrZero((p1 - p0).cross(p2 - p0));
  const vectorC3d<double> reference = normals.pointAt(getNormalNumbers().getItem(0, state));
  return n.dot(reference) < 0.0 ? vectorC3d<double>() - n : n;
}

// ---- threads

mMeshPartThreadStartPointC mMeshPartThreadC::getStartPoint() const {
  return childView<mMeshPartThreadStartPointC>();
}
mMeshPartThreadEndPointC mMeshPartThreadC::getEndPoint() const {
  return childView<mMeshPartThreadEndPointC>();
}

double mMeshPartThreadC::getDiameter(attrStateE& state) const {
  return metaObjDoubleC(getSafeAttr(mzComStringC("MPTD")), false).get(state);
}

void mMeshPartThreadC::setDiameter(double diameter) const {
  metaObjDoubleC(getSafeAttr(mzComStringC("MPTD")), false).set(diameter);
}

void mMeshPartThreadC::transf(const matrixC4x4<double>& matrix) const {
  const mMeshPartThreadStartPointC start = getStartPoint();
  start.set(matrix.transformPoint(start.get(ATTRVALUEREF)));
  const mMeshPartThreadEndPointC end = getEndPoint();
  end.set(matrix.transformPoint(end.get(ATTRVALUEREF)));
  setDiameter(getDiameter(ATTRVALUEREF) * matrix.getRow(0).length());
}

void mMeshPartThreadsC::transf(const matrixC4x4<double>& matrix) const {
  const int32_t n = countItems();
  for (int32_t i = 0; i < n; ++i) getItem(i).transf(matrix);
}

// ---- edge information

mMeshPartEdgePointIndexFixedC mMeshPartEdgeInfoC::getEdgePointIndexFixed() const {
  return childView<mMeshPartEdgePointIndexFixedC>();
}
mMeshPartEdgePointIndexRoundC mMeshPartEdgeInfoC::getEdgePointIndexRound() const {
  return childView<mMeshPartEdgePointIndexRoundC>();
}

// ---- part

mMeshPartPrefsC mMeshPartC::getPartPrefs() const { return childView<mMeshPartPrefsC>(); }
mMeshPartPointsC mMeshPartC::getPoints() const { return childView<mMeshPartPointsC>(); }
mMeshPartNormalsC mMeshPartC::getNormals() const { return childView<mMeshPartNormalsC>(); }
mMeshPatchesC mMeshPartC::getMeshPatches() const { return childView<mMeshPatchesC>(); }
mMeshPartDocAttrC mMeshPartC::getPartAttr() const { return childView<mMeshPartDocAttrC>(); }
mMeshPartEdgeInfoC mMeshPartC::getEdgeInfo() const { return childView<mMeshPartEdgeInfoC>(); }

int32_t mMeshPartC::getColor(attrStateE& state) const {
  return metaObjIntC(getSafeAttr(mzComStringC("COLOR")), false).get(state);
}

void mMeshPartC::changeUnitBase(double unit, int32_t /*flag: parts hold no member documents*/) const {
  if (unit == 0.0) return;
  const mMeshPartPrefsC prefs = getPartPrefs();
  double old = prefs.getUnitBase(ATTRVALUEREF);
  if (old == 0.0) old = 1.0;
  if (unit == old) return;
  const double f = old / unit;
  matrixC4x4<double> scale = matrixC4x4<double>::identity();
  scale[0] = scale[5] = scale[10] = f;
  transf(scale);
  // The threads belong to the same coordinates as the points.
  transfThreads(scale);
  prefs.setUnitBase(unit);
}

void mMeshPartC::transf(const matrixC4x4<double>& matrix) const {
  getPoints().transf(matrix);
  for (metaTreePtrT child = metaops::firstChild(getNormals().getThis()); child;
       child = metaops::nextSibling(child)) {
    const metaObjPoint3dC normal(child, false);
    normal.set(unitImage(matrix, normal.get(ATTRVALUEREF)));
  }
  getMeshSize().transf(matrix);
}
