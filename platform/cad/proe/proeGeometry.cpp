// The solid geometry of parts: faces and edges, their data and evaluations, contours, same
// surfaces and distances (TOOLKIT.md, "Faces and edges"), and the geometry of items in model
// files ("Geometry in model files").
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>

#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

using cadauto::operator+;
using cadauto::operator-;
using cadauto::operator*;
using cadauto::frameS;
using cadauto::loopElementS;
using cadauto::surfaceS;
using cadauto::vec3T;

// Reading: KEY(numbers) elements in their order.
struct shapeReaderS {
  // Both members belong to the caller. The error text is shared by all the reading methods here,
  // so one reader serves one readShape call.
  IMetaTreeApi& store;
  std::string& error;

  // Keeps the first message and drops later ones, so the innermost cause survives. If RANGE holds
  // three numbers, numbers() stores "RANGE holds 4 numbers" and the broader message face() then
  // passes is ignored. Returning false lets a caller write return fail(...).
  bool fail(const std::string& what) {
    if (error.empty()) error = "GEOMITEM: " + what;
    return false;
  }
  // A null node matches no key, so the readers can step past the last sibling with nextOf and test
  // the result without a null check of their own.
  bool isKey(metaTreePtrT node, const char* key) { return node && keyOf(store, node) == key; }
  // KEY holding exactly count numbers (integers or not).
  bool numbers(metaTreePtrT node, const char* key, size_t count, std::vector<double>& out) {
    // A wrong key fails without storing a message, which leaves the wording to the caller. A right
    // key with wrong contents stores its own message below.
    if (!isKey(node, key)) return false;
    return numbersOf(store, node, count, out) ||
           fail(std::string(key) + " holds " + std::to_string(count) + " numbers");
  }
  // Does not check bounds: k + 2 must be inside n, which holds once numbers() has confirmed the
  // count.
  static vec3T at(const std::vector<double>& n, size_t k) { return {n[k], n[k + 1], n[k + 2]}; }
  // Takes twelve numbers: the x, y and z axes, then the origin, in the order shapeWriterS::numbers
  // writes them. The axes are used as they stand, neither scaled to unit length nor tested for
  // being square to one another.
  static frameS frameOf(const std::vector<double>& n) {
    frameS f;
    f.x = at(n, 0);
    f.y = at(n, 3);
    f.z = at(n, 6);
    f.origin = at(n, 9);
    return f;
  }
  // Appends the children of the node to out without clearing it, so callers pass a fresh vector.
  // Nodes must be of integer class, so a 5.0 stored as a double is refused. An empty list succeeds
  // here; CONTOUR and FACES check the size themselves.
  bool ids(metaTreePtrT node, std::vector<int>& out) {
    std::vector<double> values;
    for (metaTreePtrT value = firstOf(store, node); value; value = nextOf(store, value)) {
      int32_t nodeClass = -1;
      double number = 0;
      if (store.getNodeClass(value, &nodeClass) != 0 || nodeClass != metaNodeInteger ||
          store.getNumber(value, &number) != 0)
        return fail(keyOf(store, node) + " holds item ids");
      out.push_back(static_cast<int>(number));
    }
    return true;
  }
  // Appends the outline's elements in file order. That each one starts where the last one ended is
  // not checked here. On failure out may be half filled, which is why face() reads into a local
  // loop first.
  bool loop(metaTreePtrT node, cadauto::loopT& out) {
    std::vector<double> n;
    for (metaTreePtrT element = firstOf(store, node); element; element = nextOf(store, element)) {
      if (isKey(element, "LINE")) {
        if (!numbers(element, "LINE", 4, n)) return false;
        out.push_back(loopElementS::lineOf({n[0], n[1]}, {n[2], n[3]}));
      } else if (isKey(element, "ARC")) {
        // The six numbers are the start, a point on the way and the end, each as u and v.
        // arcThrough gives no arc when the three points lie on one line, since no circle passes
        // through them.
        if (!numbers(element, "ARC", 6, n)) return false;
        const auto arc = loopElementS::arcThrough({n[0], n[1]}, {n[2], n[3]}, {n[4], n[5]});
        if (!arc) return fail("ARC runs through three points of one line");
        out.push_back(*arc);
      } else if (isKey(element, "CIRCLE")) {
        // Centre u, centre v, then the radius.
        if (!numbers(element, "CIRCLE", 3, n)) return false;
        out.push_back(loopElementS::circleOf({n[0], n[1]}, n[2]));
      } else {
        return fail("LOOP holds LINE, ARC and CIRCLE elements");
      }
    }
    // A face without an outline leaves LOOP out altogether, so an empty LOOP is an error and not
    // another way of saying none.
    if (out.empty()) return fail("LOOP holds no element");
    return true;
  }
  // Walks the sibling elements in a fixed order: the surface, RANGE, ORIENT, an optional LOOP,
  // then any number of CONTOUR elements. node moves on after each part has been read, so an
  // element out of order ends up as an error.
  bool face(metaTreePtrT node, shapeS& out) {
    std::vector<double> n;
    out.kind = shapeS::surfaceItem;
    surfaceS& surface = out.face.surface;
    if (isKey(node, "PLANE")) {
      if (!numbers(node, "PLANE", 12, n)) return false;
      surface.kind = surfaceS::plane;
    } else if (isKey(node, "CYLINDER")) {
      if (!numbers(node, "CYLINDER", 13, n)) return false;
      surface.kind = surfaceS::cylinder;
      // Twelve numbers are the frame, so index 12 is the extra one: the radius of a cylinder, or
      // for a cone the angle in radians between axis and side, whose tangent ProSurfaceXyzdataEval
      // takes.
      surface.radius = n[12];
    } else {
      if (!numbers(node, "CONE", 13, n)) return false;
      surface.kind = surfaceS::cone;
      surface.angle = n[12];
    }
    // Must come before RANGE is read, because the next numbers() call clears n and fills it again.
    surface.frame = frameOf(n);
    node = nextOf(store, node);
    // The message given here takes effect when RANGE is missing or another element stands in its
    // place. For a RANGE with bad contents numbers() has already stored a narrower one.
    if (!numbers(node, "RANGE", 4, n)) return fail("a surface is followed by RANGE(u0 v0 u1 v1)");
    out.face.low = {n[0], n[1]};
    out.face.high = {n[2], n[3]};
    node = nextOf(store, node);
    // 1 means the face points outward and -1 inward. Zero or any other number is refused, so the
    // sign test on the next line is enough.
    if (!numbers(node, "ORIENT", 1, n) || (n[0] != 1 && n[0] != -1)) return fail("ORIENT holds 1 or -1");
    out.face.outward = n[0] > 0;
    node = nextOf(store, node);
    if (isKey(node, "LOOP")) {
      cadauto::loopT loop;
      if (!this->loop(node, loop)) return false;
      out.face.loop = std::move(loop);
      node = nextOf(store, node);
    }
    // The order matters twice. A contour's position in this list is the index its handle carries
    // in ProSurfaceContourVisit, and the order of edge ids inside it decides which edge
    // ProEdgeNeighborsGet calls the next one.
    for (; isKey(node, "CONTOUR"); node = nextOf(store, node)) {
      std::vector<int> edges;
      if (!ids(node, edges)) return false;
      if (edges.empty()) return fail("CONTOUR holds no edge");
      out.contours.push_back(std::move(edges));
    }
    // The loop above stops at the first element that is not a CONTOUR. A null node means the whole
    // list was read; anything left, such as a LOOP after a CONTOUR, is an error.
    return !node || fail("unknown element " + keyOf(store, node));
  }
  // Reads the curve and then FACES. The keys LINE and ARC also occur inside LOOP with other
  // contents: there they hold 4 and 6 plane coordinates, here 6 and 15 numbers in space.
  bool edge(metaTreePtrT node, shapeS& out) {
    std::vector<double> n;
    out.kind = shapeS::edgeItem;
    if (isKey(node, "ARC")) {
      // Twelve numbers for the frame, then the radius and the start and end angles in radians.
      if (!numbers(node, "ARC", 15, n)) return false;
      out.edge.kind = cadauto::edgeS::circle;
      out.edge.frame = frameOf(n);
      out.edge.radius = n[12];
      out.edge.low = n[13];
      out.edge.high = n[14];
      // An edge must have length because ProEdgeParamByLengthEval divides by it. Equal or reversed
      // angles are refused along with a radius of zero or less.
      if (!(out.edge.radius > 0) || !(out.edge.high > out.edge.low)) return fail("ARC has no length");
      // The file does not store the ends of an arc. They are worked out here so that start and end
      // are filled for both kinds of edge.
      out.edge.start = out.edge.point(out.edge.low);
      out.edge.end = out.edge.point(out.edge.high);
    } else {
      // The kind is not set in this branch; it stays as the reset in readShape left it.
      if (!numbers(node, "LINE", 6, n)) return false;
      out.edge.start = at(n, 0);
      out.edge.end = at(n, 3);
      if (cadauto::length(out.edge.end - out.edge.start) == 0) return fail("LINE has no length");
    }
    node = nextOf(store, node);
    std::vector<int> faces;
    // Exactly two ids are needed, as shapeS has two places for them. Whether such faces exist in
    // the model is not checked here; ProEdgeNeighborsGet and uvOn look them up when they are
    // needed.
    if (!isKey(node, "FACES") || !ids(node, faces) || faces.size() != 2)
      return fail("an edge is followed by FACES(face face)");
    out.faces[0] = faces[0];
    out.faces[1] = faces[1];
    node = nextOf(store, node);
    return !node || fail("unknown element " + keyOf(store, node));
  }
};

