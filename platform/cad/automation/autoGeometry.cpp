// The geometry kit of the CAD stand-ins (autoGeometry.h).

#include "cad/automation/autoGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cadauto {

namespace {

constexpr double fullTurn = 2 * std::numbers::pi;

// The angle brought into [from, from + 2 pi).
double angleFrom(double angle, double from) {
  // fmod keeps the sign of its first argument, so a negative remainder needs one more turn: -pi /
  // 2 from 0 becomes 3 pi / 2.
  double out = std::fmod(angle - from, fullTurn);
  if (out < 0) out += fullTurn;
  return from + out;
}

double distance2(const vec2T& a, const vec2T& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// The distance of a point from an element.
double distanceTo(const loopElementS& element, const vec2T& p) { return distance2(p, nearestOn(element, p)); }

// The angle the element turns about p (which lies on none of it), signed.
double windingOf(const loopElementS& element, const vec2T& p) {
  const vec2T a{element.start[0] - p[0], element.start[1] - p[1]},
      b{element.end[0] - p[0], element.end[1] - p[1]};
  // A circle's start and end coincide, so the angle between a and b would be 0 wherever p lies;
  // the radius decides instead.
  if (element.kind == loopElementS::circle)
    return distance2(p, element.centre) < element.radius ? std::copysign(fullTurn, element.sweep) : 0;
  // The signed angle from a to b, between -pi and pi. That is exact for a line, which never turns
  // by more than half a turn about a point off it, and for an arc seen from outside its circle.
  double turned = std::atan2(a[0] * b[1] - a[1] * b[0], a[0] * b[0] + a[1] * b[1]);
  // Seen from inside its circle an arc turns monotonically, by less than a whole turn.
  if (element.kind == loopElementS::arc && distance2(p, element.centre) < element.radius) {
    // From inside, an arc may turn by more than pi, which atan2 folds to the other sign. A sweep
    // of 3 pi / 2 seen from the centre reads as -pi / 2, and the added turn restores it.
    if (element.sweep > 0 && turned < 0) turned += fullTurn;
    if (element.sweep < 0 && turned > 0) turned -= fullTurn;
  }
  return turned;
}

}  // namespace

vec3T operator+(const vec3T& a, const vec3T& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
vec3T operator-(const vec3T& a, const vec3T& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3T operator*(double s, const vec3T& a) { return {s * a[0], s * a[1], s * a[2]}; }
double dot(const vec3T& a, const vec3T& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
vec3T cross(const vec3T& a, const vec3T& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length(const vec3T& a) { return std::sqrt(dot(a, a)); }
vec3T unit(const vec3T& a) {
  const double l = length(a);
  return l > 0 ? (1 / l) * a : a;
}

// The fourth number of each row (3, 7, 11 and 15) is skipped. The axes are taken as they stand,
// neither scaled nor squared up, so local undoes at only when the rows are orthonormal.
frameS frameS::fromMatrix(const std::vector<double>& m) {
  frameS frame;
  if (m.size() != 16) return frame;
  frame.x = {m[0], m[1], m[2]};
  frame.y = {m[4], m[5], m[6]};
  frame.z = {m[8], m[9], m[10]};
  frame.origin = {m[12], m[13], m[14]};
  return frame;
}

frameS frameS::ofPlane(const vec3T& normal, const vec3T& root) {
  frameS frame;
  frame.z = unit(normal);
  // The switch to Y comes within about 0.08 degrees of the X axis, where the projection of X into
  // the plane would be too short to give a reliable direction.
  const vec3T e = std::fabs(dot(frame.z, {1, 0, 0})) > 0.999999 ? vec3T{0, 1, 0} : vec3T{1, 0, 0};
  // Taking away the part of e along the normal leaves its projection in the plane. Since Z and X
  // are then perpendicular and of length 1, their cross product needs no unit call.
  frame.x = unit(e - dot(e, frame.z) * frame.z);
  frame.y = cross(frame.z, frame.x);
  frame.origin = root;
  return frame;
}

vec3T frameS::at(double a, double b, double c) const { return origin + a * x + b * y + c * z; }

vec3T frameS::local(const vec3T& point) const {
  const vec3T d = point - origin;
  return {dot(d, x), dot(d, y), dot(d, z)};
}

loopElementS loopElementS::lineOf(const vec2T& start, const vec2T& end) {
  loopElementS e;
  e.start = start;
  e.end = end;
  return e;
}

std::optional<loopElementS> loopElementS::arcThrough(const vec2T& s, const vec2T& on, const vec2T& t) {
  // Four times the signed area of the triangle of the three points, and the divisor of the centre
  // below. It is 0 for points on one line and also when two of them coincide. For (1, 0), (0, 1),
  // (-1, 0) it is 4 and the centre comes out as (0, 0).
  const double d = 2 * (s[0] * (on[1] - t[1]) + on[0] * (t[1] - s[1]) + t[0] * (s[1] - on[1]));
  if (std::fabs(d) < 1e-300) return std::nullopt;
  const double ss = s[0] * s[0] + s[1] * s[1], oo = on[0] * on[0] + on[1] * on[1],
               tt = t[0] * t[0] + t[1] * t[1];
  loopElementS e;
  e.kind = arc;
  e.start = s;
  e.end = t;
  e.centre = {(ss * (on[1] - t[1]) + oo * (t[1] - s[1]) + tt * (s[1] - on[1])) / d,
              (ss * (t[0] - on[0]) + oo * (s[0] - t[0]) + tt * (on[0] - s[0])) / d};
  e.radius = distance2(s, e.centre);
  auto angleOf = [&](const vec2T& p) { return std::atan2(p[1] - e.centre[1], p[0] - e.centre[0]); };
  e.startAngle = angleOf(s);
  const double counter = angleFrom(angleOf(t), e.startAngle) - e.startAngle;
  const double through = angleFrom(angleOf(on), e.startAngle) - e.startAngle;
  // Both angles are measured counter-clockwise from the start. If the middle point comes before
  // the end, the arc runs that way; otherwise it takes the rest of the turn clockwise. From (1, 0)
  // to (-1, 0), passing (0, 1) gives pi / 2 < pi and a sweep of pi, while passing (0, -1) gives 3
  // pi / 2 and a sweep of -pi.
  e.sweep = through < counter ? counter : counter - fullTurn;
  return e;
}

loopElementS loopElementS::circleOf(const vec2T& centre, double radius) {
  loopElementS e;
  e.kind = circle;
  e.centre = centre;
  e.radius = radius;
  e.start = e.end = {centre[0] + radius, centre[1]};
  e.sweep = fullTurn;
  return e;
}

loopElementS loopElementS::reversed() const {
  loopElementS e = *this;
  std::swap(e.start, e.end);
  if (kind != line) {
    // The old end angle becomes the start: an arc from 0 sweeping pi / 2 turns into one from pi /
    // 2 sweeping -pi / 2. A circle starts and ends at the same point, so only its sweep changes
    // sign.
    if (kind == arc) e.startAngle = startAngle + sweep;
    e.sweep = -sweep;
  }
  return e;
}

std::optional<std::vector<loopT>> closedLoops(const std::vector<loopElementS>& elements, double tolerance) {
  std::vector<loopT> loops;
  std::vector<size_t> open;
  for (size_t k = 0; k < elements.size(); ++k) {
    if (elements[k].kind == loopElementS::circle)
      loops.push_back({elements[k]});
    else
      open.push_back(k);
  }
  // Every end meets exactly one other end.
  auto endOf = [&](size_t end) {
    return end % 2 ? elements[open[end / 2]].end : elements[open[end / 2]].start;
  };
  // Ends are numbered in pairs: 2k is the start and 2k + 1 the end of the k-th entry of open.
  // partner holds, for each end, the one other end it meets.
  std::vector<size_t> partner(open.size() * 2);
  for (size_t a = 0; a < partner.size(); ++a) {
    size_t meets = 0;
    for (size_t b = 0; b < partner.size(); ++b)
      if (a != b && distance2(endOf(a), endOf(b)) <= tolerance) {
        partner[a] = b;
        ++meets;
      }
    // Exactly one meeting for each end makes the pairing mutual: if a meets only b, then b meets
    // only a. The walk below relies on this to come back to the element it started from.
    if (meets != 1) return std::nullopt;
  }
  std::vector<bool> used(open.size(), false);
  for (size_t first = 0; first < open.size(); ++first) {
    if (used[first]) continue;
    loopT loop;
    // Walk from the first element's end to the element whose end meets it, until back.
    size_t at = first * 2 + 1;
    loop.push_back(elements[open[first]]);
    used[first] = true;
    for (;;) {
      const size_t next = partner[at];
      const size_t element = next / 2;
      // Since ends pair up one to one, the first used element met is the one the walk began with,
      // so the chain is closed here.
      if (used[element]) break;
      used[element] = true;
      const bool forwards = next % 2 == 0;
      loop.push_back(forwards ? elements[open[element]] : elements[open[element]].reversed());
      // Leaves by the element's other end: entered at end 6 it goes on from 7, entered at 7 (and
      // so reversed) it goes on from 6.
      at = forwards ? next + 1 : next - 1;
    }
    loops.push_back(std::move(loop));
  }
  return loops;
}

// Adds up the integral of x dy - y dx along each element, which is twice the enclosed area by
// Green's theorem. This holds only if each element starts where the one before it ends, as
// closedLoops arranges.
double signedArea(const loopT& loop) {
  double twice = 0;
  for (const loopElementS& e : loop) {
    if (e.kind == loopElementS::line) {
      twice += e.start[0] * e.end[1] - e.end[0] * e.start[1];
      continue;
    }
    const double a = e.startAngle, b = e.startAngle + e.sweep, r = e.radius;
    // The same integral along an arc in closed form. For a whole circle the sine and cosine terms
    // cancel and r * r * sweep remains: radius 2 gives 8 pi, halved to 4 pi.
    twice += r * e.centre[0] * (std::sin(b) - std::sin(a)) - r * e.centre[1] * (std::cos(b) - std::cos(a)) +
             r * r * e.sweep;
  }
  return twice / 2;
}

vec2T nearestOn(const loopElementS& element, const vec2T& p) {
  if (element.kind == loopElementS::line) {
    const vec2T d{element.end[0] - element.start[0], element.end[1] - element.start[1]};
    const double squared = d[0] * d[0] + d[1] * d[1];
    double t =
        squared > 0 ? ((p[0] - element.start[0]) * d[0] + (p[1] - element.start[1]) * d[1]) / squared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return {element.start[0] + t * d[0], element.start[1] + t * d[1]};
  }
  const double angle = std::atan2(p[1] - element.centre[1], p[0] - element.centre[0]);
  // The smallest angle of the arc whichever way it runs, so that one range test serves both
  // directions. An arc from pi / 2 sweeping -pi / 2 has low 0, and a point at pi / 4 falls within
  // its width of pi / 2.
  const double low = element.sweep >= 0 ? element.startAngle : element.startAngle + element.sweep;
  if (element.kind == loopElementS::circle || angleFrom(angle, low) - low <= std::fabs(element.sweep))
    return {element.centre[0] + element.radius * std::cos(angle),
            element.centre[1] + element.radius * std::sin(angle)};
  // The point's direction misses the arc, so the nearest place is one of its two ends; a tie goes
  // to the start.
  return distance2(p, element.start) <= distance2(p, element.end) ? element.start : element.end;
}

bool insideLoop(const loopT& loop, const vec2T& point, double tolerance) {
  double turned = 0;
  for (const loopElementS& e : loop) {
    // The border test comes first because windingOf needs a point that lies on none of the
    // element.
    if (distanceTo(e, point) <= tolerance) return true;
    turned += windingOf(e, point);
  }
  // The turns add up to about 2 pi either way for a point inside and about 0 outside. Half a turn
  // lies midway, so rounding does not tip the answer, and the loop's direction does not matter.
  return std::fabs(turned) > std::numbers::pi;
}

vec3T surfaceS::point(const vec2T& p) const {
  if (kind == plane) return frame.at(p[0], p[1]);
  // A cone's radius grows with the height: at a half angle of pi / 4 and height 3 it is 3. A
  // negative height gives a negative radius, which places the point on the opposite side of the
  // axis.
  const double r = kind == cylinder ? radius : p[1] * std::tan(angle);
  return frame.at(r * std::cos(p[0]), r * std::sin(p[0]), p[1]);
}

vec3T surfaceS::normal(const vec2T& p) const {
  if (kind == plane) return frame.z;
  const vec3T radial = std::cos(p[0]) * frame.x + std::sin(p[0]) * frame.y;
  if (kind == cylinder) return radial;
  // Below the apex the point lies opposite to radial, so the whole normal is turned round to keep
  // pointing away from the axis.
  const double side = p[1] < 0 ? -1 : 1;
  return side * (std::cos(angle) * radial - std::sin(angle) * frame.z);
}

vec2T surfaceS::parameters(const vec3T& point, double fromAngle) const {
  const vec3T l = frame.local(point);
  if (kind == plane) return {l[0], l[1]};
  const double around = angleFrom(std::atan2(l[1], l[0]), fromAngle);
  if (kind == cylinder) return {around, l[2]};
  // The foot on the cone's line at that angle: along the line by r sin a + z cos a.
  const double r = std::hypot(l[0], l[1]);
  // (sin a, cos a) is the direction of the cone's line in radius and height. The dot product is
  // the length along it, and the last cosine turns that into a height: at pi / 4, r = 2 and z = 0
  // give 1.
  return {around, (r * std::sin(angle) + l[2] * std::cos(angle)) * std::cos(angle)};
}

double surfaceS::distance(const vec3T& p) const { return length(p - point(parameters(p))); }

// Angles are counted from the face's own lower bound, so a range across 0 works: with bounds 3 pi
// / 2 and 5 pi / 2, a point at angle 0 gets 2 pi and falls inside.
vec2T faceS::parameters(const vec3T& point) const { return surface.parameters(point, low[0]); }

vec3T faceS::normal(const vec2T& parameters) const {
  const vec3T n = surface.normal(parameters);
  return outward ? n : -1.0 * n;
}

bool faceS::holds(const vec2T& p, double tolerance) const {
  for (int k = 0; k < 2; ++k)
    if (p[k] < low[k] - tolerance || p[k] > high[k] + tolerance) return false;
  if (loop && !insideLoop(*loop, p, tolerance)) return false;
  // Within a hole, away from its border.
  for (const loopT& hole : holes) {
    // A hole's border belongs to the face. With a hole of radius 5 and a tolerance of 0.1, a point
    // 4.95 from its centre is still held, while one at 4 is not.
    double border = HUGE_VAL;
    for (const loopElementS& e : hole) border = std::min(border, distanceTo(e, p));
    if (border > tolerance && insideLoop(hole, p, 0)) return false;
  }
  return true;
}

vec3T faceS::nearest(const vec3T& point) const {
  vec2T p = parameters(point);
  // A projection the face holds is already the nearest point; the rest deals with projections
  // outside the range, outside the loop or in a hole.
  if (holds(p, 0)) return surface.point(p);
  if (surface.kind == surfaceS::plane && loop) {
    // The nearest point of the loop's and the holes' borders.
    vec2T best = p;
    // The loop is taken first and only a strictly smaller distance replaces the best, so on a tie
    // the earlier border wins. A point in a hole normally moves to the hole's border this way.
    double distance = HUGE_VAL;
    auto take = [&](const loopT& border) {
      for (const loopElementS& e : border) {
        const vec2T on = nearestOn(e, p);
        if (distance2(on, p) < distance) {
          distance = distance2(on, p);
          best = on;
        }
      }
    };
    take(*loop);
    for (const loopT& hole : holes) take(hole);
    return surface.point(best);
  }
  p[1] = std::clamp(p[1], low[1], high[1]);
  if (surface.kind == surfaceS::plane) {
    p[0] = std::clamp(p[0], low[0], high[0]);
  } else if (p[0] > high[0]) {
    // The angle lies past the range's end: the nearer of its two bounds.
    p[0] = p[0] - high[0] <= low[0] + fullTurn - p[0] ? high[0] : low[0];
  }
  return surface.point(p);
}

std::vector<double> faceS::hits(const vec3T& origin, const vec3T& direction, double tolerance) const {
  std::vector<double> along;
  if (surface.kind == surfaceS::plane) {
    const double towards = dot(direction, surface.frame.z);
    // A ray parallel to the plane has no single crossing and is left without a hit.
    if (std::fabs(towards) > 1e-15)
      along.push_back(dot(surface.frame.origin - origin, surface.frame.z) / towards);
  } else {
    // x^2 + y^2 = radius^2 for a cylinder, x^2 + y^2 = (z tan a)^2 for a cone, along the ray.
    const vec3T o = surface.frame.local(origin);
    // The ray is moved into the surface's frame, where the axis is Z. With orthonormal axes this
    // leaves lengths unchanged, so the roots are distances along the original ray.
    const vec3T d{dot(direction, surface.frame.x), dot(direction, surface.frame.y),
                  dot(direction, surface.frame.z)};
    const bool cone = surface.kind == surfaceS::cone;
    const double k = cone ? std::pow(std::tan(surface.angle), 2) : 0;
    // Coefficients of a t^2 + b t + c = 0. For a cylinder of radius 1 and a ray from (-3, 0, 0)
    // along X they are 1, -6 and 8, with roots 2 and 4.
    const double a = d[0] * d[0] + d[1] * d[1] - k * d[2] * d[2],
                 b = 2 * (o[0] * d[0] + o[1] * d[1] - k * o[2] * d[2]),
                 c = o[0] * o[0] + o[1] * o[1] - (cone ? k * o[2] * o[2] : surface.radius * surface.radius);
    const double disc = b * b - 4 * a * c;
    // A cone's quadratic term vanishes (within rounding) for a ray along one of its lines.
    const double flat = cone ? 1e-12 : 1e-30;
    if (std::fabs(a) > flat && disc >= 0) {
      const double root = std::sqrt(disc);
      along.push_back((-b - root) / (2 * a));
      // A ray that only touches the surface has a double root, which is listed once.
      if (root > 0) along.push_back((-b + root) / (2 * a));
    } else if (cone && std::fabs(a) <= flat && std::fabs(b) > 1e-30) {
      // A ray parallel to one of the cone's lines meets it once.
      along.push_back(-c / b);
    }
  }
  std::vector<double> out;
  // The roots so far belong to the unbounded surface. Those behind the origin or off the face are
  // dropped, and one slightly negative within tolerance counts as 0.
  for (double t : along)
    if (t >= -tolerance && holds(parameters(origin + t * direction), tolerance))
      out.push_back(std::max(t, 0.0));
  // Needed for a cone, where a can be negative and the first root pushed is then the larger.
  std::sort(out.begin(), out.end());
  return out;
}

vec3T edgeS::point(double parameter) const {
  if (kind == line) return start + parameter * unit(end - start);
  return frame.at(radius * std::cos(parameter), radius * std::sin(parameter));
}

double edgeS::parameter(const vec3T& point) const {
  // When start and end coincide, unit answers the zero vector, so the parameter is 0 and the
  // nearest point is the start.
  if (kind == line) return dot(point - start, unit(end - start));
  const vec3T l = frame.local(point);
  return angleFrom(std::atan2(l[1], l[0]), low);
}

double edgeS::first() const { return kind == line ? 0 : low; }
double edgeS::last() const { return kind == line ? length(end - start) : high; }

vec3T edgeS::nearest(const vec3T& p) const {
  const double t = parameter(p);
  if (t >= first() && t <= last()) return point(t);
  if (kind == line) return point(t < first() ? first() : last());
  // A circle's parameter starts at low, so here it lies past high, in the gap between the ends.
  // The straight distances decide which end is nearer.
  const vec3T a = point(first()), b = point(last());
  return length(p - a) <= length(p - b) ? a : b;
}

// ---- as numbers ----

namespace {

// Numbers in the fixed part of a face, in one loop element and in a whole edge. They must agree
// with what numbersOf and putLoop write and with the indices read back below.
constexpr size_t surfaceNumbers = 22, elementNumbers = 10, curveNumbers = 22;

void putVector(std::vector<double>& out, const vec3T& v) { out.insert(out.end(), v.begin(), v.end()); }
vec3T takeVector(const std::vector<double>& in, size_t at) { return {in[at], in[at + 1], in[at + 2]}; }
void putFrame(std::vector<double>& out, const frameS& f) {
  // takeFrame reads the four vectors back in this same order, three numbers each.
  for (const vec3T* v : {&f.x, &f.y, &f.z, &f.origin}) putVector(out, *v);
}
frameS takeFrame(const std::vector<double>& in, size_t at) {
  return {takeVector(in, at), takeVector(in, at + 3), takeVector(in, at + 6), takeVector(in, at + 9)};
}
void putLoop(std::vector<double>& out, const loopT& loop) {
  out.push_back(static_cast<double>(loop.size()));
  for (const loopElementS& e : loop)
    out.insert(out.end(), {static_cast<double>(e.kind), e.start[0], e.start[1], e.end[0], e.end[1],
                           e.centre[0], e.centre[1], e.radius, e.startAngle, e.sweep});
}
// The loop at at (moving at past it); false when the numbers end early.
bool takeLoop(const std::vector<double>& in, size_t& at, loopT& loop) {
  if (at >= in.size() || in[at] < 0) return false;
  const size_t count = static_cast<size_t>(in[at++]);
  // Dividing the numbers left, rather than multiplying count, cannot overflow. With 25 left at
  // most 2 elements are accepted, so the reads below stay in range.
  if (count > (in.size() - at) / elementNumbers) return false;
  for (size_t k = 0; k < count; ++k, at += elementNumbers) {
    loopElementS e;
    e.kind = static_cast<loopElementS::kindE>(in[at]);
    e.start = {in[at + 1], in[at + 2]};
    e.end = {in[at + 3], in[at + 4]};
    e.centre = {in[at + 5], in[at + 6]};
    e.radius = in[at + 7];
    e.startAngle = in[at + 8];
    e.sweep = in[at + 9];
    loop.push_back(e);
  }
  return true;
}

}  // namespace

// A face: kind, frame (12), radius, angle, low (2), high (2), outward, whether it has a loop, its
// holes' count; then the loop and each hole, each its elements' count and ten numbers an element.
std::vector<double> numbersOf(const faceS& face) {
  std::vector<double> out{static_cast<double>(face.surface.kind)};
  putFrame(out, face.surface.frame);
  out.insert(out.end(),
             {face.surface.radius, face.surface.angle, face.low[0], face.low[1], face.high[0], face.high[1],
              face.outward ? 1.0 : 0.0, face.loop ? 1.0 : 0.0, static_cast<double>(face.holes.size())});
  if (face.loop) putLoop(out, *face.loop);
  for (const loopT& hole : face.holes) putLoop(out, hole);
  return out;
}

faceS faceOf(const std::vector<double>& in) {
  faceS face;
  // The size is tested first, so that in[0] is read only when it is there.
  if (in.size() < surfaceNumbers || in[0] < static_cast<double>(surfaceS::plane) ||
      in[0] > static_cast<double>(surfaceS::cone))
    return {};
  face.surface = {static_cast<surfaceS::kindE>(in[0]), takeFrame(in, 1), in[13], in[14]};
  face.low = {in[15], in[16]};
  face.high = {in[17], in[18]};
  face.outward = in[19] != 0;
  size_t at = surfaceNumbers;
  if (in[20] != 0) {
    loopT loop;
    if (!takeLoop(in, at, loop)) return {};
    face.loop = std::move(loop);
  }
  // Each hole takes at least its count from the numbers, so a hole count that is too large ends in
  // a failed takeLoop and the default face.
  for (double k = 0; k < in[21]; ++k) {
    loopT hole;
    if (!takeLoop(in, at, hole)) return {};
    face.holes.push_back(std::move(hole));
  }
  return face;
}

// An edge: kind, start, end, frame (12), radius, low, high.
std::vector<double> numbersOf(const edgeS& edge) {
  std::vector<double> out{static_cast<double>(edge.kind)};
  putVector(out, edge.start);
  putVector(out, edge.end);
  putFrame(out, edge.frame);
  out.insert(out.end(), {edge.radius, edge.low, edge.high});
  return out;
}

edgeS edgeOf(const std::vector<double>& in) {
  edgeS edge;
  // An edge has no variable part, so its length must match exactly, whereas a face may run on past
  // its fixed numbers.
  if (in.size() != curveNumbers ||
      (in[0] != static_cast<double>(edgeS::line) && in[0] != static_cast<double>(edgeS::circle)))
    return edge;
  edge.kind = static_cast<edgeS::kindE>(in[0]);
  edge.start = takeVector(in, 1);
  edge.end = takeVector(in, 4);
  edge.frame = takeFrame(in, 7);
  edge.radius = in[19];
  edge.low = in[20];
  edge.high = in[21];
  return edge;
}

}  // namespace cadauto
