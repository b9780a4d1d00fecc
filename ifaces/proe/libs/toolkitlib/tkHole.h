// Hole features and what they stand on (source tkHole): the reference coordinate system and its
// three datum planes at a drilling's start, the straight, blind and sketched holes placed linearly
// on them, the choice between the element-tree holes and the sketched form, the negative parts a
// sub-assembly carries as attributes, and the components a drilling's rays hit. The Wildfire 3
// generator holds none of it.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

#if QUIL_WILDFIRE_VERSION >= 4

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "QuilMetaApi/pageMem.h"

// The reference coordinate system at position relative to the source one (refCsysAsSelection,
// else the target model's first), made in the assembly context of targetComponentAsSelection when
// given (else in owner), and the datum planes on its Z (flipped), X and Y axes at offset 0 in the
// target model: 0 with the four geometry items, or -1 at the first failing step (the features made
// before stay).
ProError CreateDrillingReferences(ProSelection* targetComponentAsSelection, ProMdl owner,
                                  ProSelection* refCsysAsSelection, const matrixC4x4<double>& position,
                                  ProGeomitem* pRefCsys, ProGeomitem* pRefXPlane, ProGeomitem* pRefYPlane,
                                  ProGeomitem* pRefZPlane);

// A plain bore of depth and diameter on the placement plane, its axis on the line where the two
// reference planes meet: 0, or -1 at the first failing call.
ProError CreateStraightHoleFeature(ProMdl model, ProGeomitem* surfaceAsGeomitem, ProGeomitem* reference1,
                                   ProGeomitem* reference2, double depth, double diameter,
                                   ProFeature* feature);

// A bore with a counterbore and a countersink when their depths are not 0 and the drill point's
// full angle (180 for sinkAngle 0): 0, or -1.
ProError CreateBlindHoleFeature(ProMdl model, ProGeomitem* surfaceAsGeomitem, ProGeomitem* reference1,
                                ProGeomitem* reference2, double depth, double diameter,
                                double counterboreDepth, double counterboreDiameter, double countersinkDepth,
                                double countersinkAngle, double sinkAngle, ProFeature* feature);

// The hole of a revolved profile: the centre line c1 to c2 and the lines (start to end) in the
// section's coordinates, the second axis along the hole: 0, or -1.
ProError CreateSketchedHoleFeature(ProMdl model, ProGeomitem* surfaceAsGeomitem, ProGeomitem* reference1,
                                   ProGeomitem* reference2, const vectorC2d<double>& c1,
                                   const vectorC2d<double>& c2, const pageMemC<m3dLineC, 8>& lines,
                                   ProFeature* feature);

// The sketched hole of the drilling (turned end for end first when "INVERTED" is set, and left so):
// its references made at the drilling's frame times position, its profile the history's sketch
// mapped onto the hole axis. 0; -1 when the references cannot be made (no hole is tried) or when
// the hole fails (then the four reference features are deleted).
ProError CreateSketchedHoleFeature(ProSelection* targetComponentAsSelection, ProMdl model,
                                   ProSelection* refCsysAsSelection, const matrixC4x4<double>& position,
                                   ProGeomitem* refCsys, ProGeomitem* refXPlane, ProGeomitem* refYPlane,
                                   ProGeomitem* refZPlane, const m3dFeatDrillingC& drilling,
                                   ProFeature* feature);

// Whether the drilling needs the sketched hole (*pRet): both ends with a counterbore or countersink,
// a sink angle below 60 or above 180, a countersink angle below 60 or from 180, or a conic hole. A
// drilling with end features only is turned end for end first. Always 0.
ProError VerifyDrillingMustBeCreatedSketched(const m3dFeatDrillingC& drilling, bool* pRet);

// The negative parts of a placed sub-assembly and their placements: from the model's attribute
// slots when "NegativePartMode" (section "INTERFACE") is "0", else the document's negative part
// members with their "MAT". 0, or the reading's status.
ProError ReadNegativeParts(ProMdl model, const m3dAsmC& document, pageMemC<m3dPartC, 8>& pOutParts,
                           pageMemC<matrixC4x4<double>, 8>& pOutPositions);
// The slot pairs <partPrefix>_<n> and <transformPrefix>_<n> of class "QUIL" from n = 0 up to the
// first pair that cannot be read whole. Always 0.
ProError ReadDrillingsFromAttributes(ProMdl model, pageMemC<m3dPartC, 8>& pOutParts,
                                     pageMemC<matrixC4x4<double>, 8>& pOutPositions);
// One pair: 0, or -23 when a slot cannot be read (a part read before stays in pOutPart).
ProError ReadDrillingFromAttribute(ProMdl model, const mzComStringC& clazz, const mzComStringC& partPrefix,
                                   const mzComStringC& transformPrefix, int32_t index, m3dPartC* pOutPart,
                                   matrixC4x4<double>* pOutTransform);
// The part's first "DRILLING" item: 0, or -23 when it has none.
ProError ExtractDrillingFeatureFromPart(const m3dPartC& part, m3dFeatDrillingC* drilling);

// Adds the component path of every hit at or in front of the origin (-1e-8 on) of nine rays along
// direction (the axis and eight rays a quarter and a half of maxDiameter off it along side and
// direction x side) to targetPaths, each path once. direction and side are made unit vectors in
// place; depth does not bound the search. Always 0.
ProError GetComponentsIntersectedByRay(ProSolid rootModel, const double origin[3], double direction[3],
                                       double side[3], double depth, double maxDiameter,
                                       pageMemC<ProAsmcomppath, 8>& targetPaths);
// Removes the targets that lie below pConAsmPath (more levels, its ids first; the owner is not
// compared). Always 0.
ProError RemovePConAssemblyMembersFromTargets(const ProAsmcomppath& pConAsmPath,
                                              pageMemC<ProAsmcomppath, 8>& targetPaths);

// Drills the negative parts of the sub-assembly placed at pConAsmPath in rootModel (read from its
// solid's attributes or from pconDocument, as ReadNegativeParts does) into every component outside
// it that a drilling's rays meet: per target the reference coordinate system (in the assembly
// context on the sub-assembly's first coordinate system with useExternalReferences, else in the
// target part), its planes and a straight or blind hole, removed again with a message when it cuts
// nothing; else the drilling's thread, the group "Drilling" and, with createPatterns, the patterns
// over the placed component's pattern. 0 when every drilling was processed (also without negative
// parts), -1 when a step that stops failed (what was made stays). The negative parts' documents
// are changed to the root assembly's unit.
ProError CreateAssemblyDrilling(ProMdl rootModel, const ProAsmcomppath& pConAsmPath,
                                const m3dAsmC& pconDocument, bool createPatterns, bool useExternalReferences);

#endif