// Writing.
struct shapeWriterS {
  IMetaTreeApi& store;
  // Stays false after the first failed store call. The short circuit in each later step then skips
  // the store, so callers can write everything in a row and test good once at the end.
  bool good = true;

  // Gives null once anything has failed, so a caller that uses the result directly, as the LOOP
  // branch does, has to allow for that.
  metaTreePtrT element(metaTreePtrT parent, const char* key) {
    metaTreePtrT made = nullptr;
    good = good && store.createChild(parent, key, -1, &made) == 0;
    return good ? made : nullptr;
  }
  // The frames are written before the plain values although they come second in the parameter
  // list. A cylinder passed as {radius}, {frame} thus becomes twelve frame numbers followed by the
  // radius, which is where face() looks for it.
  void numbers(metaTreePtrT parent, const char* key, std::initializer_list<double> values,
               std::initializer_list<const frameS*> frames = {}) {
    metaTreePtrT made = element(parent, key);
    const auto add = [&](double value) {
      metaTreePtrT node = nullptr;
      good = good && made && store.newDoubleNode(value, &node) == 0 && store.appendChild(node, made) == 0;
    };
    // The order x, y, z, origin has to match shapeReaderS::frameOf, or a shape would come back
    // with its axes and origin exchanged.
    for (const frameS* f : frames)
      for (const vec3T* v : {&f->x, &f->y, &f->z, &f->origin})
        for (double d : *v) add(d);
    for (double value : values) add(value);
  }
  // Writes integer nodes, because the reader's ids() refuses numbers stored as doubles.
  void ids(metaTreePtrT parent, const char* key, const std::vector<int>& values) {
    metaTreePtrT made = element(parent, key);
    for (const int value : values) {
      metaTreePtrT node = nullptr;
      good = good && made && store.newIntNode(value, &node) == 0 && store.appendChild(node, made) == 0;
    }
  }
};

}  // namespace

// Reads the children of a node as finite numbers, integer or double, and succeeds when there are
// exactly count of them. out is cleared first, so one vector can serve several calls; after a
// failure it may hold the numbers read so far and must not be used.
bool numbersOf(IMetaTreeApi& store, metaTreePtrT node, size_t count, std::vector<double>& out) {
  out.clear();
  for (metaTreePtrT value = firstOf(store, node); value; value = nextOf(store, value)) {
    int32_t nodeClass = -1;
    double number = 0;
    if (store.getNodeClass(value, &nodeClass) != 0 ||
        (nodeClass != metaNodeInteger && nodeClass != metaNodeDouble) ||
        store.getNumber(value, &number) != 0 || !std::isfinite(number))
      return false;
    out.push_back(number);
  }
  return out.size() == count;
}

// Picks the reader by the key of the first element and resets out beforehand, so nothing of an
// earlier shape remains. No element at all is valid and means an item without geometry. On false,
// out may be partly filled and error says why.
bool readShape(IMetaTreeApi& store, metaTreePtrT first, shapeS& out, std::string& error) {
  out = {};
  if (!first) return true;
  shapeReaderS in{store, error};
  std::vector<double> n;
  // FRAME, AXIS and POINT must stand alone, which the last line of the function checks through
  // rest. Faces and edges return early because they consume the elements that follow and check the
  // tail themselves.
  const metaTreePtrT rest = nextOf(store, first);
  if (in.isKey(first, "FRAME")) {
    if (!in.numbers(first, "FRAME", 12, n)) return false;
    out.kind = shapeS::csys;
    out.frame = shapeReaderS::frameOf(n);
  } else if (in.isKey(first, "AXIS")) {
    if (!in.numbers(first, "AXIS", 6, n)) return false;
    out.kind = shapeS::axis;
    out.ends[0] = shapeReaderS::at(n, 0);
    out.ends[1] = shapeReaderS::at(n, 3);
  } else if (in.isKey(first, "POINT")) {
    if (!in.numbers(first, "POINT", 3, n)) return false;
    out.kind = shapeS::point;
    // Both ends get the same position, so code that reads either one finds the point.
    out.ends[0] = out.ends[1] = shapeReaderS::at(n, 0);
  } else if (in.isKey(first, "PLANE") || in.isKey(first, "CYLINDER") || in.isKey(first, "CONE")) {
    return in.face(first, out);
  } else if (in.isKey(first, "LINE") || in.isKey(first, "ARC")) {
    return in.edge(first, out);
  } else {
    return in.fail("unknown element " + keyOf(store, first));
  }
  return !rest || in.fail("unknown element " + keyOf(store, rest));
}

