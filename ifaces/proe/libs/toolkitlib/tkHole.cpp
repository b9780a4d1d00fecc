// Hole features placed linearly on a placement plane and two reference planes (tkHole.h): the
// element tables of the straight, blind and sketched holes, the sketched hole's section, the
// reference coordinate system and its planes, the choice of the sketched form, and the components
// a drilling's rays hit.
#include "proe/tkHole.h"

#if QUIL_WILDFIRE_VERSION >= 4

#include <cmath>
#include <set>
#include <vector>

#include "proe/tkCsys.h"
#include "proe/tkElemtreeRows.h"
#include "proe/tkFeatures.h"
#include "proe/tkPlanes.h"

namespace {

using vec2 = vectorC2d<double>;

// What a hole allocates before its feature is made; whatever a failing call leaves allocated is
// released on the way out, unlogged.
struct holeResourcesS {
  // Every handle starts as null, and null means there is nothing to release. Whoever frees one
  // early must set it back to null, or the destructor frees it a second time.
  ProSelection modelAsSelection = nullptr;
  ProSelection surfaceAsSelection = nullptr;
  ProSelection reference1AsSelection = nullptr;
  ProSelection reference2AsSelection = nullptr;
  ProElement featureTree = nullptr;
  // Covers the early returns of the hole functions. The tree goes before the selections, the same
  // order releaseHole follows, since the tree's rows were built from those selections.
  ~holeResourcesS() {
    if (featureTree) ProElementFree(&featureTree);
    for (ProSelection* selection :
         {&modelAsSelection, &surfaceAsSelection, &reference1AsSelection, &reference2AsSelection})
      if (*selection) ProSelectionFree(selection);
  }
};

// Steps 1 and 2 of every hole: the model's and the three planes' selections. false at the first
// failing call.
bool selectHoleReferences(ProMdl model, ProGeomitem* surfaceAsGeomitem, ProGeomitem* reference1,
                          ProGeomitem* reference2, holeResourcesS& made) {
  // The && chain stops at the first failing call. Selections made up to then are already stored in
  // made, so the caller just returns and the destructor releases them.
  ProModelitem modelAsModelitem{};
  return tkCheckedCall("(ProMdlToModelitem(model, &modelAsModelitem))",
                       [&] { return ProMdlToModelitem(model, &modelAsModelitem); }) == PRO_TK_NO_ERROR &&
         tkCheckedCall("(ProSelectionAlloc(0, &modelAsModelitem, &modelAsSelection))",
                       [&] {
                         return ProSelectionAlloc(nullptr, &modelAsModelitem, &made.modelAsSelection);
                       }) == PRO_TK_NO_ERROR &&
         tkCheckedCall("(ProSelectionAlloc(0, surfaceAsGeomitem, &surfaceAsSelection))",
                       [&] {
                         return ProSelectionAlloc(nullptr, surfaceAsGeomitem, &made.surfaceAsSelection);
                       }) == PRO_TK_NO_ERROR &&
         tkCheckedCall("(ProSelectionAlloc(0, reference1, &reference1AsSelection))",
                       [&] { return ProSelectionAlloc(nullptr, reference1, &made.reference1AsSelection); }) ==
             PRO_TK_NO_ERROR &&
         tkCheckedCall("(ProSelectionAlloc(0, reference2, &reference2AsSelection))", [&] {
           return ProSelectionAlloc(nullptr, reference2, &made.reference2AsSelection);
         }) == PRO_TK_NO_ERROR;
}

// The placement rows every hole ends its table with: on the plane, at 0 from both references.
void appendPlacement(std::vector<ProUtilElemtreeRow>& rows, const holeResourcesS& made) {
  using namespace tkrows;
  // The first argument is the level in the tree: the level 2 rows belong to the level 1 row 1340
  // above them. The order therefore matters, and this block has to be appended as a whole after
  // the rows of the hole's own shape.
  rows.push_back(none(1, 1340));
  rows.push_back(selection(2, 1341, made.surfaceAsSelection));
  rows.push_back(integer(2, 696, 1));
  rows.push_back(selection(2, 704, made.reference1AsSelection));
  rows.push_back(real(2, 706, 0.0));
  rows.push_back(selection(2, 707, made.reference2AsSelection));
  rows.push_back(real(2, 708, 0.0));
}

// Steps 3 and 4: the tree from the rows and the feature of the creation option. false at the
// first failing call.
bool createHole(const std::vector<ProUtilElemtreeRow>& tree, ProFeatureCreateOptions option,
                holeResourcesS& made, ProFeature* feature) {
  // The tree handle goes straight into made, so it is released even when the creation below fails.
  // It also has to outlive this function, because addHoleSection changes the same tree and
  // redefines the feature with it.
  if (tkCheckedCall("(ProUtilElemtreeCreate(tree, (sizeof(tree)/(sizeof(tree[0]))), 0, &featureTree))", [&] {
        return ProUtilElemtreeCreate(tree.data(), static_cast<int>(tree.size()), nullptr, &made.featureTree);
      }) != PRO_TK_NO_ERROR)
    return false;
  // ProFeatureCreate takes an array of options with its length, hence the array of one element and
  // the 1 in the call.
  const ProFeatureCreateOptions creationOptions[] = {option};
  ProErrorlist featureErrors{};
  return tkCheckedCall(
             "(ProFeatureCreate(modelAsSelection, featureTree, creationOptions, "
             "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), feature, &featureErrors))",
             [&] {
               return ProFeatureCreate(made.modelAsSelection, made.featureTree, creationOptions, 1, feature,
                                       &featureErrors);
             }) == PRO_TK_NO_ERROR;
}

// Step 6: the tree, then the four selections, each release logged and checked.
bool releaseHole(holeResourcesS& made) {
  // Pairs each selection with the text logged for its release, so that the loop below can log four
  // separate calls.
  struct stepS {
    const char* text;
    ProSelection* selection;
  };
  // Called only after a successful createHole, so the tree is there. Each handle is set to null
  // once its release succeeds, which keeps the destructor of made from freeing it again; after a
  // failure the remaining handles are left to that destructor.
  if (tkCheckedCall("(ProElementFree(&featureTree))", [&] { return ProElementFree(&made.featureTree); }) !=
      PRO_TK_NO_ERROR)
    return false;
  made.featureTree = nullptr;
  const stepS steps[] = {{"(ProSelectionFree(&modelAsSelection))", &made.modelAsSelection},
                         {"(ProSelectionFree(&surfaceAsSelection))", &made.surfaceAsSelection},
                         {"(ProSelectionFree(&reference1AsSelection))", &made.reference1AsSelection},
                         {"(ProSelectionFree(&reference2AsSelection))", &made.reference2AsSelection}};
  for (const stepS& step : steps) {
    if (tkCheckedCall(step.text, [&] { return ProSelectionFree(step.selection); }) != PRO_TK_NO_ERROR)
      return false;
    *step.selection = nullptr;
  }
  // The callers turn a false from here into -1 although the feature has already been made, so -1
  // from a hole function does not prove that the model is unchanged.
  return true;
}

// A value counts as not 0 when it does not compare equal to 0.0 (so a NaN does).
bool notZero(double value) { return !(value == 0.0); }

// The section of a sketched hole added to the feature's HLE_COM element and the feature redefined
// with it. false at the first failing call.
bool addHoleSection(const vec2& c1, const vec2& c2, const std::vector<std::pair<vec2, vec2>>& lines,
                    holeResourcesS& made, ProFeature* feature) {
  // From here on the checked calls are tested as plain conditions: PRO_TK_NO_ERROR is 0, so any
  // other status counts as true and ends the function with false.
  ProSection section = nullptr;
  if (tkCheckedCall("(ProSection2DAlloc(&section))", [&] { return ProSection2DAlloc(&section); }))
    return false;
  ProValue value = nullptr;
  if (tkCheckedCall("(ProValueAlloc(&value))", [&] { return ProValueAlloc(&value); })) return false;
  ProValueData value_data{};
  // The value carries the section as a pointer, not its contents. That is why it can be filled
  // here, before the section has any entity.
  value_data.type = PRO_VALUE_TYPE_POINTER;
  value_data.v.p = section;
  if (tkCheckedCall("(ProValueDataSet(value, &value_data))",
                    [&] { return ProValueDataSet(value, &value_data); }))
    return false;
  // The axis of the hole, through c1 and c2; the profile lines added below are turned about it.
  Pro2dClinedef cline{PRO_2D_CENTER_LINE, {c1.x, c1.y}, {c2.x, c2.y}};
  int id = 0;
  if (tkCheckedCall("(ProSectionEntityAdd(section, (Pro2dEntdef*)&cline, &id))", [&] {
        return ProSectionEntityAdd(section, reinterpret_cast<Pro2dEntdef*>(&cline), &id);
      }))
    return false;
  // Needs the id of the centre line just added, so it has to come before the loop, which
  // overwrites id with that of each profile line.
  if (tkCheckedCall("(ProSectionEntityConstructionSet(section, id, PRO_B_FALSE))",
                    [&] { return ProSectionEntityConstructionSet(section, id, PRO_B_FALSE); }))
    return false;
  for (const auto& [start, end] : lines) {
    // ProSectionEntityAdd takes the general entity type and tells the kinds apart by the leading
    // type field, so PRO_2D_LINE has to match the struct that is cast.
    Pro2dLinedef line{PRO_2D_LINE, {start.x, start.y}, {end.x, end.y}};
    if (tkCheckedCall("(ProSectionEntityAdd(section, (Pro2dEntdef*)&line, &id))", [&] {
          return ProSectionEntityAdd(section, reinterpret_cast<Pro2dEntdef*>(&line), &id);
        }))
      return false;
  }
  // Two separate lists, one for the dimensioning and one for the regeneration. The guard below
  // holds their addresses, not their values, so it sees what the later calls put into them.
  ProWSecerror sectionErrors1 = nullptr, sectionErrors2 = nullptr;
  struct errorsS {
    ProWSecerror* lists[2];
    ~errorsS() {
      for (ProWSecerror* list : lists)
        if (*list) ProSecerrorFree(list);
    }
  } errors{{&sectionErrors1, &sectionErrors2}};
  // The order is fixed: the lists must exist before they are filled, the epsilon must be set
  // before the section is worked on, and the automatic dimensions must be there before the section
  // can be regenerated. The || chain stops at the first failing call, so a section that cannot be
  // dimensioned is never regenerated.
  if (tkCheckedCall("(ProSecerrorAlloc(&sectionErrors1))",
                    [&] { return ProSecerrorAlloc(&sectionErrors1); }) ||
      tkCheckedCall("(ProSecerrorAlloc(&sectionErrors2))",
                    [&] { return ProSecerrorAlloc(&sectionErrors2); }) ||
      tkCheckedCall("(ProSectionEpsilonSet(section, 0.0001))",
                    [&] { return ProSectionEpsilonSet(section, 0.0001); }) ||
      tkCheckedCall("(ProSectionAutodim(section, &sectionErrors1))",
                    [&] { return ProSectionAutodim(section, &sectionErrors1); }) ||
      tkCheckedCall("(ProSectionRegenerate(section, &sectionErrors2))",
                    [&] { return ProSectionRegenerate(section, &sectionErrors2); }) ||
      tkCheckedCall("(ProSecerrorFree(&sectionErrors1))", [&] { return ProSecerrorFree(&sectionErrors1); }) ||
      tkCheckedCall("(ProSecerrorFree(&sectionErrors2))", [&] { return ProSecerrorFree(&sectionErrors2); }))
    return false;

  ProElempath elempath_hole_com = nullptr;
  if (tkCheckedCall("(ProElempathAlloc(&elempath_hole_com))",
                    [&] { return ProElempathAlloc(&elempath_hole_com); }))
    return false;
  // Releases the path on the early returns between its allocation and the checked release further
  // down.
  struct pathS {
    ProElempath* path;
    ~pathS() {
      if (*path) ProElempathFree(path);
    }
  } path{&elempath_hole_com};
  // One item is enough, because 1671 sits directly below the root in the table of sketchedHole.
  // The element found is part of made.featureTree, so adding to it below changes that tree itself.
  const ProElempathItem elempathitem_hole_com[] = {{PRO_ELEM_PATH_ITEM_TYPE_ID, 1671}};
  ProElement elem_hle_com_local = nullptr;
  if (tkCheckedCall("(ProElempathDataSet(elempath_hole_com, elempathitem_hole_com, 1))",
                    [&] { return ProElempathDataSet(elempath_hole_com, elempathitem_hole_com, 1); }) ||
      tkCheckedCall("(ProElemtreeElementGet(featureTree, elempath_hole_com, &elem_hle_com_local))", [&] {
        return ProElemtreeElementGet(made.featureTree, elempath_hole_com, &elem_hle_com_local);
      }))
    return false;
  if (tkCheckedCall("(ProElempathFree(&elempath_hole_com))",
                    [&] { return ProElempathFree(&elempath_hole_com); }))
    return false;
  // Tells the guard above that the path has already been released.
  elempath_hole_com = nullptr;

  // The new element is this function's own until it has been added to the tree; from then on it
  // goes with the tree. Hence the explicit release when setting its value or adding it fails, and
  // none after that.
  ProElement elem_sketcher = nullptr;
  if (tkCheckedCall("(ProElementAlloc(458, &elem_sketcher))",
                    [&] { return ProElementAlloc(458, &elem_sketcher); }))
    return false;
  if (tkCheckedCall("(ProElementValueSet(elem_sketcher, value))",
                    [&] { return ProElementValueSet(elem_sketcher, value); }) ||
      tkCheckedCall("(ProElemtreeElementAdd(elem_hle_com_local, 0, elem_sketcher))",
                    [&] { return ProElemtreeElementAdd(elem_hle_com_local, nullptr, elem_sketcher); })) {
    ProElementFree(&elem_sketcher);
    return false;
  }
  ProErrorlist featureErrors{};
  // The feature was created from the tree without a section. Redefining it with the same tree, now
  // holding the section element, gives the hole its shape, so this can only follow a successful
  // createHole.
  return tkCheckedCall("(ProFeatureRedefine(0, feature, featureTree, 0, 0, &featureErrors))", [&] {
           return ProFeatureRedefine(nullptr, feature, made.featureTree, nullptr, 0, &featureErrors);
         }) == PRO_TK_NO_ERROR;
}

// Shared end of both public sketched forms. It makes the selections, creates the feature from a
// table without a section, adds the section by a redefinition and releases everything. c1 and c2
// are the axis, and lines the profile in the same sketch coordinates.
ProError sketchedHole(ProMdl model, ProGeomitem* surfaceAsGeomitem, ProGeomitem* reference1,
                      ProGeomitem* reference2, const vec2& c1, const vec2& c2,
                      const std::vector<std::pair<vec2, vec2>>& lines, ProFeature* feature) {
  return tkTraceResult(
      "CreateSketchedHoleFeature(model, surfaceAsGeomitem, reference1, reference2, c1, c2, lines, feature)",
      [&]() -> ProError {
        holeResourcesS made;
        if (!selectHoleReferences(model, surfaceAsGeomitem, reference1, reference2, made)) return -1;
        using namespace tkrows;
        // Unlike the straight and blind tables, this one has no rows for a diameter or depth: the
        // size comes only from the section. Row 1671 must stay, since addHoleSection looks that
        // element up to hang the section under it.
        std::vector<ProUtilElemtreeRow> tree = {none(0, 386),  integer(1, 387, 911), integer(1, 388, 2),
                                                none(1, 1671), integer(2, 1672, 6),  integer(2, 1689, -1)};
        appendPlacement(tree, made);
        if (!createHole(tree, 2, made, feature)) return -1;
        if (!addHoleSection(c1, c2, lines, made, feature)) return -1;
        return releaseHole(made) ? 0 : -1;
      });
}

}  // namespace

