// Search items of the reference repair: model items as geometry in a reference assembly, their
// match rules, the templates of a constraint's intact reference and the search of the components
// for matching geometry (fixref.h).
#include <cmath>

#include "proe/fixref.h"
#include "proe/tkFeatures.h"

namespace {

// Item types beside those of proetoolkit.h: the datum plane's surface.
constexpr int32_t itemDatumPlane = 176;

// Measured along the template's normal in model length units, so it bounds how far a candidate
// plane may lie from the shifted template plane.
constexpr double planeTolerance = 1e-6;
// Compared with the absolute dot product of two unit vectors, that is the cosine of the angle
// between them. 0.99999999 allows about 0.00014 radians (0.008 degrees), and because of the
// absolute value opposite directions count as parallel.
constexpr double parallelLimit = 0.99999999;
// Two axis points closer than this count as the same point. The shortcut also keeps the division
// by their distance in onOneAxis away from zero.
constexpr double pointTolerance = 1e-8;
constexpr double valueTolerance = 1e-8;
// One limit serves all entries of a frame, the unitless axis components as well as the origin
// coordinates in length units.
constexpr double frameTolerance = 1e-6;

double dot(const ProVector a, const ProVector b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// (p, 1) times the matrix.
void transformPoint(const ProMatrix m, ProVector p) {
  // The result is built in a separate array because each output coordinate needs all three inputs;
  // writing into p at once would spoil the later ones. The caller's array is then overwritten.
  // With unrotated axes and a translation row of (10, 0, 0), the point (1, 2, 3) becomes (11, 2,
  // 3).
  ProVector out{};
  for (int j = 0; j < 3; ++j) out[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
  for (int j = 0; j < 3; ++j) p[j] = out[j];
}
// A direction: transformed like a point, the translation row taken off again.
void transformDirection(const ProMatrix m, ProVector d) {
  ProVector out{};
  // Row 3 is left out, so moving a component does not change its directions. The length is not
  // normalised afterwards: the match rules read dot products as cosines, which holds as long as
  // the matrix only rotates and moves.
  for (int j = 0; j < 3; ++j) out[j] = d[0] * m[0][j] + d[1] * m[1][j] + d[2] * m[2][j];
  for (int j = 0; j < 3; ++j) d[j] = out[j];
}

blockListT<int32_t> typesOf(std::initializer_list<int32_t> types) {
  blockListT<int32_t> out;
  for (int32_t type : types) tkAppend(out, type);
  return out;
}

// Parallel axes whose points lie on one line (the template's): the rule of cylinders, cones and
// axes.
bool onOneAxis(const ProVector point, const ProVector axis, const ProVector otherPoint,
               const ProVector otherAxis) {
  // Both axes must be unit vectors here. The test comes first because the position test below
  // looks at one of the two directions only and would accept a crossing axis whose point happens
  // to lie on this line.
  if (std::fabs(dot(axis, otherAxis)) < parallelLimit) return false;
  // Two points on the same line may lie far apart along it, so their distance alone says nothing.
  // What counts is whether the connecting vector runs along the axis.
  ProVector apart{otherPoint[0] - point[0], otherPoint[1] - point[1], otherPoint[2] - point[2]};
  const double distance = std::sqrt(dot(apart, apart));
  if (distance < pointTolerance) return true;
  for (double& d : apart) d /= distance;
  // This is a limit on an angle, so the sideways deviation it lets through grows with the
  // distance: about 0.00014 at a distance of 1, about 0.14 at 1000. For the axis (0, 0, 1) through
  // the origin, the point (0, 0, 50) passes and (1, 0, 50) fails, its cosine being about 0.9998.
  return std::fabs(dot(apart, axis)) > parallelLimit;
}

// The surface geometry of the item: the shape data and the evaluation at the minimum parameters;
// false at the first read that fails (each failure logged).
struct surfaceReadS {
  // Filled in two stages: readSurface sets the shape and the parameter range, evaluateAtMinimum
  // sets xyz and evalNormal. Until the second stage has run, those two are zero.
  ProSurfaceshapedata surfShape{};
  ProUvParam uvMin{}, uvMax{};
  ProPoint3d xyz{};
  ProVector evalNormal{};
};
// On success the surface handle goes back to the caller as well, since the evaluation needs it
// after the geometry data has been freed.
bool readSurface(const ProModelitem& item, ProSurface& surface, surfaceReadS& read) {
  ProGeomitemdata* geomData = nullptr;
  ProSrftype surfType = 0;
  int surfOrient = 0, surfId = 0;
  if (tkCheckedCall("ProSurfaceInit(item.owner,item.id,&surface)",
                    [&] { return ProSurfaceInit(item.owner, item.id, &surface); }) != 0)
    return false;
  if (tkCheckedCall("ProSurfaceDataGet(surface,&geomData)",
                    [&] { return ProSurfaceDataGet(surface, &geomData); }) != 0)
    return false;
  // The outcome is kept instead of returned at once so that the geometry data is freed on failure
  // too. The shape is unpacked into read before the free, which lets the callers go on using it.
  const bool read1 = tkCheckedCall(
                         "ProSurfacedataGet(geomData->data.p_surface_data,&surfType,uvMin,uvMax,&surfOrient,&"
                         "surfShape,&surfId)",
                         [&] {
                           return ProSurfacedataGet(geomData->data.p_surface_data, &surfType, read.uvMin,
                                                    read.uvMax, &surfOrient, &read.surfShape, &surfId);
                         }) == 0;
  tkCheckedCall("ProGeomitemdataFree(&geomData)", [&] { return ProGeomitemdataFree(&geomData); });
  return read1;
}

// The point and normal at the minimum parameters (called without a call text).
bool evaluateAtMinimum(ProSurface surface, surfaceReadS& read) {
  // Needs uvMin from a successful readSurface. The two null arguments leave out the first and
  // second derivatives, which the search has no use for.
  return FlushOnErrorState(
             ProSurfaceXyzdataEval(surface, read.uvMin, read.xyz, nullptr, nullptr, read.evalNormal)) == 0;
}

bool readPlane(searchPlaneS& plane, const ProMatrix trf, double value) {
  ProSurface surface = nullptr;
  surfaceReadS read;
  if (!readSurface(plane.item, surface, read)) return false;
  ProVector e1{}, e2{};
  if (tkCheckedCall("ProPlanedataGet(&surfShape,e1,e2,this->normal.getDataPtr(),this->point.getDataPtr())",
                    [&] { return ProPlanedataGet(&read.surfShape, e1, e2, plane.normal, plane.point); }) != 0)
    return false;
  // The plane's point and normal come from this evaluation and replace those just unpacked from
  // the shape data; the unpacking still has to succeed for the plane to be accepted.
  if (!evaluateAtMinimum(surface, read)) return false;
  for (int j = 0; j < 3; ++j) {
    plane.point[j] = read.xyz[j];
    plane.normal[j] = read.evalNormal[j];
  }
  plane.value = value;
  // Point and normal are moved by different rules: the point takes the translation, the normal
  // only the rotation. Both must be in reference assembly coordinates before matches compares
  // them.
  transformPoint(trf, plane.point);
  transformDirection(trf, plane.normal);
  return true;
}

bool readCylinder(searchCylinderS& cylinder, const ProMatrix trf, double value) {
  ProSurface surface = nullptr;
  surfaceReadS read;
  if (!readSurface(cylinder.item, surface, read)) return false;
  ProVector e1{}, e2{};
  if (tkCheckedCall(
          "ProCylinderdataGet(&surfShape,e1,e2,this->axis.getDataPtr(),this->point.getDataPtr(),&this->"
          "rad)",
          [&] {
            return ProCylinderdataGet(&read.surfShape, e1, e2, cylinder.axis, cylinder.point,
                                      &cylinder.value);
          }) != 0)
    return false;
  // The toolkit call has just written the radius into value. The caller's comparison value
  // replaces it, so the radius itself plays no part in matching.
  cylinder.value = value;
  transformPoint(trf, cylinder.point);
  transformDirection(trf, cylinder.axis);
  return true;
}

bool readCone(searchConeS& cone, const ProMatrix trf) {
  ProSurface surface = nullptr;
  surfaceReadS read;
  if (!readSurface(cone.item, surface, read)) return false;
  ProVector e1{}, e2{};
  if (tkCheckedCall(
          "ProConedataGet(&surfShape,e1,e2,this->axis.getDataPtr(),this->point.getDataPtr(),&this->alpha)",
          [&] { return ProConedataGet(&read.surfShape, e1, e2, cone.axis, cone.point, &cone.alpha); }) != 0)
    return false;
  // The half angle needs no transformation, since a rotation and a move leave it unchanged.
  transformPoint(trf, cone.point);
  transformDirection(trf, cone.axis);
  return true;
}

bool readAxis(searchAxisS& axisItem, const ProMatrix trf) {
  const ProModelitem& item = axisItem.item;
  ProAxis axis = nullptr;
  ProGeomitemdata* data = nullptr;
  if (tkCheckedCall("ProAxisInit((ProSolid)item.owner,item.id,&axis)",
                    [&] { return ProAxisInit(item.owner, item.id, &axis); }) != 0 ||
      tkCheckedCall("ProAxisDataGet(axis,&data)", [&] { return ProAxisDataGet(axis, &data); }) != 0)
    return false;
  ProVector first{}, second{};
  for (int j = 0; j < 3; ++j) {
    // The ends are copied out because the data block they sit in is freed before they are
    // transformed.
    first[j] = data->data.p_curve_data->line.end1[j];
    second[j] = data->data.p_curve_data->line.end2[j];
  }
  tkCheckedCall("ProGeomitemdataFree(&data)", [&] { return ProGeomitemdataFree(&data); });
  transformPoint(trf, first);
  transformPoint(trf, second);
  // The direction is derived from the two transformed ends, so it already has the orientation of
  // the reference assembly and needs no transformDirection of its own. Ends (0, 0, 2) and (0, 0,
  // 6) give the direction (0, 0, 1).
  ProVector along{second[0] - first[0], second[1] - first[1], second[2] - first[2]};
  const double length = std::sqrt(dot(along, along));
  // Written as a negation so that a length that is not a number is refused along with zero; either
  // would make the division below meaningless.
  if (!(length > 0)) return false;
  for (int j = 0; j < 3; ++j) {
    axisItem.point[j] = first[j];
    axisItem.direction[j] = along[j] / length;
  }
  return true;
}

bool readCsys(searchCSysS& csysItem, const ProMatrix trf) {
  const ProModelitem& item = csysItem.item;
  ProCsys csys = nullptr;
  ProGeomitemdata* data = nullptr;
  if (tkCheckedCall("ProCsysInit((ProSolid)item.owner,item.id,&csys)",
                    [&] { return ProCsysInit(item.owner, item.id, &csys); }) != 0 ||
      tkCheckedCall("ProCsysDataGet(csys,&data)", [&] { return ProCsysDataGet(csys, &data); }) != 0)
    return false;
  ProMatrix frame{};
  const ProCsysdata& c = *data->data.p_csys_data;
  // The order of the rows follows the row vector convention of transformPoint: three axes, then
  // the origin. The fourth column, 0 for the axes and 1 for the origin, makes the translation act
  // on the origin alone.
  const double* rows[4] = {c.x_vector, c.y_vector, c.z_vector, c.origin};
  for (int r = 0; r < 4; ++r) {
    for (int j = 0; j < 3; ++j) frame[r][j] = rows[r][j];
    frame[r][3] = r == 3 ? 1 : 0;
  }
  tkCheckedCall("ProGeomitemdataFree(&data)", [&] { return ProGeomitemdataFree(&data); });
  MultiplyMatrix4x4(frame, csysItem.frame, trf);
  return true;
}

// The item's surface type, or -1 when the surface cannot be initialised or typed.
int32_t surfaceTypeOf(const ProModelitem& item) {
  // The -1 for a failure matches no case in createSearchItem's switch, so an unreadable surface
  // ends there like a surface type without a search item.
  ProSurface surface = nullptr;
  ProSrftype surType = 0;
  if (tkCheckedCall("ProSurfaceInit(item.owner,item.id,&surface)",
                    [&] { return ProSurfaceInit(item.owner, item.id, &surface); }) != 0 ||
      tkCheckedCall("ProSurfaceTypeGet(surface,&surType)",
                    [&] { return ProSurfaceTypeGet(surface, &surType); }) != 0)
    return -1;
  return surType;
}

template <class Item>
searchItemPtrC made(Item* item, bool read) {
  // The item is wrapped before the read result is looked at. After a failed read, out goes out of
  // scope with the only reference and the partly filled item is deleted; the caller gets an empty
  // pointer and has nothing to free.
  searchItemPtrC out(item);
  return read ? out : searchItemPtrC();
}

}  // namespace

blockListT<int32_t> searchPlaneS::itemTypes() const { return typesOf({itemDatumPlane, PRO_SURFACE}); }
blockListT<int32_t> searchCylinderS::itemTypes() const { return typesOf({PRO_SURFACE}); }
blockListT<int32_t> searchConeS::itemTypes() const { return typesOf({PRO_SURFACE}); }
blockListT<int32_t> searchAxisS::itemTypes() const { return typesOf({PRO_AXIS, PRO_SURFACE}); }
blockListT<int32_t> searchCSysS::itemTypes() const { return typesOf({PRO_CSYS}); }

bool searchPlaneS::matches(const searchObjectS& candidate) const {
  // A candidate of another kind is refused here. The item types alone cannot ensure this, because
  // a search for surfaces also brings up cylinders and cones.
  const auto* other = dynamic_cast<const searchPlaneS*>(&candidate);
  if (!other) return false;
  ProVector apart{};
  // The template's point is first shifted by its offset along the normal; the candidate's own
  // value is not used. With point (0, 0, 0), normal (0, 0, 1) and value 5, a candidate through (3,
  // 4, 5) leaves (3, 4, 0), whose part along the normal is 0, and matches; one through (3, 4, -5)
  // is off by 10 and fails.
  for (int j = 0; j < 3; ++j) apart[j] = other->point[j] - (point[j] + value * normal[j]);
  return std::fabs(dot(apart, normal)) <= planeTolerance &&
         std::fabs(dot(normal, other->normal)) >= parallelLimit;
}

bool searchCylinderS::matches(const searchObjectS& candidate) const {
  const auto* other = dynamic_cast<const searchCylinderS*>(&candidate);
  if (!other) return false;
  // A negative value on either side switches the comparison off, so a template carrying -1 is
  // judged by its axis alone.
  if (value >= 0 && other->value >= 0 && std::fabs(value - other->value) > valueTolerance) return false;
  return onOneAxis(point, axis, other->point, other->axis);
}

bool searchConeS::matches(const searchObjectS& candidate) const {
  const auto* other = dynamic_cast<const searchConeS*>(&candidate);
  return other && onOneAxis(point, axis, other->point, other->axis);
}

bool searchAxisS::matches(const searchObjectS& candidate) const {
  const auto* other = dynamic_cast<const searchAxisS*>(&candidate);
  return other && onOneAxis(point, direction, other->point, other->direction);
}

bool searchCSysS::matches(const searchObjectS& candidate) const {
  const auto* other = dynamic_cast<const searchCSysS*>(&candidate);
  if (!other) return false;
  // The entries are compared with their signs, unlike the directions of planes and axes: a frame
  // with one axis reversed differs by up to 2 in an entry and is refused.
  for (int r = 0; r < 4; ++r)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(frame[r][j] - other->frame[r][j]) > frameTolerance) return false;
  return true;
}

searchItemPtrC createSearchItem(const ProMatrix transformation, const ProAsmcomppath& path,
                                const ProModelitem& item, double value) {
  return tkTraceScope("create search item", [&]() -> searchItemPtrC {
    // Must run before the read functions, which take the owner and id of the geometry from the
    // item stored here.
    const auto place = [&](searchObjectS* made) {
      made->item = item;
      made->path = path;
    };
    switch (item.type) {
      case PRO_SURFACE:
      case itemDatumPlane:
        switch (surfaceTypeOf(item)) {
          case PRO_SRF_PLANE: {
            auto* plane = new searchPlaneS;
            place(plane);
            return made(plane, readPlane(*plane, transformation, value));
          }
          case PRO_SRF_CYL: {
            auto* cylinder = new searchCylinderS;
            place(cylinder);
            return made(cylinder, readCylinder(*cylinder, transformation, value));
          }
          case PRO_SRF_CONE: {
            auto* cone = new searchConeS;
            place(cone);
            return made(cone, readCone(*cone, transformation));
          }
          default:
            return {};
        }
      case PRO_AXIS: {
        auto* axis = new searchAxisS;
        place(axis);
        return made(axis, readAxis(*axis, transformation));
      }
      case PRO_CSYS: {
        ProCsys csys = nullptr;
        if (tkCheckedCall("ProCsysInit((ProSolid)item.owner,item.id,&csys)",
                          [&] { return ProCsysInit(item.owner, item.id, &csys); }) != 0)
          return {};
        auto* frame = new searchCSysS;
        place(frame);
        return made(frame, readCsys(*frame, transformation));
      }
      default:
        return {};
    }
  });
}

int32_t checkSelection(const ProMatrix transformation, ProAsmcompconstraint constraint,
                       ProSelection selection, blockListT<searchItemPtrC>& templates) {
  return tkTraceScope("check selection", [&]() -> int32_t {
    ProModelitem item{};
    ProAsmcompConstrType conType = 0;
    if (tkCheckedCall("ProSelectionModelitemGet(sel,&item)",
                      [&] { return ProSelectionModelitemGet(selection, &item); }) != 0 ||
        tkCheckedCall("ProAsmcompconstraintTypeGet(con,&conType)",
                      [&] { return ProAsmcompconstraintTypeGet(constraint, &conType); }) != 0)
      return 0;
    ProAsmcomppath path{};
    double off = 0;
    tkCheckedCall("ProSelectionAsmcomppathGet(sel,&path)",
                  [&] { return ProSelectionAsmcomppathGet(selection, &path); });
    // An offset that cannot be read is no failure: the template is then made as for an offset of
    // 0, whatever the call left in off.
    if (tkCheckedCall("ProAsmcompconstraintOffsetGet(con,&off)",
                      [&] { return ProAsmcompconstraintOffsetGet(constraint, &off); }) != 0)
      off = 0;
    searchItemPtrC made;
    switch (conType) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 5:
        // The offset is handed on with its sign, which decides on which side of the template plane
        // a candidate is sought. For an axis createSearchItem does not use it.
        if (item.type == PRO_SURFACE || item.type == PRO_AXIS || item.type == itemDatumPlane)
          made = createSearchItem(transformation, path, item, off);
        break;
      case 4:
        if (item.type == PRO_SURFACE || item.type == PRO_AXIS)
          made = createSearchItem(transformation, path, item, -1);
        break;
      case 6:
        // There is no filter on the item type here, so this is the branch through which a
        // coordinate system can become a template.
        made = createSearchItem(transformation, path, item, -1);
        break;
      default:
        break;
    }
    // The result is 1 even when no template was made, because it only reports that item and type
    // could be read. A caller has to look at the list as well.
    if (made) tkAppend(templates, made);
    return 1;
  });
}

