// The static start of a translator plug-in library (translatorPluginStart) through the start
// probe module, loaded and unloaded twice into one running host.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "translatorTestSupport.h"

namespace {

// The tests load the probe library into a host running in this process and read the engine's
// journal to see when its plug-in registers and unregisters. One loads it into a running engine,
// twice; the other loads it while the engine is stopped and then starts the engine.
const std::string probePath = QUIL_TEST_BIN_DIR "/start_module/startprobe.so";

}  // namespace

TEST_F(translatorHostTest, AStartedLibraryRegistersAtEachLoadAndGoesInTheOrderOfItsUnloadHooks) {
  // The journal keeps growing over both rounds, so the counts must equal the round's number: 1,
  // then 2. The second round registers again only because dlclose really removed the library and
  // its static flags start afresh.
  for (int load = 1; load <= 2; ++load) {
    void* module = dlopen(probePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    // Loaded into a running engine, it registers during its own load, once.
    EXPECT_EQ(count(registerLine + "probePluginC"), load) << "load " << load;
    EXPECT_EQ(count("startprobe: registration object made"), load) << "load " << load;
    EXPECT_TRUE(host_.formats()->find("probePluginC").object) << "load " << load;
    ASSERT_EQ(dlclose(module), 0);
    EXPECT_EQ(dlopen(probePath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD), nullptr)
        << "the library is gone";

    const std::vector<std::string> lines = journal();
    // This unload's lines: from the last "made" on.
    const auto made = std::find(lines.rbegin(), lines.rend(), "startprobe: registration object made");
    ASSERT_NE(made, lines.rend());
    // The base of a reverse iterator points one past its match, so this copy starts right after
    // the last "made" line.
    const std::vector<std::string> unload(made.base(), lines.end());
    const auto at = [&](const std::string& line) {
      const auto found = std::find(unload.begin(), unload.end(), line);
      return found == unload.end() ? -1L : static_cast<long>(found - unload.begin());
    };
    const long own = at("startprobe: own clean-up");
    const long callback = at("startprobe: cleanup callback");
    const long unregistered = at(unregisterLine + "probePluginC");
    const long gone = at("startprobe: registration object goes");
    // A missing line gives -1, so requiring the first position to be at least 0 and each later one
    // to be greater proves that all four lines exist. The order is that of atexit hooks, which run
    // in reverse of their registration.
    EXPECT_GE(own, 0) << "load " << load;
    EXPECT_GT(callback, own) << "load " << load;
    EXPECT_GT(unregistered, callback) << "the engine release stops the listeners; load " << load;
    EXPECT_GT(gone, unregistered) << "load " << load;
    EXPECT_FALSE(host_.formats()->find("probePluginC").object) << "load " << load;
  }
  EXPECT_EQ(count("startprobe: registration object goes holding the plug-in"), 0);
}

TEST_F(translatorHostTest, AStartedLibraryLoadedBeforeTheEngineStartsRegistersWhenItStarts) {
  // SetUp started the engine; stopping it here makes the load find none running, so registration
  // has to wait for start.
  ASSERT_EQ(host_.control()->stop(), 0u);
  void* module = dlopen(probePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  EXPECT_EQ(count(registerLine + "probePluginC"), 0);
  ASSERT_EQ(host_.control()->start(), 0u);
  EXPECT_EQ(count(registerLine + "probePluginC"), 1);
  ASSERT_EQ(dlclose(module), 0);
  EXPECT_EQ(count(unregisterLine + "probePluginC"), 1);
}
