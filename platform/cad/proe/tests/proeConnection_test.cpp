// The asynchronous connection: session programs started, connected to, handed back and ended by
// processes of their own, through the installation's session program.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitData.h"
#include "proeTestSupport.h"
#include "win32/winreg.h"

namespace {

namespace fs = std::filesystem;
using proetest::goneWithin;
using proetest::narrow;
using proetest::sameTrees;
using proetest::wide;

// The registry test expects this very string back as InstallDir, so the folder and the registry
// file must change together.
const std::string installed = std::string(QUIL_INST_DIR) + "/cad/proe";
// As the generator writes it: the installation folder and "\bin\proe.exe".
const std::string command = installed + "\\bin\\proe.exe";
// Serves two ends: the value of PRO_COMM_MSG_EXE that lets a start succeed, and, in one failing
// case, a real program given as the wrong command.
const std::string messages = installed + "/x86e_win64/obj/pro_comm_msg.exe";

// The session programs this process started that still run.
int runningPrograms() {
  int count = 0;
  DIR* processes = opendir("/proc");
  // With -1 for an unreadable /proc, a check for 0 or 1 running programs fails instead of passing
  // by accident.
  if (!processes) return -1;
  while (const dirent* entry = readdir(processes)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    // Names that are no process mostly have no stat file below them, and a process can end between
    // the listing and this read. The entry "." does open /proc/stat, whose first line has no
    // parentheses and is dropped by the next check.
    if (!std::getline(stat, line)) continue;
    // The name stands in parentheses and may itself hold spaces or parentheses, hence the first
    // "(" and the last ")". From "812 (proe.exe) S 640 ..." come the name proe.exe, the state S
    // and the parent 640.
    const size_t open = line.find('('), close = line.rfind(')');
    // The state stands at close + 2 and the parent's first digit at close + 4, so a shorter line
    // cannot be read.
    if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size()) continue;
    const std::string name = line.substr(open + 1, close - open - 1);
    char state = 0;
    long parent = 0;
    std::istringstream rest(line.substr(close + 2));
    rest >> state >> parent;
    // An ended child stays listed in state Z until its parent waits for it, and must not count as
    // running. The parent check keeps out programs started by other processes, such as a test run
    // at the same time.
    if (name == "proe.exe" && parent == getpid() && state != 'Z') ++count;
  }
  closedir(processes);
  return count;
}

// Gives 0 when the file is missing, empty or holds no number. Callers must test for that before
// signalling, because kill with pid 0 reaches the caller's whole process group.
pid_t sessionPid(const fs::path& session) {
  std::ifstream file(session / "pid");
  pid_t pid = 0;
  file >> pid;
  return pid;
}

// Gives each case its own session and work folders, so no case sees another's session. A case acts
// on the session either directly, in this process, or through step(), which runs the proeStep test
// in a child with the same folders.
class proeConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-session-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // is copied to dir_ only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / "session");
    fs::create_directory(dir_ / "work");
    fs::copy_file(proetest::data + "session/bracket.prt.1", dir_ / "work" / "bracket.prt.1");
    // step() does not list this variable or the next among its settings, so a child relies on
    // inheriting them from here.
    setenv("QUIL_PROE_SESSION", (dir_ / "session").c_str(), 1);
    setenv("PRO_COMM_MSG_EXE", messages.c_str(), 1);
  }
  void TearDown() override {
    // A session left by a failed case ends with it.
    if (const pid_t pid = sessionPid(dir_ / "session")) kill(pid, SIGKILL);
    quilProeControl()->reset();
    unsetenv("QUIL_PROE_SESSION");
    unsetenv("PRO_COMM_MSG_EXE");
    std::error_code ignored;
    // Has to follow the kill above, which reads the pid from a file in this folder. The error code
    // overload keeps a failed removal from throwing out of the teardown.
    fs::remove_all(dir_, ignored);
  }
  // Runs the step of proeStep in a child process of its own; its cases' result.
  ::testing::AssertionResult step(const std::string& name, const std::string& control = "") {
    childRunS run;
    // The link leads to the running test binary, so parent and child are the same program and the
    // filter below picks the child's part.
    run.program = fs::read_symlink("/proc/self/exe").string();
    run.arguments = {"--gtest_filter=proeStep.*", "--gtest_color=no"};
    run.settings = {{"QUIL_PROE_STEP", name}, {"QUIL_PROE_WORK", (dir_ / "work").string()}};
    if (!control.empty()) run.settings.push_back({"QUIL_PROE_CONTROL", control});
    const childResultS child = runChildProcess(run);
    // The exit code alone is not enough: a child that skipped its test, or whose filter matched
    // none, also ends with 0. Asking for one passed test rules both out. The match needs the
    // output without colour codes, hence --gtest_color=no.
    if (child.finished && child.exitCode == 0 && child.out.find("[  PASSED  ] 1 test") != std::string::npos)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "step " << name << ": " << child.how() << "\n"
                                         << child.out << child.err;
  }
  fs::path dir_;
};

