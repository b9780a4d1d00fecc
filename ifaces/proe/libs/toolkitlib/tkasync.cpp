// The asynchronous session support: the registry search, the message program lookup and the
// connect or start of a session.
#include "proe/tkasync.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "proe/tkproe.h"
#include "win32/fileapi.h"
#include "win32/libloader.h"
#include "win32/processenv.h"
#include "win32/psapi.h"
#include "win32/winreg.h"

namespace {

// Build subkey names and the "InstallDir" value as the registry search reads them.
constexpr DWORD subkeyNameChars = 64;
// Room for 520 UTF-16 units with the terminator; a longer value makes the query fail, and the
// search then returns 0.
constexpr DWORD installDirBytes = 1040;
constexpr DWORD deviceNameChars = 512;
// Processes beyond this count are not looked at, as EnumProcesses fills only the array it is
// given.
constexpr DWORD processIdCount = 1024;
constexpr DWORD processNameChars = 260;

// Takes the path in the local 8-bit code page, as the environment and the "A" functions deliver
// it.
bool isRegularFile(const std::string& path) {
  return !path.empty() && mzComPathC(mzComStringC::fromLocal8Bit(path.c_str())).isFile();
}

// The file name of a path written with "/" or "\".
std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The whole file name has to match, in any letter case, and the file must exist:
// "my_pro_comm_msg.exe" is refused. The cast to unsigned char is needed because tolower is
// undefined for negative values.
bool isMessageProgram(const std::string& path) {
  std::string name = fileNameOf(path);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "pro_comm_msg.exe" && isRegularFile(path);
}

// Copies at most maxLength - 1 characters of text after the first `used` of out, terminated.
void boundedAppend(wchar_t* out, int32_t maxLength, const wchar_t* text) {
  if (!out || maxLength <= 0) return;
  size_t used = 0;
  while (used < static_cast<size_t>(maxLength) && out[used]) ++used;
  // No terminator within the buffer: the last character is given up for one and nothing is
  // appended.
  if (used >= static_cast<size_t>(maxLength)) {
    out[maxLength - 1] = 0;
    return;
  }
  // One place is kept for the terminator: with maxLength 8, "abc" followed by "defgh" gives
  // "abcdefg". A null text adds nothing.
  for (; text && *text && used + 1 < static_cast<size_t>(maxLength); ++text) out[used++] = *text;
  out[used] = 0;
}

// Returns 1 in every case, even for a cut path or no buffer, so a caller must provide enough room
// itself.
int32_t makePath(const wchar_t* folder, const wchar_t* tail, wchar_t* out, int32_t maxLength) {
  if (!out || maxLength <= 0) return 1;
  out[0] = 0;
  boundedAppend(out, maxLength, folder);
  boundedAppend(out, maxLength, tail);
  return 1;
}

// Owns one registry key and closes it on leaving the scope. A null parent fails at once, and the
// 64-bit registry view is read even from a 32-bit process. open does not close a key already held,
// so use one object per key.
struct openKeyC {
  HKEY key = nullptr;
  ~openKeyC() {
    if (key) RegCloseKey(key);
  }
  bool open(HKEY parent, const wchar_t* name) {
    return parent && RegOpenKeyExW(parent, name, 0, KEY_READ | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS;
  }
};

}  // namespace

// Walks down the registry one key at a time, version 5 leading to "Wildfire 5.0", and returns 0 as
// soon as a level is missing. outDirectory is written only on success.
int32_t GetProEInstallDirectory(int32_t version, wchar_t* outDirectory, int32_t maxLength) {
  openKeyC software, ptc, product, release, build;
  const std::wstring releaseName = L"Wildfire " + std::to_wstring(version) + L".0";
  if (!software.open(HKEY_LOCAL_MACHINE, L"Software") || !ptc.open(software.key, L"PTC") ||
      !product.open(ptc.key, L"Pro/ENGINEER") || !release.open(product.key, releaseName.c_str()))
    return 0;
  // The greatest build name, compared as unsigned 16-bit code units; equal names keep the first.
  std::u16string greatest;
  std::wstring greatestName;
  for (DWORD index = 0;; ++index) {
    wchar_t name[subkeyNameChars] = {};
    // Set anew on each pass, because the call replaces the buffer size with the length of the name
    // it found.
    DWORD chars = subkeyNameChars;
    if (RegEnumKeyExW(release.key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    const std::u16string units = mzComStringC(name, static_cast<int32_t>(chars)).toUtf16();
    // The order is that of text, not of numbers: "M090" beats "M080", but "M20" beats "M100".
    if (units > greatest) {
      greatest = units;
      greatestName.assign(name, chars);
    }
  }
  if (!build.open(release.key, greatestName.c_str())) return 0;
  BYTE data[installDirBytes] = {};
  DWORD bytes = sizeof data;
  DWORD type = REG_NONE;
  if (RegQueryValueExW(build.key, L"InstallDir", nullptr, &type, data, &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return 0;
  // The value is UTF-16 with its terminator.
  std::u16string value(reinterpret_cast<const char16_t*>(data), bytes / 2);
  while (!value.empty() && value.back() == 0) value.pop_back();
  const std::wstring folder =
      mzComStringC::fromUtf16(value.c_str(), static_cast<int32_t>(value.size())).toStdWString();
  // Refused rather than cut, since a shortened folder would name another place.
  // ConnectOrStartSession sizes its buffers by this limit.
  if (static_cast<int32_t>(folder.size()) > tkMaxInstallDirectory) {
    mzLogMessage(mzComStringC("InstallDir too long: ") + mzComStringC(folder.c_str()));
    return 0;
  }
  if (!outDirectory || maxLength <= 0) return 0;
  outDirectory[0] = 0;
  boundedAppend(outDirectory, maxLength, folder.c_str());
  return 1;
}

int32_t MakeProEExePath(const wchar_t* folder, wchar_t* out, int32_t maxLength) {
  return makePath(folder, L"\\bin\\proe.exe", out, maxLength);
}

int32_t MakeXtopExePath(const wchar_t* folder, wchar_t* out, int32_t maxLength) {
  return makePath(folder, L"\\x86e_win64\\obj\\xtop.exe", out, maxLength);
}

// Replaces the device name in front of a path by its drive letter: if C: stands for
// \Device\HarddiskVolume2, then \Device\HarddiskVolume2\ptc\a.exe becomes C:\ptc\a.exe. Returns
// the letter, or 0 with the path unchanged when no drive matches.
char ConvertDevicePathToDrive(std::string& path) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const char drive[3] = {letter, ':', 0};
    char device[deviceNameChars] = {};
    if (!QueryDosDeviceA(drive, device, deviceNameChars - 1) || !device[0]) continue;
    const size_t at = path.find(device);
    if (at == std::string::npos) continue;
    path = std::string(1, letter) + ":" + path.substr(at + std::strlen(device));
    return letter;
  }
  return 0;
}

// Makes sure PRO_COMM_MSG_EXE is set for this process. A value already there is kept unexamined;
// otherwise the running processes are searched and the first match supplies the path. Returns 0
// when none is found.
int32_t LocateProCommMsg() {
  if (const char* set = std::getenv("PRO_COMM_MSG_EXE"); set && *set) {
    mzLogMessage(mzComStringC("PRO_COMM_MSG_EXE=") + mzComStringC::fromLocal8Bit(set));
    return 1;
  }
  HMODULE psapi = LoadLibraryA("psapi.dll");
  if (!psapi) return 0;
  mzLogMessage("lookup pro_comm_msg.exe");
  const auto enumProcesses = reinterpret_cast<ENUMPROCESSESPROC>(GetProcAddress(psapi, "EnumProcesses"));
  const auto imageFileName =
      reinterpret_cast<GETPROCESSIMAGEFILENAMEAPROC>(GetProcAddress(psapi, "GetProcessImageFileNameA"));
  const auto moduleFileName =
      reinterpret_cast<GETMODULEFILENAMEEXAPROC>(GetProcAddress(psapi, "GetModuleFileNameExA"));
  int32_t found = 0;
  DWORD ids[processIdCount] = {};
  DWORD bytes = 0;
  // GetProcessImageFileNameA may be missing, as the module name can stand in for it; the other two
  // are required.
  if (!moduleFileName || !enumProcesses) {
    mzLogMessage("could not resolve psapi.dll functions");
  } else if (enumProcesses(ids, sizeof ids, &bytes)) {
    // The call reports bytes, not entries: 400 bytes are 100 process ids.
    for (DWORD k = 0; k < bytes / sizeof(DWORD) && !found; ++k) {
      // Processes that may not be opened with these rights are passed over.
      HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[k]);
      if (!process) continue;
      std::string path;
      char name[processNameChars] = {};
      if (imageFileName && imageFileName(process, name, processNameChars)) {
        path = name;
        if (ConvertDevicePathToDrive(path) && isRegularFile(path))
          mzLogMessage("resolved Image");
        else
          path.clear();
      }
      // Second way to the path, used when the image name was unavailable, matched no drive or
      // named no existing file.
      if (path.empty() && moduleFileName(process, nullptr, name, processNameChars)) {
        mzLogMessage("resolved Module");
        path = name;
      }
      mzLogMessage(mzComStringC("Process Path Enum:") + mzComStringC::fromLocal8Bit(path.c_str()));
      CloseHandle(process);
      // Only the message program itself counts: a folder or another program whose name merely
      // holds its name would let the toolkit start anything.
      if (isMessageProgram(path) && _putenv(("PRO_COMM_MSG_EXE=" + path).c_str()) == 0) {
        mzLogMessage(mzComStringC::fromLocal8Bit(path.c_str()));
        found = 1;
      }
    }
  }
  // Comes after the last call through the function pointers; the line below only compares them
  // with null.
  FreeLibrary(psapi);
  if (!found && moduleFileName && enumProcesses) mzLogMessage("startup without msg exe");
  return found;
}

int32_t IsSessionConnected() {
  return tkLoggedCall("ProEngineerStatusGet()", [] { return ProEngineerStatusGet(); }) == PRO_TK_NO_ERROR ? 1
                                                                                                          : 0;
}

// Leaves a connected session alone and does not touch the record then. message is cleared and gets
// no text here; failures go to the log.
int32_t EnsureSession(tkSessionRecordS& session, mzComStringC& message) {
  message = mzComStringC("");
  if (IsSessionConnected() == 1) return 1;
  return ConnectOrStartSession(session);
}

// Joins a running session if there is one and starts the program otherwise, returning 1 with the
// handle in the record. The message program is looked up before either, so that its variable is
// set when the toolkit is called.
int32_t ConnectOrStartSession(tkSessionRecordS& session) {
  wchar_t folder[tkMaxInstallDirectory + 1] = {};
  const bool installed = GetProEInstallDirectory(5, folder, tkMaxInstallDirectory + 1) == 1;
  // The folder and the appended program name; a longer folder was refused above.
  wchar_t program[tkMaxInstallDirectory + 32] = {};
  MakeProEExePath(folder, program, tkMaxInstallDirectory + 32);
  const std::string command = mzComStringC(program).toLocal8Bit();
  // The size must stay below the limit to leave a byte for the terminator. The test comes before
  // the connection attempt, so a path that is too long prevents joining a running session too.
  if (installed && command.size() >= static_cast<size_t>(tkStartCommandBytes)) {
    mzLogMessage(mzComStringC("program path too long: ") + mzComStringC(program));
    return 0;
  }
  (void)LocateProCommMsg();
  const ProError connected =
      tkLoggedCall("error = ProEngineerConnect(0, 0, 0, 0, PRO_B_TRUE, 1000, &choice, &handle)", [&] {
        return ProEngineerConnect(nullptr, nullptr, nullptr, nullptr, PRO_B_TRUE, 1000, &session.choice,
                                  &session.handle);
      });
  if (connected == PRO_TK_NO_ERROR) return 1;
  // Without a registered installation the program would be looked for at the drive's root.
  if (!installed) {
    mzLogMessage("no Pro/ENGINEER installation registered");
    return 0;
  }
  char buffer[tkStartCommandBytes] = {};
  // The added 1 copies the terminator. The copy fits because this point is reached only with an
  // installation, for which the length was tested above.
  std::memcpy(buffer, command.c_str(), command.size() + 1);
  const ProError started = tkCheckedCall("error = ProEngineerConnectionStart(command, 0, &handle)", [&] {
    return ProEngineerConnectionStart(buffer, nullptr, &session.handle);
  });
  return started == PRO_TK_NO_ERROR ? 1 : 0;
}

// Ends the session held by the record, whether it was joined or started; the status is only
// logged.
void DisconnectSession(tkSessionRecordS& session) {
  (void)tkLoggedCall("ProEngineerDisconnect(&handle, 1000)",
                     [&] { return ProEngineerDisconnect(&session.handle, 1000); });
}
