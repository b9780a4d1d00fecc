#include "metaFileIo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "metaTextFormat.h"

namespace metastore {

namespace {

// The kind of a file that is not a regular one.
const char* notRegular(mode_t mode) { return S_ISDIR(mode) ? "it is a folder" : "it is not a regular file"; }

constexpr size_t kFirstChunk = size_t{64} << 10;

// Reads fd to its end into text; sizeHint is where the first read aims (the file's size, when
// known). Never holds more than limit + 1 bytes: that byte tells the text is over the bound.
bool readToEnd(int fd, size_t limit, size_t sizeHint, const char* tooLarge, std::string& text,
               std::string& message) {
  text.clear();
  // The text is sized to the room once per growth and the reads fill it from used on, so the
  // bytes cleared by resizing add up to the final size, however short each read is (a pipe).
  size_t room = std::min(std::max(sizeHint + 1, kFirstChunk), limit + 1);
  size_t used = 0;
  const auto fail = [&](std::string why) {
    text.clear();
    text.shrink_to_fit();
    message = std::move(why);
    return false;
  };
  for (;;) {
    if (used == room) room = std::min(room * 2, limit + 1);
    if (used > limit) return fail(tooLarge);
    if (text.size() != room) text.resize(room);
    const ssize_t n = ::read(fd, text.data() + used, room - used);
    const int error = errno;
    if (n > 0) {
      used += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) {
      text.resize(used);
      return true;
    }
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // A descriptor left non-blocking by whoever handed it over: wait for data.
      pollfd wait{fd, POLLIN, 0};
      (void)::poll(&wait, 1, -1);
      continue;
    }
    return fail("the file cannot be read: " + metaCauseOf(error));
  }
}

class fileSinkC final : public metaTextSinkC {
 public:
  explicit fileSinkC(int fd) : fd_(fd) {}
  bool put(const char* data, size_t size) override {
    while (size) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links from path to the file they end at (path then names it). exists tells
// whether that file is there; st describes it.
bool followLinks(std::string& path, struct stat& st, bool& exists, std::string& message) {
  for (int hops = 0;; ++hops) {
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) {
        exists = false;
        return true;
      }
      message = "the file cannot be written: " + metaCauseOf(errno);
      return false;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return true;
    }
    if (hops == 40) {
      message = "the file cannot be written: " + metaCauseOf(ELOOP);
      return false;
    }
    std::string target(static_cast<size_t>(std::max<off_t>(st.st_size, 0)) + 256, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) {
      message = "the file cannot be written: " + metaCauseOf(n < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    target.resize(static_cast<size_t>(n));
    path = target[0] == '/' ? target : folderOf(path) + "/" + target;
  }
}

// May this process write the existing file? Root passes every access check, so a file that
// nobody may write is refused by its mode first.
bool mayWrite(const std::string& path, const struct stat& st, std::string& message) {
  if (!S_ISREG(st.st_mode)) {
    message = std::string("the file cannot be written: ") + notRegular(st.st_mode);
    return false;
  }
  if ((st.st_mode & 0222) == 0) {
    message = "the file cannot be written: it is read-only";
    return false;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    message = "the file cannot be written: " + metaCauseOf(errno);
    return false;
  }
  return true;
}

// Creates a new hidden file in folder, named after name and within the folder's name limit;
// answers its descriptor (and its path in temp) or -1 with errno set.
int createTemporary(const std::string& folder, const std::string& name, mode_t mode, std::string& temp) {
  long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = 255;
  // "." + stem + "." + six characters.
  const size_t stem = std::min(name.size(), static_cast<size_t>(std::max(nameMax - 8, 1L)));
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
      // No entropy yet: the time and the attempt keep names apart well enough with O_EXCL.
      const auto seed = static_cast<uint64_t>(std::time(nullptr)) * 7919u +
                        static_cast<uint64_t>(attempt) * 104729u + static_cast<uint64_t>(::getpid());
      for (size_t k = 0; k < sizeof random; ++k) random[k] = static_cast<unsigned char>(seed >> (k * 8));
    }
    std::string suffix(6, 'x');
    for (size_t k = 0; k < sizeof random; ++k) suffix[k] = letters[random[k] % (sizeof letters - 1)];
    temp = (folder == "/" ? std::string() : folder) + "/." + name.substr(0, stem) + "." + suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::string metaCauseOf(int error) {
  switch (error) {
    case ENOENT:
      return "no such file";
    case ENOTDIR:
      return "a part of the path is not a folder";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "it is a folder";
    case ELOOP:
      return "too many symbolic links";
    case ENAMETOOLONG:
      return "the name is too long";
    case EROFS:
      return "the file system is read-only";
    case ENOSPC:
      return "no space left on the device";
    case EDQUOT:
      return "the disk quota is used up";
    case EFBIG:
      return "the file would be too large";
    case EIO:
      return "input/output error";
    default: {
      char buffer[128];
      std::string text = strerror_r(error, buffer, sizeof buffer);
      if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
    }
  }
}

bool metaReadFileText(const char* path, size_t limit, std::string& text, std::string& message) {
  text.clear();
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    message = "the file cannot be opened: " + metaCauseOf(errno);
    return false;
  }
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) != 0) {
    message = "the file cannot be read: " + metaCauseOf(errno);
  } else if (!S_ISREG(st.st_mode)) {
    message = std::string("the file cannot be read: ") + notRegular(st.st_mode);
  } else if (static_cast<uint64_t>(st.st_size) > limit) {
    message = "the file is larger than the reader accepts";
  } else {
    ok = readToEnd(fd, limit, static_cast<size_t>(st.st_size), "the file is larger than the reader accepts",
                   text, message);
  }
  ::close(fd);
  return ok;
}

