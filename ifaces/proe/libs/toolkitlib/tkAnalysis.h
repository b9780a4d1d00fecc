// Model and feature queries of the toolkit layer (source tkAnalysis): counts, features,
// components, surfaces and datum planes of a model, its box, a plane's normal, a straight edge's
// ends, two non-parallel edges of a face, and the inverse of a rigid placement. None changes the
// model; the lists are appended to.
#pragma once

#include "proe/tkFeatures.h"

ProError CountModelFeatures(ProMdl model, int32_t* pOutResult);
// The model's own component features.
ProError CountModelComponentFeatures(ProMdl model, int32_t* pOutResult);
// The direct, non-skeleton components whose model can be read: 0.
ProError GetModelComponentFeatures(ProMdl model, blockListT<ProAsmcomp>& outSubmodels);
// The visible features (the list emptied first): 0, or -1.
ProError GetModelFeatures(ProMdl model, blockListT<ProFeature>& outFeatures);
// The outline box in the model's coordinates: 0, or -1.
ProError GetBoundingBox(ProMdl model, ProPoint3d min, ProPoint3d max);
// The datum planes in feature order: 0.
ProError GetAllPlanes(ProMdl model, blockListT<ProSurface>* pOutPlanes);
// The faces: 0, or -1.
ProError GetModelSurfaces(ProMdl model, blockListT<ProSurface>& outSurfaces);
// e3 times the surface's orientation flag (not normalised): 0, or -1.
ProError GetPlaneNormal(const ProSurface& surface, ProVector outNormal);
// The ends of a straight edge: 0, or -1 (also for an edge of another type).
ProError GetLinearEdgeStartEndPoint(const ProEdge& edge, ProPoint3d outStart, ProPoint3d outEnd);
// The longest straight edge of the face and the longest straight edge not parallel to it, ordered
// so that (first x second) · normal is negative when axisFlip is 0, positive otherwise: 0, or -1.
ProError GetTwoNonParallelSurfaceEdges(const ProSurface* pSurface, int32_t axisFlip, ProEdge* pOutFirst,
                                       ProEdge* pOutSecond);
// The inverse of a rigid placement (rotation and translation); answers matrixOut.
ProMatrix& InvertRigidMatrix(const ProMatrix matrix, ProMatrix& matrixOut);

// Matching existing datums (source tkAnalysisMatching): the first datum whose placement passes a
// fixed tolerance test, none of them changing the model. 0 found, -23 none matches, -1 a call failed;
// outputs are written only for 0.

// The first plane of the list whose normal e3 / |e3| (the orientation flag not applied) equals the
// unit normal within 1e-8 per component; the offset is the signed distance of the origin from it.
ProError GetMatchingPlane(ProMdl model, const vectorC3d<double>& origin, const vectorC3d<double>& normal,
                          const blockListT<ProSurface>& surfaces, ProFeature* pOutFeature,
                          ProSurface* pOutSurface, double* pOutOffset);
// The first coordinate-system feature whose X, Y and Z axes equal rows 0 to 2 of the matrix within
// 1e-8 per component (the origin not compared); offset k is (row 3 - its origin) · row k.
ProError GetMatchingCsys(ProMdl model, const ProMatrix csys, ProFeature* pOutFeature, ProCsys* pOutCsys,
                         double pOutOffsets[3]);
// The first datum axis feature on the line through the two points, in either sense; -2 for equal
// points.
ProError GetMatchingAxis(ProMdl model, const vectorC3d<double>& pnt1, const vectorC3d<double>& pnt2,
                         ProFeature* pOutFeature);
