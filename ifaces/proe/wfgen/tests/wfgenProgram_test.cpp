// The generator program wfgen5 (and wfgen4, wfgen3) run as a child process on the build's
// installation tree with the simulated host of a host script: exit codes, the entry's log lines
// and the host's journal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string data = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/wfgen/tests/data/";

std::string fileText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The texts of the log's message lines of the entry, in order.
std::vector<std::string> entryMessages(const fs::path& log) {
  std::vector<std::string> lines;
  std::istringstream in(fileText(log));
  for (std::string line; std::getline(in, line);) {
    const std::string tag = "[message] ";
    if (line.rfind(tag, 0) != 0 || line.find("wfgenMain.cpp:") == std::string::npos) continue;
    const size_t text = line.find(": ", line.find("wfgenMain.cpp:"));
    lines.push_back(line.substr(text + 2));
  }
  return lines;
}

class wfgenProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = freshTestFolder(testing::TempDir(), "wfgenprogram", name);
    fs::create_directories(dir_ / "user");
    fs::create_directories(dir_ / "temp");
    fs::create_directories(dir_ / "session");
    fs::permissions(dir_ / "session", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with the arguments; script empty: no QUIL_HOST_SCRIPT.
  childResultS run(const std::vector<std::string>& arguments, const std::string& script,
                   const std::string& program = WFGEN5_PROGRAM, const std::string& tree = QUIL_INST_DIR) {
    childRunS child;
    child.program = program;
    child.arguments = arguments;
    child.settings = {{"TAVORIN", tree},
                      {"TAVORIN_USER", (dir_ / "user").string()},
                      {"TEMP", (dir_ / "temp").string()},
                      {"QUIL_PROE_SESSION", (dir_ / "session").string()},
                      {"PRO_COMM_MSG_EXE", std::nullopt},
                      {"QUILCORE_LOG_FILE", log().string()},
                      {"QUILCORE_LOG_MESSAGES", "1"},
                      {"QUIL_HOST_JOURNAL", (dir_ / "journal").string()}};
    // A script of the data folder, or one at an absolute path.
    const std::string scriptPath = !script.empty() && script[0] == '/' ? script : data + script;
    child.settings.push_back(
        {"QUIL_HOST_SCRIPT", script.empty() ? std::optional<std::string>() : scriptPath});
    const childResultS result = runChildProcess(child);
    EXPECT_TRUE(result.finished) << result.how() << "\n" << result.err;
    return result;
  }
  fs::path log() const { return dir_ / "log"; }

  fs::path dir_;
};

TEST_F(wfgenProgram, EntryFailuresEndWithZeroAndOneLogLine) {
  struct caseS {
    const char* what;
    std::vector<std::string> arguments;
    const char* script;
    std::vector<std::string> messages;
  };
  const caseS cases[] = {
      {"no host: the bind fails", {"-NATIVE", "a.prt"}, "", {"exception catched"}},
      {"no source file", {"-NATIVE", "-TD:/out"}, "no-addin-session.hostscript", {"no filename"}},
  };
  for (const caseS& c : cases) {
    fs::remove(log());
    const childResultS result = run(c.arguments, c.script);
    EXPECT_EQ(result.exitCode, 0) << c.what;
    EXPECT_EQ(entryMessages(log()), c.messages) << c.what << "\n" << fileText(log());
    EXPECT_NE(fileText(log()).find("[exception] "), std::string::npos) << c.what;
  }
}

TEST_F(wfgenProgram, OneArgumentEndsAtOnceAndWritesNothing) {
  EXPECT_EQ(run({"a.prt"}, "no-addin-session.hostscript").exitCode, 0);
  // The core's log service may open its file at load; nothing is written to it.
  EXPECT_TRUE(!fs::exists(log()) || fileText(log()).empty()) << fileText(log());
  EXPECT_FALSE(fs::exists(dir_ / "journal"));
}

TEST_F(wfgenProgram, WithoutTheCoreLibraryTheProgramCannotConnect) {
  fs::create_directories(dir_ / "tree/bin/x86/64");
  // The log service is the core library's: without it the entry's line reaches no log, and no host
  // starts on the tree. The run ends with 0 all the same.
  const childResultS result =
      run({"-NATIVE", "a.prt"}, "no-addin-session.hostscript", WFGEN5_PROGRAM, (dir_ / "tree").string());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(fs::exists(dir_ / "journal"));
}

