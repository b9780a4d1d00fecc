// Queries of bodies: geometry at a point, projections, ray intersections, outlines and volumes,
// over a part's faces and edges and an assembly's members placed by their components
// (TOOLKIT.md, "Body queries").
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

using cadauto::operator+;
using cadauto::operator-;
using cadauto::operator*;
using cadauto::frameS;
using cadauto::vec3T;

// Feature types that hold no body faces of their own. Components are followed into their members
// and holes are taken off as volumes; the datum types and the coordinate system are passed over.
enum {
  componentType = 1000,
  holeType = 911,
  datumPlaneType = 923,
  datumAxisType = 926,
  datumPointType = 931,
  csysType = 979
};
// Element ids looked up in a hole's tree by boreVolume. Diameter and depth each have two ids, and
// the blind one is read only when the other is absent.
enum {
  holeDiameter = 82,
  blindHoleDiameter = 1347,
  holeDepth = 434,
  blindHoleDepth = 1663,
  holePlacement = 1341,
  holeReference1 = 704,
  holeDistance1 = 706,
  holeReference2 = 707,
  holeDistance2 = 708
};

// A face or an edge of the body, placed into the solid's coordinates, with the path to its model.
struct placedS {
  // The model that owns item, which is a member and not the top solid when path is not empty.
  proMdlS* model = nullptr;
  // Points into the model's own feature list, so a placedS must not outlive a change to that list.
  const geomitemS* item = nullptr;
  shapeS shape;
  std::vector<int> path;
};

// Holes are left out because their bore is never present as faces here; volumeOf subtracts it
// instead. Features that are not active add nothing.
bool isBodyFeature(const featureS& feature) {
  return feature.status == PRO_FEAT_ACTIVE && feature.type != componentType && feature.type != holeType &&
         feature.type != datumPlaneType && feature.type != datumAxisType && feature.type != datumPointType &&
         feature.type != csysType;
}

// Every face and edge of the body, through active components (at most 25 levels deep).
void collect(proMdlS& model, const frameS& placement, std::vector<int>& path, std::vector<placedS>& out) {
  for (const featureS& feature : model.solid.features) {
    if (feature.type == componentType && feature.status == PRO_FEAT_ACTIVE) {
      proMdlS* member = memberOf(feature);
      // The path length is the current depth, so this limit also ends the recursion when an
      // assembly contains itself.
      if (!member || path.size() >= PRO_MAX_ASSEM_LEVEL) continue;
      // The component's placement is wrapped in a csys shape so that transformed can combine it
      // with the outer placement. The result takes the member's coordinates straight to those of
      // the top solid.
      shapeS frame;
      frame.kind = shapeS::csys;
      frame.frame = feature.component.placement;
      const frameS inner = transformed(frame, placement).frame;
      // The id is pushed only for the time of the recursive call, and each placedS copies the
      // path, so siblings do not see each other's ids.
      path.push_back(feature.id);
      collect(*member, inner, path, out);
      path.pop_back();
      continue;
    }
    if (!isBodyFeature(feature)) continue;
    for (const geomitemS& item : feature.geometry)
      if (item.shape.kind == shapeS::surfaceItem || item.shape.kind == shapeS::edgeItem)
        out.push_back({&model, &item, transformed(item.shape, placement), path});
  }
}

std::vector<placedS> bodyOf(proMdlS& model) {
  std::vector<placedS> out;
  std::vector<int> path;
  collect(model, {}, path, out);
  return out;
}

