// Datum geometry: coordinate systems, axes and datum points made from their features' trees, the
// handles of geometry items, the reads of their data, and their geometry in model files
// (TOOLKIT.md, "Datum geometry").
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

using cadauto::operator+;
using cadauto::operator-;
using cadauto::operator*;
using cadauto::frameS;
using cadauto::vec3T;

// Element ids of the datum trees.
enum {
  // These numbers are compared with the ids of a feature's tree rows and carry no order of
  // nesting: pointEntry, 3120, is read as a child of pointList, 3121.
  csysReferences = 2134,
  csysReference = 2136,
  csysMoves = 2137,
  csysMove = 2138,
  csysMoveKind = 2140,
  csysMoveValue = 2141,
  csysDistances = 3954,
  csysDistance = 3955,
  csysDistanceEdge = 3956,
  csysDistanceValue = 3957,
  csysEdge1 = 2142,
  csysAxis1 = 2143,
  csysFlip1 = 3052,
  csysEdge2 = 2144,
  csysAxis2 = 2145,
  csysFlip2 = 3053,
  axisConstraints = 2015,
  axisConstraint = 2016,
  axisConstraintType = 2017,
  axisConstraintReference = 2018,
  axisOffsets = 2019,
  axisOffset = 2020,
  axisOffsetEdge = 2021,
  axisOffsetValue = 2022,
  pointCsys = 3114,
  pointList = 3121,
  pointEntry = 3120,
  pointX = 3117,
  pointY = 3118,
  pointZ = 3119,
  pointOnSurfaceList = 3029,
  pointOnSurface = 3030,
  pointOnSurfaceName = 3031,
  pointOnSurfaceReference = 3034,
};
// The feature types makeDatumGeometry makes geometry for itself. For a type that is neither here
// nor 1000 it returns true and leaves the items alone.
enum { csysType = 979, axisType = 926, pointType = 931, datumPlaneType = 923 };

// The handles handed out, one per item, owned here. Models are never freed (erased ones are kept),
// so a handle never outlives the model it names; the item is looked up on every use.
// Hashed, as every toolkit call on an item asks here.
using itemKeyT = std::tuple<proMdlS*, int, int, int>;
// Folds type, id and index into the hash of the model's address. The multiplication between the
// steps makes the order of the parts count, so that type and id swapped do not cancel out.
// Equality is still the tuple's own, so a collision costs time and not correctness.
struct itemKeyHashS {
  size_t operator()(const itemKeyT& key) const {
    size_t out = std::hash<proMdlS*>()(std::get<0>(key));
    for (const int part : {std::get<1>(key), std::get<2>(key), std::get<3>(key)})
      out = out * 1000003u ^ std::hash<int>()(part);
    return out;
  }
};
// The map owns the handles and the set holds the same addresses, so a pointer from a caller can be
// tested for being a handle without reading through it. The handles are separate heap objects,
// which keeps their addresses fixed when the map rehashes. geomHandleOf must fill both.
struct handleTableS {
  std::unordered_map<itemKeyT, std::unique_ptr<proGeomHandleS>, itemKeyHashS> byItem;
  std::unordered_set<const proGeomHandleS*> live;
};
// One table for the whole process, built on the first call.
handleTableS& handleTable() {
  static handleTableS table;
  return table;
}

// The rows directly below row at.
std::vector<size_t> childRows(const std::vector<rowS>& rows, size_t at) {
  // The rows are a tree written out parent first, with its depth in level, so the subtree of a row
  // is the run of deeper rows right after it. With levels 0, 1, 2, 1 and at = 0 the result is rows
  // 1 and 3; row 2 is a grandchild.
  std::vector<size_t> out;
  for (size_t k = at + 1; k < rows.size() && rows[k].level > rows[at].level; ++k)
    if (rows[k].level == rows[at].level + 1) out.push_back(k);
  return out;
}
// The first row below at (anywhere in its subtree) with the id; rows.size() for none.
size_t rowBelow(const std::vector<rowS>& rows, size_t at, ProElemId id) {
  // The search starts after at, so the row itself is not a candidate. Callers pass 0 to search
  // everything below the root; an empty tree ends the loop before rows[at] is read.
  for (size_t k = at + 1; k < rows.size() && rows[k].level > rows[at].level; ++k)
    if (rows[k].id == id) return k;
  return rows.size();
}
// The pointer goes into rows and is good only while that vector is unchanged. Null means that no
// such row exists, which the readers below accept.
const valueS* valueBelow(const std::vector<rowS>& rows, size_t at, ProElemId id) {
  const size_t k = rowBelow(rows, at, id);
  return k < rows.size() ? &rows[k].value : nullptr;
}
// A missing row, or a value that is neither double nor integer, counts as 0. An absent distance or
// coordinate is therefore zero and not an error.
double numberOf(const valueS* value) {
  if (!value) return 0;
  return value->type == PRO_VALUE_TYPE_DOUBLE ? value->d : value->type == PRO_VALUE_TYPE_INT ? value->i : 0;
}
// Unlike numberOf this does not convert: a double 3.0 reads as 0. A missing flip thus means no
// flip, and a missing axis number means axis 0.
int integerOf(const valueS* value) { return value && value->type == PRO_VALUE_TYPE_INT ? value->i : 0; }

// What a reference gives: its shape, or none (no selection, an item without geometry).
bool referenced(const valueS* value, shapeS& out) {
  // The shape comes back with the placement of the selection's path already applied, so callers
  // can combine shapes picked through different paths. When the result is false, out must not be
  // used.
  return value && value->type == PRO_VALUE_TYPE_SELECTION && shapeOfSelection(value->r, out);
}

