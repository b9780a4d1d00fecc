// Chamfers and drafts that slant the side faces of an extruded feature (tkDraft.h): the faces are
// sorted by their normals against the extrusion's direction, the height measured between the
// feature's planes or edges, and one chamfer or draft feature made from an element tree. A made
// feature the system leaves inactive is deleted again.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "proe/tkDraft.h"
#include "proe/tkFeatureTrees.h"
#include "proe/tkFeatures.h"

namespace {

constexpr double pi = 3.141592653589793;
// The cosine beyond which a face normal counts as running along the extrusion, about 0.008 degrees
// off. It is compared with a plain dot product, so the direction handed in must have unit length.
constexpr double parallel = 0.99999999;

// The groups of GroupTangentialSurfaces, deleted with the holder.
struct groupsS {
  blockListT<blockListT<ProSurface>*> list;
  ~groupsS() {
    for (uint32_t i = 0; i < list.count(); ++i) delete list[i];
  }
};

// Faces are compared by id in the edge filters, not by handle. The answer stays -1 when the call
// writes no id.
int surfaceId(ProSurface surface) {
  int id = -1;
  ProSurfaceIdGet(surface, &id);
  return id;
}

// Keeps the edges keep answers true for, in their order, in one pass over the list. The edges are
// judged from the last to the first, as the filters always have.
template <class Keep>
void keepEdges(blockListT<ProEdge>& edges, Keep&& keep) {
  const uint32_t count = edges.count();
  std::vector<char> kept(count);
  // The verdicts are gathered first and the list is cut down afterwards, so the indices stay valid
  // while keep is still being asked.
  for (uint32_t i = count; i-- > 0;) kept[i] = keep(edges[i]) ? 1 : 0;
  tkKeepEntries(edges, kept);
}

// One element of a tree built call by call: its id and name, its parent's place in the table (-1
// for the root), its value and the value's text in the call.
struct elementRowS {
  enum kindE { none, integer, real, collection, reference };
  ProElemId id;
  const char* name;
  // A parent has to stand before its children in the table, because its handle must exist when a
  // child is added to it.
  int parent;
  kindE kind;
  int integerValue;
  // For most kinds this text only appears in the call's wording. For a real element it also
  // selects which of the two doubles of elementValuesS is set.
  const char* written;
};

// The values of the table's double, collection and reference elements, by the texts they are
// written as.
struct elementValuesS {
  // A real element whose text equals doubleName gets doubleValue; one with a different text gets
  // doubleValue2, without a check against doubleName2. A table with one real element therefore
  // needs only the first pair.
  const char* doubleName = nullptr;
  double doubleValue = 0;
  const char* doubleName2 = nullptr;
  double doubleValue2 = 0;
  ProCollection collectionValue = nullptr;
  ProReference referenceValue = nullptr;
};

// Allocates, sets and adds the elements [from, to) of the table, each call checked; false at the
// first failure. elements holds the handles by table place.
bool buildElements(const elementRowS* table, int from, int to, std::vector<ProElement>& elements,
                   const elementValuesS& values) {
  // The range lets a caller build the tree in stages and fill in values between them, as draftBody
  // does. The vector must already have the table's size, since handles are stored by table place
  // and children look their parent up there.
  for (int k = from; k < to; ++k) {
    const elementRowS& row = table[k];
    ProElement& made = elements[static_cast<size_t>(k)];
    const std::string name = row.name;
    const std::string alloc = "(ProElementAlloc(" + std::to_string(row.id) + ", &" + name + "))";
    // A nonzero status means failure. Nothing was allocated for this row yet, so there is nothing
    // to free besides the tree, which belongs to the caller.
    if (tkCheckedCall(alloc.c_str(), [&] { return ProElementAlloc(row.id, &made); })) return false;
    ProError set = PRO_TK_NO_ERROR;
    const std::string written = row.written ? row.written : "";
    switch (row.kind) {
      case elementRowS::integer:
        set = tkCheckedCall(("(ProElementIntegerSet(" + name + ", " + written + "))").c_str(),
                            [&] { return ProElementIntegerSet(made, row.integerValue); });
        break;
      case elementRowS::real: {
        // In the chamfer tree the text "insetDistance" (leg1Value) takes doubleValue, and
        // "chamferDistance" (leg2Value) falls through to doubleValue2.
        const double value = written == (values.doubleName ? values.doubleName : "") ? values.doubleValue
                                                                                     : values.doubleValue2;
        set = tkCheckedCall(("(ProElementDoubleSet(" + name + ", " + written + "))").c_str(),
                            [&] { return ProElementDoubleSet(made, value); });
        break;
      }
      case elementRowS::collection:
        set = tkCheckedCall(("(ProElementCollectionSet(" + name + ", " + written + "))").c_str(),
                            [&] { return ProElementCollectionSet(made, values.collectionValue); });
        break;
      case elementRowS::reference:
        set = tkCheckedCall(("(ProElementReferenceSet(" + name + ", " + written + "))").c_str(),
                            [&] { return ProElementReferenceSet(made, values.referenceValue); });
        break;
      case elementRowS::none:
        break;
    }
    // An element not yet below its parent goes here; the rest goes with the root.
    const auto failed = [&] {
      // The root has parent -1 and is left alone here; the callers free it through elements[0].
      // Freeing it here as well would release it twice.
      if (row.parent >= 0) ProElementFree(&made);
      return false;
    };
    if (set) return failed();
    // The root is the tree itself and has nothing to be added to.
    if (row.parent < 0) continue;
    const std::string add =
        std::string("(ProElemtreeElementAdd(") + table[row.parent].name + ", 0, " + name + "))";
    if (tkCheckedCall(add.c_str(), [&] {
          return ProElemtreeElementAdd(elements[static_cast<size_t>(row.parent)], nullptr, made);
        }))
      return failed();
  }
  return true;
}

// The chamfer tree of the two tree-built chamfers.
const elementRowS chamferTable[] = {
    {386, "chamferTree", -1, elementRowS::none, 0, nullptr},
    {387, "featureType", 0, elementRowS::integer, 914, "914"},
    {2101, "rndchSets", 0, elementRowS::none, 0, nullptr},
    {2102, "rndchSet", 2, elementRowS::none, 0, nullptr},
    {2103, "dimSchema", 3, elementRowS::integer, 603, "PRO_CHM_D1_X_D2"},
    {3184, "shape", 3, elementRowS::integer, 1, "PRO_CHM_OFFSET_SURFACE"},
    {2121, "references", 3, elementRowS::none, 0, nullptr},
    {2179, "refType", 3, elementRowS::integer, 1, "PRO_ROUND_REF_EDGE"},
    {2124, "crvColl", 6, elementRowS::collection, 0, "edgeCollection"},
    {2104, "refFace", 6, elementRowS::reference, 0, "referenceSurfaceReference"},
    {2123, "radii", 3, elementRowS::none, 0, nullptr},
    {2122, "radius", 10, elementRowS::none, 0, nullptr},
    {2106, "leg1", 11, elementRowS::none, 0, nullptr},
    {2108, "leg1Type", 12, elementRowS::integer, 1, "PRO_ROUND_RADIUS_TYPE_VALUE"},
    {2109, "leg1Value", 12, elementRowS::real, 0, "insetDistance"},
    {2107, "leg2", 11, elementRowS::none, 0, nullptr},
    {2108, "leg2Type", 15, elementRowS::integer, 1, "PRO_ROUND_RADIUS_TYPE_VALUE"},
    {2109, "leg2Value", 15, elementRowS::real, 0, "chamferDistance"},
    {3042, "attachType", 0, elementRowS::integer, 0, "PRO_ROUND_ATTACHED"},
    {2113, "transitions", 0, elementRowS::none, 0, nullptr},
};

// Deletes the new feature when it is not active (neither logged nor checked): true when deleted.
bool deleteInactive(const ProFeature* output) {
  // 0 is the active status. It is also the starting value, so a status call that writes nothing
  // leaves the feature in place.
  ProFeatStatus status = 0;
  ProFeatureStatusGet(output, &status);
  if (status == 0) return false;
  ProFeatureDelete(output->owner, &output->id, 1, nullptr, 0);
  return true;
}

// The two tree-built chamfers: negative chamfers the edges where a cut meets the faces around it.
ProError treeChamfer(ProMdl model, double chamferAngle, const ProVector direction, const ProFeature* input,
                     ProFeature* output, bool negative) {
  // The order is fixed by what each step needs: the classified faces pick the edges, the edges
  // give the height, the height and the angle give the legs, and the tree takes the legs, the edge
  // collection and the reference face. A failing step answers PRO_TK_GENERAL_ERROR whatever its
  // own status was.
  ProSelection modelSelection = nullptr;
  if (tkCheckedCall("(SelectModel(0, model, &modelSelection))",
                    [&] { return SelectModel(nullptr, model, &modelSelection); }))
    return PRO_TK_GENERAL_ERROR;
  ProSurface topFace = nullptr;
  ProSurface bottomFace = nullptr;
  blockListT<ProSurface> sideFaces;
  blockListT<ProEdge> edges;
  // The sign of the angle decides here which end face is called top and which bottom, so the steps
  // below can work with the size of the leg alone.
  if (tkCheckedCall(
          "(ChamferClassifyFeatureFaces(input, direction, chamferAngle, &topFace, &bottomFace, &sideFaces))",
          [&] {
            return ChamferClassifyFeatureFaces(input, direction, chamferAngle, &topFace, &bottomFace,
                                               &sideFaces);
          }))
    return PRO_TK_GENERAL_ERROR;
  if (tkCheckedCall("(GetFeatureEdges(input, &edges))", [&] { return GetFeatureEdges(input, &edges); }))
    return PRO_TK_GENERAL_ERROR;
  // The list holds the feature's edges and is cut down in place. A positive chamfer keeps those
  // touching the bottom face; a negative one drops those lying between two faces of the feature
  // itself.
  if (negative) {
    if (tkCheckedCall("(ExtractNegativeChamferEdges(topFace, bottomFace, sideFaces, edges))",
                      [&] { return ExtractNegativeChamferEdges(topFace, bottomFace, sideFaces, edges); }))
      return PRO_TK_GENERAL_ERROR;
  } else if (tkCheckedCall("(ExtractPositiveChamferEdges(topFace, bottomFace, sideFaces, edges))", [&] {
               return ExtractPositiveChamferEdges(topFace, bottomFace, sideFaces, edges);
             })) {
    return PRO_TK_GENERAL_ERROR;
  }
  // Without an edge there is no height to measure and no first edge to take the reference from.
  if (edges.isEmpty()) return PRO_TK_GENERAL_ERROR;
  double chamferDistance = 0;
  // The height runs from the kept edges to the opposite end. Positive edges lie on the bottom
  // face, so they are measured against the top; negative ones are measured against the bottom.
  if (negative) {
    if (tkCheckedCall("(GetMinimalDistanceBetweenEdgesAndPlane(bottomFace, edges, &chamferDistance))", [&] {
          return GetMinimalDistanceBetweenEdgesAndPlane(bottomFace, edges, &chamferDistance);
        }))
      return PRO_TK_GENERAL_ERROR;
  } else if (tkCheckedCall("(GetMinimalDistanceBetweenEdgesAndPlane(topFace, edges, &chamferDistance))", [&] {
               return GetMinimalDistanceBetweenEdgesAndPlane(topFace, edges, &chamferDistance);
             })) {
    return PRO_TK_GENERAL_ERROR;
  }
  // The inset is the horizontal leg belonging to the height. At 45 degrees and height 10 it is 10;
  // at 30 degrees, 5.77. The absolute value is taken because a negative angle has already had its
  // effect in the classification.
  const double insetDistance = std::fabs(std::tan(chamferAngle / 180 * pi) * chamferDistance);
  ProCollection edgeCollection = nullptr;
  if (tkCheckedCall("(CreateEdgeCollection(model, edges, true, &edgeCollection))",
                    [&] { return CreateEdgeCollection(model, edges, true, &edgeCollection); }))
    return PRO_TK_GENERAL_ERROR;
  ProSurface referenceSurface = bottomFace;
  // The negative chamfer takes its reference from the first kept edge: a neighbour outside the
  // side faces. The positive one stays with the bottom face.
  if (negative &&
      tkCheckedCall("(GetEdgeNeighbourSurfaceNotInList(edges[0], sideFaces, &referenceSurface))",
                    [&] { return GetEdgeNeighbourSurfaceNotInList(edges[0], sideFaces, &referenceSurface); }))
    return PRO_TK_GENERAL_ERROR;
  ProSelection referenceSurfaceSelection = nullptr;
  if (tkCheckedCall(
          negative ? "(SelectSurface(0, model, referenceSurface, &referenceSurfaceSelection))"
                   : "(SelectSurface(0, model, bottomFace, &referenceSurfaceSelection))",
          [&] { return SelectSurface(nullptr, model, referenceSurface, &referenceSurfaceSelection); }))
    return PRO_TK_GENERAL_ERROR;
  ProReference referenceSurfaceReference = nullptr;
  if (tkCheckedCall("(ProSelectionToReference(referenceSurfaceSelection, &referenceSurfaceReference))", [&] {
        return ProSelectionToReference(referenceSurfaceSelection, &referenceSurfaceReference);
      }))
    return PRO_TK_GENERAL_ERROR;

  constexpr int count = static_cast<int>(std::size(chamferTable));
  // One handle for each table row, null until built. The null in elements[0] tells the failure
  // path below whether there is a root to free.
  std::vector<ProElement> elements(count, nullptr);
  elementValuesS values;
  values.doubleName = "insetDistance";
  values.doubleValue = insetDistance;
  // These names must match the texts in chamferTable, since buildElements finds the value for a
  // leg by comparing them.
  values.doubleName2 = "chamferDistance";
  values.doubleValue2 = chamferDistance;
  values.collectionValue = edgeCollection;
  values.referenceValue = referenceSurfaceReference;
  // Elements already added go with the root, and buildElements has freed the one that was not, so
  // the root is the one element handle left to release.
  if (!buildElements(chamferTable, 0, count, elements, values)) {
    if (elements[0]) ProElementFree(&elements[0]);
    return PRO_TK_GENERAL_ERROR;
  }
  ProElement chamferTree = elements[0];
  const ProFeatureCreateOptions createOptions[] = {4};
  const int nCreateOptions = 1;
  ProErrorlist featureErrors{};
  if (tkCheckedCall("(ProFeatureCreate(modelSelection, chamferTree, createOptions, nCreateOptions, output, "
                    "&featureErrors))",
                    [&] {
                      return ProFeatureCreate(modelSelection, chamferTree, createOptions, nCreateOptions,
                                              output, &featureErrors);
                    }))
    return PRO_TK_GENERAL_ERROR;
  // The creation reads the selection and the tree, so they are released after it. The chain stops
  // at the first release that fails and then answers an error.
  if (tkCheckedCall("(ProSelectionFree(&modelSelection))",
                    [&] { return ProSelectionFree(&modelSelection); }) ||
      tkCheckedCall("(ProCollectionFree(&edgeCollection))",
                    [&] { return ProCollectionFree(&edgeCollection); }) ||
      tkCheckedCall("(ProSelectionFree(&referenceSurfaceSelection))",
                    [&] { return ProSelectionFree(&referenceSurfaceSelection); }) ||
      tkCheckedCall("(ProReferenceFree(referenceSurfaceReference))",
                    [&] { return ProReferenceFree(referenceSurfaceReference); }) ||
      tkCheckedCall("(ProElementFree(&chamferTree))", [&] { return ProElementFree(&chamferTree); }))
    return PRO_TK_GENERAL_ERROR;
  // A creation that succeeded can still end as an error: a feature that came out inactive is
  // removed, and output then names a feature that no longer exists.
  return deleteInactive(output) ? PRO_TK_GENERAL_ERROR : PRO_TK_NO_ERROR;
}

}  // namespace