// Makes a coordinate system at the position and three planes through its origin, and hands back
// one geometry item for each. Without a component selection everything is made in owner; with one,
// the planes go into the component's model. Steps that succeeded before a failure are not undone
// here, so -1 can leave some of the features in the model.
ProError CreateDrillingReferences(ProSelection* targetComponentAsSelection, ProMdl owner,
                                  ProSelection* refCsysAsSelection, const matrixC4x4<double>& position,
                                  ProGeomitem* pRefCsys, ProGeomitem* pRefXPlane, ProGeomitem* pRefYPlane,
                                  ProGeomitem* pRefZPlane) {
  return tkTraceResult(
      "CreateDrillingReferences(targetComponentAsSelection, owner, refCsysAsSelection, position, pRefCsys, "
      "pRefXPlane, pRefYPlane, pRefZPlane)",
      [&]() -> ProError {
        // Stays the owner unless a component was selected; then the last model of the selection's
        // path replaces it.
        ProMdl targetModel = owner;
        if (targetComponentAsSelection) {
          ProAsmcomppath targetPath{};
          if (tkCheckedCall(
                  "(ProSelectionAsmcomppathGet(*targetComponentAsSelection, &targetPath))",
                  [&] { return ProSelectionAsmcomppathGet(*targetComponentAsSelection, &targetPath); }) ||
              tkCheckedCall("(ProAsmcomppathMdlGet(&targetPath, &targetModel))",
                            [&] { return ProAsmcomppathMdlGet(&targetPath, &targetModel); }))
            return -1;
        }
        ProSelection sourceCsysAsSelection = refCsysAsSelection ? *refCsysAsSelection : nullptr;
        // The selection this operation made itself goes again on every way out.
        struct ownS {
          ProSelection selection = nullptr;
          ~ownS() {
            if (selection) ProSelectionFree(&selection);
          }
        } own;
        // Only a missing argument leads to the default coordinate system of the target model. The
        // selection made for it is put into own and released at the end, while a selection passed
        // by the caller stays the caller's and is not freed.
        if (!refCsysAsSelection) {
          if (tkCheckedCall("(getFirstModelCoordSelection(targetModel, 0, &sourceCsysAsSelection))", [&] {
                return getFirstModelCoordSelection(targetModel, 0, &sourceCsysAsSelection);
              }))
            return -1;
          own.selection = sourceCsysAsSelection;
        }
        ProFeature csysAsFeature{};
        const ProError made =
            targetComponentAsSelection
                ? tkCheckedCall(
                      "(CreateCoordSystemFeature(*targetComponentAsSelection, owner, "
                      "sourceCsysAsSelection, position, &csysAsFeature))",
                      [&] {
                        return CreateCoordSystemFeature(*targetComponentAsSelection, owner,
                                                        sourceCsysAsSelection, position, &csysAsFeature);
                      })
                : tkCheckedCall(
                      "(CreateCoordSystemFeature(0, owner, sourceCsysAsSelection, position, &csysAsFeature))",
                      [&] {
                        return CreateCoordSystemFeature(nullptr, owner, sourceCsysAsSelection, position,
                                                        &csysAsFeature);
                      });
        // Both ways of making the coordinate system meet here, and any status other than 0 ends
        // the operation before a plane is tried.
        if (made) return -1;
        ProCsys csys = nullptr;
        // The caller's pRefCsys is filled first, and the handle the planes need is then derived
        // from it.
        if (tkCheckedCall("(GetCsysFromFeature(&csysAsFeature, pRefCsys))",
                          [&] { return GetCsysFromFeature(&csysAsFeature, pRefCsys); }) ||
            tkCheckedCall("(ProGeomitemToCsys(pRefCsys, &csys))",
                          [&] { return ProGeomitemToCsys(pRefCsys, &csys); }))
          return -1;
        struct planeS {
          const char* create;
          const char* surface;
          int32_t axis;
          int32_t flip;
          ProGeomitem* out;
        };
        // The number before the flip is the axis handed to CreatePlaneOnCsys: 0, 1 and 2 for the
        // X, Y and Z planes. Z is made first and is the only one flipped. Each out pointer must be
        // valid, as GetSurfaceFromFeature writes to it.
        const planeS planes[] = {{"(CreatePlaneOnCsys(0, targetModel, csys, 2, 0.0, &planeZAsFeature, 1))",
                                  "(GetSurfaceFromFeature(&planeZAsFeature, pRefZPlane))", 2, 1, pRefZPlane},
                                 {"(CreatePlaneOnCsys(0, targetModel, csys, 0, 0.0, &planeXAsFeature, 0))",
                                  "(GetSurfaceFromFeature(&planeXAsFeature, pRefXPlane))", 0, 0, pRefXPlane},
                                 {"(CreatePlaneOnCsys(0, targetModel, csys, 1, 0.0, &planeYAsFeature, 0))",
                                  "(GetSurfaceFromFeature(&planeYAsFeature, pRefYPlane))", 1, 0, pRefYPlane}};
        for (const planeS& plane : planes) {
          // Needed only to reach the plane's surface; the caller gets the surface item, not the
          // feature. A plane without a surface answers -23 and so ends in -1 as well.
          ProFeature planeAsFeature{};
          if (tkCheckedCall(plane.create,
                            [&] {
                              return CreatePlaneOnCsys(nullptr, targetModel, csys, plane.axis, 0.0,
                                                       &planeAsFeature, plane.flip);
                            }) ||
              tkCheckedCall(plane.surface, [&] { return GetSurfaceFromFeature(&planeAsFeature, plane.out); }))
            return -1;
        }
        return 0;
      });
}

