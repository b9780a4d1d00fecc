// Assemblies: components placed at a matrix or by constraints, the constraints' handles, component
// paths and their transformations, and components in model files (TOOLKIT.md, "Assemblies").
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "cad/proe/proeStandin.h"

// What a ProAsmcompconstraint handle points to. It holds its constraint by value, so a handle
// shares nothing with the component it was read from.
struct proAsmcompconstraintS {
  proe::constraintS content;
};

namespace proe {

namespace {

using cadauto::operator+;
using cadauto::operator-;
using cadauto::operator*;
using cadauto::frameS;
using cadauto::vec3T;

// The feature type that marks a feature as a component; componentIn, the file reader and the file
// writer all go by it.
constexpr int componentType = 1000;
// Element ids in a component's feature tree. placeComponent picks out rows by these numbers, and a
// failed solve is reported under componentConstraints.
enum {
  componentConstraints = 605,
  componentConstraint = 606,
  constraintType = 607,
  compReference = 608,
  asmReference = 609,
  componentPosition = 611
};
// Below this a length or a cross product counts as zero. The checks of directions in solve allow a
// looser 1e-7, since turns add rounding.
constexpr double tolerance = 1e-9;

// The live constraint handles, owned here.
std::map<proAsmcompconstraintS*, std::unique_ptr<proAsmcompconstraintS>>& constraintHandles() {
  static std::map<proAsmcompconstraintS*, std::unique_ptr<proAsmcompconstraintS>> live;
  return live;
}
// The handle is looked up before it is dereferenced, so a null or already freed one gives null.
// The pointer is good until the handle is erased from the map.
constraintS* constraintOf(ProAsmcompconstraint handle) {
  return handle && constraintHandles().count(handle) ? &handle->content : nullptr;
}
ProAsmcompconstraint newConstraint(const constraintS& content) {
  auto made = std::make_unique<proAsmcompconstraintS>(proAsmcompconstraintS{content});
  // Taken before the move below, which leaves made empty. The raw pointer serves both as the key
  // and as the caller's handle.
  ProAsmcompconstraint handle = made.get();
  constraintHandles()[handle] = std::move(made);
  return handle;
}

// Frames as placements: a then b, and the inverse of a rigid one.
frameS then(const frameS& a, const frameS& b) {
  // The axes of a are directions, so they go through b's axes alone; only the origin goes through
  // b.at, which adds b's own origin. The order matters: a is the inner placement, b the outer one.
  frameS out;
  out.x = a.x[0] * b.x + a.x[1] * b.y + a.x[2] * b.z;
  out.y = a.y[0] * b.x + a.y[1] * b.y + a.y[2] * b.z;
  out.z = a.z[0] * b.x + a.z[1] * b.y + a.z[2] * b.z;
  out.origin = b.at(a.origin[0], a.origin[1], a.origin[2]);
  return out;
}
// The axes must be orthonormal: the turn is undone by transposing them, not by a general
// inversion. For x = (0,1,0), y = (-1,0,0), z = (0,0,1) and origin (5,0,0), the inverse has x =
// (0,-1,0) and origin (0,5,0), which takes (5,0,0) back to zero.
frameS inverse(const frameS& f) {
  frameS out;
  out.x = {f.x[0], f.y[0], f.z[0]};
  out.y = {f.x[1], f.y[1], f.z[1]};
  out.z = {f.x[2], f.y[2], f.z[2]};
  out.origin =
      -1.0 * vec3T{cadauto::dot(f.origin, f.x), cadauto::dot(f.origin, f.y), cadauto::dot(f.origin, f.z)};
  return out;
}
// Rows 0 to 2 are the axes and row 3 is the origin; the fourth column is not read. The axes are
// taken as given, neither scaled nor checked.
frameS frameOfMatrix(const ProMatrix m) {
  frameS f;
  f.x = {m[0][0], m[0][1], m[0][2]};
  f.y = {m[1][0], m[1][1], m[1][2]};
  f.z = {m[2][0], m[2][1], m[2][2]};
  f.origin = {m[3][0], m[3][1], m[3][2]};
  return f;
}
void matrixOfFrame(const frameS& f, ProMatrix m) {
  const vec3T* rows[4] = {&f.x, &f.y, &f.z, &f.origin};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] = (*rows[r])[c];
    // The fourth column is 0, 0, 0, 1 from top to bottom, which completes the matrix for row
    // vectors.
    m[r][3] = r == 3 ? 1 : 0;
  }
}

// Both id and type must match, so the id of another kind of feature in the assembly is not taken
// for a component.
featureS* componentIn(proMdlS& model, int id) {
  for (featureS& feature : model.solid.features)
    if (feature.id == id && feature.type == componentType) return &feature;
  return nullptr;
}

// The placement from the model the ids lead to into the top; false when an id is no component.
bool placementOf(proMdlS* top, const int* ids, int count, frameS& out, proMdlS** bottom) {
  // Reset first and filled only after the whole walk succeeds, so a failure leaves the default
  // frame here and bottom untouched.
  out = {};
  if (!top || count < 0 || count > PRO_MAX_ASSEM_LEVEL) return false;
  std::vector<frameS> placements;
  proMdlS* model = top;
  for (int k = 0; k < count; ++k) {
    // Each id is looked up in the model reached so far, not in the top, because ids are only
    // meaningful within their own assembly.
    featureS* component = componentIn(*model, ids[k]);
    proMdlS* member = component ? memberOf(*component) : nullptr;
    if (!member) return false;
    placements.push_back(component->component.placement);
    model = member;
  }
  // Collected from the top down but applied from the bottom up. For ids {3, 7}, the placement of 7
  // within the member of 3 applies first, then that of 3 within the top. With no ids the result is
  // the default frame and bottom is the top itself.
  for (auto at = placements.rbegin(); at != placements.rend(); ++at) out = then(out, *at);
  if (bottom) *bottom = model;
  return true;
}

