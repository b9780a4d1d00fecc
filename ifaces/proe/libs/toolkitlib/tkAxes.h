// Axis features: creation through two datum points, from two planes, through a point normal to a
// plane and on a plane dimensioned from two of its edges; the axis of a feature, of a cylindrical
// surface and of a feature through two points (source tkAxes).
#pragma once

#include "QuilMetaApi/math/vectorC3d.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// A datum axis from the first datum point to the second: 0 with *outAxisFeature; -2 for a null
// argument; else the failing call's status.
ProError CreateAxisThroughPoints(ProMdl model, ProPoint point1, ProPoint point2, ProFeature* outAxisFeature);
// A datum point feature with the two points, their coordinates in csys (null: the model's first
// coordinate system), and the axis through them. The point feature stays in the model and is the
// caller's, also when the axis fails. 0; -2 for a null model or output; -1 when the point feature
// does not hold two points; else the failing call's status.
ProError CreateAxisThroughPoints(ProMdl model, ProCsys csys, const vectorC3d<double>& point1,
                                 const vectorC3d<double>& point2, ProFeature* outAxisPointsFeature,
                                 ProFeature* outAxisFeature);
// The same in the model's first coordinate system.
ProError CreateAxisThroughPoints(ProMdl model, const vectorC3d<double>& point1,
                                 const vectorC3d<double>& point2, ProFeature* outAxisPointsFeature,
                                 ProFeature* outAxisFeature);
// A datum axis along the intersection of the two planar surfaces: 0 with *outResult; -2 for a
// null argument; else the failing call's status (the creation's for parallel planes).
ProError CreateAxisFromPlanes(ProMdl model, ProSurface plane1, ProSurface plane2, ProFeature* outResult);
// A datum axis through the point, normal to the plane: 0 with *outResult; -2 for a null argument;
// else the failing call's status. The selections stay the caller's.
ProError CreateAxisFromSurfacePoint(ProMdl model, ProSelection plane1, ProSelection point,
                                    ProFeature* outResult);
ProError CreateAxisFromSurfacePoint(ProMdl model, ProSurface plane1, ProPoint point, ProFeature* outResult);
// A datum axis in the owner normal to the planar face of the selection (possibly of a component,
// through its path) at its picked point, dimensioned from the face's two longest non-parallel
// straight edges (ordered by axisDir), the distances converted into the owner's unit. The sides
// are found by trial; trials that miss the point are deleted. 0; the status of a failing tree
// build or creation; else -1.
ProError CreateAxisOnPlane(ProMdl ownerOfAxis, ProSelection planeAsSelection, int32_t axisDir,
                           ProFeature* pOutAxis);
// The feature's axis item: 0, or -23 (the item's id -1) when it has none.
ProError GetAxisFromFeature(const ProFeature* feature, ProGeomitem* axis);
// The axis of the feature that owns the surface: its only one, else the one whose cylinder or cone
// is one of the surfaces that make up the surface's geometry. 0; -2 without an output; else -1.
ProError GetAxisFromSurface(ProMdl model, ProSurface surface, ProAxis* pOutAxis);
// The feature's first axis item on the line through the two points (either sense): 0; -2 for equal
// points; -23 when none lies there; -1 when a call fails.
ProError GetAxisThroughPointsFromFeature(const ProFeature* feature, const vectorC3d<double>& refPnt1,
                                         const vectorC3d<double>& refPnt2, ProGeomitem* pOutAxis);
