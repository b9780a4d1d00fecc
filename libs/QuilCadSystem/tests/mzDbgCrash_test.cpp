// The crash handler in child processes: each child loads a module that carries the base library
// and faults in it; the test reads the crash log and how the child ended.
#include "QuilCadSystem/mzDbgCrash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string childProgram = std::string(QUIL_TEST_BIN_DIR) + "/crash/quil_crash_child";
const std::string crashModule = std::string(QUIL_TEST_BIN_DIR) + "/crash/quil_crash_module.so";

struct ChildResult {
  std::string output;
  int status = 0;
};

// Runs the child with the given variables set (a value of null removes the variable). The
// sanitizers' own fault handlers are switched off, so that the child's handler is the one
// that sees the fault, as in a build without them.
ChildResult runChildWith(std::vector<std::string> arguments,
                         const std::vector<std::pair<std::string, const char*>>& variables) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = name == "ASAN_OPTIONS" || name == "UBSAN_OPTIONS";
    for (const auto& variable : variables) replaced = replaced || variable.first == name;
    if (!replaced) environment.push_back(text);
  }
  for (const auto& variable : variables)
    if (variable.second) environment.push_back(variable.first + "=" + variable.second);
  environment.push_back(
      "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_"
      "leaks=0");
  environment.push_back(
      "UBSAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0");
  std::vector<char*> envp;
  for (auto& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string program = childProgram;
  std::vector<char*> argv{program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int pipeEnds[2];
  EXPECT_EQ(pipe(pipeEnds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  ChildResult result;
  EXPECT_EQ(spawned, 0) << program;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
  close(pipeEnds[0]);
  if (spawned == 0) waitpid(pid, &result.status, 0);
  return result;
}

ChildResult runChild(const std::string& kind,
                     const std::vector<std::pair<std::string, const char*>>& variables) {
  return runChildWith({crashModule, kind}, variables);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

class mzDbgCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mzdbgcrash_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    log_ = folder_ + "/mzdbgcrash.log";
  }
  void TearDown() override {
    unlink(log_.c_str());
    unlink((folder_ + "/target").c_str());
    rmdir(folder_.c_str());
  }
  // The variables that send the log to this test's folder, plus the handler choice.
  std::vector<std::pair<std::string, const char*>> variables(const char* handlerMode) const {
    return {{"tmp", folder_.c_str()},
            {"TMP", nullptr},
            {"temp", nullptr},
            {"TEMP", nullptr},
            {"MZDBG_EXCEPTIONHANDLER", handlerMode}};
  }
  std::string folder_;
  std::string log_;
};

struct CrashCase {
  const char* mode;  // MZDBG_EXCEPTIONHANDLER, null: unset
  const char* kind;  // what the child does
  int signal;        // the signal the child dies with, 0: it exits with 0
  int entries;       // crash entries expected
  const char* code;  // exception code of the location line, null: "Location Unknown"
};

const CrashCase crashCases[] = {
    {nullptr, "null", SIGSEGV, 1, "c0000005"},  {"0", "null", SIGSEGV, 1, "c0000005"},
    {"1", "null", SIGSEGV, 1, "c0000005"},      {"2", "null", SIGSEGV, 1, "c0000005"},
    {"3", "null", SIGSEGV, 0, nullptr},         {"x", "null", SIGSEGV, 1, "c0000005"},
    {nullptr, "divide", SIGFPE, 1, "c0000094"}, {"1", "divide", SIGFPE, 1, "c0000094"},
    {"2", "divide", SIGFPE, 0, nullptr},        {"3", "divide", SIGFPE, 0, nullptr},
    {nullptr, "pure", SIGABRT, 1, nullptr},     {"1", "pure", SIGABRT, 1, nullptr},
    {"2", "pure", SIGABRT, 1, nullptr},         {"3", "pure", SIGABRT, 1, nullptr},
    {"2", "caught", 0, 2, "c0000005"},
};

}  // namespace

TEST_F(mzDbgCrashTest, EachHandlerChoiceLogsTheFaultsItCoversAndTheChildDiesWithItsSignal) {
  for (const CrashCase& c : crashCases) {
    SCOPED_TRACE(std::string("MZDBG_EXCEPTIONHANDLER=") + (c.mode ? c.mode : "(unset)") + " " + c.kind);
    unlink(log_.c_str());
    const ChildResult child = runChild(c.kind, variables(c.mode));
    if (c.signal) {
      ASSERT_TRUE(WIFSIGNALED(child.status)) << "status " << child.status << "\n" << child.output;
      EXPECT_EQ(WTERMSIG(child.status), c.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(child.status)) << "status " << child.status;
      EXPECT_EQ(WEXITSTATUS(child.status), 0);
      EXPECT_NE(child.output.find("recovered 2"), std::string::npos) << child.output;
    }
    const std::string log = readFile(log_);
    if (c.entries == 0) {
      EXPECT_EQ(access(log_.c_str(), F_OK), -1) << log;
      continue;
    }
    // The fault's address and code bytes as the child saw them before the fault.
    std::smatch fault;
    std::string expectedLocation = "Location Unknown";
    if (c.code) {
      ASSERT_TRUE(std::regex_search(child.output, fault, std::regex("fault (0x[0-9a-f]+) ([0-9a-f]{16})")))
          << child.output;
      expectedLocation = "Location " + fault[1].str() + ", Code " + c.code + " SEQ:" + fault[2].str();
    }
    const auto all = lines(log);
    int entries = 0;
    bool moduleFrame = false;
    const std::regex stackLine(R"(^.*\(\d+\) : .* \([0-9a-f]+ Modul: .*\) SEQ: [0-9a-f]{0,16}$)");
    for (const std::string& line : all) {
      if (line.rfind("Location ", 0) == 0) {
        ++entries;
        EXPECT_EQ(line, expectedLocation);
        continue;
      }
      EXPECT_TRUE(std::regex_match(line, stackLine)) << line;
      for (const char* word : {"dynobjmgr", "memman", "dynobjop"})
        EXPECT_EQ(line.find(word), std::string::npos);
      if (line.find("crash_module.cpp(") != std::string::npos &&
          line.find("quil_crash_module.so") != std::string::npos)
        moduleFrame = true;
    }
    EXPECT_EQ(entries, c.entries) << log;
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].rfind("Location ", 0), 0u);
    EXPECT_TRUE(moduleFrame) << log;
  }
}