bool isPlane(const shapeS& shape) {
  return shape.kind == shapeS::surfaceItem && shape.face.surface.kind == cadauto::surfaceS::plane;
}
// A planar face's normal out of the body.
vec3T planeNormal(const shapeS& plane) { return plane.face.normal({0, 0}); }

// Rotations of a frame (axes and origin, as row vectors) about a fixed axis of the reference.
vec3T rotated(const vec3T& p, int axis, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  double c = std::cos(a), s = std::sin(a);
  // Quarter turns exactly, so that frames of right angles keep their zeros.
  if (std::fmod(degrees, 90) == 0) {
    // fmod keeps the sign of its argument, so the angle is first brought into 0 to 360. For -90
    // this gives 270 and quarter 3, hence c = 0 and s = -1, where the library cosine would leave a
    // tiny remainder instead of zero.
    const int quarter = static_cast<int>(std::fmod(std::fmod(degrees, 360) + 360, 360) / 90);
    c = quarter == 0 ? 1 : quarter == 2 ? -1 : 0;
    s = quarter == 1 ? 1 : quarter == 3 ? -1 : 0;
  }
  // The other two axes in cyclic order, which makes a positive angle right-handed about each axis.
  // For axis 2 they are 0 and 1, and 90 degrees takes (1, 0, 0) to (0, 1, 0).
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  vec3T out = p;
  // Both lines read p and write out; working in place would feed the new first coordinate into the
  // second.
  out[i] = c * p[i] - s * p[j];
  out[j] = s * p[i] + c * p[j];
  return out;
}

// A point's image and a direction's image under a placement.
vec3T placed(const frameS& by, const vec3T& p) { return by.at(p[0], p[1], p[2]); }
// The origin of the placement is left out on purpose of meaning: a direction is turned but not
// shifted.
vec3T turned(const frameS& by, const vec3T& d) { return d[0] * by.x + d[1] * by.y + d[2] * by.z; }

}  // namespace

// Finds the point of a plane that lies at given signed distances from two edges. Each edge gives
// one linear equation in the plane's own coordinates, and Cramer's rule solves the pair. With
// edges whose sides are f.x and f.y, both through the origin, and distances 10 and 20, the matrix
// is the identity and the point is f.at(10, 20). On false, out is untouched.
bool pointAtDistances(const shapeS& plane, const shapeS* edges[2], const double distances[2], vec3T& out) {
  const frameS& f = plane.face.surface.frame;
  const vec3T n = planeNormal(plane);
  double a[2][2], b[2];
  for (int k = 0; k < 2; ++k) {
    // side is the unit direction within the plane in which the distance grows, at is a point of
    // the reference that counts as distance zero.
    vec3T side, at;
    if (isPlane(*edges[k])) {
      // A plane: the distance along its normal.
      const vec3T normal = planeNormal(*edges[k]);
      // Taking away the part along n leaves a direction within the plane. For a reference plane
      // square to this one nothing is taken away, and the distance runs along its own normal.
      side = cadauto::unit(normal - cadauto::dot(normal, n) * n);
      at = edges[k]->face.surface.frame.origin;
    } else if (edges[k]->kind == shapeS::edgeItem && edges[k]->edge.kind == cadauto::edgeS::line) {
      // The sign of the distance depends on the sense of the edge: with n = (0, 0, 1) and an edge
      // running along +x, side is +y; the same edge from end to start would give -y.
      side = cadauto::unit(cadauto::cross(n, edges[k]->edge.end - edges[k]->edge.start));
      at = edges[k]->edge.start;
    } else {
      return false;
    }
    // A unit vector has length 1, so a length below one half means that there is no direction to
    // measure along within the plane.
    if (cadauto::length(side) < 0.5) return false;
    a[k][0] = cadauto::dot(f.x, side);
    a[k][1] = cadauto::dot(f.y, side);
    // The plane's origin already has some distance from the edge, and the unknowns have to supply
    // the rest: 10 wanted with the origin at 3 leaves 7.
    b[k] = distances[k] - cadauto::dot(f.origin - at, side);
  }
  const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  // Both rows are unit directions in the plane, so the determinant is the sine of the angle
  // between them. The limit therefore does not depend on the model's size; it turns away parallel
  // edges, which fix no single point.
  if (std::fabs(det) < 1e-12) return false;
  out = f.at((b[0] * a[1][1] - a[0][1] * b[1]) / det, (a[0][0] * b[1] - a[1][0] * b[0]) / det);
  return true;
}

