// Datum planes (feature type 923) made from their trees, and the section an empty sketch feature
// (type 949) holds in its tree (TOOLKIT.md, "Datum planes and sketch features").
#include <algorithm>
#include <vector>

#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

using cadauto::operator+;
using cadauto::operator*;
using cadauto::vec3T;

// Element ids of the datum-plane and sketch trees.
enum : ProElemId {
  planeConstraints = 410,
  planeConstraint = 411,
  planeReference = 413,
  planeOffsetFromPlane = 414,
  planeCsysAxis = 417,
  planeOffsetFromCsys = 418,
  planeFlip = 3123,
  sketchSetup = 447,
  sketchSection = 458,
};
// The face reaches this far either side of the origin, so it measures 100 by 100.
constexpr double planeHalfExtent = 50;

// The first row below at (anywhere in its subtree) with the id; null for none.
const valueS* valueUnder(const std::vector<rowS>& rows, size_t at, ProElemId id) {
  // Rows lie in tree order with their depth in level, so a subtree ends at the first row no deeper
  // than its head. With levels 0, 1, 2, 3, 1 and at = 1, rows 2 and 3 are searched. The pointer
  // returned points into rows and does not outlive an insertion.
  for (size_t k = at + 1; k < rows.size() && rows[k].level > rows[at].level; ++k)
    if (rows[k].id == id) return &rows[k].value;
  return nullptr;
}
// The first row at level 1 with the id; rows.size() for none.
size_t topRow(const std::vector<rowS>& rows, ProElemId id) {
  // Starts at 1, so row 0 is never a match.
  for (size_t k = 1; k < rows.size(); ++k)
    if (rows[k].level == 1 && rows[k].id == id) return k;
  return rows.size();
}
double numberIn(const valueS* value) {
  // A missing value or one of another type counts as 0, so a plane without an offset passes
  // through its reference.
  if (!value) return 0;
  return value->type == PRO_VALUE_TYPE_DOUBLE ? value->d : value->type == PRO_VALUE_TYPE_INT ? value->i : 0;
}

// The plane's face: its frame (Z the normal), the range of the session's default datum planes.
shapeS planeShape(const vec3T& x, const vec3T& normal, const vec3T& origin) {
  // x must be perpendicular to normal. y is computed as normal cross x, which keeps the frame
  // right-handed: when a flip reverses the normal, x stays and y turns with it.
  shapeS out;
  out.kind = shapeS::surfaceItem;
  out.face.surface.kind = cadauto::surfaceS::plane;
  cadauto::frameS& frame = out.face.surface.frame;
  frame.origin = origin;
  frame.x = x;
  frame.z = normal;
  frame.y = cadauto::cross(normal, x);
  // No negative zeros from a flip.
  for (vec3T* v : {&frame.origin, &frame.x, &frame.y, &frame.z})
    for (double& c : *v) c += 0.0;
  out.face.low = {-planeHalfExtent, -planeHalfExtent};
  out.face.high = {planeHalfExtent, planeHalfExtent};
  out.face.outward = true;
  return out;
}

}  // namespace

// Answers unplaced while the constraint or a usable reference is missing, and refused when the
// reference resolves but cannot carry a plane; refusedAt is set only for refused and names the
// element at fault.
datumPlaneE datumPlaneOf(const std::vector<rowS>& rows, shapeS& out, ProElemId& refusedAt) {
  const size_t constraints = topRow(rows, planeConstraints);
  if (constraints == rows.size()) return datumPlaneE::unplaced;
  const valueS* reference = valueUnder(rows, constraints, planeReference);
  shapeS referenced;
  if (!reference || reference->type != PRO_VALUE_TYPE_SELECTION ||
      !shapeOfSelection(reference->r, referenced))
    return datumPlaneE::unplaced;
  const size_t flipRow = topRow(rows, planeFlip);
  const double sign =
      flipRow < rows.size() && rows[flipRow].value.type == PRO_VALUE_TYPE_INT && rows[flipRow].value.i ? -1
                                                                                                       : 1;
  if (referenced.kind == shapeS::csys) {
    const valueS* axis = valueUnder(rows, constraints, planeCsysAxis);
    if (!axis || axis->type != PRO_VALUE_TYPE_INT || axis->i < 1 || axis->i > 3) {
      refusedAt = planeCsysAxis;
      return datumPlaneE::refused;
    }
    const cadauto::frameS& frame = referenced.frame;
    const vec3T axes[3] = {frame.x, frame.y, frame.z};
    const int along = axis->i - 1;
    const vec3T normal = axes[along];
    const double offset = numberIn(valueUnder(rows, constraints, planeOffsetFromCsys));
    // The next axis in the cycle becomes x: axis 3 gives normal Z and x = X. The offset follows
    // the unflipped axis, so an offset of 10 with a flip still puts the origin at +10 along Z,
    // with the normal facing -Z.
    out = planeShape(axes[(along + 1) % 3], sign * normal, frame.origin + offset * normal);
    return datumPlaneE::placed;
  }
  if (referenced.kind == shapeS::surfaceItem && referenced.face.surface.kind == cadauto::surfaceS::plane) {
    const cadauto::frameS& frame = referenced.face.surface.frame;
    // The normal is asked of the face, not read from its frame, and the offset is measured along
    // it before any flip.
    const vec3T normal = referenced.face.normal({0, 0});
    const double offset = numberIn(valueUnder(rows, constraints, planeOffsetFromPlane));
    out = planeShape(frame.x, sign * normal, frame.origin + offset * normal);
    return datumPlaneE::placed;
  }
  refusedAt = planeReference;
  return datumPlaneE::refused;
}

void makeSketchSection(featureS& feature) {
  if (feature.type != 949) return;
  const size_t setup = topRow(feature.tree, sketchSetup);
  // A setup that already has a section is left alone, so a repeated call adds no second one.
  if (setup == feature.tree.size() || valueUnder(feature.tree, setup, sketchSection)) return;
  standinC& standin = standinC::get();
  auto section = std::make_unique<proMdlS>();
  section->type = PRO_MDL_2DSECTION;
  proMdlS* made = standin.add(std::move(section));
  // The name is built from the id of the model that add returned, so it has to come after add: id
  // 7 gives SECTION_7.
  made->name = u"SECTION_" + wide(std::to_string(made->id));
  rowS row;
  row.level = 2;
  row.id = sketchSection;
  row.value.type = PRO_VALUE_TYPE_POINTER;
  // The row only points to the model, whose ownership went to add.
  row.value.p = made;
  row.value.model = made->name;
  row.value.modelType = made->type;
  // The section element is the setup's first child.
  feature.tree.insert(feature.tree.begin() + static_cast<std::ptrdiff_t>(setup) + 1, row);
}

static std::vector<int>& keptOptions() {
  static std::vector<int> kept;
  return kept;
}

void keepCreationOptions(const ProFeatureCreateOptions* options, int count) {
  // Replaces the earlier options; a null pointer or a count of 0 or less gives an empty range and
  // so clears them.
  keptOptions().assign(options && count > 0 ? options : nullptr,
                       options && count > 0 ? options + count : nullptr);
}

// Returns how many options are kept, not how many were copied: with 3 kept and max 2, two are
// copied and 3 is returned. A null buffer just asks for the count, and a negative max copies
// nothing.
int32_t lastCreationOptions(int32_t* options, int32_t max) {
  const std::vector<int>& kept = keptOptions();
  if (options)
    std::copy_n(kept.begin(), std::min<size_t>(kept.size(), static_cast<size_t>(std::max(max, 0))), options);
  return static_cast<int32_t>(kept.size());
}

}  // namespace proe
