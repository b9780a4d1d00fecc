// The sketch that carries a feature's profile (sub-feature type "ProfileFeature") and a
// component's origin sketch ("OriginProfileFeature"): the profile's first sketch point and name,
// moving its point "Point1" to a model point, tying that point to another entity by a sketch
// relation, and measures between an entity and a component's origin. Nothing is caught: a missing
// object raises E_POINTER, a failed call its status with the interface's identifier.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/vectorC3d.h"
#include "solidworks/swtools.h"

// The feature's first sub-feature of type "ProfileFeature" (only the first is looked at), or none.
swcom::swPtrC<ISwFeature> firstProfileFeature(ISwFeature* feature);
// Selects the name with the type through the document's extension, in place of the selection
// (append 0, mark 0, no callout, options 0); answers whether it was selected.
bool selectThroughExtension(ISwModelDoc* model, const _bstr_t& name, const _bstr_t& type, double x = 0,
                            double y = 0, double z = 0);

// sketch: the sketch of the feature's first profile (none without one); point: its first sketch
// point. 1 when the sketch has a point, else 0 (point then empty).
int32_t findProfileSketchPoint(ISwFeature* feature, swcom::swPtrC<ISwSketch>& sketch,
                               swcom::swPtrC<ISwSketchPoint>& point);
// name: the name of the feature's first profile; empty when it has none.
void getProfileSketchName(ISwFeature* feature, _bstr_t& name);
// Moves the point "Point1" of the feature's profile sketch to the model point (mapped by the
// active sketch's transform), when the sketch's status (ISwSketch 47) is 1; documentName is
// appended to the sketch's selection name after "@".
void placeProfileSketchPoint(ISwModelDoc* model, ISwFeature* feature, const vectorC3d<double>& point,
                             const _bstr_t& documentName);
// Opens the named sketch (when one is given), takes its point "Point1" and, with an entity, adds
// a relation of type 9 between point and entity; then leaves the sketch, and in an assembly returns
// editing to the assembly.
void relateSketchPointToEntity(IDispatch* entity, ISwSketch* sketch, ISwModelDoc* model,
                               const _bstr_t& sketchName);
// The measure of the document between the entity and the component's origin sketch; 0 when the
// measure refuses them.
double measureToComponentOrigin(ISwModelDoc* model, ISwComponent* component, IDispatch* entity);
// The same with the measure of the component's own document, the origin first.
double measureComponentOriginTo(ISwComponent* component, IDispatch* entity);