namespace {

// The two offset references of a tree (group element, its entries, their edge and distance).
bool offsetsOf(const std::vector<rowS>& rows, ProElemId group, ProElemId entry, ProElemId edge,
               ProElemId distance, shapeS edges[2], double distances[2]) {
  const size_t at = rowBelow(rows, 0, group);
  if (at >= rows.size()) return false;
  // Exactly two references are needed. Entries after the second are skipped, fewer than two fail,
  // and a reference among them that cannot be resolved fails at once, possibly with edges partly
  // filled.
  int found = 0;
  for (size_t k : childRows(rows, at)) {
    if (rows[k].id != entry || found == 2) continue;
    if (!referenced(valueBelow(rows, k, edge), edges[found])) return false;
    distances[found++] = numberOf(valueBelow(rows, k, distance));
  }
  return found == 2;
}

// How makeDatumGeometry treats each result: placed replaces the feature's items, unplaced leaves
// them as they are and still succeeds, refused fails and reports the element id left in refusedAt.
enum class madeE { placed, unplaced, refused };

// A coordinate system by moves from a reference coordinate system, or on a plane.
madeE csysOf(const std::vector<rowS>& rows, frameS& out, ProElemId& refusedAt) {
  shapeS reference;
  // refusedAt is set ahead of each stage to the element that stage reads, so that a plain return
  // of refused already names the culprit. A new stage has to set it too.
  refusedAt = csysReference;
  if (!referenced(valueBelow(rows, 0, csysReference), reference)) return madeE::unplaced;
  if (reference.kind == shapeS::csys) {
    // The moves add up in local, a frame in the reference's coordinates; it is carried into the
    // reference's own placement once, after the last move.
    frameS local;
    const size_t moves = rowBelow(rows, 0, csysMoves);
    if (moves < rows.size())
      for (size_t k : childRows(rows, moves)) {
        if (rows[k].id != csysMove) continue;
        // Kinds 0 to 2 shift along x, y and z, kinds 3 to 5 turn about them, and other kinds are
        // passed over. A move without a value shifts or turns by 0.
        const int kind = integerOf(valueBelow(rows, k, csysMoveKind));
        const double value = numberOf(valueBelow(rows, k, csysMoveValue));
        if (kind >= 3 && kind <= 5) {
          // The origin turns along with the axes, so the order of the rows matters. A shift of 10
          // along x followed by 90 degrees about z puts the origin at (0, 10, 0); the turn first
          // and then the shift puts it at (10, 0, 0).
          for (vec3T* p : {&local.x, &local.y, &local.z, &local.origin}) *p = rotated(*p, kind - 3, value);
        } else if (kind >= 0 && kind <= 2) {
          local.origin[kind] += value;
        }
      }
    out.x = turned(reference.frame, local.x);
    out.y = turned(reference.frame, local.y);
    out.z = turned(reference.frame, local.z);
    out.origin = placed(reference.frame, local.origin);
    return madeE::placed;
  }
  if (!isPlane(reference)) return madeE::refused;
  shapeS edges[2];
  double distances[2];
  // From here to the computed origin a failure is reported on the distances, whether a reference
  // is missing or the two edges fix no point.
  refusedAt = csysDistances;
  if (!offsetsOf(rows, csysDistances, csysDistance, csysDistanceEdge, csysDistanceValue, edges, distances))
    return madeE::refused;
  const shapeS* both[2] = {&edges[0], &edges[1]};
  // This writes out.origin ahead of the axes, so a later refusal leaves out half filled;
  // makeDatumGeometry drops the item in that case.
  if (!pointAtDistances(reference, both, distances, out.origin)) return madeE::refused;
  // The axes the two orientation edges give, and the third one that makes the frame right-handed.
  shapeS orientation[2];
  refusedAt = csysEdge1;
  if (!referenced(valueBelow(rows, 0, csysEdge1), orientation[0]) ||
      !referenced(valueBelow(rows, 0, csysEdge2), orientation[1]))
    return madeE::refused;
  const int i = integerOf(valueBelow(rows, 0, csysAxis1)), j = integerOf(valueBelow(rows, 0, csysAxis2));
  // The two axis numbers must differ, or the third index below would not be the one left over.
  // With both rows missing, both read as 0 and are refused here.
  if (i < 0 || i > 2 || j < 0 || j > 2 || i == j) return madeE::refused;
  vec3T direction[2];
  for (int k = 0; k < 2; ++k) {
    // Orientation takes straight edges only, although a plane is accepted as a distance reference
    // above.
    if (orientation[k].kind != shapeS::edgeItem || orientation[k].edge.kind != cadauto::edgeS::line)
      return madeE::refused;
    direction[k] = cadauto::unit(orientation[k].edge.end - orientation[k].edge.start);
  }
  vec3T axes[3];
  // The first edge sets its axis exactly, in the sense from start to end unless flipped; the
  // second only chooses the side.
  axes[i] = integerOf(valueBelow(rows, 0, csysFlip1)) ? -1.0 * direction[0] : direction[0];
  // Removes the part of the second edge that runs along the first axis, so that the axes are
  // square even if the edges are not. With (1, 0, 0) and (0.6, 0.8, 0) this leaves (0, 0.8, 0),
  // and the axis becomes (0, 1, 0). Parallel edges leave nothing and are refused.
  const vec3T across = direction[1] - cadauto::dot(direction[1], axes[i]) * axes[i];
  if (cadauto::length(across) < 1e-9) return madeE::refused;
  axes[j] = cadauto::unit(integerOf(valueBelow(rows, 0, csysFlip2)) ? -1.0 * across : across);
  // The indices 0, 1 and 2 add up to 3, so the difference is the unused one.
  const int third = 3 - i - j;
  // The factors are ordered cyclically to keep the frame right-handed: for i = 0 and j = 1 it is x
  // cross y = z, for i = 0 and j = 2 it is z cross x = y.
  axes[third] = (i + 1) % 3 == j ? cadauto::cross(axes[i], axes[j]) : cadauto::cross(axes[j], axes[i]);
  out.x = axes[0];
  out.y = axes[1];
  out.z = axes[2];
  return madeE::placed;
}

// An axis through two points, where two planes meet, through a point normal to a plane, or
// normal to a plane at distances from two of its edges.
madeE axisOf(const std::vector<rowS>& rows, vec3T ends[2], ProElemId& refusedAt) {
  refusedAt = axisConstraints;
  const size_t at = rowBelow(rows, 0, axisConstraints);
  if (at >= rows.size()) return madeE::unplaced;
  // All references are resolved before a case is chosen, so a single one that gives no shape
  // leaves the axis unplaced rather than refused.
  std::vector<std::pair<int, shapeS>> constraints;
  for (size_t k : childRows(rows, at)) {
    if (rows[k].id != axisConstraint) continue;
    shapeS shape;
    if (!referenced(valueBelow(rows, k, axisConstraintReference), shape)) return madeE::unplaced;
    constraints.push_back({integerOf(valueBelow(rows, k, axisConstraintType)), shape});
  }
  const auto pointOf = [](const shapeS& s) { return s.kind == shapeS::point ? &s.ends[0] : nullptr; };
  // Two constraints of type 1 take either two points or two planes; one of each is refused.
  if (constraints.size() == 2 && constraints[0].first == 1 && constraints[1].first == 1) {
    const shapeS &a = constraints[0].second, &b = constraints[1].second;
    if (pointOf(a) && pointOf(b)) {
      ends[0] = a.ends[0];
      ends[1] = b.ends[0];
      // Coincident points give no direction.
      return cadauto::length(ends[1] - ends[0]) > 1e-9 ? madeE::placed : madeE::refused;
    }
    if (!isPlane(a) || !isPlane(b)) return madeE::refused;
    // The cross product runs along the line shared by both planes. Its length is the sine of the
    // angle between them, so a tiny one means parallel planes.
    const vec3T n1 = planeNormal(a), n2 = planeNormal(b), d = cadauto::cross(n1, n2);
    if (cadauto::length(d) < 1e-9) return madeE::refused;
    // The point of the line nearest to the first plane's origin: on both planes and on the plane
    // through that origin normal to the line.
    const vec3T o = a.face.surface.frame.origin;
    // Each plane is written as dot(normal, p) = h, with d as the normal of the third one.
    const double h1 = cadauto::dot(n1, o), h2 = cadauto::dot(n2, b.face.surface.frame.origin),
                 h3 = cadauto::dot(d, o);
    // This triple product equals the squared length of d, so the check above keeps it from being
    // zero. For the planes x = 5 and y = 7, with the first origin at (5, 0, 0), h is 5, 7 and 0,
    // det is 1 and the point is (5, 7, 0).
    const double det = cadauto::dot(n1, cadauto::cross(n2, d));
    ends[0] =
        (1 / det) * (h1 * cadauto::cross(n2, d) + h2 * cadauto::cross(d, n1) + h3 * cadauto::cross(n1, n2));
    ends[1] = ends[0] + cadauto::unit(d);
    return madeE::placed;
  }
  if (constraints.size() == 2) {
    const shapeS* point = nullptr;
    const shapeS* plane = nullptr;
    // Type 1 marks the point and another type the plane, in either order. If both constraints have
    // types other than 1, point stays null and the axis is refused.
    for (const auto& [type, shape] : constraints) (type == 1 ? point : plane) = &shape;
    if (!point || !plane || !pointOf(*point) || !isPlane(*plane)) return madeE::refused;
    ends[0] = point->ends[0];
    ends[1] = ends[0] + planeNormal(*plane);
    return madeE::placed;
  }
  // A lone constraint has to be of type 0 on a plane; the position then comes from the offsets,
  // and a failure is reported on them instead of on the constraints.
  if (constraints.size() == 1 && constraints[0].first == 0 && isPlane(constraints[0].second)) {
    shapeS edges[2];
    double distances[2];
    refusedAt = axisOffsets;
    if (!offsetsOf(rows, axisOffsets, axisOffset, axisOffsetEdge, axisOffsetValue, edges, distances))
      return madeE::refused;
    const shapeS* both[2] = {&edges[0], &edges[1]};
    if (!pointAtDistances(constraints[0].second, both, distances, ends[0])) return madeE::refused;
    ends[1] = ends[0] + planeNormal(constraints[0].second);
    return madeE::placed;
  }
  // Other combinations end here, among them a constraints element with no constraint in it.
  return madeE::refused;
}

// Datum points given in a coordinate system, or one point on a surface (at the selection's
// surface parameters, else at the projection of its picked point, else at the middle of the face).
madeE pointsOf(const std::vector<rowS>& rows, std::vector<std::pair<vec3T, std::u16string>>& out,
               ProElemId& refusedAt) {
  shapeS reference;
  refusedAt = pointCsys;
  // The presence of this row alone selects the coordinate system form. If its reference cannot be
  // resolved the points are unplaced; the surface form is not tried instead.
  if (const valueS* csys = valueBelow(rows, 0, pointCsys)) {
    if (!referenced(csys, reference)) return madeE::unplaced;
    if (reference.kind != shapeS::csys) return madeE::refused;
    // Without a list the result is placed with no points, and makeDatumGeometry then drops the
    // points the feature had.
    const size_t list = rowBelow(rows, 0, pointList);
    if (list < rows.size())
      for (size_t k : childRows(rows, list))
        if (rows[k].id == pointEntry)
          out.push_back({reference.frame.at(numberOf(valueBelow(rows, k, pointX)),
                                            numberOf(valueBelow(rows, k, pointY)),
                                            numberOf(valueBelow(rows, k, pointZ))),
                         {}});
    return madeE::placed;
  }
  refusedAt = pointOnSurfaceReference;
  // Only the first entry is read, so this form yields a single point.
  const size_t entry = rowBelow(rows, 0, pointOnSurface);
  if (entry >= rows.size()) return madeE::unplaced;
  const valueS* surface = valueBelow(rows, entry, pointOnSurfaceReference);
  if (!referenced(surface, reference)) return madeE::unplaced;
  if (reference.kind != shapeS::surfaceItem) return madeE::refused;
  const cadauto::faceS& face = reference.face;
  const selectionS& picked = surface->r;
  // The middle of the parameter range is the fallback; picked parameters win over a picked point.
  cadauto::vec2T uv{(face.low[0] + face.high[0]) / 2, (face.low[1] + face.high[1]) / 2};
  if (picked.hasUv)
    uv = {picked.uv[0], picked.uv[1]};
  else if (picked.hasPoint)
    uv = face.parameters({picked.point[0], picked.point[1], picked.point[2]});
  // A name of another value type is treated as no name, which lets a redefined point keep its old
  // one.
  const valueS* name = valueBelow(rows, entry, pointOnSurfaceName);
  out.push_back({face.point(uv), name && name->type == PRO_VALUE_TYPE_WSTRING ? name->w : std::u16string()});
  return madeE::placed;
}

}  // namespace

