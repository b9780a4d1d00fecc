// Making a Pro/ENGINEER session available to a program that runs the toolkit in asynchronous mode,
// without any configuration: whether the program is connected, connecting to a running session or
// starting one from the registered installation, and finding the toolkit's message program among
// the running processes when the environment does not name it.
//
// The installation is the registry's (HKEY_LOCAL_MACHINE "Software\PTC\Pro/ENGINEER\Wildfire
// <version>.0", the greatest build subkey, its value "InstallDir"); the environment variable
// "PRO_COMM_MSG_EXE" names the message program "pro_comm_msg.exe". Toolkit calls are logged calls
// (tkproe.h). Everything here runs on the caller's thread.
#pragma once

#include <cstdint>
#include <string>

#include "QuilCore/loader/mzComString.h"
#include "cad/proe/proetoolkit.h"

// The session a program attached to: the choice the connect call gives back, then the handle.
struct tkSessionRecordS {
  ProBoolean choice = PRO_B_FALSE;
  ProProcessHandle handle = nullptr;
};

// The longest installation folder, program path and start command the module takes, in
// characters (the folder) and bytes (the command) without the terminator: a longer one is
// refused, so no buffer is ever filled without its terminator.
inline constexpr int32_t tkMaxInstallDirectory = 259;
inline constexpr int32_t tkStartCommandBytes = 260;

// Empties the message; 1 when connected already, else ConnectOrStartSession's answer.
int32_t EnsureSession(tkSessionRecordS& session, mzComStringC& message);

// 1 when ProEngineerStatusGet answers 0.
int32_t IsSessionConnected();

// Connects to a running session (time-out 1000) or, when none answers, starts the registered
// installation's program: 1 when either succeeded. An installation folder or a program path too
// long for the module's buffers is refused (0, logged) before any toolkit call; without a
// registered installation no program is started.
int32_t ConnectOrStartSession(tkSessionRecordS& session);

// ProEngineerDisconnect of the handle with the time-out 1000; the session goes on running.
void DisconnectSession(tkSessionRecordS& session);

// 1 when "PRO_COMM_MSG_EXE" is set afterwards: already set (nothing is examined), or set to the
// executable of a running process whose file name is "pro_comm_msg.exe" (in any case) and which
// exists.
int32_t LocateProCommMsg();

// The first drive letter (A to Z) whose device name occurs in the path (case-sensitive): the path
// becomes the letter, ":" and the rest after the device name; the letter, or 0 with the path
// unchanged.
char ConvertDevicePathToDrive(std::string& path);

// The installation folder of the Wildfire version from the registry: 1 with at most maxLength - 1
// characters and a terminator written to outDirectory; 0 with it unchanged when a key or the value
// is missing, or when the value has more than tkMaxInstallDirectory characters (logged).
int32_t GetProEInstallDirectory(int32_t version, wchar_t* outDirectory, int32_t maxLength);

// The folder followed by "\bin\proe.exe" or "\x86e_win64\obj\xtop.exe" into out, which holds
// maxLength characters with the terminator: the copy and the append never go past it. Always 1.
int32_t MakeProEExePath(const wchar_t* folder, wchar_t* out, int32_t maxLength);
int32_t MakeXtopExePath(const wchar_t* folder, wchar_t* out, int32_t maxLength);
