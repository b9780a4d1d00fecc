// The SolidWorks link's body features: extrusions and revolutions made from neutral bodies, the
// last feature of a type name, holes made from neutral drillings, and the cosmetic threads of a
// feature's thread annotations (swPartC::addCosmeticThreads, declared in swPart.h).
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "solidworks/swtools.h"

// An extrusion of the body: the extruded cut for isCut non-zero ("Cut"), else the base extrusion
// of the model document while no solid was made (firstFeature non-zero, "Extrusion"), else the
// extruded boss ("Boss"); typeName is set to that type name. The depth is the body's first
// "PARAM" value, the direction kind that of its three "PARAM" values, the draft "EXTDFTANGLE";
// the boss merges unless the multibody setting is 1. Answers 0 with the new feature in feature,
// 1 when SolidWorks made none. The base extrusion answers its status and its feature is the last
// "Extrusion" of the document; when there is none afterwards it answers 1 as well. A null model
// or feature-creation object raises E_POINTER, a failed call its status; nothing is caught.
int32_t createExtrusionFeature(const m3dFeatBodyC& body, const int32_t* isCut, const int32_t* firstFeature,
                               swcom::swPtrC<ISwModelDoc> model, _bstr_t& typeName,
                               swcom::swPtrC<ISwFeature>& feature, const int32_t* multibody);

// A revolution of the body: the revolved cut for isCut non-zero ("RevCut"), else the revolved
// boss ("Revolution"), by the first "PARAM" value in degrees (sign kept) and the direction kind;
// the first-feature flag is not read. Answers as createExtrusionFeature's boss.
int32_t createRevolutionFeature(const m3dFeatBodyC& body, const int32_t* isCut, const int32_t* firstFeature,
                                swcom::swPtrC<ISwModelDoc> model, _bstr_t& typeName,
                                swcom::swPtrC<ISwFeature>& feature, const int32_t* multibody);

// Walks the model's features from the first to the last; each whose type name equals typeName
// (code unit by code unit) sets name to its name and feature to it, so the last one wins. With
// none, name is empty and feature as it was. Answers name.
_bstr_t& findLastFeatureOfType(_bstr_t& name, ISwModelDoc* model, const _bstr_t& typeName,
                               swcom::swPtrC<ISwFeature>& feature);

// The hole of the drilling on the face a ray from its start point along its direction selects:
// one of ten kinds (flat or pointed bottom; plain, conic, counterbore, countersink or both), or
// none. Empty without a selected face, for an exit counterbore or countersink, for a conic
// drilling with a counterbore diameter beside its countersink, and where the kind's values are
// not finite (a sink angle of 360 degrees or more, a countersink angle of 180 or more with a
// countersink depth, a cone angle of 180 or more on a conic drilling). A null model or
// feature-creation object raises E_POINTER, a failed selection or creation its status.
swcom::swPtrC<ISwFeature> createDrillingHole(swcom::swPtrC<ISwModelDoc> model, m3dFeatDrillingC drilling);
// The same, the hole (or nothing) in feature.
void createDrillingHole(swcom::swPtrC<ISwFeature>& feature, swcom::swPtrC<ISwModelDoc> model,
                        const m3dFeatDrillingC& drilling);