// A call on the geometry item a handle names.
ProError onGeomHandle(const char* function, proGeomHandleS* handle, int type,
                      const std::function<ProError(proMdlS&, featureS&, geomitemS&, std::string&)>& body) {
  standinC& standin = standinC::get();
  const std::string arguments = handle ? "ITEM(" + std::to_string(handle->type) + " " +
                                             std::to_string(handle->id) + " " + standin.model(handle->model) +
                                             ")"
                                       : std::string("NULL");
  // The handle is resolved inside the recorded call, so a bad one is answered with
  // PRO_TK_BAD_INPUTS under the function's name. body runs only with an item found and gets its
  // model and feature with it.
  return standin.call(function, arguments, [&](std::string& outputs) -> ProError {
    proMdlS* model = nullptr;
    featureS* feature = nullptr;
    geomitemS* item = itemOfHandle(handle, type, &model, &feature);
    return item ? body(*model, *feature, *item, outputs) : PRO_TK_BAD_INPUTS;
  });
}

// The handle of an item of the solid by id (ProCsysInit and the like).
ProError initGeomHandle(const char* function, ProSolid solid, int type, int id, proGeomHandleS** p_handle) {
  standinC& standin = standinC::get();
  return standin.call(function, standin.model(solid) + ", " + std::to_string(id), [&](std::string&) {
    proMdlS* model = standin.live(solid);
    if (!model || !p_handle) return PRO_TK_BAD_INPUTS;
    // Checked before a handle is made, so an unknown id adds nothing to the handle table.
    if (!geomitemIn(*model, type, id)) return PRO_TK_E_NOT_FOUND;
    *p_handle = geomHandleOf(*model, type, id);
    return PRO_TK_NO_ERROR;
  });
}

