// Native check-out: a project-shell description that the native check-in wrote becomes a model in
// the pool folder again, with the description's variables and attributes written into it.
//
// The operations (source geomcore/nativeCheckout, library proenativecheckout) run on the caller's
// thread, log every toolkit call with its call text and status and trace themselves with their
// signatures. What was written before a failure stays written. `changed` flags are set to true
// when something changed and never reset: the caller initialises them.
#pragma once

#include "QuilCadComm/mzComApiPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/pshell/pShellDoc.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "QuilMetaApi/pshell/pShellVarSets.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitFamtable.h"
#include "cad/proe/proetoolkitUdf.h"
#include "proe/tkproe.h"

namespace ProENativeCheckout {

// The job object of one check-out: the caller's side of it. Nothing else of the generator's job
// flow is needed, so it is a small class of its own: the global option set of "proeiface",
// opened at its first use and kept, and the model the check-out produced.
class checkoutJobC {
 public:
  // The option's text in the "proeiface" set ("" when it is not set or there is no option
  // service).
  mzComStringC globalOption(const mzComStringC& section, const mzComStringC& key);
  ProMdl resultModel() const { return resultModel_; }
  void setResultModel(ProMdl model) { resultModel_ = model; }

 private:
  bool optionsOpened_ = false;
  QuilCadComm::mzComApiPtrT<mzIDispatchC> options_;
  ProMdl resultModel_ = nullptr;
};

// The values of the current variable set: each entry with a value as the model parameter of its
// name (never created), else, for a variable described with type "Z", as the first dimension of
// that symbol (visit order) whose value differs by more than 1e-8 and takes the set. 0; the status
// of ProMdlToModelitem; -1 when the search meets a dimension whose symbol cannot be read.
int SetupParameters(ProMdl model, const pShellDocCheckoutC& document, bool& changed);
// The extended attributes of the first pair of the creation options' attribute map as model
// parameters, created when missing. 0 (also without a map); the status of ProMdlToModelitem or of
// the first attribute that cannot be written.
int SetupAttributeMapping(ProMdl model, const pShellDocCheckoutC& document, bool& changed);
// Every variable whose value is the number 0 deletes the visible features named like it (spaces
// as "_"; an unnamed feature by its default name). Only a delete that succeeds counts and makes the
// features be collected again. Always 0.
int SetupFeatureDeactivation(ProMdl model, const pShellDocCheckoutC& document, bool& changed);

// The instance of the source's family table named sourceNormIdent as a model: an existing row
// retrieved (removed and added again), else a new row filled from the document's current
// variable set, retrieved and removed. targetPath is not used. 0; -23 without a table (or with an
// empty one) or when the row cannot be made; a failing toolkit status otherwise.
int CheckoutFromFamilyTable(ProMdl sourceModel, const mzComStringC& sourceNormIdent,
                            const mzComStringC& targetPath, const pShellDocCheckoutC& document,
                            ProMdl* outResult);
// The first instance of the table whose name is name (exact case): 0 with its record; -23 when
// none is; the instance visit's status.
int GetInstanceFromFamilyTable(const mzComStringC& name, ProFamtable* familyTable,
                               ProFaminstance* outInstance);
// A new instance of that name (cut to a toolkit name) added to the table: 0 or the failing status.
int CreateInstanceInFamilyTable(const mzComStringC& name, ProFamtable* familyTable,
                                ProFaminstance* outInstance);
// The values of the inputs in the instance's cells of the columns named like them (exact case):
// numbers with a decimal comma read as a point, integers and booleans truncated, texts as
// toolkit lines. A cell that cannot be read or written is skipped. Always 0.
int FillInstanceFromFamilyTable(ProFamtable* familyTable, ProFaminstance* instance,
                                const pShellCurVarSetC& inputs);

// The part road of the check-out: the header's document as a model in the pool folder under the
// host's file name (an existing target reused, a family-table instance, or a copy of the source),
// its document events, variables and attributes, regenerated and saved when something changed.
// 0 with the model in *mdlRet; -1 (a file name that is no plain name, a pool folder that cannot be
// made, a failing family table, a call-back answering false); a failing step's status.
int DocumentCheckout(const pShellHeaderC& header, ProMdl* mdlRet);

// An assembly's check-out: every member document (MEMBERS) in order, an "asm" one as an assembly
// (recursively), a "prt" one as a part, any other skipped (the last extension without version
// decides, in any case); then the assembly as CheckoutPart does it. 0 with the model in
// *outResult; -1; the first failing member's or step's status (earlier members stay).
int CheckoutAssembly(const pShellDocCheckoutC& document, ProMdl* outResult);
// A member's check-out into the pool folder under FileName with its spaces as "_": an existing
// target reused, else made from the source file as a template; its document events, variables
// and attributes; saved when something changed; not regenerated. 0 with the model in *outResult;
// -1 (no plain file name, a pool folder that cannot be made, a call-back answering false); a
// failing mapping step's status.
int CheckoutPart(const pShellDocCheckoutC& document, ProMdl* outResult);

// The UDF the document wants first (WANTFILES), found in the pool folder (the working directory
// until the call returns), placed into the current model with the current variable set's values
// (PerformUdfDimensionMapping; in the Wildfire 3 build PerformUdfDimensionMapping3). 0, else -1.
int CheckoutUdf(const pShellHeaderC& header);
// Each variable dimension the UDF declares (-4: none, 0) gets a value for every entry named like
// it (exact case). 0, else -1.
int PerformUdfDimensionMapping(ProUdfdata udfData, const pShellCurVarSetC& varValues);
// Every entry as a variable dimension of its name, the UDF not asked. 0, else -1.
int PerformUdfDimensionMapping3(ProUdfdata udfData, const pShellCurVarSetC& varValues);

// The 2D objects. The object's file is CADIDENT, or the current variable set's PRONATPATH
// (resolved); the macros are the files the "Interface" options "InsertSymMacro" and
// "InsertSecMacro" of the job name, loaded with the object's file for "%s", not run.
// A symbol into the current drawing by its macro: the macro load's status; -1 when no drawing is
// current ("keine Zeichnung aktiv" shown) or the file is no existing regular file.
int CheckoutSymbol(checkoutJobC& io, const pShellHeaderC& header);
// A table (folder/name.tbl[.version]) from its folder, latest version, at the position the user
// picks in the current drawing: 0, -1 (no drawing, no pick) or the placement's status.
int CheckoutDrawingTable(checkoutJobC& io, const pShellHeaderC& header);
// A section opened and shown, or, while a section is edited (or the session's mode is 0), inserted
// by its macro: 0, the macro load's status, -1 when the file is no existing regular file or cannot
// be opened.
int CheckoutSection(checkoutJobC& io, const pShellHeaderC& header);

// The model written into the target folder (a copy of the target name when the names differ
// other than in case, else a backup) and opened from there into *pOutHandle, the model itself
// erased. 0, or the first failing toolkit status with *pOutHandle empty. The working directory is
// set back on every path.
int MoveModelfileToTarget(ProMdl model, const mzComStringC& targetPath, const mzComStringC& targetName,
                          ProMdl* pOutHandle);
// The model saved, its file copied to newFileName (name and extension, a folder optional) with
// its version kept, and, when the copy was made, the old model deleted and the copy opened into
// model. A target that exists is never replaced: the model then stays open under its old name.
void RenameModelFile(ProMdl& model, const mzComStringC& newFileName);

// The check-out object of one call of NativeCheckoutModel (the namespace bears the check-out's
// name, so the object is a class in it): the job whose options the branches read.
class checkoutC {
 public:
  explicit checkoutC(checkoutJobC& io) : io_(io) {}
  // The header node's description checked out: its creation options set up by the host, then the
  // branch the last extension without version of CADIDENT names (gph and udf UDF, sym symbol,
  // tbl table, sec section, asm assembly, anything else a part), the part and assembly roads
  // between "AppBeforeCreate" and "AppAfterCreate" with one context; the result regenerated. 0;
  // -1 (options not set up, an event answering false); the branch's failing status. *mdlRet gets
  // the part or assembly model.
  int Checkout(metaTreePtrT obj, ProMdl* mdlRet);

