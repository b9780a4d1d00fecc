// The run folder of the tests that run the catalog's host program with the launcher and the
// generator wfgen5 itself against the Pro/TOOLKIT stand-in's session program, and the readers of
// what such a run leaves: files, journals and processes.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "hostRun.h"
#include "hostRunTree.h"
#include "processEnd.h"

namespace proelinkrun {

namespace fs = std::filesystem;

inline bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

inline std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every string below node (node included) with each occurrence of the folder written as mask.
inline void normalise(metaTreePtrT node, const std::string& folder, const std::string& mask = "$ROOT") {
  std::string text;
  int32_t isText = 0;
  if (store().isString(node, &isText) == 0 && isText && store().getStringText(node, &text) == 0) {
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + mask.size()))
      text.replace(at, folder.size(), mask);
    (void)store().setStringText(node, text);
  }
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child))
    normalise(child, folder, mask);
}

// The ids of the live processes (zombies not counted) whose program was started as program.
inline std::vector<pid_t> processesOf(const std::string& program) {
  std::vector<pid_t> found;
  std::error_code failed;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", failed)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string arguments = fileText(entry.path() / "cmdline");
    if (arguments.substr(0, arguments.find('\0')) != program) continue;
    // "pid (name) S ...": the state follows the closing parenthesis.
    const std::string stat = fileText(entry.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
    found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// One run's folder below the test's binary folder: the tree (the installation's libraries and the
// launcher module as the launcher's tests lay them out, the generator wfgen5 linked in where the
// launcher looks for it, and the installation's folder of the CAD systems, so that "$TAVORIN/cad/proe"
// is the stand-in's), the temporary folder temp/, the output folder out/, the user's folder user/,
// the session folder session/ and the stand-in's control file, which journals its calls to
// proe.journal with the folder's paths relative to it. The folder goes when the test passed.
class generatorRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = fs::path(QUIL_TEST_BIN_DIR) / "wfgen-runs" / name;
    fs::remove_all(root_);
    layOutHostTree(root_ / "tree", "proelink");
    fs::create_symlink(WFGEN5_PROGRAM, root_ / "tree/bin/x86/64/wfgen5.exe");
    fs::create_directory_symlink(QUIL_INST_DIR "/cad", root_ / "tree/cad");
    for (const char* sub : {"temp", "out", "user", "session"}) fs::create_directories(root_ / sub);
    fs::permissions(root_ / "session", fs::perms::owner_all);
    std::ofstream(root_ / "control.psx") << "JOURNAL( FILE(\"proe.journal\") ) ROOT(\".\")\n";
  }
  void TearDown() override {
    // A session that a failed case left running ends with it.
    std::ifstream pidFile(root_ / "session/pid");
    pid_t session = 0;
    if (pidFile >> session && session > 0) kill(session, SIGKILL);
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(root_, ignored);
  }

  // The host program runs the module proelink with the arguments, as the catalog runs it, started
  // in the run's folder; the generator it starts reads the same host script and journals to
  // generator.journal; both log to run.log. zentrova journals to host.journal. Streams as runHost's.
  runS zentrova(const std::string& arguments, const std::string& hostScript,
                const std::string& streams = "2>&1") const {
    const std::string d = root_.string();
    return runHost("--inst '" + d + "/tree' --module proelink --host-script '" + hostScript +
                       "' --host-journal '" + d + "/host.journal' " + arguments,
                   streams,
                   "cd '" + d + "' && env -u PRO_COMM_MSG_EXE TAVORIN='" + d + "/tree' TEMP='" + d +
                       "/temp' TAVORIN_USER='" + d + "/user' QUIL_PROE_SESSION='" + d +
                       "/session' QUIL_REGISTRY_MACHINE='" QUIL_INST_DIR
                       "/cad/HKEY_LOCAL_MACHINE.reg' QUIL_PROE_CONTROL='" +
                       d + "/control.psx' QUIL_HOST_SCRIPT='" + hostScript + "' QUIL_HOST_JOURNAL='" + d +
                       "/generator.journal' QUILCORE_LOG_FILE='" + d + "/run.log' QUILCORE_LOG_MESSAGES=1");
  }
  // The tree of the run's file, its folder written as mask.
  metaObjectC readNormalised(const std::string& name, const std::string& mask = "$ROOT") const {
    metaObjectC tree = readTree(root_ / name);
    if (tree.isValidObj()) normalise(tree.getThis(), root_.string(), mask);
    return tree;
  }
  // The tree equals the expected file of the folder (written from it when recording).
  static void expectFile(const metaObjectC& tree, const fs::path& expected) {
    ASSERT_TRUE(tree.isValidObj()) << expected;
    if (recording()) {
      ASSERT_EQ(tree.saveToFile(mzComStringC(expected.c_str()), 1, 1), 1);
    }
    EXPECT_TRUE(sameTree(tree.getThis(), readTree(expected).getThis())) << expected;
  }
  // The session program of the run has ended (a bounded wait on each of its processes: its end is
  // asked for before the generator exits) and its id is gone from the session folder.
  void expectSessionGone() const {
    const std::string program = (root_ / "tree/cad/proe/bin/proe.exe").string();
    for (const pid_t pid : processesOf(program)) EXPECT_TRUE(cadtest::goneWithin(pid, 10)) << program;
    EXPECT_TRUE(processesOf(program).empty()) << program;
    EXPECT_FALSE(fs::exists(root_ / "session/pid"));
  }
  // The names of the files in the folder, sorted.
  std::vector<std::string> filesIn(const std::string& sub) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_ / sub))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
};

}  // namespace proelinkrun