TEST_F(wfgenProgram, TheSettingsAreLoggedBeforeTheJob) {
  // "-IOC" last: a job file that cannot be read; no session can be reached, so the job fails.
  const childResultS result = run({"-BATCHED", "-td:/out", "-IOC"}, "no-addin-session.hostscript");
  EXPECT_EQ(result.exitCode, 0);
  const std::vector<std::string> messages = entryMessages(log());
  ASSERT_EQ(messages.size(), 5u) << fileText(log());
  EXPECT_EQ(messages[0], "batched    :0");
  EXPECT_EQ(messages[1], "ProE Path  :");
  EXPECT_EQ(messages[2], "Command    :");
  EXPECT_EQ(messages[3], "Target Path:/out");
  EXPECT_EQ(messages[4].rfind("FileName   :" + (dir_ / "temp").string() + "/wfgen", 0), 0u) << messages[4];
  // The run's folder is gone with the run.
  EXPECT_TRUE(fs::is_empty(dir_ / "temp"));
}

TEST_F(wfgenProgram, AnOnlineAddinTakesTheJobAndItsAnswerIsTheExitCode) {
  const childResultS result = run({"-NATIVE", "-TD:/out", "/models/a.prt"}, "addin-answers-7.hostscript");
  EXPECT_EQ(result.exitCode, 7) << fileText(log());
  // The expected journal names the counter file by the test's folder.
  std::string expected = fileText(data + "addin-answers-7.journal");
  for (size_t at = expected.find("@USER@"); at != std::string::npos; at = expected.find("@USER@"))
    expected.replace(at, 6, (dir_ / "user").string());
  std::ofstream(dir_ / "expected.journal") << expected;
  EXPECT_TRUE(proetest::sameTrees((dir_ / "journal").string(), (dir_ / "expected.journal").string()));
}

TEST_F(wfgenProgram, AnEmbeddedJobRunsOnItsOwnCopyWhichGoesWithTheRun) {
  const childResultS result =
      run({"-BATCHED", "-IOC", data + "jobs/embedded-job.psx", "-TD:/out"}, "no-addin-session.hostscript");
  EXPECT_EQ(result.exitCode, 0) << "no session can be reached";
  const std::vector<std::string> messages = entryMessages(log());
  ASSERT_EQ(messages.size(), 5u) << fileText(log());
  EXPECT_EQ(messages[0], "batched    :0") << "the job's batch mode replaces the earlier switch";
  EXPECT_EQ(messages[2], "Command    :META3DV2");
  EXPECT_EQ(messages[3], "Target Path:/out");
  EXPECT_NE(messages[4].find("/ps3Out.ps3"), std::string::npos) << messages[4];
  EXPECT_TRUE(fs::is_empty(dir_ / "temp"));
}

TEST_F(wfgenProgram, TheGlobalModeOneAloneSwitchesBatchModeOnWithoutAJob) {
  struct caseS {
    const char* mode;
    const char* batched;
  };
  const caseS cases[] = {{"1", "batched    :1"}, {"2", "batched    :0"}, {"yes", "batched    :0"}};
  const std::string base = fileText(data + "no-addin-session.hostscript");
  for (const caseS& c : cases) {
    const std::string script = (dir_ / "mode.hostscript").string();
    std::ofstream(script) << base << "OPTION( CONFIG(\"proeiface\") SECTION(\"Batch\") KEY(\"Mode\") VALUE(\""
                          << c.mode << "\") )\n";
    fs::remove(log());
    const childResultS result = run({"-NATIVE", "/models/a.prt"}, script);
    EXPECT_EQ(result.exitCode, 0) << c.mode << result.err;
    const std::vector<std::string> messages = entryMessages(log());
    ASSERT_FALSE(messages.empty()) << c.mode << "\n" << fileText(log()) << result.err;
    EXPECT_EQ(messages[0], c.batched) << c.mode << result.err;
  }
}

}  // namespace
