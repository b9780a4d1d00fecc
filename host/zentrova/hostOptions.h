// The host program's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostConvert.h"
#include "hostReport.h"

// The host's waits when --wait-limit is not given: ten minutes.
inline constexpr uint32_t hostDefaultWaitLimitSeconds = 600;
// The largest limit that may be given: one day.
inline constexpr uint32_t hostMaxWaitLimitSeconds = 86400;

struct hostOptionsS {
  // The installation tree; empty: the tree the program lies in.
  std::string installation;
  // Plug-in modules to load (file names in the bin folder); empty: every plug-in module there.
  std::vector<std::string> modules;
  // Classes to create through the engine once the modules are loaded.
  std::vector<std::string> createClasses;
  // The host script (HOSTSCRIPT.md) and the file the journal of the calls into the host goes to.
  std::string hostScript;
  std::string hostJournal;
  // The longest wait of the host, in seconds (--wait-limit): for a program that the shell's Run
  // waits for, and for the call-backs of the host script before the engine stops.
  uint32_t waitLimitSeconds = hostDefaultWaitLimitSeconds;
  bool help = false;
  // The translator runs (hostConvert.h).
  hostConvertOptionsS convert;
  // The report run (hostReport.h).
  hostReportOptionsS report;
};

// Reads the arguments (without the program name). False with a message for the user when they
// are not valid.
bool parseHostOptions(const std::vector<std::string>& args, hostOptionsS& options, std::string& error);

const char* hostUsageText();

// The wait limit of this run, set once from the options before anything waits; every wait of the
// host reads it.
void hostSetWaitLimit(uint32_t seconds);
uint32_t hostWaitLimitSeconds();
