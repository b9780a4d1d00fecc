// "WScript.Shell": the host's object that starts programs, created through the engine. Its calls
// go to the host's journal like those of the scripted objects.
#pragma once

#include <string>

#include "hostOwnObject.h"

class hostSimulationC;

// Run(program, window style, wait). The program is an array of texts, the argument list with the
// program first, or one text, a Windows command line split by win32::splitCommandLine; it is
// started without a shell and gets the process environment as it is at the call. The window style
// is ignored. With a wait flag that is not 0 the call waits for the program's end and answers its
// exit code (128 + the signal number for a program a signal ended); with 0 it answers 0 at once
// and the program is reaped when it ends.
class hostShellC final : public hostOwnObjectC {
 public:
  static constexpr const char* className = "WScript.Shell";

  explicit hostShellC(hostSimulationC& host);

 private:
  unsigned answer(const std::string& member, unsigned flags, const hostVariantListC& arguments,
                  hostVariantC& result, std::string& error) override;
};
