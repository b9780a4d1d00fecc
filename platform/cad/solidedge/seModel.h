// The part-modelling objects of the Solid Edge stand-in that a document holds: reference planes
// and coordinate systems with their frames, variables and face styles. The members are listed in MEMBERS.md.
#pragma once

#include <memory>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoControl.h"
#include "cad/automation/autoObject.h"

namespace sestandin {

// The stand-in's one control.
const std::shared_ptr<cadauto::autoControlC>& standinControl();

// The reference planes of a document (its child "refPlanes"): the base planes XY, YZ and ZX first.
const cadauto::autoClassS& refPlanesClass();
const cadauto::autoClassS& refPlaneClass();
// The coordinate systems of a document (its child "coordinateSystems").
const cadauto::autoClassS& coordinateSystemsClass();
const cadauto::autoClassS& coordinateSystemClass();

// The variables of a document (its child "variables").
const cadauto::autoClassS& variablesClass();
const cadauto::autoClassS& variableClass();
// The face styles of a document (its child "faceStyles"): the parent style "Default" first.
const cadauto::autoClassS& faceStylesClass();
const cadauto::autoClassS& faceStyleClass();
// The colour object of a part (a document's child "partColour"): its colour calls are kept in the
// document's "ColourCalls".
const cadauto::autoClassS& partColourClass();

// Adds the base planes to a new document's reference planes.
void addBasePlanes(cadauto::autoObjectC& refPlanes);
// Adds the parent style to a new document's face styles.
void addDefaultStyle(cadauto::autoObjectC& faceStyles);

}  // namespace sestandin
