// Subkey enumeration and keys opened below open keys, the process status functions over the
// system's processes, the DOS device table and the run-time library's _putenv.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "win32/fileapi.h"
#include "win32/libloader.h"
#include "win32/processenv.h"
#include "win32/psapi.h"
#include "win32/winreg.h"

namespace {

// Feeds the registry calls of one test from a text file that stands for HKEY_LOCAL_MACHINE. The
// path is fixed, so two instances alive at once would overwrite each other's file and share one
// root.
class MachineRegistry {
 public:
  explicit MachineRegistry(const std::string& bytes)
      : path_(std::string(QUIL_TEST_BIN_DIR) + "/winproc-test.reg") {
    // The stream is a temporary that ends with this statement, so the text is flushed and the file
    // closed before the next line hands over the path.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, path_);
  }
  ~MachineRegistry() { win32::setRegistryFile(HKEY_LOCAL_MACHINE, ""); }

 private:
  std::string path_;
};

// Collects names by counting the index up until a call fails. Every error ends the list, not only
// ERROR_NO_MORE_ITEMS, so a name too long for the buffer cuts it short there.
std::vector<std::wstring> subkeys(HKEY key) {
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[64];
    // Set anew on each pass, because the call replaces the buffer size with the length of the
    // name, which the append below relies on.
    DWORD chars = 64;
    if (RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  return names;
}

TEST(winproc, SubkeysComeInFileOrderAndKeysOpenBelowOpenKeys) {
  // M020 is written twice, the second time in lower case, and must count as one key. M010 has no
  // header of its own and exists only through Deeper. Below Wildfire 5.0 this gives index 0 M020,
  // 1 M010 and 2 the name of 64 letters.
  const MachineRegistry file(
      "[Software\\PTC\\Pro/ENGINEER\\Wildfire 5.0\\M020]\n\"InstallDir\"=\"/b\"\n"
      "[Software\\PTC\\Pro/ENGINEER\\Wildfire 5.0\\M010\\Deeper]\n"
      "[software\\ptc\\pro/engineer\\wildfire 5.0\\m020]\n\"Other\"=\"x\"\n"
      "[Software\\PTC\\Pro/ENGINEER\\Wildfire 5.0]\n\"InstallDir\"=\"/a\"\n"
      "[Software\\PTC\\Pro/ENGINEER\\Wildfire 5.0\\" +
      std::string(64, 'L') + "]\n");
  HKEY software = nullptr, release = nullptr, build = nullptr;
  // The intermediate keys exist, though only keys below them are written.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ | KEY_WOW64_64KEY, &software),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(software, L"PTC\\Pro/ENGINEER\\Wildfire 5.0", 0, KEY_READ, &release),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys(software), std::vector<std::wstring>{L"PTC"});
  // Each subkey once, as first written; a name of 64 characters does not fit 64 with the terminator.
  EXPECT_EQ(subkeys(release), (std::vector<std::wstring>{L"M020", L"M010"}));
  wchar_t name[65];
  // 64 letters and the terminator just fit, so the entry at which subkeys stopped can be read
  // here.
  DWORD chars = 65;
  ASSERT_EQ(RegEnumKeyExW(release, 2, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(name), std::wstring(64, L'L'));
  chars = 65;
  // Deeper lies two levels down and must not be counted, so index 3 is already past the end.
  EXPECT_EQ(RegEnumKeyExW(release, 3, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  ASSERT_EQ(RegOpenKeyExW(release, L"M020", 0, KEY_READ, &build), ERROR_SUCCESS);
  wchar_t value[8];
  DWORD bytes = sizeof value;
  ASSERT_EQ(RegQueryValueExW(build, L"InstallDir", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &bytes),
            ERROR_SUCCESS);
  // The empty name opens the key itself.
  HKEY same = nullptr;
  ASSERT_EQ(RegOpenKeyExW(release, L"", 0, KEY_READ, &same), ERROR_SUCCESS);
  EXPECT_EQ(subkeys(same), subkeys(release));
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExW(release, L"M030", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  // PT is only the beginning of the name PTC; a path has to match whole components.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\PT", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  // release and same name one key but are closed separately. As closing a closed handle fails, two
  // successes show that the empty name gave a handle of its own.
  for (HKEY key : {software, release, build, same}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Handles that are no open key are refused, never followed: a closed key, another predefined
  // key, a foreign pointer.
  int foreign = 0;
  for (HKEY key : {release, reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)),
                   reinterpret_cast<HKEY>(&foreign)}) {
    EXPECT_EQ(RegOpenKeyExW(key, L"M020", 0, KEY_READ, &missing), ERROR_INVALID_HANDLE);
    chars = 65;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(key, L"InstallDir", nullptr, nullptr, nullptr, &bytes), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  }
}

TEST(winproc, ProcessesAreListedWithTheirExecutables) {
  // The functions are looked up by name at run time, so this also covers the module and its export
  // names.
  HMODULE psapi = LoadLibraryA("PSAPI.DLL");
  ASSERT_NE(psapi, nullptr);
  const auto enumerate = reinterpret_cast<ENUMPROCESSESPROC>(GetProcAddress(psapi, "EnumProcesses"));
  const auto image =
      reinterpret_cast<GETPROCESSIMAGEFILENAMEAPROC>(GetProcAddress(psapi, "GetProcessImageFileNameA"));
  const auto module =
      reinterpret_cast<GETMODULEFILENAMEEXAPROC>(GetProcAddress(psapi, "GetModuleFileNameExA"));
  ASSERT_TRUE(enumerate && image && module);
  // EnumProcesses takes no text and so has no wide form; an unknown name has to give null, not a
  // near match.
  EXPECT_EQ(GetProcAddress(psapi, "EnumProcessesW"), nullptr);
  DWORD ids[1024];
  DWORD bytes = 0;
  ASSERT_TRUE(enumerate(ids, sizeof ids, &bytes));
  bool self = false;
  // The call reports bytes, not entries, hence the division.
  for (DWORD k = 0; k < bytes / sizeof(DWORD); ++k) self = self || ids[k] == static_cast<DWORD>(getpid());
  EXPECT_TRUE(self);
  // Room for one id only.
  ASSERT_TRUE(enumerate(ids, sizeof(DWORD) + 3, &bytes));
  // The 7 bytes offered hold one whole id of 4; the 3 left over must be neither filled nor
  // counted.
  EXPECT_EQ(bytes, sizeof(DWORD));

  HANDLE process =
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, static_cast<DWORD>(getpid()));
  ASSERT_NE(process, nullptr);
  char own[4096] = {};
  // readlink adds no terminator. The zeroed array and the byte held back keep own a valid string.
  const ssize_t n = readlink("/proc/self/exe", own, sizeof own - 1);
  ASSERT_GT(n, 0);
  char name[4096];
  EXPECT_EQ(image(process, name, sizeof name), static_cast<DWORD>(n));
  EXPECT_STREQ(name, own);
  // A null module asks for the executable of the process itself, so both functions must agree.
  EXPECT_EQ(module(process, nullptr, name, sizeof name), static_cast<DWORD>(n));
  EXPECT_STREQ(name, own);
  // Too small: nothing written.
  name[0] = 'k';
  // n bytes would hold the path but not its terminator, which counts as too small.
  EXPECT_EQ(image(process, name, static_cast<DWORD>(n)), 0u);
  EXPECT_EQ(name[0], 'k');
  CloseHandle(process);
  EXPECT_TRUE(FreeLibrary(psapi));
}

TEST(winproc, DosDevicesComeFromTheTable) {
  char device[64];
  EXPECT_EQ(QueryDosDeviceA("X:", device, sizeof device), 0u);
  win32::setDosDevice('x', "/dev/volume1");
  // The answer is a list closed by an extra NUL: 12 characters and two terminators make 14. The
  // drive was set as a small x and is found as X.
  ASSERT_EQ(QueryDosDeviceA("X:", device, sizeof device), 14u);
  EXPECT_STREQ(device, "/dev/volume1");
  // The string comparison stops at the NUL at index 12, so the one closing the list is checked by
  // itself.
  EXPECT_EQ(device[13], 0);
  // 13 bytes would take the text and one NUL, but not the second.
  EXPECT_EQ(QueryDosDeviceA("x:", device, 13), 0u);
  EXPECT_EQ(QueryDosDeviceA("XY", device, sizeof device), 0u);
  // Leaves no drive behind for tests that run later in the same process.
  win32::clearDosDevices();
  EXPECT_EQ(QueryDosDeviceA("X:", device, sizeof device), 0u);
}

TEST(winproc, PutenvAssignsAndRemoves) {
  // Only the first equals sign separates name and value; the second belongs to the value.
  EXPECT_EQ(_putenv("QUIL_WINPROC_TEST=a=b"), 0);
  EXPECT_STREQ(std::getenv("QUIL_WINPROC_TEST"), "a=b");
  // An empty value removes the variable instead of setting it to an empty string, so getenv must
  // give null.
  EXPECT_EQ(_putenv("QUIL_WINPROC_TEST="), 0);
  EXPECT_EQ(std::getenv("QUIL_WINPROC_TEST"), nullptr);
  // An empty name and a string without an equals sign are both refused.
  EXPECT_EQ(_putenv("=x"), -1);
  EXPECT_EQ(_putenv("novalue"), -1);
}

}  // namespace
