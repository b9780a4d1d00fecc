// The generator's job driver: it holds the settings of the one job of a generator run, finds a
// Pro/ENGINEER session for it (the Pro/ENGINEER-side online add-in, a running session reached
// through the toolkit's asynchronous mode, or a new one) and lets go of it afterwards.
//
// Every operation writes the trace entries of its signature text while tracing is on; toolkit
// calls are logged calls (proe/tkproe.h). Paths are kept as path objects and read back as text.
// An object is used by one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "cad/proe/proetoolkit.h"
#include "quilcore/PPathName.h"

class ProEWildfireGenerator {
 public:
  ProEWildfireGenerator();
  virtual ~ProEWildfireGenerator();
  ProEWildfireGenerator(const ProEWildfireGenerator&) = delete;
  ProEWildfireGenerator& operator=(const ProEWildfireGenerator&) = delete;

  void SetProEPath(const mzComStringC& value);
  void SetTargetPath(const mzComStringC& value);
  void SetSourceFile(const mzComStringC& value);
  void SetCommand(const mzComStringC& value);
  void SetBatched(bool value);
  mzComStringC GetProEPath();
  mzComStringC GetTargetPath();
  mzComStringC GetSourceFile();
  mzComStringC GetCommand();
  bool GetBatched();

  // 1 when the running object "zkttools.ProEWildfire<version>" answers its "Verify" with 1 (the
  // pointer is kept), else 0 with the pointer released.
  int32_t VerifyOnlinePluginRunning();
  // 1 when connected to a running session (time-out 120): the message program named in
  // "PRO_COMM_MSG_EXE", the instance handle and the connected flag set. 0 without a toolkit call
  // when the program or the message program is not found.
  int32_t ConnectToProE();
  // 1 when a session was started from the program (as ConnectToProE otherwise); a program path
  // that does not fit the start command's 260 bytes is refused (0, logged) before any toolkit call.
  int32_t LaunchProE();
  // Ends the connected session's program; always 1, the connected flag stays.
  int32_t KillProE();
  // Disconnects from the session, which goes on running; always 1.
  int32_t DisconnectFromProE();
  // The registered installation folder of the Wildfire version into outDirectory (maxLength
  // characters with the terminator): 1 when found, else 0 with it unchanged.
  int32_t GetProEDirectory(int32_t version, wchar_t* outDirectory, int32_t maxLength);
  // The message program's path for the program folder (the folder's "..\x86e_win64\obj", else the
  // registered installation's), or empty when neither exists. A folder ending in a double quote
  // loses its first and last character.
  mzComStringC GetProCommMsgPath(mzComStringC folder);
  // The same for the program "proe.exe" (the folder's, else the installation's "bin").
  mzComStringC GetProEExePath(mzComStringC folder);

  // Runs the job: a session made ready (the online add-in, a running session, a new one), the
  // command run, the per-user job counter counted and the session kept, disconnected or ended
  // by the batch rules. 1 success, 0 failure, or the online add-in's answer (jobs.cpp).
  int32_t Execute(int32_t restartLimit);
  // Describes the native model file for the catalog ("%temp%/meta.psx"): 1, 0, or the add-in's
  // answer. A model that was not in session before is erased afterwards.
  int32_t ProcessNative(mzComStringC file);
  // Writes the model's description: 0, or -1 when the check-in fails.
  int32_t ProcessNativeInternal(ProMdl model);
  // Describes the user-defined feature file: 1 or 0.
  int32_t ProcessUdf(mzComStringC file);
  // Builds the native models of the neutral 3D file, each saved into its "PoolPath" (the target
  // folder when one is given): 1, 0, or the add-in's answer.
  int32_t ProcessMeta3DV2(mzComStringC targetPath, mzComStringC sourceFile);

  // The session attached to (for the job operations and the tests).
  ProProcessHandle instanceHandle() const { return instanceHandle_; }
  bool connected() const { return connected_; }
  const mzComPtrT<mzIDispatch>& onlinePlugin() const { return onlinePlugin_; }

 private:
  // The paths of the program and the message program for ConnectToProE and LaunchProE, logged;
  // false when either is missing.
  bool sessionPrograms(mzComStringC& program, mzComStringC& messages);
  mzComStringC existingProgram(const mzComStringC& candidate, const char* installedTail);
  // The online add-in's "ConvertFile" with the command text, the source file, the target folder
  // and the batch flag: its integer answer, 0 when the call fails or the answer is no integer.
  int32_t forwardToOnlinePlugin(const char* command);

  mzComPtrT<mzIDispatch> onlinePlugin_;
  mzComStringC command_;
  PPathName proEPath_;
  PPathName targetPath_;
  PPathName sourceFile_;
  ProProcessHandle instanceHandle_ = nullptr;
  bool connected_ = false;
  bool batched_ = false;
};
