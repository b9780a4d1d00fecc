// What the CAD stand-ins that also run as their own program (a local server) share: the process id
// file their control file's PIDFILE names, and the program's main loop (autoServerProgram.h).
#pragma once

#include <string>

namespace cadauto {

// Writes the process id and a line end to path, whole or not at all (a file beside it renamed
// over it); false when it cannot be written.
bool writeProcessIdFile(const std::string& path);

}  // namespace cadauto
