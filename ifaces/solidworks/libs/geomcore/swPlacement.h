// The SolidWorks link's placement geometry: axes of planar and cylindrical surfaces, centres and
// diameters of circular edges, placement matrices on faces, edges and mate references; searches
// through the components of an assembly for a face or edge that fits a point or a direction; and
// placements from what is selected or hit by a ray. Matrices follow swGeometry.h (rows X, Y, Z
// axis and origin; points are row vectors). Parameter arrays are read with swcom::doublesOf: a
// plane's and a cylinder's as six values, a circle's as seven, so a shorter answer raises
// _com_error(E_INVALIDARG). Nothing is caught: a missing object raises E_POINTER, a failed call its
// status.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/pageMem.h"
#include "solidworks/swRecords.h"
#include "solidworks/swtools.h"

// A component's transform (ISwComponent 10) as a matrix.
matrixC4x4<double> componentTransform(ISwComponent* component);

// ---- surfaces, edges and faces ----

// A plane: its point (parameters 3-5) and its direction as given (0-2); a cylinder: its axis point
// (0-2) and unit axis (3-5 normalised). 1, or 0 (both left as they were) for any other surface.
int32_t surfaceAxis(ISwSurface* surface, vectorC3d<double>& point, vectorC3d<double>& direction);
// surfaceAxis of the face's surface, the direction negated for a face whose sense is reversed.
int32_t faceAxis(ISwFace* face, vectorC3d<double>& point, vectorC3d<double>& direction);
// The centre of a circle: its parameters 0-2.
vectorC3d<double> circleCentre(ISwCurve* curve);
// Twice the radius of the edge's circle; -1 for an edge whose curve is no circle and for one
// without a curve.
double circularEdgeDiameter(ISwEdge* edge);
// 1 when the root component of the document's active configuration has children, else 0 (also
// for a part, which has no root component).
int32_t documentHasComponents(ISwModelDoc* document);
// The centres of the first two circular edges of the face (edge order): 1, else 0.
int32_t faceCircleCentres(ISwFace* face, vectorC3d<double>& first, vectorC3d<double>& second);
// The point projected onto the line through the face's two circle centres, both mapped with the
// matrix; the zero point when the face has no two circular edges.
vectorC3d<double> projectOntoFaceCircleAxis(ISwFace* face, const vectorC3d<double>& point,
                                            const matrixC4x4<double>& matrix);
// The placement on the face at the position: rows the frame on the plane through the face's axis
// point whose normal is its direction turned by the matrix's rotation and multiplied by factor;
// origin the position, which on a cylinder is first projected onto its axis (and so changed).
matrixC4x4<double> facePlacementMatrix(ISwFace* face, vectorC3d<double>& position,
                                       const matrixC4x4<double>& matrix, double factor);
// The placement on the edge: facePlacementMatrix (factor -1) of one of its two faces, the first
// plane, else the second plane, else the first cylinder, else the second cylinder (that face in
// face; none: the identity, face empty); the identity when the edge does not report two faces. A
// circular edge's centre mapped with the matrix becomes the position and the origin.
matrixC4x4<double> edgePlacementMatrix(ISwEdge* edge, vectorC3d<double>& position,
                                       const matrixC4x4<double>& matrix, swcom::swPtrC<ISwFace>& face);
// value: 1000 times the larger distance of two points of the entity (kind 2 a face: its two
// points; kind 1 an edge: its curve's ends; any other kind both the origin), mapped with
// entityMatrix, from the face's plane mapped with matrix. 1 when value is 0.0001 or more, else 0.
int32_t entityOffsetFromFacePlane(ISwFace* face, const matrixC4x4<double>& matrix, IDispatch* entity,
                                  const matrixC4x4<double>& entityMatrix, int32_t kind, double& value);
// The placement at a mate reference's first reference entity. A face (kind 2):
// facePlacementMatrix at the position with the matrix, factor 1 when the face's direction .
// direction < 0.0001, else -1. Any other kind: the entity's parameters (ISwReferenceEntity 7)
// are a point (0-2), a first (3-5) and a second direction (6-8); rows 0 and 1 are the two
// directions, row 2 their cross product, the origin the position (the entity's point is not
// used: the caller places at its position).
matrixC4x4<double> mateReferencePlacementMatrix(ISwMateReference* reference, vectorC3d<double>& position,
                                                const vectorC3d<double>& direction,
                                                const matrixC4x4<double>& matrix);

