// The values a catalog document carries from its Solid Edge document: the variables and
// dimensions (numeric, with unit), the document properties (text) and the document number IDNR,
// as VAR descriptions in VARIABLES and VAR values in CURVARSET or a family line. A failing Solid
// Edge call raises _com_error unless said otherwise.
#pragma once

#include <cstdint>
#include <functional>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/pshell/pShellCheckinValues.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "win32/oleauto.h"

// Whether the document's first unit of measure has the value 0 (inch); false when the document's
// "UnitsOfMeasure" cannot be read.
bool isDocumentInInch(IDispatch* doc);

// A value in metres or radians in the unit of the text: "mm", "inch", "deg"; any other unit
// leaves it as it is.
double convertFromSi(double value, const mzComStringC& unit);

// Reads a dimension or a variable object: true with its name, its value converted and its unit
// ("deg" for an angle; "inch" or "mm" for a length by currentDocument's unit system; "m^2" and
// "kg/m^3" unconverted; another unit type leaves value and unit as they were). A variable driven
// by a formula sets only the name. False for any other object, the outputs untouched.
bool getVarData(IDispatch* varDsp, mzComStringC& varName, double& varValue, mzComStringC& unit,
                IDispatch* currentDocument);

// checkinNumberText, the number as the check-in writes values, is the check-ins' shared one
// (QuilMetaApi/pshell/pShellCheckinValues.h).

// Describes and values every dimension and variable of the document's variables collection in
// checkinDoc's VARIABLES and CURVARSET, then its properties (checkInReverseVars); answers 1. Runs
// under the "C" locale of the calling thread only, which is back on every way out.
int32_t buildDocumentVar(IDispatch* docVars, const pShellDocBaseC& checkinDoc, IDispatch* activeDocDsp);

// Calls each with the name and the value as text (variantToString) of every property of every set
// of propSets, sets and properties in order (Count 1, Item 0 from 1). A missing set or property
// raises E_POINTER, a value that does not convert to text its conversion error.
void forEachProperty(IDispatch* propSets,
                     const std::function<void(const mzComStringC& name, const mzComStringC& value)>& each);

// Every property of every set of propSets: described in varSet as text when no description of
// its name exists (a property "IDNR" is never described here), valued in curVarSet when one
// exists then. Answers 1; a missing set or property raises E_POINTER, a value that does not
// convert to text its conversion error.
int32_t checkInReverseVars(IDispatch* propSets, const pShellVarDescSetBaseC& varSet,
                           const pShellVarValueSetBaseC& curVarSet);

// The document number: an IDNR description and value (the file's base name) appended, and
// DEFAULTNB "$IDNR.".
void processNBandIDNR(const pShellDocBaseC& checkinDoc, const mzComStringC& baseFileName);