ProError ChamferClassifyFeatureFaces(const ProFeature* input, const ProVector direction, double chamferAngle,
                                     ProSurface* topFace, ProSurface* bottomFace,
                                     blockListT<ProSurface>* sideFaces) {
  if (!input || !topFace || !bottomFace || !sideFaces) return PRO_TK_BAD_INPUTS;
  std::vector<ProSurface> surfaces;
  ProGeomitem* items = nullptr;
  // A failed collection leaves the list empty. The loop then does nothing, and the missing top and
  // bottom turn into PRO_TK_GENERAL_ERROR at the end.
  if (ProUtilCollectFeatureGeomitems(input, PRO_SURFACE, &items) == PRO_TK_NO_ERROR) {
    int count = 0;
    ProArraySizeGet(items, &count);
    for (int i = 0; i < count; ++i) {
      ProSurface surface = nullptr;
      ProGeomitemToSurface(&items[i], &surface);
      surfaces.push_back(surface);
    }
  }
  // The surface handles have been copied out, so the item array can go before the faces are
  // examined.
  if (items) ProArrayFree(reinterpret_cast<ProArray*>(&items));
  // The end faces are held locally and handed out after the loop, so an error on the way leaves
  // topFace and bottomFace untouched. Side faces are appended as they are found and may already be
  // in the caller's list by then.
  ProSurface top = nullptr;
  ProSurface bottom = nullptr;
  bool sideFound = false;
  for (ProSurface surface : surfaces) {
    ProSrftype type = 0;
    ProError error = tkCheckedCall("error = ProSurfaceTypeGet(surface, &type)",
                                   [&] { return ProSurfaceTypeGet(surface, &type); });
    if (error) return error;
    // The NURBS form is fetched for its uv_min, a parameter point at which the normal can be
    // evaluated. One sample stands for the whole face.
    ProSurfacedata* surfaceAsNurbs = nullptr;
    error = tkCheckedCall("error = ProSurfaceToNURBS(surface, &surfaceAsNurbs)",
                          [&] { return ProSurfaceToNURBS(surface, &surfaceAsNurbs); });
    if (error) return error;
    ProPoint3d point{};
    ProVector deriv1[2]{};
    ProVector deriv2[3]{};
    ProVector normal{};
    error = tkCheckedCall(
        "error = ProSurfaceXyzdataEval(surface, surfaceAsNurbs->uv_min, point, deriv1, deriv2, normal)", [&] {
          return ProSurfaceXyzdataEval(surface, surfaceAsNurbs->uv_min, point, deriv1, deriv2, normal);
        });
    if (error) {
      // The evaluation's status is the one to report, so this release is made without looking at
      // its own result.
      ProSurfaceDataFree(surfaceAsNurbs);
      return error;
    }
    const double w = normal[0] * direction[0] + normal[1] * direction[1] + normal[2] * direction[2];
    // w is the cosine between normal and direction. With direction (0,0,1) and a positive angle, a
    // box face with normal (1,0,0) gives 0 and is a side, (0,0,1) gives 1 and is the top, (0,0,-1)
    // gives -1 and is the bottom; a negative angle swaps the last two. A curved face whose sampled
    // normal runs along the direction joins no group, and of several matching planes the last one
    // wins.
    if (std::fabs(w) < parallel) {
      tkAppend(*sideFaces, surface);
      sideFound = true;
    } else if (w < -parallel && type == PRO_SRF_PLANE) {
      (chamferAngle >= 0 ? bottom : top) = surface;
    } else if (w > parallel && type == PRO_SRF_PLANE) {
      (chamferAngle >= 0 ? top : bottom) = surface;
    }
    error = tkCheckedCall("error = ProSurfaceDataFree(&surfaceAsNurbs)",
                          [&] { return ProSurfaceDataFree(surfaceAsNurbs); });
    if (error) return error;
  }
  // What was found is handed out even when the answer is an error, so the caller has to go by the
  // status and not by the pointers.
  if (top) *topFace = top;
  if (bottom) *bottomFace = bottom;
  return top && bottom && sideFound ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
}

