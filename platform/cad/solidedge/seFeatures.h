// The solid-model objects of the Solid Edge stand-in a document holds: models with their features
// (extruded, revolved and swept protrusions and cutouts, holes, threads, patterns and features from
// faces), hole data, simplified models, the adjustable part and the physical properties written to
// the document. A feature keeps the arguments it was added with as the caller sent them, types
// included, and is saved with them. The members are listed in MEMBERS.md.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoKept.h"
#include "cad/automation/autoObject.h"
#include "cad/automation/autoValue.h"

namespace sestandin {

// The status a sound feature, thread, pattern or face removal answers.
constexpr long soundStatus = 1216476310;

// The type of an angular dimension (a revolution's); 7 is one too. Other types are lengths, 1 the
// driving one of an extrusion.
constexpr long angleDimension = 3;
// A dimension ({3F12B760-...}) and a collection of them (a feature's "dimensions", or the
// document's own, which the control adds).
const cadauto::autoClassS& dimensionClass();
const cadauto::autoClassS& dimensionsClass();
// A dimension's value in metres or radians: the one put, else the feature's argument it was built
// from.
_variant_t dimensionValue(const cadauto::autoObjectC& dimension);
// The document's dimensions in creation order: its features' in build order, then its own.
std::vector<cadauto::autoObjectC*> documentDimensions(cadauto::autoObjectC& document);

// The document's members of the model objects, its children and its document form's fields (all
// optional, so documents without models keep their form).
void addModelMembers(std::vector<cadauto::autoMemberS>& members);
void addModelChildren(cadauto::autoObjectC& document);
void addModelFields(std::vector<cadauto::autoFieldS>& fields);

// The models of a document (its child "models").
const cadauto::autoClassS& modelsClass();
const cadauto::autoClassS& modelClass();
// The hole data of a document (its child "holeData").
const cadauto::autoClassS& holeDataClass();

// The feature of that journal name ("doc1.models.1.extrudedProtrusions.2") among the documents,
// or null.
cadauto::autoObjectC* featureNamed(cadauto::autoObjectC& documents, const std::string& name);
// The feature of that journal name among the documents answers the marking interface from now on;
// false when no feature has that name.
bool markFeature(cadauto::autoObjectC& documents, const std::string& name);

// ---- shared by the model objects ----

// The document an object of the stand-in lies in (itself for a document), or null.
cadauto::autoObjectC* documentOf(cadauto::autoObjectC* object);
// The object of the stand-in a value holds (through a reference), or null.
cadauto::autoObjectC* objectIn(const VARIANT& value);
// The objects an array value holds (of objects or of variants holding objects, also by
// reference); false when it is no array or an element is no object of the stand-in that lies in
// document.
bool objectsIn(const VARIANT& value, cadauto::autoObjectC& document,
               std::vector<cadauto::autoObjectC*>& objects);
// The number of elements of an array value (through a reference), or -1 for another value.
long arrayLength(const VARIANT& value);
// Arguments kept as places in the document, and the objects found again at them (the core's).
using cadauto::arrayElements;
using cadauto::keepArguments;
using cadauto::keptValue;
using cadauto::objectAt;
// A new one-dimensional array of the type (the core's).
using cadauto::arrayOf;
// A class that has nothing but its name and, when given, its items' Count and Item.
cadauto::autoClassS plainClass(const char* name,
                               std::optional<cadauto::autoCollectionS> collection = std::nullopt);
// Counts the calls of an operation whose effect is not modelled, in the bag under key.
HRESULT countCall(cadauto::autoObjectC& object, const char* key);
// A status get (one optional argument) answering the sound status; rules inject others.
cadauto::autoMemberS statusGetter(DISPID id, std::u16string name);
// A method that counts its calls in the bag under key.
cadauto::autoMemberS countedOperation(DISPID id, std::u16string name, std::string key);

}  // namespace sestandin