// The session outlives the processes that use it: the first step starts it and disconnects, the
// second connects, saves and ends it, and the third must find nothing. The steps depend on this
// order.
TEST_F(proeConnection, ProcessesStartConnectToAndEndOneSession) {
  ASSERT_TRUE(step("start"));
  const pid_t program = sessionPid(dir_ / "session");
  ASSERT_GT(program, 0) << "the session runs on after its starter";
  EXPECT_FALSE(goneWithin(program, 0));
  ASSERT_TRUE(step("save and end"));
  EXPECT_TRUE(goneWithin(program, 10)) << "the program ended";
  EXPECT_FALSE(fs::exists(dir_ / "session" / "pid"));
  EXPECT_FALSE(fs::exists(dir_ / "session" / "state"));
  // SetUp copied version 1 and the second step saves once, so the result is version 2.
  EXPECT_TRUE(
      sameTrees((dir_ / "work" / "bracket.prt.2").string(), proetest::data + "session/handed.expected"))
      << "with the feature, the layer data and the external data the first process made";
  EXPECT_TRUE(step("find none"));
}

// At the top of each round one session runs and nobody is connected to it. A case that needs no
// session ends that one first and starts a new one afterwards; the last case keeps it and must
// leave it alone.
TEST_F(proeConnection, FailingStartsLeaveNoProcess) {
  ProProcessHandle handle = nullptr;
  ASSERT_EQ(ProEngineerConnectionStart(command.c_str(), nullptr, &handle), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProEngineerDisconnect(&handle, 1000), PRO_TK_NO_ERROR);
  // Disconnecting leaves the program running as a child of this process, which is what the count
  // relies on.
  ASSERT_EQ(runningPrograms(), 1);
  struct caseS {
    const char* what;
    const char* messages;  // null: unset
    std::string command;
    bool session;  // a session runs
  };
  const caseS cases[] = {
      {"PRO_COMM_MSG_EXE unset", nullptr, command, false},
      {"PRO_COMM_MSG_EXE names no file", "/no/such/pro_comm_msg.exe", command, false},
      {"no program", messages.c_str(), installed + "/bin/none.exe", false},
      {"the message program as the command", messages.c_str(), messages, false},
      {"a session runs", messages.c_str(), command, true},
  };
  for (const caseS& one : cases) {
    SCOPED_TRACE(one.what);
    // This must come before the environment is changed for the case, so that connecting and ending
    // still work with the valid message program.
    if (!one.session) {
      // Ended by a connection of its own.
      ASSERT_EQ(ProEngineerConnect(nullptr, nullptr, nullptr, nullptr, PRO_B_TRUE, 10, nullptr, &handle), 0);
      ASSERT_EQ(ProEngineerEnd(), PRO_TK_NO_ERROR);
    }
    if (one.messages) {
      setenv("PRO_COMM_MSG_EXE", one.messages, 1);
    } else {
      unsetenv("PRO_COMM_MSG_EXE");
    }
    // Taken afresh in each round, since a program runs during the last case but not during the
    // others.
    const int before = runningPrograms();
    const pid_t running = sessionPid(dir_ / "session");
    EXPECT_NE(ProEngineerConnectionStart(one.command.c_str(), nullptr, &handle), PRO_TK_NO_ERROR);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(runningPrograms(), before);
    EXPECT_NE(ProEngineerStatusGet(), PRO_TK_NO_ERROR);
    // Put back before the restart below, which would otherwise fail for the same reason as the
    // case.
    setenv("PRO_COMM_MSG_EXE", messages.c_str(), 1);
    if (!one.session) {
      EXPECT_FALSE(fs::exists(dir_ / "session" / "pid"));
      // Back to a running session for the next case.
      ASSERT_EQ(ProEngineerConnectionStart(command.c_str(), nullptr, &handle), PRO_TK_NO_ERROR);
      ASSERT_EQ(ProEngineerDisconnect(&handle, 1000), PRO_TK_NO_ERROR);
    } else {
      EXPECT_EQ(sessionPid(dir_ / "session"), running) << "the running session is left as it was";
    }
  }
  // The last case left its session running and disconnected, so it takes a connection to end it.
  ASSERT_EQ(ProEngineerConnect(nullptr, nullptr, nullptr, nullptr, PRO_B_TRUE, 10, nullptr, &handle), 0);
  ASSERT_EQ(ProEngineerEnd(), PRO_TK_NO_ERROR);
  EXPECT_EQ(runningPrograms(), 0);
}

