// The Solid Edge profiles: profile sets, one profile with its 2D elements, relations, holes and
// 2D patterns. Each class's members with the dispatch ids
// Solid Edge gives them, as one table beside them. A failing call raises _com_error, a null
// object _com_error(E_POINTER).
#pragma once

#include <cstdint>
#include <vector>

#include "solidedge/seLateBound.h"

namespace secomtools {

// The values of a rectangular 2D pattern add: corner, extent and angle, the fill kind, the counts
// along the two directions and the steps along them.
struct rectangularPattern2dS {
  double x = 0.0, y = 0.0, width = 0.0, height = 0.0, angle = 0.0;
  int32_t kind = 2;
  int32_t firstCount = 0, secondCount = 0;
  double firstSpacing = 0.0, secondSpacing = 0.0;
};

// The values of a circular 2D pattern add: centre and first position in profile coordinates, the
// direction flag, the kind, the count and the step in radians.
struct circularPattern2dS {
  double centreX = 0.0, centreY = 0.0, firstX = 0.0, firstY = 0.0;
  int32_t direction = 1;
  int32_t kind = 1;
  int32_t count = 0;
  double angle = 0.0;
};

namespace profile {
inline constexpr struct {
  DISPID visible = 8;
  DISPID holes2d = 9;
  DISPID lines2d = 10;
  DISPID arcs2d = 11;
  DISPID circles2d = 12;
  DISPID relations2d = 17;
  DISPID rectangularPatterns2d = 98;
  DISPID circularPatterns2d = 99;
  DISPID end = 100;
  DISPID convertToProfileCoordinates = 101;
  DISPID setAxisOfRevolution = 103;
} ids{};
// The model point's coordinates in the profile's plane.
void convertToProfileCoordinates(IDispatch* profile, double x, double y, double z, double& u, double& v);
void putVisible(IDispatch* profile, bool visible);
dispPtrT holes2d(IDispatch* profile);
// The profile's status: 0 when it is closed.
int32_t end(IDispatch* profile, int32_t how);  // a 32-bit integer
dispPtrT lines2d(IDispatch* profile);
dispPtrT arcs2d(IDispatch* profile);
dispPtrT circles2d(IDispatch* profile);
dispPtrT relations2d(IDispatch* profile);
dispPtrT setAxisOfRevolution(IDispatch* profile, IDispatch* line);
dispPtrT rectangularPatterns2d(IDispatch* profile);
dispPtrT circularPatterns2d(IDispatch* profile);
}  // namespace profile

namespace profileSets {
inline constexpr struct { DISPID add = 100; } ids{};
dispPtrT add(IDispatch* sets);  // no arguments
}  // namespace profileSets

namespace profileSet {
inline constexpr struct { DISPID profiles = 5; } ids{};
dispPtrT profiles(IDispatch* set);
}  // namespace profileSet

namespace profiles {
inline constexpr struct { DISPID add = 102; } ids{};
dispPtrT add(IDispatch* profiles, IDispatch* plane);
}  // namespace profiles

namespace holes2d {
inline constexpr struct { DISPID add = 100; } ids{};
dispPtrT add(IDispatch* holes, double x, double y);
}  // namespace holes2d

namespace elements2d {
inline constexpr struct {
  DISPID addLine = 100;
  DISPID addArc = 100;
  DISPID addCircle = 100;
} ids{};
dispPtrT addLine(IDispatch* lines, double x1, double y1, double x2, double y2);
dispPtrT addArc(IDispatch* arcs, double x0, double y0, double x1, double y1, double x2, double y2);
dispPtrT addCircle(IDispatch* circles, double x, double y, double radius);
}  // namespace elements2d

namespace relations2d {
inline constexpr struct {
  DISPID addGround = 711;
  DISPID addKeypoint = 719;
} ids{};
dispPtrT addKeypoint(IDispatch* relations, IDispatch* first, int32_t firstKeypoint, IDispatch* second,
                     int32_t secondKeypoint);                  // the 16-bit -1 as the fifth
dispPtrT addGround(IDispatch* relations, IDispatch* element);  // the 16-bit -1 as the second
}  // namespace relations2d

namespace rectangularPatterns2d {
inline constexpr struct { DISPID add = 1; } ids{};
// The ten values, a variant of integer type holding 0 and three omitted optional arguments.
dispPtrT add(IDispatch* patterns, const rectangularPattern2dS& pattern);
}  // namespace rectangularPatterns2d

namespace rectangularPattern2d {
inline constexpr struct {
  DISPID rows = 12;
  DISPID columns = 13;
  DISPID suppress = 15;
  DISPID definingObjects = 16;
} ids{};
// The four objects that define the pattern, returned by reference.
std::vector<dispPtrT> definingObjects(IDispatch* pattern);
int32_t rows(IDispatch* pattern);
int32_t columns(IDispatch* pattern);
void suppress(IDispatch* pattern, int32_t occurrence, bool on);  // an indexed put
}  // namespace rectangularPattern2d

namespace circularPatterns2d {
inline constexpr struct { DISPID add = 6; } ids{};
dispPtrT add(IDispatch* patterns, const circularPattern2dS& pattern);
}  // namespace circularPatterns2d

namespace circularPattern2d {
inline constexpr struct {
  DISPID definingObject = 1;
  DISPID count = 6;
  DISPID suppress = 9;
} ids{};
dispPtrT definingObject(IDispatch* pattern);
int32_t count(IDispatch* pattern);
void suppress(IDispatch* pattern, int32_t occurrence, bool on);  // an indexed put
}  // namespace circularPattern2d

}  // namespace secomtools