// The counterpart of readShape: the elements go out in the order face() and edge() demand. On
// false the element may already hold part of the shape, since nothing is taken back here.
bool writeShape(IMetaTreeApi& store, metaTreePtrT element, const shapeS& shape) {
  shapeWriterS out{store};
  const auto& [a, b] = shape.ends;
  // A shape of kind none writes no element and still succeeds, which matches readShape accepting a
  // missing first element.
  switch (shape.kind) {
    case shapeS::none:
      break;
    case shapeS::csys:
      out.numbers(element, "FRAME", {}, {&shape.frame});
      break;
    case shapeS::axis:
      out.numbers(element, "AXIS", {a[0], a[1], a[2], b[0], b[1], b[2]});
      break;
    case shapeS::point:
      out.numbers(element, "POINT", {a[0], a[1], a[2]});
      break;
    case shapeS::surfaceItem: {
      const cadauto::faceS& face = shape.face;
      const surfaceS& surface = face.surface;
      // A plane needs just the twelve frame numbers. The other two kinds add a thirteenth, the
      // radius for a cylinder and the angle for a cone.
      if (surface.kind == surfaceS::plane)
        out.numbers(element, "PLANE", {}, {&surface.frame});
      else
        out.numbers(element, surface.kind == surfaceS::cylinder ? "CYLINDER" : "CONE",
                    {surface.kind == surfaceS::cylinder ? surface.radius : surface.angle}, {&surface.frame});
      out.numbers(element, "RANGE", {face.low[0], face.low[1], face.high[0], face.high[1]});
      // ids() is used here for its integer nodes, not because this is an id. The reader takes
      // ORIENT through numbers(), which accepts integers.
      out.ids(element, "ORIENT", {face.outward ? 1 : -1});
      if (face.loop) {
        metaTreePtrT loop = out.element(element, "LOOP");
        for (const loopElementS& e : *face.loop) {
          // Creating LOOP failed and good is already false, so going on would just repeat steps
          // that do nothing.
          if (!loop) break;
          if (e.kind == loopElementS::line) {
            out.numbers(loop, "LINE", {e.start[0], e.start[1], e.end[0], e.end[1]});
          } else if (e.kind == loopElementS::circle) {
            out.numbers(loop, "CIRCLE", {e.centre[0], e.centre[1], e.radius});
          } else {
            // The point halfway along, from the chord (exact for the usual quarter and half turns).
            const double cx = (e.start[0] + e.end[0]) / 2 - e.centre[0],
                         cy = (e.start[1] + e.end[1]) / 2 - e.centre[1];
            // chord is the distance from the centre to the middle of the chord, not the chord's
            // length. turn is 1 for a positive sweep and -1 for a negative one.
            const double chord = std::hypot(cx, cy), turn = e.sweep > 0 ? 1 : -1;
            // Beyond a half turn the middle of the arc lies on the far side of the centre from the
            // chord. With centre (0, 0), radius 1 and a sweep of 270 degrees from (1, 0) to (0,
            // -1), the chord's middle is (0.5, -0.5), and the flipped sign gives the arc's middle
            // as about (-0.707, 0.707).
            const double side = std::fabs(e.sweep) > std::numbers::pi ? -1 : 1;
            // On a half turn the chord runs through the centre and gives no direction, so the
            // start radius is turned by a quarter in the direction of the sweep. From (1, 0) about
            // (0, 0) this gives (0, 1) for a positive sweep and (0, -1) for a negative one. The
            // limit scales with the radius so that rounding in large arcs does not pass for a
            // direction.
            const double dx =
                chord > 1e-9 * e.radius ? side * cx / chord : -turn * (e.start[1] - e.centre[1]) / e.radius;
            const double dy =
                chord > 1e-9 * e.radius ? side * cy / chord : turn * (e.start[0] - e.centre[0]) / e.radius;
            // Neither centre nor sweep is stored. The middle point carries that information, as it
            // tells the short way round from the long one when arcThrough rebuilds the arc.
            out.numbers(loop, "ARC",
                        {e.start[0], e.start[1], e.centre[0] + e.radius * dx, e.centre[1] + e.radius * dy,
                         e.end[0], e.end[1]});
          }
        }
      }
      // Has to follow LOOP, as face() does not accept a LOOP after the first CONTOUR.
      for (const std::vector<int>& contour : shape.contours) out.ids(element, "CONTOUR", contour);
      break;
    }
    case shapeS::edgeItem: {
      const cadauto::edgeS& edge = shape.edge;
      // Start and end are written for a line but not for an arc, whose ends edge() computes again
      // from the frame, the radius and the two angles.
      if (edge.kind == cadauto::edgeS::line)
        out.numbers(element, "LINE",
                    {edge.start[0], edge.start[1], edge.start[2], edge.end[0], edge.end[1], edge.end[2]});
      else
        out.numbers(element, "ARC", {edge.radius, edge.low, edge.high}, {&edge.frame});
      out.ids(element, "FACES", {shape.faces[0], shape.faces[1]});
      break;
    }
  }
  return out.good;
}

}  // namespace proe

