// Model session operations: finding, opening, template copies, saving, closing, regenerating and
// showing models, the unit factors of a model and whether a PDM server is active.

#include <chrono>
#include <string>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComEngine.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/tkproe.h"

namespace {

// Lets a null toolkit string pass as empty text, so callers can compare and join without testing
// first.
mzComStringC textOf(const char16_t* text) { return mzComStringC::fromUtf16(text ? text : u""); }

// The longest wait of the layer, and the longest chain of unit conversions followed.
constexpr uint64_t waitLimitMs = 10000;
// Bounds the walk in unitChainFactor, which would otherwise not end if unit definitions referred
// to each other in a circle.
constexpr int32_t unitChainLimit = 32;

// Uses the steady clock, which is not moved by changes of the system time. The value has no
// meaning as a date; only differences between two readings do.
uint64_t sessionNowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
// Waits through mzComProcessEvents and not with a plain sleep, so events can be handled while a
// wait loop is running.
void sessionPause(uint32_t milliseconds) { (void)mzComProcessEvents(milliseconds, 0, 0); }

// The clock used unless tkSetWaitClock installs another one.
const tkWaitClockS sessionClock{sessionNowMs, sessionPause};
// Never null, since tkSetWaitClock turns null into sessionClock; the wait loops therefore use it
// without a test.
const tkWaitClockS* waitClock = &sessionClock;

// A level 0 trace entry with the block's text before the steps, a level 1 entry with an empty text
// after them.
template <class Steps>
auto traceBlock(const char* text, Steps&& steps, mzSourceLocation where = mzSourceLocation::current()) {
  mzLogTrace(mzLogTraceEnter, text, where);
  // The leave entry is written by the destructor, so it follows whatever the steps log, on each
  // way out of them. It carries the location of the caller, taken through the default argument.
  struct leaveS {
    mzSourceLocation where;
    ~leaveS() { mzLogTrace(mzLogTraceLeave, "", where); }
  } leave{where};
  return steps();
}

// The folder part of a path as text.
mzComStringC folderOf(const mzComStringC& path) { return pathToString(mzComPathC(path).getPath()); }

// Follows the unit's conversions to the end unit, multiplying their scales: false when a query
// fails or the end is not reached within the chain limit.
bool unitChainFactor(ProUnititem unit, const char16_t* endName, double& factor) {
  // The factor starts neutral and is changed along the way, so it holds a partial product when the
  // result is false; the callers use it only after true.
  factor = 1.0;
  for (int32_t link = 0; link < unitChainLimit; ++link) {
    ProUnitConversion conversion{};
    ProUnititem reference{};
    if (tkCheckedCall("error = ProUnitConversionGet(&unit, &conversion, &reference)", [&] {
          return ProUnitConversionGet(&unit, &conversion, &reference);
        }) != PRO_TK_NO_ERROR)
      return false;
    // Each link states a unit as a multiple of its reference unit, so the product after several
    // links states the first unit in the latest reference. With links of 3 and 12, the factor is
    // 36.
    factor *= conversion.scale;
    unit = reference;
    // The name is compared after the step to the reference, so the conversion of the starting unit
    // is queried at least once, whatever its name.
    if (textOf(unit.name) == textOf(endName)) return true;
  }
  return false;
}

}  // namespace

// Returns the clock that was in use, so a caller can put it back later; null selects the session
// clock. The pointer itself is stored, so the clock has to outlive its use.
const tkWaitClockS* tkSetWaitClock(const tkWaitClockS* clock) {
  const tkWaitClockS* before = waitClock;
  waitClock = clock ? clock : &sessionClock;
  return before;
}

