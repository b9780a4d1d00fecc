// The toolkit layer's layer and geometry lookups, datum points, groups, the default reference
// coordinate system of a model and the matrix operations.

#include <cmath>
#include <vector>

#include "proe/tkFeatures.h"

namespace {

// Type numbers compared with what ProFeatureTypeGet reports. The enum is unscoped with int
// underneath, so a value passes as the int featureType of nthDatumItem and compares with a
// ProFeattype without a cast.
enum : int { csysFeature = 979, datumPlaneFeature = 923, datumAxisFeature = 926, componentFeature = 1000 };
constexpr int quiltItem = 57;

// The first (index 0) or second item of the feature's items of the type; false when the
// collection fails or holds too few.
bool nthFeatureItem(const ProFeature* feature, int type, int index, ProGeomitem& out) {
  // The collected array belongs to this function. The wanted item is copied into out before the
  // array is freed, so the caller never holds a pointer into it.
  ProGeomitem* items = nullptr;
  if (ProUtilCollectFeatureGeomitems(feature, type, &items) != PRO_TK_NO_ERROR) return false;
  int size = 0;
  ProArraySizeGet(items, &size);
  // Index counts from 0: a feature with one surface gives true for index 0 and false for index 1.
  // When the result is false, out keeps what the caller put there.
  const bool found = index < size;
  if (found) out = items[index];
  ProArrayFree(reinterpret_cast<ProArray*>(&items));
  return found;
}

// Turns the collected item into a surface handle. Null means that the collection failed or that
// the feature has index or fewer surfaces.
ProSurface nthFeatureSurface(const ProFeature* feature, int index) {
  ProGeomitem item{};
  ProSurface surface = nullptr;
  if (!nthFeatureItem(feature, PRO_SURFACE, index, item)) return nullptr;
  ProGeomitemToSurface(&item, &surface);
  return surface;
}

// The user data must point to an int32_t that the caller has set to its start value, because the
// callback only adds one per item. Returning PRO_TK_NO_ERROR keeps the visit going through the
// remaining axes.
ProError CountAxesInFeatureActionCallback(ProGeomitem*, ProError, ProAppData count) {
  ++*static_cast<int32_t*>(count);
  return PRO_TK_NO_ERROR;
}

// Copies the first visited item and stops the visit by returning an error code. Without the abort
// each later surface would overwrite the copy, and the caller would get the last one.
ProError GetSurfaceFromFeatureActionCallback(ProGeomitem* item, ProError, ProAppData surface) {
  *static_cast<ProGeomitem*>(surface) = *item;
  return PRO_TK_USER_ABORT;
}

// The search record of GetFirstCSysFromSolid.
struct firstCsysFindS {
  ProCsys found = nullptr;
  int active = 1;
};

// Does not stop the visit: the remaining coordinate systems still pass through, but once found is
// set they leave it alone, so the first one wins.
ProError GetFirstCSysFromSolidCallback(ProCsys csys, ProError, ProAppData data) {
  auto* find = static_cast<firstCsysFindS*>(data);
  if (find->active && !find->found) find->found = csys;
  return PRO_TK_NO_ERROR;
}

// The search record of getFirstModelCoordFeature.
struct firstCoordFeatureS {
  // Zero-initialized, so this is what getFirstModelCoordFeature copies out when no feature
  // matched.
  ProFeature feature{};
  bool found = false;
};

// Keeps the first feature of type csysFeature. The found flag is tested first, so after a match
// the rest of the visit skips the type query. A feature whose type cannot be read is passed over.
ProError firstCoordFeatureAction(ProFeature* feature, ProError, ProAppData data) {
  auto* find = static_cast<firstCoordFeatureS*>(data);
  ProFeattype type = 0;
  if (!find->found && ProFeatureTypeGet(feature, &type) == PRO_TK_NO_ERROR && type == csysFeature) {
    find->feature = *feature;
    find->found = true;
  }
  return PRO_TK_NO_ERROR;
}

// Collects instead of acting during the visit: the features are copied to a
// blockListT<ProFeature>, which getFirstModelCoordSelection walks after the visit has ended.
ProError appendComponentFeature(ProFeature* feature, ProError, ProAppData data) {
  ProFeattype type = 0;
  if (ProFeatureTypeGet(feature, &type) == PRO_TK_NO_ERROR && type == componentFeature)
    tkAppend(*static_cast<blockListT<ProFeature>*>(data), *feature);
  return PRO_TK_NO_ERROR;
}

// The first item of the type of the n-th visible feature of the feature type: 0, or -1.
ProError nthDatumItem(ProSolid solid, int32_t n, int featureType, int itemType, ProGeomitem* out) {
  ProFeature* features = nullptr;
  if (ProUtilCollectSolidFeatures(solid, ProUtilFeatvisFilterAction, &features) != PRO_TK_NO_ERROR)
    return PRO_TK_GENERAL_ERROR;
  int size = 0;
  ProArraySizeGet(features, &size);
  ProError result = PRO_TK_GENERAL_ERROR;
  // Here seen counts only features of the wanted type, and n starts at 0. With n = 1 and the types
  // plane, axis, plane, the first plane compares 0 with 1 and is skipped, the axis is not counted,
  // and the second plane compares 1 with 1 and is taken. A negative n matches nothing and gives
  // the error.
  for (int i = 0, seen = 0; i < size; ++i) {
    ProFeattype type = 0;
    if (ProFeatureTypeGet(&features[i], &type) != PRO_TK_NO_ERROR || type != featureType) continue;
    if (seen++ != n) continue;
    ProGeomitem item{};
    if (out && nthFeatureItem(&features[i], itemType, 0, item)) {
      *out = item;
      result = PRO_TK_NO_ERROR;
    }
    // The search ends at the n-th feature even if it has no item of the type. The result is then
    // the error, not the item of a later feature.
    break;
  }
  ProArrayFree(reinterpret_cast<ProArray*>(&features));
  return result;
}

// A row without a value, marked PRO_VALUE_UNUSED. The tree is written as a flat list in which
// level gives the depth: a row belongs to the nearest earlier row whose level is one lower.
ProUtilElemtreeRow row(int level, ProElemId id) { return {level, id, {PRO_VALUE_UNUSED, {}}}; }
// Starts from the empty row and sets the type tag together with the matching union member. The two
// must agree, since the tag tells the reader of the row which member holds the value.
ProUtilElemtreeRow intRow(int level, ProElemId id, int value) {
  ProUtilElemtreeRow made = row(level, id);
  made.data.type = PRO_VALUE_TYPE_INT;
  made.data.v.i = value;
  return made;
}
ProUtilElemtreeRow doubleRow(int level, ProElemId id, double value) {
  ProUtilElemtreeRow made = row(level, id);
  made.data.type = PRO_VALUE_TYPE_DOUBLE;
  made.data.v.d = value;
  return made;
}

constexpr double pi = 3.141592653589793;
double degrees(double radians) { return radians * 180 / pi; }

}  // namespace