// The shape of a component's own reference, in the member's coordinates.
bool memberShape(const selectionS& reference, shapeS& out) {
  // The item is read straight from its owning model and the selection's path is ignored, since
  // solve needs the shape before the member is placed.
  proMdlS* owner = ownerOf(reference);
  const geomitemS* item = owner ? geomitemIn(*owner, reference.item.type, reference.item.id) : nullptr;
  if (!item || item->shape.kind == shapeS::none) return false;
  out = item->shape;
  return true;
}

// A reference that was never given does not count as unresolved. A constraint with no references
// therefore passes here, and it is left to solve to refuse it if its type needs them.
bool resolves(const constraintS& constraint) {
  shapeS shape;
  if (constraint.hasAsmReference && !shapeOfSelection(constraint.asmReference, shape)) return false;
  if (constraint.hasCompReference && !memberShape(constraint.compReference, shape)) return false;
  return true;
}

bool isPlane(const shapeS& s) {
  return s.kind == shapeS::surfaceItem && s.face.surface.kind == cadauto::surfaceS::plane;
}

// x turned about the unit axis by the angle.
vec3T turnedAbout(const vec3T& x, const vec3T& axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  // Rodrigues' rotation formula, which needs a unit axis. Turning (1,0,0) about (0,0,1) by a right
  // angle leaves c = 0 and s = 1, so the cross product alone remains and gives (0,1,0).
  return c * x + s * cadauto::cross(axis, x) + (cadauto::dot(axis, x) * (1 - c)) * axis;
}
// The origin turns as well, about the assembly's origin, so the member may swing away from where
// it was. The moves at the end of solve bring it back to the required position.
void turnPlacement(frameS& p, const vec3T& axis, double angle) {
  for (vec3T* v : {&p.x, &p.y, &p.z, &p.origin}) *v = turnedAbout(*v, axis, angle);
}

// One constraint as a direction to match (member direction onto assembly direction) and a
// position to meet: a plane (point and normal, the offset along it) or a line (point, direction).
struct goalS {
  // The member's direction is in member coordinates and the target's in assembly coordinates;
  // solve takes the first through the placement before it compares them.
  vec3T from{}, to{};  // directions
  bool plane = false;
  // memberPoint is in member coordinates, point and direction in assembly coordinates. The
  // direction is the plane's normal or the line's direction, and it must have unit length for the
  // projections in solve.
  vec3T memberPoint{}, point{}, direction{};
  double offset = 0;
};

bool goalOf(const constraintS& c, goalS& goal) {
  shapeS member, target;
  // Both references are needed, as there is nothing to match with only one.
  if (!c.hasAsmReference || !c.hasCompReference || !shapeOfSelection(c.asmReference, target) ||
      !memberShape(c.compReference, member))
    return false;
  const bool mate = c.type == PRO_ASM_MATE || c.type == PRO_ASM_MATE_OFF;
  const bool align = c.type == PRO_ASM_ALIGN || c.type == PRO_ASM_ALIGN_OFF;
  if ((mate || align) && isPlane(member) && isPlane(target)) {
    goal.plane = true;
    goal.from = member.face.normal({0, 0});
    goal.direction = target.face.normal({0, 0});
    // Mated planes face each other and aligned ones face the same way. With a target normal of
    // (0,0,1), a mate turns the member's normal to (0,0,-1).
    goal.to = mate ? -1.0 * goal.direction : goal.direction;
    goal.memberPoint = member.face.surface.frame.origin;
    goal.point = target.face.surface.frame.origin;
    // Measured along the target's normal for mates too, although the member's normal then points
    // the other way. With a target normal of (0,0,1) and offset 5, the member's plane lies 5 above
    // the target's.
    goal.offset = c.offset;
    return true;
  }
  if (align && member.kind == shapeS::axis && target.kind == shapeS::axis) {
    // Axes carry a sense, from the first end to the second. The ends' order therefore decides
    // which way round the member lies, and antiparallel axes are turned half round.
    goal.from = cadauto::unit(member.ends[1] - member.ends[0]);
    goal.to = goal.direction = cadauto::unit(target.ends[1] - target.ends[0]);
    goal.memberPoint = member.ends[0];
    goal.point = target.ends[0];
    return true;
  }
  // Other types, and mates or aligns between other kinds of shape, have no goal here, which makes
  // the whole solve fail.
  return false;
}

