// The runtime's message entries reach the log client through the hook that the component layer
// installs when the module is loaded: in order with the component's own entries, with the same
// text and the runtime's file and line (in a child process that loads the core library stand-in).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "QuilCadSystem/mzThread.h"
#include "QuilCore/loader/mzComLog.h"
#include "coreTestSupport.h"
#include "quilcore/quilcoreLogControl.h"

namespace {

std::atomic<bool> released{false};

unsigned waitForRelease(void*) {
  while (!released) std::this_thread::yield();
  return 0;
}

TEST(RuntimeLogInChild, TheRefusedTerminateIsAMessageEntryBetweenTheOthers) {
  if (!inChild("runtimelog")) GTEST_SKIP() << "runs in the child of RuntimeLog.ReachesTheLogService";
  auto control = coreExport<quilcoreLogControlF>("quilcoreLogControl");
  ASSERT_NE(control, nullptr) << "the core library stand-in is not loaded";
  const quilcoreLogControlS* log = control();
  const std::string path = testing::TempDir() + "/runtimeLog.log";
  std::remove(path.c_str());
  ASSERT_TRUE(log->setOutputFile(path.c_str()));
  log->setMessages(true);

  mzThreadC thread;
  ASSERT_TRUE(thread.start(&waitForRelease, nullptr));
  const DWORD id = thread.threadId();
  mzLogMessage("before.cpp", 1, "before");
  EXPECT_FALSE(thread.terminate());
  mzLogMessage("after.cpp", 2, "after");
  released = true;
  EXPECT_TRUE(thread.join());
  log->reset();

  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::remove(path.c_str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[message] before.cpp:1: before");
  const std::regex entry(
      "\\[message\\] .*/libs/QuilCadSystem/mzThread\\.cpp:[0-9]+: mzThreadC::terminate: thread " +
      std::to_string(id) + " cannot be ended from outside on this platform");
  EXPECT_TRUE(std::regex_match(lines[1], entry)) << lines[1];
  EXPECT_EQ(lines[2], "[message] after.cpp:2: after");
}

}  // namespace

TEST(RuntimeLog, ReachesTheLogService) {
  if (std::getenv(childMarker)) GTEST_SKIP();
  EXPECT_EQ(runInChild("runtimelog", "RuntimeLogInChild.*", standInInstallation()), 0);
}
