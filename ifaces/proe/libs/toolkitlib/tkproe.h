// The conventions every operation of the generators' session and toolkit layers shares: statuses,
// the logged toolkit call and its checks, traced public operations, the copies of texts into the
// toolkit's fixed buffers, model types of file names and valid model names.
//
// Logged toolkit call. A call into the toolkit (or into another operation of the layer treated
// like one) is bracketed by two trace entries at the caller's place: level 0 with the call text
// as written at the call site, level 1 with the status in decimal.
//   if (tkCheckedCall("(ProMdlSave(model))", [&] { return ProMdlSave(model); }) != 0) return -1;
//   error = tkCheckedCall("error = ProMdlSave(model)", [&] { return ProMdlSave(model); });
// The checked form passes the status through FlushOnErrorState, whose two entries carry the place
// of the check in this layer, never the caller's; a call site that goes on after a failure uses
// the checked form and continues. The unchecked form (tkLoggedCall) is for calls whose non-zero
// status is an expected answer.
//
// Traced public operation. While tracing is on, an operation writes its signature text on entry
// and its result on leaving, at its own place; while tracing is off only its body runs.
//   return tkTraceResult("GetSurfaceAtPoint(model, position, pOutResult)", [&] { return body(); });
//   return tkTraceScope("createFlatSurface(model,sketch,feature)", [&] { return body(); });
// The result kind leaves with the result (decimal for a status, the text for a string) and, when
// an exception passes, writes only the exception entry; the empty-leave kind leaves with an empty
// text, also while an exception passes, and then writes the exception entry. The body runs once.
//
// Everything here runs on the caller's thread, keeps no state and never throws (a traced body's
// exception passes on unchanged).
#pragma once

#include <cstdint>
#include <utility>

#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/mzSourceLocation.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitData.h"

#ifndef QUIL_WILDFIRE_VERSION
#error "QUIL_WILDFIRE_VERSION (5, 4 or 3) is set by the generator libraries' build"
#endif

// The Wildfire release the library is built for.
inline constexpr int32_t wildfireVersion = QUIL_WILDFIRE_VERSION;
static_assert(wildfireVersion == 5 || wildfireVersion == 4 || wildfireVersion == 3);

// Statuses are the toolkit's (ProError, proetoolkit.h): 0 success; the layer itself answers
// PRO_TK_GENERAL_ERROR (-1), PRO_TK_BAD_INPUTS (-2, a null handle or a missing output place) and
// PRO_TK_NOT_EXIST (-23, a looked-up item or option that does not exist). Operations that answer a
// script or a yes-or-no lookup give these truth values.
inline constexpr int32_t tkTrue = 1;
inline constexpr int32_t tkFalse = 0;

// The generators' paged list: elements never move, 8 to a page.
template <class T>
using blockListT = pageMemC<T, 8>;

// The status as decimal text, a negative one with its minus sign (the leave text of a call).
mzComStringC ProErrorToString(ProError status);

// Gives the status back. A non-zero status first writes the message "*** flush because of error
// state ***" and then the exception entry, at two consecutive lines of this layer.
ProError FlushOnErrorState(ProError status);

// The unchecked logged call: the enter entry with the call text, the call, the leave entry with
// its status; answers the status.
template <class Call>
ProError tkLoggedCall(const char* callText, Call&& call,
                      mzSourceLocation where = mzSourceLocation::current()) {
  mzLogTrace(mzLogTraceEnter, callText, where);
  const ProError status = std::forward<Call>(call)();
  mzLogTrace(mzLogTraceLeave, ProErrorToString(status), where);
  return status;
}

// The checked logged call: tkLoggedCall, then FlushOnErrorState of its status; answers the status.
template <class Call>
ProError tkCheckedCall(const char* callText, Call&& call,
                       mzSourceLocation where = mzSourceLocation::current()) {
  return FlushOnErrorState(tkLoggedCall(callText, std::forward<Call>(call), where));
}

