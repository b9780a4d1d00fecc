// The native check-in's variables and previews: the reverse mappings of a model's dimensions and
// parameters and of a UDF's variable dimensions into a project-shell document, and the raster and
// STL previews of a model in the temporary folder.
#include "proe/nativeCheckin.h"

#include "QuilCadComm/environment.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/pshell/pShellCheckinValues.h"
#include "QuilMetaApi/pshell/pShellDocFiles.h"
#include "QuilMetaApi/pshell/pShellVariant.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/tkExport.h"
#include "proe/tkFeatures.h"
#include "proe/tkMessages.h"
#include "proe/tkParameters.h"

namespace ProENativeCheckin {

namespace {

// The precision every numeric description of the check-in carries.
constexpr double numericPrecision = 9.0;
// The longest base of a preview file name.
constexpr int32_t previewBaseLength = 31;

// Adds the description half of a numeric variable: its name, type "Z", the common precision and,
// when one is given, the prompt as descriptive text. The value is stored separately by addValue
// under the same name, and that name is what ties the two together. No lookup is made here, so a
// caller that wants a single description per name asks descAlreadyExists first.
void addNumericDescription(const pShellVariableSetC& varSet, const mzComStringC& name,
                           const mzComStringC* prompt = nullptr) {
  const pShellVarDescC description = varSet.addVar();
  description.setVarName(name);
  if (prompt) description.setVarDesc(*prompt);
  description.setVarType("Z");
  description.setVarPrec(numericPrecision);
}

// Appends without searching for the name, so a caller that must keep an existing value looks for
// it beforehand, as the parameter mapping does.
void addValue(const pShellVarValueSetBaseC& varValues, const mzComStringC& name, const mzComStringC& value) {
  appendVarValue(varValues, name, value, false);
}

// The wide text of a toolkit buffer.
mzComStringC textOf(const char16_t* buffer) { return mzComStringC::fromUtf16(buffer); }

// The resolved temporary folder joined with the file name.
mzComStringC inTemporaryFolder(const mzComStringC& fileName) {
  // The placeholder is resolved on each call, and the result is a full path. Callers keep the bare
  // file name themselves where the document needs it.
  return mzComPathC(Resolve(mzComStringC("%temp%"))).append(fileName).native();
}

// A setting of "proeiface" / "NativeCheckin" as a number; -1 when it is missing or no number.
double previewSetting(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& options, const char* key) {
  // The default is the text "-1", so a missing setting goes through the same conversion as a
  // stored one. A text of "0.5" gives 0.5 and "abc" gives -1.0, which means a stored -1 cannot be
  // told from a missing setting.
  const mzComStringC text = QuilCadComm::getGlobalOption(options, mzComStringC("NativeCheckin"),
                                                         mzComStringC(key), mzComVariantC("-1"))
                                .toString();
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? value : -1.0;
}

void appendText(const metaObjListStrContainerC& list, const mzComStringC& text) {
  (void)list.addStrItem(text);
}

}  // namespace

// Writes a description and a value for each dimension of the model, named by the dimension's
// symbol. The result is 0 on every path, even when the dimensions cannot be listed, so a caller
// cannot tell that case from a model without dimensions.
int PerformReverseDimensionMapping(ProMdl model, const pShellVariableSetC& varSet,
                                   const pShellVarValueSetBaseC& varValues) {
  return tkTraceResult("PerformReverseDimensionMapping(model, varSet, varValues)", [&]() -> int {
    blockListT<ProDimension> dimensions;
    if (tkLoggedCall("error = GetAllModelDimensions(model, dimensions)",
                     [&] { return GetAllModelDimensions(model, dimensions); }) != PRO_TK_NO_ERROR)
      return 0;
    for (uint32_t i = 0; i < dimensions.count(); ++i) {
      // A local copy, because the toolkit calls below take the address of the handle.
      ProDimension dimension = dimensions[i];
      ProName dimSymbol{};
      // Without a symbol there is no name to store anything under, so the dimension is left out
      // entirely.
      if (tkCheckedCall("error = ProDimensionSymbolGet(&dimension, dimSymbol)",
                        [&] { return ProDimensionSymbolGet(&dimension, dimSymbol); }) != PRO_TK_NO_ERROR)
        continue;
      const mzComStringC symbol = textOf(dimSymbol);
      // Described before the value is read: a dimension whose value cannot be read still leaves
      // its description behind, without a value from this pass.
      if (!descAlreadyExists(symbol, varSet)) addNumericDescription(varSet, symbol);
      double dimValue = 0;
      if (tkLoggedCall("error = ProDimensionValueGet(&dimension, &dimValue)",
                       [&] { return ProDimensionValueGet(&dimension, &dimValue); }) != PRO_TK_NO_ERROR)
        continue;
      // Appended without looking: a family-table line may hold a column of the same name.
      addValue(varValues, symbol, checkinNumberText(dimValue));
    }
    return 0;
  });
}

// Copies the model's parameters as text variables. It returns -1 only when the model cannot be
// turned into a model item; a failure to list the names gives 0, and a single parameter that
// cannot be read is passed over.
int PerformReverseParameterMapping(ProMdl model, const pShellVariableSetC& varSet,
                                   const pShellVarValueSetBaseC& varValues) {
  return tkTraceResult("PerformReverseParameterMapping(model, varSet, varValues)", [&]() -> int {
    ProModelitem modelAsModelitem{};
    // The parameter calls work on a model item, not on the model handle, so the conversion has to
    // come first.
    if (tkLoggedCall("error = ProMdlToModelitem(model, &modelAsModelitem)",
                     [&] { return ProMdlToModelitem(model, &modelAsModelitem); }) != PRO_TK_NO_ERROR)
      return -1;
    blockListT<mzComStringC> parameters;
    if (tkLoggedCall("error = GetAllParameterNames(modelAsModelitem, parameters)",
                     [&] { return GetAllParameterNames(&modelAsModelitem, parameters); }) != PRO_TK_NO_ERROR)
      return 0;
    for (uint32_t i = 0; i < parameters.count(); ++i) {
      const mzComStringC& parameterName = parameters[i];
      // The part number is written by the check-in itself.
      if (parameterName.compare(mzComStringC("IDNR"), mzComStringC::caseInsensitive) == 0) continue;
      // A value that is already present wins, and its description is left alone too. This differs
      // from the dimension mapping, which appends in any case. It also means that a name listed
      // twice is written once, provided the first pass stored its value.
      if (varValues.findVar(parameterName).isValidObj()) continue;
      mzComStringC parameterValueAsString;
      // Read before anything is written, so a parameter whose value cannot be read leaves neither
      // description nor value.
      if (tkLoggedCall("error = GetParameterValueAsString(&modelAsModelitem, parameterName, "
                       "parameterValueAsString)",
                       [&] {
                         return GetParameterValueAsString(&modelAsModelitem, parameterName,
                                                          parameterValueAsString);
                       }) != PRO_TK_NO_ERROR)
        continue;
      // A description may exist although no value does, for instance when only the variable set
      // was prepared beforehand; it is then kept and only the value is added.
      if (!descAlreadyExists(parameterName, varSet)) {
        const pShellVarDescC description = varSet.addVar();
        description.setVarName(parameterName);
        // Every parameter is stored as text, whatever its own type, because the value arrives as a
        // string. No precision is set, unlike the numeric "Z" descriptions.
        description.setVarType("T");
        description.setVarHidden(0);
      }
      addValue(varValues, parameterName, parameterValueAsString);
    }
    return 0;
  });
}

// Takes the name, prompt and default value of each variable dimension from the UDF data. The
// values are therefore the defaults held there, not those measured on a model.
int PerformReverseUdfDimensionMapping(ProUdfdata udfData, const pShellVariableSetC& varSet,
                                      const pShellVarValueSetBaseC& varValues) {
  return tkTraceResult("PerformReverseUdfDimensionMapping(udfData, varSet, varValues)", [&]() -> int {
    ProUdfvardim* udfVarDimensions = nullptr;
    // A UDF without a reachable definition is checked in without variables.
    if (tkLoggedCall("error = ProUdfdataVardimsGet(udfData, &udfVarDimensions)",
                     [&] { return ProUdfdataVardimsGet(udfData, &udfVarDimensions); }) != PRO_TK_NO_ERROR)
      return 0;
    int nUdfVarDimensions = 0;
    // The status is kept instead of returned at once because the array must still be freed. It
    // guards the loop and decides the result at the end: 0, or -1 when the size could not be read.
    const ProError sized =
        tkCheckedCall("error = ProArraySizeGet(udfVarDimensions, &nUdfVarDimensions)",
                      [&] { return ProArraySizeGet(udfVarDimensions, &nUdfVarDimensions); });
    for (int i = 0; sized == PRO_TK_NO_ERROR && i < nUdfVarDimensions; ++i) {
      const ProUdfvardim udfVarDimension = udfVarDimensions[i];
      ProName udfVarDimensionName{};
      ProLine udfVarDimensionPrompt{};
      ProUdfVardimType udfVarDimensionType = 0;
      double udfVarDimensionValue = 0;
      // All three reads must succeed before anything is written, so a variable dimension is stored
      // complete or not at all. The || stops at the first failure and spares the remaining calls.
      if (tkLoggedCall("error = ProUdfvardimNameGet(udfVarDimension, udfVarDimensionName)",
                       [&] { return ProUdfvardimNameGet(udfVarDimension, udfVarDimensionName); }) != 0 ||
          tkLoggedCall("error = ProUdfvardimPromptGet(udfVarDimension, udfVarDimensionPrompt)",
                       [&] { return ProUdfvardimPromptGet(udfVarDimension, udfVarDimensionPrompt); }) != 0 ||
          tkLoggedCall("error = ProUdfvardimDefaultvalueGet(udfVarDimension, &udfVarDimensionType, "
                       "&udfVarDimensionValue)",
                       [&] {
                         return ProUdfvardimDefaultvalueGet(udfVarDimension, &udfVarDimensionType,
                                                            &udfVarDimensionValue);
                       }) != 0)
        continue;
      const mzComStringC name = textOf(udfVarDimensionName);
      const mzComStringC prompt = textOf(udfVarDimensionPrompt);
      // Added without asking descAlreadyExists, unlike the model's dimensions, and with the prompt
      // as the description text.
      addNumericDescription(varSet, name, &prompt);
      addValue(varValues, name, checkinNumberText(udfVarDimensionValue));
    }
    // The array is the caller's; its handles belong to the UDF data.
    tkUnkeptCall("ProArrayFree((ProArray*)&udfVarDimensions)",
                 [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&udfVarDimensions)); });
    return sized == PRO_TK_NO_ERROR ? 0 : -1;
  });
}