// Two modules carry the crash handler; the one loaded first is unloaded before the second faults.
// The second's filter still writes its entry, and the chain below it leads to the default
// disposition, not into the unloaded module: the child dies by the fault's own signal.
TEST_F(mzDbgCrashTest, AModuleUnloadedFirstLeavesTheOthersFilterWorking) {
  const std::string secondModule = std::string(QUIL_TEST_BIN_DIR) + "/crash/quil_crash_module_b.so";
  struct caseS {
    const char* kind;
    int signal;
    const char* code;
  } const cases[] = {{"divide", SIGFPE, "c0000094"}, {"null", SIGSEGV, "c0000005"}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.kind);
    unlink(log_.c_str());
    const ChildResult child = runChildWith({crashModule, secondModule, c.kind}, variables(nullptr));
    ASSERT_TRUE(WIFSIGNALED(child.status)) << "status " << child.status << "\n" << child.output;
    EXPECT_EQ(WTERMSIG(child.status), c.signal);
    int entries = 0;
    for (const std::string& line : lines(readFile(log_)))
      if (line.rfind("Location ", 0) == 0) {
        ++entries;
        EXPECT_NE(line.find(std::string(", Code ") + c.code), std::string::npos) << line;
      }
    EXPECT_EQ(entries, 1);
  }
}

