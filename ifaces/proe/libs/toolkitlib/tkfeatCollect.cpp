// The toolkit layer's collections over features, components and geometry, the tangency of two
// faces and the groups of tangent faces of a ring.

#include <cmath>
#include <memory>

#include "proe/tkFeatures.h"

namespace {

enum : int { componentModelAssembly = PRO_MDL_ASSEMBLY };

// Appends a toolkit array of records to the list and frees the array.
template <class T>
void appendArray(T* array, blockListT<T>& list) {
  // Starting at 0 means that a size query that fails appends nothing, while the array is still
  // freed.
  int size = 0;
  ProArraySizeGet(array, &size);
  for (int i = 0; i < size; ++i) tkAppend(list, array[i]);
  ProArrayFree(reinterpret_cast<ProArray*>(&array));
}

// The solid's visible features, a toolkit array the caller frees; null when they cannot be
// collected.
ProFeature* visibleFeatures(ProSolid model) {
  ProFeature* features = nullptr;
  if (ProUtilCollectSolidFeatures(model, ProUtilFeatvisFilterAction, &features) != PRO_TK_NO_ERROR)
    return nullptr;
  return features;
}

// Visit action: the list travels through the untyped data pointer, so the visit must be started
// with a list of exactly this element type. Answering PRO_TK_NO_ERROR keeps the visit going;
// another value would end it early.
ProError appendContour(ProContour contour, ProError status, ProAppData data) {
  if (status == PRO_TK_NO_ERROR) tkAppend(*static_cast<blockListT<ProContour>*>(data), contour);
  return PRO_TK_NO_ERROR;
}

ProError appendEdge(ProEdge edge, ProError status, ProAppData data) {
  if (status == PRO_TK_NO_ERROR) tkAppend(*static_cast<blockListT<ProEdge>*>(data), edge);
  return PRO_TK_NO_ERROR;
}

// The feature visit delivers geometry items, so each is turned into its edge handle before it
// joins the list.
ProError appendFeatureEdge(ProGeomitem* item, ProError, ProAppData data) {
  ProEdge edge = nullptr;
  ProGeomitemToEdge(item, &edge);
  tkAppend(*static_cast<blockListT<ProEdge>*>(data), edge);
  return PRO_TK_NO_ERROR;
}

// One absolute tolerance of 1e-6 serves both uses: positions in model units and the components of
// surface normals.
bool samePoint(const double* a, const double* b) {
  return isSamePoint3d(vectorC3d<double>(a[0], a[1], a[2]), vectorC3d<double>(b[0], b[1], b[2]), 1e-6);
}

// One recursion level of collectComponentFeaturesFromAssembly; truncated is set once the deepest
// level a component path can hold has been reached and logged.
ProError collectComponents(ProSolid model, int32_t flags, blockListT<ProAsmcomp>& components,
                           blockListT<ProAsmcomppath>* paths, const ProAsmcomppath* parentPath, int32_t depth,
                           bool& truncated) {
  // A depth of 1 takes the model's direct components only, 2 adds those of its subassemblies. A
  // negative depth never counts down to 0, so just the path length limits the descent.
  if (depth == 0) return PRO_TK_NO_ERROR;
  // A path holds at most PRO_MAX_ASSEM_LEVEL ids: the components of a model at that depth would
  // need one more, so they are left out.
  if (parentPath && parentPath->table_num >= PRO_MAX_ASSEM_LEVEL) {
    // The flag is shared by all levels of one collection, so a wide assembly with many branches
    // that are too deep logs the message once.
    if (!truncated)
      mzLogMessage("collectComponentFeaturesFromAssembly: components below 25 assembly levels are left out");
    truncated = true;
    return PRO_TK_NO_ERROR;
  }
  ProAsmcomp* comps = nullptr;
  const ProError res = tkLoggedCall("res=ProUtilCollectAsmcomp((ProAssembly)model,&comps)",
                                    [&] { return ProUtilCollectAsmcomp(model, &comps); });
  if (res != PRO_TK_NO_ERROR) return res;
  int size = 0;
  tkCheckedCall("ProArraySizeGet(comps,&size)", [&] { return ProArraySizeGet(comps, &size); });
  for (int i = 0; i < size; ++i) {
    const ProAsmcomp comp = comps[i];
    ProMdl mdl = nullptr;
    const ProError read =
        tkLoggedCall("ProAsmcompMdlGet(&comp,&mdl)", [&] { return ProAsmcompMdlGet(&comp, &mdl); });
    // An unreadable component is skipped unless tkCollectUnreadable asks for it. When it is kept,
    // the null model carries it past the skeleton test and the descent, both of which need a
    // model.
    if (read != PRO_TK_NO_ERROR) {
      mdl = nullptr;
      if (!(flags & tkCollectUnreadable)) continue;
    }
    if (mdl) {
      ProBoolean isSk = PRO_B_FALSE;
      // A component whose skeleton state cannot be determined is left out, whatever the flags say.
      if (tkCheckedCall("ProMdlIsSkeleton(mdl,&isSk)", [&] { return ProMdlIsSkeleton(mdl, &isSk); }) !=
          PRO_TK_NO_ERROR)
        continue;
      if (isSk && !(flags & tkCollectSkeletons)) continue;
    }
    // The component is appended before its own children, so the list is in depth-first order with
    // each assembly ahead of its contents.
    tkAppend(components, comp);
    // Each component extends its own copy of the parent path, so siblings never see each other's
    // ids. Below a parent path {5}, component 9 gets {5, 9} with table_num 2, and the next sibling
    // starts from {5} again.
    ProAsmcomppath infoLocal{};
    if (parentPath) {
      infoLocal = *parentPath;
    } else {
      infoLocal.owner = model;
      infoLocal.table_num = 0;
    }
    // The level check at the top guarantees table_num is below PRO_MAX_ASSEM_LEVEL here, so the
    // write stays inside the table.
    infoLocal.comp_id_table[infoLocal.table_num++] = comp.id;
    if (paths) {
      ProAsmcomppath pa{};
      tkCheckedCall(
          "ProAsmcomppathInit(infoLocal.owner,infoLocal.comp_id_table,infoLocal.table_num,&pa)", [&] {
            return ProAsmcomppathInit(infoLocal.owner, infoLocal.comp_id_table, infoLocal.table_num, &pa);
          });
      // The path is appended even when its initialisation failed. That gives one path for each
      // component, so two lists that start with equal counts can be read by the same index.
      tkAppend(*paths, pa);
    }
    // The descent uses infoLocal and not pa, so it works the same when the caller wants no paths.
    if ((flags & tkCollectDescend) && mdl) {
      ProMdlType type = PRO_MDL_UNUSED;
      tkCheckedCall("ProMdlTypeGet(mdl,&type)", [&] { return ProMdlTypeGet(mdl, &type); });
      if (type != componentModelAssembly) continue;
      // The status of the lower level is dropped: a subassembly whose components cannot be
      // collected contributes none, and its siblings are still visited.
      collectComponents(mdl, flags, components, paths, &infoLocal, depth - 1, truncated);
    }
  }
  tkCheckedCall("ProArrayFree((void**)&comps)",
                [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&comps)); });
  return PRO_TK_NO_ERROR;
}

}  // namespace

