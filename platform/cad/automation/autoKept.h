// Arguments and object references as a stand-in's documents keep them: the objects of a call's
// arguments become their places in the document (their journal names below the document's, as
// "sketches.1.profiles.1"), so that a saved document carries them as texts and an opened one
// finds the objects again.
#pragma once

#include <string>
#include <vector>

#include "cad/automation/autoObject.h"

namespace cadauto {

// The elements of a one-dimensional array value (also one given by reference); false for another
// value.
bool arrayElements(const VARIANT& value, std::vector<_variant_t>& elements);
// The value as a document keeps it: read through a reference, objects as their places, arrays
// element by element (an array of objects as one of texts).
_variant_t keptValue(autoObjectC& document, const VARIANT& value);
// Keeps the call's arguments as the caller sent them in keeper's bag: their types under
// "<prefix>Types" and their values under "<prefix>Arguments" (keptValue).
void keepArguments(autoCallC& call, autoObjectC& keeper, autoObjectC& document,
                   const std::string& prefix = {});
// The object at a place in the document: children by name, items by position ("sketches.1"),
// or null.
autoObjectC* objectAt(autoObjectC& document, const std::string& place);

}  // namespace cadauto
