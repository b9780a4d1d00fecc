// Plane mates between the components of a SolidWorks assembly: one plane-to-plane mate that is
// kept only when neither component moves, the retries over the four combinations of alignment and
// flip, the reference plane of a component parallel to a direction, and new components mated to
// the first of them by such planes. Transforms are read and written as transform arrays
// (swGeometry.h); two transforms are equal when they agree within 0.0001. Nothing is caught: a
// missing object raises E_POINTER, a failed call its status.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "solidworks/swtools.h"

// Selects the two planes (each by its feature's name, "@" and its component's selection path; the
// first only when its component has a full name) and adds a plane mate (kind 5) of the offset,
// aligned (alignment 0) or not and flipped or not. 1 when the mate stays: both transforms are
// unchanged and the error status is 1. 0 when the planes cannot both be selected (no mate is
// made), or when the mate moved a component or reported another status: it is selected by its
// name and deleted, and both transforms are written back. The selection is cleared at the end.
// Traced as "makePlanePlaneConstraint,exec".
int32_t makePlanePlaneConstraint(ISwModelDoc* assembly, ISwComponent* first, ISwFeature* firstPlane,
                                 ISwComponent* second, ISwFeature* secondPlane, double offset,
                                 int32_t alignment, int32_t flip);
// makePlanePlaneConstraint with (alignment, flip) (a, 1), (a, 0), (not a, 1), (not a, 0) until one
// answers 1; a is 1 when the Z axes of the two components' transforms do not point against each
// other (dot product not negative), else 0.
void tryPlanePlaneMates(ISwModelDoc* assembly, ISwComponent* first, ISwFeature* firstPlane,
                        ISwComponent* second, ISwFeature* secondPlane, double offset);
// The first "RefPlane" feature of the component's document whose normal (its parameters 6-8,
// turned by the component's transform) is parallel to the direction (|n . d| > 0.9999): 1 with its
// feature, its name and the side flag (1 when n . d > 0, else 0); 0 when there is none.
int32_t findParallelRefPlane(ISwComponent* component, const vectorC3d<double>& direction,
                             swcom::swPtrC<ISwFeature>& plane, _bstr_t& name, int32_t& side);

// New components of the files, each placed by its matrix (one call of the assembly), each after
// the first mated to the first by planes: for each axis of the first component's matrix, the
// reference planes of both components parallel to it (findParallelRefPlane), with the distance of
// the planes along the axis as the offset, are tried with tryPlanePlaneMates. Answers the new
// components in order.
std::vector<swcom::swPtrC<ISwComponent>> addComponentsMatedByPlanes(
    ISwModelDoc* assembly, const std::vector<std::pair<_bstr_t, matrixC4x4<double>>>& components);

// The two arguments of the assembly's insertion of components: the files as an array of texts,
// and each matrix in SolidWorks' transform order (matrixToSwTransformOrder), 16 doubles each, as
// one array of doubles (what names and transforms held before is released).
void componentInsertionArrays(const std::vector<std::pair<_bstr_t, matrixC4x4<double>>>& components,
                              _variant_t& names, _variant_t& transforms);