mzComStringC GetModelFilePath(ProMdl model, bool withVersion) {
  ProMdldata data{};
  if (ProMdldataGet(model, &data) != PRO_TK_NO_ERROR) return mzComStringC();
  mzComStringC d;
  if (data.device[0]) d = textOf(data.device) + ":";
  // No separator is put between path and name, so the path has to end with one.
  d += textOf(data.path) + textOf(data.name) + "." + textOf(data.type);
  mzComStringC e = d;
  if (withVersion) e += "." + mzComStringC::number(static_cast<int32_t>(data.version));
  // The versioned file is tried before the plain one. If neither exists, as for a model not yet
  // saved, the composed name is still returned, so a result is no proof that there is a file.
  if (mzComPathC(e).exists()) return pathToString(mzComPathC(e));
  if (mzComPathC(d).exists()) return pathToString(mzComPathC(d));
  return e;
}

// Looks for the model among those already in memory and loads nothing. The output may be null if
// just the answer matters, and it is null after any failure.
ProError documentInSession(const mzComStringC& name, ProMdlType type, ProMdl* output) {
  return tkTraceScope("documentInSession(name,type,output)", [&]() -> ProError {
    if (output) *output = nullptr;
    mzLogMessage(name);
    if (type == PRO_MDL_UNUSED) type = GetModelTypeFromExtension(name);
    ProPath sel_path;
    // The name is split into folder, name, type and version, but the lookup uses the name with the
    // model type. A model of the same name and type loaded from another folder therefore matches
    // too.
    StringToProPath(pathToString(mzComPathC(name).normalized()), sel_path);
    ProPath def_path;
    ProName w_name;
    ProName w_type;
    int version = 0;
    ProError error = tkCheckedCall("ProFilenameParse(sel_path, def_path, w_name, w_type, &version)", [&] {
      return ProFilenameParse(sel_path, def_path, w_name, w_type, &version);
    });
    if (error != PRO_TK_NO_ERROR) return error;
    ProMdl found = nullptr;
    error = tkCheckedCall("ProMdlInit(w_name,type,output)", [&] { return ProMdlInit(w_name, type, &found); });
    if (output) *output = error == PRO_TK_NO_ERROR ? found : nullptr;
    return error;
  });
}

// Tries the session first, then the known extensions if the type is unclear, and last the disk.
// inSession tells a caller that the model was loaded beforehand, which the template functions use
// to decide whether to erase it again.
ProError OpenDocumentFromFile(const mzComStringC& name, ProMdlType type, ProMdl* output, int32_t* inSession) {
  return tkTraceScope("OpenDocumentFromFile(name, type, pOutModel, pOutInSession)", [&]() -> ProError {
    mzLogMessage(name);
    if (!output) return PRO_TK_BAD_INPUTS;
    *output = nullptr;
    if (inSession) *inSession = 0;
    // A failure here is the normal case for a model that is not loaded yet, and it leads on to the
    // disk.
    ProError error = tkCheckedCall("error = documentInSession(name, type, pOutModel)",
                                   [&] { return documentInSession(name, type, output); });
    if (error == PRO_TK_NO_ERROR) {
      if (inSession) *inSession = 1;
      return PRO_TK_NO_ERROR;
    }
    if (type == PRO_MDL_UNUSED) type = GetModelTypeFromExtension(name);
    // Without a type from the caller or the extension, the known extensions are tried in table
    // order: bracket becomes bracket.prt, then bracket.PRT, then bracket.asm and so on, until one
    // opens. Each attempt passes a definite type, so the recursion goes one level deep.
    if (type == PRO_MDL_UNUSED) {
      static const struct {
        const char* extension;
        ProMdlType type;
      } attempts[] = {{".prt", PRO_MDL_PART},     {".PRT", PRO_MDL_PART},    {".asm", PRO_MDL_ASSEMBLY},
                      {".ASM", PRO_MDL_ASSEMBLY}, {".drw", PRO_MDL_DRAWING}, {".DRW", PRO_MDL_DRAWING}};
      for (const auto& attempt : attempts)
        if (OpenDocumentFromFile(name + attempt.extension, attempt.type, output) == PRO_TK_NO_ERROR)
          return PRO_TK_NO_ERROR;
      return PRO_TK_BAD_INPUTS;
    }
    ProPath sel_path;
    StringToProPath(pathToString(mzComPathC(name)), sel_path);
    ProPath def_path;
    ProName w_name;
    ProName w_type;
    int version = 0;
    error = tkCheckedCall("error = ProFilenameParse(sel_path, def_path, w_name, w_type, &version)",
                          [&] { return ProFilenameParse(sel_path, def_path, w_name, w_type, &version); });
    if (error != PRO_TK_NO_ERROR) return PRO_TK_GENERAL_ERROR;
    {
      // ProMdlRetrieve is given a bare name without a folder, so the folder has to become the
      // working directory first. The inner block ends the switch as soon as the call is done.
      const WorkingDirectorySwitchC folder(folderOf(name));
      error = tkCheckedCall("error = ProMdlRetrieve(w_name, (ProMdlType)type, pOutModel)",
                            [&] { return ProMdlRetrieve(w_name, type, output); });
    }
    return error == PRO_TK_NO_ERROR ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
  });
}

