// The feature primitives of the Inventor builders: a work plane from a neutral matrix, extrusion
// and revolution features from a sketch, the shapes of a neutral loop drawn into a sketch, and the
// point and axis of a circle's or line's geometry.
//
// The Inventor objects are the caller's (borrowed); every object a primitive makes on the way
// (collections, transient points and vectors, profiles, sketch points) is released before it
// returns. An empty object where one is needed raises _com_error(E_POINTER), and a call Inventor
// refuses raises its error; nothing is caught. Lengths pass as read (centimetres); neutral angles
// are degrees.
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "inventor/invcomtools.h"

// A fixed work plane through the matrix's origin (elements 12 to 14) spanned by its x and y axes
// (elements 0 to 2 and 4 to 6); flag is the add's boolean fourth argument (-1 for true).
void invPlaneFromMatrix(invcomtools::dispPtrT& result, const double matrix[16],
                        IDispatch* componentDefinition, IDispatch* transientGeometry, int32_t flag);
// An extrusion of the sketch's last profile by the first value of "PARAM" (doubled to both
// sides), its direction by the side rule, tapered by -"EXTDFTANGLE" (passed as text); operation
// flag 1 adds material, any other value cuts. The feature is handed back as the part-feature
// interface.
void invCreateExtrusionFeature(invcomtools::dispPtrT& result, IDispatch* sketch,
                               const m3dFeatBodyC& extrusion, IDispatch* componentDefinition,
                               int32_t operationFlag);
// A revolution of the sketch's first profile about its first line by the first value of "PARAM"
// in degrees (doubled to both sides).
void invCreateRevolutionFeature(invcomtools::dispPtrT& result, IDispatch* sketch,
                                const m3dFeatBodyC& revolution, IDispatch* componentDefinition,
                                int32_t operationFlag);
// Draws the loop's arcs, lines and circles into the sketch, the 2D points mapped by the sketch
// matrix; consecutive lines and arcs share their sketch points, and the last of a chain ends in
// the chain's first point. A circle stands on its own: the line or arc after it starts a new
// chain. With reader and node given, the reader's node class is updated with node before each
// shape.
void invCreateLoopGeometry(IDispatch* sketch, const m3dLoopC& loop, IDispatch* transientGeometry,
                           const double sketchMatrix[16], metaReaderC* reader, metaTreePtrT node);
// For an entity whose geometry type is a circle (5124) or a line (5126): the geometry's point
// (centre or root point) and unit vector (normal or direction) written out, answering 1; for any
// other type 0, with both outputs untouched.
int32_t invGeometryPointAndAxis(IDispatch* entity, double point[3], double direction[3]);