ProError ChamferGetDistanceBetweenPlanes(ProMdl* model, ProSurface* bottomFace, ProSurface* topFace,
                                         double* distance) {
  if (!model || !bottomFace || !topFace || !distance) return PRO_TK_BAD_INPUTS;
  ProGeomitem topFaceItem{};
  ProGeomitem bottomFaceItem{};
  ProSelection topFaceSelection = nullptr;
  ProSelection bottomFaceSelection = nullptr;
  // The selections are the layer's own.
  const auto release = [&](ProError status) {
    // Both selections start as null, so this serves after the first allocation as well as after
    // the second, and it passes the status through for a one-line return.
    if (topFaceSelection) ProSelectionFree(&topFaceSelection);
    if (bottomFaceSelection) ProSelectionFree(&bottomFaceSelection);
    return status;
  };
  // The two item conversions come before any allocation, so their failures return directly instead
  // of through release.
  ProError error = tkCheckedCall("error = ProSurfaceToGeomitem((ProSolid)*model, *topFace, &topFaceItem)",
                                 [&] { return ProSurfaceToGeomitem(*model, *topFace, &topFaceItem); });
  if (error) return error;
  error = tkCheckedCall("error = ProSurfaceToGeomitem((ProSolid)*model, *bottomFace, &bottomFaceItem)",
                        [&] { return ProSurfaceToGeomitem(*model, *bottomFace, &bottomFaceItem); });
  if (error) return error;
  error = tkCheckedCall("error = ProSelectionAlloc(0, &topFaceItem, &topFaceSelection)",
                        [&] { return ProSelectionAlloc(nullptr, &topFaceItem, &topFaceSelection); });
  if (error) return release(error);
  error = tkCheckedCall("error = ProSelectionAlloc(0, &bottomFaceItem, &bottomFaceSelection)",
                        [&] { return ProSelectionAlloc(nullptr, &bottomFaceItem, &bottomFaceSelection); });
  if (error) return release(error);
  // The distance and a failing status both leave through release, so the selections are gone on
  // success too.
  error =
      tkCheckedCall("error = ProGeomitemDistanceEval(topFaceSelection, bottomFaceSelection, distance)",
                    [&] { return ProGeomitemDistanceEval(topFaceSelection, bottomFaceSelection, distance); });
  return release(error);
}