// The placement that meets the constraints, from the current one: csys and default placements
// fix it whole; plane mates and aligns and axis aligns turn it (each about the directions fixed
// before it) and then move it until every position holds.
bool solve(const std::vector<constraintS>& constraints, frameS& placement) {
  // The work is done on a copy, so that a failed solve leaves the caller's placement as it was.
  frameS p = placement;
  std::vector<goalS> goals;
  // Set once a constraint fixes turn and position together. From then on the remaining goals may
  // only confirm the placement, not change it.
  bool whole = false;
  for (const constraintS& c : constraints) {
    if (c.type == PRO_ASM_DEF_PLACEMENT) {
      p = {};
      whole = true;
      continue;
    }
    if (c.type == PRO_ASM_CSYS) {
      shapeS member, target;
      if (!c.hasAsmReference || !c.hasCompReference || !shapeOfSelection(c.asmReference, target) ||
          !memberShape(c.compReference, member) || member.kind != shapeS::csys || target.kind != shapeS::csys)
        return false;
      // Takes a member point into its csys's own coordinates and from there out through the target
      // csys, so that the two coincide. If several constraints fix the placement whole, the last
      // one stands.
      p = then(inverse(member.frame), target.frame);
      whole = true;
      continue;
    }
    goalS goal;
    if (!goalOf(c, goal)) return false;
    // Goals are kept until all constraints have been read, so a csys or default placement applies
    // before them wherever it stands in the list.
    goals.push_back(goal);
  }
  // Directions already matched, in assembly coordinates and no two of them parallel. Two of them
  // leave no turn free.
  std::vector<vec3T> fixed;
  for (const goalS& g : goals) {
    // The member's direction as it lies under the turns made so far. The origin is left out,
    // because a direction does not move.
    const vec3T v = cadauto::unit(g.from[0] * p.x + g.from[1] * p.y + g.from[2] * p.z),
                w = cadauto::unit(g.to);
    if (whole || fixed.size() >= 2) {
      // No freedom is left, so the direction must already agree. A further constraint that asks
      // for a different turn makes the solve fail.
      if (cadauto::length(v - w) > 1e-7) return false;
      continue;
    }
    if (fixed.empty()) {
      const vec3T axis = cadauto::cross(v, w);
      // atan2 of sine and cosine stays accurate near 0 and near a half turn, where acos of the dot
      // product would lose digits. For v = (1,0,0) and w = (0,1,0) the axis is (0,0,1) and the
      // angle a right angle.
      const double angle = std::atan2(cadauto::length(axis), cadauto::dot(v, w));
      if (cadauto::length(axis) > tolerance)
        turnPlacement(p, cadauto::unit(axis), angle);
      else if (cadauto::dot(v, w) < 0) {
        // Opposite directions have no cross product to turn about, so an axis at right angles to v
        // is chosen. The 0.9 test avoids a helper nearly parallel to v: for v = (1,0,0) it takes
        // (0,1,0), giving the axis (0,0,1) and a half turn onto (-1,0,0).
        const vec3T any = std::fabs(v[0]) < 0.9 ? vec3T{1, 0, 0} : vec3T{0, 1, 0};
        turnPlacement(p, cadauto::unit(cadauto::cross(v, any)), angle);
      }
    } else {
      // The second direction may only be reached by a turn about the first, since a turn about
      // another axis would undo the first match.
      const vec3T& f = fixed.front();
      // A turn about f cannot change the part of v along f. If that part differs from w's, the two
      // constraints contradict each other.
      if (std::fabs(cadauto::dot(v, f) - cadauto::dot(w, f)) > 1e-7) return false;
      // What is left at right angles to f; the angle between these two parts is the turn needed.
      // When v is parallel to f they vanish, and there is nothing to turn.
      const vec3T a = v - cadauto::dot(v, f) * f, b = w - cadauto::dot(w, f) * f;
      if (cadauto::length(a) > tolerance && cadauto::length(b) > tolerance)
        turnPlacement(p, f, std::atan2(cadauto::dot(f, cadauto::cross(a, b)), cadauto::dot(a, b)));
    }
    // A direction parallel to a fixed one, in either sense, is not counted, since it takes away no
    // further freedom. Without this, two parallel mates would use up both places and a third
    // constraint could no longer turn the member.
    if (std::none_of(fixed.begin(), fixed.end(),
                     [&](const vec3T& d) { return cadauto::length(cadauto::cross(d, w)) <= tolerance; }))
      fixed.push_back(w);
  }
  // Move until every position holds (alternating projections, which meet for consistent goals).
  for (int pass = 0; pass < 200; ++pass) {
    // The largest shift that a goal asked for in this pass, measured as each goal is reached. A
    // pass that finds nothing to correct is what proves that all goals hold together.
    double worst = 0;
    for (const goalS& g : goals) {
      const vec3T at = p.at(g.memberPoint[0], g.memberPoint[1], g.memberPoint[2]);
      vec3T shift{0, 0, 0};
      if (g.plane) {
        // The gap between the wanted and the present height over the target plane. At height 2
        // with offset 5 the member moves 3 along the normal; movement within the plane stays free.
        shift = (g.offset - cadauto::dot(at - g.point, g.direction)) * g.direction;
      } else {
        const vec3T apart = at - g.point;
        // Only the distance from the line is removed, and sliding along it stays free. For the z
        // axis through the origin, a point at (3,4,7) is shifted by (-3,-4,0).
        shift = -1.0 * (apart - cadauto::dot(apart, g.direction) * g.direction);
      }
      worst = std::max(worst, cadauto::length(shift));
      // Applied at once, so the next goal sees the moved member. For planes at right angles the
      // first pass makes the moves and the second finds no shift left and accepts.
      if (!whole) p.origin = p.origin + shift;
    }
    if (worst <= tolerance) {
      // Turns by right angles leave rounding in the axes; they are kept exact.
      for (vec3T* axis : {&p.x, &p.y, &p.z})
        for (double& d : *axis)
          for (const double exact : {-1.0, 0.0, 1.0})
            if (std::fabs(d - exact) < 1e-12) d = exact;
      placement = p;
      return true;
    }
    // A placement fixed whole is not moved, so further passes would find the same gap.
    if (whole) return false;
  }
  // Contradictory goals end here, such as two parallel planes that ask for different heights: each
  // undoes the other's shift in every pass.
  return false;
}

// The component a record names, and its assembly.
featureS* componentOf(const ProAsmcomp* record, proMdlS*& assembly) {
  // The assembly is set even when null is returned for a missing component, so callers must test
  // the returned feature.
  assembly = record ? standinC::get().live(record->owner) : nullptr;
  if (!assembly || record->type != PRO_FEATURE) return nullptr;
  return componentIn(*assembly, record->id);
}

// Common frame of the calls on a component. The record is resolved inside the logged call, so one
// that names no component is logged as well, and the body runs only with a live assembly and a
// feature of the component type.
ProError onComponent(const char* function, const ProAsmcomp* record,
                     const std::function<ProError(proMdlS&, featureS&, std::string&)>& body) {
  standinC& standin = standinC::get();
  return standin.call(function, standin.item(record), [&](std::string& outputs) -> ProError {
    proMdlS* assembly = nullptr;
    featureS* component = componentOf(record, assembly);
    return component ? body(*assembly, *component, outputs) : PRO_TK_BAD_INPUTS;
  });
}

// The same for constraint handles. The body gets the content held in the handle map, so what it
// changes is seen by later calls on the same handle.
ProError onConstraint(const char* function, ProAsmcompconstraint handle,
                      const std::function<ProError(constraintS&)>& body) {
  return standinC::get().call(function, "", [&](std::string&) {
    constraintS* constraint = constraintOf(handle);
    return constraint ? body(*constraint) : PRO_TK_BAD_INPUTS;
  });
}

