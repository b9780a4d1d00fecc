// The Solid Edge plug-in of the build's installation tree run through the host program, as a user
// runs it: its description and the order of its registrations.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hostRun.h"
#include "selinkTestSupport.h"

TEST(selinkRuns, CapsPrintsTheExpectedDescription) {
  metaFixtureC fixture(selinkData, "caps.psx");
  const runS run = runHost("--module selink103 --caps PSEPlugin", "2>/dev/null");
  ASSERT_EQ(run.status, 0) << shown(run);
  metaTreePtrT root = nullptr;
  ASSERT_EQ(store().parseString(printed(run), &root), 0u) << shown(run);
  const metaObjectC description(root, true);
  blankDate(root);
  EXPECT_TRUE(sameTree(root, fixture.expected("CAPS")));
}

TEST(selinkRuns, ThePluginIsRegisteredAfterTheResourceTableAndTheTranslationDomain) {
  const runS run = runHost("--module selink103 --caps PSEPlugin", "2>/dev/null");
  ASSERT_EQ(run.status, 0) << shown(run);
  // The position of the first line that begins with the text, or -1.
  auto positionOf = [&](const std::string& text) {
    for (size_t k = 0; k < run.lines.size(); ++k) {
      if (run.lines[k].rfind(text, 0) == 0) return static_cast<long>(k);
    }
    return -1L;
  };
  const long resource = positionOf("  engine: registerResource selink103.so");
  const long translation = positionOf("  engine: registerTranslation selink103");
  const long plugin = positionOf("  engine: zkttools.geoformatmgr: registerPlugin PSEPlugin");
  EXPECT_GE(resource, 0) << shown(run);
  EXPECT_GT(translation, resource) << shown(run);
  EXPECT_GT(plugin, translation) << shown(run);
  // At stop the plug-in goes first, the resource table last.
  const long unregistered = positionOf("  engine: zkttools.geoformatmgr: unregisterPlugin PSEPlugin");
  const long tableGone = positionOf("  engine: unregisterResource selink103.so");
  EXPECT_GT(unregistered, plugin) << shown(run);
  EXPECT_GT(tableGone, unregistered) << shown(run);
}

TEST(selinkRuns, ThePluginsConstructionLogsItsTraceScopeAndTheVersion) {
  const std::string log =
      std::string(QUIL_TEST_BIN_DIR) + "/construction-" + std::to_string(getpid()) + ".log";
  std::remove(log.c_str());
  const runS run = runHost("--module selink103 --caps PSEPlugin", "2>/dev/null",
                           "env QUILCORE_LOG_TRACE=1 QUILCORE_LOG_FILE='" + log + "'");
  ASSERT_EQ(run.status, 0) << shown(run);
  // "[kind] (LEVEL )FILE:LINE: TEXT" of the plug-in's source file: kind, level and text.
  std::vector<std::string> entries;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t place = line.find("/selink.cpp:");
    const size_t text = line.find(": ", place);
    if (place == std::string::npos || text == std::string::npos) continue;
    // Everything before the file name ("[trace] 0 ", "[message] ") and the text.
    const size_t prefix = line.rfind(' ', place) + 1;
    entries.push_back(line.substr(0, prefix) + line.substr(text + 2));
  }
  std::remove(log.c_str());
  const std::vector<std::string> expected = {"[trace] 0 PSEPlugin CTOR", "[message] Version=ST3",
                                             "[trace] 1 "};
  EXPECT_EQ(entries, expected);
}
