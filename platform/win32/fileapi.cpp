/*
 * Carries Win32 file calls out on POSIX descriptors. Both CreateFile forms end in openLocal, which
 * turns access and disposition into open flags and wraps the descriptor in a handle; the later
 * calls take the descriptor back with fdOf and treat a negative one as a bad handle. Failed system
 * calls pass their errno through errorOf into SetLastError, and FormatMessageA goes the other way,
 * from such a code to text, over the same table. The two ownership checks are the exception: they
 * answer FALSE without setting an error.
 */
#include "win32/fileapi.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textcodec/utf8.h"
#include "win32/handles.h"
#include "win32/regularFile.h"
#include "win32/winerror.h"

namespace {

// Only what open(2) and the conversion to the local form may use: no allocation.
constexpr size_t maxPathBytes = 4096;

// Win32 codes of errno values, and back (FormatMessageA); errno values without a code of their
// own travel as ERROR_FROM_ERRNO_BIT | errno.
struct CodeOfErrno {
  int error;
  DWORD code;
};
// The first entry of a code gives its text.
constexpr CodeOfErrno codesOfErrnos[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND}, {ENOTDIR, ERROR_FILE_NOT_FOUND},
    {EEXIST, ERROR_FILE_EXISTS},    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {EACCES, ERROR_ACCESS_DENIED},  {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},  {EROFS, ERROR_ACCESS_DENIED},
    {ENOSPC, ERROR_DISK_FULL},      {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_FILE_TOO_LARGE},  {EINVAL, ERROR_INVALID_PARAMETER},
    {EBADF, ERROR_INVALID_HANDLE},  {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
};

// The COM status codes the CAD links meet, with the system's texts: each ends in a line break, as
// the system gives it.
struct StatusText {
  HRESULT status;
  const char* text;
};
constexpr StatusText statusTexts[] = {
    {E_FAIL, "Unspecified error\r\n"},
    {E_POINTER, "Invalid pointer\r\n"},
    {E_INVALIDARG, "The parameter is incorrect.\r\n"},
    {E_NOINTERFACE, "No such interface supported\r\n"},
    {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.\r\n"},
    {DISP_E_UNKNOWNINTERFACE, "Unknown interface.\r\n"},
    {DISP_E_MEMBERNOTFOUND, "Member not found.\r\n"},
    {DISP_E_PARAMNOTFOUND, "Parameter not found.\r\n"},
    {DISP_E_TYPEMISMATCH, "Type mismatch.\r\n"},
    {DISP_E_UNKNOWNNAME, "Unknown name.\r\n"},
    {DISP_E_NONAMEDARGS, "No named arguments.\r\n"},
    {DISP_E_BADVARTYPE, "Bad variable type.\r\n"},
    {DISP_E_EXCEPTION, "Exception occurred.\r\n"},
    {DISP_E_OVERFLOW, "Out of present range.\r\n"},
    {DISP_E_BADINDEX, "Invalid index.\r\n"},
    {DISP_E_UNKNOWNLCID, "Unknown language.\r\n"},
    {DISP_E_ARRAYISLOCKED, "Memory is locked.\r\n"},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters.\r\n"},
    {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional.\r\n"},
    {DISP_E_BADCALLEE, "Invalid callee.\r\n"},
    {DISP_E_NOTACOLLECTION, "Does not support a collection.\r\n"},
    {DISP_E_DIVBYZERO, "Division by zero.\r\n"},
    {DISP_E_BUFFERTOOSMALL, "Buffer too small\r\n"},
};

// Turns an errno value, or the notRegularFile marker of openRegularFile, into a Win32 code. The
// marker is compared first, so it reaches neither the table nor the fallback.
DWORD errorOf(int code) {
  if (code == win32::notRegularFile) return ERROR_BAD_FILE_TYPE;
  for (const CodeOfErrno& entry : codesOfErrnos) {
    if (entry.error == code) return entry.code;
  }
  // A positive errno outside the table keeps its number: EIO, 5 on Linux, becomes 0x20000005,
  // which FormatMessageA can take apart again. Zero and negative values carry no errno and become
  // ERROR_INVALID_PARAMETER.
  return code > 0 ? ERROR_FROM_ERRNO_BIT | static_cast<DWORD>(code) : ERROR_INVALID_PARAMETER;
}

// Expects a path already in the local form. Access without a read, write or append bit is refused,
// as is an unknown disposition, both before anything is opened or created.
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
  // Append access counts as writing above, so FILE_APPEND_DATA alone gives O_WRONLY | O_APPEND;
  // together with GENERIC_READ it gives O_RDWR | O_APPEND.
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
  int error = 0;
  // The mode 0600 matters only when the call creates the file; an existing file keeps its
  // permissions.
  const int fd = win32::openRegularFile(path, mode, 0600, error);
  if (fd < 0) {
    SetLastError(errorOf(error));
    return INVALID_HANDLE_VALUE;
  }
  return win32::fileHandle(fd);
}

}  // namespace

// Passes the bytes of the path on unconverted. The share mode is ignored, so it keeps no other
// opener out.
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
  // The null test must stay ahead of the conversion, since wcslen reads the path.
  if (!path || security || templateFile ||
      !textcodec::utf8::encodeInto(path, std::wcslen(path), local, sizeof local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return openLocal(local, access, disposition, flags);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* done, void* overlapped) {
  // Cleared before any check, so a failed call leaves a count of 0 behind.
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
  // The cast loses nothing, because read never returns more than the DWORD size it was asked for.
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
  // One write may take only part of the data, so the loop goes on with the rest. If 60 of 100
  // bytes are taken and the next write fails, the answer is FALSE with *done at 60. A size of 0
  // succeeds without a write.
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 sets no errno, hence the fixed code; ending here also keeps the loop from
    // spinning without progress.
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
  // The low half goes through uint32_t so that its sign bit does not spread over the high half:
  // *high = 0 with distance = -1 means 4294967295. Without high, distance is a signed offset and
  // -1 steps back one byte.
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
  // The null test comes before the reads of Offset and OffsetHigh.
  if (reserved != 0 || !overlapped || overlapped->Offset != 0 || overlapped->OffsetHigh != 0 ||
      bytesLow != 0xFFFFFFFFu || bytesHigh != 0xFFFFFFFFu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Shared by locking and unlocking. A wait interrupted by a signal is taken up again.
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
  // EWOULDBLOCK means that another holder has a conflicting lock and LOCK_NB forbade waiting, so
  // it gets its own code instead of the errno fallback.
  SetLastError(errno == EWOULDBLOCK ? ERROR_LOCK_VIOLATION : errorOf(errno));
  return FALSE;
}

}  // namespace

BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                OVERLAPPED* overlapped) {
  if (!wholeFile(reserved, bytesLow, bytesHigh, overlapped)) return FALSE;
  // Flags of 0 ask for a shared lock and wait for it; both flags together, 0x3, give LOCK_EX |
  // LOCK_NB.
  const int operation = ((flags & LOCKFILE_EXCLUSIVE_LOCK) ? LOCK_EX : LOCK_SH) |
                        ((flags & LOCKFILE_FAIL_IMMEDIATELY) ? LOCK_NB : 0);
  return lockOperation(file, operation);
}

BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, OVERLAPPED* overlapped) {
  if (!wholeFile(reserved, bytesLow, bytesHigh, overlapped)) return FALSE;
  return lockOperation(file, LOCK_UN);
}