// Layers.

int32_t GetModelLayer(ProMdl model, const mzComStringC& name, ProLayer* layer) {
  // The lookup takes a fixed-size wide name, so the string is converted to a ProName first. Any
  // status other than PRO_TK_NO_ERROR, not just a missing layer, comes back as tkFalse.
  ProName wname;
  StringToProName(name, wname);
  return tkLoggedCall("ProMdlLayerGet(model, wname, layer)",
                      [&] { return ProMdlLayerGet(model, wname, layer); }) == PRO_TK_NO_ERROR
             ? tkTrue
             : tkFalse;
}

// Wraps the feature as a layer item from its type, id and owner, then adds that item to the layer.
// Nothing here takes the feature off a layer it is already on.
ProError MoveFeatureToLayer(const ProFeature* feature, ProLayer* layer) {
  if (!feature || !layer) return PRO_TK_BAD_INPUTS;
  ProLayerItem featureAsLayerItem{};
  ProError error = tkCheckedCall(
      "error = ProLayerItemInit((ProLayerType)feature->type, feature->id, feature->owner, "
      "&featureAsLayerItem)",
      [&] { return ProLayerItemInit(feature->type, feature->id, feature->owner, &featureAsLayerItem); });
  if (error != PRO_TK_NO_ERROR) return error;
  error = tkCheckedCall("error = ProLayerItemAdd(layer, &featureAsLayerItem)",
                        [&] { return ProLayerItemAdd(layer, &featureAsLayerItem); });
  return error;
}

