// The SolidWorks link's searches through the faces and edges of a part's bodies: the planar face
// that carries a plane given by a point and a normal, and the edge that passes through a point,
// among all bodies of a part or among a feature's faces. Face naming by surface type is the part
// wrapper's (swPartC::nameFacesByType, swPart.h). Arrays that SolidWorks answers are read with
// swcom::doublesOf, so an array shorter than the values read raises E_INVALIDARG.
#pragma once

#include <cstdint>

#include "solidworks/swtools.h"

// The first planar face of the part's bodies (list order, then first face and next face) whose
// normal n points the normal's way (n . normal > 0.99999999) and whose plane holds the point
// (|(point - r) . n| < 1e-6, r the plane's point): the point projected onto the plane is asked of
// the face's surface, which must answer an array. 1 with the face in face, else 0. The face is the
// walk's cursor: after a walk that found nothing it is empty; with no bodies walked (none, or a
// first body whose count is above 50, which ends the search) it is as the caller gave it. Nothing
// is caught. Traced as "getPlanarFaceFromPointAndNormal".
int32_t getPlanarFaceFromPointAndNormal(ISwModelDoc* modelDoc, const double point[3], const double normal[3],
                                        swcom::swPtrC<ISwFace>& face);

// The first edge of the part's bodies (body order, then the body's edge order) whose nearest point
// to the point lies within 1e-7 of it; empty when none does, and at once for a document that is no
// part (no body is asked then). An error while one edge is examined passes that edge over; other
// errors pass on.
void getEdgeThroughPoint(swcom::swPtrC<ISwEdge>& edge, ISwModelDoc* modelDoc, const double point[3]);

// The first edge of the feature's faces (face order, then each face's edge order) whose nearest
// point lies strictly within 1e-6 of the point, or empty. An error while one edge is examined
// passes that edge over; any other error ends the search with what was found so far. Nothing is
// logged. The feature is released before the answer.
swcom::swPtrC<ISwEdge> findFeatureEdgeAtPoint(swcom::swPtrC<ISwFeature> feature, const double point[3]);