#if QUIL_WILDFIRE_VERSION == 3
// The counterpart for Wildfire 3, which starts from a placed group instead of UDF data. It reads
// the current value of each dimension and the name the dimension has in the UDF. No prompt is
// read, so the descriptions carry none.
int PerformReverseUdfDimensionMapping3(ProGroup group, const pShellVariableSetC& varSet,
                                       const pShellVarValueSetBaseC& varValues) {
  return tkTraceResult("PerformReverseUdfDimensionMapping3(group, varSet, varValues)", [&]() -> int {
    ProDimension* dimensions = nullptr;
    if (tkLoggedCall("error = ProUdfDimensionsCollect(&group, &dimensions)",
                     [&] { return ProUdfDimensionsCollect(&group, &dimensions); }) != PRO_TK_NO_ERROR)
      return 0;
    int nDimensions = 0;
    // Handled as in the mapping above: a failed size skips the loop, the array is still freed, and
    // the result becomes -1.
    const ProError sized = tkCheckedCall("error = ProArraySizeGet(dimensions, &nDimensions)",
                                         [&] { return ProArraySizeGet(dimensions, &nDimensions); });
    for (int i = 0; sized == PRO_TK_NO_ERROR && i < nDimensions; ++i) {
      ProDimension dimension = dimensions[i];
      double dimValue = 0;
      ProName dimensionName{};
      // Value and name are both needed before the first write, so a failure of either leaves no
      // partial entry.
      if (tkLoggedCall("error = ProDimensionValueGet(&dimension, &dimValue)",
                       [&] { return ProDimensionValueGet(&dimension, &dimValue); }) != 0 ||
          tkLoggedCall("error = ProUdfDimensionNameGet(&group, &dimension, dimensionName)",
                       [&] { return ProUdfDimensionNameGet(&group, &dimension, dimensionName); }) != 0)
        continue;
      const mzComStringC name = textOf(dimensionName);
      addNumericDescription(varSet, name);
      addValue(varValues, name, checkinNumberText(dimValue));
    }
    tkUnkeptCall("ProArrayFree((ProArray*)&dimensions)",
                 [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&dimensions)); });
    return sized == PRO_TK_NO_ERROR ? 0 : -1;
  });
}
#endif

