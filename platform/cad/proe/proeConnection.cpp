// The asynchronous connection: a session program runs on its own and keeps, in its session
// folder, its process id, the session's state and an advisory lock; a connected process holds the
// lock, works on the state it loaded and writes it back when it disconnects (TOOLKIT.md,
// "Sessions").
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cad/proe/proeSessionFolder.h"
#include "cad/proe/proeStandin.h"
#include "win32/childProcess.h"

namespace proe {

namespace {

namespace fs = std::filesystem;

// Bounds of the waits for the session program, in seconds of the stand-in's clock.
constexpr double startBound = 30.0;
// How long ProEngineerEnd waits after SIGTERM before it sends SIGKILL.
constexpr double endBound = 30.0;

// A lockFile of -1 means no lock is held. The lock is taken before connected becomes true, so a
// failed attempt can hold one while connected is still false.
struct connectionS {
  bool connected = false;
  int lockFile = -1;
  pid_t program = 0;
  std::string folder;
};
// The process has this one record, hence at most one connection at a time; its address also serves
// as the handle.
connectionS connection;

// Closing the descriptor releases the flock. The reset also clears program and folder, so callers
// that need them must use or copy them before. Calling it without a lock is harmless.
void unlock() {
  if (connection.lockFile >= 0) ::close(connection.lockFile);
  connection = {};
}

// Takes the session folder's lock within clockSeconds; false when another holds it so long.
bool lockWithin(const std::string& folder, double clockSeconds) {
  // O_CLOEXEC keeps programs started later from inheriting the descriptor, which would hold the
  // lock beyond our close. O_NOFOLLOW makes the open fail if the lock file's path is a symbolic
  // link.
  const int file = ::open(lockFilePath(folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) return false;
  // Each attempt is non-blocking, because a blocking flock could not keep to the time limit.
  if (!waitFor(clockSeconds, [&] { return ::flock(file, LOCK_EX | LOCK_NB) == 0; })) {
    ::close(file);
    return false;
  }
  // From here on unlock() owns the descriptor, so a caller that fails later must call it.
  connection.lockFile = file;
  return true;
}

// Loads the state into the stand-in's session, which it replaces; false with the message on
// standard error.
bool loadState(standinC& standin, const std::string& folder) {
  IMetaTreeApi* store = standin.store();
  std::string error;
  std::vector<std::unique_ptr<proMdlS>> models;
  std::string directory;
  sessionSettingsS settings;
  // Everything is read into locals first, so a failed read leaves the models and settings now in
  // session untouched.
  if (!store || !readSessionState(*store, stateFilePath(folder), directory, settings, models, error)) {
    std::fprintf(stderr, "proe: %s: %s\n", stateFilePath(folder).c_str(), error.c_str());
    return false;
  }
  standin.eraseAll();
  for (auto& model : models) standin.add(std::move(model));
  standin.setWorkingDirectory(directory);
  standin.settings() = std::move(settings);
  return true;
}

bool writeState(standinC& standin, const std::string& folder) {
  IMetaTreeApi* store = standin.store();
  std::string error;
  if (!store || !writeSessionState(*store, stateFilePath(folder), standin.workingDirectory(),
                                   standin.settings(), standin.models(), error)) {
    std::fprintf(stderr, "proe: %s: %s\n", stateFilePath(folder).c_str(), error.c_str());
    return false;
  }
  return true;
}

// The quotes tell a null pointer, NULL, from the text "NULL".
std::string argument(const char* text) {
  return text ? "\"" + std::string(text) + "\"" : std::string("NULL");
}

// The address is only an identity to compare against, and it is the same for every connection this
// process makes.
ProProcessHandle handleOf() { return reinterpret_cast<ProProcessHandle>(&connection); }

}  // namespace

// The condition is tested before the deadline, so a wait of 0 seconds still tries once. The limit
// is scaled but the 5 ms pause is not: 30 clock seconds at a time scale of 0.01 last 0.3 real
// seconds, still with a test about every 5 ms.
bool waitFor(double clockSeconds, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(clockSeconds * standinC::get().timeScale());
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Lets code outside this file give up the lock, as the record is local here. The session's state
// is not written back.
void dropConnection() { unlock(); }

}  // namespace proe

using proe::standinC;
namespace fs = std::filesystem;

ProError ProEngineerConnectionStart(const char* command, const char* display, ProProcessHandle* p_handle) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProEngineerConnectionStart", proe::argument(command) + ", " + proe::argument(display),
      [&](std::string&) -> ProError {
        if (!p_handle || !command) return PRO_TK_BAD_INPUTS;
        *p_handle = nullptr;
        if (proe::connection.connected) return PRO_TK_GENERAL_ERROR;
        const char* named = std::getenv("PRO_COMM_MSG_EXE");
        // The message program's path as Windows writes it.
        std::string messages = named ? named : "";
        // The file check needs forward slashes: "bin\msg.exe" is looked up as "bin/msg.exe". An
        // unset variable gives an empty path, which is refused below.
        for (char& c : messages)
          if (c == '\\') c = '/';
        std::error_code failed;
        if (messages.empty() || !fs::is_regular_file(messages, failed)) return PRO_TK_GENERAL_ERROR;
        std::vector<std::string> arguments = win32::splitCommandLine(command);
        // Guards the use of arguments[0] below.
        if (arguments.empty()) return PRO_TK_BAD_INPUTS;
        // The command names the program as Windows writes paths.
        for (char& c : arguments[0])
          if (c == '\\') c = '/';
        if (!fs::is_regular_file(arguments[0], failed) || ::access(arguments[0].c_str(), X_OK) != 0)
          return PRO_TK_GENERAL_ERROR;
        const std::string folder = proe::sessionFolder();
        // Starting is refused while a session already runs in the folder; ProEngineerConnect is
        // the way to join that one.
        if (folder.empty() || proe::runningSession(folder)) return PRO_TK_GENERAL_ERROR;
        pid_t program = 0;
        if (win32::startProgram(arguments, program) != 0) return PRO_TK_GENERAL_ERROR;
        win32::reapProgramLater(program);
        // Also ends early when the program dies, so that a failed start does not use up the whole
        // bound. A true result therefore does not prove that the session is up, and the next
        // condition asks again.
        const bool up = proe::waitFor(proe::startBound, [&] {
          return proe::runningSession(folder) == program || !proe::alive(program);
        });
        // The lock comes before the load, so that no other holder changes the state while it is
        // read. Whichever step fails, unlock() copes with the lock being held or not, and the
        // program started here is killed so that no session is left behind.
        if (!up || proe::runningSession(folder) != program || !proe::lockWithin(folder, proe::startBound) ||
            !proe::loadState(standin, folder)) {
          proe::unlock();
          ::kill(program, SIGKILL);
          return PRO_TK_GENERAL_ERROR;
        }
        // Set only after lock and load have succeeded, so connected implies that both are done.
        proe::connection.connected = true;
        proe::connection.program = program;
        proe::connection.folder = folder;
        *p_handle = proe::handleOf();
        return PRO_TK_NO_ERROR;
      });
}