// The list is emptied first, so after a failure it holds nothing. The geometry item collections
// below append to what the caller already has.
ProError collectFeatures(ProSolid model, blockListT<ProFeature>& outFeatures) {
  outFeatures.removeAll();
  ProFeature* features = visibleFeatures(model);
  if (!features) return PRO_TK_GENERAL_ERROR;
  appendArray(features, outFeatures);
  return PRO_TK_NO_ERROR;
}

// Items are appended type by type, in the order of the types list. A type that cannot be collected
// for this feature is skipped, so the answer is PRO_TK_NO_ERROR even when nothing was found.
ProError CollectFeatureGeomitemsOfTypes(const ProFeature* feature, const blockListT<int32_t>& types,
                                        blockListT<ProGeomitem>& outItems) {
  for (uint32_t i = 0; i < types.count(); ++i) {
    ProGeomitem* items = nullptr;
    if (ProUtilCollectFeatureGeomitems(feature, types[i], &items) != PRO_TK_NO_ERROR) continue;
    appendArray(items, outItems);
  }
  return PRO_TK_NO_ERROR;
}

ProError CollectVisibleFeaturesGeomitems(ProSolid model, const blockListT<int32_t>& types,
                                         blockListT<ProGeomitem>& outItems) {
  ProFeature* features = visibleFeatures(model);
  if (!features) return PRO_TK_GENERAL_ERROR;
  // The array is freed also when a list cannot grow.
  const std::unique_ptr<ProFeature*, void (*)(ProFeature**)> owned(
      &features, [](ProFeature** array) { ProArrayFree(reinterpret_cast<ProArray*>(array)); });
  int size = 0;
  ProArraySizeGet(features, &size);
  // The result is ordered by feature first and by type within each feature.
  for (int i = 0; i < size; ++i) CollectFeatureGeomitemsOfTypes(&features[i], types, outItems);
  return PRO_TK_NO_ERROR;
}

