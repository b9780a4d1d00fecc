// Materials and surface properties of a part. Source tkMaterial.
#pragma once

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// The surface properties from the creation options "ColorAmbientFactor" ... "ColorTransparencyFactor"
// (each 0 when missing); 0.
int32_t FillSurfacePropertiesFromCreationOptions(const mDocumentCreationOptionsC& options,
                                                 ProSurfaceProperties* pSurfaceProperties);