// Returns 0 on success and -1 if the save fails. Just the folder of targetPath is used, as the
// working directory during the save; the file name comes from the model.
int32_t SaveModel(ProMdl model, const mzComStringC& targetPath) {
  return tkTraceResult("SaveModel(model, targetPath)", [&]() -> int32_t {
    ProName optName;
    StringToProName("default_layer_model", optName);
    ProLine optValue{};
    // The option is set again to the value just read, before the layer status and the model are
    // saved. An option that is missing or empty is left alone.
    if (ProConfigoptGet(optName, optValue) == PRO_TK_NO_ERROR && optValue[0]) {
      mzLogMessage("apply layer reset fix with mode " + textOf(optValue));
      (void)tkCheckedCall("error = ProConfigoptSet(optName, optValue)",
                          [&] { return ProConfigoptSet(optName, optValue); });
    }
    (void)tkLoggedCall("error = ProLayerDisplaystatusSave(model)",
                       [&] { return ProLayerDisplaystatusSave(model); });
    // The folder is switched back on both ways out.
    const WorkingDirectorySwitchC folder(folderOf(targetPath));
    // The path is read before and after the save because the save may change the version in it;
    // both go to the log and do not affect the result.
    const mzComStringC before = GetModelFilePath(model, true);
    if (tkCheckedCall("error = ProMdlSave(model)", [&] { return ProMdlSave(model); }) != PRO_TK_NO_ERROR)
      return -1;
    const mzComStringC after = GetModelFilePath(model, true);
    mzLogMessage(before);
    mzLogMessage(after);
    return 0;
  });
}

ProError CloseModel(const mzComStringC& fileName) {
  return tkTraceResult("CloseModel(fileName)", [&]() -> ProError {
    const ProMdlType type = GetModelTypeFromExtension(fileName);
    // The session knows the model by its name without extension and version.
    std::string file = mzComPathC(fileName).getName().toUtf8();
    // Cuts at the last occurrence of the extension, which also drops a version behind it: for
    // bracket.prt.3 the text .prt is found at position 7, leaving bracket. A name without that
    // text stays whole.
    if (const size_t at = file.rfind("." + lastExtensionWithoutVersion(fileName).toUtf8());
        at != std::string::npos)
      file.resize(at);
    ProName proName;
    StringToProName(mzComStringC::fromThirdForm(file.c_str()), proName);
    if (type == PRO_MDL_UNUSED) return PRO_TK_GENERAL_ERROR;
    ProMdl model = nullptr;
    // ProMdlInit finds models in memory, so PRO_TK_NOT_EXIST means that the model is not loaded,
    // not that its file is absent.
    if (tkCheckedCall("error = ProMdlInit(proName, type, &model)",
                      [&] { return ProMdlInit(proName, type, &model); }) != PRO_TK_NO_ERROR)
      return PRO_TK_NOT_EXIST;
    // Erasing removes models from the session's memory; their files on disk stay.
    return tkCheckedCall("error = ProMdlEraseAll(model)", [&] { return ProMdlEraseAll(model); });
  });
}

