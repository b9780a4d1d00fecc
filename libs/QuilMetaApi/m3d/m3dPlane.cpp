/*
 * Builds, reads, scales and moves the planes of a part. All plane state sits in the node's
 * attributes, so even const methods change the plane, and the kind in TYP decides how PARAM is
 * interpreted. An offset plane's frame is derived once, at creation, and stored in MAT beside its
 * parameters; getPlaneMatrix reads that stored frame instead of following the reference plane.
 * Scaling therefore has to update both, while a transform turns the plane into an absolute one.
 * The parameter classes at the end convert PARAM's positional items to values and back.
 */
#include "QuilMetaApi/m3d/m3dPlane.h"

#include <initializer_list>
#include <string>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using matrix4 = matrixC4x4<double>;

const char* const kOffsetPlane = "OFF_TO_PLANE";
const char* const kAbsPlane = "ABS_PLANE";
const char* const kRotPlane = "ROT_TO_PLANE";
// The index of a token is the axis number that m3dRotPlaneParamC reads and writes, so the order of
// the entries matters.
const char* const kAxisTokens[3] = {"PA_X", "PA_Y", "PA_Z"};

// A frame from its three axis rows; the origin (0, 0, 0).
matrix4 frameOf(const vectorC3d<double>& x, const vectorC3d<double>& y, const vectorC3d<double>& normal) {
  matrix4 frame = matrix4::identity();
  frame.setRow(0, x);
  frame.setRow(1, y);
  frame.setRow(2, normal);
  return frame;
}

void setDefaultPlane(const m3dBasicPlaneC& plane, const char* name, const char* kind, const matrix4& frame) {
  plane.setName(mzComStringC(name));
  plane.setType(mzComStringC(kind));
  plane.setPlaneMatrix(frame);
}

// Appends the new value node to list; a node the store refuses to link is released.
void appendValue(const metaObjListContainerC& list, metaTreePtrT value) {
  // A null value is skipped, which leaves the list one item short; for an offset plane the count
  // test in get then rejects the list.
  if (value && !metaops::appendChild(value, list.getThis())) metaops::release(value);
}

metaTreePtrT newInt(int32_t value) {
  metaTreePtrT node = nullptr;
  if (IMetaTreeApi* api = metaops::api()) (void)api->newIntNode(value, &node);
  return node;
}

metaTreePtrT newDouble(double value) {
  metaTreePtrT node = nullptr;
  if (IMetaTreeApi* api = metaops::api()) (void)api->newDoubleNode(value, &node);
  return node;
}

metaTreePtrT newString(const mzComStringC& text) { return metaNewStringNode(text); }

metaTreePtrT newKey(const std::string& text) {
  metaTreePtrT node = nullptr;
  if (IMetaTreeApi* api = metaops::api()) (void)api->newKeyNode(text, &node);
  return node;
}

// A status of 0 from the api means success; a null node or an absent api counts as no number.
bool isNumber(metaTreePtrT node) {
  IMetaTreeApi* api = metaops::api();
  int32_t yes = 0;
  return api && node && api->isNumber(node, &yes) == 0 && yes;
}

double numberOf(metaTreePtrT node) { return metaObjDoubleNodeC(node, false).getOrZero(); }

}  // namespace

// Planes -----------------------------------------------------------------------------------------

m3dPlaneC m3dPlaneC::create(bool owns) {
  // The inner view borrows, so the node outlives that temporary; only the returned view may own
  // it.
  return m3dPlaneC(metaObjectC::create(getClassKey(), false).getThis(), owns);
}

void m3dPlaneC::setType(const mzComStringC& kind) const {
  metaObjKeyC(getSafeAttr(mzComStringC("TYP")), false).set(kind);
}

bool m3dPlaneC::isOffsetPlane() const { return getType() == mzComStringC(kOffsetPlane); }
bool m3dPlaneC::isAbsPlane() const { return getType() == mzComStringC(kAbsPlane); }
bool m3dPlaneC::isRotPlane() const { return getType() == mzComStringC(kRotPlane); }
bool m3dPlaneC::isBasePlane() const {
  const mzComStringC type = getType();
  for (const char* kind : {"XY", "ZX", "YZ"})
    if (type == mzComStringC(kind)) return true;
  return false;
}