ProError collectComponentFeaturesFromAssembly(ProSolid model, int32_t flags,
                                              blockListT<ProAsmcomp>& components,
                                              blockListT<ProAsmcomppath>* paths,
                                              const ProAsmcomppath* parentPath, int32_t depth) {
  bool truncated = false;
  return collectComponents(model, flags, components, paths, parentPath, depth, truncated);
}

// Works in two passes: the surface's contours are gathered into a local list, then each contour's
// edges are appended to the caller's list, which is not emptied.
ProError GetSurfaceEdges(ProSurface surface, blockListT<ProEdge>* edges) {
  blockListT<ProContour> contours;
  ProSurfaceContourVisit(surface, appendContour, nullptr, &contours);
  for (uint32_t i = 0; i < contours.count(); ++i)
    ProContourEdgeVisit(surface, contours[i], appendEdge, nullptr, edges);
  contours.clear();
  return PRO_TK_NO_ERROR;
}

ProError GetFeatureEdges(const ProFeature* pFeature, blockListT<ProEdge>* pOutEdges) {
  return tkTraceResult("GetFeatureEdges(pFeature, pOutEdges)", [&]() -> ProError {
    return ProFeatureGeomitemVisit(pFeature, PRO_EDGE, appendFeatureEdge, nullptr, pOutEdges);
  });
}

// Two faces count as tangent when, at the middle of at least one edge they share, both pass
// through the same point with the same normal. Faces without a common edge give 0. The status of
// the toolkit calls is only logged; the answer is PRO_TK_NO_ERROR whenever tangential is given.
ProError AreSurfacesTangential(ProSurface surface1, ProSurface surface2, int32_t* tangential) {
  if (!tangential) return PRO_TK_BAD_INPUTS;
  *tangential = 0;
  ProError error = PRO_TK_NO_ERROR;
  blockListT<ProEdge> edges1;
  error = tkCheckedCall("error = GetSurfaceEdges(surface1, &edges1)",
                        [&] { return GetSurfaceEdges(surface1, &edges1); });
  int surface2Id = -1;
  error = tkCheckedCall("error = ProSurfaceIdGet(surface2, &surface2Id)",
                        [&] { return ProSurfaceIdGet(surface2, &surface2Id); });
  for (uint32_t i = 0; i < edges1.count(); ++i) {
    ProEdge currentEdge = edges1[i];
    ProEdge adjEdge1 = nullptr, adjEdge2 = nullptr;
    ProSurface adjFace1 = nullptr, adjFace2 = nullptr;
    error = tkCheckedCall(
        "error = ProEdgeNeighborsGet(currentEdge, &adjEdge1, &adjEdge2, &adjFace1, &adjFace2)",
        [&] { return ProEdgeNeighborsGet(currentEdge, &adjEdge1, &adjEdge2, &adjFace1, &adjFace2); });
    int adjFace1Id = -1, adjFace2Id = -1;
    error = tkCheckedCall("error = ProSurfaceIdGet(adjFace1, &adjFace1Id)",
                          [&] { return ProSurfaceIdGet(adjFace1, &adjFace1Id); });
    error = tkCheckedCall("error = ProSurfaceIdGet(adjFace2, &adjFace2Id)",
                          [&] { return ProSurfaceIdGet(adjFace2, &adjFace2Id); });
    // The edge comes from surface1, so finding surface2 on either side makes it a shared edge. Ids
    // are compared because the neighbours arrive in no assumed order.
    if (adjFace1Id != surface2Id && adjFace2Id != surface2Id) continue;
    double length = 0;
    error = tkCheckedCall("error = ProEdgeLengthEval(currentEdge, &length)",
                          [&] { return ProEdgeLengthEval(currentEdge, &length); });
    // The parameter is found by arc length, since the middle of the parameter range need not be
    // the middle of the edge: an edge of length 10 is examined 5 along from parameter 0.
    double param = 0;
    ProPoint3d pt{};
    error = tkCheckedCall("error = ProEdgeParamByLengthEval(currentEdge, 0.0, 0.5*length, &param, pt)", [&] {
      return ProEdgeParamByLengthEval(currentEdge, 0.0, 0.5 * length, &param, pt);
    });
    ProUvParam uv[2]{};
    error = tkCheckedCall("error = ProEdgeUvdataEval(currentEdge, param, uv, 0, 0)",
                          [&] { return ProEdgeUvdataEval(currentEdge, param, uv, nullptr, nullptr); });
    ProPoint3d v1{}, v2{}, v3{}, v4{};
    ProVector n1{}, n2{}, n3{}, n4{};
    error = tkCheckedCall("error = ProSurfaceXyzdataEval(surface1, uv[0], v1, 0, 0, n1)",
                          [&] { return ProSurfaceXyzdataEval(surface1, uv[0], v1, nullptr, nullptr, n1); });
    error = tkCheckedCall("error = ProSurfaceXyzdataEval(surface2, uv[1], v2, 0, 0, n2)",
                          [&] { return ProSurfaceXyzdataEval(surface2, uv[1], v2, nullptr, nullptr, n2); });
    // The point comparisons prove that each uv pair was evaluated on the face it belongs to;
    // without them normals from unrelated places could agree by chance. Normals must also point
    // the same way: (0,0,1) and (0,0,-1) do not match.
    bool tangent = samePoint(v1, pt) && samePoint(v2, pt) && samePoint(n1, n2);
    // The two uv pairs follow the edge's own order of faces, which may be the reverse of surface1
    // and surface2, so the test is repeated with the pairs exchanged.
    if (!tangent) {
      error = tkCheckedCall("error = ProSurfaceXyzdataEval(surface2, uv[0], v3, 0, 0, n3)",
                            [&] { return ProSurfaceXyzdataEval(surface2, uv[0], v3, nullptr, nullptr, n3); });
      error = tkCheckedCall("error = ProSurfaceXyzdataEval(surface1, uv[1], v4, 0, 0, n4)",
                            [&] { return ProSurfaceXyzdataEval(surface1, uv[1], v4, nullptr, nullptr, n4); });
      tangent = samePoint(v3, pt) && samePoint(v4, pt) && samePoint(n3, n4);
    }
    if (tangent) {
      *tangential = 1;
      break;
    }
  }
  (void)error;
  edges1.clear();
  return PRO_TK_NO_ERROR;
}