ProError CountAxesInFeature(const ProFeature* feature, int32_t* count) {
  if (!feature || !count) return PRO_TK_BAD_INPUTS;
  return tkCheckedCall(
      "error = ProFeatureGeomitemVisit(feature, PRO_AXIS, CountAxesInFeatureActionCallback, 0, count)", [&] {
        return ProFeatureGeomitemVisit(feature, PRO_AXIS, CountAxesInFeatureActionCallback, nullptr, count);
      });
}

// The axis visit must succeed first: if it reports an error, that error is returned and the layer
// stays unchanged. What goes on the layer is the feature itself, not its separate axes.
ProError MoveAxisFeatureToLayer(const ProFeature* feature, ProLayer* layer) {
  if (!feature || !layer) return PRO_TK_BAD_INPUTS;
  int32_t numAxes = 0;
  ProError error = tkCheckedCall("error = CountAxesInFeature(feature, &numAxes)",
                                 [&] { return CountAxesInFeature(feature, &numAxes); });
  if (error != PRO_TK_NO_ERROR) return error;
  return tkCheckedCall("error = MoveFeatureToLayer(feature, layer)",
                       [&] { return MoveFeatureToLayer(feature, layer); });
}

// Geometry lookups.

ProError GetSurfaceFromFeature(const ProFeature* feature, ProGeomitem* surface) {
  if (!surface) return PRO_TK_BAD_INPUTS;
  // The id serves as the found mark. The callback ends the visit with an abort code when it
  // succeeds, so the status of the visit cannot tell success from failure; an id still at -1 means
  // that no surface was copied.
  surface->id = -1;
  tkLoggedCall(
      "error = ProFeatureGeomitemVisit(feature, PRO_SURFACE, GetSurfaceFromFeatureActionCallback, 0, "
      "surface)",
      [&] {
        return ProFeatureGeomitemVisit(feature, PRO_SURFACE, GetSurfaceFromFeatureActionCallback, nullptr,
                                       surface);
      });
  return surface->id == -1 ? PRO_TK_NOT_EXIST : PRO_TK_NO_ERROR;
}