// Turns a handle back into an item record. The handle has to belong to the given solid: the same
// id in another model is refused.
ProError geomHandleToItem(const char* function, ProSolid solid, proGeomHandleS* handle, int type,
                          ProGeomitem* p_item) {
  standinC& standin = standinC::get();
  return standin.call(function, standin.model(solid), [&](std::string&) {
    proMdlS* model = nullptr;
    // The order counts: itemOfHandle sets model, which is then compared. After its success model
    // is not null, so a solid that is not live cannot match.
    if (!p_item || !itemOfHandle(handle, type, &model) || model != standin.live(solid))
      return PRO_TK_BAD_INPUTS;
    *p_item = {type, handle->id, model};
    return PRO_TK_NO_ERROR;
  });
}

// The reverse of geomHandleToItem. The item must already carry the wanted type, and it must exist
// in its owner.
ProError itemToGeomHandle(const char* function, const ProGeomitem* item, int type,
                          proGeomHandleS** p_handle) {
  standinC& standin = standinC::get();
  return standin.call(function, standin.item(item), [&](std::string&) {
    proMdlS* model = item ? standin.live(item->owner) : nullptr;
    // item is read here only after model has been tested, and a model implies an item.
    if (!model || !p_handle || item->type != type) return PRO_TK_BAD_INPUTS;
    if (!geomitemIn(*model, type, item->id)) return PRO_TK_E_NOT_FOUND;
    *p_handle = geomHandleOf(*model, type, item->id);
    return PRO_TK_NO_ERROR;
  });
}

namespace {

// Geometry data handed out: one block, its parts pointing into it.
struct geomdataS {
  // head holds pointers to its neighbours in the same block, so a block must stay where it was
  // allocated; a copy would still point into the first one.
  ProGeomitemdata head{};
  ProCurvedata curve{};
  ProSurfacedata surface{};
  ProCsysdata csys{};
};
// Keyed by the address the caller holds, which is how ProGeomitemdataFree recognizes a block and
// releases all its parts together.
std::map<ProGeomitemdata*, std::unique_ptr<geomdataS>>& handedData() {
  static std::map<ProGeomitemdata*, std::unique_ptr<geomdataS>> data;
  return data;
}

// The target must have room for three doubles.
void copy3(const vec3T& from, double* to) { std::copy(from.begin(), from.end(), to); }

}  // namespace

