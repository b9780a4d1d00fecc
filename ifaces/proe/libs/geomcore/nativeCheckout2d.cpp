// The native check-out of 2D objects into the open session: a drawing symbol inserted into the
// current drawing by a macro, a drawing table placed at a picked position, a sketcher section
// opened, or inserted by a macro while one is edited.
#include <cstdint>
#include <filesystem>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "cad/proe/proetoolkitDrawingTables.h"
#include "cad/proe/proetoolkitUser.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/nativeCheckout.h"
#include "proe/tkMessages.h"

namespace ProENativeCheckout {

namespace {

// The object's file: CADIDENT, or the current variable set's PRONATPATH (resolved) when it has one.
mzComStringC objectFile(const pShellHeaderC& header) {
  const pShellDocCheckoutC document(header.getDocument().getThis(), false);
  const pShellCurVarSetC set = document.getCurVarSet();
  for (int32_t v = 0; v < set.countItems(); ++v) {
    const pShellVarValueC var = set.getItem(v);
    if (var.getVarName() == mzComStringC("PRONATPATH")) return Resolve(var.getVarValue());
  }
  return document.getCadIdent();
}

// Whether the file spliced into a macro is an existing regular file (a relative one in the
// session's working directory, where the macro finds it); logged when it is not.
bool macroFileExists(const mzComStringC& file) {
  mzComPathC path(file);
  ProPath current{};
  if (!std::filesystem::path(file.toStdString()).is_absolute() &&
      tkLoggedCall("error = ProDirectoryCurrentGet(current)",
                   [&] { return ProDirectoryCurrentGet(current); }) == PRO_TK_NO_ERROR)
    path = mzComPathC(mzComStringC::fromUtf16(current)).append(file);
  if (path.isFile()) return true;
  mzLogMessage(mzComStringC("no such file, no macro is loaded: ") + file);
  return false;
}

// The current model when it is a drawing; else the user is told and null is answered.
ProMdl currentDrawing() {
  ProMdl current = nullptr;
  ProMdlType type = PRO_MDL_UNUSED;
  if (tkCheckedCall("ProMdlCurrentGet(&current)", [&] { return ProMdlCurrentGet(&current); }) !=
          PRO_TK_NO_ERROR ||
      tkCheckedCall("ProMdlTypeGet(current, &type)", [&] { return ProMdlTypeGet(current, &type); }) !=
          PRO_TK_NO_ERROR ||
      type != PRO_MDL_DRAWING) {
    ShowErrorMessage(mzComStringC("keine Zeichnung aktiv"));
    return nullptr;
  }
  return current;
}

// The macro file a global option of section "Interface" names, resolved.
mzComStringC macroOption(checkoutJobC& io, const char* key) {
  return Resolve(io.globalOption(mzComStringC("Interface"), mzComStringC(key)));
}

}  // namespace

int CheckoutSymbol(checkoutJobC& io, const pShellHeaderC& header) {
  return tkTraceResult("CheckoutSymbol(obj, header)", [&]() -> int {
    const mzComStringC file = objectFile(header);
    if (!currentDrawing()) return -1;
    if (!macroFileExists(file)) return -1;
    return loadMacroSubString(macroOption(io, "InsertSymMacro"), file, false);
  });
}

int CheckoutDrawingTable(checkoutJobC& io, const pShellHeaderC& header) {
  (void)io;
  return tkTraceResult("CheckoutDrawingTable(obj, header)", [&]() -> int {
    const mzComStringC file = objectFile(header);
    const ProMdl current = currentDrawing();
    if (!current) return -1;
    ShowInfoMessage(mzComStringC("Einf\xfcgepunkt w\xe4hlen:"));
    ProMouseButton button = 0;
    ProPoint3d pos{};
    if (tkCheckedCall("ProMousePickGet(8191, &button, pos)",
                      [&] { return ProMousePickGet(8191, &button, pos); }) != PRO_TK_NO_ERROR)
      return -1;
    ProPath symName{}, def_path{};
    ProName w_name{}, w_type{};
    int version = 0;
    StringToProPath(file, symName);
    (void)tkLoggedCall("ProFilenameParse(symName, def_path, w_name, w_type, &version)",
                       [&] { return ProFilenameParse(symName, def_path, w_name, w_type, &version); });
    ProError placed = PRO_TK_NO_ERROR;
    {
      // The table file's folder until the table is placed.
      const WorkingDirectorySwitchC folder(static_cast<const char16_t*>(def_path));
      StringToProPath(mzComStringC("./"), def_path);
      version = 0;
      ProDwgtable table{};
      placed = tkCheckedCall(
          "ProDwgtableRetrieve((ProDrawing)current,w_name,def_path,version,pos,0,0,&table)", [&] {
            return ProDwgtableRetrieve(static_cast<ProDrawing>(current), w_name, def_path, version, pos,
                                       nullptr, nullptr, &table);
          });
    }
    // A table that was not placed is a failed check-out.
    return placed;
  });
}

int CheckoutSection(checkoutJobC& io, const pShellHeaderC& header) {
  return tkTraceResult("CheckoutSection(obj, header)", [&]() -> int {
    ProMdl current = nullptr;
    ProMdlType currentType = PRO_MDL_UNUSED;
    if (tkLoggedCall("ProMdlCurrentGet(&current)", [&] { return ProMdlCurrentGet(&current); }) !=
        PRO_TK_NO_ERROR)
      current = nullptr;
    if (current)
      (void)tkLoggedCall("ProMdlTypeGet(current,&currentType)",
                         [&] { return ProMdlTypeGet(current, &currentType); });
    const mzComStringC file = objectFile(header);
    // Only a section file the session opens (a model file, versioned or not) reaches the macro.
    ProMdl section = nullptr;
    if (tkCheckedCall("OpenDocumentFromFile(file, (ProMdlType)-1, &section)", [&] {
          return OpenDocumentFromFile(file, static_cast<ProMdlType>(-1), &section);
        }) != PRO_TK_NO_ERROR) {
      mzLogMessage(mzComStringC("the section cannot be opened, no macro is loaded: ") + file);
      return -1;
    }
    ProMode mode = 0;
    (void)tkLoggedCall("ProModeCurrentGet(&mode)", [&] { return ProModeCurrentGet(&mode); });
    if (mode == 0) currentType = PRO_MDL_2DSECTION;
    if (!current || currentType != PRO_MDL_2DSECTION) {
      (void)DisplayModel(section, false, false);
      return 0;
    }
    return loadMacroSubString(macroOption(io, "InsertSecMacro"), file, false);
  });
}

}  // namespace ProENativeCheckout