ProError RegenerateModel(ProMdl model, bool force) {
  return tkTraceResult("RegenerateModel(model, force)", [&]() -> ProError {
    // The force argument has no other effect than choosing these flags; the result of the
    // regeneration is returned unchanged.
    const int flags = force ? 16 : 0;
    return tkLoggedCall("error = ProSolidRegenerate((ProSolid)model, flags)",
                        [&] { return ProSolidRegenerate(model, flags); });
  });
}

// A null model is refused; otherwise the result is 0, as failures of the single display steps are
// logged and do not stop the others.
int32_t DisplayModel(ProMdl model, bool force, bool refit) {
  return tkTraceResult("DisplayModel(model, force, refit)", [&]() -> int32_t {
    if (!model) return PRO_TK_BAD_INPUTS;
    (void)tkLoggedCall("error = ProMdlDisplay(model)", [&] { return ProMdlDisplay(model); });
    // The current window is asked for after the model has been displayed, so repaint and refit act
    // on the window that is current by then.
    int mdlWindow = 0;
    (void)tkLoggedCall("error = ProWindowCurrentGet(&mdlWindow)",
                       [&] { return ProWindowCurrentGet(&mdlWindow); });
    (void)tkLoggedCall("error = ProTreetoolRefresh(model)", [&] { return ProTreetoolRefresh(model); });
    if (force)
      (void)tkLoggedCall("error = ProWindowRepaint(mdlWindow)", [&] { return ProWindowRepaint(mdlWindow); });
    if (refit) (void)ProWindowRefit(mdlWindow);
    return 0;
  });
}

// This overload also restores a view. The window is activated and given the matrix before the
// repaint, so that the repaint draws the model with the new pan and zoom.
int32_t DisplayModel(ProMdl model, ProMatrix matrix) {
  return tkTraceResult("DisplayModel(model, matrix)", [&]() -> int32_t {
    if (!model) return PRO_TK_BAD_INPUTS;
    (void)ProMdlDisplay(model);
    int window = 0;
    (void)ProWindowCurrentGet(&window);
    (void)ProWindowActivate(window);
    (void)ProWindowPanZoomMatrixSet(window, matrix);
    (void)ProTreetoolRefresh(model);
    (void)ProWindowRepaint(window);
    return 0;
  });
}

// Fills the caller's matrix from the current window, for instance to hand it later to the
// DisplayModel overload that takes a matrix.
int32_t GetDisplayMatrix(ProMatrix matrix) {
  return tkTraceResult("GetDisplayMatrix(matrix)", [&]() -> int32_t {
    (void)ProWindowCurrentMatrixGet(matrix);
    return 0;
  });
}

// The factor turns a length in model units into millimetres. It is written only on success, and it
// may be null if the caller just wants to know whether the conversion is possible.
int32_t GetModelToMMUnitConversionFactor(ProMdl model, double* factor) {
  return tkTraceResult("GetModelToMMUnitConversionFactor(model, factor)", [&]() -> int32_t {
    ProUnitsystem modelUnitSystem{};
    if (tkCheckedCall("error = ProMdlPrincipalunitsystemGet(model, &modelUnitSystem)", [&] {
          return ProMdlPrincipalunitsystemGet(model, &modelUnitSystem);
        }) != PRO_TK_NO_ERROR)
      return -1;
    ProUnititem unit{};
    if (tkCheckedCall("error = ProUnitsystemUnitGet(&modelUnitSystem, PRO_UNITTYPE_LENGTH, &unit)", [&] {
          return ProUnitsystemUnitGet(&modelUnitSystem, PRO_UNITTYPE_LENGTH, &unit);
        }) != PRO_TK_NO_ERROR)
      return -1;
    double scale = 1.0;
    if (!unitChainFactor(unit, u"in", scale)) return -1;
    // The chain ends at the inch, which is exactly 25.4 mm. For a model in feet the scale is 12,
    // so the factor is 12 * 25.4 = 304.8.
    if (factor) *factor = scale * 25.4;
    return 0;
  });
}