// Makes an empty data block of the given type. The caller passes an address for the part it wants
// to fill, and the pointers of the others stay null. The block belongs to handedData until
// ProGeomitemdataFree releases it.
ProGeomitemdata* newGeomitemdata(int type, ProCurvedata** curve, ProSurfacedata** surface,
                                 ProCsysdata** csys) {
  auto made = std::make_unique<geomdataS>();
  made->head.obj_type = type;
  if (curve) made->head.data.p_curve_data = *curve = &made->curve;
  if (surface) made->head.data.p_surface_data = *surface = &made->surface;
  if (csys) made->head.data.p_csys_data = *csys = &made->csys;
  // Taken before made is moved from; moving the owner does not move the block, so the address
  // stays good.
  ProGeomitemdata* head = &made->head;
  handedData()[head] = std::move(made);
  return head;
}

// Marks the id index as stale, and the next geomitemIn builds it again. This is needed after
// adding items: an id that a built index lacks is answered with null, without a rebuild.
void geometryChanged(solidS& solid) {
  solid.geometryIndex.built = false;
  solid.geometryIndex.byId.clear();
}

// Finds an item through an index from id to its places in the feature list. Items of different
// types may share an id, so each id keeps a list and type selects; PRO_TYPE_UNUSED takes the
// first. The pointers returned are good until the vectors that hold the feature or the item
// change.
geomitemS* geomitemIn(proMdlS& model, int type, int id, featureS** feature) {
  std::vector<featureS>& features = model.solid.features;
  geomIndexS& index = model.solid.geometryIndex;
  if (!index.built) {
    index.byId.clear();
    for (size_t f = 0; f < features.size(); ++f)
      for (size_t g = 0; g < features[f].geometry.size(); ++g)
        index.byId[features[f].geometry[g].id].emplace_back(f, g);
    index.built = true;
  }
  const auto found = index.byId.find(id);
  if (found == index.byId.end()) return nullptr;
  for (const auto& [f, g] : found->second) {
    // A place that no longer holds the item means a change went unannounced: build afresh.
    if (f >= features.size() || g >= features[f].geometry.size() || features[f].geometry[g].id != id) {
      // Clearing the index destroys the list being walked, so the loop must be left at once. The
      // repeated call indexes the present items, whose places all match, so it does not recurse
      // again.
      geometryChanged(model.solid);
      return geomitemIn(model, type, id, feature);
    }
    geomitemS& item = features[f].geometry[g];
    if (type != PRO_TYPE_UNUSED && item.type != type) continue;
    if (feature) *feature = &features[f];
    return &item;
  }
  return nullptr;
}

// Resolves a handle to its item, testing the address against the live set before reading it, then
// the model, then the type. model is set only on success.
geomitemS* itemOfHandle(proGeomHandleS* handle, int type, proMdlS** model, featureS** feature) {
  if (!handle || !handleTable().live.count(handle)) return nullptr;
  proMdlS* owner = standinC::get().live(handle->model);
  if (!owner || (type != PRO_TYPE_UNUSED && handle->type != type)) return nullptr;
  // A contour handle carries the id of its surface, so the lookup asks for a surface.
  geomitemS* item =
      geomitemIn(*owner, handle->type == contourHandleType ? PRO_SURFACE : handle->type, handle->id, feature);
  if (item && model) *model = owner;
  return item;
}

// Gives the one handle of a model, type, id and index; the same four yield the same pointer each
// time. It does not check that the item exists, which is left to the callers and to itemOfHandle.
proGeomHandleS* geomHandleOf(proMdlS& model, int type, int id, int index) {
  std::unique_ptr<proGeomHandleS>& kept = handleTable().byItem[{&model, type, id, index}];
  if (!kept) {
    kept = std::make_unique<proGeomHandleS>(proGeomHandleS{&model, type, id, index});
    handleTable().live.insert(kept.get());
  }
  return kept.get();
}

// Moves a copy of a shape by a placement, leaving the stored item alone. Every frame and point is
// moved whatever the kind, so no case per kind is needed; the face's low and high are parameters,
// not points, and stay.
shapeS transformed(const shapeS& shape, const frameS& by) {
  using cadauto::operator+;
  using cadauto::operator*;
  shapeS out = shape;
  const auto frame = [&](frameS& f) {
    f.x = turned(by, f.x);
    f.y = turned(by, f.y);
    f.z = turned(by, f.z);
    f.origin = placed(by, f.origin);
  };
  frame(out.frame);
  frame(out.face.surface.frame);
  frame(out.edge.frame);
  for (vec3T& p : out.ends) p = placed(by, p);
  out.edge.start = placed(by, out.edge.start);
  out.edge.end = placed(by, out.edge.end);
  return out;
}

// Looks up the selected item and returns its shape as placed by the selection's path. An item
// without a shape fails like a missing one, and out is written only on success.
bool shapeOfSelection(const selectionS& selection, shapeS& out) {
  proMdlS* owner = ownerOf(selection);
  geomitemS* item = owner ? geomitemIn(*owner, selection.item.type, selection.item.id) : nullptr;
  if (!item || item->shape.kind == shapeS::none) return false;
  frameS placement;
  if (!placementOfPath(selection, placement)) return false;
  out = transformed(item->shape, placement);
  return true;
}