std::string matrixText(const frameS& f) {
  std::string out = "[";
  for (const vec3T* v : {&f.x, &f.y, &f.z, &f.origin})
    for (double d : *v) out += (out.size() > 1 ? " " : "") + std::to_string(d);
  return out + "]";
}

}  // namespace

// Only a pointer row directly below the root names the member, and the first one decides. Null
// means that there is no such row or that its model is not live.
proMdlS* memberOf(const featureS& component) {
  for (const rowS& row : component.tree)
    if (row.level == 1 && row.id == PRO_E_COMPONENT_MODEL && row.value.type == PRO_VALUE_TYPE_POINTER)
      return standinC::get().live(static_cast<ProMdl>(pointerOf(row.value)));
  return nullptr;
}

// A selection without a path, or with an empty one, lies in its owner's own coordinates and
// succeeds with the default frame.
bool placementOfPath(const selectionS& selection, frameS& out) {
  out = {};
  if (!selection.hasPath || selection.path.table_num == 0) return true;
  proMdlS* bottom = nullptr;
  if (!placementOf(pathOwnerOf(selection), selection.path.comp_id_table, selection.path.table_num, out,
                   &bottom))
    return false;
  // The path must end at the model that owns the selected item. On a mismatch out already holds
  // the path's placement, so callers must go by the result.
  return bottom == ownerOf(selection);
}

namespace {

// The shift the next component placed at its tree's position matrix takes (offsetNextPlacement),
// none when not pending. Placements by solved constraints leave it pending: a build places members
// by position before those by mates, and the shift is for the check that follows a placement by
// mates.
struct placementOffsetS {
  bool pending = false;
  int row = 0, column = 0;
  double delta = 0;
};
placementOffsetS& placementOffset() {
  static placementOffsetS offset;
  return offset;
}

void applyPlacementOffset(frameS& placement) {
  placementOffsetS& offset = placementOffset();
  if (!offset.pending) return;
  // Cleared before use, so that one request shifts exactly one placement.
  offset.pending = false;
  vec3T* rows[4] = {&placement.x, &placement.y, &placement.z, &placement.origin};
  (*rows[offset.row])[offset.column] += offset.delta;
}

}  // namespace

// Drops a shift that has been asked for but not yet taken, so that it cannot reach a later,
// unrelated placement.
void resetPlacementOffset() { placementOffset() = {}; }
void offsetNextPlacement(int32_t row, int32_t column, double delta) {
  // Only the twelve numbers that a frame holds can be shifted. An index outside them is ignored
  // and leaves an earlier request pending.
  if (row < 0 || row > 3 || column < 0 || column > 2) return;
  // A second request before the next placement replaces the first; they do not add up. For
  // example, (3, 2, 0.5) raises the next matrix-placed component by 0.5 in z.
  placementOffset() = {true, row, column, delta};
}

// Sets the feature's placement from its element tree. The result is false only when the
// constraints resolve but cannot be met; a component without constraints, or with lost references,
// keeps the placement it has and counts as placed.
bool placeComponent(proMdlS& model, featureS& feature, ProErrorlist* errors) {
  (void)model;
  std::vector<constraintS> constraints;
  const std::vector<rowS>& rows = feature.tree;
  // A tree with its position matrix (element 611) keeps its constraint sets as given, unsolved,
  // and lies at the matrix.
  for (const rowS& row : rows)
    if (row.level == 1 && row.id == componentPosition && row.value.type == PRO_VALUE_TYPE_MATRIX) {
      feature.component.placement = frameOfMatrix(row.value.m);
      // Constraints from an earlier definition would otherwise stay behind, and a later
      // ProAsmcompRegenerate would move the component off its matrix.
      feature.component.constraints.clear();
      applyPlacementOffset(feature.component.placement);
      return true;
    }
  for (size_t k = 0; k < rows.size(); ++k) {
    if (rows[k].id != componentConstraint) continue;
    constraintS c;
    // The constraint's elements are the rows that follow it at a deeper level, and the first row
    // at its own level or above ends them. With levels 2, 3, 3, 2 the first constraint takes the
    // two middle rows and the last row may start another.
    for (size_t j = k + 1; j < rows.size() && rows[j].level > rows[k].level; ++j) {
      const valueS& value = rows[j].value;
      if (rows[j].id == constraintType && value.type == PRO_VALUE_TYPE_INT) c.type = value.i;
      if (rows[j].id == compReference && value.type == PRO_VALUE_TYPE_SELECTION) {
        c.hasCompReference = true;
        c.compReference = value.r;
      }
      if (rows[j].id == asmReference && value.type == PRO_VALUE_TYPE_SELECTION) {
        c.hasAsmReference = true;
        c.asmReference = value.r;
      }
    }
    constraints.push_back(c);
  }
  // Stored before solving, so the component keeps its new constraints even when they cannot be
  // met.
  feature.component.constraints = constraints;
  frameS placement = feature.component.placement;
  // An unresolved reference is not an error here: the component stays where it is, and
  // ProAsmcompIsFrozen reports it as frozen.
  if (constraints.empty() || !std::all_of(constraints.begin(), constraints.end(), resolves)) return true;
  if (!solve(constraints, placement)) {
    // The error list has a fixed size. When it is full the entry is dropped, but the call still
    // returns false.
    if (errors && errors->error_number < static_cast<int>(std::size(errors->errors)))
      errors->errors[errors->error_number++] = {componentConstraints, PRO_TK_GENERAL_ERROR};
    return false;
  }
  feature.component.placement = placement;
  return true;
}

// Loads the models named by the assembly's components that are not yet in the session. Rows with
// an empty name are passed over, since there is nothing to look up.
void retrieveMembers(proMdlS& assembly) {
  for (const featureS& feature : assembly.solid.features) {
    if (feature.type != componentType) continue;
    for (const rowS& row : feature.tree)
      if (row.level == 1 && row.id == PRO_E_COMPONENT_MODEL && row.value.type == PRO_VALUE_TYPE_POINTER &&
          !row.value.model.empty() && !standinC::get().find(row.value.model, row.value.modelType)) {
        ProMdl member = nullptr;
        // A member that cannot be read leaves its component without a model.
        (void)ProMdlRetrieve(row.value.model.c_str(), row.value.modelType, &member);
      }
  }
}

