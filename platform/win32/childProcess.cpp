/*
 * Splits Windows command lines into arguments and runs programs from such lists as child
 * processes. A pid given by startProgram has to be reaped once, by waitProgram, by waitProgramFor
 * or by the watcher behind reapProgramLater; after that the system may reuse the number. The
 * functions keep no state between calls.
 */
#include "win32/childProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "win32/objbase.h"

extern char** environ;

namespace win32 {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  size_t at = 0;
  const size_t end = line.size();
  while (at < end && isBlank(line[at])) ++at;
  if (at == end) return arguments;
  // The program: quotes toggle, backslashes are plain.
  std::string program;
  // For example, "C:\a b\c.exe" in quotes gives C:\a b\c.exe: the blank is kept and the
  // backslashes stay as they are.
  bool quoted = false;
  for (; at < end && (quoted || !isBlank(line[at])); ++at) {
    if (line[at] == '"') {
      quoted = !quoted;
    } else {
      program.push_back(line[at]);
    }
  }
  arguments.push_back(std::move(program));
  for (;;) {
    while (at < end && isBlank(line[at])) ++at;
    if (at == end) break;
    std::string argument;
    quoted = false;
    while (at < end && (quoted || !isBlank(line[at]))) {
      size_t backslashes = 0;
      while (at < end && line[at] == '\\') {
        ++backslashes;
        ++at;
      }
      if (at < end && line[at] == '"') {
        // Three backslashes and a quote give one backslash (3 / 2) and, as 3 is odd, a plain
        // quote; two give one backslash, and the quote then acts on the quoting.
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument.push_back('"');
          ++at;
        } else if (quoted && at + 1 < end && line[at + 1] == '"') {
          // Both quotes are consumed and quoting stays on, so "a""b" is the one argument a"b.
          argument.push_back('"');
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
        continue;
      }
      argument.append(backslashes, '\\');
      // The run of backslashes may have stopped at a blank or at the end, so both are tested again
      // before a character is taken.
      if (at < end && (quoted || !isBlank(line[at]))) argument.push_back(line[at++]);
    }
    // Pushed even when empty, so "" on the line arrives as an empty argument.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

int startProgram(const std::vector<std::string>& arguments, pid_t& pid) {
  pid = 0;
  if (arguments.empty()) return EINVAL;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The pointers borrow the strings of arguments, which outlive the spawn call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  if (const int failure = posix_spawnattr_init(&attributes); failure != 0) return failure;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // A child would otherwise inherit this thread's blocked signals and the process's ignored ones.
  // Both settings take effect only through the flags below.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  if (const int failure = posix_spawn_file_actions_init(&actions); failure != 0) {
    posix_spawnattr_destroy(&attributes);
    return failure;
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  const int failure = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // After a failure the content of pid is unspecified, so it is put back to 0.
  if (failure != 0) pid = 0;
  return failure;
}

int waitProgram(pid_t pid) {
  int status = 0;
  pid_t ended = 0;
  do {
    ended = waitpid(pid, &status, 0);
  } while (ended < 0 && errno == EINTR);
  if (ended != pid) return -1;
  // A child ended by SIGKILL (9) answers 137, the same as one that exits with 137 itself.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// waitpid has no time limit, so this polls. The child is checked before the deadline, so even a
// limit of 0 reports one that has already ended.
int waitProgramFor(pid_t pid, std::chrono::milliseconds limit, bool& timedOut) {
  timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended < 0 && errno == EINTR) continue;
    if (ended < 0 || (ended != 0 && ended != pid)) return -1;
    if (ended == pid) return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    // Short pauses at first (most programs end soon), then at most 50 ms.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  // SIGKILL cannot be caught or ignored, so the unlimited wait after it is expected to be short.
  // An answer of -1 without timedOut means that waiting itself failed.
  timedOut = true;
  (void)kill(pid, SIGKILL);
  (void)waitProgram(pid);
  return -1;
}

void reapProgramLater(pid_t pid) {
  // The watcher lives in the process-wide library: this module may be unloaded before the child
  // ends.
  QuilReapProgramLater(static_cast<DWORD>(pid));
}

}  // namespace win32
