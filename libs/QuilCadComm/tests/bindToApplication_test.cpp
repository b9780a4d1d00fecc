// The binding of a generator-style program to the host, end to end: the program runs the
// simulated host, the layer's start, binding, service loop and end; its observations and the
// host's journal are compared with the expected ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "commTestSupport.h"

namespace {

struct generatorCaseS {
  const char* name;
  const char* script;
  const char* options;
  // What the program prints, one line each.
  const char* observed;
  const char* journal;
};

// Runs the program; what it observed, followed by its exit status when that is not 0.
std::string runGenerator(const generatorCaseS& c, const std::string& journal) {
  const std::string observed = journal + ".observed";
  std::filesystem::remove(observed);
  const std::string command = std::string("'") + CADCOMM_GENERATOR + "' '" QUIL_INST_DIR "' '" +
                              commDataPath(c.script) + "' '" + journal + "' '" + observed + "' " + c.options +
                              " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(observed);
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (status != 0) out += "(exit status " + std::to_string(status) + ")";
  return out;
}

TEST(bindToApplication, AGeneratorBindsRunsTheServiceLoopAndEndsAsTheHostScriptSays) {
  const generatorCaseS cases[] = {
      // The four signals arrive while the service loop runs, on the program's thread, the first
      // through the lower-case spelling of its method; registrations with flags 0, then 128.
      {"bound", "bind.psx", "",
       "init 1\nbind 1\nbound 1\nname testcad\npointer proxy\n"
       "lifecycle OnCommandLineInitialized main\nlifecycle OnGuiInitialized main\n"
       "lifecycle OnScriptingInitialized main\nlifecycle OnApplicationInitialized main\n"
       "serviceLoop 0\nexternalConnectionCount 0 3\nterm 1\n",
       "bind.journal.psx"},
      // No proxy: no registration, no connections; the binding still succeeds.
      {"no proxy", "bind.psx", "--no-proxy",
       "init 1\nbind 1\nbound 1\nname testcad\npointer empty\nserviceLoop 0\nexternalConnectionCount 0 3\n"
       "term 1\n",
       "noproxy.journal.psx"},
      // Every connection refused: four reports to the user, and the binding goes on.
      {"connectsignal rejected", "connectrejected.psx", "",
       "init 1\nbind 1\nbound 1\nname testcad\npointer proxy\nserviceLoop 0\nexternalConnectionCount 0 0\n"
       "term 1\n",
       "connectrejected.journal.psx"},
      // The application information refused: false, the earlier name kept, not bound, so the
      // loops find no application object; the pointer still holds the proxy.
      {"application information rejected", "inforejected.psx", "",
       "init 1\nbind 0\nbound 0\nname earlier\npointer proxy\nserviceLoop 1\nexternalConnectionCount 1 -1\n"
       "term 1\n",
       "inforejected.journal.psx"},
      // Another attach of the process remains: the first end answers false, the second true.
      {"another attach", "bind.psx", "--extra-attach",
       "init 1\nbind 1\nbound 1\nname testcad\npointer proxy\n"
       "lifecycle OnCommandLineInitialized main\nlifecycle OnGuiInitialized main\n"
       "lifecycle OnScriptingInitialized main\nlifecycle OnApplicationInitialized main\n"
       "serviceLoop 0\nexternalConnectionCount 0 3\nterm 0\nterm 1\n",
       "extraattach.journal.psx"},
  };
  for (const generatorCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path journal =
        std::filesystem::path(QUIL_TEST_BIN_DIR) / (std::string(c.journal) + ".out");
    std::filesystem::remove(journal);
    EXPECT_EQ(runGenerator(c, journal.string()), c.observed);
    EXPECT_TRUE(commJournalFileIs(journal.string(), c.journal));
  }
}

}  // namespace
