/*
 * Works out plane frames and feet of points with plain vector arithmetic, and carries matrices,
 * vectors and arrays between the 4x4 row matrix and SolidWorks' VARIANT arrays and math objects.
 * Outgoing doubles are built in a CComSafeArray, whose Detach hands the array to a VARIANT;
 * incoming ones pass through swcom::doublesOf, which reads a copy. ATL exceptions from these array
 * conversions are turned into _com_error. The conversions to a matrix fill a local one and assign
 * it last, so a raise leaves the caller's matrix as it was.
 */
#include "solidworks/swGeometry.h"

#include <cmath>

#include "QuilCadWin/safeArrayConvert.h"
#include "win32/atlsafe.h"

void projectPointOnLine(vectorC3d<double>& foot, const vectorC3d<double>& p, const vectorC3d<double>& a,
                        const vectorC3d<double>& b) {
  const vectorC3d<double> e = b - a;
  const double length = e.length();
  // A line of one point has no direction: its only point is the foot.
  if (length == 0) {
    foot = a;
    return;
  }
  const vectorC3d<double> u = e.scaled(1 / length);
  // The line is unbounded, so the foot may lie beyond b: for a = (0,0,0), b = (2,0,0) and p =
  // (3,4,0), u is (1,0,0), the dot product 3 and the foot (3,0,0).
  foot = a + u.scaled(u.dot(p - a));
}

void rotationBetweenDirections(const vectorC3d<double>& q, const vectorC3d<double>& n,
                               vectorC3d<double>& origin, planeFrame& frame, double epsilon) {
  // Holds only for a unit normal: q = (1,2,5) with n = (0,0,1) gives o = (0,0,5).
  const vectorC3d<double> o = n.scaled(n.dot(q));
  // The world point projected onto the plane, as a direction from o.
  const auto candidate = [&](const vectorC3d<double>& world) {
    // The two n.dot(q) parts cancel, so apart from rounding the direction depends on the normal
    // alone, not on where the plane lies.
    return world + n.scaled(n.dot(q - world)) - o;
  };
  const auto unusable = [&](const vectorC3d<double>& d) {
    const double length = d.length();
    // The length test comes first so that a direction of zero length is never divided by.
    return length < epsilon || std::fabs(d.dot(n)) / length > 1 - epsilon;
  };
  // With n = (1,0,0) the x candidate shrinks to (0,0,0) and is refused, while y keeps its full
  // length and is taken.
  vectorC3d<double> d = candidate({1, 0, 0});
  if (unusable(d)) {
    d = candidate({0, 1, 0});
    if (unusable(d)) d = candidate({0, 0, 1});
  }
  frame.xAxis = d.normalized();
  // This order of the cross product makes the frame right-handed: n = (0,0,1) and xAxis = (1,0,0)
  // give yAxis = (0,1,0).
  frame.yAxis = n.cross(d).normalized();
  frame.zAxis = n;
  origin = o;
}

// ---- transforms ----

