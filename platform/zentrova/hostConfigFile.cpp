/*
 * Serves scripted calls that read, change and save a configuration file, and replaces a file on
 * disk in one step. The answering object keeps a path and a list of lines between calls: setting
 * the name only stores the path, loading refills the lines from disk, and the entry calls work on
 * the lines in memory alone. Nothing reaches the disk until a save, so unsaved changes are lost at
 * the next load.
 */
#include "hostConfigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "hostSimulation.h"

namespace {

constexpr hostShapeS configMembers[] = {
    {"setconfigname", hostMemberMethod, 1}, {"loadconfig", hostMemberMethod, 0},
    {"saveconfig", hostMemberMethod, 0},    {"entryexists", hostMemberMethod, 2},
    {"getentry", hostMemberMethod, 2},      {"addentry", hostMemberMethod, 3},
};

std::string local(const hostVariantC& value) { return value.toString().toLocal8Bit(); }

}  // namespace

namespace {

// A new file beside the target (".name.<pid>.<n>"), for this process alone, with mode less the
// umask; -1 (errno set) when none can be made.
int createBeside(const std::string& folder, const std::string& name, mode_t mode, std::string& temporary) {
  // Threads share the process id, so the atomic counter gives each attempt its own number. O_EXCL
  // refuses a name that already exists, and the loop then tries the next one.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + "/." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool hostWriteFileAtomically(const std::string& path, const std::string& text, std::string* cause,
                             mode_t newMode) {
  // "a.cfg" gives the folder "."; "/a.cfg" gives an empty folder, which createBeside still turns
  // into a name under "/".
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary;
  const int fd = createBeside(folder, name, newMode, temporary);
  if (fd < 0) {
    if (cause) *cause = std::strerror(errno);
    return false;
  }
  // Each step runs while the ones before it succeeded; the first failure keeps its cause.
  int error = 0;
  auto step = [&error](bool done) {
    if (!error && !done) error = errno ? errno : EIO;
  };
  // The new file keeps the old one's permissions.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) step(::fchmod(fd, old.st_mode & 07777) == 0);
  for (size_t done = 0; !error && done < text.size();) {
    // A write that returns 0 sets no errno; clearing it first makes step record EIO instead of a
    // stale code.
    errno = 0;
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    step(n > 0);
    if (n > 0) done += static_cast<size_t>(n);
  }
  // The data has to be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (!error) step(::fsync(fd) == 0);
  // Runs after a failure too, so that the descriptor is not leaked.
  step(::close(fd) == 0);
  if (!error) step(::rename(temporary.c_str(), path.c_str()) == 0);
  if (error) {
    (void)::unlink(temporary.c_str());
    if (cause) *cause = std::strerror(error);
    return false;
  }
  return true;
}

hostConfigFileC::hostConfigFileC(hostSimulationC& host) : hostOwnObjectC(host, className, configMembers) {}

unsigned hostConfigFileC::answer(const std::string& member, unsigned, const hostVariantListC& arguments,
                                 hostVariantC& result, std::string&) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (member == "setconfigname") {
    path_ = local(arguments.at(0));
    result = int32_t{1};
  } else if (member == "loadconfig") {
    lines_.clear();
    std::ifstream in(path_, std::ios::binary);
    for (std::string line; in && std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
    // A file that cannot be opened never reaches its end and answers 0, with the old lines already
    // dropped; an empty file answers 1.
    result = int32_t{in.eof() && !in.bad() ? 1 : 0};
  } else if (member == "saveconfig") {
    std::string text;
    // Loading strips a final '\r', so a file with "\r\n" endings is saved with "\n" alone.
    for (const std::string& line : lines_) text += line + "\n";
    result = int32_t{!path_.empty() && hostWriteFileAtomically(path_, text) ? 1 : 0};
  } else if (member == "entryexists" || member == "getentry") {
    std::string value;
    const bool found = configFindEntry(lines_, local(arguments.at(0)), local(arguments.at(1)), value);
    if (member == "entryexists") {
      result = int32_t{found ? 1 : 0};
    } else {
      result = hostStringC::fromLocal8Bit(value.c_str(), static_cast<int32_t>(value.size()));
    }
  } else {
    // Takes whatever name the branches above did not match, so a new member in configMembers needs
    // its own branch before this one.
    configSetEntry(lines_, local(arguments.at(0)), local(arguments.at(1)), local(arguments.at(2)));
    result = int32_t{1};
  }
  return 0;
}
