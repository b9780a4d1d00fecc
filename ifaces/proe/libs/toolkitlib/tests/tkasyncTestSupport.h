// What the tests of the session support share: a scratch folder of the test's own, the machine
// registry in a file of it, a session folder of the Pro/TOOLKIT stand-in in it, and looking for a
// text in a log.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "tkproeLogSupport.h"
#include "win32/winreg.h"

namespace tkproetest {

inline const std::string installedProe = std::string(QUIL_INST_DIR) + "/cad/proe";

// Whether an entry's text holds the text.
inline bool logged(const std::vector<entryS>& entries, const std::string& text) {
  for (const entryS& entry : entries)
    if (entry.text.find(text) != std::string::npos) return true;
  return false;
}

// The registry text of a Wildfire 5 build M010 installed in the folder.
inline std::string installedIn(const std::string& folder) {
  return "[Software\\PTC\\Pro/ENGINEER\\Wildfire 5.0\\M010]\n\"InstallDir\"=\"" + folder + "\"\n";
}

class sessionFixtureC : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quil-tksession-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    unsetenv("PRO_COMM_MSG_EXE");
    quilProeControl()->reset();
    std::filesystem::create_directory(dir_ / "session");
    chmod((dir_ / "session").c_str(), 0700);
    setenv("QUIL_PROE_SESSION", (dir_ / "session").c_str(), 1);
    registry("");
  }
  void TearDown() override {
    // A session left by a failed case ends with it.
    if (const pid_t program = sessionProgram()) kill(program, SIGKILL);
    quilProeControl()->reset();
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    unsetenv("QUIL_PROE_SESSION");
    unsetenv("PRO_COMM_MSG_EXE");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // HKEY_LOCAL_MACHINE is the text.
  void registry(const std::string& text) {
    const std::string path = (dir_ / "HKEY_LOCAL_MACHINE.reg").string();
    std::ofstream(path, std::ios::trunc) << text;
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, path);
  }
  // The running session program's id, 0 when none runs.
  pid_t sessionProgram() {
    std::ifstream pidFile(dir_ / "session" / "pid");
    pid_t program = 0;
    pidFile >> program;
    return program;
  }
  std::filesystem::path dir_;
};

}  // namespace tkproetest
