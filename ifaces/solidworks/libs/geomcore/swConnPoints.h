// The SolidWorks link's mate references at connection points. A catalog part carries its
// connection points in the classification information of its neutral document (classification
// "zkt", class "ZKT_CP_PLACE_PA", variable "ZKT_3DID" = "…,<identifier>"); the SolidWorks part
// holds for each a sketch feature of that identifier whose sketch begins with the point. Each
// connection point gets a mate reference of its identifier on the first circular edge of the
// document's bodies on whose circle plane the point lies. Where no such edge exists, a small
// auxiliary body at the point can carry the mate reference instead ("ZKT_MateRef").
#pragma once

#include <cstdint>
#include <vector>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "solidworks/swPart.h"
#include "solidworks/swtools.h"

// The placement context of one pass: the wrapper's model-document member (no reference of its
// own), a view over the wrapper's neutral document, and the side flag of the auxiliary body's
// measure (0 or more: the box corner on the side of the frame's z axis, else the other side).
struct swConnPointPlacer {
  swcom::swPtrC<ISwModelDoc>* modelDoc = nullptr;
  m3dDocumentC document;
  int32_t direction = 0;

  swConnPointPlacer(swcom::swPtrC<ISwModelDoc>& model, const m3dDocumentC& neutral);
  // The model document; a context without one raises E_POINTER.
  ISwModelDoc* model() const;
};

// Every "ZKT_CP_PLACE_PA" entry of the classification "zkt" whose "ZKT_3DID" holds a comma gets
// createMateRefAtConnectionPoint with the text after its last comma. Answers 1 when the
// classification has such entries (whatever became of them), 0 when it has none or there is no
// "zkt" (then SolidWorks is not called). The matrix is not read. The document's circular edges
// are read once for the pass (at the first identifier) and each identifier's sketch feature and
// point once; a missing one is logged and that identifier skipped, so the others are still served.
int32_t createConnectionPointMateRefs(swConnPointPlacer& placer, const matrixC4x4<double>& matrix);

// The mate reference of the identifier on the first circular edge, in body, face and edge order,
// whose circle plane holds the identifier's sketch point within 0.0001 (the axis as SolidWorks
// answers it): 1 when it was made, 0 when no edge matched or the feature or its point is missing
// (logged). The feature and point are read once, after the circles, when there is a circle.
int32_t createMateRefAtConnectionPoint(swConnPointPlacer& placer, const matrixC4x4<double>& matrix,
                                       const _bstr_t& identifier);

// The bodies of the document: a part's bodies of the kind and flag; an assembly's bodies of the
// kind of each component directly below the root component of the active configuration, in
// component order. Any other document leaves bodies untouched. Answers the size of bodies.
int32_t collectModelBodies(swConnPointPlacer& placer, std::vector<swcom::swPtrC<ISwBody>>& bodies, LONG kind,
                           VARIANT_BOOL flag);

// The assembly's connection points with the identity placement (createConnectionPointMateRefs
// over the wrapper's model document and neutral assembly; its answer is not used).
void placeConnectionPointsIdentity(swAssemblyC& assembly);

// The auxiliary body on the remembered plane at the frame (rows x, y, z axis, origin): a circle
// about the sketch origin, extruded as a boss, its faces checked from the origin, the feature call
// (1, true), then "ZKT_MateRef" from its faces (createMateRefFromAuxFaces). The depth and radius
// come from the document's box measured in the frame (see swConnPoints.cpp). Answers the answer of
// createMateRefFromAuxFaces, 0 for a document that is neither part nor assembly.
int32_t buildConnectionPointAuxBody(swConnPointPlacer& placer, const swPlaneEntry& plane,
                                    const matrixC4x4<double>& frame);

// "ZKT_MateRef" on the first planar and the first cylindrical face of the document's bodies (kind
// 0, the body order of collectModelBodies), named "MATEREF_HELPER_PLANAR" and "MATEREF_HELPER_CYL":
// 1 when it was made, 0 when a face kind is missing or SolidWorks made none.
int32_t createMateRefFromAuxFaces(swConnPointPlacer& placer);
// The same on the first conic face alone, named "MATEREF_HELPER_CONIC" (nothing calls it).
int32_t createMateRefFromConicAuxFaces(swConnPointPlacer& placer);
// The same as createMateRefFromAuxFaces, each chosen face's surface parameters read first (plane:
// six, cylinder: seven values; fewer raise E_INVALIDARG) (nothing calls it).
int32_t createMateRefFromMeasuredAuxFaces(swConnPointPlacer& placer);

// The classification list parsed from the document's CLASSIFICATIONINFO (a part's attribute block
// for a "PART", else an assembly's): the first tree of the text, owned by the returned object; an
// empty view when the text holds no tree.
metaObjectC classificationTree(const m3dDocumentC& document);
