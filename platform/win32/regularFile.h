// Internal: opening the files that the stand-ins read, append to or write. A path may name a FIFO,
// a device, a socket or a file of a kernel interface file system (/proc, /sys): opening or reading
// such a file can block for ever, and writing to it can act as a command. So a file is opened
// without blocking and kept only when the open descriptor is a regular file of an ordinary file
// system; checking the descriptor, not the path, means the file checked is the file used.
//
// Only system calls: nothing is allocated and no lock is taken, so a signal handler may call these.
#pragma once

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace win32 {

// The reason of a refusal that no errno value names: the file is no regular file (a folder is
// refused with EISDIR).
inline constexpr int notRegularFile = -1;

// 0 when the open descriptor is a regular file of an ordinary file system; else the reason
// (EISDIR, notRegularFile or the errno of a failed query).
inline int regularFileCheck(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return notRegularFile;
  struct statfs system {};
  if (::fstatfs(fd, &system) != 0) return errno;
  switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case BINFMTFS_MAGIC:
      return notRegularFile;  // the kernel's interface files look regular but are none
    default:
      return 0;
  }
}

// Opens path with flags (O_NONBLOCK, O_NOCTTY and O_CLOEXEC are added) and, for a new file, mode.
// The descriptor, back in blocking mode, when it is a regular file of an ordinary file system;
// else -1 with the reason in error (an errno value or notRegularFile). Interrupted opens are
// resumed.
inline int openRegularFile(const char* path, int flags, mode_t mode, int& error) {
  int fd;
  do {
    fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A FIFO without a reader, a socket or a device without its driver: no regular file either.
    error = errno == ENXIO ? notRegularFile : errno;
    return -1;
  }
  error = regularFileCheck(fd);
  const int status = error == 0 ? ::fcntl(fd, F_GETFL) : -1;
  if (error == 0 && (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)) error = errno;
  if (error != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The text of a reason of openRegularFile or of a failed read or write: strerror's text, or
// "Not a regular file". Not for signal handlers (strerror is not safe there).
inline const char* reasonText(int error) {
  return error == notRegularFile ? "Not a regular file" : std::strerror(error);
}

}  // namespace win32