namespace proe {

namespace {

using cadauto::operator+;
using cadauto::operator-;
using cadauto::operator*;
using cadauto::vec3T;

// A null target is skipped, which is what makes outputs such as xyz and normal optional in the
// functions below.
void copy3(const vec3T& from, double* to) {
  if (to) std::copy(from.begin(), from.end(), to);
}
// Reads three doubles without a null check, so the caller must have tested the pointer.
vec3T of(const double* p) { return {p[0], p[1], p[2]}; }

// Tests the shape and not the item's type, since an item of type PRO_SURFACE may carry no face
// data. Functions that read shape.face need this test first.
bool isFace(const geomitemS& item) { return item.shape.kind == shapeS::surfaceItem; }
bool isEdge(const geomitemS& item) { return item.shape.kind == shapeS::edgeItem; }

// Whatever is neither plane nor cylinder is reported as a cone, so a new surface kind would need a
// case of its own here.
int surfaceType(const cadauto::surfaceS& surface) {
  return surface.kind == cadauto::surfaceS::plane      ? PRO_SRF_PLANE
         : surface.kind == cadauto::surfaceS::cylinder ? PRO_SRF_CYL
                                                       : PRO_SRF_CONE;
}

// Fills the record that ProSurfaceDataGet and ProSurfaceToNURBS hand out. Radius and alpha are
// both copied whatever the kind is, so a reader has to go by type to know which of them counts.
void surfaceDataOf(const geomitemS& item, ProSurfacedata& data) {
  const cadauto::faceS& face = item.shape.face;
  data.type = surfaceType(face.surface);
  data.uv_min[0] = face.low[0];
  data.uv_min[1] = face.low[1];
  data.uv_max[0] = face.high[0];
  data.uv_max[1] = face.high[1];
  data.orient = face.outward ? 1 : -1;
  const cadauto::frameS& f = face.surface.frame;
  copy3(f.x, data.srf_shape.e1);
  copy3(f.y, data.srf_shape.e2);
  copy3(f.z, data.srf_shape.e3);
  copy3(f.origin, data.srf_shape.origin);
  data.srf_shape.radius = face.surface.radius;
  data.srf_shape.alpha = face.surface.angle;
  data.id = item.id;
}

// An edge's length, and its point at a parameter from 0 (start) to 1 (end).
double lengthOf(const cadauto::edgeS& edge) {
  // Radius times angle in radians: radius 2 from 0 to pi/2 gives about 3.14.
  return edge.kind == cadauto::edgeS::line ? cadauto::length(edge.end - edge.start)
                                           : edge.radius * (edge.high - edge.low);
}
// t is a share of the length, not an angle. It is not clamped, so a value outside 0 to 1 gives a
// point on the extended line or further round the circle. On an arc from 0 to pi/2, t = 0.5 is the
// point at pi/4.
vec3T edgePoint(const cadauto::edgeS& edge, double t) {
  if (edge.kind == cadauto::edgeS::line) return edge.start + t * (edge.end - edge.start);
  return edge.point(edge.low + t * (edge.high - edge.low));
}

// The parameters of a point on a face of the model; false for a face that is none.
bool uvOn(proMdlS& model, int face, const vec3T& point, double* uv) {
  // The id comes from an edge's FACES and may name nothing in the model. In that case uv stays
  // untouched.
  const geomitemS* item = geomitemIn(model, PRO_SURFACE, face);
  if (!item || !isFace(*item)) return false;
  const cadauto::vec2T p = item->shape.face.parameters(point);
  uv[0] = p[0];
  uv[1] = p[1];
  return true;
}

// Whether two faces lie on one surface: coplanar planes, coaxial cylinders of one radius, cones of
// one apex, axis and angle.
bool sameSurface(const cadauto::surfaceS& a, const cadauto::surfaceS& b) {
  // Limit for lengths. Directions and cone angles are compared with the tighter 1e-9.
  constexpr double near = 1e-6;
  // The absolute value lets axes that point opposite ways count as parallel, so two faces of one
  // plane with opposed normals still match. The z axes must be unit vectors for this to hold. A
  // cosine within 1e-9 of 1 allows a tilt of about 4.5e-5 radians.
  if (a.kind != b.kind || std::fabs(std::fabs(cadauto::dot(a.frame.z, b.frame.z)) - 1) > 1e-9) return false;
  const vec3T apart = b.frame.origin - a.frame.origin;
  switch (a.kind) {
    case cadauto::surfaceS::plane:
      // Measures the offset along the normal alone, as origins may lie anywhere in the plane. With
      // normal (0, 0, 1), origins (0, 0, 5) and (30, 10, 5) differ by (30, 10, 0), which gives 0
      // and one plane.
      return std::fabs(cadauto::dot(apart, a.frame.z)) <= near;
    case cadauto::surfaceS::cylinder:
      // The length of the cross product with the unit axis is the distance of the other origin
      // from that axis, so origins may be apart along the axis and still belong to one cylinder.
      return std::fabs(a.radius - b.radius) <= near &&
             cadauto::length(cadauto::cross(apart, a.frame.z)) <= near;
    case cadauto::surfaceS::cone:
      // A cone's origin is its apex, where the radius is zero, so unlike a cylinder's it cannot
      // slide along the axis and the two origins must coincide.
      return std::fabs(a.angle - b.angle) <= 1e-9 && cadauto::length(apart) <= near;
  }
  return false;
}

// The features' geometry items of the model in order.
template <class F>
void eachItem(proMdlS& model, F&& visit) {
  // Goes through the whole model with no way to stop early; a visitor that wants the first match
  // has to ignore the rest itself. The visitor must not add or remove features or geometry, since
  // both loops are iterating over them.
  for (featureS& feature : model.solid.features)
    for (geomitemS& item : feature.geometry) visit(item);
}

constexpr double fullTurn = 2 * std::numbers::pi;

}  // namespace

}  // namespace proe

using proe::standinC;

// Surfaces, edges and quilts share the same handle helpers and differ in the type constant passed,
// so that constant must agree with the handle type in the signature.
ProError ProSurfaceInit(ProSolid solid, int id, ProSurface* p_surface) {
  return proe::initGeomHandle("ProSurfaceInit", solid, PRO_SURFACE, id, p_surface);
}
ProError ProSurfaceToGeomitem(ProSolid solid, ProSurface surface, ProGeomitem* p_item) {
  return proe::geomHandleToItem("ProSurfaceToGeomitem", solid, surface, PRO_SURFACE, p_item);
}
ProError ProGeomitemToSurface(const ProGeomitem* item, ProSurface* p_surface) {
  return proe::itemToGeomHandle("ProGeomitemToSurface", item, PRO_SURFACE, p_surface);
}

ProError ProSurfaceTypeGet(ProSurface surface, ProSrftype* p_type) {
  return proe::onGeomHandle("ProSurfaceTypeGet", surface, PRO_SURFACE,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string& outputs) {
                              if (!p_type || !proe::isFace(item)) return PRO_TK_BAD_INPUTS;
                              *p_type = proe::surfaceType(item.shape.face.surface);
                              outputs = "-> " + std::to_string(*p_type);
                              return PRO_TK_NO_ERROR;
                            });
}

// Does not ask for face data, so it also answers for a surface item that has none.
ProError ProSurfaceIdGet(ProSurface surface, int* p_id) {
  return proe::onGeomHandle("ProSurfaceIdGet", surface, PRO_SURFACE,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!p_id) return PRO_TK_BAD_INPUTS;
                              *p_id = item.id;
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProSurfaceDataGet(ProSurface surface, ProGeomitemdata** p_data) {
  return proe::onGeomHandle("ProSurfaceDataGet", surface, PRO_SURFACE,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!p_data || !proe::isFace(item)) return PRO_TK_BAD_INPUTS;
                              // newGeomitemdata returns the whole record and points data at its
                              // surface part, which is then filled in place. The argument position
                              // selects the part: ProEdgeDataGet uses the one before it for
                              // curves.
                              ProSurfacedata* data = nullptr;
                              *p_data = proe::newGeomitemdata(PRO_SURFACE, nullptr, &data, nullptr);
                              proe::surfaceDataOf(item, *data);
                              return PRO_TK_NO_ERROR;
                            });
}