// A logged call whose status the operation does not keep: the leave entry says "unknown".
template <class Call>
void tkUnkeptCall(const char* callText, Call&& call, mzSourceLocation where = mzSourceLocation::current()) {
  mzLogTrace(mzLogTraceEnter, callText, where);
  (void)std::forward<Call>(call)();
  mzLogTrace(mzLogTraceLeave, "unknown", where);
}

// A traced operation of the result kind (the log client's traced call): answers the body's result.
template <class Body>
auto tkTraceResult(const char* signature, Body&& body, mzSourceLocation where = mzSourceLocation::current()) {
  return mzComTraceCall(signature, std::forward<Body>(body), where);
}

// A traced operation of the empty-leave kind (the log client's traced operation, a trace scope
// around the body): answers the body's result.
template <class Body>
decltype(auto) tkTraceScope(const char* signature, Body&& body,
                            mzSourceLocation where = mzSourceLocation::current()) {
  return mzComTraceOperation(signature, std::forward<Body>(body), where);
}

// The leave entry of a result-kind operation with its int result; hands the pointer back.
inline int32_t* LogTracedResult(int32_t* result, mzSourceLocation where = mzSourceLocation::current()) {
  return traceReturnInt(result, where);
}
// The leave entry with an empty text, at the place of the operation's trace.
inline void LogTracedVoidResult(const mzSourceLocation& where = mzSourceLocation::current()) {
  mzComTraceResultText("", where);
}

// Copies the text into a toolkit buffer, terminated. A text that does not leave room for the
// terminator and one more character (name 31, line 80, file name 39, path 259 characters or more)
// is logged at the caller's place ("truncate ProName:" and the text; for a name also "result:" and
// the copy) and cut to that many characters. Lengths count UTF-16 units.
void StringToProName(const mzComStringC& text, ProName buffer,
                     mzSourceLocation where = mzSourceLocation::current());
void StringToProLine(const mzComStringC& text, ProLine buffer,
                     mzSourceLocation where = mzSourceLocation::current());
void StringToProFileName(const mzComStringC& text, ProFileName buffer,
                         mzSourceLocation where = mzSourceLocation::current());
void StringToProPath(const mzComStringC& text, ProPath buffer,
                     mzSourceLocation where = mzSourceLocation::current());

// The last extension of a file name without a numeric version: of the part after the last "/" or
// "\", one trailing "." followed by digits only is dropped, and the text after the last "." is
// answered as written ("" when there is none). "dir/bracket.prt.3" gives "prt", "a.12" "".
mzComStringC lastExtensionWithoutVersion(const mzComStringC& fileName);

// The model type of a file name by its last extension without version, in any case: prt
// PRO_MDL_PART, asm PRO_MDL_ASSEMBLY, sec PRO_MDL_2DSECTION, drw PRO_MDL_DRAWING, else
// PRO_MDL_UNUSED.
ProMdlType GetModelTypeFromExtension(const mzComStringC& fileName);

// A model name made from any text: its letters, digits, "_" and "." (in the default locale A-Z,
// a-z, 0-9), every "." made "_", then shortened by the neutral library's rule (metaMakeShortName)
// to fewer than maxLength characters. Every caller passes 26.
mzComStringC MakeValidModelName(const mzComStringC& text, int32_t maxLength);

// The feature of the model with the name (cut to a toolkit name as StringToProName does): the
// toolkit's status, 0 with *feature filled. Neither logged nor checked; the caller decides.
ProError getFeatureByName(ProMdl model, const mzComStringC& name, ProFeature* feature);

// The text form of a path (the path service's).
mzComStringC pathToString(const mzComPathC& path);

// The layer's user texts are translated in the generator's module context ("wfgen5", "wfgen4",
// "wfgen3": the program's file name without extension).
using QuilCadComm::translateModuleText;

// Session scopes: each changes one setting of the session for the length of a piece of work and
// sets it back at its end. They live on the stack of the thread that talks to the session.