ProError ProEngineerConnect(const char* display, const char* user, const char* context, const char* unused,
                            ProBoolean random_choice, int timeout_sec, ProBoolean* p_random_choice,
                            ProProcessHandle* p_handle) {
  standinC& standin = standinC::get();
  const std::string arguments = proe::argument(display) + ", " + proe::argument(user) + ", " +
                                proe::argument(context) + ", " + proe::argument(unused) + ", " +
                                std::to_string(random_choice) + ", " + std::to_string(timeout_sec);
  return standin.call("ProEngineerConnect", arguments, [&](std::string&) -> ProError {
    if (!p_handle || timeout_sec < 0) return PRO_TK_BAD_INPUTS;
    *p_handle = nullptr;
    // The optional output is defined on the failure paths below too; only success can turn it to
    // true.
    if (p_random_choice) *p_random_choice = PRO_B_FALSE;
    if (proe::connection.connected) return PRO_TK_GENERAL_ERROR;
    const std::string folder = proe::sessionFolder();
    const pid_t program = folder.empty() ? 0 : proe::runningSession(folder);
    if (!program) return PRO_TK_NOT_EXIST;
    // A timeout of 0 makes a single attempt at the lock.
    if (!proe::lockWithin(folder, timeout_sec)) return PRO_TK_GENERAL_ERROR;
    // The program may have ended while the lock was waited for.
    if (proe::runningSession(folder) != program || !proe::loadState(standin, folder)) {
      proe::unlock();
      // Asks again to tell the two failures apart: a program that is gone answers
      // PRO_TK_NOT_EXIST, a state that could not be loaded PRO_TK_GENERAL_ERROR. Unlike a failed
      // start, the program is left running, since this call did not launch it.
      return proe::runningSession(folder) != program ? PRO_TK_NOT_EXIST : PRO_TK_GENERAL_ERROR;
    }
    proe::connection.connected = true;
    proe::connection.program = program;
    proe::connection.folder = folder;
    // Echoes the caller's request; the session is the one in the session folder either way.
    if (p_random_choice) *p_random_choice = random_choice ? PRO_B_TRUE : PRO_B_FALSE;
    *p_handle = proe::handleOf();
    return PRO_TK_NO_ERROR;
  });
}