// A killed program cannot tidy up, so its pid file stays behind. The case checks that the leftover
// is not taken for a session, is removed by the next connection attempt and does not block a new
// start.
TEST_F(proeConnection, AKilledProgramCountsAsNoSession) {
  ProProcessHandle handle = nullptr;
  ASSERT_EQ(ProEngineerConnectionStart(command.c_str(), nullptr, &handle), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProEngineerStatusGet(), PRO_TK_NO_ERROR);
  const pid_t program = sessionPid(dir_ / "session");
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, SIGKILL), 0);
  // kill only sends the signal; the status is worth reading only once the process is really gone.
  ASSERT_TRUE(goneWithin(program, 10));
  EXPECT_EQ(ProEngineerStatusGet(), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(ProEngineerDisconnect(&handle, 1000), PRO_TK_NO_ERROR);
  ProBoolean choice = PRO_B_FALSE;
  EXPECT_EQ(ProEngineerConnect(nullptr, nullptr, nullptr, nullptr, PRO_B_TRUE, 120, &choice, &handle),
            PRO_TK_NOT_EXIST);
  EXPECT_FALSE(fs::exists(dir_ / "session" / "pid")) << "cleared";
  ASSERT_EQ(ProEngineerConnectionStart(command.c_str(), nullptr, &handle), PRO_TK_NO_ERROR);
  EXPECT_NE(sessionPid(dir_ / "session"), program);
  EXPECT_EQ(ProEngineerEnd(), PRO_TK_NO_ERROR);
}

