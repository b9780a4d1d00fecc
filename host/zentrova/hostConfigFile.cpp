/*
 * Keeps a configuration file in memory as a list of raw lines and answers calls on it by member
 * name. Loading fills the list from the path set before; lookups and additions then work on the
 * lines alone, and nothing reaches the disk until the lines are saved. Finding and setting entries
 * is left to the configtext functions, as is the file writing behind hostWriteFileAtomically.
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

bool hostWriteFileAtomically(const std::string& path, const std::string& text, std::string* cause,
                             mode_t newMode) {
  return configWriteFile(path, text, cause, newMode);
}

hostConfigFileC::hostConfigFileC(hostSimulationC& host) : hostOwnObjectC(host, className, configMembers) {}

unsigned hostConfigFileC::answer(const std::string& member, unsigned, const hostVariantListC& arguments,
                                 hostVariantC& result, std::string&) {
  // Held for the whole call, as each member reads or changes the path or the lines.
  std::lock_guard<std::mutex> lock(mutex_);
  if (member == "setconfigname") {
    path_ = local(arguments.at(0));
    result = int32_t{1};
  } else if (member == "loadconfig") {
    lines_.clear();
    std::ifstream in(path_, std::ios::binary);
    for (std::string line; in && std::getline(in, line);) {
      // A CRLF file loses its carriage returns here, so a later save writes it with "\n" alone.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
    // An empty file still reaches its end and answers 1; one that did not open never does and
    // answers 0.
    result = int32_t{in.eof() && !in.bad() ? 1 : 0};
  } else if (member == "saveconfig") {
    std::string text;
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
    // What no branch above names lands here, so a new entry in configMembers needs its own branch.
    configSetEntry(lines_, local(arguments.at(0)), local(arguments.at(1)), local(arguments.at(2)));
    result = int32_t{1};
  }
  return 0;
}
