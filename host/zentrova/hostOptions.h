// The host program's command line.
#pragma once

#include <string>
#include <vector>

#include "hostConvert.h"
#include "hostReport.h"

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