// This process holds the session while a child tries to connect and gives up. Afterwards the
// holder must still have its model and an unchanged state file, and must be able to hand the
// session back and take it up again.
TEST_F(proeConnection, AConnectionWaitsForTheLockOnTheScaledClockAndLeavesTheHoldersState) {
  ProProcessHandle handle = nullptr;
  ASSERT_EQ(ProEngineerConnectionStart(command.c_str(), nullptr, &handle), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProDirectoryChange(wide((dir_ / "work").string()).c_str()), PRO_TK_NO_ERROR);
  ProMdl part = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &part), PRO_TK_NO_ERROR);
  const fs::path state = dir_ / "session" / "state";
  // Copied after the part is retrieved and before the child runs, so a difference later can only
  // come from the refused attempt.
  fs::copy_file(state, dir_ / "state.before");
  // A time-out of 120 s lasts 0.12 s on the child's clock.
  std::ofstream(dir_ / "fast.control") << "TIMESCALE(0.001)\n";
  // The control file goes to the child alone; the clock of this process keeps its normal pace.
  EXPECT_TRUE(step("busy", (dir_ / "fast.control").string()));
  EXPECT_TRUE(sameTrees(state.string(), (dir_ / "state.before").string()));
  ProMdl found = nullptr;
  EXPECT_EQ(ProMdlInit(u"bracket", PRO_MDL_PART, &found), PRO_TK_NO_ERROR);
  EXPECT_EQ(found, part);
  EXPECT_EQ(ProEngineerStatusGet(), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProEngineerDisconnect(&handle, 1000), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProMdlInit(u"bracket", PRO_MDL_PART, &found), PRO_TK_NOT_EXIST) << "handed back";
  ASSERT_EQ(ProEngineerConnect(nullptr, nullptr, nullptr, nullptr, PRO_B_TRUE, 10, nullptr, &handle), 0);
  // Looked up anew, because the handle in part dates from before the session was handed back.
  ASSERT_EQ(ProMdlInit(u"bracket", PRO_MDL_PART, &found), PRO_TK_NO_ERROR) << "loaded again";
  ProMdldata data{};
  ASSERT_EQ(ProMdldataGet(found, &data), PRO_TK_NO_ERROR);
  EXPECT_EQ(proetest::narrow(data.path), (dir_ / "work").string() + "/");
  // The part was retrieved from bracket.prt.1 and not saved since.
  EXPECT_EQ(data.version, 1);
  ProPath current{};
  ASSERT_EQ(ProDirectoryCurrentGet(current), PRO_TK_NO_ERROR);
  EXPECT_EQ(proetest::narrow(current), (dir_ / "work").string() + "/") << "the session's working directory";
  EXPECT_EQ(ProEngineerEnd(), PRO_TK_NO_ERROR);
}

TEST(proeInstallation, TheRegistryNamesTheInstallationFolder) {
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
  for (const wchar_t* build : {L"Software\\PTC\\Pro/ENGINEER\\Wildfire 5.0\\M010",
                               L"Software\\PTC\\Pro/ENGINEER\\Wildfire 4.0\\M010",
                               L"Software\\PTC\\Pro/ENGINEER\\Wildfire 3.0\\M010"}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, build, 0, KEY_READ, &key), ERROR_SUCCESS);
    // Text data is UTF-16, as on Windows.
    char16_t folder[1040 / sizeof(char16_t)] = {};
    // The size counts bytes, not characters: it goes in as the room in the buffer, 1040 bytes or
    // 520 UTF-16 units, and the query may overwrite it. A wchar_t buffer would not fit the data,
    // as that type has four bytes on Linux.
    DWORD type = 0, size = sizeof(folder);
    EXPECT_EQ(RegQueryValueExW(key, L"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::u16string(folder), wide(installed));
    RegCloseKey(key);
  }
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
  EXPECT_EQ(access((installed + "/bin/proe.exe").c_str(), X_OK), 0);
  for (const char* file : {"/x86e_win64/obj/pro_comm_msg.exe", "/x86e_win64/obj/xtop.exe"})
    EXPECT_TRUE(fs::is_regular_file(installed + file)) << file;
  EXPECT_TRUE(fs::is_directory(installed + "/templates"));
}