matrix4 m3dPlaneC::getPlaneMatrix() const { return getMatrix(); }

void m3dPlaneC::setPlaneMatrix(const matrix4& matrix) const { getMatrixItem().set(matrix); }

int32_t m3dPlaneC::scale(double factor) const {
  (void)m3dFeatGenC::scale(factor);
  if (!isValidObj()) return 1;
  scaleMatrix(factor);
  // The offset has to grow with the origin, or PARAM would disagree with MAT. With Plane XY as
  // reference, offset 10 and flip set, the origin is at z = -10; factor 2 moves it to -20 and
  // stores offset 20, the sign staying in the flag.
  if (isOffsetPlane()) {
    const m3dOffsetPlaneC offsetPlane(getThis(), false);
    bool flip = false;
    double offset = 0;
    mzComStringC reference;
    // Writing back a list that did not read would replace it by zeros.
    if (offsetPlane.getParams(flip, offset, reference))
      offsetPlane.getParam().set(flip, offset * factor, reference);
  }
  return 1;
}

int32_t m3dPlaneC::transform(const matrix4& matrix) const {
  (void)m3dFeatGenC::transform(matrix);
  if (!isValidObj()) return 0;
  // A moved frame no longer follows from a reference plane or a default orientation. With the new
  // kind, isBasePlane answers false and collectReferences reports no name.
  if (!isAbsPlane()) setType(mzComStringC(kAbsPlane));
  // The plane's own frame first, then the transform.
  matrix4 frame = getPlaneMatrix();
  (void)m3dTransformFrame(frame, matrix);
  setPlaneMatrix(frame);
  return 1;
}

int32_t m3dPlaneC::collectReferences(m3dNameListT& names) const {
  mzComStringC reference;
  if (isOffsetPlane()) {
    bool flip = false;
    double offset = 0;
    (void)m3dOffsetPlaneC(getThis(), false).getParams(flip, offset, reference);
    return names.add(reference) ? 1 : 0;
  }
  if (isRotPlane()) {
    double angle = 0;
    int32_t axis = 0;
    (void)m3dRotPlaneC(getThis(), false).getParams(angle, reference, axis);
    return names.add(reference) ? 1 : 0;
  }
  return 1;
}

m3dBasicPlaneC m3dBasicPlaneC::create(const mzComStringC& kind, bool owns) {
  const m3dBasicPlaneC plane(m3dPlaneC::create(false).getThis(), owns);
  if (kind == mzComStringC("XY")) {
    plane.setPlaneXY();
  } else if (kind == mzComStringC("ZX")) {
    plane.setPlaneZX();
  } else if (kind == mzComStringC("YZ")) {
    plane.setPlaneYZ();
  }
  return plane;
}

void m3dBasicPlaneC::setPlaneXY() const { setDefaultPlane(*this, "Plane XY", "XY", matrix4::identity()); }

void m3dBasicPlaneC::setPlaneZX() const {
  // The y axis points along -z so that x cross y gives the normal: (1, 0, 0) cross (0, 0, -1) is
  // (0, 1, 0).
  setDefaultPlane(*this, "Plane ZX", "ZX", frameOf({1, 0, 0}, {0, 0, -1}, {0, 1, 0}));
}

void m3dBasicPlaneC::setPlaneYZ() const {
  setDefaultPlane(*this, "Plane YZ", "YZ", frameOf({0, 0, -1}, {0, 1, 0}, {1, 0, 0}));
}

m3dOffsetPlaneC m3dOffsetPlaneC::create(const m3dPlaneC& reference, const mzComStringC& name, bool flip,
                                        double offset, bool owns) {
  if (!m3dPlaneC::isValidClass(reference)) return m3dOffsetPlaneC();
  const m3dOffsetPlaneC plane(m3dPlaneC::create(false).getThis(), owns);
  plane.setName(name);
  plane.setType(mzComStringC(kOffsetPlane));
  matrix4 frame = reference.getPlaneMatrix();
  const double along = (flip ? -1.0 : 1.0) * offset;
  // The matrix is indexed flat, four numbers to a row: 8 to 10 are the normal and 12 to 14 the
  // origin. From Plane ZX with offset 5 and flip set, along is -5 and the origin becomes (0, -5,
  // 0). The normal is not normalised, so the distance counts in lengths of that row.
  for (int32_t k = 0; k < 3; ++k) frame[12 + k] += along * frame[8 + k];
  plane.setPlaneMatrix(frame);
  plane.setParams(flip, offset, reference.getName(ATTRVALUEREF));
  return plane;
}