// The nearest point of an edge.
vec3T nearestOnEdge(const cadauto::edgeS& edge, const vec3T& p) {
  if (edge.kind == cadauto::edgeS::line) {
    const double length = cadauto::length(edge.end - edge.start);
    // The distance along the edge is clamped to its length, so a point beyond an end gives that
    // end. For an edge from (0,0,0) to (10,0,0) and p at (12,3,0), t is 12 before the clamp and 10
    // after it.
    const double t =
        std::clamp(cadauto::dot(p - edge.start, cadauto::unit(edge.end - edge.start)), 0.0, length);
    return edge.start + t * cadauto::unit(edge.end - edge.start);
  }
  // Only the upper bound is tested, which relies on parameter returning an angle not below
  // edge.low. An angle past edge.high lies in the gap of the arc, where the nearer end is the
  // answer.
  const double angle = edge.parameter(p);
  if (angle <= edge.high) return edge.point(angle);
  const vec3T a = edge.point(edge.low), b = edge.point(edge.high);
  return cadauto::length(p - a) < cadauto::length(p - b) ? a : b;
}

// Builds the selection of a hit. The point and the shape are both in the top solid's coordinates,
// while the item is named by its id in its own model.
selectionS selectionOfHit(proMdlS& top, const placedS& hit, const vec3T& point, double depth) {
  selectionS made = selectionFor({hit.item->type, hit.item->id, hit.model}, nullptr);
  // A hit on the top model itself needs no component path. For a member, the ids from the top down
  // fill the table and -1 fills the rest: path 5, 12 gives 5, 12, -1 and so on, with table_num 2.
  if (&top != hit.model) {
    made.hasPath = true;
    made.path.owner = &top;
    std::fill(std::begin(made.path.comp_id_table), std::end(made.path.comp_id_table), -1);
    std::copy(hit.path.begin(), hit.path.end(), made.path.comp_id_table);
    made.path.table_num = static_cast<int>(hit.path.size());
    made.pathOwnerName = top.name;
  }
  made.hasPoint = true;
  std::copy(point.begin(), point.end(), made.point);
  // Surface parameters exist only for a face, so an edge hit leaves hasUv as selectionFor set it.
  if (hit.shape.kind == shapeS::surfaceItem) {
    const cadauto::vec2T uv = hit.shape.face.parameters(point);
    made.hasUv = true;
    made.uv[0] = uv[0];
    made.uv[1] = uv[1];
  }
  made.depth = depth;
  return made;
}

// Turns the found selections into handles in a toolkit array. The count is written only after the
// array was made, so on failure *p_count keeps its old value.
ProError handOut(const std::vector<selectionS>& found, ProSelection** p_selections, int* p_count) {
  std::vector<ProSelection> handles;
  for (const selectionS& s : found) handles.push_back(newSelection(s));
  if (const ProError status = arrayOf(handles, p_selections)) return status;
  *p_count = static_cast<int>(handles.size());
  return PRO_TK_NO_ERROR;
}

// The signed depths at which the line of the ray meets the face, nearest to -infinity first.
std::vector<double> lineHits(const cadauto::faceS& face, const vec3T& origin, const vec3T& direction,
                             double tolerance) {
  // A line is searched as two rays, one each way from the origin. Depths from the reversed ray are
  // negated, so a face 5 behind the origin gives -5.
  std::vector<double> out = face.hits(origin, direction, tolerance);
  // A face at the origin can be met by both rays; dropping backward depths within the tolerance
  // keeps it from being counted twice.
  for (double back : face.hits(origin, -1.0 * direction, tolerance))
    if (back > tolerance) out.push_back(-back);
  std::sort(out.begin(), out.end());
  return out;
}

// The extreme angles of a circle of the frame along the model's axes, with the range's ends.
std::vector<double> extremeAngles(const frameS& f, double low, double high) {
  std::vector<double> out{low, high};
  for (int k = 0; k < 3; ++k) {
    const double base = std::atan2(f.y[k], f.x[k]);
    // Whole and half turns are tried because the range need not lie within one turn from zero. The
    // same angle may be added more than once, which does no harm as callers only take minima and
    // maxima. For a circle in the model's xy plane from 0.5 to 2, the ends and pi/2 are kept.
    for (double a : {base, base + std::numbers::pi})
      for (double turn = -4; turn <= 4; ++turn) {
        const double at = a + turn * std::numbers::pi;
        if (at >= low && at <= high) out.push_back(at);
      }
  }
  return out;
}

