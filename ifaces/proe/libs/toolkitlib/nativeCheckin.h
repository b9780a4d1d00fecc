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

// The check-in header of the model (one document, described by FillShellDoc) written to fileName:
// 0; FillShellDoc's non-zero status (no file written); -1 when the file cannot be written.
ProError WriteModelShellDocFile(ProMdl model, const mzComStringC& fileName);
// A part or assembly through ProcessModel (the document its own root), a sketch section through
// ProcessSection; the status of a failing type query, -1 for any other model type.
int FillShellDoc(const pShellDocCheckinC& doc, ProMdl model);
// The model's description in doc (of the generic when the model is a family instance): identity,
// native file (setting "CopyNativeFiles"), UNITBASE (the length unit's factor to millimetres),
// previews, IDNR and the reverse mappings, the family table and the members. A model root already
// describes (by CADIDENT, as pShellDocBaseC::findMemberByCadIdent finds it) is copied instead.
// 0; a failing data query's status; -1 when a later step fails.
int ProcessModel(const pShellDocCheckinC& root, const pShellDocCheckinC& doc, ProMdl model);
// One member document under MEMBERS per component of an assembly, each described by ProcessModel
// (empty when the component's model cannot be reached). 0, also for a model of another type; the
// status of the first failing call otherwise.
int ProcessSubmodels(const pShellDocCheckinC& root, const pShellDocCheckinC& doc, ProMdl model);
// The family table of the generic model: a text variable per column and one VARSETTABLE line per
// instance (IDNR, the column values, the instance's dimension and parameter values) with its
// previews. 0; -1 when a step fails; the instance visit's status when it fails.
int ProcessFamilyTable(const pShellDocCheckinC& root, const pShellDocCheckinC& doc, ProMdl model);
// The reduced description of a sketch section (no previews, no variables but IDNR, no EXTENSION);
// the file listed, or with "CopyNativeFiles" 0 its path in the hidden variable. 0, or -1.
int ProcessSection(const pShellDocCheckinC& doc, ProMdl model);
// The hidden text variable PRONATPATH = fName, value and description appended. Always 0.
int CreateHiddenPathVar(const pShellDocCheckinC& doc, const mzComStringC& fName);
// The description of the UDF definition file udfPath written to fileName: identity (the UDF name
// is the file name without its extension and without any ".gph"), the file listed, IDNR the
// instance name (empty: the UDF name) and the UDF's variable dimensions; no previews and no
// UNITBASE. The working directory is the file's folder for the call. The Wildfire 3 build maps
// the dimensions of the placed group when one is given; the others do not read it. 0; -1 when the
// mapping fails (no file) or the file cannot be written. The generator passes an empty instance
// name and no group.
ProError WriteUdfShellDocFile(const mzComStringC& udfPath, const mzComStringC& udfInstName,
                              const mzComStringC& fileName, ProGroup* pGroupFor3);
// The definition file "<udfName>.gph" (its highest version, GetVersionedPath) in the working
// folder, else in the first folder of the option "search_path" that holds it (a failing option read
// counts as no folder): 0 with its path in udfPath, -23 when no folder holds it.
int GetUdfSourceFile(const mzComStringC& udfName, mzComStringC& udfPath);
// basePath.n for the highest n from 1 to 999 that exists (whatever the gaps), else basePath when it
// exists: 0 with that path in versionedPath, else -23. Folders count as existing. The folder is
// listed once.
int GetVersionedPath(const mzComStringC& basePath, mzComStringC& versionedPath);

// The interactive entries (source geomcore/nativeCheckinEntries): the document is written to
// "%temp%/meta.psx" and handed to the catalog host's native check-in (QuilCadXchg::nativeCheckin).
// The current model, saved first when it was modified: 0 when checked in or when there is no
// current model; -1 when the modification query, the save, the document or the host's check-in
// fails.
int CheckinModel();
// CheckinModel's status.
int NativeCheckinModel();
// The UDF group of the feature the user selects, told through the message area: 0 when checked in,
// when the selection is cancelled, holds other than one item, gives no item or no group; -1 when the
// group's UDF name cannot be read, no definition file is found (GetUdfSourceFile), the document
// cannot be written or the host's check-in fails.
int CheckinUDF();
// CheckinUDF's status.
int NativeCheckinUDF();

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