ProError GetMinimalDistanceBetweenEdgesAndPlane(ProSurface plane, const blockListT<ProEdge>& edges,
                                                double* distance) {
  ProVector n{};
  ProPoint3d o{};
  ProGeomitemdata* data = nullptr;
  if (ProSurfaceDataGet(plane, &data) == PRO_TK_NO_ERROR && data) {
    // Only the shape is asked for; the null arguments skip the other parts of the surface data.
    // For a plane e3 is the normal and origin a point on it, copied out before the data is freed.
    ProSurfaceshapedata shape{};
    ProSurfacedataGet(data->data.p_surface_data, nullptr, nullptr, nullptr, nullptr, &shape, nullptr);
    for (int k = 0; k < 3; ++k) {
      n[k] = shape.e3[k];
      o[k] = shape.origin[k];
    }
    ProGeomitemdataFree(&data);
  }
  // The offset of the plane along its normal. A point's distance is the difference between its own
  // offset and this one: for normal (0,0,1), origin at z = 10 and edge points at z = 0 and z = 4,
  // the distances are 10 and 6, and the answer is 6.
  const double d0 = n[0] * o[0] + n[1] * o[1] + n[2] * o[2];
  // This largest double is also the answer when no edge yields a point, still with status 0. An
  // empty list therefore has to be caught by the caller, as treeChamfer does.
  double least = std::numeric_limits<double>::max();
  for (uint32_t i = 0; i < edges.count(); ++i) {
    ProPoint3d* points = nullptr;
    double* params = nullptr;
    int count = 0;
    // An edge without a tessellation is passed over and does not end the search. For curved edges
    // the distance is that of the sampled points.
    if (ProEdgeTessellationGet(edges[i], &points, &params, &count) != PRO_TK_NO_ERROR) continue;
    for (int k = 0; k < count; ++k) {
      const double along = n[0] * points[k][0] + n[1] * points[k][1] + n[2] * points[k][2];
      least = std::min(least, std::fabs(d0 - along));
    }
    ProArrayFree(reinterpret_cast<ProArray*>(&points));
    if (params) ProArrayFree(reinterpret_cast<ProArray*>(&params));
  }
  if (distance) *distance = least;
  return PRO_TK_NO_ERROR;
}

ProError ExtractPositiveChamferEdges(ProSurface, ProSurface bottomFace, const blockListT<ProSurface>&,
                                     blockListT<ProEdge>& edges) {
  // An edge stays when either of its two faces is the bottom one. Of the 12 edges of a plain box
  // that leaves the 4 around the bottom. The answer is 0 even if nothing remains.
  const int bottomId = surfaceId(bottomFace);
  keepEdges(edges, [&](ProEdge edge) {
    ProSurface f1 = nullptr;
    ProSurface f2 = nullptr;
    ProEdgeNeighborsGet(edge, nullptr, nullptr, &f1, &f2);
    return surfaceId(f1) == bottomId || surfaceId(f2) == bottomId;
  });
  return PRO_TK_NO_ERROR;
}

ProError ExtractNegativeChamferEdges(ProSurface topFace, ProSurface bottomFace,
                                     const blockListT<ProSurface>& sideFaces, blockListT<ProEdge>& edges) {
  // The ids of the feature's own faces, end faces and sides together, are collected once so that
  // each edge needs just two lookups.
  std::vector<int> own{surfaceId(bottomFace), surfaceId(topFace)};
  for (uint32_t i = 0; i < sideFaces.count(); ++i) own.push_back(surfaceId(sideFaces[i]));
  const auto isOwn = [&](ProSurface face) {
    const int id = surfaceId(face);
    return std::find(own.begin(), own.end(), id) != own.end();
  };
  keepEdges(edges, [&](ProEdge edge) {
    ProSurface f1 = nullptr;
    ProSurface f2 = nullptr;
    ProEdgeNeighborsGet(edge, nullptr, nullptr, &f1, &f2);
    // One neighbour from outside the feature is enough to keep the edge; an edge between a side
    // and the bottom, both own faces, is dropped.
    return !(isOwn(f1) && isOwn(f2));
  });
  return PRO_TK_NO_ERROR;
}