int32_t GetModelToKgUnitConversionFactor(ProMdl model, double* factor) {
  return tkTraceResult("GetModelToKgUnitConversionFactor(model, factor)", [&]() -> int32_t {
    ProUnitsystem modelUnitSystem{};
    ProUnititem unit{};
    // The second query needs the unit system filled by the first; the short-circuit keeps it from
    // running when the first has failed.
    if (ProMdlPrincipalunitsystemGet(model, &modelUnitSystem) != PRO_TK_NO_ERROR ||
        ProUnitsystemUnitGet(&modelUnitSystem, PRO_UNITTYPE_MASS, &unit) != PRO_TK_NO_ERROR)
      return -1;
    double scale = 1.0;
    if (!unitChainFactor(unit, u"lbm", scale)) return -1;
    // The chain ends at the pound, which is exactly 0.45359237 kg. A unit of 2000 pounds gives
    // 907.18474.
    if (factor) *factor = scale * 0.45359237;
    return 0;
  });
}

int32_t GetMaterialDirectory(mzComPathC* path) {
  return tkTraceResult("GetMaterialDirectory(pOutValue)", [&]() -> int32_t {
    ProName optionName;
    StringToProName("pro_material_dir", optionName);
    ProLine optionValue{};
    if (tkCheckedCall("error = ProConfigoptGet(optionName, optionValue)",
                      [&] { return ProConfigoptGet(optionName, optionValue); }) != PRO_TK_NO_ERROR) {
      // The path is cleared on failure, so a caller does not go on with an old value.
      if (path) *path = mzComPathC();
      return PRO_TK_NOT_EXIST;
    }
    // The text of the option is taken as it is; whether the folder exists is not tested here.
    if (path) *path = mzComPathC(textOf(optionValue));
    return 0;
  });
}

// True needs both an active server and a workspace on it. The template functions choose their way
// of copying by this answer.
bool IsWindchillActive() {
  return tkTraceResult("IsWindchillActive()", [&]() -> bool {
    char16_t* server = nullptr;
    if (tkCheckedCall("error = ProServerActiveGet(&server)", [&] { return ProServerActiveGet(&server); }) !=
        PRO_TK_NO_ERROR)
      return false;
    // From here on the server name is an allocated string that has to be freed on both ways out;
    // the workspace name is freed only where its query succeeded.
    char16_t* workspace = nullptr;
    if (tkCheckedCall("error = ProServerWorkspaceGet(server, &workspace)",
                      [&] { return ProServerWorkspaceGet(server, &workspace); }) != PRO_TK_NO_ERROR) {
      (void)ProWstringFree(server);
      return false;
    }
    (void)ProWstringFree(server);
    (void)ProWstringFree(workspace);
    return true;
  });
}

namespace {

// Joins the message and the failure code, so that a failing step can leave in one return
// statement. The message may be null.
int32_t templateFailure(mzComStringC* errorMsg, const char* text) {
  if (errorMsg) *errorMsg = text;
  return -1;
}

// With a server the session copies the template model itself.
ProError copyInSession(ProMdl preLoad, const char16_t* mdlName, ProMdl* output) {
  // Shared by both template functions. The copy is made in memory under mdlName, and its handle
  // goes to output.
  return traceBlock("Windchill active", [&] {
    return tkCheckedCall("ProMdlCopy(preLoad, mdlName, output)",
                         [&] { return ProMdlCopy(preLoad, mdlName, output); });
  });
}

}  // namespace