namespace swcom {

_variant_t doublesVariant(const double* values, int32_t count) {
  CComSafeArray<double> array;
  try {
    QuilCadWin::doublesToSafeArray(values, count, array);
  } catch (const CAtlException& refused) {
    _com_issue_error(static_cast<HRESULT>(refused));
  }
  _variant_t result;
  result.vt = VT_ARRAY | VT_R8;
  // Detach gives up the wrapper's ownership; from here the _variant_t destroys the array.
  result.parray = array.Detach();
  return result;
}

void doublesOf(const VARIANT& value, int32_t count, double* values) {
  if (value.vt != (VT_ARRAY | VT_R8) || !value.parray) _com_issue_error(E_INVALIDARG);
  // The wrapper destroys what is attached to it, so it gets a copy; attaching value.parray itself
  // would free the caller's array.
  SAFEARRAY* copy = nullptr;
  const HRESULT copied = SafeArrayCopy(value.parray, &copy);
  if (FAILED(copied)) _com_issue_error(copied);
  CComSafeArray<double> array;
  if (FAILED(array.Attach(copy))) {
    (void)SafeArrayDestroy(copy);
    _com_issue_error(E_INVALIDARG);
  }
  try {
    QuilCadWin::safeArrayToDoubles(array, count, values);
  } catch (const CAtlException&) {
    // Whatever status the conversion raised is reported as E_INVALIDARG, whereas a failed
    // SafeArrayCopy above keeps its own.
    _com_issue_error(E_INVALIDARG);
  }
}

// The elements of an array of objects (of VT_DISPATCH or of VARIANTs) from its lower to its upper
// bound; false for a value that holds no such array. A failed bound or element read raises its
// status.
bool elementsOf(const VARIANT& value, std::vector<_variant_t>& elements) {
  const bool objects = value.vt == (VT_ARRAY | VT_DISPATCH), variants = value.vt == (VT_ARRAY | VT_VARIANT);
  if ((!objects && !variants) || !value.parray) return false;
  LONG low = 0, high = -1;
  HRESULT status = SafeArrayGetLBound(value.parray, 1, &low);
  if (SUCCEEDED(status)) status = SafeArrayGetUBound(value.parray, 1, &high);
  if (FAILED(status)) _com_issue_error(status);
  // Elements are appended to what the vector already holds, and an empty array (upper bound one
  // below the lower) still answers true.
  for (LONG k = low; k <= high; ++k) {
    _variant_t element;
    if (objects) {
      IDispatch* object = nullptr;
      status = SafeArrayGetElement(value.parray, &k, &object);
      // SafeArrayGetElement has already added a reference for the caller; false makes the
      // _variant_t take it over instead of adding a second one that nobody would release.
      element = _variant_t(object, false);
    } else {
      status = SafeArrayGetElement(value.parray, &k, &element.GetVARIANT());
    }
    if (FAILED(status)) _com_issue_error(status);
    elements.push_back(element);
  }
  return true;
}

// The objects of an array answer; a value without an array raises E_INVALIDARG.
std::vector<_variant_t> objectsOf(const VARIANT& value) {
  std::vector<_variant_t> elements;
  if (!elementsOf(value, elements)) _com_issue_error(E_INVALIDARG);
  return elements;
}

// The texts of an array of texts (or of VARIANTs holding texts); none for anything else.
std::vector<mzComStringC> textsOf(const VARIANT& array) {
  std::vector<mzComStringC> texts;
  if (!(array.vt & VT_ARRAY) || !array.parray || SafeArrayGetDim(array.parray) != 1) return texts;
  // These start values describe an empty range, so the loop does not run when neither bound can be
  // read.
  LONG low = 0, high = -1;
  (void)SafeArrayGetLBound(array.parray, 1, &low);
  (void)SafeArrayGetUBound(array.parray, 1, &high);
  VARTYPE type = VT_EMPTY;
  (void)SafeArrayGetVartype(array.parray, &type);
  for (LONG k = low; k <= high; ++k) {
    _variant_t item;
    if (type == VT_BSTR) {
      BSTR text = nullptr;
      if (FAILED(SafeArrayGetElement(array.parray, &k, &text))) _com_issue_error(E_INVALIDARG);
      // The BSTR read is already a copy of ours; false lets the _bstr_t own and free it.
      item = _variant_t(_bstr_t(text, false));
    } else if (type == VT_VARIANT) {
      if (FAILED(SafeArrayGetElement(array.parray, &k, &item))) _com_issue_error(E_INVALIDARG);
      // Converts what is not yet text, so a number 5 becomes "5"; a value without a text form
      // raises.
      item.ChangeType(VT_BSTR);
    } else {
      // Raised at the first element, so an empty array of another type gives no texts instead.
      _com_issue_error(DISP_E_TYPEMISMATCH);
    }
    texts.emplace_back(_bstr_t(item));
  }
  return texts;
}

}  // namespace swcom

namespace {

// A VARIANT that the holder clears when it leaves, also while an exception passes.
struct clearedVariantS {
  // A reference, not a copy: the VARIANT must outlive the holder and be initialised before it,
  // because VariantClear reads its type.
  VARIANT& value;
  ~clearedVariantS() { (void)VariantClear(&value); }
};

// What a math vector answers: its values, as a VARIANT.
void readMathVector(ISwMathVector* vector, double (&values)[3]) {
  VARIANT answer;
  VariantInit(&answer);
  const clearedVariantS cleared{answer};
  (void)swcom::call(vector, &ISwMathVector::ArrayData, &answer);
  swcom::doublesOf(answer, 3, values);
}

}  // namespace

void matrixToSwTransformOrder(const matrixC4x4<double>& matrix, double (&values)[16]) {
  for (double& value : values) value = 0;
  // Packs three columns per row: at(1, 2) goes to index 5 and at(3, 0), the x translation, to 9.
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t column = 0; column < 3; ++column) values[3 * row + column] = matrix.at(row, column);
  values[12] = 1.0;
}

void matrixToSwTransformVariant(VARIANT& out, const matrixC4x4<double>& matrix) {
  // The array is complete before out is cleared, so a refused array leaves out untouched. out must
  // be an initialised VARIANT.
  double values[16];
  matrixToSwTransformOrder(matrix, values);
  CComSafeArray<double> array;
  try {
    QuilCadWin::doublesToSafeArray(values, 16, array);
  } catch (const CAtlException& refused) {
    _com_issue_error(static_cast<HRESULT>(refused));
  }
  (void)VariantClear(&out);
  out.vt = VT_ARRAY | VT_R8;
  out.parray = array.Detach();
}

void swTransformToMatrix(matrixC4x4<double>& matrix, VARIANT transform) {
  // The by-value VARIANT still shares its array with the caller's, which must not be read or
  // cleared after this call.
  const clearedVariantS cleared{transform};
  double values[12];
  swcom::doublesOf(transform, 12, values);
  matrixC4x4<double> result = matrixC4x4<double>::identity();
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t column = 0; column < 3; ++column) result.at(row, column) = values[3 * row + column];
  matrix = result;
}

