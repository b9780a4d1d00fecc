// The SolidWorks link's sketch drawing: the transform of a SolidWorks sketch as a matrix, the end
// points of consecutive loop shapes joined so that a loop is drawn closed, the entities of a
// neutral sketch drawn into the active SolidWorks sketch, and the definition pass a sketch gets
// after it was drawn.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "solidworks/swtools.h"

// The sketch's transform from model space into sketch space (its transform array, read through
// swTransformToMatrix). Takes and releases no reference on the sketch. A null sketch raises
// E_POINTER without a call; a failed call its status with the sketch interface's identifier; an
// answer without an array of at least 12 doubles E_INVALIDARG.
matrixC4x4<double> getSwObjectTransform(ISwSketch* sketch);

// Joins the shape at index (of count shapes in its loop) to the ones before it. Index 0 keeps its
// points and remembers them: first := start, previousEnd := end. The last shape (index count - 1,
// not 0) ends where the loop began: end := first. Any other starts where the one before ended,
// start := previousEnd, and then previousEnd := end.
void chainSegmentEndpoints(vectorC3d<double>& start, vectorC3d<double>& end, vectorC3d<double>& first,
                           vectorC3d<double>& previousEnd, int32_t index, int32_t count);
// 1 when each of the frame's three axis rows (rows 0, 1, 2, their first three values) is longer
// than 1e-12, else 0: the rows are looked at in order up to the first that is not (a length that
// is not a number counts as not longer). The fourth column and the origin row are not looked at.
int32_t checkVectorsNonZero(const matrixC4x4<double>& frame);

// The name the model tools use for chainSegmentEndpoints.
inline void swapPointPairs(vectorC3d<double>& start, vectorC3d<double>& end, vectorC3d<double>& first,
                           vectorC3d<double>& previousEnd, int32_t index, int32_t count) {
  chainSegmentEndpoints(start, end, first, previousEnd, index, count);
}

// An operation that reads and writes nothing, kept where the builders call it.
template <class A, class B, class C>
void noOperation(const A&, const B&, const C&) {}

// Draws the neutral sketch into the model's active sketch and answers that sketch (a reference of
// its own). Every point (x, y) of the sketch plane is mapped as (x, y, 0, 1) · P · T, P the
// sketch's placement and T the active sketch's transform, and drawn with z = 0; radii are passed
// as they stand. Per loop, lines and arcs are joined by chainSegmentEndpoints (every shape of the
// loop counts as a position, also those not drawn); the centre line comes last, as construction
// geometry. An entity SolidWorks does not make is logged and the next one drawn. A null model
// raises E_POINTER; with no active sketch the text is logged and reading its transform raises
// E_POINTER before anything is drawn.
swcom::swPtrC<ISwSketch> createSketchEntities(swcom::swPtrC<ISwModelDoc> model, const m3dSketchBaseC& sketch);

// The definition pass over the model's active sketch, by the sketch mode: 0 the completion call
// when the sketch lacks definition (status 2); 1 as 0, then the definition call and, for a
// conflicting sketch (status 4, 5, 6), the removal of its relations of kind 2 from the last to
// the first; 2 each entity of the sketch's segments, then of its points, fixed by a relation of
// kind 17 while the sketch lacks definition, a fix that makes it conflicting (4) removed again;
// any other mode nothing after the opening call and the active-sketch query. The sketch name is
// not used. Nothing is caught.
void collectSketchSegments(const mzComStringC& sketchName, swcom::swPtrC<ISwModelDoc> model,
                           const int32_t* sketchMode);
