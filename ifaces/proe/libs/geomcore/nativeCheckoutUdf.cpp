// The native check-out of a user-defined feature: the UDF file the description wants, found in
// the pool folder, placed into the model current in the session with the description's values
// for its variable dimensions.
#include <cstdint>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/pshell/pShellDocFiles.h"
#include "cad/proe/proetoolkitUdf.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/nativeCheckout.h"

namespace ProENativeCheckout {

namespace {

// A variable dimension of the entry's value added to the data: 0, else -1 (logged).
int addVariableDimension(ProUdfdata udfData, const char16_t* name, const pShellVarValueC& val) {
  // The feature value is taken as a double whatever its stored form. On success the toolkit hands
  // back a new element that belongs to this function until the data accepts it.
  ProUdfvardim vardim = nullptr;
  if (tkCheckedCall("error = ProUdfvardimAlloc(udfVarDimensionName, val.getValueAsDouble(), "
                    "PROUDFVARTYPE_DIM, &vardim)",
                    [&] {
                      return ProUdfvardimAlloc(name, val.getVarValueAsDouble(), PROUDFVARTYPE_DIM, &vardim);
                    }) != PRO_TK_NO_ERROR)
    return -1;
  // Acceptance moves ownership: from here the element goes away with the data, so freeing it after
  // a successful add would free it twice.
  if (tkCheckedCall("error = ProUdfdataUdfvardimAdd(udfData, vardim)",
                    [&] { return ProUdfdataUdfvardimAdd(udfData, vardim); }) != PRO_TK_NO_ERROR) {
    // Still the caller's when the data did not take it.
    tkUnkeptCall("ProUdfvardimFree(vardim)", [&] { return ProUdfvardimFree(vardim); });
    return -1;
  }
  return 0;
}

}  // namespace

// Starts from the dimensions the UDF itself declares and adds a value for those the description
// names. For example, with declared B and C and given values A=10 and B=5, only B=5 is added; A is
// passed over and C gets no entry. Returns 0, or -1 as soon as the list cannot be read or an add
// fails.
int PerformUdfDimensionMapping(ProUdfdata udfData, const pShellCurVarSetC& varValues) {
  return tkTraceResult("PerformUdfDimensionMapping(udfData, varValues)", [&]() -> int {
    ProUdfvardim* udfVarDimensions = nullptr;
    const ProError found = tkLoggedCall("error = ProUdfdataVardimsGet(udfData, &udfVarDimensions)",
                                        [&] { return ProUdfdataVardimsGet(udfData, &udfVarDimensions); });
    // A UDF without variable dimensions is a normal case and counts as success. It must leave
    // before the guard below, since there is no array to free.
    if (found == PRO_TK_E_NOT_FOUND) return 0;
    if (found != PRO_TK_NO_ERROR) return -1;
    // The array is the caller's, its handles the data's.
    struct arrayS {
      // Held by reference because ProArrayFree takes the address of the array pointer, not the
      // pointer itself.
      ProUdfvardim*& array;
      ~arrayS() { (void)ProArrayFree(reinterpret_cast<ProArray*>(&array)); }
    } const owned{udfVarDimensions};
    int nUdfVarDimensions = 0;
    if (tkCheckedCall("error = ProArraySizeGet(udfVarDimensions, &nUdfVarDimensions)", [&] {
          return ProArraySizeGet(udfVarDimensions, &nUdfVarDimensions);
        }) != PRO_TK_NO_ERROR)
      return -1;
    for (int i = 0; i < nUdfVarDimensions; ++i) {
      const ProUdfvardim udfVarDimension = udfVarDimensions[i];
      ProName udfVarDimensionName{};
      ProLine udfVarDimensionPrompt{};
      // A dimension that cannot be queried is skipped with a log entry; the remaining ones are
      // still mapped.
      if (tkLoggedCall("error = ProUdfvardimNameGet(udfVarDimension, udfVarDimensionName)", [&] {
            return ProUdfvardimNameGet(udfVarDimension, udfVarDimensionName);
          }) != PRO_TK_NO_ERROR)
        continue;
      if (tkLoggedCall("error = ProUdfvardimPromptGet(udfVarDimension, udfVarDimensionPrompt)", [&] {
            return ProUdfvardimPromptGet(udfVarDimension, udfVarDimensionPrompt);
          }) != PRO_TK_NO_ERROR)
        continue;
      const mzComStringC name = mzComStringC::fromUtf16(udfVarDimensionName);
      // The scan does not stop at a match, so two values with the same name are both added, in the
      // order of the set.
      for (int32_t v = 0; v < varValues.countItems(); ++v) {
        const pShellVarValueC val = varValues.getItem(v);
        if (val.getVarName() != name) continue;
        if (addVariableDimension(udfData, udfVarDimensionName, val)) return -1;
      }
    }
    return 0;
  });
}

// Works from the description alone: each value of the set becomes a variable dimension, without
// asking the UDF which ones it declares. An empty set adds nothing and returns 0.
int PerformUdfDimensionMapping3(ProUdfdata udfData, const pShellCurVarSetC& varValues) {
  return tkTraceResult("PerformUdfDimensionMapping3(udfData, varValues)", [&]() -> int {
    for (int32_t v = 0; v < varValues.countItems(); ++v) {
      const pShellVarValueC val = varValues.getItem(v);
      ProName name{};
      StringToProName(val.getVarName(), name);
      if (addVariableDimension(udfData, name, val)) return -1;
    }
    return 0;
  });
}

// Builds the toolkit's UDF data in a fixed order (allocate, enter the pool folder, name the file,
// add dimensions, create), then reports only 0 or -1. The two guards are destroyed in reverse
// order, so the working directory is restored before the data is freed.
int CheckoutUdf(const pShellHeaderC& header) {
  return tkTraceResult("CheckoutUdf(header)", [&]() -> int {
    const pShellDocCheckoutC document(header.getDocument().getThis(), false);
    const pShellCurVarSetC set = document.getCurVarSet();
    const pShellStringListT wanted = document.getWantFiles();
    // Just the first wanted file is placed. With no wanted file the name stays empty and is still
    // passed on to the toolkit.
    const mzComStringC udfFileName = wanted.isEmpty() ? mzComStringC() : wanted[0];
    const mzComStringC poolPath =
        mDocumentCreationOptionsC::findSettingValue(document.getThis(), mzComStringC("PoolPath"));
    ProUdfdata data = nullptr;
    if (tkCheckedCall("error = ProUdfdataAlloc(&data)", [&] { return ProUdfdataAlloc(&data); }) !=
        PRO_TK_NO_ERROR)
      return -1;
    // The data is this call's: freed with what was added to it on every way out.
    struct dataS {
      ProUdfdata data;
      ~dataS() {
        tkUnkeptCall("ProUdfdataFree(data)", [&] { return ProUdfdataFree(data); });
      }
    } const owned{data};
    ProName udfName{};
    StringToProName(udfFileName, udfName);
    // The pool folder (installation variables resolved) until the call returns.
    const WorkingDirectorySwitchC pool(poolPath);
    // The name has to be in the data before the mapping, which asks that same data for the UDF's
    // dimensions. The folder switch comes earlier still, because the name carries no path.
    if (tkCheckedCall("error = ProUdfdataNameSet(data, udfName, L\"\")",
                      [&] { return ProUdfdataNameSet(data, udfName, u""); }) != PRO_TK_NO_ERROR)
      return -1;
#if QUIL_WILDFIRE_VERSION == 3
    if (tkCheckedCall("error = PerformUdfDimensionMapping3(data, set)",
                      [&] { return static_cast<ProError>(PerformUdfDimensionMapping3(data, set)); }))
      return -1;
#else
    if (tkCheckedCall("error = PerformUdfDimensionMapping(data, set)",
                      [&] { return static_cast<ProError>(PerformUdfDimensionMapping(data, set)); }))
      return -1;
#endif
    // The feature goes into whatever model is current in the session; the header supplies the file
    // and the values, not the target model.
    ProMdl current = nullptr;
    (void)ProMdlCurrentGet(&current);
    // The literal 1 in the call below is the length of this array, so both must change together
    // when an option is added.
    const ProUdfCreateOption options[] = {2};
    ProGroup udf{};
    if (tkCheckedCall("error = ProUdfCreate((ProSolid)current, data, 0, options, 1, &udf)", [&] {
          return ProUdfCreate(static_cast<ProSolid>(current), data, nullptr, options, 1, &udf);
        }) != PRO_TK_NO_ERROR)
      return -1;
    return 0;
  });
}

}  // namespace ProENativeCheckout