// Unpacks a record without looking at the model, so the values are those of the moment the record
// was filled. Each output may be null and is then skipped; the record itself is required.
ProError ProSurfacedataGet(const ProSurfacedata* data, ProSrftype* p_type, ProUvParam uv_min,
                           ProUvParam uv_max, int* p_orient, ProSurfaceshapedata* p_shape, int* p_id) {
  return standinC::get().call("ProSurfacedataGet", "", [&](std::string&) {
    if (!data) return PRO_TK_BAD_INPUTS;
    if (p_type) *p_type = data->type;
    for (int k = 0; k < 2; ++k) {
      if (uv_min) uv_min[k] = data->uv_min[k];
      if (uv_max) uv_max[k] = data->uv_max[k];
    }
    if (p_orient) *p_orient = data->orient;
    if (p_shape) *p_shape = data->srf_shape;
    if (p_id) *p_id = data->id;
    return PRO_TK_NO_ERROR;
  });
}

namespace {
// Common body of the three getters below. field is a pointer to a member and selects the one
// number that differs between them. The shape record is not checked for its kind, so the caller
// chooses the getter by the type that ProSurfacedataGet reports.
ProError shapeData(const char* function, const ProSurfaceshapedata* shape, ProVector e1, ProVector e2,
                   ProVector e3, ProPoint3d origin, double* extra, double ProSurfaceshapedata::*field) {
  return standinC::get().call(function, "", [&](std::string&) {
    if (!shape) return PRO_TK_BAD_INPUTS;
    for (int k = 0; k < 3; ++k) {
      if (e1) e1[k] = shape->e1[k];
      if (e2) e2[k] = shape->e2[k];
      if (e3) e3[k] = shape->e3[k];
      if (origin) origin[k] = shape->origin[k];
    }
    if (extra && field) *extra = shape->*field;
    return PRO_TK_NO_ERROR;
  });
}
}  // namespace

ProError ProPlanedataGet(const ProSurfaceshapedata* shape, ProVector e1, ProVector e2, ProVector e3,
                         ProPoint3d origin) {
  // A plane has no extra number, so both the target and the member pointer are null and the copy
  // is skipped.
  return shapeData("ProPlanedataGet", shape, e1, e2, e3, origin, nullptr, nullptr);
}
ProError ProCylinderdataGet(const ProSurfaceshapedata* shape, ProVector e1, ProVector e2, ProVector e3,
                            ProPoint3d origin, double* p_radius) {
  return shapeData("ProCylinderdataGet", shape, e1, e2, e3, origin, p_radius, &ProSurfaceshapedata::radius);
}
ProError ProConedataGet(const ProSurfaceshapedata* shape, ProVector e1, ProVector e2, ProVector e3,
                        ProPoint3d origin, double* p_alpha) {
  return shapeData("ProConedataGet", shape, e1, e2, e3, origin, p_alpha, &ProSurfaceshapedata::alpha);
}

// Evaluates the point, derivatives and normal at uv. On a plane u and v run along the frame's x
// and y; on a cylinder or cone u is the angle about z in radians and v the height along z. uv is
// not tested against the face's range, and the outputs may be null.
ProError ProSurfaceXyzdataEval(ProSurface surface, const ProUvParam uv, ProPoint3d xyz, ProVector deriv1[2],
                               ProVector deriv2[3], ProVector normal) {
  using cadauto::operator+;
  using cadauto::operator*;
  return proe::onGeomHandle("ProSurfaceXyzdataEval", surface, PRO_SURFACE,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!uv || !proe::isFace(item)) return PRO_TK_BAD_INPUTS;
                              const cadauto::faceS& face = item.shape.face;
                              const cadauto::surfaceS& s = face.surface;
                              const cadauto::frameS& f = s.frame;
                              const double u = uv[0], v = uv[1];
                              // radial points from the axis towards angle u, and around is its
                              // derivative by u. The derivatives of the curved surfaces are built
                              // from these two.
                              const cadauto::vec3T radial = std::cos(u) * f.x + std::sin(u) * f.y,
                                                   around = -std::sin(u) * f.x + std::cos(u) * f.y,
                                                   zero{0, 0, 0};
                              // The growth of a cone's radius per unit of height. At 45 degrees k
                              // is 1, so at v = 2 the radius is 2.
                              const double k = s.kind == cadauto::surfaceS::cone ? std::tan(s.angle) : 0;
                              // These starting values are the plane's answer: constant first
                              // derivatives along x and y and no curvature. The branches below
                              // replace what differs.
                              cadauto::vec3T du = f.x, dv = f.y, duu = zero, duv = zero;
                              if (s.kind == cadauto::surfaceS::cylinder) {
                                du = s.radius * around;
                                dv = f.z;
                                duu = -s.radius * radial;
                              } else if (s.kind == cadauto::surfaceS::cone) {
                                // The point is origin + v * (k * radial + z), derived by u and v.
                                // With k = 1, u = 0 and v = 2 this gives du = 2y, dv = x + z, duu
                                // = -2x and duv = y. At the apex, v = 0, du vanishes.
                                du = v * k * around;
                                dv = k * radial + f.z;
                                duu = -v * k * radial;
                                duv = k * around;
                              }
                              proe::copy3(face.point({u, v}), xyz);
                              if (deriv1) {
                                proe::copy3(du, deriv1[0]);
                                proe::copy3(dv, deriv1[1]);
                              }
                              // The order is uu, uv, vv. The last is zero for all three kinds
                              // because each runs straight in v.
                              if (deriv2) {
                                proe::copy3(duu, deriv2[0]);
                                proe::copy3(duv, deriv2[1]);
                                proe::copy3(zero, deriv2[2]);
                              }
                              // Asked of the face and not built from du and dv, whose cross
                              // product is zero at a cone's apex.
                              proe::copy3(face.normal({u, v}), normal);
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProSurfaceParamEval(ProSolid solid, ProSurface surface, const ProPoint3d xyz, ProUvParam uv) {
  return proe::onGeomHandle("ProSurfaceParamEval", surface, PRO_SURFACE,
                            [&](proMdlS& model, proe::featureS&, proe::geomitemS& item, std::string&) {
                              // The solid must be the very model that holds the surface; a live
                              // handle of another model is refused.
                              if (!xyz || !uv || !proe::isFace(item) || standinC::get().live(solid) != &model)
                                return PRO_TK_BAD_INPUTS;
                              // Neither the point's distance from the surface nor the face's range
                              // is tested here, so success does not say that the point lies on the
                              // face.
                              const cadauto::vec2T p = item.shape.face.parameters(proe::of(xyz));
                              uv[0] = p[0];
                              uv[1] = p[1];
                              return PRO_TK_NO_ERROR;
                            });
}

namespace {
// Owns the records that ProSurfaceToNURBS hands out, keyed by their address so that
// ProSurfaceDataFree can recognise them. An entry lives until it is freed or the program ends.
std::map<ProSurfacedata*, std::unique_ptr<ProSurfacedata>>& splineData() {
  static std::map<ProSurfacedata*, std::unique_ptr<ProSurfacedata>> data;
  return data;
}
}  // namespace

ProError ProSurfaceToNURBS(ProSurface surface, ProSurfacedata** p_nurbs) {
  return proe::onGeomHandle("ProSurfaceToNURBS", surface, PRO_SURFACE,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!p_nurbs || !proe::isFace(item)) return PRO_TK_BAD_INPUTS;
                              auto made = std::make_unique<ProSurfacedata>();
                              proe::surfaceDataOf(item, *made);
                              *p_nurbs = made.get();
                              // std::move is just a cast, so the key is read before the assignment
                              // empties made. The record itself stays where it is, and the pointer
                              // already given to the caller remains valid.
                              splineData()[made.get()] = std::move(made);
                              return PRO_TK_NO_ERROR;
                            });
}