// Captures the model as bitmaps in the temporary folder and enters them in the document, or in the
// variant of the key when one is given. A null model is replaced by the current one. The result is
// 0 on every path, so a capture that failed shows only as an entry missing from the document.
int CreatePreviewBitmap(const pShellDocCheckinC& doc, const mzComStringC& key, ProMdl mdl) {
  return tkTraceResult("CreatePreviewBitmap(doc, key, mdl)", [&]() -> int {
    if (!mdl && (tkLoggedCall("error = ProMdlCurrentGet(&mdl)", [&] { return ProMdlCurrentGet(&mdl); }) !=
                     PRO_TK_NO_ERROR ||
                 !mdl))
      return 0;
    // Read after the model is known, so that a call without a model leaves the document as it is
    // (reading CADIDENT appends it when missing).
    const mzComStringC base = mzComPathC(doc.getCadIdent()).getBaseName().left(previewBaseLength);
    // The prefixes keep the small and the large picture of one model apart: a base of "bracket"
    // gives "p_bracket.bmp" and "t_bracket.bmp". With the base cut to 31 characters, such a name
    // has at most 2 + 31 + 4 = 37.
    const mzComStringC pName = mzComStringC("p_") + base + mzComStringC(".bmp");
    const mzComStringC tName = mzComStringC("t_") + base + mzComStringC(".bmp");
    const mzComStringC pFullName = inTemporaryFolder(pName);
    const mzComStringC tFullName = inTemporaryFolder(tName);
    // A model without a window skips the refit, but the capture is still tried.
    int windowId = -1;
    if (tkLoggedCall("error = ProMdlWindowGet(mdl, &windowId)",
                     [&] { return ProMdlWindowGet(mdl, &windowId); }) == PRO_TK_NO_ERROR) {
      ProMatrix matrix{};
      tkUnkeptCall("ProWindowCurrentMatrixGet(matrix)", [&] { return ProWindowCurrentMatrixGet(matrix); });
      tkUnkeptCall("ProWindowRefit(windowId)", [&] { return ProWindowRefit(windowId); });
    }
    // A file of the same name an earlier run left would be taken for this capture's.
    const auto capture = [&](int32_t size, const mzComStringC& fullName) {
      if (FileExists(fullName)) (void)deleteFile(fullName);
      (void)makeBitmapPreview(mdl, size, size, fullName);
      // Success is judged by the file being there, since the status of the capture is dropped.
      // This works only because an older file of that name was deleted first.
      return FileExists(fullName);
    };
    const pShellDocUsedFilesC usedFiles = doc.getChildView<pShellDocUsedFilesC>();
    // An empty key means the pictures belong to the document itself: the 400 pixel one goes to its
    // bitmap list and the 64 pixel one becomes its preview.
    if (key.isEmpty()) {
      const bool tMade = capture(400, tFullName);
      const bool pMade = capture(64, pFullName);
      // The used files take the full path while the bitmap list takes the bare name. Each picture
      // is entered on its own, so one failed capture does not hold back the other.
      if (tMade) {
        appendText(usedFiles, tFullName);
        appendText(doc.getChildView<pShellDocBitmapsFilesC>(), tName);
      }
      if (pMade) {
        appendText(usedFiles, pFullName);
        doc.setPreview(pName);
      }
      // Added even when neither picture was made.
      appendText(doc.getChildView<pShellDocViewNamesC>(), mzComStringC("2D"));
      return 0;
    }
    // Found or added before the capture, so the variant exists afterwards even if its picture
    // fails.
    const pShellVariantC variant = doc.getVariants().findOrAddVariant(mzComStringC("IDNR"), key);
    // The key in front keeps the variants' pictures apart: key "4711" with base "bracket" gives
    // "4711t_bracket.bmp". Only the large size is made for a variant.
    const mzComStringC keyName = key + tName;
    const mzComStringC keyFullName = inTemporaryFolder(keyName);
    if (capture(400, keyFullName)) {
      appendText(usedFiles, keyFullName);
      appendText(variant.getChildView<pShellDocBitmapsFilesC>(), keyName);
    }
    return 0;
  });
}