// Builds a feature's items from its tree and puts them in place of the earlier ones. The items are
// collected apart first, so a refused or unplaced result leaves feature.geometry as it was. False
// means refused, or is the answer of placeComponent for type 1000.
bool makeDatumGeometry(proMdlS& model, featureS& feature, ProErrorlist* errors) {
  if (feature.type == 1000) return placeComponent(model, feature, errors);
  std::vector<std::pair<int, geomitemS>> made;
  ProElemId refusedAt = 0;
  madeE outcome = madeE::unplaced;
  if (feature.type == csysType) {
    geomitemS item;
    item.type = PRO_CSYS;
    item.shape.kind = shapeS::csys;
    outcome = csysOf(feature.tree, item.shape.frame, refusedAt);
    made.push_back({PRO_CSYS, item});
  } else if (feature.type == axisType) {
    geomitemS item;
    item.type = PRO_AXIS;
    item.shape.kind = shapeS::axis;
    outcome = axisOf(feature.tree, item.shape.ends, refusedAt);
    made.push_back({PRO_AXIS, item});
  } else if (feature.type == datumPlaneType) {
    geomitemS item;
    item.type = PRO_SURFACE;
    const datumPlaneE plane = datumPlaneOf(feature.tree, item.shape, refusedAt);
    // Carries the datum plane's own result over to the one shared by the other kinds.
    outcome = plane == datumPlaneE::placed    ? madeE::placed
              : plane == datumPlaneE::refused ? madeE::refused
                                              : madeE::unplaced;
    made.push_back({PRO_SURFACE, item});
  } else if (feature.type == pointType) {
    std::vector<std::pair<vec3T, std::u16string>> points;
    outcome = pointsOf(feature.tree, points, refusedAt);
    for (const auto& [at, name] : points) {
      geomitemS item;
      item.type = PRO_POINT;
      item.name = name;
      item.shape.kind = shapeS::point;
      // A point fills both ends alike; the readers here use the first.
      item.shape.ends[0] = item.shape.ends[1] = at;
      made.push_back({PRO_POINT, item});
    }
  }
  if (outcome == madeE::refused) {
    // The list has a fixed size. When it is full, or none was passed, the refusal still shows in
    // the return value.
    if (errors && errors->error_number < static_cast<int>(std::size(errors->errors)))
      errors->errors[errors->error_number++] = {refusedAt, PRO_TK_GENERAL_ERROR};
    return false;
  }
  if (outcome == madeE::unplaced) return true;
  // A redefined feature keeps the ids (and names) of its items of each type, in order.
  std::vector<geomitemS> geometry;
  std::map<int, size_t> reused;
  for (auto& [type, item] : made) {
    // Counts the new items of this type so far, to pair the nth new one with the nth old one. With
    // old points 7 and 8 and three new ones, the first two take 7 and 8 and the third gets the
    // next free id, so references to the earlier points hold.
    size_t& next = reused[type];
    size_t seen = 0;
    for (const geomitemS& old : feature.geometry)
      if (old.type == type && seen++ == next) {
        item.id = old.id;
        // A name from the tree wins over the old one.
        if (item.name.empty()) item.name = old.name;
        break;
      }
    ++next;
    // Zero stands for no id yet.
    if (!item.id) item.id = model.solid.nextId++;
    geometry.push_back(std::move(item));
  }
  // Items of other types, such as dimensions, are carried over behind the new ones. Old coordinate
  // systems, axes and points without a successor disappear, and so do surfaces if the feature is a
  // datum plane.
  for (const geomitemS& old : feature.geometry)
    if (old.type != PRO_CSYS && old.type != PRO_AXIS && old.type != PRO_POINT &&
        !(feature.type == datumPlaneType && old.type == PRO_SURFACE))
      geometry.push_back(old);
  feature.geometry = std::move(geometry);
  return true;
}

}  // namespace proe

using proe::standinC;

