// Datum planes. Source tkPlanes.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// A datum plane normal to the coordinate system's axis axisNumber (0 X, 1 Y, 2 Z) at the offset
// along it, flipped when flip is not 0, named by the name when it is not empty; context null: in
// the model itself. 0 with *feature filled, else a status.
ProError CreatePlaneOnCsys(ProSelection context, ProMdl model, ProCsys sys, int32_t axisNumber, double offset,
                           const mzComStringC& name, ProFeature* feature, int32_t flip);
ProError CreatePlaneOnCsys(ProSelection context, ProMdl model, ProCsys sys, int32_t axisNumber, double offset,
                           ProFeature* feature, int32_t flip);
// The feature's first planar surface: 0, -23 when it has none, else a status.
ProError GetPlaneFromFeature(const ProFeature* feature, ProSurface* surface);
