// Files: CreateFileW/CreateFileA, ReadFile, WriteFile, SetFilePointer, LockFileEx, UnlockFileEx
// and CloseHandle on POSIX file descriptors; folders: CreateDirectoryW, RemoveDirectoryW,
// DeleteFileW, CopyFileW and the listing FindFirstFileW/FindNextFileW/FindClose (folderapi.cpp). Only the
// flags the system uses are declared.
//
// A file handle carries its descriptor; no memory is allocated and no lock is taken, so every
// call here may be made from a signal handler (the crash log is written that way). Descriptors
// are never inherited by child processes. A file the stand-in creates is readable and writable
// by its owner only, as a user's private files are.
#pragma once

#include "win32/winbase.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
// Writes always go to the end of the file.
constexpr DWORD FILE_APPEND_DATA = 0x0004;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// A symbolic link (of a file, or with FILE_ATTRIBUTE_DIRECTORY of a folder).
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD IO_REPARSE_TAG_SYMLINK = 0xA000000Cu;
// The last component of the path is opened itself, never followed when it is a link: a call
// with it fails on a link.
constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_DISK_FULL = 112;
// The path names no regular file: a FIFO, a device, a socket, a file of the kernel's interface
// file systems (/proc, /sys). A folder gives ERROR_ACCESS_DENIED, as on Windows.
constexpr DWORD ERROR_BAD_FILE_TYPE = 222;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;
// Any other failure of the operating system answers this bit with the errno value (bit 29 marks
// a code that Windows leaves to applications). FormatMessageA gives the text of every code here.
constexpr DWORD ERROR_FROM_ERRNO_BIT = 0x20000000u;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// The file's handle, or INVALID_HANDLE_VALUE with the reason in GetLastError. Only regular files
// are opened, and the open never waits: a path that names anything else (a FIFO, a device, a
// /proc file) fails with ERROR_BAD_FILE_TYPE, a folder with ERROR_ACCESS_DENIED, judged by the
// file that was opened. The wide path is converted to the local form (UTF-8) into a fixed buffer:
// paths of 4096 bytes or more fail with ERROR_INVALID_PARAMETER. Security attributes and template
// files are not supported (pass null).
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
// Reads up to size bytes; *done is 0 at the end of the file. Interrupted reads are resumed.
BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* done, void* overlapped);
// Writes all size bytes unless the device refuses (a full disk: ERROR_DISK_FULL, a file over
// the size limit: ERROR_FILE_TOO_LARGE); *done holds what was written.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* done, void* overlapped);
// Moves the file position; answers the low 32 bits of the new position (high in *high when given).
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method);

// The position of a lock; the locks here always span the whole file, so Offset and OffsetHigh are
// 0. hEvent is not used.
struct OVERLAPPED {
  uintptr_t Internal;
  uintptr_t InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
constexpr DWORD LOCKFILE_FAIL_IMMEDIATELY = 0x1;
constexpr DWORD LOCKFILE_EXCLUSIVE_LOCK = 0x2;

// An advisory lock of the whole file (flock): shared, or exclusive with LOCKFILE_EXCLUSIVE_LOCK;
// waits until it is granted unless LOCKFILE_FAIL_IMMEDIATELY is given (ERROR_LOCK_VIOLATION then).
// Only the range from offset 0 over 0xFFFFFFFF:0xFFFFFFFF bytes is taken; any other range, or a
// null overlapped, fails with ERROR_INVALID_PARAMETER. Locks of two handles conflict also inside
// one process; closing the handle releases its lock.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                OVERLAPPED* overlapped);
// Releases the lock of LockFileEx (the same range rules).
BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, OVERLAPPED* overlapped);

// In place of reading the owner and the access list of a file's security descriptor: TRUE when
// the open file is a regular file, owned by the calling user or by the system (root), that no one
// but its owner may write. FALSE for any other file or a bad handle.
BOOL IsFileOwnerOnlyWritable(HANDLE file);
// In place of comparing the owner of a file's security descriptor with the caller's user: TRUE
// when the open file belongs to the calling (effective) user, root's files to root only. FALSE
// for any other file or a bad handle.
BOOL IsFileOwnedByCurrentUser(HANDLE file);

// ---- Folders (folderapi.cpp) ----
// Wide paths are converted to the local form (UTF-8); a path that does not convert within 4096
// bytes fails with ERROR_INVALID_PARAMETER. A failure answers FALSE with the reason in
// GetLastError: ERROR_PATH_NOT_FOUND for a missing parent or entry, ERROR_ALREADY_EXISTS,
// ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY (no folder), ERROR_ACCESS_DENIED, or the codes above.

// Makes the folder, readable, writable and searchable by its owner only (as a user's private
// folders are); an existing entry of that name fails with ERROR_ALREADY_EXISTS. Security
// attributes are not supported (pass null).
BOOL CreateDirectoryW(LPCWSTR path, void* security);
// Removes the empty folder. A symbolic link is removed itself, never what it points to.
BOOL RemoveDirectoryW(LPCWSTR path);
// Removes the file or symbolic link (never what it points to); a folder fails with
// ERROR_ACCESS_DENIED.
BOOL DeleteFileW(LPCWSTR path);
// Copies a regular file's content and permissions to the new path (written beside it and put in
// its place when whole). With failIfExists an existing entry of the new path fails with
// ERROR_FILE_EXISTS and is left as it is; without, it is replaced. A source that is no regular
// file fails (a folder with ERROR_ACCESS_DENIED).
BOOL CopyFileW(LPCWSTR existingPath, LPCWSTR newPath, BOOL failIfExists);

struct WIN32_FIND_DATAW {
  // FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_REPARSE_POINT for a symbolic link (with
  // FILE_ATTRIBUTE_DIRECTORY when it points to a folder), else FILE_ATTRIBUTE_NORMAL.
  DWORD dwFileAttributes;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  // IO_REPARSE_TAG_SYMLINK for a link, else 0.
  DWORD dwReserved0;
  WCHAR cFileName[260];
};
// The listing of a folder: the pattern is the folder, a separator ("\\" or "/") and "*"; any other
// pattern fails with ERROR_INVALID_PARAMETER (INVALID_HANDLE_VALUE answered). data gets the first
// entry ("." and ".." are listed as on Windows); entries are described as they are, links not
// followed. An entry whose name does not fit cFileName is passed over. Close the handle with
// FindClose, not CloseHandle.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
// The next entry; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
// Ends the listing; FALSE (ERROR_INVALID_HANDLE) for a handle that is no open listing.
BOOL FindClose(HANDLE find);

// The device name of a drive ("X:"), from the table tests set (win32::setDosDevice): the name
// followed by two terminators, answering the characters stored; 0 with ERROR_FILE_NOT_FOUND for
// a drive the table does not name (the table is empty until a test sets it), and with
// ERROR_INSUFFICIENT_BUFFER when it does not fit maxChars.
DWORD QueryDosDeviceA(LPCSTR deviceName, LPSTR targetPath, DWORD maxChars);

#include <string>
// Control interface for tests: the drive letter's device name (empty: none); no device at all.
namespace win32 {
void setDosDevice(char driveLetter, const std::string& deviceName);
void clearDosDevices();
}  // namespace win32
