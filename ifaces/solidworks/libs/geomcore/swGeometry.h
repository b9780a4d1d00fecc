// Small vector geometry of the CAD links and the SolidWorks placements: a frame on a plane given
// by a point and a normal, the foot of a point on a line, and the conversions between the
// system's 4x4 matrix (rows X, Y, Z axis and origin; points are row vectors), SolidWorks'
// transform array of 16 doubles (rotation rows 0-8, translation 9-11, scale 12) and its math
// objects. Values are copied as they are: nothing is normalised or validated, except that an
// array too short or not of doubles is refused with _com_error(E_INVALIDARG) before anything is
// written.
#pragma once

#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "solidworks/swtools.h"

// An orthonormal frame on a plane: two directions in the plane and the plane's normal.
struct planeFrame {
  vectorC3d<double> xAxis;
  vectorC3d<double> yAxis;
  vectorC3d<double> zAxis;

  vectorC3d<double> geomRecordPoint() const { return xAxis; }
  vectorC3d<double> geomRecordPointA() const { return yAxis; }
  vectorC3d<double> geomRecordPointB() const { return zAxis; }
  void setGeomRecordPointB(const vectorC3d<double>& z) { zAxis = z; }
};

// The foot of the perpendicular from p onto the line through a and b; a itself when a and b are
// the same point (the line has no direction).
void projectPointOnLine(vectorC3d<double>& foot, const vectorC3d<double>& p, const vectorC3d<double>& a,
                        const vectorC3d<double>& b);

// The frame of the plane through q with the unit normal n: origin the foot of the world origin on
// the plane; xAxis the projection of the world x point (else y, else z, when the projection lies
// within epsilon of the origin or along n), yAxis n x xAxis normalised, zAxis n as given.
void rotationBetweenDirections(const vectorC3d<double>& q, const vectorC3d<double>& n,
                               vectorC3d<double>& origin, planeFrame& frame, double epsilon);

// ---- transforms ----

// The matrix in the order of the transform array: rotation rows 0-8, translation 9-11, 1.0 at 12,
// 0 at 13-15. Matrix elements 3, 7, 11 and 15 are not read.
void matrixToSwTransformOrder(const matrixC4x4<double>& matrix, double (&values)[16]);
// The same as a VARIANT holding an array of 16 doubles (what the VARIANT held is cleared first).
void matrixToSwTransformVariant(VARIANT& out, const matrixC4x4<double>& matrix);
// The matrix of a transform array: the identity with values 0-8 as the rotation rows and 9-11 as
// the translation; values from 12 on are not read (element 15 stays 1.0). The VARIANT is taken
// over and cleared, also when it raises. A missing array, one of fewer than 12 values or one
// that is not of doubles raises E_INVALIDARG and leaves the matrix as it was.
void swTransformToMatrix(matrixC4x4<double>& matrix, VARIANT transform);

// A math vector's first three values; E_INVALIDARG (the point unchanged) for fewer or for values
// that are not doubles.
void mathVectorToPoint(vectorC3d<double>& point, ISwMathVector* vector);
// A new math vector of the point, made by the math utility.
void pointToMathVector(swcom::swPtrC<ISwMathVector>& vector, const vectorC3d<double>& point,
                       ISwMathUtility* utility);
// The matrix of a math transform: rows its x, y and z axis and its translation, element 15 its
// scale.
void mathTransformToMatrix(ISwMathTransform* transform, matrixC4x4<double>& matrix);
// A new math transform of the matrix's rows (scale 1.0), made by the math utility.
void matrixToMathTransform(swcom::swPtrC<ISwMathTransform>& transform, const matrixC4x4<double>& matrix,
                           ISwMathUtility* utility);

// The direction turned by the matrix's rotation only (p x R).
vectorC3d<double> vectorFromOrigin(const matrixC4x4<double>& matrix, const vectorC3d<double>& point);

// The placement of a plane at the position: the rows of the frame on the plane whose normal is
// the plane's own (its parameters 6-8, through its point 0-2) turned by the reference matrix and
// multiplied by factor, the position as origin.
void directionPlacementMatrix(matrixC4x4<double>& matrix, ISwRefPlane* plane,
                              const vectorC3d<double>& position, const matrixC4x4<double>& reference,
                              double factor);

// Sets each of the 16 values whose absolute value is below limit to 0.0.
void zeroSmallEntries(matrixC4x4<double>& matrix, double limit);

namespace swcom {

// count doubles of the array a VARIANT holds, from its lower bound. A VARIANT without an array of
// doubles, or one of fewer values, raises E_INVALIDARG with values unchanged.
void doublesOf(const VARIANT& value, int32_t count, double* values);
// The count values as a VARIANT holding an array of doubles; a refused array raises its status.
_variant_t doublesVariant(const double* values, int32_t count);

// The elements of an array of objects (of VT_DISPATCH or of VARIANTs) from its lower to its upper
// bound; false for a value that holds no such array. A failed bound or element read raises its
// status.
bool elementsOf(const VARIANT& value, std::vector<_variant_t>& elements);
// The objects of an array answer; a value without an array raises E_INVALIDARG.
std::vector<_variant_t> objectsOf(const VARIANT& value);

// The texts of an array of texts (or of VARIANTs holding texts), from its lower bound; none for
// a value that holds no one-dimensional array. An element that cannot be read raises
// E_INVALIDARG, an array of another element type DISP_E_TYPEMISMATCH.
std::vector<mzComStringC> textsOf(const VARIANT& array);

}  // namespace swcom