void mathVectorToPoint(vectorC3d<double>& point, ISwMathVector* vector) {
  double values[3];
  readMathVector(vector, values);
  point = {values[0], values[1], values[2]};
}

void pointToMathVector(swcom::swPtrC<ISwMathVector>& vector, const vectorC3d<double>& point,
                       ISwMathUtility* utility) {
  const double values[3] = {point.x, point.y, point.z};
  CComSafeArray<double> array;
  try {
    QuilCadWin::doublesToSafeArray(values, 3, array);
  } catch (const CAtlException& refused) {
    _com_issue_error(static_cast<HRESULT>(refused));
  }
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_ARRAY | VT_R8;
  argument.parray = array.Detach();
  // Keeps ownership of the array on this side: it is destroyed after CreateVector returns or when
  // the call raises.
  const clearedVariantS cleared{argument};
  ISwMathVector* made = nullptr;
  (void)swcom::call(utility, &ISwMathUtility::CreateVector, argument, &made);
  vector = swcom::swPtrC<ISwMathVector>(made);
}

void mathTransformToMatrix(ISwMathTransform* transform, matrixC4x4<double>& matrix) {
  ISwMathVector* axes[4] = {};
  double scale = 0;
  (void)swcom::call(transform, &ISwMathTransform::GetData, &axes[0], &axes[1], &axes[2], &axes[3], &scale);
  // All four are wrapped before the first is read, since mathVectorToPoint may raise midway.
  const swcom::swPtrC<ISwMathVector> held[4] = {
      swcom::swPtrC<ISwMathVector>(axes[0]), swcom::swPtrC<ISwMathVector>(axes[1]),
      swcom::swPtrC<ISwMathVector>(axes[2]), swcom::swPtrC<ISwMathVector>(axes[3])};
  matrixC4x4<double> result = matrixC4x4<double>::zero();
  for (int32_t row = 0; row < 4; ++row) {
    vectorC3d<double> point;
    mathVectorToPoint(point, held[row].get());
    result.setRow(row, point);
  }
  result[15] = scale;
  matrix = result;
}

void matrixToMathTransform(swcom::swPtrC<ISwMathTransform>& transform, const matrixC4x4<double>& matrix,
                           ISwMathUtility* utility) {
  swcom::swPtrC<ISwMathVector> rows[4];
  // Only the three values of each row are passed on; a scale in element 15, as
  // mathTransformToMatrix stores it, does not survive the way back.
  for (int32_t row = 0; row < 4; ++row) pointToMathVector(rows[row], matrix.getRow(row), utility);
  ISwMathTransform* made = nullptr;
  (void)swcom::call(utility, &ISwMathUtility::CreateTransform, rows[0].get(), rows[1].get(), rows[2].get(),
                    rows[3].get(), 1.0, &made);
  transform = swcom::swPtrC<ISwMathTransform>(made);
}

vectorC3d<double> vectorFromOrigin(const matrixC4x4<double>& matrix, const vectorC3d<double>& point) {
  // Subtracting the translation leaves the rotation: with no rotation and translation (10,0,0),
  // point (0,0,1) goes to (10,0,1) and back to (0,0,1).
  return matrix.transformPoint(point) - matrix.getTranslation();
}

void directionPlacementMatrix(matrixC4x4<double>& matrix, ISwRefPlane* plane,
                              const vectorC3d<double>& position, const matrixC4x4<double>& reference,
                              double factor) {
  // The plane's point and normal are its parameters 0-2 and 6-8, as a face gives its point and
  // normal: a placement needs the plane's own direction, not a zero one.
  VARIANT parameters;
  VariantInit(&parameters);
  double values[9];
  {
    const clearedVariantS cleared{parameters};
    (void)swcom::call(plane, &ISwRefPlane::GetPlaneParameters, &parameters);
    swcom::doublesOf(parameters, 9, values);
  }
  const vectorC3d<double> point(values[0], values[1], values[2]);
  // The normal is a direction, so the reference's translation must not enter; a factor of -1 flips
  // it to the plane's other side.
  const vectorC3d<double> direction =
      vectorFromOrigin(reference, vectorC3d<double>(values[6], values[7], values[8])).scaled(factor);
  vectorC3d<double> origin;
  planeFrame frame;
  rotationBetweenDirections(point, direction, origin, frame, 1e-8);
  matrixC4x4<double> result = matrixC4x4<double>::identity();
  result.setRow(0, frame.xAxis);
  result.setRow(1, frame.yAxis);
  result.setRow(2, frame.zAxis);
  // Only the axes come from the frame; its origin is left aside, so the plane's own point does not
  // move the placement.
  result.setTranslation(position);
  matrix = result;
}

void zeroSmallEntries(matrixC4x4<double>& matrix, double limit) {
  // Covers the translation and element 15 too. The comparison is strict: with limit 1e-9, -1e-12
  // becomes 0.0 and an entry of exactly 1e-9 stays.
  for (int32_t i = 0; i < 16; ++i)
    if (std::fabs(matrix[i]) < limit) matrix[i] = 0.0;
}
