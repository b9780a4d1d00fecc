// The engine stand-in's waits in processEvents: scaled by QUIL_ENGINE_TIME_SCALE and counted by its
// control table, so that a caller's waits are checked by their number and take no real time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "QuilCore/loader/mzComEngine.h"
#include "coreTestSupport.h"
#include "quilcore/quilcoreEngineControl.h"

namespace {

const bool installationSet = [] { return setenv("TAVORIN", QUIL_INST_DIR, 0) == 0; }();

class engineTimeScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installationSet);
    control_ = standInEngineControl();
    ASSERT_NE(control_, nullptr) << "no core library in " QUIL_INST_DIR;
    control_->reset();
  }
  void TearDown() override {
    unsetenv("QUIL_ENGINE_TIME_SCALE");
    control_->reset();
  }
  const quilcoreEngineControlS* control_ = nullptr;
};

TEST_F(engineTimeScaleTest, AScaleOfZeroEndsEveryWaitAtOnceAndEachCallIsCounted) {
  ASSERT_EQ(control_->processEventsCalls(), 0u) << "a reset starts the count anew";
  setenv("QUIL_ENGINE_TIME_SCALE", "0", 1);
  // An hour's wait each: unscaled the test would time out.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(mzComProcessEvents(3600000, 0, 0), 0u);
  EXPECT_EQ(control_->processEventsCalls(), 3u);
  // Another thread's calls count too.
  std::thread other([] { (void)mzComProcessEvents(3600000, 0, 0); });
  other.join();
  EXPECT_EQ(control_->processEventsCalls(), 4u);
  control_->reset();
  EXPECT_EQ(control_->processEventsCalls(), 0u);
}

}  // namespace
