/*
 * Checks Windows-style file, lock, memory, environment, folder and module calls against what the
 * POSIX system beneath them shows. The file and folder tests prepare entries in one scratch
 * folder, run the call under test, and then look at the effect by another route such as stat, a
 * standard stream or std::filesystem. That folder outlives a run, so tests first remove or
 * overwrite what an earlier run may have left. Failures are judged by the last error as well as
 * the result, and it has to be read before another call can replace it. Longer tests run tables of
 * cases, and in some of them the rows depend on the ones before.
 */
#include "win32/fileapi.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "win32/handles.h"
#include "win32/libloader.h"
#include "win32/memoryapi.h"
#include "win32/processenv.h"

namespace {

// Makes the folder on each call and ignores the result, since it usually exists already. Only the
// last level is made, so QUIL_TEST_BIN_DIR itself must exist; if it does not, the first file
// opened in the folder fails instead.
std::string testFolder() {
  std::string folder = std::string(QUIL_TEST_BIN_DIR) + "/fileapi";
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

// Reads through a standard stream, so the check does not lean on the calls under test. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// OPEN_ALWAYS creates a missing file and keeps the content of an existing one. The caller closes
// the handle; flags lets the link test ask for the link itself.
HANDLE openForAppend(const std::string& path, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, flags, nullptr);
}

TEST(fileApi, AppendCreatesAnOwnerOnlyFileAndAddsAtTheEnd) {
  const std::string path = testFolder() + "/append.log";
  // A file left by an earlier run would keep its old lines and its old mode, and both are checked
  // below.
  std::remove(path.c_str());
  // Each piece gets an open of its own, so the second finds a file of four bytes. Writing from
  // position 0 would leave only "two\n".
  for (const char* piece : {"one\n", "two\n"}) {
    const HANDLE file = openForAppend(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, piece, 4, &written, nullptr));
    EXPECT_EQ(written, 4u);
    EXPECT_TRUE(CloseHandle(file));
  }
  EXPECT_EQ(contentsOf(path), "one\ntwo\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(fileApi, WidePathReadsBackWhatWasWritten) {
  // The bytes C3 A4 are the UTF-8 form of U+00E4, so this path and the wide one below name the
  // same file. The narrow open further down succeeds only if the wide path was turned into UTF-8.
  const std::string path = testFolder() + "/wide-\xC3\xA4.txt";
  std::remove(path.c_str());
  const std::string folder = QUIL_TEST_BIN_DIR;
  std::wstring wide(folder.begin(), folder.end());  // the build's path is ASCII
  wide += L"/fileapi/wide-\u00E4.txt";
  HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "abcdef", 6, &done, nullptr));
  CloseHandle(file);
  // CREATE_NEW insists on making the file, so the same call that succeeded above now fails.
  EXPECT_EQ(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char buffer[8] = {};
  ASSERT_TRUE(ReadFile(file, buffer, 4, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "abcd");
  // The first read left the position at 4. Going back to 1 answers the new position, and the next
  // read asks for 8 bytes but gets the 5 that remain, "bcdef".
  EXPECT_EQ(SetFilePointer(file, 1, nullptr, FILE_BEGIN), 1u);
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "bcdef");
  // Reading at the end is a success with a count of 0, not a failure.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 0u);  // the end of the file
  CloseHandle(file);
}