// The working directory. The constructor records the current directory ("Org Path=") and changes
// to the path ("New Path="), unless the path is empty, "./", ".\" or the recorded directory in
// any case; a change that fails is not set back. resetPath changes back ("Reset Path=") each time
// it is called; the destructor calls it. Paths are cut to a toolkit path as StringToProPath does.
class WorkingDirectorySwitchC {
 public:
  // The path with its installation variables resolved (Resolve).
  explicit WorkingDirectorySwitchC(const mzComStringC& path);
  // The path as it is; null reads as empty.
  explicit WorkingDirectorySwitchC(const char16_t* path);
  ~WorkingDirectorySwitchC();
  WorkingDirectorySwitchC(const WorkingDirectorySwitchC&) = delete;
  WorkingDirectorySwitchC& operator=(const WorkingDirectorySwitchC&) = delete;

  void resetPath();

 private:
  void recordStart();
  void changeTo(const mzComStringC& target);

  ProPath startPath_{};
  // 1 when there is nothing to set back.
  int32_t skip_ = 0;
};

// One configuration option the option setter changed: its name and the value it had before (empty
// when the session could not give one).
struct ProOptionRecordS {
  ProLine oldValue{};
  ProName name{};
};

// Fills the record (the name cut as StringToProName, the value as StringToProLine does) with the
// option's current value and sets the option to the value, logging the old and new values; a
// failed read or set is logged and the option is still set.
void SetConfigOption(ProOptionRecordS& record, const mzComStringC& name, const mzComStringC& value);
// The same with wide texts (null reads as empty).
void SetConfigOption(ProOptionRecordS& record, const char16_t* name, const char16_t* value);

// Configuration options named by creation options: every setting whose key begins with
// "ProOption" holds "name=value" (without "=" the whole text is the name and the value is empty).
// The constructor sets them in the settings' order; the destructor sets every one back to its old
// value in the same order.
class ProOptionSetterC {
 public:
  explicit ProOptionSetterC(mDocumentCreationOptionSettingsC settings);
  ~ProOptionSetterC();
  ProOptionSetterC(const ProOptionSetterC&) = delete;
  ProOptionSetterC& operator=(const ProOptionSetterC&) = delete;

 private:
  // Owned records, in the order they were set.
  blockListT<ProOptionRecordS*> options_;
};

// The session's default layers. init saves the name of every default layer type from 0 up to the
// first the session does not have and sets each saved one empty; restore sets the saved names
// back and forgets them (nothing when init was not called). A failed set is logged and the others
// are still set.
class DefaultLayerSaverC {
 public:
  DefaultLayerSaverC() = default;
  DefaultLayerSaverC(const DefaultLayerSaverC&) = delete;
  DefaultLayerSaverC& operator=(const DefaultLayerSaverC&) = delete;

  void init();
  void restore();

 private:
  struct layerNameS {
    ProName name;
  };
  // Indexed by the layer type.
  blockListT<layerNameS> layers_;
  int32_t count_ = 0;
};

// Document attributes kept with a model: a neutral-model tree stored as text in the model's
// external data (class "QUIL", slot "GENERAL"), saved with the model.
class mProDocumentAttrC : public metaViewT<mProDocumentAttrC, metaObjectC> {
 public:
  using metaViewT::metaViewT;
  ~mProDocumentAttrC() override = default;
};

// Registers the class, makes the slot and writes the attribute object's tree into it: 0, or -1
// when the class cannot be registered (also when the model has it already) or the write fails.
int32_t addDocumentAttr(ProMdl model, const metaObjectVirtualDataBaseC& attr);
// Reads the tree stored by addDocumentAttr into attr (which then owns it): 0, or -1 with attr
// unchanged when there is no slot, it holds no text, or the text is no tree.
int32_t getDocumentAttr(ProMdl model, metaObjectVirtualDataBaseC& attr);

// Model session operations (tkmodels.cpp): finding, opening, copying, saving, closing,
// regenerating and showing models and the unit factors of a model.

