// Programs started from an argument list: the split of a Windows command line, the start without
// a shell, the exit codes and the reaping of children nobody waits for.
#include "win32/childProcess.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct splitCaseS {
  const char* line;
  std::vector<std::string> arguments;
};

TEST(splitCommandLine, SplitsByTheRulesOfTheWindowsRuntime) {
  const splitCaseS cases[] = {
      {"", {}},
      {" \t ", {}},
      {"prog", {"prog"}},
      {"  prog  a\tb  ", {"prog", "a", "b"}},
      // The program: quotes toggle anywhere in it, backslashes stay.
      {R"("C:\Program Files\gen.exe" -IOC C:\tmp\job.ps3)",
       {R"(C:\Program Files\gen.exe)", "-IOC", R"(C:\tmp\job.ps3)"}},
      {R"(C:\"Program Files"\gen.exe x)", {R"(C:\Program Files\gen.exe)", "x"}},
      {R"(p\" x)", {R"(p\ x)"}},
      // Quoted arguments, quotes inside an argument.
      {R"(p "a b" c"d e"f)", {"p", "a b", "cd ef"}},
      {R"(p "")", {"p", ""}},
      {R"(p "a""b")", {"p", R"(a"b)"}},
      // Backslashes: plain unless before a quote; 2n give n and a quote that toggles, 2n+1 a quote.
      {R"(p a\b a\\b)", {"p", R"(a\b)", R"(a\\b)"}},
      {R"(p \"a\" a\\"b c" a\\\"b)", {"p", R"("a")", R"(a\b c)", R"(a\"b)"}},
      {R"(p "a\\" b)", {"p", R"(a\)", "b"}},
      // Nothing is expanded or split at shell characters.
      {R"(p $(rm -rf x);echo `y` 'q r')", {"p", "$(rm", "-rf", "x);echo", "`y`", "'q", "r'"}},
      // A line that ends inside quotes ends its last argument there.
      {R"(p "open end)", {"p", "open end"}},
      {R"("open program)", {"open program"}},
  };
  for (const splitCaseS& c : cases) EXPECT_EQ(win32::splitCommandLine(c.line), c.arguments) << c.line;
}

struct exitCaseS {
  std::vector<std::string> arguments;
  int exitCode;
};

TEST(startProgram, AnswersTheExitCodeOrOneHundredTwentyEightAndTheSignal) {
  const exitCaseS cases[] = {
      {{"true"}, 0},
      {{"/bin/false"}, 1},
      {{"/bin/sh", "-c", "exit 2"}, 2},
      {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
      // Every argument reaches the program as it is, shell characters included.
      {{"/bin/sh", "-c", R"(test "$1" = 'a b"$(x);\' && test $# = 1)", "sh", R"(a b"$(x);\)"}, 0},
  };
  for (const exitCaseS& c : cases) {
    pid_t pid = 0;
    ASSERT_EQ(win32::startProgram(c.arguments, pid), 0) << c.arguments.back();
    EXPECT_GT(pid, 0);
    EXPECT_EQ(win32::waitProgram(pid), c.exitCode) << c.arguments.back();
  }
}

TEST(startProgram, AProgramThatCannotStartGivesTheSystemsReason) {
  pid_t pid = 1;
  EXPECT_EQ(win32::startProgram({"/nonexistent/folder/gen.exe"}, pid), ENOENT);
  EXPECT_EQ(pid, 0);
  EXPECT_EQ(win32::startProgram({"no-such-program-on-the-path"}, pid), ENOENT);
  EXPECT_EQ(win32::startProgram({"/"}, pid), EACCES);
  EXPECT_EQ(win32::startProgram({}, pid), EINVAL);
  EXPECT_EQ(win32::waitProgram(getpid()), -1);
}

TEST(startProgram, TheChildStartsWithNoSignalBlockedOrIgnored) {
  sigset_t blocked, before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGINT, &ignore, &old), 0);
  int codes[2] = {-1, -1};
  const char* scripts[2] = {"kill -TERM $$; exit 0", "kill -INT $$; exit 0"};
  for (int k = 0; k < 2; ++k) {
    pid_t pid = 0;
    if (win32::startProgram({"/bin/sh", "-c", scripts[k]}, pid) == 0) codes[k] = win32::waitProgram(pid);
  }
  sigaction(SIGINT, &old, nullptr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  EXPECT_EQ(codes[0], 128 + SIGTERM);
  EXPECT_EQ(codes[1], 128 + SIGINT);
}

// Whether the child was reaped by someone else within the limit: once reaped, it is no longer ours to
// wait for.
bool reapedWithin(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD)
      return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST(reapProgramLater, LeavesNoZombieBehind) {
  pid_t pid = 0;
  ASSERT_EQ(win32::startProgram({"/bin/sh", "-c", "exit 3"}, pid), 0);
  win32::reapProgramLater(pid);
  EXPECT_TRUE(reapedWithin(pid, std::chrono::seconds(20)));
}

// A module that left its child to the watcher is unloaded before the child ends: the child is still
// reaped, and the watcher does not run into the unloaded module's code.
TEST(reapProgramLater, OutlivesTheModuleThatAskedForIt) {
  const std::string flag = testing::TempDir() + "reap-flag-" + std::to_string(getpid());
  std::remove(flag.c_str());
  pid_t pid = 0;
  ASSERT_EQ(win32::startProgram({"/bin/sh", "-c", "while [ ! -e '" + flag + "' ]; do sleep 0.01; done"}, pid),
            0);
  void* module = dlopen(QUIL_TEST_BIN_DIR "/modules/quil_inproc_module.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto reapLater = reinterpret_cast<void (*)(pid_t)>(dlsym(module, "quilInprocReapLater"));
  ASSERT_NE(reapLater, nullptr);
  reapLater(pid);
  ASSERT_EQ(dlclose(module), 0);
  std::ofstream(flag) << "end\n";
  EXPECT_TRUE(reapedWithin(pid, std::chrono::seconds(20)));
  std::remove(flag.c_str());
}

}  // namespace