// The pointer serves as a key and is not read through. Null, a pointer that is not in the map, or
// one freed before erases nothing and gives PRO_TK_BAD_INPUTS.
ProError ProSurfaceDataFree(ProSurfacedata* data) {
  return standinC::get().call("ProSurfaceDataFree", "", [&](std::string&) {
    return splineData().erase(data) ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
  });
}

ProError ProSurfaceContourVisit(ProSurface surface, ProSurfaceContourVisitAction action,
                                ProSurfaceContourFilterAction filter, ProAppData data) {
  return proe::onGeomHandle(
      "ProSurfaceContourVisit", surface, PRO_SURFACE,
      [&](proMdlS& model, proe::featureS&, proe::geomitemS& item, std::string&) -> ProError {
        if (!action || !proe::isFace(item)) return PRO_TK_BAD_INPUTS;
        // The id and the count are copied before the callbacks run, so the loop does not go back
        // to item, which a callback that changes the model could invalidate.
        const int face = item.id;
        const size_t count = item.shape.contours.size();
        for (size_t k = 0; k < count; ++k) {
          ProContour contour = proe::geomHandleOf(model, proe::contourHandleType, face, static_cast<int>(k));
          const ProError filtered = filter ? filter(contour, data) : PRO_TK_NO_ERROR;
          // PRO_TK_CONTINUE from the filter skips this contour, while any other status but
          // PRO_TK_NO_ERROR ends the visit and becomes its result.
          if (filtered == PRO_TK_CONTINUE) continue;
          if (filtered != PRO_TK_NO_ERROR) return filtered;
          // Relies on PRO_TK_NO_ERROR being zero: any other status from the action stops the visit
          // and is returned as it is.
          if (const ProError status = action(contour, filtered, data)) return status;
        }
        return PRO_TK_NO_ERROR;
      });
}

ProError ProContourEdgeVisit(ProSurface surface, ProContour contour, ProContourEdgeVisitAction action,
                             ProContourEdgeFilterAction filter, ProAppData data) {
  return proe::onGeomHandle(
      "ProContourEdgeVisit", surface, PRO_SURFACE,
      [&](proMdlS& model, proe::featureS&, proe::geomitemS& item, std::string&) -> ProError {
        proMdlS* owner = nullptr;
        // The order of the tests matters, as contour is read through just after itemOfHandle has
        // accepted it. Making the handle again from this face's id and comparing pointers shows
        // that the contour belongs to this face and not to another one of the same model; this
        // needs equal data to yield the same handle. The index is then checked against the
        // contours the face has now.
        if (!action || !proe::itemOfHandle(contour, proe::contourHandleType, &owner) || owner != &model ||
            contour != proe::geomHandleOf(model, proe::contourHandleType, item.id, contour->index) ||
            static_cast<size_t>(contour->index) >= item.shape.contours.size())
          return PRO_TK_BAD_INPUTS;
        // A copy, so that a callback which changes the model cannot pull the list away from under
        // the loop.
        const std::vector<int> edges = item.shape.contours[static_cast<size_t>(contour->index)];
        for (const int id : edges) {
          // The ids in a CONTOUR are not checked when they are read, so one without an edge in the
          // model is passed over.
          if (!proe::geomitemIn(model, PRO_EDGE, id)) continue;
          ProEdge edge = proe::geomHandleOf(model, PRO_EDGE, id);
          const ProError filtered = filter ? filter(edge, data) : PRO_TK_NO_ERROR;
          if (filtered == PRO_TK_CONTINUE) continue;
          if (filtered != PRO_TK_NO_ERROR) return filtered;
          if (const ProError status = action(edge, filtered, data)) return status;
        }
        return PRO_TK_NO_ERROR;
      });
}

ProError ProSurfaceSameSrfsFind(ProSolid solid, ProSurface surface, ProSurface** p_surfaces, int* p_count) {
  return proe::onGeomHandle(
      "ProSurfaceSameSrfsFind", surface, PRO_SURFACE,
      [&](proMdlS& model, proe::featureS&, proe::geomitemS& item, std::string& outputs) -> ProError {
        if (!p_surfaces || !p_count || !proe::isFace(item) || standinC::get().live(solid) != &model)
          return PRO_TK_BAD_INPUTS;
        // The surface itself comes first, so a successful call returns at least one entry. The
        // walk below leaves its id out to avoid listing it twice.
        std::vector<ProSurface> same{proe::geomHandleOf(model, PRO_SURFACE, item.id)};
        proe::eachItem(model, [&](proe::geomitemS& other) {
          if (other.id != item.id && proe::isFace(other) &&
              proe::sameSurface(item.shape.face.surface, other.shape.face.surface))
            same.push_back(proe::geomHandleOf(model, PRO_SURFACE, other.id));
        });
        ProSurface* made = nullptr;
        if (const ProError status = proe::arrayOf(same, &made)) return status;
        // The old array is released after the new one exists, so a failed allocation leaves the
        // caller's array as it was. This also means that *p_surfaces must be null or a valid array
        // on entry, not uninitialised.
        if (*p_surfaces) (void)proe::arrayFree(*p_surfaces);
        *p_surfaces = made;
        *p_count = static_cast<int>(same.size());
        outputs = "-> " + std::to_string(*p_count);
        return PRO_TK_NO_ERROR;
      });
}

