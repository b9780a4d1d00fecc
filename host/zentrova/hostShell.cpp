#include "hostShell.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <vector>

#include "hostOptions.h"
#include "hostSimulation.h"
#include "win32/childProcess.h"

namespace {

constexpr hostShapeS shellMembers[] = {{"run", hostMemberMethod, 3}};

// Statuses of a failed start, as Windows gives them: the file is not there, access is denied, any
// other cause.
constexpr unsigned shellFileNotFound = 0x80070002u;
constexpr unsigned shellAccessDenied = 0x80070005u;
constexpr unsigned shellStartFailed = 0x80004005u;
// The call names no program.
constexpr unsigned shellNoProgram = 0x80070057u;
// The program waited for did not end within the wait limit, as Windows gives a timeout.
constexpr unsigned shellTimedOut = 0x800705B4u;

unsigned statusOfStart(int failure) {
  if (failure == ENOENT || failure == ENOTDIR) return shellFileNotFound;
  if (failure == EACCES || failure == EPERM) return shellAccessDenied;
  return shellStartFailed;
}

// The argument list of the first argument of Run: false with the status in status and the cause in
// error when it is none.
bool programOf(const hostVariantC& value, std::vector<std::string>& program, unsigned& status,
               std::string& error) {
  if (value.type() == mzVariantString) {
    program = win32::splitCommandLine(value.toString().toLocal8Bit());
  } else if (value.type() == mzVariantArray) {
    hostVariantListC list;
    (void)value.getExt(list);
    for (int32_t k = 0; k < list.count(); ++k) {
      const hostVariantC element = list.at(k);
      if (element.type() != mzVariantString) {
        status = hostTypeMismatch;
        error = "argument 1 of 'Run': element " + std::to_string(k) + " of the argument list is no text";
        return false;
      }
      program.push_back(element.toString().toLocal8Bit());
    }
  } else {
    status = hostTypeMismatch;
    error = "argument 1 of 'Run': the program is neither a text nor an array of texts";
    return false;
  }
  if (program.empty() || program.front().empty()) {
    status = shellNoProgram;
    error = "argument 1 of 'Run' names no program";
    return false;
  }
  return true;
}

}  // namespace

hostShellC::hostShellC(hostSimulationC& host) : hostOwnObjectC(host, className, shellMembers) {}

unsigned hostShellC::answer(const std::string&, unsigned, const hostVariantListC& arguments,
                            hostVariantC& result, std::string& error) {
  std::vector<std::string> program;
  unsigned status = 0;
  if (!programOf(arguments.at(0), program, status, error)) return status;
  int32_t wait = 0;
  if (arguments.at(2).getExt(wait) != 0) {
    error = "argument 3 of 'Run': the wait flag is no integer or boolean";
    return hostTypeMismatch;
  }
  pid_t pid = 0;
  if (const int failure = win32::startProgram(program, pid); failure != 0) {
    error = "cannot start '" + program.front() +
            "': " + std::error_code(failure, std::generic_category()).message();
    return statusOfStart(failure);
  }
  if (wait == 0) {
    win32::reapProgramLater(pid);
    result = int32_t{0};
    return 0;
  }
  const uint32_t limit = hostWaitLimitSeconds();
  bool timedOut = false;
  const int exitCode = win32::waitProgramFor(pid, std::chrono::seconds(limit), timedOut);
  if (timedOut) {
    error = "'" + program.front() + "' did not end within " + std::to_string(limit) +
            " s (--wait-limit) and was stopped";
    std::fprintf(stderr, "zentrova: timed out: Run of %s\n", error.c_str());
    return shellTimedOut;
  }
  result = int32_t{exitCode};
  return 0;
}