// Reads back what writeComponent writes, in the same fixed order: PLACEMENT, then any number of
// CONSTRAINT elements. The feature is filled while reading, so after a failure it may be partly
// changed, and constraints are added to those it already holds.
bool readComponent(IMetaTreeApi& store, metaTreePtrT node, featureS& feature,
                   const std::function<bool(metaTreePtrT, selectionS&)>& selection, std::string& error) {
  const auto fail = [&](const std::string& what) {
    // The first message is kept, so a more exact one set further down, such as by the selection
    // reader, is not overwritten.
    if (error.empty()) error = "COMPONENT: " + what;
    return false;
  };
  const auto numbers = [&](metaTreePtrT at, size_t count, std::vector<double>& out) {
    return numbersOf(store, at, count, out);
  };
  if (feature.type != componentType) return fail("only a component (type 1000) has one");
  metaTreePtrT field = firstOf(store, node);
  std::vector<double> n;
  if (keyOf(store, field) != "PLACEMENT" || !numbers(field, 12, n)) return fail("PLACEMENT holds 12 numbers");
  frameS& p = feature.component.placement;
  // In the order of the matrix rows: the three axes, then the origin.
  p.x = {n[0], n[1], n[2]};
  p.y = {n[3], n[4], n[5]};
  p.z = {n[6], n[7], n[8]};
  p.origin = {n[9], n[10], n[11]};
  for (field = nextOf(store, field); field && keyOf(store, field) == "CONSTRAINT";
       field = nextOf(store, field)) {
    constraintS c;
    metaTreePtrT part = firstOf(store, field);
    // The type must be a whole number, so 1.5 is refused rather than cut to 1 by the cast below.
    // NaN fails too, as it does not equal its own floor.
    if (keyOf(store, part) != "TYPE" || !numbers(part, 1, n) || n[0] != std::floor(n[0]))
      return fail("CONSTRAINT: TYPE holds the type");
    c.type = static_cast<int>(n[0]);
    part = nextOf(store, part);
    if (keyOf(store, part) != "OFFSET" || !numbers(part, 1, n))
      return fail("CONSTRAINT: OFFSET holds a number");
    c.offset = n[0];
    part = nextOf(store, part);
    // Either reference may be missing, but their order is fixed. If COMPREF comes first, the
    // ASMREF step is skipped, COMPREF is read, and the ASMREF after it is refused below as
    // unknown.
    for (const char* key : {"ASMREF", "COMPREF"}) {
      if (keyOf(store, part) != key) continue;
      const bool asmSide = std::string(key) == "ASMREF";
      const metaTreePtrT reference = firstOf(store, part);
      const metaTreePtrT side = reference ? nextOf(store, reference) : nullptr;
      int32_t nodeClass = -1;
      double number = 0;
      // The element must hold exactly a SELECTION followed by one integer node for the side. A
      // real number or a third child is refused.
      if (keyOf(store, reference) != "SELECTION" ||
          !selection(reference, asmSide ? c.asmReference : c.compReference) || !side ||
          store.getNodeClass(side, &nodeClass) != 0 || nodeClass != metaNodeInteger ||
          store.getNumber(side, &number) != 0 || nextOf(store, side))
        return fail(std::string("CONSTRAINT: ") + key + " holds a SELECTION and a side");
      (asmSide ? c.hasAsmReference : c.hasCompReference) = true;
      (asmSide ? c.asmSide : c.compSide) = static_cast<int>(number);
      part = nextOf(store, part);
    }
    if (part) return fail("CONSTRAINT: unknown element " + keyOf(store, part));
    feature.component.constraints.push_back(std::move(c));
  }
  // The loop stops at the first element that is not a CONSTRAINT; whatever is left there makes the
  // read fail.
  return !field || fail("unknown element " + keyOf(store, field));
}

bool writeComponent(IMetaTreeApi& store, metaTreePtrT element, const featureS& feature,
                    const std::function<void(metaTreePtrT, const selectionS&)>& selection) {
  // Other features have no such element, and writing nothing for them counts as success.
  if (feature.type != componentType) return true;
  // Shared by the two helpers below. Once a step fails it stays false, no further nodes are made,
  // and the functions can run through to the end without a check after each step.
  bool good = true;
  const auto child = [&](metaTreePtrT parent, const char* key) {
    metaTreePtrT made = nullptr;
    good = good && parent && store.createChild(parent, key, -1, &made) == 0;
    return good ? made : nullptr;
  };
  const auto add = [&](metaTreePtrT parent, double value, bool whole) {
    metaTreePtrT made = nullptr;
    // The side and the type go out as integer nodes, and readComponent insists on that for the
    // side. The parent is tested first, so a child that could not be made is not appended to.
    good =
        good && parent &&
        (whole ? store.newIntNode(static_cast<int>(value), &made) : store.newDoubleNode(value, &made)) == 0 &&
        store.appendChild(made, parent) == 0;
  };
  metaTreePtrT component = child(element, "COMPONENT");
  metaTreePtrT placement = child(component, "PLACEMENT");
  const frameS& p = feature.component.placement;
  for (const vec3T* v : {&p.x, &p.y, &p.z, &p.origin})
    for (double d : *v) add(placement, d, false);
  for (const constraintS& c : feature.component.constraints) {
    metaTreePtrT made = child(component, "CONSTRAINT");
    add(child(made, "TYPE"), c.type, true);
    add(child(made, "OFFSET"), c.offset, false);
    if (c.hasAsmReference) {
      metaTreePtrT reference = child(made, "ASMREF");
      // The selection goes in before the side, because the reader takes the first child as the
      // SELECTION and the next as the side.
      if (reference) selection(reference, c.asmReference);
      add(reference, c.asmSide, true);
    }
    if (c.hasCompReference) {
      metaTreePtrT reference = child(made, "COMPREF");
      if (reference) selection(reference, c.compReference);
      add(reference, c.compSide, true);
    }
  }
  return good;
}

}  // namespace proe