// Finds the first cylinder or cone, in feature order, whose axis lies on the given one. If there
// is none, p_surface keeps its value.
ProError ProAxisSurfaceGet(ProSolid solid, ProAxis axis, ProSurface* p_surface) {
  return proe::onGeomHandle(
      "ProAxisSurfaceGet", axis, PRO_AXIS,
      [&](proMdlS& model, proe::featureS&, proe::geomitemS& item, std::string& outputs) -> ProError {
        using cadauto::operator-;
        if (!p_surface || item.shape.kind != proe::shapeS::axis || standinC::get().live(solid) != &model)
          return PRO_TK_BAD_INPUTS;
        const cadauto::vec3T along = cadauto::unit(item.shape.ends[1] - item.shape.ends[0]);
        // Zero stands for nothing found yet, so this relies on surface ids not being zero. It also
        // makes the visitor skip the rest after the first match, as eachItem cannot stop.
        int found = 0;
        proe::eachItem(model, [&](proe::geomitemS& other) {
          const cadauto::surfaceS& s = other.shape.face.surface;
          if (found || !proe::isFace(other) || s.kind == cadauto::surfaceS::plane) return;
          // Two conditions make the lines one: the directions are parallel, either way round, and
          // the surface's origin is within 1e-6 of the axis. For an axis along z through (0, 0,
          // 0), an origin at (0, 0, 40) fits and one at (5, 0, 40) is 5 away.
          if (std::fabs(std::fabs(cadauto::dot(along, s.frame.z)) - 1) <= 1e-9 &&
              cadauto::length(cadauto::cross(s.frame.origin - item.shape.ends[0], along)) <= 1e-6)
            found = other.id;
        });
        if (!found) return PRO_TK_E_NOT_FOUND;
        *p_surface = proe::geomHandleOf(model, PRO_SURFACE, found);
        outputs = "-> " + std::to_string(found);
        return PRO_TK_NO_ERROR;
      });
}

ProError ProEdgeInit(ProSolid solid, int id, ProEdge* p_edge) {
  return proe::initGeomHandle("ProEdgeInit", solid, PRO_EDGE, id, p_edge);
}
ProError ProEdgeToGeomitem(ProSolid solid, ProEdge edge, ProGeomitem* p_item) {
  return proe::geomHandleToItem("ProEdgeToGeomitem", solid, edge, PRO_EDGE, p_item);
}
ProError ProGeomitemToEdge(const ProGeomitem* item, ProEdge* p_edge) {
  return proe::itemToGeomHandle("ProGeomitemToEdge", item, PRO_EDGE, p_edge);
}
ProError ProEdgeIdGet(ProEdge edge, int* p_id) {
  return proe::onGeomHandle("ProEdgeIdGet", edge, PRO_EDGE,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!p_id) return PRO_TK_BAD_INPUTS;
                              *p_id = item.id;
                              return PRO_TK_NO_ERROR;
                            });
}

// For each of the edge's two faces, finds the edge that follows it in that face's contour. p_edge1
// goes with p_face1 and p_edge2 with p_face2, and any of the four may be null.
ProError ProEdgeNeighborsGet(ProEdge edge, ProEdge* p_edge1, ProEdge* p_edge2, ProSurface* p_face1,
                             ProSurface* p_face2) {
  return proe::onGeomHandle(
      "ProEdgeNeighborsGet", edge, PRO_EDGE,
      [&](proMdlS& model, proe::featureS&, proe::geomitemS& item, std::string& outputs) -> ProError {
        if (!proe::isEdge(item)) return PRO_TK_BAD_INPUTS;
        ProEdge* next[2] = {p_edge1, p_edge2};
        ProSurface* faces[2] = {p_face1, p_face2};
        for (int k = 0; k < 2; ++k) {
          const int faceId = item.shape.faces[k];
          const proe::geomitemS* face = proe::geomitemIn(model, PRO_SURFACE, faceId);
          // A face id that names nothing in the model gives a null handle, and the call still
          // succeeds.
          if (faces[k]) *faces[k] = face ? proe::geomHandleOf(model, PRO_SURFACE, faceId) : nullptr;
          if (!next[k]) continue;
          *next[k] = nullptr;
          if (!face) continue;
          for (const std::vector<int>& contour : face->shape.contours) {
            const auto at = std::find(contour.begin(), contour.end(), item.id);
            if (at == contour.end()) continue;
            // A contour is closed, so the last edge is followed by the first: in {11, 12, 13} the
            // edge after 13 is 11.
            const int following = std::next(at) == contour.end() ? contour.front() : *std::next(at);
            // In a contour of one edge, such as a full circle, the following edge is the edge
            // itself. It has no neighbour then and the output stays null, as it does when the id
            // has no edge in the model.
            if (following != item.id && proe::geomitemIn(model, PRO_EDGE, following))
              *next[k] = proe::geomHandleOf(model, PRO_EDGE, following);
            // The first contour that lists the edge decides, even if it yields no neighbour.
            break;
          }
        }
        outputs = "-> " + std::to_string(item.shape.faces[0]) + " " + std::to_string(item.shape.faces[1]);
        return PRO_TK_NO_ERROR;
      });
}

