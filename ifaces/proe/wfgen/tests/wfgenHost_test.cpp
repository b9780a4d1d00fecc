// The generator's host services: the probe program runs the host object with and without a host
// script; its observations and its journal (compared as trees with an expected one).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "QuilCadSystem/tests/childProcess.h"
#include "proeTestSupport.h"
#include "tkasyncTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string data = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/wfgen/tests/data/";

using proetest::sameTrees;

std::string fileText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class wfgenHost : public tkproetest::sessionFixtureC {
 protected:
  // Runs the probe with the script (empty: no QUIL_HOST_SCRIPT) and the journal file; what it
  // observed.
  std::string probe(const std::string& script) {
    childRunS run;
    run.program = WFGEN_HOST_PROBE;
    run.arguments = {(dir_ / "observed").string()};
    run.settings = {{"QUIL_HOST_JOURNAL", (dir_ / "journal").string()}};
    run.settings.push_back(
        {"QUIL_HOST_SCRIPT", script.empty() ? std::optional<std::string>() : data + script});
    const childResultS child = runChildProcess(run);
    EXPECT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
    return fileText(dir_ / "observed");
  }
};

TEST_F(wfgenHost, TheHostScriptGivesTheServicesAndTheJournal) {
  EXPECT_EQ(probe("addin-verifies.hostscript"),
            "host 1\ninit 1\nxchgservice 1\nverify 1\nkept 1\njournal 1\n");
  EXPECT_TRUE(sameTrees((dir_ / "journal").string(), data + "addin-verifies.journal"));
}

TEST_F(wfgenHost, TheOnlineAddinCountsOnlyWhenItVerifies) {
  struct caseS {
    const char* script;
    const char* observed;
  };
  const caseS cases[] = {
      {"addin-answers-2.hostscript", "host 1\ninit 1\nxchgservice 1\nverify 0\nkept 0\njournal 1\n"},
      {"no-addin.hostscript", "host 1\ninit 1\nxchgservice 1\nverify 0\nkept 0\njournal 1\n"},
  };
  for (const caseS& one : cases) {
    SCOPED_TRACE(one.script);
    EXPECT_EQ(probe(one.script), one.observed);
  }
}

TEST_F(wfgenHost, WithoutAScriptNoHostStarts) {
  const std::string observed = probe("");
  EXPECT_NE(observed.find("host 0\n"), std::string::npos) << observed;
  EXPECT_NE(observed.find("xchgservice 0\n"), std::string::npos) << observed;
  EXPECT_NE(observed.find("verify 0\n"), std::string::npos) << observed;
  EXPECT_FALSE(fs::exists(dir_ / "journal"));
}

}  // namespace