using proe::standinC;

ProError ProAsmcompAssemble(ProAssembly assembly, ProSolid member, const ProMatrix placement,
                            ProAsmcomp* p_component) {
  standinC& standin = standinC::get();
  return standin.call("ProAsmcompAssemble", standin.model(assembly) + ", " + standin.model(member),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* top = standin.live(assembly);
                        proMdlS* model = standin.live(member);
                        // An assembly cannot be placed as a component of itself, since walking its
                        // members would then never reach an end.
                        if (!top || top->type != PRO_MDL_ASSEMBLY || !model || !placement || !p_component ||
                            (model->type != PRO_MDL_PART && model->type != PRO_MDL_ASSEMBLY) || model == top)
                          return PRO_TK_BAD_INPUTS;
                        proe::featureS feature;
                        // Ids come from the assembly's counter, which only moves on here, so each
                        // new component gets a number not yet handed out by it.
                        feature.id = top->solid.nextId++;
                        feature.type = proe::componentType;
                        feature.name = model->name;
                        // The smallest tree that memberOf and the other readers can use: a root,
                        // the feature type and the member's pointer, the last two at level 1.
                        proe::rowS root, type, pointer;
                        root.id = PRO_E_FEATURE_TREE;
                        type = {1, PRO_E_FEATURE_TYPE, {}};
                        type.value.type = PRO_VALUE_TYPE_INT;
                        type.value.i = proe::componentType;
                        pointer = {1, PRO_E_COMPONENT_MODEL, {}};
                        pointer.value.type = PRO_VALUE_TYPE_POINTER;
                        pointer.value.p = model;
                        // Name and type are kept beside the pointer, so retrieveMembers can find
                        // the member again and ProAsmcompMdlNameGet can answer when it is not
                        // live.
                        pointer.value.model = model->name;
                        pointer.value.modelType = model->type;
                        feature.tree = {root, type, pointer};
                        // The component starts with a position but no constraints, so it stays at
                        // this matrix until it is moved or constrained.
                        feature.component.placement = proe::frameOfMatrix(placement);
                        *p_component = {PRO_FEATURE, feature.id, top};
                        outputs = "-> " + std::to_string(feature.id);
                        // The feature is moved from here, so the record and the output text must
                        // have taken its id before this.
                        top->solid.features.push_back(std::move(feature));
                        proe::geometryChanged(top->solid);
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProAsmcompMdlGet(const ProAsmcomp* component, ProMdl* p_model) {
  return proe::onComponent("ProAsmcompMdlGet", component,
                           [&](proMdlS&, proe::featureS& feature, std::string&) {
                             proMdlS* member = proe::memberOf(feature);
                             if (!p_model) return PRO_TK_BAD_INPUTS;
                             // The component exists but its model is not live;
                             // ProAsmcompMdlNameGet may still give the name.
                             if (!member) return PRO_TK_E_NOT_FOUND;
                             *p_model = member;
                             return PRO_TK_NO_ERROR;
                           });
}

ProError ProAsmcompMdlNameGet(const ProAsmcomp* component, ProMdlType* p_type, ProName name) {
  return proe::onComponent(
      "ProAsmcompMdlNameGet", component,
      [&](proMdlS&, proe::featureS& feature, std::string& outputs) -> ProError {
        if (!p_type || !name) return PRO_TK_BAD_INPUTS;
        for (const proe::rowS& row : feature.tree)
          if (row.level == 1 && row.id == PRO_E_COMPONENT_MODEL && row.value.type == PRO_VALUE_TYPE_POINTER) {
            const proMdlS* member = proe::memberOf(feature);
            // The live model's name and type win over those stored in the tree, so a rename shows
            // at once. The stored ones serve only when the member is not live.
            const std::u16string& named = member ? member->name : row.value.model;
            if (named.empty()) break;
            *p_type = member ? member->type : row.value.modelType;
            outputs = "-> " + standinC::get().text(named);
            // The size passed is that of ProName, the least room the caller's buffer must have.
            return proe::copyOut(named, name, std::size(ProName{}));
          }
        return PRO_TK_E_NOT_FOUND;
      });
}

ProError ProAsmcompPositionGet(const ProAsmcomp* component, ProMatrix placement) {
  return proe::onComponent("ProAsmcompPositionGet", component,
                           [&](proMdlS&, proe::featureS& feature, std::string& outputs) {
                             if (!placement) return PRO_TK_BAD_INPUTS;
                             proe::matrixOfFrame(feature.component.placement, placement);
                             outputs = "-> " + proe::matrixText(feature.component.placement);
                             return PRO_TK_NO_ERROR;
                           });
}

// Moves the component without looking at its constraints, which stay stored. A later
// ProAsmcompRegenerate solves them from this position and may move it again.
ProError ProAsmcompPositionSet(const ProAsmcomppath* path, const ProAsmcomp* component,
                               const ProMatrix placement) {
  (void)path;
  return proe::onComponent("ProAsmcompPositionSet", component,
                           [&](proMdlS&, proe::featureS& feature, std::string&) {
                             if (!placement) return PRO_TK_BAD_INPUTS;
                             feature.component.placement = proe::frameOfMatrix(placement);
                             return PRO_TK_NO_ERROR;
                           });
}

ProError ProAsmcompRegenerate(const ProAsmcomp* component, ProBoolean update_soft) {
  (void)update_soft;
  return proe::onComponent(
      "ProAsmcompRegenerate", component, [&](proMdlS&, proe::featureS& feature, std::string&) {
        // Solving starts from the present placement, so freedom that the constraints leave open
        // keeps its current value. On failure the placement is unchanged, and with no constraints
        // the solve succeeds at once.
        const std::vector<proe::constraintS>& all = feature.component.constraints;
        if (!std::all_of(all.begin(), all.end(), proe::resolves)) return PRO_TK_GENERAL_ERROR;
        return proe::solve(all, feature.component.placement) ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
      });
}

ProError ProAsmcompIsFrozen(const ProAsmcomp* component, ProBoolean* p_frozen) {
  return proe::onComponent(
      "ProAsmcompIsFrozen", component, [&](proMdlS&, proe::featureS& feature, std::string& outputs) {
        if (!p_frozen) return PRO_TK_BAD_INPUTS;
        // Frozen means that some given reference can no longer be found. With no constraints
        // all_of is true, so such a component is not frozen. Constraints that resolve but
        // contradict each other do not count either.
        const std::vector<proe::constraintS>& all = feature.component.constraints;
        *p_frozen = std::all_of(all.begin(), all.end(), proe::resolves) ? PRO_B_FALSE : PRO_B_TRUE;
        outputs = "-> " + std::to_string(*p_frozen);
        return PRO_TK_NO_ERROR;
      });
}

// The handles are new copies owned by the caller, to be released with
// ProAsmcompconstraintArrayFree. Changing them has no effect on the component until they go back
// through ProAsmcompConstraintsSet.
ProError ProAsmcompConstraintsGet(const ProAsmcomp* component, ProAsmcompconstraint** p_constraints) {
  return proe::onComponent("ProAsmcompConstraintsGet", component,
                           [&](proMdlS&, proe::featureS& feature, std::string& outputs) -> ProError {
                             if (!p_constraints) return PRO_TK_BAD_INPUTS;
                             if (feature.component.constraints.empty()) return PRO_TK_E_NOT_FOUND;
                             std::vector<ProAsmcompconstraint> handles;
                             for (const proe::constraintS& c : feature.component.constraints)
                               handles.push_back(proe::newConstraint(c));
                             outputs = "-> " + std::to_string(handles.size());
                             return proe::arrayOf(handles, p_constraints);
                           });
}

ProError ProAsmcompConstraintsSet(const ProAsmcomppath* path, const ProAsmcomp* component,
                                  ProAsmcompconstraint* constraints) {
  (void)path;
  return proe::onComponent("ProAsmcompConstraintsSet", component,
                           [&](proMdlS&, proe::featureS& feature, std::string&) -> ProError {
                             if (!constraints) return PRO_TK_BAD_INPUTS;
                             // Collected apart from the component, so one bad handle in the array
                             // leaves its old constraints complete.
                             std::vector<proe::constraintS> copies;
                             const int count = proe::arraySize(constraints);
                             for (int k = 0; k < count; ++k) {
                               const proe::constraintS* c = proe::constraintOf(constraints[k]);
                               if (!c) return PRO_TK_BAD_INPUTS;
                               copies.push_back(*c);
                             }
                             // The new list replaces the old one but is not solved here;
                             // ProAsmcompRegenerate moves the component. The handles remain the
                             // caller's to free.
                             feature.component.constraints = std::move(copies);
                             return PRO_TK_NO_ERROR;
                           });
}

ProError ProAsmcompConstrRemove(const ProAsmcomp* component, int index) {
  return proe::onComponent("ProAsmcompConstrRemove", component,
                           [&](proMdlS&, proe::featureS& feature, std::string&) {
                             std::vector<proe::constraintS>& all = feature.component.constraints;
                             // An index of -1 removes all constraints and succeeds even when there
                             // are none.
                             if (index == -1) {
                               all.clear();
                               return PRO_TK_NO_ERROR;
                             }
                             if (index < 0 || static_cast<size_t>(index) >= all.size())
                               return PRO_TK_BAD_INPUTS;
                             // Later constraints move down by one: after removing 0 from three,
                             // the former 1 and 2 are 0 and 1. The placement stays as it was.
                             all.erase(all.begin() + index);
                             return PRO_TK_NO_ERROR;
                           });
}

// The new constraint lives in the handle map until ProAsmcompconstraintFree or
// ProAsmcompconstraintArrayFree erases it.
ProError ProAsmcompconstraintAlloc(ProAsmcompconstraint* p_constraint) {
  return standinC::get().call("ProAsmcompconstraintAlloc", "", [&](std::string&) {
    if (!p_constraint) return PRO_TK_BAD_INPUTS;
    *p_constraint = proe::newConstraint({});
    return PRO_TK_NO_ERROR;
  });
}

ProError ProAsmcompconstraintFree(ProAsmcompconstraint constraint) {
  return standinC::get().call("ProAsmcompconstraintFree", "", [&](std::string&) {
    // erase returns how many entries it removed, so a null handle or one freed before gives
    // PRO_TK_BAD_INPUTS.
    return proe::constraintHandles().erase(constraint) ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
  });
}

ProError ProAsmcompconstraintArrayFree(ProAsmcompconstraint* constraints) {
  return standinC::get().call("ProAsmcompconstraintArrayFree", "", [&](std::string&) -> ProError {
    if (!constraints) return PRO_TK_BAD_INPUTS;
    const int count = proe::arraySize(constraints);
    if (count < 0) return PRO_TK_BAD_INPUTS;
    // Handles already freed on their own are passed over without an error. The array itself goes
    // last, as its elements are still read here.
    for (int k = 0; k < count; ++k) proe::constraintHandles().erase(constraints[k]);
    return proe::arrayFree(constraints);
  });
}

ProError ProAsmcompconstraintTypeGet(ProAsmcompconstraint constraint, ProAsmcompConstrType* p_type) {
  return proe::onConstraint("ProAsmcompconstraintTypeGet", constraint, [&](proe::constraintS& c) {
    if (!p_type) return PRO_TK_BAD_INPUTS;
    *p_type = c.type;
    return PRO_TK_NO_ERROR;
  });
}
ProError ProAsmcompconstraintTypeSet(ProAsmcompconstraint constraint, ProAsmcompConstrType type) {
  return proe::onConstraint("ProAsmcompconstraintTypeSet", constraint, [&](proe::constraintS& c) {
    // Any type is accepted at this point; one that goalOf does not know shows only later, when
    // solving fails.
    c.type = type;
    return PRO_TK_NO_ERROR;
  });
}
ProError ProAsmcompconstraintOffsetGet(ProAsmcompconstraint constraint, double* p_offset) {
  return proe::onConstraint("ProAsmcompconstraintOffsetGet", constraint, [&](proe::constraintS& c) {
    if (!p_offset) return PRO_TK_BAD_INPUTS;
    *p_offset = c.offset;
    return PRO_TK_NO_ERROR;
  });
}
ProError ProAsmcompconstraintOffsetSet(ProAsmcompconstraint constraint, double offset) {
  return proe::onConstraint("ProAsmcompconstraintOffsetSet", constraint, [&](proe::constraintS& c) {
    // A NaN offset would give a NaN shift, which std::max in solve passes over, so the pass could
    // be accepted with a broken origin.
    if (!std::isfinite(offset)) return PRO_TK_BAD_INPUTS;
    c.offset = offset;
    return PRO_TK_NO_ERROR;
  });
}

namespace {
// Shared by the assembly and component sides; the flag picks the reference, its presence mark and
// its side together. The caller gets a new selection, not the stored one, and may pass null for
// the side.
ProError referenceGet(const char* function, ProAsmcompconstraint constraint, bool assembly,
                      ProSelection* p_reference, ProDatumside* p_side) {
  return proe::onConstraint(function, constraint, [&](proe::constraintS& c) {
    if (!p_reference) return PRO_TK_BAD_INPUTS;
    if (!(assembly ? c.hasAsmReference : c.hasCompReference)) return PRO_TK_E_NOT_FOUND;
    *p_reference = proe::newSelection(assembly ? c.asmReference : c.compReference);
    if (p_side) *p_side = assembly ? c.asmSide : c.compSide;
    return PRO_TK_NO_ERROR;
  });
}
// The selection is copied into the constraint, so the caller's handle is not kept. Reference,
// presence mark and side change together, and only after both inputs have passed.
ProError referenceSet(const char* function, ProAsmcompconstraint constraint, bool assembly,
                      ProSelection reference, ProDatumside side) {
  return proe::onConstraint(function, constraint, [&](proe::constraintS& c) {
    const proe::selectionS* selected = proe::selectionOf(reference);
    if (!selected || side < -1 || side > 1) return PRO_TK_BAD_INPUTS;
    (assembly ? c.asmReference : c.compReference) = *selected;
    (assembly ? c.hasAsmReference : c.hasCompReference) = true;
    (assembly ? c.asmSide : c.compSide) = side;
    return PRO_TK_NO_ERROR;
  });
}
}  // namespace

ProError ProAsmcompconstraintAsmreferenceGet(ProAsmcompconstraint constraint, ProSelection* p_reference,
                                             ProDatumside* p_side) {
  return referenceGet("ProAsmcompconstraintAsmreferenceGet", constraint, true, p_reference, p_side);
}
ProError ProAsmcompconstraintAsmreferenceSet(ProAsmcompconstraint constraint, ProSelection reference,
                                             ProDatumside side) {
  return referenceSet("ProAsmcompconstraintAsmreferenceSet", constraint, true, reference, side);
}
ProError ProAsmcompconstraintCompreferenceGet(ProAsmcompconstraint constraint, ProSelection* p_reference,
                                              ProDatumside* p_side) {
  return referenceGet("ProAsmcompconstraintCompreferenceGet", constraint, false, p_reference, p_side);
}
ProError ProAsmcompconstraintCompreferenceSet(ProAsmcompconstraint constraint, ProSelection reference,
                                              ProDatumside side) {
  return referenceSet("ProAsmcompconstraintCompreferenceSet", constraint, false, reference, side);
}

// The ids are stored without a check that they name components; that shows only when the path is
// walked by placementOf. A count of 0 stands for the top model itself and needs no ids.
ProError ProAsmcomppathInit(ProSolid top, const int* ids, int count, ProAsmcomppath* p_path) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProAsmcomppathInit", standin.model(top) + ", " + std::to_string(count), [&](std::string&) {
        if (!standin.live(top) || !p_path || count < 0 || count > PRO_MAX_ASSEM_LEVEL || (count > 0 && !ids))
          return PRO_TK_BAD_INPUTS;
        *p_path = {};
        p_path->owner = top;
        // Unused places hold -1, so ids {3, 7} give 3, 7, -1 and so on. table_num remains what
        // tells the length.
        std::fill(std::begin(p_path->comp_id_table), std::end(p_path->comp_id_table), -1);
        std::copy(ids, ids + count, p_path->comp_id_table);
        p_path->table_num = count;
        return PRO_TK_NO_ERROR;
      });
}

