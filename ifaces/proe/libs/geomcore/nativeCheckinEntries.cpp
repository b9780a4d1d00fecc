// The interactive check-in entries of the session: the current model, or a UDF group the user
// selects in it, described in "%temp%/meta.psx" and handed to the catalog host's native check-in.
// They talk to the user through the session's message area.
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "cad/proe/proetoolkitInteractive.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/nativeCheckin.h"

namespace ProENativeCheckin {

namespace {

// Both check-in entries write to this one name. Each calls it once and passes the same value to
// the writer and to hostCheckin, so the file written is the file the host is told about.
mzComStringC metafileName() { return Resolve(mzComStringC("%temp%/meta.psx")); }

// The host's check-in of the document file: 0 when it reports success, else -1.
int hostCheckin(const mzComStringC& metafile) {
  // The host answers with a bool, which is turned into a toolkit status so that the call can be
  // logged like a toolkit call, and then into the 0 or -1 that the entries return.
  return tkLoggedCall("error = nativeCheckin(metafileName)",
                      [&]() -> ProError {
                        return QuilCadXchg::nativeCheckin(metafile) ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
                      }) == PRO_TK_NO_ERROR
             ? 0
             : -1;
}

}  // namespace

// Saves, describes, then hands over, in that order: the description refers to the model's native
// file by its path, so the file on disk has to hold the user's latest changes before the host is
// called.
int CheckinModel() {
  return tkTraceResult("CheckinModel()", [&]() -> int {
    const mzComStringC metafile = metafileName();
    ProMdl model = nullptr;
    // Without a current model there is nothing to check in, so the entry ends with 0 and neither
    // writes the description nor calls the host.
    if (tkLoggedCall("error = ProMdlCurrentGet(&model)", [&] { return ProMdlCurrentGet(&model); }) !=
            PRO_TK_NO_ERROR ||
        !model)
      return 0;
    ProBoolean isModified = PRO_B_FALSE;
    if (tkCheckedCall("error = ProMdlModificationVerify(model, &isModified)",
                      [&] { return ProMdlModificationVerify(model, &isModified); }) != PRO_TK_NO_ERROR)
      return -1;
    // An unmodified model is not saved again. A save that fails ends the check-in here, before a
    // description of outdated file contents could reach the host.
    if (isModified == PRO_B_TRUE &&
        tkCheckedCall("error = ProMdlSave(model)", [&] { return ProMdlSave(model); }) != PRO_TK_NO_ERROR)
      return -1;
    if (tkLoggedCall("error = WriteModelShellDocFile(model, metafileName)",
                     [&] { return WriteModelShellDocFile(model, metafile); }) != PRO_TK_NO_ERROR)
      return -1;
    return hostCheckin(metafile);
  });
}

// Passes the status of CheckinModel through unchanged; the wrapper adds its own level to the
// trace.
int NativeCheckinModel() {
  return tkTraceResult("NativeCheckinModel()", [&]() -> int {
    const int error =
        tkLoggedCall("error = ProENativeCheckin::CheckinModel()", [] { return CheckinModel(); });
    return error != 0 ? error : 0;
  });
}

// The result separates a pick that leads nowhere from a check-in that fails. A cancelled selection
// or a feature outside a group gives 0, while a group whose names, definition file or description
// cannot be obtained gives -1.
int CheckinUDF() {
  return tkTraceResult("CheckinUDF()", [&]() -> int {
    const mzComStringC metafile = metafileName();
    ShowInfoMessage(translateModuleText("UDF-Gruppe selektieren"));
    ProSelection* selection = nullptr;
    int nSelections = 0;
    // The second argument limits the pick to one feature, and selection is set by the toolkit, so
    // it must not be read before the status and the count have been checked.
    if (tkLoggedCall("error = ProSelect(\"feature\", 1, 0, 0, 0, 0, &selection, &nSelections)", [&] {
          return ProSelect("feature", 1, nullptr, nullptr, nullptr, nullptr, &selection, &nSelections);
        }) != PRO_TK_NO_ERROR) {
      ShowInfoMessage(translateModuleText("Selektion abgebrochen"));
      return 0;
    }
    if (nSelections != 1) {
      // The escape \xe4 is the Latin-1 a-umlaut. It ends before the h because h is no hexadecimal
      // digit; a following letter from a to f would be read as part of the escape.
      ShowErrorMessage(translateModuleText("Kein Element ausgew\xe4hlt"));
      return 0;
    }
    ProFeature udfFeature{};
    if (tkLoggedCall("error = ProSelectionModelitemGet(selection[0], &udfFeature)",
                     [&] { return ProSelectionModelitemGet(selection[0], &udfFeature); }) != PRO_TK_NO_ERROR)
      return 0;
    ProGroup udfGroup{};
    if (tkLoggedCall("error = ProFeatureGroupGet(&udfFeature, &udfGroup)",
                     [&] { return ProFeatureGroupGet(&udfFeature, &udfGroup); }) != PRO_TK_NO_ERROR) {
      ShowErrorMessage(translateModuleText("Keine UDF-Gruppe ausgew\xe4hlt"));
      return 0;
    }
    // The definition name finds the file, and the instance name becomes the IDNR value.
    // WriteUdfShellDocFile falls back to the definition name when the instance name is empty.
    ProName udfName{}, udfInstName{};
    if (tkLoggedCall("error = ProUdfNameGet(&udfGroup, udfName, udfInstName)",
                     [&] { return ProUdfNameGet(&udfGroup, udfName, udfInstName); }) != PRO_TK_NO_ERROR) {
      ShowErrorMessage(translateModuleText("Keine UDF-Gruppe ausgew\xe4hlt"));
      return -1;
    }
    mzComStringC udfPath;
    // Looks in the working folder first and then along the search path, and the first folder with
    // a match wins. Within a folder the highest version is taken: for a UDF named clip, clip.gph.3
    // comes before clip.gph.2 and before plain clip.gph.
    if (tkLoggedCall("error = GetUdfSourceFile(udfName, udfPath)",
                     [&] { return GetUdfSourceFile(mzComStringC::fromUtf16(udfName), udfPath); }) != 0) {
      ShowErrorMessage(
          translateModuleText("Gruppe nicht an UDF gebunden oder UDF-Definitionsdatei weder im aktuellen "
                              "Verzeichnis noch in den Suchpfaden gefunden. Operation abgebrochen!"));
      return -1;
    }
    // The group is read only in builds for version 3, which map its dimensions directly; other
    // builds ignore the pointer and use the definition's data. It points to a local, which
    // outlives the call.
    if (tkLoggedCall("error = WriteUdfShellDocFile(udfPath, udfInstName, metafileName, &udfGroup)", [&] {
          return WriteUdfShellDocFile(udfPath, mzComStringC::fromUtf16(udfInstName), metafile, &udfGroup);
        }) != PRO_TK_NO_ERROR)
      return -1;
    // A host that refuses the check-in fails it, as for a model.
    return hostCheckin(metafile);
  });
}

// The UDF counterpart of NativeCheckinModel: the status goes through unchanged, so 0 also covers a
// selection the user cancelled.
int NativeCheckinUDF() {
  return tkTraceResult("NativeCheckinUDF()", [&]() -> int {
    const int error = tkLoggedCall("error = ProENativeCheckin::CheckinUDF()", [] { return CheckinUDF(); });
    return error != 0 ? error : 0;
  });
}

}  // namespace ProENativeCheckin
