// The session's interactive placement of a component (TOOLKIT.md, "Interactive placement").
// Included by proetoolkit.h.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// Opens the placement dialog on the component: the user places it (0) or leaves the dialog
// without placing it (PRO_TK_USER_ABORT), as the control says; a record that names no live
// component -2. The component itself is not changed.
ProError ProAsmcompConstrRedefUI(ProAsmcomp* component);
}