ProError CreateStraightHoleFeature(ProMdl model, ProGeomitem* surfaceAsGeomitem, ProGeomitem* reference1,
                                   ProGeomitem* reference2, double depth, double diameter,
                                   ProFeature* feature) {
  return tkTraceResult(
      "CreateStraightHoleFeature(model, surfaceAsGeomitem, reference1, reference2, depth, diameter, feature)",
      [&]() -> ProError {
        // Declared before the first toolkit call, so every return below releases what has been
        // made so far.
        holeResourcesS made;
        if (!selectHoleReferences(model, surfaceAsGeomitem, reference1, reference2, made)) return -1;
        using namespace tkrows;
        // The levels build the nesting: 1684 lies under 1671, with 1686 and 1685 beneath it, and
        // the depth is a level 4 row under 1686. Moving a row changes its parent, not just its
        // place.
        std::vector<ProUtilElemtreeRow> tree = {
            none(0, 386),         integer(1, 387, 911),  integer(1, 388, 1), none(1, 1671),
            integer(2, 1672, 16), real(2, 82, diameter), none(2, 1684),      none(3, 1686),
            integer(4, 1688, 1),  real(4, 434, depth),   none(3, 1685),      integer(4, 1687, 6),
            integer(2, 1689, -1)};
        appendPlacement(tree, made);
        if (!createHole(tree, 4, made, feature)) return -1;
        return releaseHole(made) ? 0 : -1;
      });
}