bool sameComponentPath(const ProAsmcomppath& a, const ProAsmcomppath& b) {
  if (a.owner != b.owner || a.table_num != b.table_num) return false;
  // The counts are equal at this point, so one of them bounds the loop. The second bound keeps the
  // index inside the id table should a path carry a larger count.
  for (int i = 0; i < a.table_num && i < PRO_MAX_ASSEM_LEVEL; ++i)
    if (a.comp_id_table[i] != b.comp_id_table[i]) return false;
  return true;
}

namespace {

// The matrix of the component's model into the reference assembly: its path shortened from the end
// until the model there is the reference assembly (or no id is left), the ids behind that point
// taken from the reference assembly. False when it cannot be read.
bool componentIntoReference(const ProAsmcomppath& full, ProMdl referenceAssembly, ProMatrix proCompMat) {
  ProAsmcomppath tmpPath = full;
  // Shortening starts at the component, so the match nearest to it wins. For the ids 5, 8, 12 with
  // the reference assembly at 5, the loop tries 5-8-12, then 5-8, and stops at 5 with a count of
  // 1. A level whose model cannot be read is passed over like one that does not match.
  while (tmpPath.table_num > 0) {
    ProMdl pathMdl = nullptr;
    if (tkCheckedCall("ProAsmcomppathMdlGet(&tmpPath,&pathMdl)",
                      [&] { return ProAsmcomppathMdlGet(&tmpPath, &pathMdl); }) == 0 &&
        pathMdl == referenceAssembly)
      break;
    --tmpPath.table_num;
  }
  ProAsmcomppath resultPath{};
  // In the example above the count is 3 - 1 = 2 and the ids are 8 and 12. When the loop ran down
  // to 0, the whole path is kept, which is what a reference assembly at the top of the path needs.
  resultPath.table_num = full.table_num - tmpPath.table_num;
  for (int i = 0; i < resultPath.table_num; ++i)
    resultPath.comp_id_table[i] = full.comp_id_table[tmpPath.table_num + i];
  ProAsmcomppath pathObject{};
  ProSolid owner = referenceAssembly;
  return tkCheckedCall(
             "ProAsmcomppathInit((ProSolid)owner,resultPath.comp_id_table,resultPath.table_num,&"
             "pathObject)",
             [&] {
               return ProAsmcomppathInit(owner, resultPath.comp_id_table, resultPath.table_num, &pathObject);
             }) == 0 &&
         tkCheckedCall("ProAsmcomppathTrfGet(&pathObject,PRO_B_TRUE,proCompMat)",
                       [&] { return ProAsmcomppathTrfGet(&pathObject, PRO_B_TRUE, proCompMat); }) == 0;
}

}  // namespace