ProError CreateEdgeCollection(ProMdl model, const blockListT<ProEdge>& edges, bool addTangent,
                              ProCollection* pOutCollection) {
  // The collection is handed to the caller, who frees it with ProCollectionFree once the feature
  // has been made, as treeChamfer does.
  if (tkCheckedCall("(ProCrvcollectionAlloc(pOutCollection))",
                    [&] { return ProCrvcollectionAlloc(pOutCollection); }))
    return PRO_TK_GENERAL_ERROR;
  for (uint32_t i = 0; i < edges.count(); ++i) {
    const ProEdge edge = edges[i];
    ProSelection selection = nullptr;
    ProReference reference = nullptr;
    ProCrvcollinstr instruction = nullptr;
    // Each call uses what the one before it produced: edge to selection, selection to reference,
    // reference into an instruction, instruction into the collection. The || stops the chain at
    // the first failure, so no step runs on a missing handle.
    if (tkCheckedCall("(SelectEdge(0, model, edge, &selection))",
                      [&] { return SelectEdge(nullptr, model, edge, &selection); }) ||
        tkCheckedCall("(ProSelectionToReference(selection, &reference))",
                      [&] { return ProSelectionToReference(selection, &reference); }) ||
        tkCheckedCall("(ProCrvcollinstrAlloc(PRO_CURVCOLL_ADD_ONE_INSTR, &instruction))",
                      [&] { return ProCrvcollinstrAlloc(PRO_CURVCOLL_ADD_ONE_INSTR, &instruction); }) ||
        tkCheckedCall("(ProCrvcollinstrReferenceAdd(instruction, reference))",
                      [&] { return ProCrvcollinstrReferenceAdd(instruction, reference); }) ||
        tkCheckedCall("(ProCrvcollectionInstructionAdd(*pOutCollection, instruction))",
                      [&] { return ProCrvcollectionInstructionAdd(*pOutCollection, instruction); }))
      return PRO_TK_GENERAL_ERROR;
    // The tangent instruction carries no reference of its own and is added straight after the
    // edge's instruction, so the two must stay together and in this order. The variable is reused,
    // the first instruction having been added already.
    if (addTangent &&
        (tkCheckedCall("(ProCrvcollinstrAlloc(PRO_CURVCOLL_ADD_TANGENT_INSTR, &instruction))",
                       [&] { return ProCrvcollinstrAlloc(PRO_CURVCOLL_ADD_TANGENT_INSTR, &instruction); }) ||
         tkCheckedCall("(ProCrvcollectionInstructionAdd(*pOutCollection, instruction))",
                       [&] { return ProCrvcollectionInstructionAdd(*pOutCollection, instruction); })))
      return PRO_TK_GENERAL_ERROR;
    // Selection and reference are made anew for each edge and released within the same pass, after
    // the instruction has taken the reference.
    if (tkCheckedCall("(ProSelectionFree(&selection))", [&] { return ProSelectionFree(&selection); }) ||
        tkCheckedCall("(ProReferenceFree(reference))", [&] { return ProReferenceFree(reference); }))
      return PRO_TK_GENERAL_ERROR;
  }
  return PRO_TK_NO_ERROR;
}

ProError GetEdgeNeighbourSurfaceNotInList(ProEdge edge, const blockListT<ProSurface>& surfaces,
                                          ProSurface* surface) {
  ProEdge e1 = nullptr;
  ProEdge e2 = nullptr;
  ProSurface f1 = nullptr;
  ProSurface f2 = nullptr;
  int f1Id = 0;
  int f2Id = 0;
  if (tkCheckedCall("(ProEdgeNeighborsGet(edge, &e1, &e2, &f1, &f2))",
                    [&] { return ProEdgeNeighborsGet(edge, &e1, &e2, &f1, &f2); }) ||
      tkCheckedCall("(ProSurfaceIdGet(f1, &f1Id))", [&] { return ProSurfaceIdGet(f1, &f1Id); }) ||
      tkCheckedCall("(ProSurfaceIdGet(f2, &f2Id))", [&] { return ProSurfaceIdGet(f2, &f2Id); }))
    return PRO_TK_GENERAL_ERROR;
  // Only the first neighbour is looked up. If it is listed the second one is the answer, otherwise
  // the first; the second is never tested, so with both listed the answer is still the second.
  bool firstListed = false;
  for (uint32_t i = 0; i < surfaces.count(); ++i) {
    const ProSurface f = surfaces[i];
    int fId = 0;
    if (tkCheckedCall("(ProSurfaceIdGet(f, &fId))", [&] { return ProSurfaceIdGet(f, &fId); }))
      return PRO_TK_GENERAL_ERROR;
    // Compared by id, like the edge filters above.
    if (fId == f1Id) firstListed = true;
  }
  if (surface) *surface = firstListed ? f2 : f1;
  return PRO_TK_NO_ERROR;
}

ProError CreateChamferFeature2(ProMdl model, double chamferAngle, const ProVector direction,
                               const ProFeature* input, ProFeature* output) {
  // The final false selects the edges on the bottom face, the height up to the top face and the
  // bottom face as reference.
  return tkTraceResult("CreateChamferFeature2(model, chamferAngle, direction, input, output)",
                       [&] { return treeChamfer(model, chamferAngle, direction, input, output, false); });
}

ProError CreateNegativeChamferFeature(ProMdl model, double chamferAngle, const ProVector direction,
                                      const ProFeature* input, ProFeature* output) {
  // The final true selects the edges shared with surrounding faces, the height down to the bottom
  // face and a neighbour of the first edge as reference.
  return tkTraceResult("CreateNegativeChamferFeature(model, chamferAngle, direction, input, output)",
                       [&] { return treeChamfer(model, chamferAngle, direction, input, output, true); });
}

namespace {

// These rows place an element by its depth in the tree, unlike elementRowS, which names its
// parent's index. The value starts as unused, which suits elements that just group others; the
// helpers below fill in type and value together, so the two cannot disagree.
ProUtilElemtreeRow chamferRow(int level, ProElemId id) { return {level, id, {PRO_VALUE_UNUSED, {}}}; }
ProUtilElemtreeRow chamferIntRow(int level, ProElemId id, int value) {
  ProUtilElemtreeRow made = chamferRow(level, id);
  made.data.type = PRO_VALUE_TYPE_INT;
  made.data.v.i = value;
  return made;
}
ProUtilElemtreeRow chamferDoubleRow(int level, ProElemId id, double value) {
  ProUtilElemtreeRow made = chamferRow(level, id);
  made.data.type = PRO_VALUE_TYPE_DOUBLE;
  made.data.v.d = value;
  return made;
}
// The row just carries the handle. The selection is owned by selectionsS in CreateChamferFeature
// and has to outlive the building of the tree.
ProUtilElemtreeRow chamferSelectionRow(int level, ProElemId id, ProSelection value) {
  ProUtilElemtreeRow made = chamferRow(level, id);
  made.data.type = PRO_VALUE_TYPE_SELECTION;
  made.data.v.r = value;
  return made;
}

// The selections of the rows and the model, the layer's own.
struct selectionsS {
  // Entries are pushed right after they are allocated, so each early return between there and the
  // end of the function releases them. Null entries are skipped.
  std::vector<ProSelection> list;
  ~selectionsS() {
    for (ProSelection& selection : list)
      if (selection) ProSelectionFree(&selection);
  }
};

}  // namespace

