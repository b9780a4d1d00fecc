// Chamfers and drafts on the edges or side faces of a feature, with the angle in degrees and the
// direction vector; the new feature in output. Source tkDraft.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

ProError CreateChamferFeature2(ProMdl model, double chamferAngle, const ProVector direction,
                               const ProFeature* input, ProFeature* output);
ProError CreateChamferFeature(ProMdl model, double chamferAngle, const ProVector direction,
                              const ProFeature* input, ProFeature* output);
ProError CreateNegativeChamferFeature(ProMdl model, double chamferAngle, const ProVector direction,
                                      const ProFeature* input, ProFeature* output);
// basePlaneFace: the draft's base plane surface.
ProError CreateDraftFeature2(ProMdl model, ProSurface basePlaneFace, double chamferAngle,
                             const ProVector direction, const ProFeature* input, ProFeature* output);

// The parts of the chamfers and drafts (source tkDraft).

// Sorts the input feature's surfaces by their normals at the corner of their parameter range
// against the direction: |w| below 0.99999999 a side face (appended to sideFaces), a plane facing
// against the direction the bottom face (the top face with a negative angle), one facing along it
// the top face (the bottom face with a negative angle); a later plane replaces an earlier one.
// 0; -2 for a null argument; -1 without a top, a bottom or a side face; a failing call's status.
ProError ChamferClassifyFeatureFaces(const ProFeature* input, const ProVector direction, double chamferAngle,
                                     ProSurface* topFace, ProSurface* bottomFace,
                                     blockListT<ProSurface>* sideFaces);
// The distance between the two planes: 0; -2 for a null argument; a failing call's status.
ProError ChamferGetDistanceBetweenPlanes(ProMdl* model, ProSurface* bottomFace, ProSurface* topFace,
                                         double* distance);
// The least distance of the edges' tessellation points from the plane (the largest double without
// any): 0.
ProError GetMinimalDistanceBetweenEdgesAndPlane(ProSurface plane, const blockListT<ProEdge>& edges,
                                                double* distance);
// Keeps the edges of the bottom face, in their order: 0.
ProError ExtractPositiveChamferEdges(ProSurface topFace, ProSurface bottomFace,
                                     const blockListT<ProSurface>& sideFaces, blockListT<ProEdge>& edges);
// Keeps the edges where the feature's faces meet faces outside it, in their order: 0.
ProError ExtractNegativeChamferEdges(ProSurface topFace, ProSurface bottomFace,
                                     const blockListT<ProSurface>& sideFaces, blockListT<ProEdge>& edges);
// A curve collection of one instruction per edge (with addTangent also its tangent chain): 0, or -1.
ProError CreateEdgeCollection(ProMdl model, const blockListT<ProEdge>& edges, bool addTangent,
                              ProCollection* pOutCollection);
// The edge's neighbour surface that is not in the list (the second when the first is): 0, or -1.
ProError GetEdgeNeighbourSurfaceNotInList(ProEdge edge, const blockListT<ProSurface>& surfaces,
                                          ProSurface* surface);