// Splits a ring of faces into runs of tangent neighbours. The order of sideFaces matters, because
// only consecutive faces and the closing pair are compared. With A-B, C-D and D-A tangent but B-C
// not, the runs {A, B} and {C, D} become the single group {A, B, C, D}. The caller owns the lists
// put into groups.
ProError GroupTangentialSurfaces(const blockListT<ProSurface>& sideFaces,
                                 blockListT<blockListT<ProSurface>*>* groups) {
  if (sideFaces.isEmpty() || !groups) return PRO_TK_BAD_INPUTS;
  const auto newGroup = [&](ProSurface first) {
    auto made = std::make_unique<blockListT<ProSurface>>();
    tkAppend(*made, first);
    // The pointer goes into groups while the unique_ptr still owns the list, so a failing append
    // frees it; ownership is given up only afterwards.
    tkAppend(*groups, made.get());
    return made.release();
  };
  // The caller may pass groups that already has entries. Remembering where the new ones begin
  // keeps the closing step away from the older ones.
  const uint32_t firstGroup = groups->count();
  blockListT<ProSurface>* current = newGroup(sideFaces[0]);
  for (uint32_t i = 1; i < sideFaces.count(); ++i) {
    ProSurface surface = sideFaces[i - 1];
    ProSurface next = sideFaces[i];
    int32_t tangential = 0;
    tkCheckedCall("error = AreSurfacesTangential(surface, next, &tangential)",
                  [&] { return AreSurfacesTangential(surface, next, &tangential); });
    if (tangential)
      tkAppend(*current, next);
    else
      current = newGroup(next);
  }
  // With a single new group, head and current would be the same list: the merge would append it to
  // itself and then delete it.
  if (groups->count() - firstGroup > 1) {
    ProSurface first = sideFaces[0];
    ProSurface last = sideFaces[sideFaces.count() - 1];
    int32_t tangential = 0;
    tkCheckedCall("error = AreSurfacesTangential(first, last, &tangential)",
                  [&] { return AreSurfacesTangential(first, last, &tangential); });
    if (tangential) {
      blockListT<ProSurface>* head = (*groups)[firstGroup];
      // The last run is added behind the first, so the merged group is not in ring order: A and B
      // come before C and D although D leads to A.
      for (uint32_t k = 0; k < current->count(); ++k) tkAppend(*head, (*current)[k]);
      // The current run is always the last entry. Its pointer is taken out before the list is
      // deleted, so groups keeps no dangling entry.
      groups->remove(groups->count() - 1);
      delete current;
    }
  }
  return PRO_TK_NO_ERROR;
}
