// The watcher threads that reap the children a module leaves to them (win32::reapProgramLater).
// They live here, in the process-wide library, which stays loaded for the life of the process: a
// module that started a local server may be unloaded while its program still runs, and the thread
// that waits for that program must not return into the module's unmapped code.
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "win32/objbase.h"

void QuilReapProgramLater(DWORD pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the child stays unreaped until this process ends.
  }
}
