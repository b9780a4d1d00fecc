// Geometry at a placement (sePlacements.h).
#include "solidedge/sePlacements.h"

#include <cmath>
#include <vector>

#include "QuilCadWin/safeArrayConvert.h"
#include "solidedge/seCoordinateSystems.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFaces.h"
#include "solidedge/seFeatures.h"
#include "solidedge/seProfiles.h"
#include "solidedge/seRefPlanes.h"

namespace selink {

namespace {
constexpr IID IID_FacePlaneData{0x0002D217, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A VARIANT holding an array of VARIANTs, one for each value.
_variant_t variantArray(const std::vector<_variant_t>& values) {
  // An empty list gives an array of no elements, and the loop below is skipped.
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
  if (!array) _com_issue_error(E_OUTOFMEMORY);
  for (LONG index = 0; index < static_cast<LONG>(values.size()); ++index) {
    // The array takes a copy of each VARIANT, with its own reference for an object, so the
    // vector's values stay valid and are released separately.
    const HRESULT status = SafeArrayPutElement(array, &index, const_cast<_variant_t*>(&values[index]));
    if (FAILED(status)) {
      (void)SafeArrayDestroy(array);
      _com_issue_error(status);
    }
  }
  // From here the VARIANT owns the array and destroys it; on the failure path above nothing owned
  // it yet, hence the explicit destroy.
  _variant_t result;
  result.vt = VT_ARRAY | VT_VARIANT;
  result.parray = array;
  return result;
}

_variant_t variantArray(const matrixC4x4<double>& placement) {
  std::vector<_variant_t> values;
  // The 16 values go in the order of the matrix's own index operator, with no transposing.
  for (int32_t index = 0; index < 16; ++index) values.emplace_back(placement[index]);
  return variantArray(values);
}
}  // namespace

dispPtrT createCoordinateSystemFromMatrix(IDispatch* document, const matrixC4x4<double>& placement) {
  return coordinateSystems::addByMatrixReference(document::coordinateSystems(document).get(), placement);
}

dispPtrT addCoordinateSystemByMatrix(IDispatch* document, const matrixC4x4<double>& placement) {
  const dispPtrT systems = document::coordinateSystems(document);
  dispatchCallC call;
  call.add(static_cast<const VARIANT&>(variantArray(placement)));
  _variant_t made;
  required(call.callMethod(systems.get(), _bstr_t(u"AddByMatrix"), made));
  return dispatchOf(made);
}

dispPtrT createRefPlaneFromMatrix(IDispatch* document, const matrixC4x4<double>& placement,
                                  dispPtrT& system) {
  // Fetched before anything is made: an exception here leaves the document without a new
  // coordinate system and system as it was.
  const dispPtrT planes = document::refPlanes(document);
  // Set before the plane is made, so the caller still gets the coordinate system when a later step
  // raises.
  system = createCoordinateSystemFromMatrix(document, placement);
  const dispPtrT axis = coordinateSystem::axis(system.get(), 3);
  return refPlanes::addNormalToCurve(planes.get(), axis.get(), 14, system.get(), 9, integer(0));
}

namespace {
// "UpdateAll" on the active document of the document's application.
void updateActiveDocument(IDispatch* document) {
  // The update goes to whichever document is active in the application, which need not be the one
  // passed in.
  const dispPtrT active = objectNamed(objectNamed(document, u"Application").get(), u"ActiveDocument");
  _variant_t ignored;
  required(dispatchCallC().callMethod(active.get(), _bstr_t(u"UpdateAll"), ignored));
}
}  // namespace

dispPtrT createRefPlaneNormalToAxis(IDispatch* document, const matrixC4x4<double>& placement,
                                    dispPtrT& system) {
  const dispPtrT planes = objectNamed(document, u"RefPlanes");
  const dispPtrT made = addCoordinateSystemByMatrix(document, placement);
  updateActiveDocument(document);
  // Handed out only once the update has succeeded; an exception from the update leaves system with
  // what it held.
  system = made;
  dispPtrT axis;
  {
    dispatchCallC call;
    call.add(3L);
    _variant_t answer;
    required(call.callMethod(system.get(), _bstr_t(u"Axis"), answer));
    axis = dispatchOf(answer);
  }
  // IDispatch takes its arguments in reverse. Read from the bottom up, they are axis, 14, system,
  // 9, 0, the same order createRefPlaneFromMatrix passes by id.
  dispatchCallC call;
  // Added last to first.
  call.add(static_cast<const VARIANT&>(integer(0)));
  call.add(9L);
  call.add(static_cast<const VARIANT&>(_variant_t(system.get())));
  call.add(14L);
  call.add(axis.get());
  _variant_t plane;
  required(call.callMethod(planes.get(), _bstr_t(u"AddNormalToCurve"), plane));
  updateActiveDocument(document);
  return dispatchOf(plane);
}

// Makes the plane first, then walks the collection and fills two parallel lists, the faces to move
// and their distances, which go to the feature call as arrays with their common count. The
// coordinate system made for the plane is not returned. When every face is parallel to the Z axis,
// the call still runs with count 0 and empty arrays.
dispPtrT createFeatureFromFaces(IDispatch* partDocument, IDispatch* target,
                                const matrixC4x4<double>& placement, IDispatch* faceCollection,
                                double distance) {
  dispPtrT system;
  const dispPtrT plane = createRefPlaneFromMatrix(partDocument, placement, system);
  // Row 2 is the placement's Z axis: the matrix keeps its axes in rows, counted from 0.
  const vectorC3d<double> axisZ = placement.getRow(2);
  std::vector<_variant_t> kept, distances;
  const int32_t count = faces::count(faceCollection);
  // Solid Edge collections count from 1, so the last index is count itself.
  for (int32_t index = 1; index <= count; ++index) {
    const dispPtrT face = faces::item(faceCollection, index);
    IFacePlaneData* planar = nullptr;
    // A face without this interface skips the normal test and is kept.
    if (face && SUCCEEDED(face->QueryInterface(IID_FacePlaneData, reinterpret_cast<void**>(&planar)))) {
      const comPtrC<IFacePlaneData> held(planar);
      SAFEARRAY* root = nullptr;
      SAFEARRAY* normal = nullptr;
      const HRESULT status = planar->GetPlaneData(&root, &normal);
      CComSafeArray<double> rootArray, normalArray;
      // Both arrays get an owner, or are destroyed, before the status is checked, so a call that
      // fails after filling one place leaks nothing.
      if (root && FAILED(rootArray.Attach(root))) (void)SafeArrayDestroy(root);
      if (normal && FAILED(normalArray.Attach(normal))) (void)SafeArrayDestroy(normal);
      if (FAILED(status)) _com_issue_error(status);
      vectorC3d<double> direction;
      QuilCadWin::safeArrayToVector3d(normalArray, direction);
      // For unit vectors the limit is an angle of about 0.00014 radians (0.008 degrees). The
      // absolute value drops faces looking along the axis and against it alike: a normal of (0, 0,
      // -1) with axis (0, 0, 1) gives 1 and is skipped, while (1, 0, 0) gives 0 and is kept.
      if (std::fabs(direction.dot(axisZ)) > 0.99999999) continue;
    }
    kept.emplace_back(face.get());
    // One entry for each kept face, at the same index. The sign is lost here and travels in side:
    // -0.002 becomes 0.002 with side 4, and 0.002 keeps its value with side 5. A distance of 0
    // also gets side 4.
    distances.emplace_back(std::fabs(distance));
  }
  const int32_t side = distance > 0 ? 5 : 4;
  return faceFeatures::addFromFaces(feature::faceFeatures(target).get(), plane.get(),
                                    static_cast<int32_t>(kept.size()), variantArray(kept),
                                    variantArray(distances), side);
}

// The tolerances are a sine and a distance only when both normals have unit length. Opposite
// normals count as parallel. With n2 = (0, 0, 1), the points (5, 3, 0) and (0, 0, 0) give a
// distance of 0 and fit; raising the first to z = 0.001 does not.
bool arePlanesCoincident(const double (&normal1)[3], const double (&point1)[3], const double (&normal2)[3],
                         const double (&point2)[3]) {
  const vectorC3d<double> n1{normal1[0], normal1[1], normal1[2]}, n2{normal2[0], normal2[1], normal2[2]};
  const vectorC3d<double> apart =
      vectorC3d<double>{point1[0], point1[1], point1[2]} - vectorC3d<double>{point2[0], point2[1], point2[2]};
  return n1.cross(n2).length() < 1e-8 && std::fabs(apart.dot(n2)) < 1e-6;
}

namespace {
// The point (x, y, 0) placed in model space, then in the profile's coordinates.
void placedInProfile(IDispatch* profile, const matrixC4x4<double>& placement, double x, double y, double& u,
                     double& v) {
  const vectorC3d<double> model = placement.transformPoint({x, y, 0.0});
  profile::convertToProfileCoordinates(profile, model.x, model.y, model.z, u, v);
}
}  // namespace

void convertToProfileCoordinates(IDispatch* profile, const matrixC4x4<double>& placement,
                                 double (&point)[2]) {
  if (!profile) return;
  // x and y are passed by value, so writing the result into the same array does not disturb the
  // input.
  placedInProfile(profile, placement, point[0], point[1], point[0], point[1]);
}

// Converts the tip and the origin as points and subtracts them, which cancels the offset between
// the two coordinate systems. If the origin lands at (10, 0) and the tip of (1, 0) at (10, 1), the
// direction becomes (0, 1). The result is not normalised, and a null profile leaves the direction
// as it was.
void convertDirectionToProfileCoordinates(IDispatch* profile, const matrixC4x4<double>& placement,
                                          double (&direction)[2]) {
  if (!profile) return;
  double tip[2] = {0.0, 0.0}, origin[2] = {0.0, 0.0};
  placedInProfile(profile, placement, direction[0], direction[1], tip[0], tip[1]);
  placedInProfile(profile, placement, 0.0, 0.0, origin[0], origin[1]);
  direction[0] = tip[0] - origin[0];
  direction[1] = tip[1] - origin[1];
}

}  // namespace selink