int32_t OpenTemplateDocumentFromFile81(const mzComStringC& sourcePath, const mzComStringC& targetPath,
                                       const mzComStringC& skeletonPath, ProMdlType type, ProMdl* output,
                                       ProMdl* skHandle, mzComStringC* errorMsg) {
  (void)skeletonPath;
  (void)skHandle;
  return tkTraceResult(
      "OpenTemplateDocumentFromFile81(sourcePath, targetPath, skeletonPath, type, output, skHandle, "
      "errorMsg)",
      [&]() -> int32_t {
        // Asked once and kept, so that the copy step and the open step below follow the same way.
        const bool server = IsWindchillActive();
        const mzComStringC targetPath2 = Resolve(targetPath);
        ProName mdlName;
        StringToProName(mzComPathC(targetPath2).getBaseName(), mdlName);
        // Without a server the template is copied as a file before anything is opened. With one,
        // the short-circuit skips this, and the copy is made from the loaded template further
        // down.
        if (!server &&
            !traceBlock("Windchill inactive", [&] { return mzComPathC(sourcePath).copyTo(targetPath2); }))
          return templateFailure(errorMsg, "Unable To Copy Template File");
        ProMdl preLoad = nullptr;
        int32_t inSession = 0;
        if (tkLoggedCall("OpenDocumentFromFile(sourcePath, type, &preLoad, &inSession)", [&] {
              return OpenDocumentFromFile(sourcePath, type, &preLoad, &inSession);
            }) != PRO_TK_NO_ERROR)
          return templateFailure(errorMsg, "Unable To Copy Template File");
        if (server) {
          if (copyInSession(preLoad, mdlName, output) != PRO_TK_NO_ERROR)
            return templateFailure(errorMsg, "Unable To Copy File");
        } else {
          // Opens the copied file, retrying while it cannot be opened yet. Once the model is in
          // memory its file is deleted, so the new model lives in the session until it is saved.
          const bool opened = traceBlock("Windchill inactive", [&] {
            const uint64_t start = waitClock->nowMs();
            for (;;) {
              if (tkLoggedCall("OpenDocumentFromFile(targetPath2, type, output, 0)", [&] {
                    return OpenDocumentFromFile(targetPath2, type, output, nullptr);
                  }) == PRO_TK_NO_ERROR)
                break;
              // Tested after a failed attempt, so there is at least one try. With pauses of 100
              // ms, the limit of 10000 ms allows about 100 tries; the failure message names the
              // same 10 seconds and has to change with the limit.
              if (waitClock->nowMs() - start >= waitLimitMs) return false;
              waitClock->pause(100);
            }
            (void)mzComPathC(GetModelFilePath(*output, true)).unlink();
            return true;
          });
          if (!opened)
            return templateFailure(errorMsg, "Unable To Open Template File. Tried for 10 seconds.");
        }
        // Erases the template only if it was loaded by this call; one that was already in the
        // session may be in use elsewhere and stays.
        if (!inSession) (void)ProMdlErase(preLoad);
        return 0;
      });
}