ProError ProEngineerStatusGet() {
  standinC& standin = standinC::get();
  return standin.call("ProEngineerStatusGet", "", [&](std::string&) -> ProError {
    // Only reports: when the program has died the record stays connected, so ProEngineerDisconnect
    // still accepts the handle.
    return proe::connection.connected && proe::alive(proe::connection.program) ? PRO_TK_NO_ERROR
                                                                               : PRO_TK_GENERAL_ERROR;
  });
}

ProError ProEngineerDisconnect(ProProcessHandle* p_handle, int timeout_sec) {
  standinC& standin = standinC::get();
  return standin.call("ProEngineerDisconnect",
                      std::string(p_handle ? "HANDLE" : "NULL") + ", " + std::to_string(timeout_sec),
                      [&](std::string&) -> ProError {
                        if (!p_handle || *p_handle != proe::handleOf() || !proe::connection.connected)
                          return PRO_TK_BAD_INPUTS;
                        // If the program has ended, nothing is written and the disconnect counts
                        // as a success. Otherwise the state must be written before unlock(), while
                        // the lock still keeps other processes out.
                        const bool written = !proe::alive(proe::connection.program) ||
                                             proe::writeState(standin, proe::connection.folder);
                        // Runs even when writing failed: the caller then gets PRO_TK_GENERAL_ERROR
                        // but is disconnected all the same, with no model left in session.
                        standin.eraseAll();
                        proe::unlock();
                        *p_handle = nullptr;
                        return written ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
                      });
}

ProError ProEngineerEnd() {
  standinC& standin = standinC::get();
  return standin.call("ProEngineerEnd", "", [&](std::string&) -> ProError {
    if (!proe::connection.connected) return PRO_TK_GENERAL_ERROR;
    const pid_t program = proe::connection.program;
    const std::string folder = proe::connection.folder;
    ::kill(program, SIGTERM);
    // SIGTERM gives the program the chance to end by itself; SIGKILL follows only when the bound
    // has passed.
    if (!proe::waitFor(proe::endBound, [&] { return !proe::alive(program); })) ::kill(program, SIGKILL);
    // Done while the lock is still held. Unlike ProEngineerDisconnect, this path does not write
    // the models in session back; they are dropped along with the session.
    proe::clearSession(folder);
    standin.eraseAll();
    proe::unlock();
    return PRO_TK_NO_ERROR;
  });
}
