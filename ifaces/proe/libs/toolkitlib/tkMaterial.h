// Materials and surface properties of a part. Source tkMaterial.
#pragma once

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// The surface properties from the creation options "ColorAmbientFactor" ... "ColorTransparencyFactor"
// (each 0 when missing); 0.
int32_t FillSurfacePropertiesFromCreationOptions(const mDocumentCreationOptionsC& options,
                                                 ProSurfaceProperties* pSurfaceProperties);

// Reads the material file (a full path; its name without folder, extension and version is the
// material's name) into the solid, with the file's folder as the session's working directory for
// the read, and fills the material item of that name: 0, or -1 when a call failed. The working
// directory is set back also after a failed read.
int32_t ReadMaterialFile(ProSolid solid, const mzComStringC& filename, ProModelitem* outMaterialItem);
// Makes the material of the item the current material of the solid that owns it: 0, or -1.
int32_t AssignMaterial(const ProModelitem* materialItem);
// Places the mass feature's UDF file (by its name, with its folder as the working directory) into
// the model without references and dissolves its group: 0, also when the file does not exist (then
// nothing is placed); -1 when a call failed. The UDF data is released on every path.
int32_t CreateMassFeature(ProMdl model, const mzComStringC& udfFile);
// Writes the physical properties of the classification "zkt", class "ZKTPHYPROP" of the document
// attributes into the model's mass-property parameters (converted from SI units into the model's):
// 0 (also when nothing was written); -23 when the classification or the class is missing; -1 when
// a call failed. A derived value whose divisor is 0 or not a number is skipped and logged.
int32_t SetMaterialPropertiesFromClassification(const mDocumentAttrC& docAttributes, ProMdl model);
