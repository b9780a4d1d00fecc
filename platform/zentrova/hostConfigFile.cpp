#include "hostConfigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

bool hostWriteFileAtomically(const std::string& path, const std::string& text) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + "/." + name + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  // The new file keeps the old one's permissions; a new one is the user's own (0600).
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) (void)::fchmod(fd, old.st_mode & 07777);
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) (void)::unlink(temporary.c_str());
  return ok;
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
    result = int32_t{in.eof() && !in.bad() ? 1 : 0};
  } else if (member == "saveconfig") {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    result = int32_t{!path_.empty() && hostWriteFileAtomically(path_, text) ? 1 : 0};
  } else if (member == "entryexists" || member == "getentry") {
    std::string value;
    const bool found = hostConfigFindEntry(lines_, local(arguments.at(0)), local(arguments.at(1)), value);
    if (member == "entryexists") {
      result = int32_t{found ? 1 : 0};
    } else {
      result = hostStringC::fromLocal8Bit(value.c_str(), static_cast<int32_t>(value.size()));
    }
  } else {
    hostConfigSetEntry(lines_, local(arguments.at(0)), local(arguments.at(1)), local(arguments.at(2)));
    result = int32_t{1};
  }
  return 0;
}