// Walks the path from the live top, so it fails if any id on the way is no component or its member
// is not live.
ProError ProAsmcomppathMdlGet(const ProAsmcomppath* path, ProMdl* p_model) {
  standinC& standin = standinC::get();
  return standin.call("ProAsmcomppathMdlGet", path ? standin.model(path->owner) : "NULL", [&](std::string&) {
    cadauto::frameS placement;
    proMdlS* bottom = nullptr;
    if (!path || !p_model ||
        !proe::placementOf(standin.live(path->owner), path->comp_id_table, path->table_num, placement,
                           &bottom))
      return PRO_TK_BAD_INPUTS;
    *p_model = bottom;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProAsmcomppathTrfGet(const ProAsmcomppath* path, ProBoolean bottom_up, ProMatrix matrix) {
  standinC& standin = standinC::get();
  return standin.call("ProAsmcomppathTrfGet", path ? standin.model(path->owner) : "NULL",
                      [&](std::string& outputs) {
                        cadauto::frameS placement;
                        if (!path || !matrix ||
                            !proe::placementOf(standin.live(path->owner), path->comp_id_table,
                                               path->table_num, placement, nullptr))
                          return PRO_TK_BAD_INPUTS;
                        // The walk gives the transformation from the bottom member to the top, and
                        // the other direction is its inverse. For one unturned component at
                        // (5,0,0), bottom_up gives the origin (5,0,0) and otherwise (-5,0,0).
                        if (!bottom_up) placement = proe::inverse(placement);
                        proe::matrixOfFrame(placement, matrix);
                        outputs = "-> " + proe::matrixText(placement);
                        return PRO_TK_NO_ERROR;
                      });
}