ProError CreateChamferFeature(ProMdl model, double chamferAngle, const ProVector direction,
                              const ProFeature* input, ProFeature* output) {
  // At 90 degrees the tangent for the first leg has no usable value, so angles within 1e-6 of it
  // are refused before anything is touched.
  if (!model || std::fabs(chamferAngle - 90) <= 1e-6 || !input || !output) return PRO_TK_BAD_INPUTS;
  ProSurface topFace = nullptr;
  ProSurface bottomFace = nullptr;
  blockListT<ProSurface> sideFaces;
  ProError error = tkCheckedCall(
      "error = ChamferClassifyFeatureFaces(input, direction, chamferAngle, &topFace, &bottomFace, "
      "&sideFaces)",
      [&] {
        return ChamferClassifyFeatureFaces(input, direction, chamferAngle, &topFace, &bottomFace, &sideFaces);
      });
  if (error) return error;
  // Here the height is the distance between the two end planes, where treeChamfer measures from
  // the edges to a plane.
  double distance = 0;
  error = tkCheckedCall(
      "error = ChamferGetDistanceBetweenPlanes(&model, &bottomFace, &topFace, &distance)",
      [&] { return ChamferGetDistanceBetweenPlanes(&model, &bottomFace, &topFace, &distance); });
  if (error) return error;
  // Tangent side faces are put into one group, and each group gets one chamfer set below. The
  // holder deletes the groups on return.
  groupsS groups;
  error = tkCheckedCall("error = GroupTangentialSurfaces(sideFaces, &groups)",
                        [&] { return GroupTangentialSurfaces(sideFaces, &groups.list); });
  if (error) return error;
  selectionsS selections;
  ProModelitem modelItem{};
  ProSelection modelSelection = nullptr;
  error = tkCheckedCall("error = ProMdlToModelitem(model, &modelItem)",
                        [&] { return ProMdlToModelitem(model, &modelItem); });
  if (error) return error;
  error = tkCheckedCall("error = ProSelectionAlloc(0, &modelItem, &modelSelection)",
                        [&] { return ProSelectionAlloc(nullptr, &modelItem, &modelSelection); });
  if (error) return error;
  // The model goes in first and the bottom face second. The releases at the end address them as
  // entries 0 and 1, so this order must hold.
  selections.list.push_back(modelSelection);
  ProGeomitem bottomFaceItem{};
  ProSelection bottomFaceSelection = nullptr;
  error = tkCheckedCall("error = ProSurfaceToGeomitem((ProSolid)model, bottomFace, &bottomFaceItem)",
                        [&] { return ProSurfaceToGeomitem(model, bottomFace, &bottomFaceItem); });
  if (error) return error;
  error = tkCheckedCall("error = ProSelectionAlloc(0, &bottomFaceItem, &bottomFaceSelection)",
                        [&] { return ProSelectionAlloc(nullptr, &bottomFaceItem, &bottomFaceSelection); });
  if (error) return error;
  selections.list.push_back(bottomFaceSelection);
  // The first leg is the inset, the second the full height: 30 degrees over a height of 10 gives
  // 5.77 and 10. The sign of the angle was used up in the classification.
  const double firstLeg = std::tan(std::fabs(chamferAngle) * pi / 180) * distance;
  const double secondLeg = distance;

  std::vector<ProUtilElemtreeRow> full;
  // Sixteen rows for each group and five around them: three before the loop and two after. Two
  // groups make 37.
  full.reserve(16 * size_t{groups.list.count()} + 5);
  // The rows are listed depth first: a row belongs to the nearest row above it whose level is one
  // less. Moving a row can therefore change its parent without any error here.
  full.push_back(chamferRow(0, 386));
  full.push_back(chamferIntRow(1, 387, 914));
  full.push_back(chamferRow(1, 2101));
  for (uint32_t g = 0; g < groups.list.count(); ++g) {
    // The first face stands for its whole group.
    const ProSurface sideface = (*groups.list[g])[0];
    ProGeomitem sideFaceItem{};
    ProSelection sideFaceSelection = nullptr;
    error = tkCheckedCall("error = ProSurfaceToGeomitem((ProSolid)model, sideface, &sideFaceItem)",
                          [&] { return ProSurfaceToGeomitem(model, sideface, &sideFaceItem); });
    if (error) return error;
    error = tkCheckedCall("error = ProSelectionAlloc(0, &sideFaceItem, &sideFaceSelection)",
                          [&] { return ProSelectionAlloc(nullptr, &sideFaceItem, &sideFaceSelection); });
    if (error) return error;
    selections.list.push_back(sideFaceSelection);
    full.push_back(chamferRow(2, 2102));
    full.push_back(chamferIntRow(3, 2103, 603));
    full.push_back(chamferIntRow(3, 3184, 1));
    full.push_back(chamferRow(3, 2121));
    // The set is described by faces here, a side face and the bottom face, where chamferTable
    // gives an edge collection; the value of 2179 differs accordingly, 2 instead of 1. The bottom
    // face selection is shared by the sets of all groups.
    full.push_back(chamferIntRow(4, 2179, 2));
    full.push_back(chamferSelectionRow(4, 2193, sideFaceSelection));
    full.push_back(chamferSelectionRow(4, 2180, bottomFaceSelection));
    full.push_back(chamferSelectionRow(4, 2104, bottomFaceSelection));
    full.push_back(chamferRow(3, 2123));
    full.push_back(chamferRow(4, 2122));
    full.push_back(chamferRow(5, 2106));
    full.push_back(chamferIntRow(6, 2108, 1));
    full.push_back(chamferDoubleRow(6, 2109, firstLeg));
    full.push_back(chamferRow(5, 2107));
    full.push_back(chamferIntRow(6, 2108, 1));
    full.push_back(chamferDoubleRow(6, 2109, secondLeg));
  }
  // Back at level 1, these two rows close the list of sets and hang directly below the root.
  full.push_back(chamferIntRow(1, 3042, 0));
  full.push_back(chamferRow(1, 2113));
  const int nTreePosition = static_cast<int>(full.size());
  ProElement chamferTree = nullptr;
  error = tkCheckedCall("error = ProUtilElemtreeCreate(full, nTreePosition, 0, &chamferTree)", [&] {
    return ProUtilElemtreeCreate(full.data(), nTreePosition, nullptr, &chamferTree);
  });
  if (error) return error;
  const ProFeatureCreateOptions createOptions[] = {4};
  const int nCreateOptions = 1;
  ProErrorlist featureErrors{};
  error = tkCheckedCall(
      "error = ProFeatureCreate(modelSelection, chamferTree, createOptions, nCreateOptions, output, "
      "&featureErrors)",
      [&] {
        return ProFeatureCreate(modelSelection, chamferTree, createOptions, nCreateOptions, output,
                                &featureErrors);
      });
  // The tree is the one thing without a holder and is freed by hand; the selections go with
  // theirs.
  if (error) {
    ProElementFree(&chamferTree);
    return error;
  }
  // The rows hold selection handles that are about to be released, so they are dropped first.
  full.clear();
  error = tkCheckedCall("error = ProElementFree(&chamferTree)", [&] { return ProElementFree(&chamferTree); });
  if (error) return error;
  // The list's own entry is passed, not the local copy, so that the destructor's null test sees
  // what the call leaves in the handle.
  error = tkCheckedCall("error = ProSelectionFree(&modelSelection)",
                        [&] { return ProSelectionFree(&selections.list[0]); });
  if (error) return error;
  error = tkCheckedCall("error = ProSelectionFree(&bottomFaceSelection)",
                        [&] { return ProSelectionFree(&selections.list[1]); });
  if (error) return error;
  // The same check as deleteInactive, but with both calls made through tkCheckedCall. Their
  // statuses are not used: a status that is never written stays 0 and counts as active, and after
  // the deletion the answer is an error either way.
  ProFeatStatus status = 0;
  tkCheckedCall("error = ProFeatureStatusGet(output, &status)",
                [&] { return ProFeatureStatusGet(output, &status); });
  if (status != 0) {
    tkCheckedCall("error = ProFeatureDelete((ProSolid)model, &(output->id), 1, 0, 0)",
                  [&] { return ProFeatureDelete(model, &output->id, 1, nullptr, 0); });
    return PRO_TK_GENERAL_ERROR;
  }
  return PRO_TK_NO_ERROR;
}