// The countersink's outer diameter is not passed in but computed from its depth and full angle.
// The factor is pi / 360, which halves the angle and turns degrees into radians. For a diameter of
// 10, a depth of 2 and an angle of 90 it is 10 + 2 * 2 * tan(45°) = 14. With a countersink depth
// of 0 it equals the hole's diameter.
ProError CreateBlindHoleFeature(ProMdl model, ProGeomitem* surfaceAsGeomitem, ProGeomitem* reference1,
                                ProGeomitem* reference2, double depth, double diameter,
                                double counterboreDepth, double counterboreDiameter, double countersinkDepth,
                                double countersinkAngle, double sinkAngle, ProFeature* feature) {
  return tkTraceResult(
      "CreateBlindHoleFeature(model, surfaceAsGeomitem, reference1, reference2, depth, diameter, "
      "counterboreDepth, counterboreDiameter, countersinkDepth, countersinkAngle, sinkAngle, feature)",
      [&]() -> ProError {
        // The countersink's outer diameter: half the angle, in radians.
        const double csinkDiameter =
            diameter + 2 * countersinkDepth * std::tan(countersinkAngle * 0.008726646259971648);
        holeResourcesS made;
        if (!selectHoleReferences(model, surfaceAsGeomitem, reference1, reference2, made)) return -1;
        using namespace tkrows;
        // The depths decide the form: a counterbore depth other than 0 puts 27 into row 1675, a
        // countersink depth other than 0 puts 28 into row 1676, and 0 gives -1. The size rows are
        // written in either case. A sink angle of 0 is passed on as 180, any other value as it is.
        std::vector<ProUtilElemtreeRow> tree = {none(0, 386),
                                                integer(1, 387, 911),
                                                integer(1, 388, 2),
                                                none(1, 1671),
                                                integer(2, 1672, 7),
                                                integer(2, 1675, notZero(counterboreDepth) ? 27 : -1),
                                                integer(2, 1676, notZero(countersinkDepth) ? 28 : -1),
                                                real(2, 1347, diameter),
                                                integer(2, 1662, 29),
                                                real(2, 1352, countersinkAngle),
                                                real(2, 1349, counterboreDepth),
                                                real(2, 1350, counterboreDiameter),
                                                real(2, 1351, csinkDiameter),
                                                integer(2, 3741, 18),
                                                real(2, 1348, sinkAngle == 0.0 ? 180.0 : sinkAngle),
                                                real(2, 1663, depth),
                                                integer(2, 1689, -1)};
        appendPlacement(tree, made);
        if (!createHole(tree, 0, made, feature)) return -1;
        return releaseHole(made) ? 0 : -1;
      });
}