// The clock of the layer's bounded waits (the open of a copied template and the removal of a
// temporary template file, each at most 10 seconds): the time in milliseconds and a pause that
// processes engine events. Tests replace it; null gives the session's own clock back.
struct tkWaitClockS {
  uint64_t (*nowMs)();
  void (*pause)(uint32_t milliseconds);
};
// Answers the clock in use before.
const tkWaitClockS* tkSetWaitClock(const tkWaitClockS* clock);

// The file of the model: "<device>:<path><name>.<type>" with ".<version>" when withVersion is
// set; when that file is gone but the one without version exists, that one. Empty when the
// session has no data of the model. Neither traced nor logged.
mzComStringC GetModelFilePath(ProMdl model, bool withVersion);
// The model of the file name's name and type (type -1: by its extension) in session: 0 with
// *output, else the toolkit's status and *output null.
ProError documentInSession(const mzComStringC& name, ProMdlType type, ProMdl* output);
// The model in session under the name (*inSession 1), else retrieved from the file in its folder
// (type -1 without an extension tries .prt, .PRT, .asm, .ASM, .drw and .DRW): 0 with *output;
// -2 without an output place or when no attempt opens; -1 when the file cannot be retrieved.
ProError OpenDocumentFromFile(const mzComStringC& name, ProMdlType type, ProMdl* output,
                              int32_t* inSession = nullptr);
// A new model named after the target path made from a template (a file; a model in session; a
// file opened natively): 0 with *output, else -1 and *errorMsg the failure's text. With a PDM
// server the session copies the model; without one the copy goes through a file.
int32_t OpenTemplateDocumentFromFile81(const mzComStringC& sourcePath, const mzComStringC& targetPath,
                                       const mzComStringC& skeletonPath, ProMdlType type, ProMdl* output,
                                       ProMdl* skHandle, mzComStringC* errorMsg);
int32_t OpenTemplateDocumentFromMdl(ProMdl mdl, const mzComStringC& targetPath,
                                    const mzComStringC& skeletonPath, ProMdlType type, ProMdl* output,
                                    ProMdl* skHandle, mzComStringC* errorMsg);
int32_t OpenTemplateDocumentFromFileNative(const mzComStringC& sourcePath, const mzComStringC& targetPath,
                                           const mzComStringC& skeletonPath, ProMdlType type, ProMdl* output,
                                           ProMdl* skHandle, mzComStringC* errorMsg);
// Saves the model into the target path's folder: 0, or -1 when the save fails.
int32_t SaveModel(ProMdl model, const mzComStringC& targetPath);
// Erases the model of the file name and what it uses from the session: the toolkit's status, -1
// for a name of no model type, -23 when it is not in session.
ProError CloseModel(const mzComStringC& fileName);
// Regenerates the model (force: the toolkit's forced regeneration); the toolkit's status.
ProError RegenerateModel(ProMdl model, bool force);
// Shows the model in the current window and refreshes the model tree: 0, or -2 for a null model.
int32_t DisplayModel(ProMdl model, bool force, bool refit);
int32_t DisplayModel(ProMdl model, ProMatrix matrix);
// The current window's view matrix; 0.
int32_t GetDisplayMatrix(ProMatrix matrix);
// The length of the model's length unit in millimetres, the mass of its mass unit in kilograms:
// 0 with *factor, else -1 and *factor unchanged (a query that fails, or a chain of conversions
// that reaches no end within 32 links).
int32_t GetModelToMMUnitConversionFactor(ProMdl model, double* factor);
int32_t GetModelToKgUnitConversionFactor(ProMdl model, double* factor);
// The configuration option "pro_material_dir": 0 with *path, else -23 and an empty path.
int32_t GetMaterialDirectory(mzComPathC* path);
// Whether the session has an active PDM server with a workspace.
bool IsWindchillActive();
// User messages (the core's message display and the CAD system's message area).
void ShowInfoMessage(const mzComStringC& text);
void ShowErrorMessage(const mzComStringC& text);

// Checks the model out of the active PDM server's workspace unless it is checked out there
// already (tkserver.cpp): 0, or -1 when a step fails.
int32_t CheckoutTargetModel(ProMdl targetModel);
