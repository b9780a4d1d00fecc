// Datum planes. Source tkPlanes.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// A datum plane normal to the coordinate system's axis axisNumber (0 X, 1 Y, 2 Z) at the offset
// along it, flipped when flip is not 0, named by the name when it is not null (a toolkit name) or
// not empty (a text, cut to a toolkit name); context is not used. 0 with *feature filled, -2
// without model, sys or feature, else a status.
ProError CreatePlaneOnCsys(ProSelection context, ProMdl model, ProCsys sys, int32_t axisNumber, double offset,
                           const char16_t* name, ProFeature* feature, int32_t flip);
ProError CreatePlaneOnCsys(ProSelection context, ProMdl model, ProCsys sys, int32_t axisNumber, double offset,
                           const mzComStringC& name, ProFeature* feature, int32_t flip);
ProError CreatePlaneOnCsys(ProSelection context, ProMdl model, ProCsys sys, int32_t axisNumber, double offset,
                           ProFeature* feature, int32_t flip);
// A datum plane parallel to the selected plane at the offset along its normal: 0, or -1 when a
// call fails.
ProError CreatePlaneOnPlane(ProMdl model, ProSelection planeAsSelection, double offset, int32_t flip,
                            ProFeature* pOutFeature);
// The feature's first planar surface: 0, -23 when it has none, else a status.
ProError GetPlaneFromFeature(const ProFeature* feature, ProSurface* surface);
