// The generator's job driver (Execute) against the installed session program, the simulated host
// in process (the per-user job counter through the host's configuration) and a private
// TAVORIN_USER: the counter, the batch restart limit and the session's end.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "QuilCadComm/cadConfig.h"
#include "QuilCore/loader/mzComEngine.h"
#include "cad/proe/proeControl.h"
#include "proe/ProEWildfireGenerator.h"
#include "proeTestSupport.h"
#include "tkasyncTestSupport.h"
#include "zentrova/zentrovaHost.h"

namespace {

namespace fs = std::filesystem;
using namespace tkproetest;
using proetest::goneWithin;

const std::string data = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/wfgen/tests/data/";

// SetUp calls the virtual script(), so a derived fixture changes only the host script and shares
// everything else. A failed ASSERT in SetUp skips the test body, but TearDown still runs.
class wfgenDriver : public sessionFixtureC {
 protected:
  void SetUp() override {
    sessionFixtureC::SetUp();
    fs::create_directories(dir_ / "user");
    ASSERT_EQ(setenv("TAVORIN_USER", (dir_ / "user").c_str(), 1), 0);
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.registerServices());
    ASSERT_TRUE(host_.startSimulation(data + script()));
    mzComPtrT<mzIComEngine> engine;
    ASSERT_EQ(mzComGetEngine(engine), 0u);
    // Written after the base SetUp so that a test can replace the entry, as the one without a
    // session does.
    registry(installedIn(installedProe));
  }
  virtual std::string script() const { return "driver.hostscript"; }
  // May run after a SetUp that stopped halfway, so the host's results are ignored here.
  void TearDown() override {
    (void)host_.stop();
    (void)host_.unloadModules();
    unsetenv("TAVORIN_USER");
    sessionFixtureC::TearDown();
  }

  // One job of a generator run: a command the driver does not know (result 0), so only the
  // session handling and the counter act.
  int32_t job(bool batched, int32_t limit, const std::string& folder = installedProe + "/bin") {
    // A new generator for each job: what lasts from one job to the next is the stored counter and
    // the running session program, not this object.
    ProEWildfireGenerator generator;
    generator.SetProEPath(mzComStringC::fromLocal8Bit(folder.c_str()));
    generator.SetCommand(mzComStringC("NONE"));
    generator.SetBatched(batched);
    return generator.Execute(limit);
  }
  // Builds a new counter object at each call instead of keeping one across jobs, so each check
  // asks for the count after the latest Execute.
  int32_t counter() {
    QuilCadComm::PersistentCounterC stored(mzComStringC("%tavorin_user%/proeiface.cfg"),
                                           mzComStringC("Batchhost"), mzComStringC("RestartCounter"), 0);
    return stored.getExecutionCounter();
  }

  zentrovaHostC host_;
};

// With limit 3 the count goes 1, 2, then 0 as the third job ends the session; the fourth starts
// again at 1 with another program.
TEST_F(wfgenDriver, TheBatchLimitEndsTheSessionAndTheCountStartsAgain) {
  EXPECT_EQ(job(true, 3), 0);
  EXPECT_EQ(counter(), 1) << "no session ran: one was launched";
  // Taken before the third job, since afterwards this program can no longer be asked for.
  const pid_t first = sessionProgram();
  ASSERT_GT(first, 0);
  EXPECT_EQ(job(true, 3), 0);
  EXPECT_EQ(counter(), 2);
  EXPECT_EQ(sessionProgram(), first) << "disconnected, not ended";
  EXPECT_EQ(job(true, 3), 0);
  EXPECT_EQ(counter(), 0) << "the third job reached the limit";
  EXPECT_TRUE(goneWithin(first, 10));
  EXPECT_EQ(job(true, 3), 0);
  EXPECT_EQ(counter(), 1);
  const pid_t second = sessionProgram();
  EXPECT_GT(second, 0);
  EXPECT_NE(second, first);
}

// The second round shows that a job after an ended session behaves like the first.
TEST_F(wfgenDriver, ABatchJobWithoutALimitEndsTheSessionEveryTime) {
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(job(true, 0), 0);
    EXPECT_EQ(counter(), 0) << k;
    EXPECT_EQ(sessionProgram(), 0) << k;
  }
}

// Limit 1 would end a batch session at its first job; here three jobs pass it and the count
// reaches 3.
TEST_F(wfgenDriver, WithoutBatchTheCountGrowsAndTheSessionStays) {
  EXPECT_EQ(job(false, 1), 0);
  const pid_t program = sessionProgram();
  ASSERT_GT(program, 0);
  EXPECT_EQ(job(false, 1), 0);
  EXPECT_EQ(job(false, 1), 0);
  EXPECT_EQ(counter(), 3);
  EXPECT_EQ(sessionProgram(), program);
  EXPECT_FALSE(goneWithin(program, 0));
}

// Both the registry entry and the folder lead nowhere, so no session starts and the job is not
// counted, although limit 3 would otherwise leave 1.
TEST_F(wfgenDriver, NoSessionAtAllGivesZeroAndACountOfZero) {
  registry("");
  EXPECT_EQ(job(true, 3, (dir_ / "none").string()), 0);
  EXPECT_EQ(counter(), 0);
  EXPECT_EQ(sessionProgram(), 0);
}

class wfgenDriverLimit5 : public wfgenDriver {
 protected:
  std::string script() const override { return "driver-limit5.hostscript"; }
};

// The caller passes 10000, yet the count runs 1 to 4 and the fifth job resets it: the smaller
// limit from the host script decides.
TEST_F(wfgenDriverLimit5, TheGlobalRestartCounterIsTheLimitWhenSmaller) {
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(job(true, 10000), 0);
    EXPECT_EQ(counter(), k);
  }
  const pid_t program = sessionProgram();
  EXPECT_EQ(job(true, 10000), 0);
  EXPECT_EQ(counter(), 0) << "the fifth job ended the session";
  EXPECT_TRUE(goneWithin(program, 10));
}

}  // namespace