// The steps, each in a process of its own.
TEST(proeStep, RunsItsStep) {
  const char* name = std::getenv("QUIL_PROE_STEP");
  // In an ordinary run of the whole binary the variable is unset and the test steps aside; only
  // step() sets it.
  if (!name) GTEST_SKIP() << "runs in the children of proeConnection";
  const std::string which = name;
  const std::u16string work = wide(std::getenv("QUIL_PROE_WORK"));
  ProProcessHandle handle = nullptr;
  ProBoolean choice = PRO_B_FALSE;
  ProMdl part = nullptr;
  // Leaves one thing of each kind in the session without saving the part, so what the next process
  // finds can only have come through the session.
  if (which == "start") {
    ASSERT_EQ(ProEngineerConnectionStart(command.c_str(), nullptr, &handle), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProDirectoryChange(work.c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &part), PRO_TK_NO_ERROR);
    // Options, default layers and external data go with the session to the next process.
    ASSERT_EQ(ProConfigoptSet(u"display", u"shade"), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProLayerDefLayerSet(0, u"DATUMS"), PRO_TK_NO_ERROR);
    ProExtdataClass owner;
    ProExtdataSlot slot;
    ASSERT_EQ(ProExtdataClassRegister(part, u"QUIL", &owner), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProExtdataSlotCreate(&owner, u"GENERAL", &slot), PRO_TK_NO_ERROR);
    // The 3 bytes are "a", "b" and the closing zero of the literal.
    ASSERT_EQ(ProExtdataSlotWrite(&slot, KEY_BY_NAME, PRO_STREAM_TYPE, 3, "ab"), PRO_TK_NO_ERROR);
    // A feature the session keeps for the next process.
    ProValueData type{PRO_VALUE_TYPE_INT, {}}, name{PRO_VALUE_TYPE_WSTRING, {}};
    // The member that is set has to match the declared type: i for the integer, w for the wide
    // string.
    type.v.i = 923;
    name.v.w = const_cast<char16_t*>(u"HANDED");
    // The first number of a row is its depth, so this is a root with two children.
    const ProUtilElemtreeRow rows[] = {{0, 386, {PRO_VALUE_UNUSED, {}}}, {1, 387, type}, {1, 1964, name}};
    ProElement tree = nullptr;
    ASSERT_EQ(ProUtilElemtreeCreate(rows, 3, nullptr, &tree), PRO_TK_NO_ERROR);
    ProModelitem item{};
    ASSERT_EQ(ProMdlToModelitem(part, &item), PRO_TK_NO_ERROR);
    ProSelection model = nullptr;
    ASSERT_EQ(ProSelectionAlloc(nullptr, &item, &model), PRO_TK_NO_ERROR);
    ProFeature feature{};
    ASSERT_EQ(ProFeatureCreate(model, tree, nullptr, 0, &feature, nullptr), PRO_TK_NO_ERROR);
    // Disconnecting instead of ending keeps the program alive for the next step.
    EXPECT_EQ(ProEngineerDisconnect(&handle, 1000), PRO_TK_NO_ERROR);
  } else if (which == "save and end") {
    ASSERT_EQ(ProEngineerConnect(nullptr, nullptr, nullptr, nullptr, PRO_B_TRUE, 120, &choice, &handle),
              PRO_TK_NO_ERROR);
    EXPECT_EQ(choice, PRO_B_TRUE);
    ASSERT_EQ(ProMdlInit(u"bracket", PRO_MDL_PART, &part), PRO_TK_NO_ERROR);
    ProLine value{};
    ASSERT_EQ(ProConfigoptGet(u"display", value), PRO_TK_NO_ERROR);
    EXPECT_EQ(narrow(value), "shade");
    ProName layer{};
    ASSERT_EQ(ProLayerDefLayerGet(0, layer), PRO_TK_NO_ERROR);
    EXPECT_EQ(narrow(layer), "DATUMS");
    ProFeature feature{};
    EXPECT_EQ(ProUtilFindFeatureByName(part, u"HANDED", &feature), PRO_TK_NO_ERROR);
    // Writes the version that the parent process compares with the expected tree.
    ASSERT_EQ(ProMdlSave(part), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProEngineerEnd(), PRO_TK_NO_ERROR);
    EXPECT_NE(ProEngineerStatusGet(), PRO_TK_NO_ERROR);
  } else if (which == "find none") {
    EXPECT_EQ(ProEngineerConnect(nullptr, nullptr, nullptr, nullptr, PRO_B_TRUE, 120, &choice, &handle),
              PRO_TK_NOT_EXIST);
  } else if (which == "busy") {
    // The parent holds the session throughout, so the wait runs out. The answer differs from the
    // PRO_TK_NOT_EXIST given when there is no session at all.
    EXPECT_EQ(ProEngineerConnect(nullptr, nullptr, nullptr, nullptr, PRO_B_TRUE, 120, &choice, &handle),
              PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(handle, nullptr);
  } else {
    // A misspelt step name fails the child, and with it the calling case, instead of passing
    // without a check.
    FAIL() << "no step " << which;
  }
}

}  // namespace
