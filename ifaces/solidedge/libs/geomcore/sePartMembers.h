// Typed members that build and finish a part document, with the ids Solid Edge gives them: its
// property sets and section-view flag, the material table, the models with their bodies and
// physical properties, the simplified models with their face removals, and the part's colour,
// units and reference geometry. A failing call raises _com_error, a null object
// _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/secomtools.h"
#include "win32/oleauto.h"

namespace secomtools {

// An argument that refers to the caller's place, of the type (VT_BYREF added).
_variant_t byReference(VARTYPE type, void* place);

}  // namespace secomtools
