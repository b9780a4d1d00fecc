// The host program of the build's installation tree run as a user runs it, for the tests of
// translator plug-ins: its exit status and its output lines.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

struct runS {
  int status = -1;
  std::vector<std::string> lines;
};

// Runs the host with the arguments (quoted for the shell), standard error joined to the output
// unless streams says otherwise; prefix comes first ("env NAME=value", say).
inline runS runHost(const std::string& arguments, const std::string& streams = "2>&1",
                    const std::string& prefix = "") {
  runS run;
  const std::string command =
      prefix + " '" QUIL_INST_DIR "/bin/x86/64/zentrova' " + arguments + " " + streams;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::string text;
  char buffer[1024];
  while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

inline bool has(const runS& run, const std::string& line) {
  return std::find(run.lines.begin(), run.lines.end(), line) != run.lines.end();
}

inline std::string shown(const runS& run) {
  std::string text;
  for (const std::string& line : run.lines) text += line + "\n";
  return text;
}

// The lines of the run that are neither the host's nor the engine's: what --caps printed.
inline std::string printed(const runS& run) {
  std::string text;
  for (const std::string& line : run.lines) {
    if (line.rfind("zentrova: ", 0) != 0 && line.rfind("  engine: ", 0) != 0) text += line + "\n";
  }
  return text;
}

// Whether a plug-in description's DATE is a compiler stamp: the compiler's date ("Mmm dd yyyy"),
// a colon and its time ("hh:mm:ss"). The day is not compared with the test's own: the plug-in and
// the test are compiled at different moments (a build may pass midnight, a cached object keeps
// the day it was first compiled).
inline bool isCompilerStamp(const std::string& stamp) {
  static const std::regex form("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}:[0-9]{2}:[0-9]{2}:[0-9]{2}");
  return std::regex_match(stamp, form);
}