ProError CreateSketchedHoleFeature(ProMdl model, ProGeomitem* surfaceAsGeomitem, ProGeomitem* reference1,
                                   ProGeomitem* reference2, const vectorC2d<double>& c1,
                                   const vectorC2d<double>& c2, const pageMemC<m3dLineC, 8>& lines,
                                   ProFeature* feature) {
  // Copies the end points out of the line objects, the plain form sketchedHole works with. The
  // order of the lines and the direction of each are kept.
  std::vector<std::pair<vec2, vec2>> segments;
  for (uint32_t i = 0; i < lines.count(); ++i)
    segments.emplace_back(lines[i].getFirstPoint(), lines[i].getSecondPoint());
  return sketchedHole(model, surfaceAsGeomitem, reference1, reference2, c1, c2, segments, feature);
}

// Builds a whole drilling from its history sketch: the references at the drilling's place, then
// the profile, then the hole on those references. When the hole itself fails, its references are
// deleted again, so after -1 the four output items must not be used.
ProError CreateSketchedHoleFeature(ProSelection* targetComponentAsSelection, ProMdl model,
                                   ProSelection* refCsysAsSelection, const matrixC4x4<double>& position,
                                   ProGeomitem* refCsys, ProGeomitem* refXPlane, ProGeomitem* refYPlane,
                                   ProGeomitem* refZPlane, const m3dFeatDrillingC& drilling,
                                   ProFeature* feature) {
  return tkTraceResult(
      "CreateSketchedHoleFeature(targetComponentAsSelection, model, refCsysAsSelection, position, refCsys, "
      "refXPlane, refYPlane, refZPlane, drilling, feature)",
      [&]() -> ProError {
        ProMdl targetModel = model;
        if (targetComponentAsSelection) {
          ProAsmcomppath targetPath{};
          if (tkCheckedCall(
                  "(ProSelectionAsmcomppathGet(*targetComponentAsSelection, &targetPath))",
                  [&] { return ProSelectionAsmcomppathGet(*targetComponentAsSelection, &targetPath); }) ||
              tkCheckedCall("(ProAsmcomppathMdlGet(&targetPath, &targetModel))",
                            [&] { return ProAsmcomppathMdlGet(&targetPath, &targetModel); }))
            return -1;
        }
        // Comes before the start point, direction and orientation are read, so that all three
        // describe the drilling after the inversion. The change is made in the drilling itself
        // and, despite the const reference, is there for the caller too.
        if (drilling.getInverted() != 0) drilling.invert();
        const vectorC3d<double> s = drilling.getStartPoint(), d = drilling.getDirection(),
                                o = drilling.getOrientation();
        // Rows 0 to 2 are the axes and row 3 the origin. With unit vectors at right angles, row 2
        // is the drilling direction again: d = (0, 0, -1) and o = (1, 0, 0) give (0, -1, 0) for
        // row 1 and (0, 0, -1) for row 2. If o is not at right angles to d, row 2 leans away from
        // d so as to stay at right angles to o.
        matrixC4x4<double> local = matrixC4x4<double>::identity();
        local.setRow(0, o);
        local.setRow(1, d.cross(o));
        local.setRow(2, o.cross(d.cross(o)));
        local.setRow(3, s);
        const matrixC4x4<double> placement = matrixC4x4<double>::applyThen(local, position);
        // Without its references the hole has nothing to stand on: no hole is tried.
        if (CreateDrillingReferences(targetComponentAsSelection, model, refCsysAsSelection, placement,
                                     refCsys, refXPlane, refYPlane, refZPlane) != PRO_TK_NO_ERROR)
          return -1;

        // The profile: loop 0 of the history's sketch mapped onto its centre line, as distance from
        // the axis and minus the distance along it from the centre line's start.
        const m3dSketchC sketch(drilling.getHistory().getFeature(0).getThis(), false);
        const m3dCenterLineC center = sketch.getCenterLine();
        // The centre line needs two different points, because its normalized direction is what
        // every profile point is projected onto.
        const vec2 a = center.getFirstPoint(), e = center.getSecondPoint();
        const vec2 axis = (e - a).normalized();
        // Drops the point onto the centre line and measures from the foot. With a = (0, 0) and an
        // axis of (1, 0), the point (4, 3) has its foot at (4, 0) and becomes (3, -4). Both parts
        // are lengths, so the first is never negative and the second never positive, whichever
        // side of the line the point was on.
        const auto mapped = [&](const vec2& q) {
          const vec2 foot = a + axis * (q - a).dot(axis);
          return vec2{(q - foot).length(), -(foot - a).length()};
        };
        std::vector<std::pair<vec2, vec2>> lines;
        // Without a loop the list stays empty, and the hole is still tried with the centre line
        // alone.
        if (sketch.getLoopCount() > 0) {
          const m3dLoopC loop = sketch.getLoop(0);
          for (int32_t k = 0; k < loop.countItems(); ++k) {
            const m3dLineC line(loop.getItemNode(k), false);
            lines.emplace_back(mapped(line.getFirstPoint()), mapped(line.getSecondPoint()));
          }
        }
        // The Z plane is the placement plane, and the X and Y planes are the references at
        // distance 0, so the hole starts at the origin of the new coordinate system. The axis from
        // (0, 0) to (0, 1) fits the mapped profile, whose first coordinate is the distance from
        // that axis.
        if (tkLoggedCall("error = CreateSketchedHoleFeature(targetModel, refZPlane, refXPlane, refYPlane, "
                         "vectorC2dDbl(0.0,0.0), vectorC2dDbl(0.0, 1.0), lines, feature)",
                         [&] {
                           return sketchedHole(targetModel, refZPlane, refXPlane, refYPlane, {0.0, 0.0},
                                               {0.0, 1.0}, lines, feature);
                         }) == PRO_TK_NO_ERROR)
          return 0;
        // The hole failed: its four references go again, together.
        int ids[4] = {-1, -1, -1, -1};
        // The output items are geometry, while a deletion needs feature ids, so the owning feature
        // of each is looked up first. An id stays -1 when its feature cannot be read.
        ProGeomitem* items[4] = {refCsys, refZPlane, refXPlane, refYPlane};
        for (int k = 0; k < 4; ++k) {
          ProFeature owner{};
          if (ProGeomitemFeatureGet(items[k], &owner) == PRO_TK_NO_ERROR) ids[k] = owner.id;
        }
        // One call for all four, since the planes were built on the coordinate system and depend
        // on it. Its status is not looked at: the answer is -1 either way.
        ProFeatureDelete(targetModel, ids, 4, nullptr, 0);
        return -1;
      });
}