// Points of a face whose box is the face's.
std::vector<vec3T> extremePoints(const cadauto::faceS& face) {
  std::vector<vec3T> out;
  const cadauto::surfaceS& s = face.surface;
  if (s.kind == cadauto::surfaceS::plane) {
    // Without a loop the face is the rectangle of its parameter bounds, and its four corners are
    // enough.
    if (!face.loop) {
      for (double u : {face.low[0], face.high[0]})
        for (double v : {face.low[1], face.high[1]}) out.push_back(face.point({u, v}));
      return out;
    }
    // The start of each element covers the ends of straight ones, since a closed loop ends each
    // element where the next starts.
    for (const cadauto::loopElementS& e : *face.loop) {
      out.push_back(face.point(e.start));
      if (e.kind == cadauto::loopElementS::line) continue;
      // An arc's extremes along the model's axes, as a circle of the plane about its centre.
      frameS circle = s.frame;
      circle.origin = s.frame.at(e.centre[0], e.centre[1]);
      // A clockwise arc has a negative sweep, so the lower angle may be its end: start 0 and sweep
      // -pi/2 gives the range -pi/2 to 0.
      const double low =
          e.kind == cadauto::loopElementS::circle ? 0 : std::min(e.startAngle, e.startAngle + e.sweep);
      const double high =
          e.kind == cadauto::loopElementS::circle ? 2 * std::numbers::pi : low + std::fabs(e.sweep);
      for (double a : extremeAngles(circle, low, high))
        out.push_back(circle.at(e.radius * std::cos(a), e.radius * std::sin(a)));
    }
    return out;
  }
  // Cylinders and cones are straight along v, so their extremes lie on the circles at the two v
  // bounds.
  for (double a : extremeAngles(s.frame, face.low[0], face.high[0]))
    for (double v : {face.low[1], face.high[1]}) out.push_back(face.point({a, v}));
  return out;
}

// The divergence theorem's share of a face: a third of the integral of p . n over it.
double volumeShare(const cadauto::faceS& face) {
  const cadauto::surfaceS& s = face.surface;
  const frameS& f = s.frame;
  // The formulas below assume a normal along the frame's z or away from the axis; a face whose
  // material lies on the other side, such as the wall of a bore, counts negative.
  const double sign = face.outward ? 1 : -1;
  const double u0 = face.low[0], u1 = face.high[0], v0 = face.low[1], v1 = face.high[1];
  if (s.kind == cadauto::surfaceS::plane) {
    const double area = face.loop ? std::fabs(cadauto::signedArea(*face.loop)) : (u1 - u0) * (v1 - v0);
    // p . n is the same at every point of a plane, so the integral is that constant times the
    // area.
    return sign * cadauto::dot(f.origin, f.z) * area / 3;
  }
  const double ox = cadauto::dot(f.origin, f.x), oy = cadauto::dot(f.origin, f.y),
               oz = cadauto::dot(f.origin, f.z);
  // The integral over u of the frame origin's part along the radial direction, ox cos u + oy sin
  // u. It is zero for a full turn or when the origin lies on the axis through the model's origin.
  const double around = ox * (std::sin(u1) - std::sin(u0)) - oy * (std::cos(u1) - std::cos(u0));
  if (s.kind == cadauto::surfaceS::cylinder)
    return sign * s.radius * (v1 - v0) * (s.radius * (u1 - u0) + around) / 3;
  // A cone's radius is v tan(angle), so v is measured from the apex. Seen from the apex, p lies in
  // the surface and p . n is zero, which leaves only the terms of the apex's own position.
  const double k = std::tan(s.angle);
  return sign * k * (v1 * v1 - v0 * v0) / 2 * (around - k * oz * (u1 - u0)) / 3;
}

