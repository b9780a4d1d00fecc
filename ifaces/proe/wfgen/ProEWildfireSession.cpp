// Finding a Pro/ENGINEER session for the job and letting go of it: the online add-in, the
// toolkit's asynchronous connect and start, and the paths of the program and the toolkit's
// message program (the job's program folder, else the registered installation).
#include <cstring>
#include <string>

#include "ProEWildfireGenerator.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "proe/tkasync.h"
#include "proe/tkproe.h"
#include "proeWfgenText.h"
#include "win32/processenv.h"

namespace {

// The start command's buffer and the longest installation folder asked of the registry.
constexpr int32_t startCommandBytes = 260;
constexpr int32_t installDirectoryChars = 1024;

bool fileExists(const mzComStringC& path) { return !path.isEmpty() && mzComPathC(path).isFile(); }

// A folder written in double quotes is used without them (the first and the last character go).
mzComStringC unquoted(const mzComStringC& folder) {
  return folder.endsWith('"') && folder.length() >= 2 ? folder.mid(1, folder.length() - 2)
         : folder.endsWith('"')                       ? mzComStringC("")
                                                      : folder;
}

}  // namespace

int32_t ProEWildfireGenerator::GetProEDirectory(int32_t version, wchar_t* outDirectory, int32_t maxLength) {
  return tkTraceResult("GetProEDirectory(version, outDirectory, maxLen)",
                       [&] { return GetProEInstallDirectory(version, outDirectory, maxLength); });
}

// The candidate of the job's folder when that file exists, else the registered installation's
// folder followed by the tail when that exists, else the empty text. Without a registered
// installation there is no second candidate: the drive's root is never looked at.
mzComStringC ProEWildfireGenerator::existingProgram(const mzComStringC& candidate,
                                                    const char* installedTail) {
  if (fileExists(candidate)) return candidate;
  wchar_t installed[installDirectoryChars + 1] = {};
  if (GetProEDirectory(wildfireVersion, installed, installDirectoryChars + 1) != 1) return mzComStringC("");
  const mzComStringC fallback = mzComStringC(installed) + mzComStringC(installedTail);
  return fileExists(fallback) ? fallback : mzComStringC("");
}

mzComStringC ProEWildfireGenerator::GetProCommMsgPath(mzComStringC folder) {
  folder = unquoted(folder);
  // An empty folder gives no candidate of its own (it would name the drive's root).
  const mzComStringC candidate =
      folder.isEmpty() ? folder : folder + mzComStringC("\\..\\x86e_win64\\obj\\pro_comm_msg.exe");
  return existingProgram(candidate, "\\x86e_win64\\obj\\pro_comm_msg.exe");
}

mzComStringC ProEWildfireGenerator::GetProEExePath(mzComStringC folder) {
  folder = unquoted(folder);
  const mzComStringC candidate =
      folder.isEmpty() ? folder
                       : fromPString(PPathName(toPString(folder + mzComStringC("\\proe.exe"))).standard());
  return existingProgram(candidate, "\\bin\\proe.exe");
}

bool ProEWildfireGenerator::sessionPrograms(mzComStringC& program, mzComStringC& messages) {
  const mzComStringC folder = Resolve(fromPString(proEPath_.standard()));
  messages = GetProCommMsgPath(folder);
  program = GetProEExePath(folder);
  mzLogMessage(mzComStringC("Path To Pro/E: ") + program);
  mzLogMessage(mzComStringC("Path To ProCommMsg: ") + messages);
  if (!fileExists(program) || !fileExists(messages)) return false;
  return _putenv((mzComStringC("PRO_COMM_MSG_EXE=") + messages).toLocal8Bit().c_str()) == 0;
}

int32_t ProEWildfireGenerator::VerifyOnlinePluginRunning() {
  return tkTraceResult("VerifyOnlinePluginRunning()", [&]() -> int32_t {
    const std::string name = "zkttools.ProEWildfire" + std::to_string(wildfireVersion);
    mzComPtrC found;
    if (mzComGetActiveObjectByName(name.c_str(), mzIDispatch::iid(), 2, found) == 0)
      onlinePlugin_ = mzComPtrT<mzIDispatch>(found);
    int32_t answer = 0;
    if (onlinePlugin_.isValid() && callDispatchMethod(onlinePlugin_, "Verify", answer) == 0 && answer == 1)
      return 1;
    onlinePlugin_ = mzComPtrT<mzIDispatch>();
    return 0;
  });
}

int32_t ProEWildfireGenerator::ConnectToProE() {
  return tkTraceResult("ConnectToProE()", [&]() -> int32_t {
    mzComStringC program, messages;
    if (!sessionPrograms(program, messages)) return 0;
    ProBoolean choice = PRO_B_FALSE;
    const ProError status =
        tkLoggedCall("ProEngineerConnect(0, 0, 0, 0, PRO_B_TRUE, 120, &choice, &instanceHandle)", [&] {
          return ProEngineerConnect(nullptr, nullptr, nullptr, nullptr, PRO_B_TRUE, 120, &choice,
                                    &instanceHandle_);
        });
    if (status != PRO_TK_NO_ERROR) return 0;
    connected_ = true;
    return 1;
  });
}

int32_t ProEWildfireGenerator::LaunchProE() {
  return tkTraceResult("LaunchProE()", [&]() -> int32_t {
    mzComStringC program, messages;
    if (!sessionPrograms(program, messages)) return 0;
    const std::string path = program.toLocal8Bit();
    if (path.size() >= static_cast<size_t>(startCommandBytes)) {
      mzLogMessage(mzComStringC("Path To Pro/E too long: ") + program);
      return 0;
    }
    char command[startCommandBytes] = {};
    std::memcpy(command, path.c_str(), path.size() + 1);
    const ProError status = tkLoggedCall("ProEngineerConnectionStart(command, 0, &instanceHandle)", [&] {
      return ProEngineerConnectionStart(command, nullptr, &instanceHandle_);
    });
    if (status != PRO_TK_NO_ERROR) return 0;
    connected_ = true;
    return 1;
  });
}

int32_t ProEWildfireGenerator::KillProE() {
  return tkTraceResult("KillProE()", [&]() -> int32_t {
    (void)tkLoggedCall("ProEngineerEnd()", [] { return ProEngineerEnd(); });
    return 1;
  });
}

int32_t ProEWildfireGenerator::DisconnectFromProE() {
  return tkTraceResult("DisconnectFromProE()", [&]() -> int32_t {
    (void)tkLoggedCall("ProEngineerDisconnect(&instanceHandle, 1000)",
                       [&] { return ProEngineerDisconnect(&instanceHandle_, 1000); });
    return 1;
  });
}