// ---- searches through assembly components ----

// With a component: the first planar face of its bodies whose point nearest to the point (taken
// into the component's space) lies within 1e-8 in each coordinate: 1 with it in face. Without one:
// the same for each direct child of the active configuration's root component in order, the
// first found ends the walk. 0 when none is found.
int32_t findFaceAtPointInComponents(ISwModelDoc* assembly, ISwComponent* component,
                                    const vectorC3d<double>& point, swcom::swPtrC<ISwFace>& face);
// The selected object at the index, its component and pick point; with flag set and a component,
// matrix is the component's transform with the pick point as origin, else the identity. Answers
// the selection type at the index (the selection's position 8), or 0 when type is 1 (edge) and the
// object is no edge with a circular curve.
int32_t readSelectedObject(ISwSelectionManager* selection, int32_t index, int32_t flag, int32_t type,
                           swcom::swPtrC<IDispatch>& object, swcom::swPtrC<ISwComponent>& component,
                           vectorC3d<double>& point, matrixC4x4<double>& matrix);
// The first edge (body, then edge order) of a part component whose circle's axis is parallel to
// the direction, taken into the component's space with its inverted transform (|axis . d| >
// 0.9999, either sense); empty when there is none or the component shows no part.
void findCircularEdgeInComponent(swcom::swPtrC<ISwEdge>& edge, ISwComponent* component,
                                 const vectorC3d<double>& direction);
// The first top-level part component with a planar face whose plane (mapped with the component's
// transform) holds the point within 1e-6; empty when there is none.
void findComponentWithFaceAtPoint(ISwModelDoc* assembly, swcom::swPtrC<ISwComponent>& component,
                                  const vectorC3d<double>& point);

// ---- selections and placement from a selection ----

// The entities of the type that the ray (the document's ray selection with the integer 0) hits,
// each appended to hits with its component and pick point, except those in excluded (the same
// object or COM identity) and those whose component has the name of one in components (two
// missing or empty names count as equal). Answers the count of hits.
int32_t collectRayHits(ISwModelDoc* document, const pageMemC<swcom::swPtrC<ISwComponent>, 8>& components,
                       ISwSelectionManager* selection, const vectorC3d<double>& point,
                       const vectorC3d<double>& direction, double radius, int32_t type,
                       const pageMemC<swcom::swPtrC<IDispatch>, 8>& excluded,
                       pageMemC<raySelectionRecord, 8>& hits);
// The same with the excluded entities as an array of objects.
int32_t collectRayHitsFromArray(ISwModelDoc* document,
                                const pageMemC<swcom::swPtrC<ISwComponent>, 8>& components,
                                ISwSelectionManager* selection, const vectorC3d<double>& point,
                                const vectorC3d<double>& direction, double radius, int32_t type,
                                const VARIANT& excluded, pageMemC<raySelectionRecord, 8>& hits);

// A selection record's fields as this link uses them: first the component, matrix its placement,
// point the pick point, third the entity, number the selection type, fourth the circular edge's
// curve; second, secondMatrix, value and references are not used here.
// One record per current selection of the type (readSelectedObject with the flag) that holds an
// entity.
void collectSelectionsOfType(ISwSelectionManager* selection, int32_t type, int32_t flag,
                             pageMemC<selectionRecord, 8>& records);
// The placement matrix at the record's entity by its type: 2 face, 1 edge, 3 vertex (its first
// edge; 0 without one), 4 plane (rows 0 and 2 its parameters 3-5 and 6-8, row 1 row 2 x row 0,
// origin the pick point), 11 and 25 sketch points (see the source); entity the entity placed on.
// 1 when a matrix was made, else 0 (any other type).
int32_t placementFromSelection(selectionRecord& record, matrixC4x4<double>& matrix,
                               swcom::swPtrC<IDispatch>& entity, ISwModelDoc* document);
// The first planar face of the component whose normal, in assembly space, points along the
// reference surface's direction (normal . d > 0.9999) and whose nearest point to the reference
// surface's point agrees with it within 1e-8 in each coordinate; empty when there is none.
swcom::swPtrC<ISwFace> findPlanarFaceAlongDirection(ISwComponent* component, ISwSurface* reference);
