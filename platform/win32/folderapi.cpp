// Folders and their listing on POSIX: mkdir, rmdir, unlink and directory streams.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <unordered_set>

#include "textcodec/utf8.h"
#include "win32/fileapi.h"

namespace {

constexpr size_t maxPathBytes = 4096;

// ENOENT becomes ERROR_PATH_NOT_FOUND here, for a missing file as well as a missing folder.
DWORD errorOf(int code) {
  switch (code) {
    case ENOENT:
      return ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
      return ERROR_DIRECTORY;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
    case ENAMETOOLONG:
    case ELOOP:
      return ERROR_INVALID_PARAMETER;
    default:
      // An errno without a counterpart above keeps its number under ERROR_FROM_ERRNO_BIT; zero or
      // a negative code carries no reason and becomes ERROR_INVALID_PARAMETER.
      return code > 0 ? ERROR_FROM_ERRNO_BIT | static_cast<DWORD>(code) : ERROR_INVALID_PARAMETER;
  }
}

// Returns FALSE so that a caller can set the error and leave in one expression.
BOOL failed(int code) {
  SetLastError(errorOf(code));
  return FALSE;
}

// The local form of a wide path into local; false (ERROR_INVALID_PARAMETER) when it does not fit.
bool localPath(LPCWSTR path, char (&local)[maxPathBytes]) {
  if (!path || !textcodec::utf8::encodeInto(path, std::wcslen(path), local, sizeof local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// An open listing: the folder's stream. The handles handed out are kept, so that FindNextFileW and
// FindClose refuse anything else.
struct findS {
  DIR* folder = nullptr;
};
std::mutex findsLock;
// The set is built on first use. Hold findsLock for as long as the returned reference is used.
std::unordered_set<findS*>& finds() {
  static std::unordered_set<findS*> open;
  return open;
}
// The handle is only compared with the set, not followed, so a closed or foreign value is refused
// without touching its memory. The lock ends with the lookup: a listing must not be closed while
// another thread still reads from it.
findS* openFind(HANDLE handle) {
  const std::lock_guard<std::mutex> hold(findsLock);
  findS* find = static_cast<findS*>(handle);
  return finds().count(find) ? find : nullptr;
}

// Describes the entry of the folder; false when its name does not fit the record.
bool describe(DIR* folder, const char* name, WIN32_FIND_DATAW& data) {
  std::wstring wide;
  textcodec::utf8::appendDecoded(wide, name, std::strlen(name));
  // The array must also hold the terminating null, so a name exactly as long as the array is
  // already too long.
  if (wide.size() >= std::size(data.cFileName)) return false;
  data = WIN32_FIND_DATAW{};
  std::wmemcpy(data.cFileName, wide.c_str(), wide.size() + 1);
  struct stat info {};
  // An entry that cannot be examined, perhaps removed since it was read, is still listed by name
  // as a plain file.
  if (::fstatat(::dirfd(folder), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    return true;
  }
  if (S_ISLNK(info.st_mode)) {
    struct stat target {};
    // Following the link tells whether it leads to a folder; a dangling link fails here and counts
    // as not a folder.
    const bool toFolder = ::fstatat(::dirfd(folder), name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    data.dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT | (toFolder ? FILE_ATTRIBUTE_DIRECTORY : 0);
    data.dwReserved0 = IO_REPARSE_TAG_SYMLINK;
    return true;
  }
  data.dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  if (S_ISREG(info.st_mode)) {
    // A size of 5 GiB (0x140000000) gives high 1 and low 0x40000000.
    const auto size = static_cast<uint64_t>(info.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
  }
  return true;
}

// The next entry that fits; false with ERROR_NO_MORE_FILES at the end.
BOOL nextEntry(findS& find, WIN32_FIND_DATAW& data) {
  for (;;) {
    // readdir returns null both at the end and on failure; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(find.folder);
    if (!entry) {
      SetLastError(errno ? errorOf(errno) : ERROR_NO_MORE_FILES);
      return FALSE;
    }
    if (describe(find.folder, entry->d_name, data)) return TRUE;
  }
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR path, void* security) {
  char local[maxPathBytes];
  if (security) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!localPath(path, local)) return FALSE;
  return ::mkdir(local, 0700) == 0 ? TRUE : failed(errno);
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  char local[maxPathBytes];
  if (!localPath(path, local)) return FALSE;
  struct stat info {};
  if (::lstat(local, &info) != 0) return failed(errno);
  // rmdir refuses a symbolic link, so the link itself is unlinked and its target stays.
  if (S_ISLNK(info.st_mode)) return ::unlink(local) == 0 ? TRUE : failed(errno);
  return ::rmdir(local) == 0 ? TRUE : failed(errno);
}

BOOL DeleteFileW(LPCWSTR path) {
  char local[maxPathBytes];
  if (!localPath(path, local)) return FALSE;
  struct stat info {};
  if (::lstat(local, &info) != 0) return failed(errno);
  // lstat does not follow links, so a link to a folder passes this test and is deleted as a link.
  if (S_ISDIR(info.st_mode)) return failed(EISDIR);
  return ::unlink(local) == 0 ? TRUE : failed(errno);
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
  char local[maxPathBytes];
  if (!data || !localPath(pattern, local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const size_t length = std::strlen(local);
  if (length < 2 || local[length - 1] != '*' || (local[length - 2] != '/' && local[length - 2] != '\\')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  local[length - 2] = '\0';
  const int fd = ::open(length == 2 ? "/" : local, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    (void)failed(errno);
    return INVALID_HANDLE_VALUE;
  }
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    // Without a stream the descriptor is still ours to close, and close may change errno. Once
    // fdopendir succeeds, closedir closes both.
    const int error = errno;
    ::close(fd);
    (void)failed(error);
    return INVALID_HANDLE_VALUE;
  }
  auto* find = new findS{folder};
  if (!nextEntry(*find, *data)) {
    const DWORD error = GetLastError();
    ::closedir(folder);
    delete find;
    // Finding nothing at the first read is a failed search, not the end of a listing.
    SetLastError(error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : error);
    return INVALID_HANDLE_VALUE;
  }
  // The listing is registered only once it has an entry, so the failure paths above never have to
  // take it out of the set.
  const std::lock_guard<std::mutex> hold(findsLock);
  finds().insert(find);
  return find;
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
  findS* find = openFind(handle);
  if (!find || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return nextEntry(*find, *data);
}

BOOL FindClose(HANDLE handle) {
  findS* find = nullptr;
  {
    // Lookup and removal share one lock, so of two closes of the same handle only one gets the
    // listing to free.
    const std::lock_guard<std::mutex> hold(findsLock);
    const auto at = finds().find(static_cast<findS*>(handle));
    if (at == finds().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    find = *at;
    finds().erase(at);
  }
  ::closedir(find->folder);
  delete find;
  return TRUE;
}

BOOL CopyFileW(LPCWSTR existingPath, LPCWSTR newPath, BOOL failIfExists) {
  char source[maxPathBytes], target[maxPathBytes];
  if (!localPath(existingPath, source) || !localPath(newPath, target)) return FALSE;
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the check for a regular
  // file then refuses it.
  const int in = ::open(source, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return failed(errno);
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int code = S_ISDIR(info.st_mode) ? EISDIR : (errno ? errno : EINVAL);
    ::close(in);
    return failed(code);
  }
  if (failIfExists) {
    struct stat existing {};
    // An early refusal that saves the copying; a dangling link counts as existing too.
    if (::lstat(target, &existing) == 0) {
      ::close(in);
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
  }
  // Written beside the target and put in its place when whole.
  std::string temporary = std::string(target) + ".copy-XXXXXX";
  // mkstemp fills in the X characters in place, so temporary then holds the real name. Being in
  // the target's folder lets link or rename work without crossing file systems.
  const int out = ::mkstemp(temporary.data());
  if (out < 0) {
    const int code = errno;
    ::close(in);
    return failed(code);
  }
  char buffer[65536];
  int code = 0;
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) code = errno;
    if (got <= 0) break;
    // write may take less than asked: of 65536 bytes it may take 40000, and the next round writes
    // the other 25536 from there.
    for (ssize_t done = 0; done < got && !code;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno != EINTR) code = errno;
      if (put > 0) done += put;
    }
    if (code) break;
  }
  // mkstemp creates the file for its owner only, so the source's permission bits are set
  // explicitly.
  if (!code && ::fchmod(out, info.st_mode & 07777) != 0) code = errno;
  ::close(in);
  // close can report a late write error, which must stop the file from being put in place; an
  // earlier error is kept.
  if (::close(out) != 0 && !code) code = errno;
  if (!code) {
    // A link does not replace an entry that appeared meanwhile; a rename does.
    if (failIfExists ? ::link(temporary.c_str(), target) != 0 : ::rename(temporary.c_str(), target) != 0)
      code = errno;
  }
  ::unlink(temporary.c_str());
  // errorOf would turn EEXIST into ERROR_ALREADY_EXISTS; a copy reports the same code as the early
  // check.
  if (code == EEXIST) {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  return code ? failed(code) : TRUE;
}
