// The toolkit layer's model and feature queries.

#include "proe/tkAnalysis.h"

#include <cmath>

#include "proe/tkPlanes.h"

namespace {

// Values of ProFeattype as ProFeatureTypeGet answers them; the callbacks below select features by
// them.
enum : int { datumPlaneFeature = 923, componentFeature = 1000 };

using vec3 = vectorC3d<double>;
// Reads exactly three doubles, so it takes a point, a vector or the first three entries of a
// matrix row.
vec3 of(const double* p) { return {p[0], p[1], p[2]}; }

// As a filter of a feature visit, PRO_TK_NO_ERROR hands the feature to the action and
// PRO_TK_CONTINUE passes over it. A feature whose type cannot be read is passed over too, so it is
// not counted and does not end the visit.
ProError AsmcompFeaturesFilterCallback(ProFeature* pFeature, ProAppData) {
  ProFeattype type = 0;
  const ProError error = tkLoggedCall("error = ProFeatureTypeGet(pFeature, &type)",
                                      [&] { return ProFeatureTypeGet(pFeature, &type); });
  return error == PRO_TK_NO_ERROR && type == componentFeature ? PRO_TK_NO_ERROR : PRO_TK_CONTINUE;
}

// The visit runs without a filter, so the type is tested here. It answers PRO_TK_NO_ERROR for
// unsuitable features as well, because another status would end the visit before the remaining
// planes are seen. The data must point to a blockListT<ProSurface>, since the cast cannot check
// it.
ProError GetMatchingPlaneVisitCallback(ProFeature* feature, ProError, ProAppData data) {
  ProFeattype type = 0;
  if (ProFeatureTypeGet(feature, &type) != PRO_TK_NO_ERROR || type != datumPlaneFeature)
    return PRO_TK_NO_ERROR;
  ProSurface surface = nullptr;
  if (GetPlaneFromFeature(feature, &surface) == PRO_TK_NO_ERROR)
    tkAppend(*static_cast<blockListT<ProSurface>*>(data), surface);
  return PRO_TK_NO_ERROR;
}

// The data must be the address of a blockListT<ProSurface>; the faces are appended in the order of
// the visit.
ProError GetModelSurfacesActionCallback(ProSurface surface, ProError, ProAppData data) {
  tkAppend(*static_cast<blockListT<ProSurface>*>(data), surface);
  return PRO_TK_NO_ERROR;
}

// The counting visit of both counts.
ProError countFeatures(ProMdl model, ProFeatureFilterAction filter, const char* callText,
                       int32_t* pOutResult) {
  // The count is set to 0 before the visit, as the action works on the caller's variable through
  // the data pointer.
  if (!pOutResult) return PRO_TK_BAD_INPUTS;
  *pOutResult = 0;
  // The status is logged but not returned: a visit that fails or finds nothing still ends in
  // PRO_TK_NO_ERROR, with the count reached so far.
  tkLoggedCall(callText,
               [&] { return ProSolidFeatVisit(model, CountFeaturesActionCallback, filter, pOutResult); });
  return PRO_TK_NO_ERROR;
}

// A straight edge of a face with its ends and length, for the sort.
struct lineEdgeS {
  ProEdge edge = nullptr;
  double length = 0;
};

}  // namespace

// Runs the counting visit without a filter, so features are counted whatever their type.
ProError CountModelFeatures(ProMdl model, int32_t* pOutResult) {
  return tkTraceResult("CountModelFeatures(model, pOutResult)", [&] {
    return countFeatures(
        model, nullptr,
        "error = ProSolidFeatVisit((ProSolid)model, CountFeaturesActionCallback, 0, pOutResult)", pOutResult);
  });
}

