#include "win32/fileapi.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textcodec/utf8.h"
#include "win32/handles.h"

namespace {

// Only what open(2) and the conversion to the local form may use: no allocation.
constexpr size_t maxPathBytes = 4096;

DWORD errorOf(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ELOOP:
      return ERROR_CANT_RESOLVE_FILENAME;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

HANDLE openLocal(const char* path, DWORD access, DWORD disposition, DWORD flags) {
  int mode = 0;
  const bool reads = access & GENERIC_READ;
  const bool writes = access & (GENERIC_WRITE | FILE_APPEND_DATA);
  if (reads && writes) {
    mode = O_RDWR;
  } else if (writes) {
    mode = O_WRONLY;
  } else if (reads) {
    mode = O_RDONLY;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (access & FILE_APPEND_DATA) mode |= O_APPEND;
  switch (disposition) {
    case CREATE_NEW:
      mode |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      mode |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      mode |= O_CREAT;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (flags & FILE_FLAG_OPEN_REPARSE_POINT) mode |= O_NOFOLLOW;
  int fd;
  do {
    fd = ::open(path, mode | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetLastError(errorOf(errno));
    return INVALID_HANDLE_VALUE;
  }
  return win32::fileHandle(fd);
}

}  // namespace

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile) {
  if (!path || security || templateFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return openLocal(path, access, disposition, flags);
}

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile) {
  char local[maxPathBytes];
  if (!path || security || templateFile ||
      !textcodec::utf8::encodeInto(path, std::wcslen(path), local, sizeof local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return openLocal(local, access, disposition, flags);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* done, void* overlapped) {
  if (done) *done = 0;
  const int fd = win32::fdOf(file);
  if (fd < 0 || overlapped || (!buffer && size)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    SetLastError(errorOf(errno));
    return FALSE;
  }
  if (done) *done = static_cast<DWORD>(n);
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* done, void* overlapped) {
  if (done) *done = 0;
  const int fd = win32::fdOf(file);
  if (fd < 0 || overlapped || (!buffer && size)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const char* data = static_cast<const char*>(buffer);
  DWORD left = size;
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      SetLastError(n < 0 ? errorOf(errno) : ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    data += n;
    left -= static_cast<DWORD>(n);
    if (done) *done += static_cast<DWORD>(n);
  }
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method) {
  const int fd = win32::fdOf(file);
  const int whence = method == FILE_BEGIN     ? SEEK_SET
                     : method == FILE_CURRENT ? SEEK_CUR
                     : method == FILE_END     ? SEEK_END
                                              : -1;
  if (fd < 0 || whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  const int64_t offset =
      high ? (static_cast<int64_t>(*high) << 32) | static_cast<uint32_t>(distance) : distance;
  const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (at < 0) {
    SetLastError(errorOf(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (high) *high = static_cast<LONG>(static_cast<int64_t>(at) >> 32);
  return static_cast<DWORD>(at);
}

namespace {

// The whole-file range of the lock calls; false (ERROR_INVALID_PARAMETER) for any other.
bool wholeFile(DWORD reserved, DWORD bytesLow, DWORD bytesHigh, const OVERLAPPED* overlapped) {
  if (reserved != 0 || !overlapped || overlapped->Offset != 0 || overlapped->OffsetHigh != 0 ||
      bytesLow != 0xFFFFFFFFu || bytesHigh != 0xFFFFFFFFu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

BOOL lockOperation(HANDLE file, int operation) {
  const int fd = win32::fdOf(file);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return TRUE;
  SetLastError(errno == EWOULDBLOCK ? ERROR_LOCK_VIOLATION : errorOf(errno));
  return FALSE;
}

}  // namespace

BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                OVERLAPPED* overlapped) {
  if (!wholeFile(reserved, bytesLow, bytesHigh, overlapped)) return FALSE;
  const int operation = ((flags & LOCKFILE_EXCLUSIVE_LOCK) ? LOCK_EX : LOCK_SH) |
                        ((flags & LOCKFILE_FAIL_IMMEDIATELY) ? LOCK_NB : 0);
  return lockOperation(file, operation);
}

BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, OVERLAPPED* overlapped) {
  if (!wholeFile(reserved, bytesLow, bytesHigh, overlapped)) return FALSE;
  return lockOperation(file, LOCK_UN);
}

BOOL IsFileOwnerOnlyWritable(HANDLE file) {
  const int fd = win32::fdOf(file);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) return FALSE;
  if (!S_ISREG(info.st_mode)) return FALSE;
  if (info.st_uid != ::geteuid() && info.st_uid != 0) return FALSE;
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
