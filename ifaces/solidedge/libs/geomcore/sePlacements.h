// Geometry of the Solid Edge link at a placement of the neutral model: coordinate systems,
// reference planes and face features there, coincident planes, and points and directions of the
// placement's plane in a profile's coordinates.
#pragma once

#include "QuilMetaApi/math/matrixC4x4.h"
#include "solidedge/seLink.h"

// The own operation of a planar face, beside IDispatch's: a new array of three doubles in each place
// (what a place held is destroyed), the root point and the unit normal.
struct IFacePlaneData : IDispatch {
  virtual HRESULT GetPlaneData(SAFEARRAY** rootPoint, SAFEARRAY** normal) = 0;
};

namespace selink {

// A coordinate system of the document at the placement (16 doubles by reference).
dispPtrT createCoordinateSystemFromMatrix(IDispatch* document, const matrixC4x4<double>& placement);
// The same by name, the placement as an array of 16 VARIANT doubles.
dispPtrT addCoordinateSystemByMatrix(IDispatch* document, const matrixC4x4<double>& placement);
// A reference plane normal to the Z axis of a new coordinate system at the placement (by id);
// system gets the coordinate system.
dispPtrT createRefPlaneFromMatrix(IDispatch* document, const matrixC4x4<double>& placement, dispPtrT& system);
// The same by name, the active document updated before and after the plane is made.
dispPtrT createRefPlaneNormalToAxis(IDispatch* document, const matrixC4x4<double>& placement,
                                    dispPtrT& system);
// A face feature on the target from the faces not parallel to the placement's Z axis, each moved by
// |distance| (side 5 for a positive distance, else 4), on a plane at the placement.
dispPtrT createFeatureFromFaces(IDispatch* partDocument, IDispatch* target,
                                const matrixC4x4<double>& placement, IDispatch* faceCollection,
                                double distance);
// Parallel normals (cross product below 1e-8) and point 1 within 1e-6 of plane 2; the normals
// are taken as given.
bool arePlanesCoincident(const double (&normal1)[3], const double (&point1)[3], const double (&normal2)[3],
                         const double (&point2)[3]);
// The point (x, y, 0) of the placement's plane in the profile's coordinates; an empty profile
// leaves the point.
void convertToProfileCoordinates(IDispatch* profile, const matrixC4x4<double>& placement, double (&point)[2]);
// The direction (x, y, 0) of the placement's plane in the profile's coordinates.
void convertDirectionToProfileCoordinates(IDispatch* profile, const matrixC4x4<double>& placement,
                                          double (&direction)[2]);

}  // namespace selink