// Judges the open descriptor and not a path, so renaming or replacing the path does not change
// which file is examined.
BOOL IsFileOwnerOnlyWritable(HANDLE file) {
  const int fd = win32::fdOf(file);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) return FALSE;
  if (!S_ISREG(info.st_mode)) return FALSE;
  if (info.st_uid != ::geteuid() && info.st_uid != 0) return FALSE;
  // Only write bits count: mode 0644 passes, 0664 fails for its group write bit.
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Unlike IsFileOwnerOnlyWritable, this looks at neither file type nor permissions and makes no
// exception for files of root.
BOOL IsFileOwnedByCurrentUser(HANDLE file) {
  const int fd = win32::fdOf(file);
  struct stat info {};
  return fd >= 0 && ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
}

// Only system messages into a caller's buffer are supported. The language argument is ignored.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD, LPSTR buffer, DWORD size,
                     va_list* arguments) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) || source ||
      arguments || !buffer || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* text = nullptr;
  if (messageId == ERROR_BAD_FILE_TYPE) {
    // This code stands for no errno value, so its text comes from reasonText, not strerror.
    text = win32::reasonText(win32::notRegularFile);
  } else if ((messageId & ERROR_FROM_ERRNO_BIT) && (messageId & ~ERROR_FROM_ERRNO_BIT) != 0) {
    text = std::strerror(static_cast<int>(messageId & ~ERROR_FROM_ERRNO_BIT));
  } else {
    for (const CodeOfErrno& entry : codesOfErrnos) {
      if (entry.code == messageId) {
        text = std::strerror(entry.error);
        break;
      }
    }
    // Status texts are consulted only when the errno table had no match; the cast lets the signed
    // HRESULT compare with the unsigned message id.
    for (const StatusText& entry : statusTexts) {
      if (text) break;
      if (static_cast<DWORD>(entry.status) == messageId) text = entry.text;
    }
  }
  if (!text) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  const size_t length = std::strlen(text);
  // Text is never cut short. The terminator needs room too: the 16 characters of "Invalid index."
  // with its line break need a size of at least 17, while the answer is 16.
  if (length >= size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text, length + 1);
  return static_cast<DWORD>(length);
}
