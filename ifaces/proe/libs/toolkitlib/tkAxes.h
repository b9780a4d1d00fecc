// Axis features. Source tkAxes.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// A datum axis along the intersection of the two planar surfaces: 0 with *outResult, else a
// status.
ProError CreateAxisFromPlanes(ProMdl model, ProSurface plane1, ProSurface plane2, ProFeature* outResult);
