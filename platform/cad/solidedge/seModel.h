// The part-modelling objects of the Solid Edge stand-in that a document holds: reference planes
// and coordinate systems with their frames, sketches and profiles, variables and face styles. The members are
// listed in MEMBERS.md.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoControl.h"
#include "cad/automation/autoObject.h"
#include "cad/automation/autoValue.h"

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

// The element of a coordinate system that its plane 18 and axis 6 answer, placed by its frame
// now: "planeXY" (4), "planeZX" (6) or "axisZ" (3); null for another name.
cadauto::autoObjectC* coordinateSystemElement(cadauto::autoObjectC& system, std::string_view name);

// Sketch containers (a document's children "profileSets" and "sketches"): add 100 makes a
// container whose profiles 5 lie on reference planes.
const cadauto::autoClassS& sketchContainersClass();
const cadauto::autoClassS& sketchContainerClass();
// A profile, the axis SetAxisOfRevolution answers, and whether the profile's lines and arcs form
// closed chains (or it holds only circles and holes) as End finds it.
const cadauto::autoClassS& profileObjectClass();
const cadauto::autoClassS& revolutionAxisClass();
bool isClosedProfile(cadauto::autoObjectC& profile);

// The doubles an array value holds (the core's reading).
using cadauto::doublesOf;
// A new array of doubles.
_variant_t doubleArray(const double* values, size_t count);

// Gives a coordinate system the attribute of the set (each made when missing) with the value.
void setAttribute(cadauto::autoObjectC& system, const std::u16string& set, const std::u16string& attribute,
                  const _variant_t& value);

// Three doubles kept as an array under key; zeros when there are not three.
std::array<double, 3> vector3Of(const cadauto::autoObjectC& object, const char* key);
// A get that answers the object's child of that name.
cadauto::autoMemberS childGetter(DISPID id, std::u16string name, const char* child);
// ASCII letters in lower case.
std::string lowerAscii(std::string text);

// Adds the base planes to a new document's reference planes.
void addBasePlanes(cadauto::autoObjectC& refPlanes);
// Adds the parent style to a new document's face styles.
void addDefaultStyle(cadauto::autoObjectC& faceStyles);

}  // namespace sestandin
