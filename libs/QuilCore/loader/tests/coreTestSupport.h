// Helpers of the loader tests that run against the core library stand-in in the installation
// tree. The core library is loaded once per process (at the first use of a service), so tests
// that need a particular installation run in a child process of the test program with their
// own environment.
#pragma once

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCadSystem/mzEnv.h"
#include "quilcore/quilcoreEngineControl.h"

// Set in the child processes that runInChild starts.
inline constexpr char childMarker[] = "QUIL_LOADER_TEST_CHILD";

// The export of the loaded core library, or null.
template <class F>
F coreExport(const char* name) {
  void* slot = nullptr;
  if (!getCoreProcAddress(name, &slot)) return nullptr;
  return reinterpret_cast<F>(slot);
}

// True in a child started by runInChild with this role.
inline bool inChild(const char* role) {
  const char* value = std::getenv(childMarker);
  return value && std::string(value) == role;
}

// Runs the tests matching the filter in a new process of this program, with the environment
// extended by the assignments and the child marker set to role; answers its exit code (-1 when
// it could not run or did not exit normally).
inline int runInChild(const char* role, const std::string& filter,
                      const std::vector<std::string>& assignments) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    for (const std::string& assignment : assignments) putenv(const_cast<char*>(assignment.c_str()));
    setenv(childMarker, role, 1);
    const std::string filterArgument = "--gtest_filter=" + filter;
    char* const argv[] = {const_cast<char*>("loader-test-child"), const_cast<char*>(filterArgument.c_str()),
                          const_cast<char*>("--gtest_color=no"), nullptr};
    execv("/proc/self/exe", argv);
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The environment of a child that loads the stand-in from this build's installation tree.
inline std::vector<std::string> standInInstallation() { return {std::string("TAVORIN=") + QUIL_INST_DIR}; }
// The environment of a child whose installation has no core library.
inline std::vector<std::string> noCoreInstallation() {
  return {"TAVORIN=/nonexistent/quil-installation", "OSSIZE=nocore"};
}

// The control table of the installation tree's core library stand-in (loaded on first use), or
// null when the tree has none.
inline const quilcoreEngineControlS* standInEngineControl() {
  static const quilcoreEngineControlS* table = [] {
    void* core = dlopen(QUIL_INST_DIR "/bin/x86/64/QuilCore.so", RTLD_NOW | RTLD_LOCAL);
    auto get =
        core ? reinterpret_cast<quilcoreEngineControlF>(dlsym(core, "quilcoreEngineControl")) : nullptr;
    return get ? get() : nullptr;
  }();
  return table;
}

// The lines of the stand-in engine's journal (empty without a core library).
inline std::vector<std::string> standInJournal() {
  std::vector<std::string> lines;
  const quilcoreEngineControlS* control = standInEngineControl();
  char buffer[512];
  for (size_t i = 0; control && control->journalLine(i, buffer, sizeof buffer); ++i)
    lines.emplace_back(buffer);
  return lines;
}

// Closes the module's handle (when set, which becomes null) and answers whether the module at
// path is gone from the process.
inline bool unloadModule(void*& handle, const char* path) {
  if (handle) dlclose(handle);
  handle = nullptr;
  void* still = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (still) dlclose(still);
  return still == nullptr;
}

// The texts of the message entries in a log file of the core library stand-in ("[message]
// file:line: text" gives text).
inline std::vector<std::string> logMessageTexts(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[message] ", 0) != 0) continue;
    const size_t text = line.find(": ", 10);
    out.push_back(text == std::string::npos ? line : line.substr(text + 2));
  }
  return out;
}
