// Sketch profiles of the Solid Edge link: the typed members the sketch and plane builders call,
// the gathering of a sketch's profiles into an array for the feature calls, and the sketch
// builder's drawing operations (declared with the data classes in seBuildData.h).
#pragma once

#include <cstdint>

#include "solidedge/secomtools.h"

namespace secomtools {

// Members of the sketch's objects, with the ids Solid Edge gives them.
namespace document {
dispPtrT sketches(IDispatch* doc);  // 24684
}  // namespace document
namespace refPlanes {
// The plane (or planar face) moved by distance on side (2 along its normal, 1 against it); of the
// four optional arguments only the third is given.
dispPtrT addParallelByDistance(IDispatch* planes, IDispatch* plane, double distance, int32_t side,
                               int32_t third);  // 101
}  // namespace refPlanes
namespace refPlane {
void normal(IDispatch* plane, double (&normal)[3]);    // 5
void rootPoint(IDispatch* plane, double (&point)[3]);  // 6
}  // namespace refPlane
namespace profile {
dispPtrT lines2d(IDispatch* profile);                               // 10
dispPtrT arcs2d(IDispatch* profile);                                // 11
dispPtrT circles2d(IDispatch* profile);                             // 12
dispPtrT relations2d(IDispatch* profile);                           // 17
dispPtrT setAxisOfRevolution(IDispatch* profile, IDispatch* line);  // 103
}  // namespace profile
namespace elements2d {
dispPtrT addLine(IDispatch* lines, double x1, double y1, double x2, double y2);  // 100
dispPtrT addArc(IDispatch* arcs, double x0, double y0, double x1, double y1, double x2,
                double y2);                                                 // 100
dispPtrT addCircle(IDispatch* circles, double x, double y, double radius);  // 100
}  // namespace elements2d
namespace relations2d {
dispPtrT addKeypoint(IDispatch* relations, IDispatch* first, int32_t firstKeypoint, IDispatch* second,
                     int32_t secondKeypoint);                  // 719, the 16-bit -1 as the fifth
dispPtrT addGround(IDispatch* relations, IDispatch* element);  // 711, the 16-bit -1 as the second
}  // namespace relations2d
// The model's body (49) is in sePartMembers.h.
namespace body {
dispPtrT faces(IDispatch* body, int32_t kind);  // 53
}  // namespace body
namespace face {
// Minimum and maximum parameter pairs.
void paramRange(IDispatch* face, double (&min)[2], double (&max)[2]);              // 232
void paramAtPoint(IDispatch* face, const double (&point)[3], double (&param)[2]);  // 234, one point
void normalAt(IDispatch* face, const double (&param)[2], double (&normal)[3]);     // 229, one pair
void pointAt(IDispatch* face, const double (&param)[2], double (&point)[3]);       // 233, one pair
}  // namespace face

// Kind codes of drawn elements in a keypoint chain.
constexpr int32_t kLineKind = 760091584;
constexpr int32_t kArcKind = -1654322688;

// Appends every profile of the collection (items from 1) to array, a one-dimensional array of
// VT_DISPATCH made on the first append (null until then), each with a reference of its own; a
// collection of count 0 leaves the array as it was. The caller destroys the array.
void collectProfiles(IDispatch* profiles, SAFEARRAY*& array);

}  // namespace secomtools
