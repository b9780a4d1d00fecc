// The system's processes as the process status functions see them (/proc: ids and executable
// paths), DOS device names from a table tests set, and the run-time library's _putenv.
#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "win32/fileapi.h"
#include "win32/handles.h"
#include "win32/processenv.h"
#include "win32/psapi.h"

namespace {

// The mutex guards devices: the query, the setter and the clearing each hold it while they touch
// the map. A letter without an entry is a drive with no device.
struct DosDeviceTable {
  std::mutex mutex;
  std::map<char, std::string> devices;  // upper-case drive letter to device name
};

// A function-local static is built on the first call, even when several threads race for it, so a
// caller running during static initialisation finds a ready table too.
DosDeviceTable& dosDevices() {
  static DosDeviceTable table;
  return table;
}

// The executable path of the process behind the handle, or empty.
std::string executableOf(HANDLE handle) {
  pid_t pid = 0;
  // The pseudo handle is compared first and stands for the caller's own pid; other handles go
  // through the cast below.
  if (handle == win32::pseudoProcess) {
    pid = ::getpid();
  } else {
    // The cast gives null for a handle to another kind of object, which becomes an empty path and
    // so the callers' ERROR_INVALID_HANDLE.
    const auto* process = dynamic_cast<win32::ProcessObject*>(win32::fromHandle(handle));
    if (!process) return {};
    pid = process->pid;
  }
  char buffer[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  // readlink writes no terminator, so the string is built from the count. A failure, such as a
  // process that has ended, gives -1 and an empty path.
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Copies the text with its terminator; its length, or 0 (ERROR_INSUFFICIENT_BUFFER) when it does
// not fit the size.
DWORD copyOut(const std::string& text, LPSTR buffer, DWORD size) {
  // The terminator counts: a text of 5 characters needs a size of 6.
  if (!buffer || text.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace

BOOL EnumProcesses(DWORD* processIds, DWORD bytes, DWORD* bytesReturned) {
  if (!processIds || !bytesReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DIR* proc = ::opendir("/proc");
  if (!proc) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // Only whole ids are stored: 10 bytes make room for 2.
  const DWORD room = bytes / sizeof(DWORD);
  DWORD count = 0;
  while (const dirent* entry = ::readdir(proc)) {
    // A full array ends the scan and still answers TRUE, so a caller whose array came back full
    // has to ask again with a larger one to be sure it has every id.
    if (count >= room) break;
    char* end = nullptr;
    const unsigned long id = std::strtoul(entry->d_name, &end, 10);
    // /proc also holds names such as "self". The first character is checked because strtoul would
    // accept a sign or a space, *end because it would accept "12ab" as 12, and the upper limit
    // because the id must fit a DWORD.
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])) || *end || id == 0 || id > UINT32_MAX)
      continue;
    processIds[count++] = static_cast<DWORD>(id);
  }
  ::closedir(proc);
  *bytesReturned = count * static_cast<DWORD>(sizeof(DWORD));
  return TRUE;
}

DWORD GetProcessImageFileNameA(HANDLE process, LPSTR imageFileName, DWORD size) {
  const std::string path = executableOf(process);
  if (path.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return copyOut(path, imageFileName, size);
}

DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR fileName, DWORD size) {
  if (module) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  const std::string path = executableOf(process);
  if (path.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return copyOut(path, fileName, size);
}

DWORD QueryDosDeviceA(LPCSTR deviceName, LPSTR targetPath, DWORD maxChars) {
  if (!deviceName || !targetPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // "X:" names the drive X.
  const bool drive =
      std::isalpha(static_cast<unsigned char>(deviceName[0])) && deviceName[1] == ':' && !deviceName[2];
  // The name is copied out under the lock, so the size check and the copying below need no lock.
  std::string device;
  if (drive) {
    DosDeviceTable& table = dosDevices();
    std::lock_guard<std::mutex> guard(table.mutex);
    const auto found =
        table.devices.find(static_cast<char>(std::toupper(static_cast<unsigned char>(deviceName[0]))));
    if (found != table.devices.end()) device = found->second;
  }
  if (device.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // The list of names ends with a second terminator.
  if (device.size() + 2 > maxChars) {
    // A name of 3 characters needs 5: the text and two terminators.
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(targetPath, device.c_str(), device.size() + 1);
  targetPath[device.size() + 1] = 0;
  // Unlike copyOut, the count returned includes both terminators.
  return static_cast<DWORD>(device.size() + 2);
}

int _putenv(const char* assignment) {
  const char* equals = assignment ? std::strchr(assignment, '=') : nullptr;
  if (!equals || equals == assignment) return -1;
  // The name ends at the first '=', so "A=b=c" sets A to "b=c".
  const std::string name(assignment, static_cast<size_t>(equals - assignment));
  // An empty value removes the variable.
  const int status = equals[1] ? ::setenv(name.c_str(), equals + 1, 1) : ::unsetenv(name.c_str());
  return status == 0 ? 0 : -1;
}

namespace win32 {

void setDosDevice(char driveLetter, const std::string& deviceName) {
  DosDeviceTable& table = dosDevices();
  std::lock_guard<std::mutex> guard(table.mutex);
  // The same folding as in QueryDosDeviceA, so a device set for 'c' is found as "C:" and "c:".
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(driveLetter)));
  if (deviceName.empty())
    table.devices.erase(letter);
  else
    table.devices[letter] = deviceName;
}

void clearDosDevices() {
  DosDeviceTable& table = dosDevices();
  std::lock_guard<std::mutex> guard(table.mutex);
  table.devices.clear();
}

}  // namespace win32