// A full circle is reported as PRO_ENT_ARC too, as edges know just lines and circles with a range
// of angles.
ProError ProEdgeTypeGet(ProEdge edge, int* p_type) {
  return proe::onGeomHandle("ProEdgeTypeGet", edge, PRO_EDGE,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string& outputs) {
                              if (!p_type || !proe::isEdge(item)) return PRO_TK_BAD_INPUTS;
                              *p_type =
                                  item.shape.edge.kind == cadauto::edgeS::line ? PRO_ENT_LINE : PRO_ENT_ARC;
                              outputs = "-> " + std::to_string(*p_type);
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProEdgeDataGet(ProEdge edge, ProGeomitemdata** p_data) {
  return proe::onGeomHandle("ProEdgeDataGet", edge, PRO_EDGE,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!p_data || !proe::isEdge(item)) return PRO_TK_BAD_INPUTS;
                              ProCurvedata* data = nullptr;
                              *p_data = proe::newGeomitemdata(PRO_EDGE, &data, nullptr, nullptr);
                              const cadauto::edgeS& e = item.shape.edge;
                              // The type goes into the same member as the data, so a reader can
                              // tell which member to use. An arc is given by its two axes, its
                              // centre, its radius and angles in radians, not by its end points.
                              if (e.kind == cadauto::edgeS::line) {
                                data->line.type = PRO_ENT_LINE;
                                proe::copy3(e.start, data->line.end1);
                                proe::copy3(e.end, data->line.end2);
                              } else {
                                data->arc.type = PRO_ENT_ARC;
                                proe::copy3(e.frame.x, data->arc.vector1);
                                proe::copy3(e.frame.y, data->arc.vector2);
                                proe::copy3(e.frame.origin, data->arc.origin);
                                data->arc.start_angle = e.low;
                                data->arc.end_angle = e.high;
                                data->arc.radius = e.radius;
                              }
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProEdgeLengthEval(ProEdge edge, double* p_length) {
  return proe::onGeomHandle("ProEdgeLengthEval", edge, PRO_EDGE,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!p_length || !proe::isEdge(item)) return PRO_TK_BAD_INPUTS;
                              *p_length = proe::lengthOf(item.shape.edge);
                              return PRO_TK_NO_ERROR;
                            });
}

// Moves from t0 by a length along the edge and returns the new parameter. On an edge of length 10,
// t0 = 0.2 and length 5 give 0.7. The result is not limited to 0 to 1, and a negative length goes
// back towards the start.
ProError ProEdgeParamByLengthEval(ProEdge edge, double t0, double length, double* p_param, ProPoint3d xyz) {
  return proe::onGeomHandle("ProEdgeParamByLengthEval", edge, PRO_EDGE,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!p_param || !proe::isEdge(item)) return PRO_TK_BAD_INPUTS;
                              *p_param = t0 + length / proe::lengthOf(item.shape.edge);
                              proe::copy3(proe::edgePoint(item.shape.edge, *p_param), xyz);
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProEdgeUvdataEval(ProEdge edge, double t, ProUvParam uv[2], ProUvParam deriv1[2],
                           ProUvParam deriv2[2]) {
  return proe::onGeomHandle("ProEdgeUvdataEval", edge, PRO_EDGE,
                            [&](proMdlS& model, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!uv || !proe::isEdge(item)) return PRO_TK_BAD_INPUTS;
                              const cadauto::vec3T at = proe::edgePoint(item.shape.edge, t);
                              // Both faces are evaluated before anything is written, so the
                              // caller's uv is unchanged when one of the faces is missing.
                              double both[2][2];
                              for (int k = 0; k < 2; ++k)
                                if (!proe::uvOn(model, item.shape.faces[k], at, both[k]))
                                  return PRO_TK_E_NOT_FOUND;
                              for (int k = 0; k < 2; ++k) {
                                uv[k][0] = both[k][0];
                                uv[k][1] = both[k][1];
                                for (ProUvParam* d : {deriv1, deriv2})
                                  if (d) d[k][0] = d[k][1] = 0;
                              }
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProEdgeTessellationGet(ProEdge edge, ProPoint3d** p_points, double** p_params, int* p_count) {
  return proe::onGeomHandle(
      "ProEdgeTessellationGet", edge, PRO_EDGE,
      [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string& outputs) -> ProError {
        if (!p_points || !p_count || !proe::isEdge(item)) return PRO_TK_BAD_INPUTS;
        const cadauto::edgeS& e = item.shape.edge;
        // A line needs one segment, an arc 32 per full turn, rounded up and at least one. A
        // quarter turn gives 32 / 4 = 8; the small amount taken off keeps a rounding error just
        // above 8 from making it 9.
        const int segments =
            e.kind == cadauto::edgeS::line
                ? 1
                : std::max(1, static_cast<int>(std::ceil(32 * (e.high - e.low) / proe::fullTurn - 1e-9)));
        ProArray points = nullptr, params = nullptr;
        if (const ProError status = proe::arrayAlloc(segments + 1, sizeof(ProPoint3d), 1, &points))
          return status;
        // The parameters are optional. If their array cannot be made, the points are released
        // first, since the caller has not been given them and could not free them.
        if (p_params)
          if (const ProError status = proe::arrayAlloc(segments + 1, sizeof(double), 1, &params)) {
            (void)proe::arrayFree(points);
            return status;
          }
        // Runs up to and including segments, so both ends of the edge are in the result and t is
        // exactly 1 at the last one. A full circle gives 33 points, the last repeating the first
        // up to rounding.
        for (int k = 0; k <= segments; ++k) {
          const double t = static_cast<double>(k) / segments;
          proe::copy3(proe::edgePoint(e, t), static_cast<ProPoint3d*>(points)[k]);
          if (params) static_cast<double*>(params)[k] = t;
        }
        *p_points = static_cast<ProPoint3d*>(points);
        if (p_params) *p_params = static_cast<double*>(params);
        *p_count = segments + 1;
        outputs = "-> " + std::to_string(*p_count);
        return PRO_TK_NO_ERROR;
      });
}

ProError ProGeomitemToQuilt(const ProGeomitem* item, ProQuilt* p_quilt) {
  return proe::itemToGeomHandle("ProGeomitemToQuilt", item, PRO_QUILT, p_quilt);
}
ProError ProQuiltToGeomitem(ProSolid solid, ProQuilt quilt, ProGeomitem* p_item) {
  return proe::geomHandleToItem("ProQuiltToGeomitem", solid, quilt, PRO_QUILT, p_item);
}

// Measures between two planes, a plane and a point, or two points. Planes count as unbounded: the
// range and outline of a face play no part.
ProError ProGeomitemDistanceEval(ProSelection first, ProSelection second, double* p_distance) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProGeomitemDistanceEval", proe::selectionText(first) + ", " + proe::selectionText(second),
      [&](std::string& outputs) -> ProError {
        using cadauto::operator-;
        const proe::selectionS* a = proe::selectionOf(first);
        const proe::selectionS* b = proe::selectionOf(second);
        // Local shapes that the selections are resolved into, so the swap below reorders these and
        // not anything in the model.
        proe::shapeS shapes[2];
        if (!a || !b || !p_distance || !proe::shapeOfSelection(*a, shapes[0]) ||
            !proe::shapeOfSelection(*b, shapes[1]))
          return PRO_TK_BAD_INPUTS;
        const auto isPlane = [](const proe::shapeS& s) {
          return s.kind == proe::shapeS::surfaceItem && s.face.surface.kind == cadauto::surfaceS::plane;
        };
        const auto isPoint = [](const proe::shapeS& s) { return s.kind == proe::shapeS::point; };
        // Puts a plane first when there is one, so a single branch covers plane with point and
        // point with plane. The distance is the same either way.
        if (isPlane(shapes[1]) && !isPlane(shapes[0])) std::swap(shapes[0], shapes[1]);
        const proe::shapeS &p = shapes[0], &q = shapes[1];
        if (isPlane(p) && isPlane(q)) {
          const cadauto::frameS &f = p.face.surface.frame, &g = q.face.surface.frame;
          // The cross product of the normals vanishes for equal and for opposite directions.
          // Planes that are not parallel meet somewhere, hence 0. Parallel ones are as far apart
          // as their origins measured along the normal: origins at z = 0 and z = 25 give 25
          // however far they are shifted sideways.
          const bool parallel = cadauto::length(cadauto::cross(f.z, g.z)) <= 1e-9;
          *p_distance = parallel ? std::fabs(cadauto::dot(g.origin - f.origin, f.z)) : 0;
        } else if (isPlane(p) && isPoint(q)) {
          *p_distance =
              std::fabs(cadauto::dot(q.ends[0] - p.face.surface.frame.origin, p.face.surface.frame.z));
        } else if (isPoint(p) && isPoint(q)) {
          *p_distance = cadauto::length(q.ends[0] - p.ends[0]);
        } else {
          // Any other pair, such as one with an axis, an edge or a cylinder, is refused and
          // p_distance is left as it was.
          return PRO_TK_BAD_INPUTS;
        }
        outputs = "-> " + std::to_string(*p_distance);
        return PRO_TK_NO_ERROR;
      });
}