// The length of the line through the point along the direction that lies inside the body: the
// spans between the faces it crosses, in pairs.
// The length of the line inside the body between the parameters from and to along direction.
double lengthInside(const std::vector<placedS>& body, const vec3T& point, const vec3T& direction, double from,
                    double to) {
  std::vector<double> depths;
  for (const placedS& part : body)
    if (part.shape.kind == shapeS::surfaceItem)
      for (double d : lineHits(part.shape.face, point, direction, 1e-9)) depths.push_back(d);
  std::sort(depths.begin(), depths.end());
  // A line through an edge shared by two faces meets both at one depth. Merging these keeps the
  // pairing right, since one extra depth would turn the spans inside out.
  depths.erase(
      std::unique(depths.begin(), depths.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }),
      depths.end());
  double inside = 0;
  // Each pair is an entry and an exit, clipped to the range asked for. Depths -10 and 0 with a
  // range of -4 to 0 give 4; a pair outside the range adds 0.
  for (size_t k = 0; k + 1 < depths.size(); k += 2)
    inside += std::max(0.0, std::min(depths[k + 1], to) - std::max(depths[k], from));
  return inside;
}

// The first row with the id wins, and null means there is none. The pointer is into rows and lasts
// only as long as they do.
const valueS* treeValue(const std::vector<rowS>& rows, ProElemId id) {
  for (const rowS& row : rows)
    if (row.id == id) return &row.value;
  return nullptr;
}

// The volume a hole's bore takes from the body: the cylinder of its diameter (a blind hole's own
// element) from the point at its distances from its two references on its placement plane against
// the plane's normal, as deep as its depth (through when it has none), clipped to the body.
double boreVolume(const std::vector<rowS>& tree, const std::vector<placedS>& body) {
  const valueS* diameter = treeValue(tree, holeDiameter);
  if (!diameter) diameter = treeValue(tree, blindHoleDiameter);
  const valueS* depth = treeValue(tree, holeDepth);
  if (!depth) depth = treeValue(tree, blindHoleDepth);
  // A missing depth, or one that is not a double, becomes infinite, and the clipping in
  // lengthInside then limits the bore to the body.
  const double deepest = depth && depth->type == PRO_VALUE_TYPE_DOUBLE ? depth->d : HUGE_VAL;
  shapeS plane, references[2];
  const ProElemId refs[2] = {holeReference1, holeReference2}, distances[2] = {holeDistance1, holeDistance2};
  double d[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const valueS* reference = treeValue(tree, refs[k]);
    const valueS* distance = treeValue(tree, distances[k]);
    // Without both references the hole cannot be located, so it takes nothing from the volume. A
    // missing distance, by contrast, counts as 0.
    if (!reference || reference->type != PRO_VALUE_TYPE_SELECTION ||
        !shapeOfSelection(reference->r, references[k]))
      return 0;
    d[k] = distance && distance->type == PRO_VALUE_TYPE_DOUBLE ? distance->d : 0;
  }
  const valueS* placement = treeValue(tree, holePlacement);
  if (!diameter || diameter->type != PRO_VALUE_TYPE_DOUBLE || !placement ||
      placement->type != PRO_VALUE_TYPE_SELECTION || !shapeOfSelection(placement->r, plane) ||
      plane.kind != shapeS::surfaceItem || plane.face.surface.kind != cadauto::surfaceS::plane)
    return 0;
  const shapeS* both[2] = {&references[0], &references[1]};
  vec3T at;
  if (!pointAtDistances(plane, both, d, at)) return 0;
  const double r = diameter->d / 2;
  // The bore's area times the material length along its axis, measured from depth -deepest up to
  // the placement plane at 0. A diameter of 10 and a depth of 5 in a thicker block takes pi * 25 *
  // 5, about 392.7.
  return std::numbers::pi * r * r * lengthInside(body, at, plane.face.normal({0, 0}), -deepest, 0.0);
}

