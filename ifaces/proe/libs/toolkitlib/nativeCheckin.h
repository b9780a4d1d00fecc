// Native check-in: a model open in the session, or a user-defined feature file, described as a
// project-shell document with previews and written to a file.
//
// The reverse mappings and the previews (source geomcore/nativeCheckin, library
// proenativecheckin) write into the document views they are given, on the caller's thread, and
// log every toolkit call with its call text and status. Entries written before a failure stay.
#pragma once

#include "QuilMetaApi/pshell/pShellDoc.h"
#include "QuilMetaApi/pshell/pShellVarSets.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

namespace ProENativeCheckin {

// 0 on success, else a toolkit status.
ProError WriteModelShellDocFile(ProMdl model, const mzComStringC& fileName);
// The generator passes an empty instance name and no group; 0 on success.
ProError WriteUdfShellDocFile(const mzComStringC& udfPath, const mzComStringC& udfInstName,
                              const mzComStringC& fileName, ProGroup* pGroupFor3);

// The dimensions of the solid: a description (VARTYPE "Z", VARPREC 9) in varSet for each symbol
// it does not describe yet, and a value (the number text) appended to varValues for each readable
// dimension. 0, also when the dimensions cannot be collected (nothing written).
int PerformReverseDimensionMapping(ProMdl model, const pShellVariableSetC& varSet,
                                   const pShellVarValueSetBaseC& varValues);
// The model's parameters but "IDNR" (any case) and those varValues already holds: a description
// (VARTYPE "T", VARHIDDEN 0) when missing and the value text, for each parameter whose value reads
// as text. 0; -1 when the model gives no model item.
int PerformReverseParameterMapping(ProMdl model, const pShellVariableSetC& varSet,
                                   const pShellVarValueSetBaseC& varValues);
// The variable dimensions of the UDF file the data names: always a new description (VARDESC the
// prompt, VARTYPE "Z", VARPREC 9) and the default value. 0, also when the definition cannot be
// reached (nothing written); -1 when the list's size cannot be read.
int PerformReverseUdfDimensionMapping(ProUdfdata udfData, const pShellVariableSetC& varSet,
                                      const pShellVarValueSetBaseC& varValues);
#if QUIL_WILDFIRE_VERSION == 3
// The Wildfire 3 form: the dimensions of the placed group, each a new description (VARTYPE "Z",
// VARPREC 9) named as the UDF names it and its value. 0, also when the group gives no dimensions;
// -1 when the list's size cannot be read.
int PerformReverseUdfDimensionMapping3(ProGroup group, const pShellVariableSetC& varSet,
                                       const pShellVarValueSetBaseC& varValues);
#endif

// The raster previews of the model (null: the current model) in the "%temp%" folder: with an
// empty key "t_<base>.bmp" (400 pixels) and "p_<base>.bmp" (64 pixels) for the document, with a
// key "<key>t_<base>.bmp" for the variant IDNR = key; base is the base name of the document's
// CADIDENT cut to 31 characters. Each file is removed before its capture and listed only when the
// capture made it. Always 0 (no model: nothing written).
int CreatePreviewBitmap(const pShellDocCheckinC& doc, const mzComStringC& key, ProMdl mdl);
// The ASCII STL file "<model name>.stl" of the model in the "%temp%" folder, with the chord height
// and angle control of the "proeiface" settings "NativeCheckin"/"PreviewImage3DChoordHeight" and
// "PreviewImage3DAngleControl" (-1 when missing or no number), listed for the document (empty
// key) or the key's variant. root is not read. 0, or -1 when the name cannot be read or the export
// fails (nothing written).
int CreatePreview3D(const pShellDocCheckinC& root, const pShellDocCheckinC& doc, const mzComStringC& key,
                    ProMdl mdl);

}  // namespace ProENativeCheckin