// The handler runs on whatever thread faulted, also one that never touched the module's
// thread-local storage, and makes no heap call on the way (a fault inside malloc would hang it):
// the child reports every heap call from just before the fault on. Both handler choices, on the
// main thread and on a new one, and after the module loaded first is gone.
TEST_F(mzDbgCrashTest, TheHandlerMakesNoHeapCallOnAnyThread) {
  const std::string secondModule = std::string(QUIL_TEST_BIN_DIR) + "/crash/quil_crash_module_b.so";
  struct caseS {
    const char* mode;
    const char* kind;
    bool unloadFirst;
    int signal;
  } const cases[] = {
      {nullptr, "null", false, SIGSEGV},       {nullptr, "thread-null", false, SIGSEGV},
      {"2", "thread-null", false, SIGSEGV},    {nullptr, "thread-divide", false, SIGFPE},
      {nullptr, "thread-null", true, SIGSEGV}, {nullptr, "divide", true, SIGFPE},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.mode ? " mode " : "") + (c.mode ? c.mode : "") +
                 (c.unloadFirst ? " after an unload" : ""));
    unlink(log_.c_str());
    const ChildResult child = c.unloadFirst
                                  ? runChildWith({crashModule, secondModule, c.kind}, variables(c.mode))
                                  : runChild(c.kind, variables(c.mode));
    ASSERT_TRUE(WIFSIGNALED(child.status)) << "status " << child.status << "\n" << child.output;
    EXPECT_EQ(WTERMSIG(child.status), c.signal);
    EXPECT_EQ(child.output.find("heap call"), std::string::npos) << child.output;
    const auto all = lines(readFile(log_));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].rfind("Location 0x", 0), 0u) << all[0];
    bool moduleFrame = false;
    for (const std::string& line : all)
      moduleFrame = moduleFrame || line.find("crash_module.cpp(") != std::string::npos;
    EXPECT_TRUE(moduleFrame);
  }
}

TEST_F(mzDbgCrashTest, TheLogIsPrivateAndNeverFollowsALink) {
  runChild("pure", variables("3"));
  struct stat info {};
  ASSERT_EQ(stat(log_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A link in place of the log: nothing is written through it.
  unlink(log_.c_str());
  const std::string target = folder_ + "/target";
  { std::ofstream(target) << "kept\n"; }
  ASSERT_EQ(symlink(target.c_str(), log_.c_str()), 0);
  const ChildResult child = runChild("pure", variables("3"));
  ASSERT_TRUE(WIFSIGNALED(child.status));
  EXPECT_EQ(WTERMSIG(child.status), SIGABRT);
  EXPECT_EQ(readFile(target), "kept\n");
}

TEST_F(mzDbgCrashTest, TheLogFolderIsTmpThenTempThenTheSystemFolder) {
  // temp when tmp is unset.
  auto set = variables("3");
  set[0].second = nullptr;
  set[2].second = folder_.c_str();
  runChild("pure", set);
  EXPECT_EQ(readFile(log_).rfind("Location Unknown\n", 0), 0u);

  // Neither: "/tmp". The shared log only grows, by an entry of this child.
  set[2].second = nullptr;
  const std::string shared = "/tmp/mzdbgcrash.log";
  struct stat before {};
  const off_t size = stat(shared.c_str(), &before) == 0 ? before.st_size : 0;
  runChild("pure", set);
  const std::string log = readFile(shared);
  ASSERT_GT(static_cast<off_t>(log.size()), size);
  EXPECT_NE(log.find("Location Unknown\n", static_cast<size_t>(size)), std::string::npos);
}

TEST(mzDbgInstallHandlers, TheFaultHandlersFollowTheVariable) {
  const char* saved = std::getenv("MZDBG_EXCEPTIONHANDLER");
  const std::string savedValue = saved ? saved : "";
  struct Case {
    const char* value;
    bool installed;
  } cases[] = {{nullptr, true}, {"1", true}, {"2", true}, {"3", false}, {"-1", false}};
  mzDbgRemoveHandlers();
  for (const Case& c : cases) {
    if (c.value) {
      setenv("MZDBG_EXCEPTIONHANDLER", c.value, 1);
    } else {
      unsetenv("MZDBG_EXCEPTIONHANDLER");
    }
    mzDbgInstallHandlers();
    EXPECT_EQ(win32::faultHandlersInstalled(), c.installed) << (c.value ? c.value : "(unset)");
    mzDbgRemoveHandlers();
    EXPECT_FALSE(win32::faultHandlersInstalled());
  }
  if (saved) {
    setenv("MZDBG_EXCEPTIONHANDLER", savedValue.c_str(), 1);
  } else {
    unsetenv("MZDBG_EXCEPTIONHANDLER");
  }
  mzDbgInstallHandlers();
}
