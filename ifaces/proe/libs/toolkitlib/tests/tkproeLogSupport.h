// The log of a piece of work as the core library stand-in writes it into the file QUILCORE_LOG_FILE
// names, with each entry's place made stable: "<file>#<n>", n counting the distinct lines of that
// file in the order they first appear, so expected files do not change with line numbers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "QuilCore/loader/tests/coreTestSupport.h"
#include "quilcore/quilcoreLogControl.h"

namespace tkproetest {

struct placeS {
  std::string file;  // base name
  int line = 0;
};

// One entry: its kind and level ("[trace] 0"), its place and its text.
struct entryS {
  std::string kind;
  placeS place;
  std::string text;
};

inline std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "[trace] 0 /x/tkproe.cpp:12: text" into its parts; an entry of another shape keeps the whole
// line as its kind.
inline entryS parseEntry(const std::string& line) {
  entryS entry;
  size_t placeStart = line.find("] ");
  if (placeStart == std::string::npos) return {line, {}, ""};
  placeStart += 2;
  if (line.rfind("[trace] ", 0) == 0) placeStart = line.find(' ', placeStart) + 1;
  const size_t placeEnd = line.find(": ", placeStart);
  const size_t colon = placeEnd == std::string::npos ? std::string::npos : line.rfind(':', placeEnd - 1);
  if (placeEnd == std::string::npos || colon == std::string::npos || colon < placeStart)
    return {line, {}, ""};
  entry.kind = line.substr(0, placeStart - 1);
  const std::string path = line.substr(placeStart, colon - placeStart);
  entry.place.file = path.substr(path.find_last_of('/') + 1);
  entry.place.line = std::atoi(line.substr(colon + 1, placeEnd - colon - 1).c_str());
  entry.text = line.substr(placeEnd + 2);
  return entry;
}

// The entries as lines with stable places.
inline std::vector<std::string> normalised(const std::vector<entryS>& entries) {
  std::map<std::string, std::map<int, int>> labels;
  std::vector<std::string> lines;
  for (const entryS& e : entries) {
    if (e.place.file.empty()) {
      lines.push_back(e.kind);
      continue;
    }
    std::map<int, int>& ofFile = labels[e.place.file];
    const auto found = ofFile.emplace(e.place.line, static_cast<int>(ofFile.size()) + 1).first;
    lines.push_back(e.kind + ' ' + e.place.file + '#' + std::to_string(found->second) + ": " + e.text);
  }
  return lines;
}

// Runs work with the log written into a file of the test's own through QUILCORE_LOG_FILE (tracing
// and message entries as asked) and answers the entries it wrote; the log's settings are the
// environment's again afterwards.
template <class Work>
std::vector<entryS> logOf(bool tracing, Work&& work, bool messages = true) {
  const auto control = coreExport<quilcoreLogControlF>("quilcoreLogControl");
  EXPECT_NE(control, nullptr) << "the core library stand-in is loaded";
  if (!control) return {};
  const quilcoreLogControlS* log = control();
  // A parameterised test's name holds "/"; the process id keeps apart test programs that have a
  // test of the same name and run at the same time.
  std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name) c = c == '/' ? '_' : c;
  const std::string path = testing::TempDir() + "/tkproe_" + name + "-" + std::to_string(getpid()) + ".log";
  std::remove(path.c_str());
  setenv("QUILCORE_LOG_FILE", path.c_str(), 1);
  setenv("QUILCORE_LOG_TRACE", tracing ? "1" : "0", 1);
  setenv("QUILCORE_LOG_MESSAGES", messages ? "1" : "0", 1);
  log->reset();
  work();
  unsetenv("QUILCORE_LOG_FILE");
  unsetenv("QUILCORE_LOG_TRACE");
  unsetenv("QUILCORE_LOG_MESSAGES");
  log->reset();
  std::vector<entryS> entries;
  for (const std::string& line : readLines(path)) entries.push_back(parseEntry(line));
  std::remove(path.c_str());
  return entries;
}

// The tracing switch while work runs (the log's other settings stay).
inline void setTracing(bool on) {
  const auto control = coreExport<quilcoreLogControlF>("quilcoreLogControl");
  ASSERT_NE(control, nullptr);
  control()->setTracing(on);
}

// The lines of an expected file of data/log/ (of another folder below the source tree when folder
// names one, ended by "/").
inline std::vector<std::string> expectedLog(
    const std::string& name, const std::string& folder = "ifaces/proe/libs/toolkitlib/tests/data/log/") {
  const std::string path = std::string(QUIL_SOURCE_DIR) + "/" + folder + name;
  std::vector<std::string> lines = readLines(path);
  EXPECT_FALSE(lines.empty()) << "no expected log " << path;
  return lines;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (const std::string& line : lines) out << line << '\n';
  return out.str();
}

}  // namespace tkproetest