// Decides whether the drilling needs the sketched form. Beyond giving the answer it can change the
// drilling: one with features only at its end is inverted, so a caller that reads its values
// before and after this call may see different ones.
ProError VerifyDrillingMustBeCreatedSketched(const m3dFeatDrillingC& drilling, bool* pRet) {
  return tkTraceResult("VerifyDrillingMustBeCreatedSketched(drilling, pRet)", [&]() -> ProError {
    const bool endFeatures =
        notZero(drilling.getEndCounterboreDepth()) || notZero(drilling.getEndCountersinkDepth());
    const bool startFeatures =
        notZero(drilling.getCounterboreDepth()) || notZero(drilling.getCountersinkDepth());
    // Settled before any inversion, as turning the drilling round would still leave features at
    // both ends. The drilling is unchanged on this way out.
    if (startFeatures && endFeatures) {
      *pRet = true;
      return 0;
    }
    // An end counterbore or countersink becomes a start one.
    if (endFeatures) drilling.invert();
    // Read only after the possible inversion, so the tests apply to the drilling as it will be
    // made.
    const double sinkAngle = drilling.getSinkAngle();
    const double countersinkAngle = drilling.getCountersinkAngle();
    // An angle of 0 counts as not given and passes. The sink angle may be 60 to 180 with both ends
    // allowed, but a countersink must stay below 180, where the tangent of half the angle in
    // CreateBlindHoleFeature has no usable value. So 118 with 90 passes both tests and leaves the
    // choice to getConic, while a sink angle of 45 asks for the sketch at once.
    if (notZero(sinkAngle) && (sinkAngle < 60 || sinkAngle > 180))
      *pRet = true;
    else if (notZero(countersinkAngle) && (countersinkAngle < 60 || countersinkAngle >= 180))
      *pRet = true;
    else
      *pRet = drilling.getConic() != 0;
    return 0;
  });
}

