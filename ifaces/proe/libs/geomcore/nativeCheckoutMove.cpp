// Model files moved: a model in session written into a target folder (copied under a new name,
// or backed up under its own) and opened from there, and a model's file copied to a new name
// that keeps its version and opened in place of the old model.
#include <cstdint>
#include <filesystem>
#include <string>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "proe/nativeCheckout.h"
#include "win32/fileapi.h"

namespace ProENativeCheckout {

namespace {

std::wstring wideText(const mzComStringC& text) {
  std::wstring out;
  for (const char16_t c : text.toUtf16()) out += static_cast<wchar_t>(c);
  return out;
}

}  // namespace

int MoveModelfileToTarget(ProMdl model, const mzComStringC& targetPath, const mzComStringC& targetName,
                          ProMdl* pOutHandle) {
  return tkTraceResult("MoveModelfileToTarget(model, targetPath, targetName, pOutHandle)", [&]() -> int {
    // A failing step leaves no handle behind, whatever the toolkit left in it.
    const auto failed = [&](ProError status) {
      *pOutHandle = nullptr;
      return static_cast<int>(status);
    };
    ProName name{};
    if (const ProError status =
            tkCheckedCall("error = ProMdlNameGet(model, name)", [&] { return ProMdlNameGet(model, name); }))
      return failed(status);
    // The target folder until the call returns, on every path.
    const WorkingDirectorySwitchC folder(targetPath);
    ProMdlType type = PRO_MDL_UNUSED;
    if (const ProError status =
            tkCheckedCall("error = ProMdlTypeGet(model, &type)", [&] { return ProMdlTypeGet(model, &type); }))
      return failed(status);
    // The name retrieved from the target folder: the copy's, or, after a backup, the model's own
    // (the file the backup wrote; a name differing in case would miss it on a file system that
    // tells cases apart).
    mzComStringC retrieved = targetName;
    if (mzComStringC::fromUtf16(name).toLowerCase() != targetName.toLowerCase()) {
      ProName newName{};
      StringToProName(targetName, newName);
      if (const ProError status = tkCheckedCall("error = ProMdlCopy(model, newName, pOutHandle)",
                                                [&] { return ProMdlCopy(model, newName, pOutHandle); }))
        return failed(status);
    } else {
      ProMdldata target{};
      StringToProPath(targetPath, target.path);
      if (const ProError status = tkCheckedCall("error = ProMdlBackup(model, &target)",
                                                [&] { return ProMdlBackup(model, &target); }))
        return failed(status);
      retrieved = mzComStringC::fromUtf16(name);
    }
    if (const ProError status =
            tkCheckedCall("error = ProMdlErase(model)", [&] { return ProMdlErase(model); }))
      return failed(status);
    ProPath retrieveName{};
    StringToProPath(retrieved, retrieveName);
    if (const ProError status = tkCheckedCall("error = ProMdlRetrieve(retrieveName, type, pOutHandle)",
                                              [&] { return ProMdlRetrieve(retrieveName, type, pOutHandle); }))
      return failed(status);
    return 0;
  });
}

void RenameModelFile(ProMdl& model, const mzComStringC& newFileName) {
  tkTraceResult("RenameModelFile(model, newFileName)", [&]() -> int {
    ProMdldata data{};
    if (tkCheckedCall("error = ProMdldataGet(model, &data)", [&] { return ProMdldataGet(model, &data); }))
      return -1;
    const mzComStringC version = mzComStringC::number(data.version);
    // The device and its colon only when there is one; the folder ended by a separator.
    mzComStringC source;
    if (data.device[0]) source = mzComStringC::fromUtf16(data.device) + mzComStringC(":");
    mzComStringC folder = mzComStringC::fromUtf16(data.path);
    if (!folder.isEmpty() && !folder.endsWith(mzComStringC("/")) && !folder.endsWith(mzComStringC("\\")))
      folder += mzComStringC("/");
    source += folder + mzComStringC::fromUtf16(data.name) + mzComStringC(".") +
              mzComStringC::fromUtf16(data.type).toLowerCase() + mzComStringC(".") + version;
    // A relative name is the session's: below its working directory.
    mzComStringC target = newFileName + mzComStringC(".") + version;
    ProPath current{};
    if (!std::filesystem::path(target.toStdString()).is_absolute() &&
        tkLoggedCall("error = ProDirectoryCurrentGet(current)",
                     [&] { return ProDirectoryCurrentGet(current); }) == PRO_TK_NO_ERROR)
      target = mzComPathC(mzComStringC::fromUtf16(current)).append(target).native();
    (void)tkLoggedCall("error = ProMdlSave(model)", [&] { return ProMdlSave(model); });
    if (!CopyFileW(wideText(source).c_str(), wideText(target).c_str(), TRUE)) {
      mzLogMessage(mzComStringC("the model file is not copied, the model stays as it is: ") + target);
      return -1;
    }
    tkUnkeptCall("ProMdlDelete(model)", [&] { return ProMdlDelete(model); });
    tkUnkeptCall("ProMdlErase(model)", [&] { return ProMdlErase(model); });
    ProMdl opened = nullptr;
    (void)tkLoggedCall("error = OpenDocumentFromFile(target, (ProMdlType)-1, &model)",
                       [&] { return OpenDocumentFromFile(target, static_cast<ProMdlType>(-1), &opened); });
    model = opened;
    return 0;
  });
}

}  // namespace ProENativeCheckout
