// The native check-in of a user-defined feature: the description of its definition file written to
// a file, and the search for a definition file by UDF name in the working folder and the session's
// search path, the highest numbered version of the file first.
#include <filesystem>
#include <string>
#include <system_error>

#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/pshell/pShellCheckinValues.h"
#include "QuilMetaApi/pshell/pShellDocFiles.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "cad/proe/proetoolkitUdf.h"
#include "proe/nativeCheckin.h"

namespace ProENativeCheckin {

namespace {

// The highest version a native file carries as a further extension.
constexpr int32_t highestVersion = 999;

// The version n (1 to highestVersion) of an entry named "<base>.<n>", n in decimal without leading
// zeros; 0 for any other name.
int32_t versionOf(const std::string& entry, const std::string& base) {
  if (entry.size() <= base.size() + 1 || entry.compare(0, base.size(), base) != 0 ||
      entry[base.size()] != '.')
    return 0;
  const std::string digits = entry.substr(base.size() + 1);
  if (digits.size() > 3 || digits[0] == '0') return 0;
  int32_t version = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    version = version * 10 + (c - '0');
  }
  return version;
}

// The UDF name of a definition file: its file name without the extension, every ".gph" left in it
// (a versioned file, name.gph.3) removed.
mzComStringC udfNameOf(const mzComPathC& udfPath) {
  mzComStringC name = udfPath.getBaseName();
  return name.replace(mzComStringC(".gph"), mzComStringC());
}

}  // namespace

int GetVersionedPath(const mzComStringC& basePath, mzComStringC& versionedPath) {
  return tkTraceResult("GetVersionedPath(basePath, versionedPath)", [&]() -> int {
    // One listing of the folder answers what the existence tests of name.999 down to name.1
    // would: every entry counts, folders too, the highest version whatever the gaps.
    namespace fs = std::filesystem;
    const fs::path base(basePath.toStdString());
    const std::string baseName = base.filename().string();
    const fs::path folder = base.has_parent_path() ? base.parent_path() : fs::path(".");
    int32_t found = 0;
    std::error_code failed;
    for (fs::directory_iterator entry(folder, failed), end; !failed && entry != end;
         entry.increment(failed)) {
      const int32_t version = versionOf(entry->path().filename().string(), baseName);
      std::error_code unreadable;
      if (version > found && entry->exists(unreadable)) found = version;
    }
    if (found > 0 && found <= highestVersion) {
      versionedPath = basePath + mzComStringC(".") + mzComStringC::number(found);
      return 0;
    }
    if (mzComPathC(basePath).exists()) {
      versionedPath = basePath;
      return 0;
    }
    return PRO_TK_NOT_EXIST;
  });
}

int GetUdfSourceFile(const mzComStringC& udfName, mzComStringC& udfPath) {
  return tkTraceResult("GetUdfSourceFile(udfName, udfPath)", [&]() -> int {
    ProName proESearchPathOptionName{};
    StringToProName(mzComStringC("search_path"), proESearchPathOptionName);
    ProPath* proESearchPathes = nullptr;
    int nSearchPathes = 0;
    // A failing read counts as an empty list.
    if (tkLoggedCall("error = ProConfigoptArrayGet(proESearchPathOptionName, &proESearchPathes)",
                     [&] { return ProConfigoptArrayGet(proESearchPathOptionName, &proESearchPathes); }) !=
            PRO_TK_NO_ERROR ||
        tkLoggedCall("error = ProArraySizeGet((ProArray)proESearchPathes, &nSearchPathes)",
                     [&] { return ProArraySizeGet(proESearchPathes, &nSearchPathes); }) != PRO_TK_NO_ERROR)
      nSearchPathes = 0;
    const mzComStringC fileName = udfName + mzComStringC(".gph");
    const auto foundIn = [&](const mzComStringC& folder) {
      const mzComStringC candidate = mzComPathC(folder).append(fileName).native();
      return tkLoggedCall("error = GetVersionedPath(candidate, udfPath)",
                          [&] { return GetVersionedPath(candidate, udfPath); }) == 0;
    };
    ProPath current{};
    bool found = tkLoggedCall("error = ProDirectoryCurrentGet(current)",
                              [&] { return ProDirectoryCurrentGet(current); }) == PRO_TK_NO_ERROR &&
                 foundIn(mzComStringC::fromUtf16(current));
    for (int i = 0; !found && i < nSearchPathes; ++i)
      found = foundIn(mzComStringC::fromUtf16(proESearchPathes[i]));
    if (proESearchPathes)
      tkUnkeptCall("ProArrayFree((ProArray*)&proESearchPathes)",
                   [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&proESearchPathes)); });
    return found ? 0 : PRO_TK_NOT_EXIST;
  });
}