// Sums the shares of the model's own faces, subtracts its holes and adds its active members.
// Members are measured in their own coordinates, as a rigid placement does not change a volume.
double volumeOf(proMdlS& model, int depth) {
  double volume = 0;
  // Faces of this model alone, unplaced and without members, since each member is handled by its
  // own recursive call. The holes are clipped against this same set.
  const std::vector<placedS> own = [&] {
    std::vector<placedS> out;
    for (const featureS& feature : model.solid.features)
      if (isBodyFeature(feature))
        for (const geomitemS& item : feature.geometry)
          if (item.shape.kind == shapeS::surfaceItem) out.push_back({&model, &item, item.shape, {}});
    return out;
  }();
  for (const placedS& face : own) volume += volumeShare(face.shape.face);
  for (const featureS& feature : model.solid.features) {
    if (feature.status != PRO_FEAT_ACTIVE) continue;
    if (feature.type == holeType) volume -= boreVolume(feature.tree, own);
    // The depth limit matches the one in collect, so the volume and the faces cover the same
    // levels.
    if (feature.type == componentType && depth < PRO_MAX_ASSEM_LEVEL)
      if (proMdlS* member = memberOf(feature)) volume += volumeOf(*member, depth + 1);
  }
  return volume;
}

// Common entry of the queries: it resolves the handle to a live part or assembly before the body
// runs, so the bodies check only their own arguments. Any other handle gives PRO_TK_BAD_INPUTS.
ProError onSolid(const char* function, ProSolid solid,
                 const std::function<ProError(proMdlS&, std::string&)>& body) {
  standinC& standin = standinC::get();
  return standin.call(function, standin.model(solid), [&](std::string& outputs) -> ProError {
    proMdlS* model = standin.live(solid);
    if (!model || (model->type != PRO_MDL_PART && model->type != PRO_MDL_ASSEMBLY)) return PRO_TK_BAD_INPUTS;
    return body(*model, outputs);
  });
}

vec3T of(const double* p) { return {p[0], p[1], p[2]}; }

// Takes each face's extreme points into the frame by and keeps the smallest and largest
// coordinates. The box is written only when at least one point was found.
ProError outline(proMdlS& model, const frameS& by, ProPoint3d box[2], std::string& outputs) {
  constexpr double huge = std::numeric_limits<double>::infinity();
  vec3T low{huge, huge, huge}, high{-huge, -huge, -huge};
  for (const placedS& part : bodyOf(model)) {
    if (part.shape.kind != shapeS::surfaceItem) continue;
    for (const vec3T& p : extremePoints(part.shape.face)) {
      const vec3T q = by.at(p[0], p[1], p[2]);
      for (int k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], q[k]);
        high[k] = std::max(high[k], q[k]);
      }
    }
  }
  // With no faces the limits keep their starting infinities, low above high, so this tells an
  // empty body from a flat one, where they are equal.
  if (low[0] > high[0]) return PRO_TK_E_NOT_FOUND;
  for (int k = 0; k < 3; ++k) {
    box[0][k] = low[k];
    box[1][k] = high[k];
  }
  outputs = "-> (" + std::to_string(low[0]) + " " + std::to_string(low[1]) + " " + std::to_string(low[2]) +
            ") (" + std::to_string(high[0]) + " " + std::to_string(high[1]) + " " + std::to_string(high[2]) +
            ")";
  return PRO_TK_NO_ERROR;
}

}  // namespace

// Lets code outside this unnamed namespace apply the same test of what belongs to the body.
bool bodyFeature(const featureS& feature) { return isBodyFeature(feature); }

}  // namespace proe

using cadauto::operator+;
using cadauto::operator-;
using cadauto::operator*;

