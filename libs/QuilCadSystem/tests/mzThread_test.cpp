/*
 * Checks a thread from start to join and exit code, thread identities that outlive their
 * originals, and whether processes still run. Started threads run returnArgument, which loops
 * until the shared release flag is true and then returns its argument as the exit code. Each test
 * therefore sets release before starting a thread, and it must be true before a join can return.
 */
#include "QuilCadSystem/mzThread.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<bool> release{false};

unsigned returnArgument(void* argument) {
  while (!release.load()) Sleep(1);
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(argument));
}

}  // namespace

TEST(mzThreadC, StartTwiceJoinTwiceAndTheExitCode) {
  release = false;
  mzThreadC thread;
  EXPECT_FALSE(thread.isRunning());
  EXPECT_FALSE(thread.join());
  ASSERT_TRUE(thread.start(returnArgument, reinterpret_cast<void*>(uintptr_t{42})));
  EXPECT_NE(thread.threadId(), 0u);
  EXPECT_TRUE(thread.isRunning());
  EXPECT_FALSE(thread.isCurrentThread());
  EXPECT_FALSE(thread.start(returnArgument, nullptr));  // already started: nothing new
  release = true;
  DWORD code = 0;
  EXPECT_TRUE(thread.join(&code));
  EXPECT_EQ(code, 42u);
  // The first join used the thread up, so a second one has nothing to wait for.
  EXPECT_FALSE(thread.join(&code));
  EXPECT_FALSE(thread.isRunning());
}

TEST(mzThreadC, AThreadThatReturnsStillActiveIsNotRunningOnceEnded) {
  release = true;
  mzThreadC thread;
  ASSERT_TRUE(thread.start(returnArgument, reinterpret_cast<void*>(uintptr_t{STILL_ACTIVE})));
  // The caller's polling loop ends even though the exit code equals STILL_ACTIVE.
  for (int i = 0; i < 1000 && thread.isRunning(); ++i) Sleep(5);
  EXPECT_FALSE(thread.isRunning());
  DWORD code = 0;
  EXPECT_TRUE(thread.join(&code));
  EXPECT_EQ(code, STILL_ACTIVE);
}

TEST(mzThreadIdC, CopiesOwnTheirHandlesAndEndedThreadsDoNotRun) {
  mzThreadIdC here;
  EXPECT_TRUE(here.isCurrent());
  EXPECT_TRUE(here.isRunning());
  mzThreadIdC copy(here);
  EXPECT_EQ(copy.id(), here.id());
  here.clear();
  EXPECT_FALSE(here.isRunning());
  EXPECT_TRUE(copy.isRunning());  // its own handle survives the original's clear

  mzThreadIdC* seen = nullptr;
  // Created inside the thread to capture that thread's identity, and on the heap so that it can be
  // examined after the thread has ended.
  std::thread([&] { seen = new mzThreadIdC; }).join();
  EXPECT_FALSE(seen->isCurrent());
  EXPECT_FALSE(seen->isRunning());
  delete seen;
}

TEST(mzThreadC, TerminateIsRefused) {
  release = false;
  mzThreadC thread;
  EXPECT_FALSE(thread.terminate());  // nothing started
  ASSERT_TRUE(thread.start(returnArgument, nullptr));
  EXPECT_FALSE(thread.terminate());
  // The refused terminate leaves the thread looping, so it still has to be released and joined.
  release = true;
  EXPECT_TRUE(thread.join());
}

TEST(mzProcessIdC, RunningAndEndedProcesses) {
  EXPECT_TRUE(mzProcessIdC::current().isRunning());
  EXPECT_EQ(mzCurrentProcessId(), static_cast<DWORD>(getpid()));
  const pid_t child = fork();
  // _exit ends the child at once, without running the exit handlers and stream flushes inherited
  // from the test program.
  if (child == 0) _exit(0);
  int status = 0;
  // Reaps the child; until then its process entry would still exist as a zombie.
  waitpid(child, &status, 0);
  EXPECT_FALSE(mzProcessIdC(static_cast<DWORD>(child)).isRunning());
  EXPECT_FALSE(mzProcessIdC(0x7ffffff0u).isRunning());
}