 private:
  checkoutJobC& io_;
};
// Checkout of the header's node; on success its model becomes the job's result model (a failure
// leaves the job untouched). 0 or the status of Checkout.
int NativeCheckoutModel(checkoutJobC& io, const pShellHeaderC& header);

// The steps of a document's check-out that the document roads share.
namespace road {

// What a road reads from its document and derives from it.
struct documentS {
  pShellDocCheckoutC document;
  mzComStringC cadIdent;
  mzComStringC normIdent;
  // The pool folder with its installation variables resolved, and the host's file name.
  mzComStringC poolPath;
  mzComStringC fileName;
  mzComStringC sourcePath;
  mzComStringC targetPath;
  // The base name of the target path.
  mzComStringC targetName;
  // The one value every document event of the call shares: the last call-back's answer.
  mzComVariantC eventContext;
  bool parametersChanged = false;
  bool attributesChanged = false;
  bool created = false;
};

// The items of the document and the paths: the pool folder joined with CADIDENT and FileName.
documentS readDocument(const pShellDocCheckoutC& document);
// Another file name for the target: the target path and name follow it.
void setFileName(documentS& doc, const mzComStringC& fileName);
// The five log lines of a document's check-out.
void logDocument(const documentS& doc);
// Whether the file name stays in the pool folder (isPlainFileName); logged when it does not.
bool plainTargetName(const documentS& doc);
// The pool folder made when it is named and missing: false when it cannot be made.
bool makePoolFolder(const documentS& doc);
// The document's event (the call-back its creation option of that name names) with an empty
// system object and the shared context: false when the call-back answers false.
bool raiseEvent(documentS& doc, const char* event);
// SetupParameters and SetupAttributeMapping into the document's flags: 0 or the first failure.
int mapVariablesAndAttributes(documentS& doc, ProMdl model);
// When a flag is set, the save events around the save, which a "DocOnSave" call-back leaving an
// integer other than 0 in the context takes over: false when a call-back answers false.
bool saveWhenChanged(documentS& doc, ProMdl model);

}  // namespace road

}  // namespace ProENativeCheckout