namespace {

// A path's levels and component ids, the key under which a target is known.
std::vector<int> pathKey(const ProAsmcomppath& path) {
  // The level count comes first, so paths of different length never share a key. Entries of the id
  // table beyond that count are left out, as they are not part of the path: two levels with ids 5
  // and 7 give {2, 5, 7}.
  std::vector<int> key{path.table_num};
  for (int k = 0; k < path.table_num && k < PRO_MAX_ASSEM_LEVEL; ++k) key.push_back(path.comp_id_table[k]);
  return key;
}

}  // namespace

// Sends nine parallel rays along the drilling direction and adds the path of each component they
// hit that is not yet in targetPaths. Existing entries are kept, so the list can be gathered over
// several calls. direction and side are scaled to length 1 in the caller's own arrays.
ProError GetComponentsIntersectedByRay(ProSolid rootModel, const double origin[3], double direction[3],
                                       double side[3], double depth, double maxDiameter,
                                       pageMemC<ProAsmcomppath, 8>& targetPaths) {
  (void)depth;
  using vec3 = vectorC3d<double>;
  // Works in place and also returns the vector. A vector of length 0 stays as it is, which avoids
  // a division by zero.
  const auto unit = [](double v[3]) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
      for (int k = 0; k < 3; ++k) v[k] /= length;
    return vec3{v[0], v[1], v[2]};
  };
  // y has length 1 only when side is at right angles to direction; otherwise the rays offset along
  // y lie closer to the centre.
  const vec3 z = unit(direction), x = unit(side), y = z.cross(x);
  const vec3 o{origin[0], origin[1], origin[2]};
  // Factors of the diameter: the centre, four points halfway out and four on the rim. With a
  // maxDiameter of 20 they lie 0, 5 and 10 from the axis, so a component touched only near the rim
  // can be found as well.
  const vec3 offsets[9] = {{0, 0, 0}, x * 0.25, x * -0.25, y * 0.25, y * -0.25,
                           x * 0.5,   x * -0.5, y * 0.5,   y * -0.5};
  // Filled with the paths the caller already has, so that these are not added a second time.
  std::set<std::vector<int>> seen;
  for (uint32_t i = 0; i < targetPaths.count(); ++i) seen.insert(pathKey(targetPaths[i]));
  for (const vec3& offset : offsets) {
    const vec3 start = o + offset * maxDiameter;
    ProRay ray{{start.x, start.y, start.z}, {z.x, z.y, z.z}};
    ProSelection* hits = nullptr;
    int count = 0;
    // A ray that fails or hits nothing is passed over and the others still count, which is why the
    // function answers 0 even when no component was found.
    if (ProSolidRayIntersectionCompute(rootModel, 1e-6, &ray, &hits, &count) != PRO_TK_NO_ERROR || !hits)
      continue;
    for (int k = 0; k < count; ++k) {
      double distance = 0;
      ProAsmcomppath path{};
      // Hits behind the start point have a negative distance and are dropped; the margin of 1e-8
      // keeps a surface lying exactly at the start.
      if (ProSelectionDepthGet(hits[k], &distance) != PRO_TK_NO_ERROR || distance < -1e-8 ||
          ProSelectionAsmcomppathGet(hits[k], &path) != PRO_TK_NO_ERROR)
        continue;
      // insert reports true only for a new key, so a component entered and left by one ray, or met
      // by several, is added once.
      if (seen.insert(pathKey(path)).second) (void)targetPaths.add(path);
    }
    // The array comes from the intersection call and is released once per ray, after the paths
    // have been copied out of it.
    ProSelectionarrayFree(hits);
  }
  return 0;
}

// Removes the targets that lie below the given assembly. With the assembly path {4, 7}, the target
// {4, 7, 2} goes, while {4, 9, 2} and {4, 7} itself stay.
ProError RemovePConAssemblyMembersFromTargets(const ProAsmcomppath& pConAsmPath,
                                              pageMemC<ProAsmcomppath, 8>& targetPaths) {
  // Runs from the back, so removing an entry does not shift those still to be looked at.
  for (uint32_t i = targetPaths.count(); i-- > 0;) {
    const ProAsmcomppath& target = targetPaths[i];
    // Only a longer path can lie below the assembly. The test also makes sure that the comparison
    // below reads only ids the target really has.
    if (target.table_num <= pConAsmPath.table_num) continue;
    bool below = true;
    for (int k = 0; k < pConAsmPath.table_num && below; ++k)
      below = target.comp_id_table[k] == pConAsmPath.comp_id_table[k];
    // target refers into the list, so it must not be used after this removal.
    if (below) (void)targetPaths.remove(i);
  }
  return 0;
}

#endif