m3dOffsetPlaneParamC m3dOffsetPlaneC::getParam() const {
  return m3dOffsetPlaneParamC(getSafeAttr(m3dOffsetPlaneParamC::getClassKey()), false);
}

bool m3dOffsetPlaneC::getParams(bool& flip, double& offset, mzComStringC& reference) const {
  // Since getParam creates a missing list, even this read can add an empty PARAM to the node; its
  // count of 0 then makes get answer false.
  return getParam().get(flip, offset, reference);
}

void m3dOffsetPlaneC::setParams(bool flip, double offset, const mzComStringC& reference) const {
  setType(mzComStringC(kOffsetPlane));
  getParam().set(flip, offset, reference);
}

m3dAbsPlaneC m3dAbsPlaneC::create(const mzComStringC& name, const matrix4& matrix, bool owns) {
  const m3dAbsPlaneC plane(m3dPlaneC::create(false).getThis(), owns);
  plane.setName(name);
  plane.setPlaneMatrix(matrix);
  plane.setType(mzComStringC(kAbsPlane));
  return plane;
}

m3dRotPlaneParamC m3dRotPlaneC::getParam() const {
  return m3dRotPlaneParamC(getSafeAttr(m3dRotPlaneParamC::getClassKey()), false);
}

bool m3dRotPlaneC::getParams(double& angle, mzComStringC& reference, int32_t& axis) const {
  return getParam().get(angle, reference, axis);
}

// Parameter lists --------------------------------------------------------------------------------

bool m3dOffsetPlaneParamC::get(bool& flip, double& offset, mzComStringC& reference) const {
  // Only the count is tested here, not the types of the items, unlike in m3dRotPlaneParamC::get.
  if (countItems() != 3) return false;
  flip = numberOf(getItemNode(0)) != 0;
  offset = numberOf(getItemNode(1));
  reference = metaObjStrNodeC(getItemNode(2), false).getOrEmpty();
  return true;
}

void m3dOffsetPlaneParamC::set(bool flip, double offset, const mzComStringC& reference) const {
  if (!isValidObj()) return;
  // The old items go first because get finds values by position and accepts exactly three.
  clearItems();
  appendValue(*this, newInt(flip ? 1 : 0));
  appendValue(*this, newDouble(offset));
  appendValue(*this, newString(reference));
}

bool m3dRotPlaneParamC::get(double& angle, mzComStringC& reference, int32_t& axis) const {
  const metaTreePtrT first = getItemNode(0);
  const metaTreePtrT second = getItemNode(1);
  const metaTreePtrT third = getItemNode(2);
  // The outputs are assigned only after each item has passed its test, so a failed read leaves the
  // caller's values alone. Items beyond the third are ignored.
  if (!isNumber(first) || !metaops::isString(second)) return false;
  std::string token;
  if (!metaops::keyTextInto(third, token)) return false;
  for (int32_t k = 0; k < 3; ++k) {
    if (token != kAxisTokens[k]) continue;
    angle = numberOf(first);
    reference = metaObjStrNodeC(second, false).getOrEmpty();
    // The position in kAxisTokens is the answer: PA_Y gives axis 1.
    axis = k;
    return true;
  }
  return false;
}

void m3dRotPlaneParamC::set(double angle, const mzComStringC& reference, int32_t axis) const {
  if (!isValidObj()) return;
  clearItems();
  appendValue(*this, newDouble(angle));
  appendValue(*this, newString(reference));
  // The range test keeps the index inside the three tokens; axis 2 is written as PA_Z and reads
  // back as 2.
  appendValue(*this, newKey(axis >= 0 && axis < 3 ? kAxisTokens[axis] : ""));
}