// Exports the model as an ASCII STL file into the temporary folder and enters it in the document
// or in the key's variant. Both failures, an unreadable model name and a failed export, return -1
// before the document is touched. Unlike the bitmap preview, it does not fall back to the current
// model.
int CreatePreview3D(const pShellDocCheckinC&, const pShellDocCheckinC& doc, const mzComStringC& key,
                    ProMdl mdl) {
  return tkTraceResult("CreatePreview3D(root, doc, key, mdl)", [&]() -> int {
    const QuilCadComm::mzComApiPtrT<mzIDispatchC> options =
        QuilCadComm::getGlobalOptions(mzComStringC("proeiface"));
    // Either number is -1 when its setting is missing or unreadable, and it is handed to the
    // export as it is.
    const double chordHeight = previewSetting(options, "PreviewImage3DChoordHeight");
    const double angleControl = previewSetting(options, "PreviewImage3DAngleControl");
    ProName name{};
    if (tkCheckedCall("error = ProMdlNameGet(mdl, name)", [&] { return ProMdlNameGet(mdl, name); }) !=
        PRO_TK_NO_ERROR)
      return -1;
    // The file is named after the model, not after CADIDENT as the bitmaps are: a model "BRACKET"
    // gives "BRACKET.stl".
    mzComPathC path = mzComPathC(Resolve(mzComStringC("%temp%"))).append(textOf(name));
    path.setExtension(mzComStringC("stl"));
    const mzComStringC fullName = path.native();
    if (tkCheckedCall(
            "error = ExportToFileFormatParams(mdl, PRO_SLA_ASCII_FILE, path, chordHeight, angleControl)",
            [&] {
              return ExportToFileFormatParams(mdl, PRO_SLA_ASCII_FILE, path, chordHeight, angleControl);
            }) != PRO_TK_NO_ERROR)
      return -1;
    appendText(doc.getChildView<pShellDocUsedFilesC>(), fullName);
    // With a key, only the variant receives the preview; the document's own preview, view names
    // and 3D switch stay as they were. The used-files entry above is made in both cases.
    if (!key.isEmpty()) {
      const pShellVariantC variant = doc.getVariants().findOrAddVariant(mzComStringC("IDNR"), key);
      variant.setPreview3d(fullName);
      appendText(variant.getChildView<pShellDocBitmapsFilesC>(), fullName);
      return 0;
    }
    // The full path is stored here, whereas the 2D preview puts bare file names into this list.
    appendText(doc.getChildView<pShellDocBitmapsFilesC>(), fullName);
    appendText(doc.getChildView<pShellDocViewNamesC>(), mzComStringC("3D"));
    doc.setPreview3d(fullName);
    doc.setShow3d(1);
    return 0;
  });
}

}  // namespace ProENativeCheckin