// Finds the geometry at the point and uses only the first hit. A surface is returned directly; for
// an edge the first of its two neighbouring surfaces is returned. For a hit of another type the
// call succeeds with a null *pOutResult, so callers must test the handle as well as the status.
ProError GetSurfaceAtPoint(ProMdl model, const double position[3], ProSurface* pOutResult) {
  return tkTraceResult("GetSurfaceAtPoint(model, position, pOutResult)", [&]() -> ProError {
    if (!pOutResult) return PRO_TK_BAD_INPUTS;
    *pOutResult = nullptr;
    // ProGeometryAtPointFind takes a non-const point, so the caller's const position is copied to
    // a local one.
    ProPoint3d proPosition = {position[0], position[1], position[2]};
    ProSelection* geometriesAsSelection = nullptr;
    int nGeometries = 0;
    if (tkCheckedCall(
            "(ProGeometryAtPointFind((ProPart)model, proPosition, &geometriesAsSelection, &nGeometries))",
            [&] {
              return ProGeometryAtPointFind(model, proPosition, &geometriesAsSelection, &nGeometries);
            }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    // With no hits there are no selections to release, only the array itself. This happens before
    // the guard below exists, so the array is not freed twice.
    if (nGeometries <= 0) {
      ProArrayFree(reinterpret_cast<ProArray*>(&geometriesAsSelection));
      return PRO_TK_GENERAL_ERROR;
    }
    // The selections are freed on every way out.
    struct releaseS {
      // A reference to the local pointer, so the destructor frees whatever the variable holds when
      // the scope ends.
      ProSelection*& selections;
      bool done = false;
      ~releaseS() {
        if (!done) ProSelectionarrayFree(selections);
      }
    } release{geometriesAsSelection};
    ProModelitem geometryAsModelitem{};
    if (tkCheckedCall("(ProSelectionModelitemGet(geometriesAsSelection[0], &geometryAsModelitem))", [&] {
          return ProSelectionModelitemGet(geometriesAsSelection[0], &geometryAsModelitem);
        }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    if (geometryAsModelitem.type == PRO_SURFACE) {
      // The selection gives only a type and an id. The surface handle has to be looked up from
      // that id in the model.
      if (tkCheckedCall("(ProSurfaceInit(model, geometryAsModelitem.id, pOutResult))", [&] {
            return ProSurfaceInit(model, geometryAsModelitem.id, pOutResult);
          }) != PRO_TK_NO_ERROR)
        return PRO_TK_GENERAL_ERROR;
    } else if (geometryAsModelitem.type == PRO_EDGE) {
      ProEdge edge = nullptr, adjEdge1 = nullptr, adjEdge2 = nullptr;
      ProSurface adjSurface2 = nullptr;
      if (tkCheckedCall("(ProEdgeInit((ProSolid)model, geometryAsModelitem.id, &edge))",
                        [&] { return ProEdgeInit(model, geometryAsModelitem.id, &edge); }) != PRO_TK_NO_ERROR)
        return PRO_TK_GENERAL_ERROR;
      // The first neighbour is written straight to the caller's pointer. The second surface and
      // both adjacent edges are required by the call but are not used further.
      if (tkCheckedCall("(ProEdgeNeighborsGet(edge, &adjEdge1, &adjEdge2, pOutResult, &adjSurface2))", [&] {
            return ProEdgeNeighborsGet(edge, &adjEdge1, &adjEdge2, pOutResult, &adjSurface2);
          }) != PRO_TK_NO_ERROR)
        return PRO_TK_GENERAL_ERROR;
    }
    // Set before the explicit free, so that the guard does not free the array a second time, even
    // when that call reports an error and the function returns early.
    release.done = true;
    if (tkCheckedCall("(ProSelectionarrayFree(geometriesAsSelection))",
                      [&] { return ProSelectionarrayFree(geometriesAsSelection); }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    return PRO_TK_NO_ERROR;
  });
}

// Returns null when the visit meets no coordinate system. The status of the visit is not passed
// on, so the handle is the only sign of success; the callers in createDatumPoints and
// getFirstModelCoordSelection test it.
ProCsys GetFirstCSysFromSolid(ProSolid model) {
  firstCsysFindS find;
  tkCheckedCall(
      "ProSolidCsysVisit((ProSolid)model, (ProCsysVisitAction)GetFirstCSysFromSolidCallback, 0, "
      "(ProAppData)&find)",
      [&] { return ProSolidCsysVisit(model, GetFirstCSysFromSolidCallback, nullptr, &find); });
  return find.found;
}

// The returned status is that of the visit and does not say whether a feature matched. Without a
// match *feature is overwritten with a zeroed record.
ProError getFirstModelCoordFeature(ProSolid solid, ProFeature* feature) {
  firstCoordFeatureS find;
  const ProError status = ProSolidFeatVisit(solid, firstCoordFeatureAction, nullptr, &find);
  if (feature) *feature = find.feature;
  return status;
}

ProSurface GetFeatureFirstSurface(const ProFeature* feature) { return nthFeatureSurface(feature, 0); }

ProSurface GetFeatureSecondSurface(const ProFeature* feature) { return nthFeatureSurface(feature, 1); }

// Same lookup as for surfaces, but with quiltItem as the item type. Null when the feature has no
// quilt or the collection fails.
ProQuilt GetFeatureFirstQuilt(const ProFeature* feature) {
  ProGeomitem item{};
  ProQuilt quilt = nullptr;
  if (!nthFeatureItem(feature, quiltItem, 0, item)) return nullptr;
  ProGeomitemToQuilt(&item, &quilt);
  return quilt;
}

// Walks the selections in order until one settles the result. An edge counts if a neighbouring
// surface is a plane, and then both edge and surface are set; a selected planar surface sets only
// surface, and edge stays null. Both output pointers may be null.
int32_t FindPlanarSurfaceAtSelection(ProMdl model, int32_t count, const ProSelection* selections,
                                     ProEdge* edge, ProSurface* surface) {
  if (edge) *edge = nullptr;
  if (surface) *surface = nullptr;
  if (count <= 0) return tkFalse;
  for (int32_t i = 0; i < count; ++i) {
    ProModelitem mod_item{};
    // A selection whose item cannot be read gives nothing to look at.
    if (tkCheckedCall("ProSelectionModelitemGet(sel_array[i],&mod_item)",
                      [&] { return ProSelectionModelitemGet(selections[i], &mod_item); }) != PRO_TK_NO_ERROR)
      continue;
    ProSrftype type = 0;
    if (mod_item.type == PRO_EDGE) {
      ProEdge be = nullptr, e1 = nullptr, e2 = nullptr;
      ProSurface s1 = nullptr, s2 = nullptr;
      ProError error = tkCheckedCall("ProEdgeInit((sld_part*)model,mod_item.id,&be)",
                                     [&] { return ProEdgeInit(model, mod_item.id, &be); });
      if (error != PRO_TK_NO_ERROR) return error;
      error = tkCheckedCall("ProEdgeNeighborsGet(be,&e1,&e2,&s1,&s2)",
                            [&] { return ProEdgeNeighborsGet(be, &e1, &e2, &s1, &s2); });
      if (error != PRO_TK_NO_ERROR) return error;
      ProSurface candidate = nullptr;
      // The first neighbour has priority: when both sides of the edge are planes, s1 is returned
      // and s2 is not queried.
      tkCheckedCall("ProSurfaceTypeGet ( s1,&type)", [&] { return ProSurfaceTypeGet(s1, &type); });
      if (type == PRO_SRF_PLANE) {
        candidate = s1;
      } else {
        // Cleared so that, if the second query fails, the type read for s1 is not taken for that
        // of s2.
        type = 0;
        tkCheckedCall("ProSurfaceTypeGet ( s2,&type)", [&] { return ProSurfaceTypeGet(s2, &type); });
        if (type == PRO_SRF_PLANE) candidate = s2;
      }
      // An edge between two curved surfaces does not end the search; the next selection is tried.
      // This differs from the surface case below, where a surface that is not a plane ends it with
      // tkFalse.
      if (!candidate) continue;
      if (edge) *edge = be;
      if (surface) *surface = candidate;
      return tkTrue;
    }
    // Any item that is neither an edge nor a surface ends the search at once, even if a later
    // selection would be a plane.
    if (mod_item.type != PRO_SURFACE) return tkFalse;
    ProSurface sur = nullptr;
    tkCheckedCall("ProSurfaceInit((sld_part*)model,mod_item.id,&sur)",
                  [&] { return ProSurfaceInit(model, mod_item.id, &sur); });
    tkCheckedCall("ProSurfaceTypeGet ( sur,&type)", [&] { return ProSurfaceTypeGet(sur, &type); });
    if (type != PRO_SRF_PLANE) return tkFalse;
    if (surface) *surface = sur;
    return tkTrue;
  }
  return tkFalse;
}

// Here n counts from 0 over the visible datum plane features, and the result is the first surface
// item of that feature. A null surface gives the error.
ProError GetNthDatumPlaneSurface(ProSolid solid, int32_t n, ProGeomitem* surface) {
  return nthDatumItem(solid, n, datumPlaneFeature, PRO_SURFACE, surface);
}

ProError GetNthDatumAxis(ProSolid solid, int32_t n, ProGeomitem* axis) {
  return nthDatumItem(solid, n, datumAxisFeature, PRO_AXIS, axis);
}

// A visit action whose user data must point to a ProCsys. It does not stop the visit, so with
// several items each conversion writes to the same handle.
ProError GetCsysFromFeatureItemCallback(ProGeomitem* item, ProError, ProAppData csys) {
  ProGeomitemToCsys(item, static_cast<ProCsys*>(csys));
  return PRO_TK_NO_ERROR;
}

// Datum points, groups and coordinate-system selections.

ProError createDatumPoints(ProSolid model, ProCsys csys, const blockListT<vectorC3d<double>>& points,
                           ProFeature* feature) {
  return tkTraceScope("createDatumPoints(model, csys, points, feature)", [&]() -> ProError {
    // The points are given relative to a coordinate system, so one is required: a null csys stands
    // for the first one in the model, and a model without any gives an error before anything is
    // allocated.
    if (!csys) csys = GetFirstCSysFromSolid(model);
    if (!csys) return PRO_TK_GENERAL_ERROR;
    ProGeomitem csysAsGeomitem{};
    ProError error = tkCheckedCall("error = ProCsysToGeomitem((ProSolid)model, csys, &csysAsGeomitem)",
                                   [&] { return ProCsysToGeomitem(model, csys, &csysAsGeomitem); });
    if (error != PRO_TK_NO_ERROR) return PRO_TK_GENERAL_ERROR;
    // The element tree refers to the coordinate system through a selection, which is why the
    // handle is first turned into a geometry item and then wrapped here.
    ProSelection csys_sel = nullptr;
    error = tkCheckedCall("error = ProSelectionAlloc(0, &csysAsGeomitem, &csys_sel)",
                          [&] { return ProSelectionAlloc(nullptr, &csysAsGeomitem, &csys_sel); });
    if (error != PRO_TK_NO_ERROR) return PRO_TK_GENERAL_ERROR;

    std::vector<ProUtilElemtreeRow> dynArray;
    // Six rows before the loop, one root and five at level 1, then four for each point. Three
    // points make 6 + 4 * 3 = 18 rows. Adding a row below means changing this count to keep the
    // single allocation.
    dynArray.reserve(6 + 4 * size_t{points.count()});
    dynArray.push_back(row(0, 386));
    dynArray.push_back(intRow(1, 387, 931));
    dynArray.push_back(intRow(1, 3179, 6));
    dynArray.push_back(intRow(1, 3113, 0));
    ProUtilElemtreeRow reference = row(1, 3114);
    reference.data.type = PRO_VALUE_TYPE_SELECTION;
    reference.data.v.r = csys_sel;
    dynArray.push_back(reference);
    // The parent of all points. It must be the last level 1 row, since the level 2 rows that
    // follow attach to the nearest level 1 row above them.
    dynArray.push_back(row(1, 3121));
    for (uint32_t i = 0; i < points.count(); ++i) {
      // One level 2 row per point, followed by its x, y and z at level 3. The three doubles belong
      // to this row only because they come directly after it.
      dynArray.push_back(row(2, 3120));
      dynArray.push_back(doubleRow(3, 3117, points[i].x));
      dynArray.push_back(doubleRow(3, 3118, points[i].y));
      dynArray.push_back(doubleRow(3, 3119, points[i].z));
    }
    const int filled = static_cast<int>(dynArray.size());
    ProElement pro_e_feature_tree = nullptr;
    tkCheckedCall("ProUtilElemtreeCreate(dynArray,filled, 0, &pro_e_feature_tree)", [&] {
      return ProUtilElemtreeCreate(dynArray.data(), filled, nullptr, &pro_e_feature_tree);
    });

    // The new feature is created in the model as a whole, so the model itself is wrapped as an
    // item and then as a selection with no component path.
    ProModelitem modelitem{};
    ProSelection model_sel = nullptr;
    ProMdlToModelitem(model, &modelitem);
    ProSelectionAlloc(nullptr, &modelitem, &model_sel);
    const ProFeatureCreateOptions opts[] = {2, 4};
    ProErrorlist errors{};
    tkCheckedCall(
        "ProFeatureCreate (model_sel, pro_e_feature_tree, opts, (sizeof(opts)/(sizeof(opts[0]))),feature, "
        "&errors)",
        [&] {
          return ProFeatureCreate(model_sel, pro_e_feature_tree, opts, static_cast<int>(std::size(opts)),
                                  feature, &errors);
        });
    tkCheckedCall("ProElementFree (&pro_e_feature_tree )",
                  [&] { return ProElementFree(&pro_e_feature_tree); });
    // The selections are the layer's own; the tree keeps copies of what it needs.
    ProSelectionFree(&model_sel);
    ProSelectionFree(&csys_sel);
    return PRO_TK_NO_ERROR;
  });
}

ProError createDatumPoints(ProSolid model, const blockListT<vectorC3d<double>>& points, ProFeature* feature) {
  return createDatumPoints(model, nullptr, points, feature);
}

ProError CreateGroup(ProSolid model, const ProFeature* features, int32_t nFeatures, const char16_t* groupName,
                     ProGroup* group) {
  return tkTraceResult("CreateGroup(model, features, nFeatures, groupName, group)", [&]() -> ProError {
    std::vector<int> ids;
    // The group call takes feature ids, not feature records. With a null features pointer the loop
    // does not run and the call gets a count of 0, whatever nFeatures says.
    for (int32_t i = 0; features && i < nFeatures; ++i) ids.push_back(features[i].id);
    return ProLocalGroupCreate(model, ids.data(), static_cast<int>(ids.size()), groupName, group);
  });
}

// For an assembly with searchSkeletons set, the first skeleton component that has a coordinate
// system is used; otherwise the model's own first one. The selection is allocated here and is the
// caller's to free with ProSelectionFree.
ProError getFirstModelCoordSelection(ProSolid model, int32_t searchSkeletons, ProSelection* selection) {
  ProMdlType modelType = PRO_MDL_UNUSED;
  if (ProMdlTypeGet(model, &modelType) != PRO_TK_NO_ERROR) return PRO_TK_GENERAL_ERROR;
  if (searchSkeletons != 0 && modelType == PRO_MDL_ASSEMBLY) {
    blockListT<ProFeature> features;
    ProSolidFeatVisit(model, appendComponentFeature, nullptr, &features);
    for (uint32_t i = 0; i < features.count(); ++i) {
      ProMdl mdl = nullptr;
      ProBoolean skeleton = PRO_B_FALSE;
      // The tests run in order, and mdl is used only once it has been read. A component whose
      // model cannot be obtained is skipped like one that is no skeleton, and the search goes on.
      if (ProAsmcompMdlGet(&features[i], &mdl) != PRO_TK_NO_ERROR ||
          ProMdlIsSkeleton(mdl, &skeleton) != PRO_TK_NO_ERROR || !skeleton)
        continue;
      ProCsys sys = GetFirstCSysFromSolid(mdl);
      if (!sys) continue;
      ProGeomitem item{};
      tkCheckedCall("ProCsysToGeomitem((sld_part*)mdl,sys,&item)",
                    [&] { return ProCsysToGeomitem(mdl, sys, &item); });
      // The coordinate system belongs to the component's model, so the selection needs a path from
      // the assembly to it. The path holds one id because the visited features are direct
      // components of the assembly.
      ProAsmcomppath compPath{};
      tkCheckedCall("ProAsmcomppathInit((sld_part*)model,&features[i].id,1,&compPath)",
                    [&] { return ProAsmcomppathInit(model, &features[i].id, 1, &compPath); });
      tkCheckedCall("ProSelectionAlloc (&compPath,&item, selection)",
                    [&] { return ProSelectionAlloc(&compPath, &item, selection); });
      return PRO_TK_NO_ERROR;
    }
  }
  // Reached for parts, for calls without skeleton search, and for assemblies where no skeleton has
  // a coordinate system. The selection needs no path, since the item lies in the model itself.
  ProCsys sys = GetFirstCSysFromSolid(model);
  if (!sys) return PRO_TK_GENERAL_ERROR;
  ProGeomitem item{};
  tkCheckedCall("ProCsysToGeomitem((sld_part*)model,sys,&item)",
                [&] { return ProCsysToGeomitem(model, sys, &item); });
  tkCheckedCall("ProSelectionAlloc (0,&item, selection)",
                [&] { return ProSelectionAlloc(nullptr, &item, selection); });
  return PRO_TK_NO_ERROR;
}

ProError GetAsmcomppathMatrix(ProAsmcomppath path, bool bottomUp, ProMatrix pOutMatrix) {
  return tkTraceResult("GetAsmcomppathMatrix(path, bottomUp, pOutMatrix)", [&]() -> ProError {
    // Filled locally and copied only after success, so on an error pOutMatrix keeps its earlier
    // content.
    ProMatrix matrix{};
    if (tkCheckedCall("(ProAsmcomppathTrfGet(&path, bottomUp ? PRO_B_TRUE : PRO_B_FALSE, matrix))", [&] {
          return ProAsmcomppathTrfGet(&path, bottomUp ? PRO_B_TRUE : PRO_B_FALSE, matrix);
        }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) pOutMatrix[r][c] = matrix[r][c];
    return PRO_TK_NO_ERROR;
  });
}

// Matrices.

ProMatrix& GetCsysMatrix(ProCsys csys, ProMatrix& matrix) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[r][c] = r == c ? 1.0 : 0.0;
  ProGeomitemdata* data = nullptr;
  if (ProCsysdataGet(csys, &data) != PRO_TK_NO_ERROR || !data) return matrix;
  const ProCsysdata& frame = *data->data.p_csys_data;
  const double* rows[4] = {frame.x_vector, frame.y_vector, frame.z_vector, frame.origin};
  // Only three columns are copied. The fourth keeps 0, 0, 0, 1 from the identity, which a
  // transformation matrix of this layout needs.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) matrix[r][c] = rows[r][c];
  ProGeomitemdataFree(&data);
  return matrix;
}

// Splits the rotation into angles in degrees about x, y and z, applied in that order to row
// vectors. With rows (0 1 0), (-1 0 0), (0 0 1), m[0][2] is 0, so the first two angles are 0 and
// the third is atan2(1, 0), which is 90. The three pointers must not be null.
void MatrixToRotationAngles(const ProMatrix m, double* first, double* second, double* third) {
  double a = 0, b = 0, c = 0;
  if (std::fabs(m[0][2]) < 0.99999999) {
    a = std::atan2(m[1][2], m[2][2]);
    b = std::atan2(-m[0][2], std::sqrt(m[1][2] * m[1][2] + m[2][2] * m[2][2]));
    c = std::atan2(m[0][1], m[0][0]);
  } else if (m[0][2] >= 0) {
    a = std::atan2(-m[1][0], m[1][1]);
    b = -pi / 2;
  } else {
    a = std::atan2(m[1][0], m[1][1]);
    b = pi / 2;
  }
  *first = degrees(a);
  *second = degrees(b);
  *third = degrees(c);
}

// Computes b times a, so with row vectors b acts first and then a. If b moves by (5, 0, 0) and a
// turns x into y, the last row becomes 0 5 0 1: the offset is turned too. Swapping the arguments
// would leave it at 5 0 0 1.
ProMatrix& MultiplyMatrix4x4(const ProMatrix a, ProMatrix& result, const ProMatrix b) {
  // Into a copy first: result may be a or b.
  ProMatrix product{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) product[r][c] += b[r][k] * a[k][c];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) result[r][c] = product[r][c];
  return result;
}