ProError ProGeometryAtPointFind(ProPart solid, const ProPoint3d point, ProSelection** p_selections,
                                int* p_count) {
  return proe::onSolid("ProGeometryAtPointFind", solid,
                       [&](proMdlS& model, std::string& outputs) -> ProError {
                         if (!point || !p_selections || !p_count) return PRO_TK_BAD_INPUTS;
                         const cadauto::vec3T p = proe::of(point);
                         const std::vector<proe::placedS> body = proe::bodyOf(model);
                         std::vector<proe::selectionS> found;
                         // Edges are searched first and faces only when no edge holds the point,
                         // so a point on an edge yields its edges and not the faces that meet
                         // there.
                         for (const bool edges : {true, false}) {
                           for (const proe::placedS& part : body) {
                             if (edges && part.shape.kind == proe::shapeS::edgeItem &&
                                 cadauto::length(proe::nearestOnEdge(part.shape.edge, p) - p) <= 1e-6)
                               found.push_back(proe::selectionOfHit(model, part, p, 0));
                             if (!edges && part.shape.kind == proe::shapeS::surfaceItem) {
                               const cadauto::faceS& face = part.shape.face;
                               const cadauto::vec2T uv = face.parameters(p);
                               // Two tests are needed: holds checks that the parameters lie within
                               // the face's bounds, and the distance checks that the point is on
                               // the surface and not just above it.
                               if (face.holds(uv, 1e-6) && cadauto::length(face.point(uv) - p) <= 1e-6)
                                 found.push_back(proe::selectionOfHit(model, part, p, 0));
                             }
                           }
                           if (!found.empty()) break;
                         }
                         outputs = "-> " + std::to_string(found.size());
                         return proe::handOut(found, p_selections, p_count);
                       });
}