ProError CountModelComponentFeatures(ProMdl model, int32_t* pOutResult) {
  return tkTraceResult("CountModelComponentFeatures(model, pOutResult)", [&] {
    return countFeatures(model, AsmcompFeaturesFilterCallback,
                         "error = ProSolidFeatVisit((ProSolid)model, CountFeaturesActionCallback, "
                         "AsmcompFeaturesFilterCallback, pOutResult)",
                         pOutResult);
  });
}

// The status of the collection is only logged. The caller gets PRO_TK_NO_ERROR in either case and
// has to look at the list itself.
ProError GetModelComponentFeatures(ProMdl model, blockListT<ProAsmcomp>& outSubmodels) {
  return tkTraceResult("GetModelComponentFeatures(model, outSubmodels)", [&]() -> ProError {
    tkLoggedCall("error = collectComponentFeaturesFromAssembly(model, 0, outSubmodels)",
                 [&] { return collectComponentFeaturesFromAssembly(model, 0, outSubmodels); });
    return PRO_TK_NO_ERROR;
  });
}

ProError GetModelFeatures(ProMdl model, blockListT<ProFeature>& outFeatures) {
  return tkTraceResult("GetModelFeatures(model, outFeatures)", [&]() -> ProError {
    if (tkCheckedCall("(collectFeatures(model, outFeatures))",
                      [&] { return collectFeatures(model, outFeatures); }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    return PRO_TK_NO_ERROR;
  });
}

ProError GetBoundingBox(ProMdl model, ProPoint3d min, ProPoint3d max) {
  return tkTraceResult("GetBoundingBox(model, min, max)", [&]() -> ProError {
    // The identity placement leaves the outline in the model's own coordinates; a rotated one
    // would give a box along other axes.
    ProMatrix position = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The 3 in the call and in its text is the number of these entries and has to change with
    // them.
    const int excludes[] = {2, 3, 4};
    ProPoint3d boundingBox[2]{};
    if (tkCheckedCall("(ProSolidOutlineCompute((ProSolid)model, position, excludes, 3, boundingBox))", [&] {
          return ProSolidOutlineCompute(model, position, excludes, 3, boundingBox);
        }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    // The first corner holds the smallest and the second the largest coordinates. The outputs are
    // written only here, so a failed computation leaves them as they were.
    for (int k = 0; k < 3; ++k) {
      min[k] = boundingBox[0][k];
      max[k] = boundingBox[1][k];
    }
    return PRO_TK_NO_ERROR;
  });
}

// The list goes to the callback as an untyped pointer and is dereferenced there without a test, so
// it must not be null once the model has a datum plane. A model without such planes gives success
// and an unchanged list.
ProError GetAllPlanes(ProMdl model, blockListT<ProSurface>* pOutPlanes) {
  return tkTraceResult("GetAllPlanes(model, pOutPlanes)", [&]() -> ProError {
    tkLoggedCall(
        "error = ProSolidFeatVisit((ProSolid)model, GetMatchingPlaneVisitCallback, 0, "
        "(ProAppData)pOutPlanes)",
        [&] { return ProSolidFeatVisit(model, GetMatchingPlaneVisitCallback, nullptr, pOutPlanes); });
    return PRO_TK_NO_ERROR;
  });
}

ProError GetModelSurfaces(ProMdl model, blockListT<ProSurface>& outSurfaces) {
  return tkTraceResult("GetModelSurfaces(model, outSurfaces)", [&]() -> ProError {
    // Unlike in GetAllPlanes, the status of the visit counts here: if it fails, the answer is
    // PRO_TK_GENERAL_ERROR, though faces visited before may already be in the list.
    if (tkCheckedCall("(ProSolidSurfaceVisit((ProSolid)model, GetModelSurfacesActionCallback, 0, "
                      "(ProAppData)&outSurfaces))",
                      [&] {
                        return ProSolidSurfaceVisit(model, GetModelSurfacesActionCallback, nullptr,
                                                    &outSurfaces);
                      }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    return PRO_TK_NO_ERROR;
  });
}

ProError GetPlaneNormal(const ProSurface& surface, ProVector outNormal) {
  return tkTraceResult("GetPlaneNormal(surface, outNormal)", [&]() -> ProError {
    ProGeomitemdata* surfaceData = nullptr;
    if (tkCheckedCall("(ProSurfaceDataGet(surface, &surfaceData))",
                      [&] { return ProSurfaceDataGet(surface, &surfaceData); }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    // A reference into the block that ProGeomitemdataFree releases below, so the normal has to be
    // computed before that call.
    const ProSurfacedata& data = *surfaceData->data.p_surface_data;
    // The flag carries the side of the surface: e3 (0, 0, 1) with an orientation of -1 gives (0,
    // 0, -1).
    for (int k = 0; k < 3; ++k) outNormal[k] = data.srf_shape.e3[k] * data.orient;
    if (tkCheckedCall("(ProGeomitemdataFree(&surfaceData))",
                      [&] { return ProGeomitemdataFree(&surfaceData); }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    return PRO_TK_NO_ERROR;
  });
}

ProError GetLinearEdgeStartEndPoint(const ProEdge& edge, ProPoint3d outStart, ProPoint3d outEnd) {
  return tkTraceResult("GetLinearEdgeStartEndPoint(edge, outStart, outEnd)", [&]() -> ProError {
    int edgeType = 0;
    // The type is tested before the data is read, because the line member used below has a meaning
    // only for a straight edge. An arc therefore ends here.
    if (tkCheckedCall("(ProEdgeTypeGet(edge, &edgeType))", [&] { return ProEdgeTypeGet(edge, &edgeType); }) !=
            PRO_TK_NO_ERROR ||
        edgeType != PRO_ENT_LINE)
      return PRO_TK_GENERAL_ERROR;
    ProGeomitemdata* edgeData = nullptr;
    if (tkCheckedCall("(ProEdgeDataGet(edge, &edgeData))", [&] { return ProEdgeDataGet(edge, &edgeData); }) !=
        PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    // The line lies inside the block freed below, so both ends are copied out first. If the
    // release fails, the outputs are already written although the answer is an error.
    const ProLinedata& line = edgeData->data.p_curve_data->line;
    for (int k = 0; k < 3; ++k) {
      outStart[k] = line.end1[k];
      outEnd[k] = line.end2[k];
    }
    if (tkCheckedCall("(ProGeomitemdataFree(&edgeData))", [&] { return ProGeomitemdataFree(&edgeData); }) !=
        PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    return PRO_TK_NO_ERROR;
  });
}

// Sorts the straight edges of the face by length and takes the first pair, counted from the
// longest, that is not parallel. The plane normal then decides which edge of the pair is named
// first. The outputs are written only on success.
ProError GetTwoNonParallelSurfaceEdges(const ProSurface* pSurface, int32_t axisFlip, ProEdge* pOutFirst,
                                       ProEdge* pOutSecond) {
  return tkTraceResult(
      "GetTwoNonParallelSurfaceEdges(pSurface, axisFlip, pOutFirst, pOutSecond)", [&]() -> ProError {
        blockListT<ProEdge> edges;
        ProVector normal{};
        if (tkCheckedCall("(GetSurfaceEdges(*pSurface, &edges))",
                          [&] { return GetSurfaceEdges(*pSurface, &edges); }) != PRO_TK_NO_ERROR ||
            tkCheckedCall("(GetPlaneNormal(*pSurface, normal))",
                          [&] { return GetPlaneNormal(*pSurface, normal); }) != PRO_TK_NO_ERROR)
          return PRO_TK_GENERAL_ERROR;
        // From the longest to the shortest straight edge; equal lengths keep their order.
        blockListT<lineEdgeS> sorted;
        for (uint32_t i = 0; i < edges.count(); ++i) {
          ProPoint3d start{}, end{};
          // Curved edges fail in this call and are left out, so a face with arcs can still supply
          // two straight edges.
          if (GetLinearEdgeStartEndPoint(edges[i], start, end) != PRO_TK_NO_ERROR) continue;
          const lineEdgeS made{edges[i], (of(end) - of(start)).length()};
          // Finds the place behind the edges that are at least as long. Lengths 3, 5, 3 in face
          // order become 5, 3, 3, with the two equal ones in their original order, which keeps the
          // result repeatable.
          uint32_t at = 0;
          while (at < sorted.count() && !(sorted[at].length < made.length)) ++at;
          if (!sorted.insert(at, made)) throw std::bad_alloc();
        }
        // The longest edge is tried against each shorter one before the second longest gets its
        // turn. For a rectangle of 4 by 2 the order is 4, 4, 2, 2: the first pair is parallel and
        // the pair of entries 0 and 2 is taken.
        for (uint32_t i = 0; i < sorted.count(); ++i) {
          for (uint32_t k = i + 1; k < sorted.count(); ++k) {
            ProEdge edge1 = sorted[i].edge, edge2 = sorted[k].edge;
            ProPoint3d edge1S{}, edge1E{}, edge2S{}, edge2E{};
            // If the first edge of the pair cannot be read, no partner can help and the inner loop
            // ends; for the second edge below only that partner is skipped.
            if (tkCheckedCall("error = GetLinearEdgeStartEndPoint(edge1, edge1S, edge1E)", [&] {
                  return GetLinearEdgeStartEndPoint(edge1, edge1S, edge1E);
                }) != PRO_TK_NO_ERROR)
              break;
            if (tkCheckedCall("error = GetLinearEdgeStartEndPoint(edge2, edge2S, edge2E)", [&] {
                  return GetLinearEdgeStartEndPoint(edge2, edge2S, edge2E);
                }) != PRO_TK_NO_ERROR)
              continue;
            const vec3 u1 = (of(edge1E) - of(edge1S)).normalized();
            const vec3 u2 = (of(edge2E) - of(edge2S)).normalized();
            // The product of two unit vectors is the cosine of their angle, so this rejects pairs
            // within about 0.08 degrees of parallel. The absolute value covers edges that run in
            // opposite senses.
            if (std::fabs(u1.dot(u2)) >= 0.999999) continue;
            // Only the sign is used, so the normal need not have unit length. With normal (0, 0,
            // 1), edge1 along x and edge2 along y, L is 1: an axisFlip of 0 swaps them, any other
            // value keeps them.
            const double L = u1.cross(u2).dot(of(normal));
            const bool swap = (L < 0 && axisFlip != 0) || (L > 0 && axisFlip == 0);
            *pOutFirst = swap ? edge2 : edge1;
            *pOutSecond = swap ? edge1 : edge2;
            return PRO_TK_NO_ERROR;
          }
        }
        // Reached when the face has fewer than two straight edges or when they are all parallel,
        // as for a face bounded by a circle.
        return PRO_TK_GENERAL_ERROR;
      });
}

// Points are row vectors here, with the translation in row 3, so the inverse has the transposed
// rotation R' and the translation -t R'. With rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) and t = (1, 2,
// 0) the new row 3 is (-2, 1, 0). A matrix that scales or shears is not inverted by this.
ProMatrix& InvertRigidMatrix(const ProMatrix matrix, ProMatrix& matrixOut) {
  // The result is built aside and stored at the end, so matrixOut may be the same matrix as the
  // input.
  ProMatrix copy;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) copy[r][c] = matrix[r][c];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) copy[r][c] = matrix[c][r];
  for (int c = 0; c < 3; ++c) copy[3][c] = 0;
  // Needs the transposed rotation already in copy, while the translation is still read from the
  // input.
  for (int c = 0; c < 3; ++c) {
    double v = 0;
    for (int k = 0; k < 3; ++k) v += matrix[3][k] * copy[k][c];
    copy[3][c] = -v;
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrixOut[r][c] = copy[r][c];
  return matrixOut;
}