ProError WriteUdfShellDocFile(const mzComStringC& udfPath, const mzComStringC& udfInstName,
                              const mzComStringC& fileName, ProGroup* pGroupFor3) {
  return tkTraceResult("WriteUdfShellDocFile(udfPath, udfInstName, fileName, pGroupFor3)", [&]() -> ProError {
    const mzComPathC definition(udfPath);
    const mzComStringC udfName = udfNameOf(definition);
    // Set back when the call returns, on every path.
    const WorkingDirectorySwitchC folder(pathToString(definition.getPath()));
    ProUdfdata udfData = nullptr;
    (void)tkLoggedCall("error = ProUdfdataAlloc(&udfData)", [&] { return ProUdfdataAlloc(&udfData); });
    ProName proUdfName{}, proUdfInstName{};
    StringToProName(udfName, proUdfName);
    StringToProName(udfInstName, proUdfInstName);
    // A definition the session cannot find gives a UDF without variables.
    (void)tkLoggedCall("error = ProUdfdataNameSet(udfData, proUdfName, proUdfInstName)",
                       [&] { return ProUdfdataNameSet(udfData, proUdfName, proUdfInstName); });
    const pShellHeaderC header = pShellHeaderC::create(true);
    const pShellDocCheckinC doc = header.getDocument();
    header.getGlobalHeader().setDestPrjDir(mzComStringC());
    (void)doc.getChildView<pShellDocUsedFilesC>().addStrItem(udfPath);
    (void)doc.getChildView<pShellDocWantFilesC>().addStrItem(definition.getName());
    doc.setCadSystem(mzComStringC("WILDFIREUDF"));
    doc.setCadIdent(udfName + mzComStringC(".gph"));
    doc.setDefaultNn(udfName);
    doc.setDefaultNb("$IDNR.");
    const pShellVariableSetC varSet = doc.getVariableSet();
    const pShellCurVarSetC valueSet = doc.getCurVarSet();
    const pShellVarDescC idnr = varSet.addVar();
    idnr.setVarName("IDNR");
    idnr.setVarType("T");
    appendVarValue(valueSet, mzComStringC("IDNR"), udfInstName.isEmpty() ? udfName : udfInstName, false);
    int mapped = 0;
#if QUIL_WILDFIRE_VERSION == 3
    if (pGroupFor3)
      mapped = tkLoggedCall("error = PerformReverseUdfDimensionMapping3(*pGroupFor3, varSet, valueSet)", [&] {
        return PerformReverseUdfDimensionMapping3(*pGroupFor3, varSet, valueSet);
      });
    else
#else
    (void)pGroupFor3;
#endif
      mapped = tkLoggedCall("error = PerformReverseUdfDimensionMapping(udfData, varSet, valueSet)",
                            [&] { return PerformReverseUdfDimensionMapping(udfData, varSet, valueSet); });
    // The data is this call's; its variable dimensions go with it.
    if (udfData) tkUnkeptCall("ProUdfdataFree(udfData)", [&] { return ProUdfdataFree(udfData); });
    if (mapped != 0) return PRO_TK_GENERAL_ERROR;
    return header.saveToFile(fileName, 1, 1) == 1 ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
  });
}

}  // namespace ProENativeCheckin