ProError ProSolidProjectPoint(ProSolid solid, const ProPoint3d point, double tolerance, ProSurface* p_surface,
                              ProPoint3d projected) {
  return proe::onSolid("ProSolidProjectPoint", solid, [&](proMdlS& model, std::string& outputs) -> ProError {
    // The negated comparison also refuses a NaN tolerance, which a plain tolerance < 0 would let
    // through.
    if (!point || !p_surface || !(tolerance >= 0)) return PRO_TK_BAD_INPUTS;
    const cadauto::vec3T p = proe::of(point);
    const proe::placedS* nearest = nullptr;
    cadauto::vec3T at{};
    // Starting from the tolerance makes it the greatest distance accepted. With tolerance 5 and
    // faces at 3, 4 and 2, best goes 5, 3, 3, 2; at equal distances the later face wins.
    double best = tolerance;
    // Kept in a variable because nearest points into it until the end of the call.
    const std::vector<proe::placedS> body = proe::bodyOf(model);
    for (const proe::placedS& part : body) {
      if (part.shape.kind != proe::shapeS::surfaceItem) continue;
      const cadauto::vec2T uv = part.shape.face.parameters(p);
      if (!part.shape.face.holds(uv, 1e-9)) continue;
      const cadauto::vec3T q = part.shape.face.point(uv);
      if (cadauto::length(q - p) <= best) {
        best = cadauto::length(q - p);
        nearest = &part;
        at = q;
      }
    }
    if (!nearest) return PRO_TK_E_NOT_FOUND;
    *p_surface = proe::geomHandleOf(*nearest->model, PRO_SURFACE, nearest->item->id);
    // The point is optional and is given in the top solid's coordinates, even when the surface
    // handle belongs to a member.
    if (projected) std::copy(at.begin(), at.end(), projected);
    outputs = "-> " + std::to_string(nearest->item->id);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProSolidRayIntersectionCompute(ProSolid solid, double aperture_radius, const ProRay* ray,
                                        ProSelection** p_selections, int* p_count) {
  return proe::onSolid(
      "ProSolidRayIntersectionCompute", solid, [&](proMdlS& model, std::string& outputs) -> ProError {
        if (!ray || !p_selections || !p_count || !(aperture_radius >= 0)) return PRO_TK_BAD_INPUTS;
        // The direction is made unit length so that depths are distances in the model's units,
        // whatever the length of dir_vector.
        const cadauto::vec3T origin = proe::of(ray->start_point),
                             direction = cadauto::unit(proe::of(ray->dir_vector));
        if (cadauto::length(direction) == 0) return PRO_TK_BAD_INPUTS;
        std::vector<std::pair<double, proe::selectionS>> hits;
        for (const proe::placedS& part : proe::bodyOf(model)) {
          if (part.shape.kind != proe::shapeS::surfaceItem) continue;
          // Depths cover the whole line, so faces behind the start point are returned too, with
          // negative depths. A face crossed twice gives two selections.
          for (double depth : proe::lineHits(part.shape.face, origin, direction, aperture_radius))
            hits.push_back({depth, proe::selectionOfHit(model, part, origin + depth * direction, depth)});
        }
        if (hits.empty()) return PRO_TK_E_NOT_FOUND;
        // Compares depths only, as the selections themselves have no order to use; the stable sort
        // leaves hits at equal depth in the order of the body.
        std::stable_sort(hits.begin(), hits.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<proe::selectionS> found;
        for (const auto& hit : hits) found.push_back(hit.second);
        outputs = "-> " + std::to_string(found.size());
        return proe::handOut(found, p_selections, p_count);
      });
}

ProError ProSolidOutlineCompute(ProSolid solid, const ProMatrix matrix, const int* excludes, int n_excludes,
                                ProPoint3d outline[2]) {
  (void)excludes;
  (void)n_excludes;
  return proe::onSolid("ProSolidOutlineCompute", solid,
                       [&](proMdlS& model, std::string& outputs) -> ProError {
                         if (!matrix || !outline) return PRO_TK_BAD_INPUTS;
                         // Rows 0 to 2 are the axes and row 3 the origin, as ProMatrixInit writes
                         // them; the fourth column is not read.
                         cadauto::frameS by;
                         by.x = {matrix[0][0], matrix[0][1], matrix[0][2]};
                         by.y = {matrix[1][0], matrix[1][1], matrix[1][2]};
                         by.z = {matrix[2][0], matrix[2][1], matrix[2][2]};
                         by.origin = {matrix[3][0], matrix[3][1], matrix[3][2]};
                         return proe::outline(model, by, outline, outputs);
                       });
}

ProError ProSolidOutlineGet(ProSolid solid, ProPoint3d outline[2]) {
  return proe::onSolid("ProSolidOutlineGet", solid, [&](proMdlS& model, std::string& outputs) -> ProError {
    if (!outline) return PRO_TK_BAD_INPUTS;
    // Uses the default frame where ProSolidOutlineCompute builds one from the caller's matrix.
    return proe::outline(model, {}, outline, outputs);
  });
}

ProError ProSolidMassPropertyGet(ProSolid solid, const char16_t* csys_name, ProMassProperty* p_property) {
  (void)csys_name;
  return proe::onSolid("ProSolidMassPropertyGet", solid,
                       [&](proMdlS& model, std::string& outputs) -> ProError {
                         if (!p_property) return PRO_TK_BAD_INPUTS;
                         // Starts at depth 0, the top of the assembly; volumeOf counts the levels
                         // from there.
                         p_property->volume = proe::volumeOf(model, 0);
                         outputs = "-> " + std::to_string(p_property->volume);
                         return PRO_TK_NO_ERROR;
                       });
}

namespace proe {

// Returns copies of the faces, members included, first placed in the model's coordinates and then
// taken through by, so they do not depend on the model afterwards.
std::vector<cadauto::faceS> bodyFaces(proMdlS& model, const cadauto::frameS& by) {
  std::vector<cadauto::faceS> faces;
  for (const placedS& part : bodyOf(model))
    if (part.shape.kind == shapeS::surfaceItem) faces.push_back(transformed(part.shape, by).face);
  return faces;
}

}  // namespace proe