int32_t searchReferenceCandidates(const componentRecordS& defect, ProAsmcompconstraint constraint,
                                  int32_t replaced, int32_t index, ProSelection asmRef, ProDatumside asmSide,
                                  ProSelection compRef, ProDatumside compSide,
                                  const blockListT<componentRecordS>& components,
                                  blockListT<solutionEntryS>& entries) {
  // The template source is the intact reference.
  ProAsmcomppath templatePath{};
  ProMatrix proCompMat{};
  if (replaced == 0) {
    tkCheckedCall("ProSelectionAsmcomppathGet(compRef,&compRefPath)",
                  [&] { return ProSelectionAsmcomppathGet(compRef, &templatePath); });
    tkCheckedCall("ProAsmcomppathTrfGet(&compRefPath,PRO_B_TRUE,proCompMat)",
                  [&] { return ProAsmcomppathTrfGet(&templatePath, PRO_B_TRUE, proCompMat); });
  } else {
    tkCheckedCall("ProSelectionAsmcomppathGet(asmRef,&asmRefPath)",
                  [&] { return ProSelectionAsmcomppathGet(asmRef, &templatePath); });
    tkCheckedCall("ProAsmcomppathTrfGet(&asmRefPath,PRO_B_TRUE,proCompMat)",
                  [&] { return ProAsmcomppathTrfGet(&templatePath, PRO_B_TRUE, proCompMat); });
  }
  blockListT<searchItemPtrC> templates;
  if (!checkSelection(proCompMat, constraint, replaced == 0 ? compRef : asmRef, templates)) return -1;
  // The assembly that owns the template's path sets the coordinates of the whole search: the
  // templates are already in it, and the candidates are brought into it below. Without a common
  // system the match rules would compare unrelated numbers.
  const ProMdl referenceAssembly = templatePath.owner;

  // The union of the types the templates ask for, each entered once, so that the collection below
  // gets no type twice.
  blockListT<int32_t> types;
  for (uint32_t t = 0; t < templates.count(); ++t) {
    const blockListT<int32_t> own = templates[t]->itemTypes();
    for (uint32_t k = 0; k < own.count(); ++k) {
      bool known = false;
      for (uint32_t j = 0; j < types.count() && !known; ++j) known = types[j] == own[k];
      if (!known) tkAppend(types, own[k]);
    }
  }
  // Also the way out when checkSelection succeeded but made no template, for instance for an item
  // type its constraint type does not admit.
  if (types.count() == 0) return -1;

  // The side flag goes with the reference that is replaced, not with the intact one the template
  // was made from.
  const ProDatumside side = replaced == 0 ? asmSide : compSide;
  ProAsmcompConstrType conType = 0;
  // The status needs no check: checkSelection has already read the type of this same constraint,
  // and a failure there returned -1.
  ProAsmcompconstraintTypeGet(constraint, &conType);
  for (uint32_t i = 0; i < components.count(); ++i) {
    const componentRecordS& record = components[i];
    const bool isDefect = sameComponentPath(record.path, defect.path);
    // With the components A, B, D, E and the defect D, replaced 0 searches A and B, and replaced 1
    // skips them and searches D alone. The order of the list therefore decides which components
    // can supply a new assembly reference.
    if (isDefect == (replaced == 1)) {
      ProMdl mdl = nullptr;
      // A component whose model cannot be read is skipped.
      if (tkCheckedCall("ProAsmcompMdlGet(&items[i].comp,&mdl)",
                        [&] { return ProAsmcompMdlGet(&record.comp, &mdl); }) == 0) {
        blockListT<ProGeomitem> found;
        CollectVisibleFeaturesGeomitems(mdl, types, found);
        ProMatrix itemMat{};
        // The matrix is worked out once per component and only when there is something to place.
        // If it cannot be read, the component adds no candidates and the search goes on.
        const bool placed =
            found.count() > 0 && componentIntoReference(record.path, referenceAssembly, itemMat);
        for (uint32_t k = 0; placed && k < found.count(); ++k) {
          const searchItemPtrC candidate = createSearchItem(itemMat, record.path, found[k], 0);
          if (!candidate) continue;
          for (uint32_t t = 0; t < templates.count(); ++t)
            if (templates[t]->matches(*candidate)) {
              // A candidate gets one entry for each template it matches. The entries share the
              // search item through its reference count, so it lives until the last of them is
              // gone.
              solutionEntryS entry;
              entry.group = index;
              entry.replaced = replaced;
              entry.target = candidate;
              entry.conSide = side;
              entry.conType = conType;
              tkAppend(entries, entry);
            }
        }
      }
    }
    // Ends the search at the defect for both values of replaced, so components behind it are not
    // looked at.
    if (isDefect) break;
  }
  // Also returned when nothing matched; a caller tells that from entries not having grown.
  return 0;
}
