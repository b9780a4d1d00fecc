// Internal to the stand-in and its session program: the session folder (QUIL_PROE_SESSION, by
// default $XDG_RUNTIME_DIR/quil-proe, mode 0700) with the program's process id ("pid"), the
// session's state ("state", written through the tree store) and the advisory lock ("lock").
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/proe/proeStandin.h"

namespace proe {

// The session folder, made when missing; empty when it cannot be made or is no folder of the
// user's.
std::string sessionFolder();
std::string pidFilePath(const std::string& folder);
std::string stateFilePath(const std::string& folder);
std::string lockFilePath(const std::string& folder);

// Whether the process runs (a process that ended and waits to be reaped does not).
bool alive(pid_t pid);
// The process id of the session program that runs, or 0; the id and state a program that no
// longer runs left behind are cleared, so that they never count as a session.
pid_t runningSession(const std::string& folder);
// Removes the id and the state.
void clearSession(const std::string& folder);
// Writes the process id whole (beside the file, renamed over it).
bool writePid(const std::string& folder, pid_t pid);

// The state: the working directory, the options and default layers, and the models in session, in
// their order, each with its layers and external data (proeModelData.h).
//   PROESESSION( DIRECTORY("/work/") OPTIONS( ... ) DEFAULTLAYERS( ... ) MODEL( NAME("bracket")
//   TYPE(2) FOLDER("/work/") VERSION(3) UNITS("mmKs") SKELETON LAYERS( ... ) EXTDATA( ... ) ) ... )
bool writeSessionState(IMetaTreeApi& store, const std::string& path, const std::string& directory,
                       const sessionSettingsS& settings, const std::vector<proMdlS*>& models,
                       std::string& error);
bool readSessionState(IMetaTreeApi& store, const std::string& path, std::string& directory,
                      sessionSettingsS& settings, std::vector<std::unique_ptr<proMdlS>>& models,
                      std::string& error);

}  // namespace proe