TEST(fileApi, RefusesLinksMissingFilesAndForeignHandles) {
  const std::string folder = testFolder();
  const std::string target = folder + "/target.txt", link = folder + "/link.txt";
  // symlink fails if the name is taken, so the link of an earlier run has to go; remove takes the
  // link and not its target.
  std::remove(link.c_str());
  std::ofstream(target) << "x";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  // Even with the flag that asks for the link itself the open is refused, and the target's
  // unchanged content shows nothing went through it.
  EXPECT_EQ(openForAppend(link, FILE_FLAG_OPEN_REPARSE_POINT), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_CANT_RESOLVE_FILENAME);
  EXPECT_EQ(contentsOf(target), "x");

  EXPECT_EQ(CreateFileA((folder + "/missing").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // Preset to 7, so the 0 expected after the failed read shows that the call resets the count even
  // when it refuses the handle.
  DWORD done = 7;
  char byte = 0;
  EXPECT_FALSE(ReadFile(GetCurrentProcess(), &byte, 1, &done, nullptr));
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(WriteFile(nullptr, "x", 1, &done, nullptr));
}

TEST(fileApi, OwnerOnlyWritableIsTheRegularFileOfItsOwnerThatOthersCannotWrite) {
  const std::string path = testFolder() + "/trust.txt";
  std::ofstream(path) << "x";
  struct caseS {
    mode_t mode;
    BOOL trusted;
  };
  // Only the write bits of group and others decide: 0644 may be read by everyone and still passes,
  // while 0620 fails for the group and 0602 for the others.
  for (const caseS& c : {caseS{0600, TRUE}, caseS{0644, TRUE}, caseS{0620, FALSE}, caseS{0602, FALSE}}) {
    // The mode given at creation is cut by the umask, so chmod sets the exact bits.
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(IsFileOwnerOnlyWritable(file), c.trusted) << std::oct << c.mode;
    CloseHandle(file);
  }
  // CreateFile opens no folder; a handle of one made otherwise is no regular file either.
  const HANDLE folder = win32::fileHandle(::open(testFolder().c_str(), O_RDONLY | O_CLOEXEC));
  // Shows that the handle wraps a real descriptor, so the FALSE below comes from the kind of file
  // and not from a bad handle.
  ASSERT_GE(win32::fdOf(folder), 0);
  EXPECT_FALSE(IsFileOwnerOnlyWritable(folder));  // not a regular file
  CloseHandle(folder);
  EXPECT_FALSE(IsFileOwnerOnlyWritable(nullptr));
}

// Only regular files are opened, judged by the file opened, whatever the access; the open of a
// device or a kernel file does not wait. (FIFOs are the child-process cases of the runtime's
// tests: a FIFO that was opened waiting would stop this program.)
TEST(fileApi, OpensOnlyRegularFiles) {
  const std::string folder = testFolder();
  const std::string plain = folder + "/plain.txt";
  std::ofstream(plain) << "x";
  // The /proc entries call themselves regular files in their mode bits, so the refusal cannot rest
  // on those bits alone. Folders get ERROR_ACCESS_DENIED, while devices and kernel files get
  // ERROR_BAD_FILE_TYPE.
  struct caseS {
    std::string path;
    DWORD access, disposition, error;  // error 0: opened
  } cases[] = {
      {plain, GENERIC_READ, OPEN_EXISTING, 0},
      {plain, FILE_APPEND_DATA, OPEN_ALWAYS, 0},
      {folder, GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {folder, FILE_APPEND_DATA, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
      {"/dev/null", GENERIC_READ, OPEN_EXISTING, ERROR_BAD_FILE_TYPE},
      {"/dev/full", FILE_APPEND_DATA, OPEN_ALWAYS, ERROR_BAD_FILE_TYPE},
      {"/dev/zero", GENERIC_WRITE, CREATE_ALWAYS, ERROR_BAD_FILE_TYPE},
      {"/proc/self/status", GENERIC_READ, OPEN_EXISTING, ERROR_BAD_FILE_TYPE},
      {"/proc/self/comm", FILE_APPEND_DATA, OPEN_ALWAYS, ERROR_BAD_FILE_TYPE},
      {"/sys/kernel/mm/transparent_hugepage/enabled", GENERIC_READ, OPEN_EXISTING, ERROR_BAD_FILE_TYPE},
  };
  for (const caseS& c : cases) {
    // Not every kernel offers this entry, and without it the open would report a missing file
    // instead.
    if (c.path.starts_with("/sys/") && ::access(c.path.c_str(), F_OK) != 0) continue;
    // Clears the code of the row before, which could otherwise pass for this row's answer.
    SetLastError(0);
    const HANDLE file =
        CreateFileA(c.path.c_str(), c.access, FILE_SHARE_READ, nullptr, c.disposition, 0, nullptr);
    if (c.error == 0) {
      EXPECT_NE(file, INVALID_HANDLE_VALUE) << c.path;
      CloseHandle(file);
      continue;
    }
    EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  // Neither of the two successful opens, one of them for appending, cut or changed the file.
  EXPECT_EQ(contentsOf(plain), "x");
}

TEST(fileApi, OwnedByCurrentUserIsTheCallersFileOnly) {
  const std::string path = testFolder() + "/owned.txt";
  // The file must be made by this process to belong to it; an earlier run as root would have left
  // one that was given away.
  std::remove(path.c_str());
  const HANDLE file = openForAppend(path);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(IsFileOwnedByCurrentUser(file));
  if (::geteuid() == 0) {  // only root can give a file away; root's own rule is the same
    // The handle stays open while the owner changes, so the FALSE below means the owner is looked
    // up at each call and not remembered from the open.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(IsFileOwnedByCurrentUser(file));
  }
  CloseHandle(file);
  EXPECT_FALSE(IsFileOwnedByCurrentUser(nullptr));
  EXPECT_FALSE(IsFileOwnedByCurrentUser(GetCurrentProcess()));
}

TEST(fileApi, FormatMessageGivesTheTextOfEachCodeOfTheFileCalls) {
  // The last row marks an errno value with ERROR_FROM_ERRNO_BIT, and the text is that of the errno
  // itself.
  const std::pair<DWORD, const char*> cases[] = {
      {ERROR_FILE_NOT_FOUND, "No such file or directory"},
      {ERROR_ACCESS_DENIED, "Permission denied"},
      {ERROR_FILE_EXISTS, "File exists"},
      {ERROR_DISK_FULL, "No space left on device"},
      {ERROR_FILE_TOO_LARGE, "File too large"},
      {ERROR_BAD_FILE_TYPE, "Not a regular file"},
      {ERROR_CANT_RESOLVE_FILENAME, "Too many levels of symbolic links"},
      {ERROR_FROM_ERRNO_BIT | EIO, "Input/output error"},
  };
  constexpr DWORD system = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  for (const auto& [code, text] : cases) {
    char buffer[128] = {};
    // The answer is the length of the text without its NUL.
    EXPECT_EQ(FormatMessageA(system, nullptr, code, 0, buffer, sizeof buffer, nullptr), std::strlen(text))
        << code;
    EXPECT_STREQ(buffer, text) << code;
  }
  char small[4];
  // The text needs 23 characters and a NUL. A buffer of 4 gets an answer of 0, not a shortened
  // text.
  EXPECT_EQ(FormatMessageA(system, nullptr, ERROR_DISK_FULL, 0, small, sizeof small, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  char buffer[128];
  EXPECT_EQ(FormatMessageA(system, nullptr, 12345, 0, buffer, sizeof buffer, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  // Without FORMAT_MESSAGE_FROM_SYSTEM no source for the text is named, so even a known code is
  // refused.
  EXPECT_EQ(FormatMessageA(0, nullptr, ERROR_DISK_FULL, 0, buffer, sizeof buffer, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A module named by a path that is no regular file is refused before the loader opens it.
TEST(libLoader, RefusesAModuleThatIsNoRegularFile) {
  EXPECT_EQ(LoadLibraryExW(L"/dev/null", nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // The last error only says that the module was not found; the load statistics keep the path and
  // the reason.
  EXPECT_EQ(win32::libraryLoadStats().lastError, "/dev/null: Not a regular file");
}

TEST(fileApi, LocksOfTwoHandlesConflictUntilTheFirstIsReleased) {
  const std::string path = testFolder() + "/locked.txt";
  std::ofstream(path) << "x";
  // Each call opens the file anew. The conflicts below need locks that belong to the open file:
  // classic POSIX record locks belong to the process, and two handles of one process would not
  // exclude each other.
  const auto open = [&] {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  };
  const HANDLE first = open();
  const HANDLE second = open();
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  OVERLAPPED at{};
  // The same thread holds both handles, so a conflicting request without LOCKFILE_FAIL_IMMEDIATELY
  // would wait for a release that could never come.
  const DWORD exclusiveNow = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
  // The two halves of the length are both at their maximum, which from offset 0 covers the whole
  // file.
  ASSERT_TRUE(LockFileEx(first, LOCKFILE_EXCLUSIVE_LOCK, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at));
  EXPECT_FALSE(LockFileEx(second, exclusiveNow, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at));
  EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
  EXPECT_FALSE(LockFileEx(second, LOCKFILE_FAIL_IMMEDIATELY, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at));  // shared
  ASSERT_TRUE(UnlockFileEx(first, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at));
  EXPECT_TRUE(LockFileEx(second, exclusiveNow, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at));
  // Closing the handle releases its lock; two shared locks go together.
  CloseHandle(second);
  // The second handle was closed with its exclusive lock still held, so the two shared locks below
  // succeed only if closing released it.
  const HANDLE third = open();
  EXPECT_TRUE(LockFileEx(first, LOCKFILE_FAIL_IMMEDIATELY, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at));
  EXPECT_TRUE(LockFileEx(third, LOCKFILE_FAIL_IMMEDIATELY, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at));
  // Only whole-file ranges, with a position, on a file handle.
  OVERLAPPED inside{};
  // The three refused requests are a length that is not the whole file, a start at offset 4, and
  // no position at all.
  inside.Offset = 4;
  for (const auto& bad :
       {std::pair<DWORD, OVERLAPPED*>{10, &at}, std::pair<DWORD, OVERLAPPED*>{0xFFFFFFFFu, &inside},
        std::pair<DWORD, OVERLAPPED*>{0xFFFFFFFFu, nullptr}}) {
    EXPECT_FALSE(LockFileEx(first, 0, 0, bad.first, 0xFFFFFFFFu, bad.second));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // The range is valid here, so the error can only be about the handle.
  EXPECT_FALSE(LockFileEx(nullptr, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(first);
  CloseHandle(third);
}

TEST(memoryApi, VirtualQueryTellsCodeDataAndFreeSpaceApart) {
  // Static storage puts the constant in read-only data and the variable in writable data; locals
  // would both lie on the stack.
  static const int constant = 5;
  static int variable = 6;
  struct caseS {
    const void* address;
    bool readable, executable;
  };
  // Fills both flags from one query and answers false only if the query did not fill the whole
  // structure. The region must contain the address: its base is at or below it and its end lies
  // above it.
  auto rightsOf = [](const void* address, bool& readable, bool& executable) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(address, &info, sizeof info) != sizeof info) return false;
    EXPECT_LE(reinterpret_cast<uintptr_t>(info.BaseAddress), reinterpret_cast<uintptr_t>(address));
    EXPECT_GT(reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize,
              reinterpret_cast<uintptr_t>(address));
    // PAGE_EXECUTE alone grants running without reading, so it does not count as readable.
    readable = info.State == MEM_COMMIT && info.Protect != PAGE_NOACCESS && info.Protect != PAGE_EXECUTE;
    executable = info.Protect == PAGE_EXECUTE_READ || info.Protect == PAGE_EXECUTE_READWRITE;
    return true;
  };
  const caseS cases[] = {
      {reinterpret_cast<const void*>(&CreateFileA), true, true},
      {&constant, true, false},
      {&variable, true, false},
      {reinterpret_cast<const void*>(uintptr_t{0x1000}), false, false},  // below every mapping
  };
  // The low address lies in free space, yet the query still succeeds and describes a region with
  // neither right.
  for (const caseS& c : cases) {
    bool readable = false, executable = false;
    ASSERT_TRUE(rightsOf(c.address, readable, executable)) << c.address;
    EXPECT_EQ(readable, c.readable) << c.address;
    EXPECT_EQ(executable, c.executable) << c.address;
  }
  MEMORY_BASIC_INFORMATION info{};
  // A structure size one byte short is refused with 0.
  EXPECT_EQ(VirtualQuery(&variable, &info, sizeof info - 1), 0u);
}

// A walk from address 0, each query at the end of the region before, meets every region once and
// in order; a query that is no step of a walk sees a mapping made after the walk.
TEST(memoryApi, AWalkMeetsEveryRegionInOrderAndALaterQuerySeesNewMappings) {
  static int variable = 6;
  const long page = sysconf(_SC_PAGESIZE);
  void* before = mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(before, MAP_FAILED);
  // A hole in the middle: the walk meets three regions there.
  ASSERT_EQ(munmap(static_cast<char*>(before) + page, page), 0);
  struct regionS {
    uintptr_t start, end;
    DWORD state, protect;
  };
  std::vector<regionS> regions;
  MEMORY_BASIC_INFORMATION info{};
  // The walk ends when a query answers 0. Each step starts where the region before ended, so the
  // check on start proves that there are no gaps or overlaps.
  for (uintptr_t at = 0; VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != 0;) {
    const auto start = reinterpret_cast<uintptr_t>(info.BaseAddress);
    ASSERT_EQ(start, at);
    regions.push_back({start, start + info.RegionSize, info.State, info.Protect});
    // At the top of the address space the end could wrap to 0, and an empty region would not move
    // on; either would make the walk run forever.
    if (start + info.RegionSize <= at) break;
    at = start + info.RegionSize;
  }
  ASSERT_GT(regions.size(), 2u);
  // Looks the address up by containment, end excluded, and not by a region's start, since the
  // system may join a new mapping with a neighbour and the region would then begin before it.
  auto regionOf = [&regions](const void* address) -> const regionS* {
    const auto a = reinterpret_cast<uintptr_t>(address);
    for (const regionS& region : regions)
      if (a >= region.start && a < region.end) return &region;
    return nullptr;
  };
  struct caseS {
    const void* address;
    DWORD state, protect;
  } cases[] = {
      {&variable, MEM_COMMIT, PAGE_READWRITE},
      {reinterpret_cast<const void*>(&CreateFileA), MEM_COMMIT, PAGE_EXECUTE_READ},
      {before, MEM_COMMIT, PAGE_READWRITE},
      {static_cast<char*>(before) + page, MEM_FREE, PAGE_NOACCESS},
      {static_cast<char*>(before) + 2 * page, MEM_COMMIT, PAGE_READWRITE},
  };
  for (const caseS& c : cases) {
    const regionS* region = regionOf(c.address);
    ASSERT_NE(region, nullptr) << c.address;
    EXPECT_EQ(region->state, c.state) << c.address;
    EXPECT_EQ(region->protect, c.protect) << c.address;
  }
  // The third page is mapped, so the hole must end exactly there: with pages of 4096 bytes, 8192
  // past the start.
  EXPECT_EQ(regionOf(static_cast<char*>(before) + page)->end, reinterpret_cast<uintptr_t>(before) + 2 * page);

  // Mapped again after the walk: a query of its own sees it.
  void* again = mmap(static_cast<char*>(before) + page, page, PROT_READ,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  ASSERT_NE(again, MAP_FAILED);
  // The walk recorded this page as free. Its read-only protection also differs from the pages on
  // both sides, so the answer can be neither the recorded region nor a neighbour's.
  ASSERT_EQ(VirtualQuery(again, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.State, MEM_COMMIT);
  EXPECT_EQ(info.Protect, PAGE_READONLY);
  // Covers all three pages, the one mapped again included.
  munmap(before, 3 * page);
}

TEST(processEnv, BlockAndLookupSeeTheProcessEnvironment) {
  ::setenv("QUIL_FILEAPI_TEST", "v\xC3\xA4lue", 1);
  LPWSTR block = GetEnvironmentStringsW();
  ASSERT_NE(block, nullptr);
  bool seen = false;
  // Each entry ends with a NUL and an empty entry ends the block, so a step is the entry's length
  // plus one.
  for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
    seen = seen || std::wstring(entry) == L"QUIL_FILEAPI_TEST=v\u00E4lue";
  }
  EXPECT_TRUE(FreeEnvironmentStringsW(block));
  EXPECT_TRUE(seen);

  wchar_t buffer[16];
  // The value has 5 characters. A buffer too small answers 6, with the NUL counted, while a
  // successful call answers 5 without it.
  EXPECT_EQ(GetEnvironmentVariableW(L"QUIL_FILEAPI_TEST", buffer, 3), 6u);  // too small: the size needed
  EXPECT_EQ(GetEnvironmentVariableW(L"QUIL_FILEAPI_TEST", buffer, 16), 5u);
  EXPECT_EQ(std::wstring(buffer), L"v\u00E4lue");
  // Names are matched by case, so the lower-case name is not found.
  EXPECT_EQ(GetEnvironmentVariableW(L"quil_fileapi_test", buffer, 16), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
  ::unsetenv("QUIL_FILEAPI_TEST");
}

// The 8-bit lookup answers bytes where the wide one answers characters, and tells a variable that
// is set to an empty value from one that is not set by the size it asks for.
TEST(processEnv, TheEightBitLookupAnswersTheValuesBytes) {
  ::setenv("QUIL_FILEAPI_TEST", "v\xC3\xA4lue", 1);
  ::setenv("QUIL_FILEAPI_EMPTY", "", 1);
  ::unsetenv("QUIL_FILEAPI_UNSET");
  struct caseS {
    const char* name;
    DWORD size;
    DWORD answer;
    const char* value;  // what the buffer holds after the call; null: left alone
    DWORD error;        // the last error after the call (preset to 0)
  };
  const caseS cases[] = {
      {"QUIL_FILEAPI_TEST", 16, 6, "v\xC3\xA4lue", 0},
      {"QUIL_FILEAPI_TEST", 7, 6, "v\xC3\xA4lue", 0},  // exactly room for the value and its NUL
      {"QUIL_FILEAPI_TEST", 6, 7, nullptr, 0},         // too small: the size needed
      {"QUIL_FILEAPI_TEST", 0, 7, nullptr, 0},
      {"QUIL_FILEAPI_EMPTY", 0, 1, nullptr, 0},
      {"QUIL_FILEAPI_EMPTY", 16, 0, "", 0},
      {"quil_fileapi_test", 16, 0, nullptr, ERROR_ENVVAR_NOT_FOUND},
      {"QUIL_FILEAPI_UNSET", 0, 0, nullptr, ERROR_ENVVAR_NOT_FOUND},
  };
  for (const caseS& c : cases) {
    char buffer[16];
    // The filler shows whether a call wrote anything: a refused or too small request must leave
    // the first byte as it is.
    std::memset(buffer, '#', sizeof buffer);
    SetLastError(0);
    // Size 0 goes with a null buffer and asks for the size. The test value takes 6 bytes, as its
    // U+00E4 needs two, so 7 is the answer. An empty value asks for 1, while an unset name answers
    // 0 with an error.
    EXPECT_EQ(GetEnvironmentVariableA(c.name, c.size ? buffer : nullptr, c.size), c.answer)
        << c.name << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.name << c.size;
    if (c.value) {
      EXPECT_EQ(std::string(buffer), c.value) << c.name << c.size;
    } else {
      EXPECT_EQ(buffer[0], '#') << c.name << c.size;
    }
  }
  char buffer[4];
  EXPECT_EQ(GetEnvironmentVariableA(nullptr, buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A null buffer is accepted only with size 0; with room claimed it is an invalid parameter.
  EXPECT_EQ(GetEnvironmentVariableA("QUIL_FILEAPI_TEST", nullptr, 4), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ::unsetenv("QUIL_FILEAPI_TEST");
  ::unsetenv("QUIL_FILEAPI_EMPTY");
}

// Turns each byte into one wide character without decoding UTF-8, so it suits ASCII paths only.
// The cast to unsigned char keeps bytes above 0x7F from becoming negative and being extended into
// other characters.
std::wstring wide(const std::string& path) {
  std::wstring out;
  for (const char c : path) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return out;
}

// The entries of a listing with their attributes, "." and ".." included.
std::map<std::string, DWORD> listing(const std::string& folder, const char* separator = "/") {
  std::map<std::string, DWORD> entries;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW(wide(folder + separator + "*").c_str(), &data);
  EXPECT_NE(find, INVALID_HANDLE_VALUE) << folder;
  // ASSERT macros need a function that returns void, so after the failed EXPECT this return keeps
  // the invalid handle away from the calls below.
  if (find == INVALID_HANDLE_VALUE) return entries;
  // FindFirstFileW has already filled in the first entry, so it is taken before the next one is
  // asked for.
  do {
    std::string name;
    for (const wchar_t* c = data.cFileName; *c; ++c) name += static_cast<char>(*c);
    entries[name] = data.dwFileAttributes;
  } while (FindNextFileW(find, &data));
  // FindNextFileW answers FALSE at the end and on failure alike; only this code shows that the
  // listing was complete.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(find));
  return entries;
}

TEST(folderApi, FoldersAreMadeOwnerOnlyAndRemovedOnlyWhenEmpty) {
  const std::string root = testFolder() + "/folders";
  // A folder left by an earlier run would make the first creation fail.
  std::filesystem::remove_all(root);
  ASSERT_TRUE(CreateDirectoryW(wide(root).c_str(), nullptr));
  struct stat info {};
  ASSERT_EQ(::stat(root.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  struct caseS {
    const char* what;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    BOOL (*call)(const std::string&);
    std::string path;
    DWORD error;  // 0: succeeds
  };
  const auto create = [](const std::string& p) { return CreateDirectoryW(wide(p).c_str(), nullptr); };
  const auto removeFolder = [](const std::string& p) { return RemoveDirectoryW(wide(p).c_str()); };
  const auto deleteFile = [](const std::string& p) { return DeleteFileW(wide(p).c_str()); };
  std::ofstream(root + "/file.txt") << "x";
  const caseS cases[] = {
      {"an existing folder", create, root, ERROR_ALREADY_EXISTS},
      {"a missing parent", create, root + "/no/sub", ERROR_PATH_NOT_FOUND},
      {"a sub-folder", create, root + "/sub", 0},
      {"a folder in the sub-folder", create, root + "/sub/deeper", 0},
      {"a folder that is not empty", removeFolder, root + "/sub", ERROR_DIR_NOT_EMPTY},
      {"a file as folder", removeFolder, root + "/file.txt", ERROR_DIRECTORY},
      {"a folder as file", deleteFile, root + "/sub/deeper", ERROR_ACCESS_DENIED},
      {"a missing file", deleteFile, root + "/none.txt", ERROR_PATH_NOT_FOUND},
      {"the file", deleteFile, root + "/file.txt", 0},
      {"the empty folder", removeFolder, root + "/sub/deeper", 0},
      {"the emptied folder", removeFolder, root + "/sub", 0},
      {"a missing folder", removeFolder, root + "/sub", ERROR_PATH_NOT_FOUND},
  };
  // The rows run in order and build on each other. "deeper" makes "sub" non-empty, so removing
  // "sub" is refused until "deeper" is gone, and the last row finds "sub" missing because the row
  // before removed it.
  for (const caseS& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.call(c.path), c.error ? FALSE : TRUE) << c.what;
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
  }
  // Any non-null security argument will do: the call is refused and no folder is made.
  int security = 0;
  EXPECT_FALSE(CreateDirectoryW(wide(root + "/secured").c_str(), &security));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(std::filesystem::exists(root + "/secured"));
  // Succeeds only because the rows above removed the file and both sub-folders again.
  EXPECT_TRUE(RemoveDirectoryW(wide(root).c_str()));
}

TEST(folderApi, ListingsDescribeEntriesAndLinksAreRemovedNotFollowed) {
  const std::string root = testFolder() + "/listing";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/sub");
  std::filesystem::create_directories(root + "/target");
  std::ofstream(root + "/target/kept.txt") << "kept";
  std::ofstream(root + "/five.txt") << "12345";
  std::filesystem::create_symlink(root + "/target/kept.txt", root + "/file-link");
  std::filesystem::create_directory_symlink(root + "/target", root + "/folder-link");
  // A link to a folder carries the directory bit beside the reparse bit, which tells the caller
  // which removal call fits it. The maps are compared whole, so an unexpected entry fails the test
  // as well.
  const std::map<std::string, DWORD> expected{
      {".", FILE_ATTRIBUTE_DIRECTORY},
      {"..", FILE_ATTRIBUTE_DIRECTORY},
      {"five.txt", FILE_ATTRIBUTE_NORMAL},
      {"sub", FILE_ATTRIBUTE_DIRECTORY},
      {"target", FILE_ATTRIBUTE_DIRECTORY},
      {"file-link", FILE_ATTRIBUTE_REPARSE_POINT},
      {"folder-link", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY},
  };
  EXPECT_EQ(listing(root), expected);
  EXPECT_EQ(listing(root, "\\"), expected) << "either separator";
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW(wide(root + "/*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    // An ordinary file reports its size and no reparse tag; the link below must carry the tag of a
    // symbolic link.
    if (std::wstring(data.cFileName) == L"five.txt") {
      EXPECT_EQ(data.nFileSizeLow, 5u);
      EXPECT_EQ(data.dwReserved0, 0u);
    }
    if (std::wstring(data.cFileName) == L"file-link") {
      EXPECT_EQ(data.dwReserved0, IO_REPARSE_TAG_SYMLINK);
    }
  } while (FindNextFileW(find, &data));
  EXPECT_TRUE(FindClose(find));
  EXPECT_FALSE(FindClose(find)) << "closed already";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FindNextFileW(find, &data));

  // Links go themselves, by either call.
  EXPECT_TRUE(DeleteFileW(wide(root + "/file-link").c_str()));
  // The target folder still holds a file, so this succeeds only because the link itself is
  // removed.
  EXPECT_TRUE(RemoveDirectoryW(wide(root + "/folder-link").c_str()));
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/target/kept.txt"));
  // symlink_status does not follow links, so a link left behind would be noticed even if its
  // target were gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root + "/folder-link")));

  // Only a folder followed by a separator and "*" is taken as a pattern. A bare folder, a name
  // filter, a trailing separator and a "*" without a folder are all refused.
  for (const std::string& pattern : {root, root + "/*.txt", root + "/", std::string("*")}) {
    EXPECT_EQ(FindFirstFileW(wide(pattern).c_str(), &data), INVALID_HANDLE_VALUE) << pattern;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << pattern;
  }
  EXPECT_EQ(FindFirstFileW(wide(root + "/missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // A folder part that exists but is a file gets ERROR_DIRECTORY, unlike the missing one above.
  EXPECT_EQ(FindFirstFileW(wide(root + "/five.txt/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  std::filesystem::remove_all(root);
}

TEST(folderApi, AFileIsCopiedUnlessTheTargetExistsAndMustNot) {
  const std::string root = testFolder() + "/copies";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/folder");
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before a copy starts.
  const auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
  const auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  write(root + "/source.txt", "content\n");
  ::chmod((root + "/source.txt").c_str(), 0640);
  struct caseS {
    const char* what;
    std::string source, target;
    BOOL failIfExists;
    const char* before;  // the target's content before, or null for none
    DWORD error;         // 0: succeeds
    const char* after;   // the target's content after, or null for none
  };
  const caseS cases[] = {
      {"a new target", root + "/source.txt", root + "/new.txt", TRUE, nullptr, 0, "content\n"},
      {"an existing target kept", root + "/source.txt", root + "/old.txt", TRUE, "old\n", ERROR_FILE_EXISTS,
       "old\n"},
      {"an existing target replaced", root + "/source.txt", root + "/over.txt", FALSE, "old\n", 0,
       "content\n"},
      {"a missing source", root + "/missing.txt", root + "/none.txt", TRUE, nullptr, ERROR_PATH_NOT_FOUND,
       nullptr},
      {"a folder as source", root + "/folder", root + "/dir.txt", TRUE, nullptr, ERROR_ACCESS_DENIED,
       nullptr},
      {"a missing target folder", root + "/source.txt", root + "/no/x.txt", TRUE, nullptr,
       ERROR_PATH_NOT_FOUND, nullptr},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    // A null before relies on the target being absent, which the fresh root and a separate target
    // name in each row provide.
    if (c.before) write(c.target, c.before);
    SetLastError(0);
    EXPECT_EQ(CopyFileW(wide(c.source).c_str(), wide(c.target).c_str(), c.failIfExists), c.error == 0);
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    // A failed copy must leave no new target behind, and must keep the content of one that was
    // there.
    EXPECT_EQ(std::filesystem::exists(c.target), c.after != nullptr);
    if (c.after) {
      EXPECT_EQ(read(c.target), c.after);
    }
  }
  struct stat info {};
  ASSERT_EQ(::stat((root + "/new.txt").c_str(), &info), 0);
  // The source was set to 0640, so the copy takes over its mode instead of the 0600 that a newly
  // opened file gets.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // Nothing is left beside the targets.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root))
    entries += entry.is_regular_file() ? 1 : 0;
  // The four are the source and the targets new, old and over. The sub-folder is not counted, and
  // a temporary file left by a copy would be a fifth.
  EXPECT_EQ(entries, 4u);
  EXPECT_FALSE(CopyFileW(nullptr, wide(root + "/x").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  std::filesystem::remove_all(root);
}

}  // namespace