// Makes the new model from one that is already loaded, and adds a skeleton if a path is given. The
// source model stays the caller's and is not erased here.
int32_t OpenTemplateDocumentFromMdl(ProMdl mdl, const mzComStringC& targetPath,
                                    const mzComStringC& skeletonPath, ProMdlType type, ProMdl* output,
                                    ProMdl* skHandle, mzComStringC* errorMsg) {
  (void)type;
  return tkTraceResult(
      "OpenTemplateDocumentFromMdl(mdl, targetPath, skeletonPath, type, output, skHandle, errorMsg)",
      [&]() -> int32_t {
        const bool server = IsWindchillActive();
        ProName mdlName;
        StringToProName(mzComPathC(targetPath).getBaseName(), mdlName);
        ProMdl preLoad = mdl;
        if (server) {
          if (copyInSession(preLoad, mdlName, output) != PRO_TK_NO_ERROR)
            return templateFailure(errorMsg, "Unable To Copy File");
        } else {
          // The model is copied under a temporary name with the target folder as working
          // directory. The file of the copy is deleted, and only when it is gone does the copy get
          // its final name and go to output.
          const bool copied = traceBlock("Windchill inactive", [&] {
            const WorkingDirectorySwitchC folder(folderOf(targetPath));
            ProMdl copy = nullptr;
            (void)ProMdlCopy(preLoad, u"__ZKT__TMP__", &copy);
            // Has to be read before the renaming, because the path is composed from the model's
            // current name.
            const mzComStringC copyFile = GetModelFilePath(copy, true);
            (void)deleteFile(copyFile);
            // Waits until the deleted file has really disappeared. With pauses of 125 ms, the
            // limit of 10000 ms is reached after about 80 checks.
            const uint64_t start = waitClock->nowMs();
            while (mzComPathC(copyFile).exists()) {
              if (waitClock->nowMs() - start >= waitLimitMs) {
                // The copy is not handed out: it would block the next copy of the same name.
                (void)ProMdlErase(copy);
                return false;
              }
              waitClock->pause(125);
            }
            (void)ProMdlRename(copy, mdlName);
            *output = copy;
            return true;
          });
          if (!copied) return templateFailure(errorMsg, "Unable To Delete Temporary Template File");
        }
        mzLogMessage("Real Load OK");
        // An empty path means that no skeleton is wanted. Otherwise preLoad is reused for the
        // skeleton part and no longer refers to the template; the caller's own handle is not
        // affected.
        if (!skeletonPath.isEmpty()) {
          mzLogMessage("skeleton instance to do");
          if (tkLoggedCall("OpenDocumentFromFile(skeletonPath, PRO_MDL_PART, &preLoad)", [&] {
                return OpenDocumentFromFile(skeletonPath, PRO_MDL_PART, &preLoad);
              }) != PRO_TK_NO_ERROR)
            return templateFailure(errorMsg, "can not load skeleton file");
          // The skeleton is created with the target folder as working directory and is named after
          // the target with .prt added, since a skeleton is a part. It goes into the new model,
          // which therefore has to be an assembly.
          const WorkingDirectorySwitchC folder(folderOf(targetPath));
          ProName proSkName;
          StringToProName(mzComPathC(targetPath).getBaseName() + ".prt", proSkName);
          (void)tkCheckedCall("ProAsmSkeletonCreate((sld_part*)*output,proSkName,preLoad,skHandle)",
                              [&] { return ProAsmSkeletonCreate(*output, proSkName, preLoad, skHandle); });
        }
        return 0;
      });
}

// Loads the template, from memory if it is already there, and leaves the rest to
// OpenTemplateDocumentFromMdl, including the skeleton and the error texts of the later steps.
int32_t OpenTemplateDocumentFromFileNative(const mzComStringC& sourcePath, const mzComStringC& targetPath,
                                           const mzComStringC& skeletonPath, ProMdlType type, ProMdl* output,
                                           ProMdl* skHandle, mzComStringC* errorMsg) {
  return tkTraceResult(
      "OpenTemplateDocumentFromFileNative(sourcePath, targetPath, skeletonPath, type, output, skHandle, "
      "errorMsg)",
      [&]() -> int32_t {
        ProMdl preLoad = nullptr;
        int32_t inSession = 0;
        if (tkLoggedCall("OpenDocumentFromFile(sourcePath, type, &preLoad, &inSession)", [&] {
              return OpenDocumentFromFile(sourcePath, type, &preLoad, &inSession);
            }) != PRO_TK_NO_ERROR)
          return templateFailure(errorMsg, "can not open template file");
        // The result is stored and not returned at once, so that a template loaded here is erased
        // after a failure as well as after a success. It must not be erased earlier, as the copy
        // is made from it.
        const int32_t result =
            OpenTemplateDocumentFromMdl(preLoad, targetPath, skeletonPath, type, output, skHandle, errorMsg);
        if (!inSession) (void)ProMdlErase(preLoad);
        return result;
      });
}