bool metaReadStreamText(int fd, size_t limit, std::string& text, std::string& message) {
  text.clear();
  constexpr const char* tooLarge = "the input is larger than the reader accepts";
  struct stat st {};
  size_t hint = 0;
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      message = std::string("the file cannot be read: ") + notRegular(st.st_mode);
      return false;
    }
    if (S_ISREG(st.st_mode)) {
      const off_t at = ::lseek(fd, 0, SEEK_CUR);
      const uint64_t left = static_cast<uint64_t>(std::max<off_t>(st.st_size - std::max<off_t>(at, 0), 0));
      if (left > limit) {
        message = tooLarge;
        return false;
      }
      hint = static_cast<size_t>(left);
    }
  }
  return readToEnd(fd, limit, hint, tooLarge, text, message);
}

bool metaReplaceFile(const char* path,
                     const std::function<bool(metaTextSinkC& sink, std::string& message)>& write,
                     std::string& message) {
  message.clear();
  if (!path || !*path) {
    message = "the file cannot be written: no file name";
    return false;
  }
  std::string target = path;
  struct stat st {};
  bool exists = false;
  if (!followLinks(target, st, exists, message)) return false;
  if (exists && !mayWrite(target, st, message)) return false;

  const std::string folder = folderOf(target);
  std::string temp;
  // An existing file's copy stays private until it has the old file's owner and mode; a new
  // file gets the usual mode from the process's umask.
  const int fd = createTemporary(folder, nameOf(target), exists ? 0600 : 0666, temp);
  if (fd < 0) {
    const int error = errno;
    message = "the file cannot be written: " +
              (error == ENOENT ? std::string("its folder does not exist")
                               : "no temporary file can be made in its folder (" + metaCauseOf(error) + ")");
    return false;
  }
  fileSinkC sink(fd);
  std::string writerMessage;
  bool ok = write(sink, writerMessage);
  int error = sink.error();
  if (!ok && !error) {
    message = "the file cannot be written: " +
              (writerMessage.empty() ? std::string("the text could not be made") : writerMessage);
  }
  // Each step runs while the ones before it succeeded; the first failure keeps its cause.
  auto step = [&ok, &error](bool done) {
    if (ok && !done) {
      ok = false;
      error = errno;
    }
  };
  if (ok && exists) {
    // The owner first: changing it clears the set-id bits, which the mode then puts back. Only
    // the superuser may give a file away; the group may still be kept.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    step(::fchmod(fd, st.st_mode & 07777) == 0);
  }
  if (ok) step(::fsync(fd) == 0);
  step(::close(fd) == 0);
  if (ok) step(::rename(temp.c_str(), target.c_str()) == 0);
  if (!ok) {
    ::unlink(temp.c_str());
    if (message.empty()) message = "the file cannot be written: " + metaCauseOf(error);
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace metastore
