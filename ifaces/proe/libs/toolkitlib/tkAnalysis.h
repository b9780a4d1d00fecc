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
