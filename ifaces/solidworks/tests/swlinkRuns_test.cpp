// The SolidWorks plug-in of the build's installation tree run through the host program, as a user
// runs it: its description and the order of its registrations.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "swlinkTestSupport.h"

namespace {

// A user folder of the test's own, removed at the end.
class swlinkRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    user_ = std::filesystem::path(QUIL_TEST_BIN_DIR) / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(user_);
    std::filesystem::create_directories(user_);
  }
  void TearDown() override { std::filesystem::remove_all(user_); }
  runS caps(const std::string& module = "swlink2012") const {
    return runHost("--module " + module + " --caps PSWPlugin", "2>/dev/null",
                   "env TAVORIN_USER='" + user_.string() + "'");
  }
  std::filesystem::path user_;
};

// The position of the first line that begins with the text, or -1.
long positionIn(const runS& run, const std::string& text) {
  for (size_t k = 0; k < run.lines.size(); ++k) {
    if (run.lines[k].rfind(text, 0) == 0) return static_cast<long>(k);
  }
  return -1L;
}

// Each deliverable describes the formats of its release year.
TEST_F(swlinkRunTest, CapsPrintsTheExpectedDescription) {
  metaFixtureC fixture(swlinkData, "caps.psx");
  for (const auto& [module, expected] :
       {std::pair{"swlink2012", "CAPS"}, std::pair{"swlink2007", "CAPS2007"}}) {
    SCOPED_TRACE(module);
    const runS run = caps(module);
    ASSERT_EQ(run.status, 0) << shown(run);
    metaTreePtrT root = nullptr;
    ASSERT_EQ(store().parseString(printed(run), &root), 0u) << shown(run);
    const metaObjectC description(root, true);
    (void)maskStamp(root);
    EXPECT_TRUE(sameTree(root, fixture.expected(expected)));
  }
}

TEST_F(swlinkRunTest, TheProxyFactoryComesBeforeThePluginAndThePluginGoesFirstAtStop) {
  const runS run = caps();
  ASSERT_EQ(run.status, 0) << shown(run);
  const long factory = positionIn(run, "  engine: registerFactory swlink2012.so");
  const long plugin = positionIn(run, "  engine: zkttools.geoformatmgr: registerPlugin PSWPlugin");
  const long unregistered = positionIn(run, "  engine: zkttools.geoformatmgr: unregisterPlugin PSWPlugin");
  const long revoked = positionIn(run, "  engine: revokeFactory swlink2012.so");
  EXPECT_GE(factory, 0) << shown(run);
  EXPECT_GT(plugin, factory) << shown(run);
  EXPECT_GT(unregistered, plugin) << shown(run);
  EXPECT_GT(revoked, unregistered) << shown(run);
}

}  // namespace
