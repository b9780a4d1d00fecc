// The geometry of built features of the Solid Edge stand-in: the faces and edges of extruded
// protrusions and cutouts, made from their closed profiles and extents when the feature is added
// (or, for a feature read from a file, when its geometry is first asked for), and the body's
// queries over them. There is no boolean modelling: a body's faces are its features' faces in
// build order. The members are listed in MEMBERS.md.
#pragma once

#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoGeometry.h"
#include "cad/automation/autoObject.h"

namespace sestandin {

// The collections of a feature's faces and edges (its children "faces" and "edges").
const cadauto::autoClassS& featureFacesClass();
const cadauto::autoClassS& featureEdgesClass();
// A model's body.
const cadauto::autoClassS& bodyClass();

// Makes the faces and edges of the feature once (extruded protrusions and cutouts; other features
// get none).
void buildGeometry(cadauto::autoObjectC& feature);
// Attaches one more face to a solid feature, after its own: 3 numbers a face whose geometry answers
// only that point; 16 (a frame, rows X, Y, Z and origin) and 4 (the range: minimum u, v, maximum u,
// v) a planar face; 16, a radius and 4 a cylindrical one. False for other counts or a feature
// without faces. Attached faces add no volume and are not saved.
bool attachFace(cadauto::autoObjectC& feature, const std::vector<double>& numbers);
// The volume of the model's body: its extruded protrusions' less its extruded cutouts'.
double bodyVolume(cadauto::autoObjectC& model);

// The solid features of the document's models in build order, model by model.
std::vector<cadauto::autoObjectC*> documentFeatures(cadauto::autoObjectC& document);
// The faces of the document's models' features in build order, point faces left out.
std::vector<cadauto::faceS> bodyFaces(cadauto::autoObjectC& document);

// Whether the object is a face, or an edge, of a built feature of the document.
bool isFaceOf(cadauto::autoObjectC* object, cadauto::autoObjectC& document);
bool isEdgeOf(cadauto::autoObjectC* object, cadauto::autoObjectC& document);
// The root point and unit normal of a planar face; false for another object.
bool planarFace(cadauto::autoObjectC& object, cadauto::vec3T& normal, cadauto::vec3T& root);

}  // namespace sestandin