namespace {

// The draft tree.
const elementRowS draftTable[] = {
    {386, "featureTree", -1, elementRowS::none, 0, nullptr},
    {387, "featureType", 0, elementRowS::integer, 927, "927"},
    {3305, "draftExtend", 0, elementRowS::integer, 0, "PRO_DRAFT_UI_NO_EXTEND"},
    {2154, "draftSplit", 0, elementRowS::integer, 0, "PRO_DRAFT_UI_SPLIT_NONE"},
    {2213, "surfaceCollectionAppl", 0, elementRowS::collection, 0, "surfaceCollection"},
    {3252, "directionCompound", 0, elementRowS::none, 0, nullptr},
    {3253, "directionReference", 5, elementRowS::reference, 0, "bottomFaceReference"},
    {3254, "directionFlip", 5, elementRowS::integer, 1, "PRO_DIRECTION_FLIP_ALONG"},
    {2150, "constantOrVariable", 0, elementRowS::integer, 1, "PRO_DRAFT_UI_CONSTANT"},
    {3177, "includeTangent", 0, elementRowS::integer, 1, "PRO_DRAFT_UI_INC_TANG"},
    {2164, "side1", 0, elementRowS::none, 0, nullptr},
    {2167, "neutralElementType1", 10, elementRowS::integer, 1, "PRO_DRAFT_UI_PLANE"},
    {2169, "neutralPlane1", 10, elementRowS::reference, 0, "bottomFaceReference"},
    {2171, "dependence1", 10, elementRowS::integer, 0, "PRO_DRAFT_UI_INDEPENDENT"},
    {2168, "angle1", 10, elementRowS::real, 0, "chamferAngle"},
    {447, "std", 0, elementRowS::none, 0, nullptr},
};

ProError draftBody(ProMdl model, ProSurface basePlaneFace, double chamferAngle, const ProVector direction,
                   const ProFeature* input, ProFeature* output) {
  // The limit holds in both directions and includes its ends: 30 and -30 pass, 30.5 is refused.
  if (!model || std::fabs(chamferAngle) > 30 || !input || !output) return PRO_TK_BAD_INPUTS;
  ProSurface topFace = nullptr;
  ProSurface bottomFace = nullptr;
  blockListT<ProSurface> sideFaces;
  if (tkCheckedCall(
          "(ChamferClassifyFeatureFaces(input, direction, fabs(chamferAngle), &topFace, &bottomFace, "
          "&sideFaces))",
          [&] {
            // The absolute angle keeps top and bottom from changing places for a negative draft.
            // The sign takes effect further down, in the angle element.
            return ChamferClassifyFeatureFaces(input, direction, std::fabs(chamferAngle), &topFace,
                                               &bottomFace, &sideFaces);
          }))
    return PRO_TK_GENERAL_ERROR;
  groupsS groups;
  if (tkCheckedCall("(GroupTangentialSurfaces(sideFaces, &groups))",
                    [&] { return GroupTangentialSurfaces(sideFaces, &groups.list); }))
    return PRO_TK_GENERAL_ERROR;
  selectionsS selections;
  ProModelitem modelItem{};
  ProSelection modelSelection = nullptr;
  // This selection stays out of the selections holder. It is freed by failed, or by hand after the
  // creation; adding it to the holder as well would give it two owners.
  if (tkCheckedCall("(ProMdlToModelitem(model, &modelItem))",
                    [&] { return ProMdlToModelitem(model, &modelItem); }) ||
      tkCheckedCall("(ProSelectionAlloc(0, &modelItem, &modelSelection))",
                    [&] { return ProSelectionAlloc(nullptr, &modelItem, &modelSelection); }))
    return PRO_TK_GENERAL_ERROR;
  constexpr int count = static_cast<int>(std::size(draftTable));
  std::vector<ProElement> elements(count, nullptr);
  // What was built goes on every way out before the creation.
  ProCollection surfaceCollection = nullptr;
  ProSrfcollinstr surfaceInstructionCollection = nullptr;
  std::vector<ProReference> references;
  // The handles are captured by reference, so one lambda fits each stage: it frees what exists at
  // the moment of the call. The face selections are not listed because their holder releases them
  // on return.
  const auto failed = [&] {
    if (elements[0]) ProElementFree(&elements[0]);
    if (surfaceCollection) ProCollectionFree(&surfaceCollection);
    for (ProReference reference : references) ProReferenceFree(reference);
    if (modelSelection) ProSelectionFree(&modelSelection);
    return PRO_TK_GENERAL_ERROR;
  };
  elementValuesS values;
  // Rows 0 to 3 are the root and three integers and need nothing from values, which is still
  // empty.
  if (!buildElements(draftTable, 0, 4, elements, values)) return failed();
  // A single instruction is made for the draft faces and gathers their references in the loop
  // below; it joins the collection after the loop.
  if (tkCheckedCall("(ProSrfcollectionAlloc(&surfaceCollection))",
                    [&] { return ProSrfcollectionAlloc(&surfaceCollection); }) ||
      tkCheckedCall(
          "(ProSrfcollinstrAlloc(PRO_SURFCOLL_SINGLE_SURF, PRO_B_FALSE, &surfaceInstructionCollection))",
          [&] {
            return ProSrfcollinstrAlloc(PRO_SURFCOLL_SINGLE_SURF, PRO_B_FALSE, &surfaceInstructionCollection);
          }) ||
      tkCheckedCall("(ProSrfcollinstrIncludeSet(surfaceInstructionCollection, PRO_B_TRUE))",
                    [&] { return ProSrfcollinstrIncludeSet(surfaceInstructionCollection, PRO_B_TRUE); }))
    return failed();
  // One reference for each tangential group, taken from its first face, the same choice as in
  // CreateChamferFeature.
  for (uint32_t g = 0; g < groups.list.count(); ++g) {
    const ProSurface sideface = (*groups.list[g])[0];
    ProGeomitem sideFaceItem{};
    ProSelection sideFaceSelection = nullptr;
    ProReference sideFaceReference = nullptr;
    ProSrfcollref surfaceCollectionReference = nullptr;
    if (tkCheckedCall("(ProSurfaceToGeomitem((ProSolid)model, sideface, &sideFaceItem))",
                      [&] { return ProSurfaceToGeomitem(model, sideface, &sideFaceItem); }) ||
        tkCheckedCall("(ProSelectionAlloc (0, &sideFaceItem, &sideFaceSelection))",
                      [&] { return ProSelectionAlloc(nullptr, &sideFaceItem, &sideFaceSelection); }))
      return failed();
    // Handed to the holder at once, so that a failure in the next call does not lose it. The
    // reference below is recorded in the same way.
    selections.list.push_back(sideFaceSelection);
    if (tkCheckedCall("(ProSelectionToReference(sideFaceSelection, &sideFaceReference))",
                      [&] { return ProSelectionToReference(sideFaceSelection, &sideFaceReference); }))
      return failed();
    references.push_back(sideFaceReference);
    if (tkCheckedCall(
            "(ProSrfcollrefAlloc(PRO_SURFCOLL_REF_SINGLE, sideFaceReference, &surfaceCollectionReference))",
            [&] {
              return ProSrfcollrefAlloc(PRO_SURFCOLL_REF_SINGLE, sideFaceReference,
                                        &surfaceCollectionReference);
            }) ||
        tkCheckedCall(
            "(ProSrfcollinstrReferenceAdd(surfaceInstructionCollection, surfaceCollectionReference))", [&] {
              return ProSrfcollinstrReferenceAdd(surfaceInstructionCollection, surfaceCollectionReference);
            }))
      return failed();
  }
  // The instruction is complete now, with one reference for each group, and goes into the
  // collection once.
  if (tkCheckedCall("(ProSrfcollectionInstructionAdd(surfaceCollection, surfaceInstructionCollection))", [&] {
        return ProSrfcollectionInstructionAdd(surfaceCollection, surfaceInstructionCollection);
      }))
    return failed();
  // Rows 4 and 5 follow: the surface collection, which had to be finished first, and the empty
  // direction compound, the parent of rows 6 and 7.
  values.collectionValue = surfaceCollection;
  if (!buildElements(draftTable, 4, 6, elements, values)) return failed();
  ProGeomitem bottomFaceItem{};
  ProSelection bottomFaceSelection = nullptr;
  ProReference bottomFaceReference = nullptr;
  // Despite the names, this is the caller's basePlaneFace and not the bottom face found by the
  // classification. Its reference fills two rows, the draft direction (6) and the neutral plane
  // (12), so both depend on the one face.
  if (tkCheckedCall("(ProSurfaceToGeomitem((ProSolid)model, basePlaneFace, &bottomFaceItem))",
                    [&] { return ProSurfaceToGeomitem(model, basePlaneFace, &bottomFaceItem); }) ||
      tkCheckedCall("(ProSelectionAlloc (0, &bottomFaceItem, &bottomFaceSelection))",
                    [&] { return ProSelectionAlloc(nullptr, &bottomFaceItem, &bottomFaceSelection); }))
    return failed();
  selections.list.push_back(bottomFaceSelection);
  if (tkCheckedCall("(ProSelectionToReference(bottomFaceSelection, &bottomFaceReference))",
                    [&] { return ProSelectionToReference(bottomFaceSelection, &bottomFaceReference); }))
    return failed();
  references.push_back(bottomFaceReference);
  values.referenceValue = bottomFaceReference;
  // The name must equal the text in the table's angle row. Otherwise buildElements would set
  // doubleValue2, which is still 0 here. The angle goes in with its sign.
  values.doubleName = "chamferAngle";
  values.doubleValue = chamferAngle;
  // The remaining rows, 6 to 15, need the reference and the angle just set.
  if (!buildElements(draftTable, 6, count, elements, values)) return failed();
  ProElement featureTree = elements[0];
  const ProFeatureCreateOptions createOptions[] = {4};
  const int nCreateOptions = 1;
  ProErrorlist featureErrors{};
  // A failed creation still leaves the tree, the collection and the references with this function,
  // so failed clears them.
  if (tkCheckedCall("(ProFeatureCreate(modelSelection, featureTree, createOptions, nCreateOptions, output, "
                    "&featureErrors))",
                    [&] {
                      return ProFeatureCreate(modelSelection, featureTree, createOptions, nCreateOptions,
                                              output, &featureErrors);
                    }))
    return failed();
  // The tree keeps copies of the references; the collection and the references are the layer's.
  ProCollectionFree(&surfaceCollection);
  for (ProReference reference : references) ProReferenceFree(reference);
  // The released handles are forgotten, so that failed could not free them a second time.
  references.clear();
  ProError error =
      tkCheckedCall("error = ProElementFree(&featureTree)", [&] { return ProElementFree(&featureTree); });
  // featureTree is a copy of this handle, so the table's entry has to be cleared separately.
  elements[0] = nullptr;
  // From here on the model selection is the one handle still to be freed by hand, so it is
  // released directly and the tree's status is reported.
  if (error) {
    ProSelectionFree(&modelSelection);
    return error;
  }
  error = tkCheckedCall("error = ProSelectionFree(&modelSelection)",
                        [&] { return ProSelectionFree(&modelSelection); });
  if (error) return error;
  // As with the chamfers, a draft that comes out inactive is deleted and reported as an error
  // although its creation answered 0.
  return deleteInactive(output) ? PRO_TK_GENERAL_ERROR : PRO_TK_NO_ERROR;
}

}  // namespace

ProError CreateDraftFeature2(ProMdl model, ProSurface basePlaneFace, double chamferAngle,
                             const ProVector direction, const ProFeature* input, ProFeature* output) {
  // The body returns from many places; wrapping it whole gives tkTraceResult the one final status
  // of the call.
  return tkTraceResult(
      "CreateDraftFeature2(model, basePlaneFace, chamferAngle, direction, input, output)",
      [&] { return draftBody(model, basePlaneFace, chamferAngle, direction, input, output); });
}
