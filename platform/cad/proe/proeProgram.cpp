// The session program (bin/proe.exe of the installation): a session that runs on its own until
// it is asked to end (SIGTERM). It writes its process id and an empty session's state into the
// session folder; connected processes work on that state under the folder's lock. It keeps no
// standard streams, so whoever started it never waits on them.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cad/automation/autoControl.h"
#include "cad/proe/proeSessionFolder.h"

int main() {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  // Blocked before anything is written, so that an early request is kept for sigwait.
  if (pthread_sigmask(SIG_BLOCK, &ending, nullptr) != 0) return 1;
  const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nothing >= 0) {
    for (const int stream : {0, 1, 2}) (void)::dup2(nothing, stream);
    ::close(nothing);
  }
  const std::string folder = proe::sessionFolder();
  if (folder.empty() || proe::runningSession(folder)) return 1;
  IMetaTreeApi* store = cadauto::loadTreeStore();
  if (!store) return 1;
  std::error_code failed;
  std::string directory = std::filesystem::current_path(failed).string();
  if (directory.empty() || directory.back() != '/') directory += '/';
  std::string error;
  // The state first: a process that sees the id finds the state there.
  if (!proe::writeSessionState(*store, proe::stateFilePath(folder), directory, {}, {}, error) ||
      !proe::writePid(folder, ::getpid()))
    return 1;
  int signal = 0;
  (void)sigwait(&ending, &signal);
  proe::clearSession(folder);
  return 0;
}