// Accepts only addresses that newGeomitemdata gave out. The caller's pointer is set to null, so a
// second call with it returns PRO_TK_BAD_INPUTS.
ProError ProGeomitemdataFree(ProGeomitemdata** p_data) {
  standinC& standin = standinC::get();
  return standin.call("ProGeomitemdataFree", "", [&](std::string&) {
    if (!p_data || !proe::handedData().count(*p_data)) return PRO_TK_BAD_INPUTS;
    // Destroys the whole block, so pointers to its curve, surface or coordinate system parts end
    // here as well.
    proe::handedData().erase(*p_data);
    *p_data = nullptr;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProCsysInit(ProSolid solid, int id, ProCsys* p_csys) {
  return proe::initGeomHandle("ProCsysInit", solid, PRO_CSYS, id, p_csys);
}

namespace {
// The shared body of the two spellings below. The frame is copied into a new block, so later
// changes of the model do not reach it; the caller gives it back with ProGeomitemdataFree.
ProError csysData(const char* function, ProCsys csys, ProGeomitemdata** p_data) {
  return proe::onGeomHandle(function, csys, PRO_CSYS,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!p_data || item.shape.kind != proe::shapeS::csys) return PRO_TK_BAD_INPUTS;
                              ProCsysdata* data = nullptr;
                              *p_data = proe::newGeomitemdata(PRO_CSYS, nullptr, nullptr, &data);
                              const cadauto::frameS& f = item.shape.frame;
                              proe::copy3(f.x, data->x_vector);
                              proe::copy3(f.y, data->y_vector);
                              proe::copy3(f.z, data->z_vector);
                              proe::copy3(f.origin, data->origin);
                              return PRO_TK_NO_ERROR;
                            });
}
}  // namespace

ProError ProCsysDataGet(ProCsys csys, ProGeomitemdata** p_data) {
  return csysData("ProCsysDataGet", csys, p_data);
}
ProError ProCsysdataGet(ProCsys csys, ProGeomitemdata** p_data) {
  return csysData("ProCsysdataGet", csys, p_data);
}

ProError ProCsysToGeomitem(ProSolid solid, ProCsys csys, ProGeomitem* p_item) {
  return proe::geomHandleToItem("ProCsysToGeomitem", solid, csys, PRO_CSYS, p_item);
}
ProError ProGeomitemToCsys(const ProGeomitem* item, ProCsys* p_csys) {
  return proe::itemToGeomHandle("ProGeomitemToCsys", item, PRO_CSYS, p_csys);
}

// Calls action on each coordinate system that the filter lets through. PRO_TK_CONTINUE from the
// filter skips one; another error from it, or a nonzero status from action, ends the visit and is
// returned. A solid without any gives PRO_TK_NO_ERROR.
ProError ProSolidCsysVisit(ProSolid solid, ProCsysVisitAction action, ProCsysFilterAction filter,
                           ProAppData data) {
  standinC& standin = standinC::get();
  return standin.call("ProSolidCsysVisit", standin.model(solid), [&](std::string&) -> ProError {
    proMdlS* model = standin.live(solid);
    if (!model || !action) return PRO_TK_BAD_INPUTS;
    // The items as they are now: an action may change the model.
    std::vector<int> ids;
    for (const proe::featureS& feature : model->solid.features)
      for (const proe::geomitemS& item : feature.geometry)
        if (item.type == PRO_CSYS) ids.push_back(item.id);
    for (const int id : ids) {
      // An earlier action may have removed this item, so the id is looked up again before a handle
      // is made.
      if (!proe::geomitemIn(*model, PRO_CSYS, id)) continue;
      ProCsys csys = proe::geomHandleOf(*model, PRO_CSYS, id);
      const ProError filtered = filter ? filter(csys, data) : PRO_TK_NO_ERROR;
      if (filtered == PRO_TK_CONTINUE) continue;
      if (filtered != PRO_TK_NO_ERROR) return filtered;
      if (const ProError status = action(csys, filtered, data)) return status;
    }
    return PRO_TK_NO_ERROR;
  });
}

ProError ProAxisInit(ProSolid solid, int id, ProAxis* p_axis) {
  return proe::initGeomHandle("ProAxisInit", solid, PRO_AXIS, id, p_axis);
}

// Hands an axis out as a line between its two stored ends. For an axis made normal to a plane or
// from two planes the second end just marks the direction, so the line's length says nothing about
// an extent.
ProError ProAxisDataGet(ProAxis axis, ProGeomitemdata** p_data) {
  return proe::onGeomHandle("ProAxisDataGet", axis, PRO_AXIS,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!p_data || item.shape.kind != proe::shapeS::axis) return PRO_TK_BAD_INPUTS;
                              ProCurvedata* data = nullptr;
                              *p_data = proe::newGeomitemdata(PRO_AXIS, &data, nullptr, nullptr);
                              data->line.type = PRO_ENT_LINE;
                              proe::copy3(item.shape.ends[0], data->line.end1);
                              proe::copy3(item.shape.ends[1], data->line.end2);
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProAxisToGeomitem(ProSolid solid, ProAxis axis, ProGeomitem* p_item) {
  return proe::geomHandleToItem("ProAxisToGeomitem", solid, axis, PRO_AXIS, p_item);
}
ProError ProGeomitemToAxis(const ProGeomitem* item, ProAxis* p_axis) {
  return proe::itemToGeomHandle("ProGeomitemToAxis", item, PRO_AXIS, p_axis);
}

ProError ProPointInit(ProSolid solid, int id, ProPoint* p_point) {
  return proe::initGeomHandle("ProPointInit", solid, PRO_POINT, id, p_point);
}

// Writes straight into the caller's array, so there is no block to free.
ProError ProPointCoordGet(ProPoint point, ProPoint3d xyz) {
  return proe::onGeomHandle("ProPointCoordGet", point, PRO_POINT,
                            [&](proMdlS&, proe::featureS&, proe::geomitemS& item, std::string&) {
                              if (!xyz || item.shape.kind != proe::shapeS::point) return PRO_TK_BAD_INPUTS;
                              proe::copy3(item.shape.ends[0], xyz);
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProPointToGeomitem(ProSolid solid, ProPoint point, ProGeomitem* p_item) {
  return proe::geomHandleToItem("ProPointToGeomitem", solid, point, PRO_POINT, p_item);
}
ProError ProGeomitemToPoint(const ProGeomitem* item, ProPoint* p_point) {
  return proe::itemToGeomHandle("ProGeomitemToPoint", item, PRO_POINT, p_point);
}

// Names the feature that holds an item, using the place geomitemIn finds. An owner that is not
// live is a bad input, while an id the model lacks is PRO_TK_E_NOT_FOUND.
ProError ProGeomitemFeatureGet(const ProGeomitem* item, ProFeature* p_feature) {
  standinC& standin = standinC::get();
  return standin.call("ProGeomitemFeatureGet", standin.item(item), [&](std::string& outputs) {
    proMdlS* model = item ? standin.live(item->owner) : nullptr;
    proe::featureS* feature = nullptr;
    if (!model || !p_feature) return PRO_TK_BAD_INPUTS;
    if (!proe::geomitemIn(*model, item->type, item->id, &feature)) return PRO_TK_E_NOT_FOUND;
    *p_feature = {PRO_FEATURE, feature->id, model};
    outputs = "-> " + std::to_string(feature->id);
    return PRO_TK_NO_ERROR;
  });
}
