// The small geometry kit of the CAD stand-ins: frames, planes and cylinders bounded by a parameter
// range (and, for a plane, by closed loops of its own), line and circle edges, and the areas of
// closed loops of lines, arcs and circles. Enough to answer a CAD system's face, edge and body
// queries about extruded shapes; no boolean modelling.
//
// Parameters: a plane's (u, v) run along its frame's X and Y axes from its origin; a cylinder's
// are the angle about its frame's Z axis (from X towards Y, radians) and the height along Z, and so
// are a cone's (the height from its apex; a point's parameters are those of its nearest point on
// the line of the cone at its angle; normals point away from the axis where the height is
// positive). A
// line edge's parameter is the distance from its start, a circle edge's the angle as a cylinder's.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace cadauto {

using vec3T = std::array<double, 3>;
using vec2T = std::array<double, 2>;

vec3T operator+(const vec3T& a, const vec3T& b);
vec3T operator-(const vec3T& a, const vec3T& b);
vec3T operator*(double s, const vec3T& a);
double dot(const vec3T& a, const vec3T& b);
vec3T cross(const vec3T& a, const vec3T& b);
double length(const vec3T& a);
// a of length 1; a itself when it has length 0.
vec3T unit(const vec3T& a);

// A placement: axes X, Y, Z and origin (the rows of a 4x4 matrix whose last column is 0 0 0 1).
struct frameS {
  vec3T x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}, origin{0, 0, 0};
  // From 16 numbers, rows X, Y, Z and origin, each of four; the identity for another count.
  static frameS fromMatrix(const std::vector<double>& matrix);
  // The frame of a plane through root with the normal: X the model X axis projected into the
  // plane (the model Y axis when X is normal to it), Y the normal crossed with X, Z the normal.
  static frameS ofPlane(const vec3T& normal, const vec3T& root);
  // origin + a X + b Y + c Z.
  vec3T at(double a, double b, double c = 0) const;
  // The point's coordinates along X, Y and Z from the origin (the axes taken as orthonormal).
  vec3T local(const vec3T& point) const;
};

// An element of a closed loop in a plane: a line from start to end, an arc about centre from
// start to end (sweep signed, counter-clockwise positive), or a whole circle (start and end are
// the point at angle 0).
struct loopElementS {
  enum kindE { line, arc, circle };
  kindE kind = line;
  vec2T start{}, end{}, centre{};
  double radius = 0, startAngle = 0, sweep = 0;
  static loopElementS lineOf(const vec2T& start, const vec2T& end);
  // The arc from start through on to end; none when the three points lie on one line.
  static std::optional<loopElementS> arcThrough(const vec2T& start, const vec2T& on, const vec2T& end);
  static loopElementS circleOf(const vec2T& centre, double radius);
  // The element run the other way.
  loopElementS reversed() const;
};
using loopT = std::vector<loopElementS>;

// The closed loops the elements form: the circles, each a loop of its own, in their order, then
// the chains of lines and arcs, each running from end to start (an element turned where needed),
// in the order of their first elements. None when an end meets no other end, or more than one,
// within tolerance.
std::optional<std::vector<loopT>> closedLoops(const std::vector<loopElementS>& elements, double tolerance);
// The area a closed loop encloses, signed: positive when it runs counter-clockwise.
double signedArea(const loopT& loop);
// Whether the point lies inside the loop or on it (within tolerance).
bool insideLoop(const loopT& loop, const vec2T& point, double tolerance);
// The point of the element nearest to the point.
vec2T nearestOn(const loopElementS& element, const vec2T& point);

// A surface: a plane, a cylinder of radius about its frame's Z axis, or a cone about that axis
// with its apex at the frame's origin and the half angle angle (radians, between 0 and pi / 2)
// between the axis and its lines.
struct surfaceS {
  enum kindE { plane, cylinder, cone };
  kindE kind = plane;
  frameS frame;
  double radius = 0;
  double angle = 0;
  // Points and normals at parameters, and the parameters of a point's projection; a cylinder's
  // angle taken from fromAngle up to fromAngle + 2 pi.
  vec3T point(const vec2T& parameters) const;
  vec3T normal(const vec2T& parameters) const;
  vec2T parameters(const vec3T& point, double fromAngle = 0) const;
  // The distance of a point from the whole (unbounded) surface.
  double distance(const vec3T& point) const;
};

// A face: a surface within a parameter range (bounds included) whose normals point out of the
// solid when outward is set and into it otherwise; a planar face lies, besides, within its loop
// and outside its holes (loops within the loop).
struct faceS {
  surfaceS surface;
  vec2T low{}, high{};
  bool outward = true;
  std::optional<loopT> loop;
  std::vector<loopT> holes;
  vec2T parameters(const vec3T& point) const;
  vec3T point(const vec2T& parameters) const { return surface.point(parameters); }
  vec3T normal(const vec2T& parameters) const;
  // Within the range (and the loop) with a margin of tolerance.
  bool holds(const vec2T& parameters, double tolerance) const;
  // The distances along the ray (direction of length 1, from origin, 0 included) at which it meets
  // the face, nearest first.
  std::vector<double> hits(const vec3T& origin, const vec3T& direction, double tolerance) const;
  // The point of the face nearest to the point: its projection where the face holds that, else
  // the nearest point of a planar face's loop or hole, or of the range's border (a curved face
  // whose angles span less than a whole turn is taken at the nearer bound of the angle).
  vec3T nearest(const vec3T& point) const;
};

// An edge: a line from start to end, or a circle of radius about frame's Z axis from the angle low
// to high.
struct edgeS {
  enum kindE { line, circle };
  kindE kind = line;
  vec3T start{}, end{};
  frameS frame;
  double radius = 0, low = 0, high = 0;
  vec3T point(double parameter) const;
  double parameter(const vec3T& point) const;
  // The parameter range: from 0 to the length for a line, low to high for a circle.
  double first() const;
  double last() const;
  // The point of the edge nearest to the point (an end where the curve's foot lies outside).
  vec3T nearest(const vec3T& point) const;
};

// Faces and edges as numbers (for a stand-in's property bag), and back; the default face or edge
// for numbers that are no such form.
std::vector<double> numbersOf(const faceS& face);
std::vector<double> numbersOf(const edgeS& edge);
faceS faceOf(const std::vector<double>& numbers);
edgeS edgeOf(const std::vector<double>& numbers);

}  // namespace cadauto
