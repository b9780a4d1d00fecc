// The generator program wfgen5 (and wfgen4, wfgen3) run as a child process on the build's
// installation tree with the simulated host of a host script: exit codes, the entry's log lines
// and the host's journal.
#include <gtest/gtest.h>
#include <signal.h>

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

// The trace entries that a source file of the generator wrote, as "<level> <text>", in order.
std::vector<std::string> traceEntries(const fs::path& log, const std::string& source) {
  std::vector<std::string> entries;
  std::istringstream in(fileText(log));
  for (std::string line; std::getline(in, line);) {
    const std::string tag = "[trace] ";
    const size_t at = line.find("/" + source + ":");
    if (line.rfind(tag, 0) != 0 || at == std::string::npos) continue;
    const size_t text = line.find(": ", at);
    entries.push_back(line.substr(tag.size(), 2) + line.substr(text + 2));
  }
  return entries;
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
  void TearDown() override {
    // A session that a failed case left running ends with it.
    std::ifstream pidFile(dir_ / "session" / "pid");
    pid_t session = 0;
    if (pidFile >> session && session > 0) kill(session, SIGKILL);
    fs::remove_all(dir_);
  }

  // Runs the program with the arguments; script empty: no QUIL_HOST_SCRIPT.
  childResultS run(const std::vector<std::string>& arguments, const std::string& script,
                   const std::string& program = WFGEN5_PROGRAM, const std::string& tree = QUIL_INST_DIR,
                   const std::vector<std::pair<std::string, std::optional<std::string>>>& more = {}) {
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
    child.settings.insert(child.settings.end(), more.begin(), more.end());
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

TEST_F(wfgenProgram, WithoutASourceTheEntryEndsWithoutEndingTheCommunicationLayer) {
  const childResultS result = run({"-NATIVE", "-TD:/out"}, "no-addin-session.hostscript", WFGEN5_PROGRAM,
                                  QUIL_INST_DIR, {{"QUILCORE_LOG_TRACE", "1"}});
  EXPECT_EQ(result.exitCode, 0);
  // The journal is written at the end of the entry: the plug-in is still registered and the
  // application object not withdrawn.
  EXPECT_TRUE(proetest::sameTrees((dir_ / "journal").string(), data + "no-filename.journal"));
  const std::vector<std::string> messages = entryMessages(log());
  EXPECT_EQ(messages, std::vector<std::string>{"no filename"});
  const std::string text = fileText(log());
  EXPECT_EQ(text.find("QuilCadCommTerm"), std::string::npos) << text;
  const size_t started = text.find("QuilCadComm Server Init");
  EXPECT_NE(started, std::string::npos);
  EXPECT_LT(started, text.find("no filename"));
}

TEST_F(wfgenProgram, ANativeJobInASessionWhoseCheckinFailsEndsWithZero) {
  // The installed session, launched for the job, and the native check-in of the build, which
  // fails (-1): the part has no geometry to take the STL preview's chord height from. With the
  // global "RestartCounter" 1 the batch job ends the session.
  const std::string proe = std::string(QUIL_INST_DIR) + "/cad/proe";
  std::ofstream(dir_ / "HKEY_LOCAL_MACHINE.reg")
      << "[Software\\PTC\\Pro/ENGINEER\\Wildfire 5.0\\M010]\n\"InstallDir\"=\"" << proe << "\"\n";
  const std::string script = (dir_ / "native.hostscript").string();
  std::ofstream(script)
      << fileText(data + "no-addin-session.hostscript")
      << "OPTION( CONFIG(\"proeiface\") SECTION(\"Batch\") KEY(\"RestartCounter\") VALUE(\"1\") )\n";
  fs::create_directories(dir_ / "models");
  fs::copy_file(data + "proxies/bracket.prt.1", dir_ / "models/bracket.prt.1");
  const childResultS result = run(
      {"-BATCHED", "-NATIVE", "-PD:" + proe + "/bin", (dir_ / "models/bracket.prt").string()}, script,
      WFGEN5_PROGRAM, QUIL_INST_DIR,
      {{"QUILCORE_LOG_TRACE", "1"}, {"QUIL_REGISTRY_MACHINE", (dir_ / "HKEY_LOCAL_MACHINE.reg").string()}});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> expected = {
      "0 Execute(restartLimit)",
      "0 ProcessNative(file)",
      "0 error = OpenDocumentFromFile(file, (ProMdlType)-1, &model, &inSession)",
      "1 0",
      "0 error = ProMdlNameGet(model, name)",
      "1 0",
      "0 error = ProcessNativeInternal(model)",
      "0 ProcessNativeInternal(model)",
      "0 error = ProENativeCheckin::WriteModelShellDocFile(model, metafileName)",
      "1 -1",
      "1 -1",
      "1 -1",
      "1 0",
      "1 0",
  };
  EXPECT_EQ(traceEntries(log(), "ProEWildfireJobs.cpp"), expected) << fileText(log());
  // The job reached a launched session, which the restart limit ended.
  EXPECT_NE(fileText(log()).find("KillProE()"), std::string::npos);
  EXPECT_NE(fileText(dir_ / "user/proeiface.cfg").find("RestartCounter=0"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "session" / "pid"));
}

TEST_F(wfgenProgram, ANativeJobWritesTheDocumentOfTheDirectCall) {
  // The bracket of the check-in's own tests, with the STL settings it needs, checked in by a job
  // file (data/jobs/file-job.psx); the document in the job's temporary folder is the one the direct call
  // writes (its case PART of ifaces/proe/libs/geomcore/tests/data/checkin/model.psx), the folders masked.
  const std::string proe = std::string(QUIL_INST_DIR) + "/cad/proe";
  std::ofstream(dir_ / "HKEY_LOCAL_MACHINE.reg")
      << "[Software\\PTC\\Pro/ENGINEER\\Wildfire 5.0\\M010]\n\"InstallDir\"=\"" << proe << "\"\n";
  const std::string script = (dir_ / "native.hostscript").string();
  std::ofstream(script)
      << fileText(data + "no-addin-session.hostscript")
      << "OPTION( CONFIG(\"proeiface\") SECTION(\"Batch\") KEY(\"RestartCounter\") VALUE(\"1\") )\n"
      << "OPTION( CONFIG(\"proeiface\") SECTION(\"NativeCheckin\") KEY(\"PreviewImage3DChoordHeight\") "
         "VALUE(\"0.05\") )\n"
      << "OPTION( CONFIG(\"proeiface\") SECTION(\"NativeCheckin\") KEY(\"PreviewImage3DAngleControl\") "
         "VALUE(\"0.5\") )\n";
  const fs::path models = dir_ / "models", temp = dir_ / "temp";
  fs::create_directories(models);
  fs::create_directories(temp);
  const std::string checkin = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/libs/geomcore/tests/data/checkin/";
  for (const char* file : {"bracket.prt.1", "shaft.gph"}) fs::copy_file(checkin + file, models / file);
  // The job file as the launcher writes it: the part as input, batch mode, the session's folder.
  std::string job = fileText(data + "jobs/file-job.psx");
  for (const auto& [field, value] :
       {std::pair<std::string, std::string>{"@NAME@", (models / "bracket.prt").string()},
        {"@BATCHPAGE@", "optpagebatchexport"},
        {"@LIMIT@", R"(OPTITEM( ID("batchrestartlimit") TYP("int") GROUP("") VAL(1) ))"},
        {"@BATCHMODE@", "batchmode"},
        {"@MODE@", "1"},
        {"@PROEPAGE@", "PROEWILDFIREPAGE"},
        {"@EXEDIR@", "proeExeDir"},
        {"@DIR@", proe + "/bin"}})
    for (size_t at = job.find(field); at != std::string::npos; at = job.find(field))
      job.replace(at, field.size(), value);
  std::ofstream(dir_ / "native.job") << job;
  const childResultS result =
      run({"-IOC", (dir_ / "native.job").string()}, script, WFGEN5_PROGRAM, QUIL_INST_DIR,
          {{"TEMP", temp.string()},
           {"TMP", temp.string()},
           {"QUIL_REGISTRY_MACHINE", (dir_ / "HKEY_LOCAL_MACHINE.reg").string()}});
  // The job's result is the exit code: 1 for a described model.
  EXPECT_EQ(result.exitCode, 1) << result.err;
  std::string text = fileText(temp / "meta.psx");
  ASSERT_FALSE(text.empty()) << fileText(log());
  for (const auto& [folder, mask] : {std::pair{temp.string(), "$TEMP"}, std::pair{models.string(), "$ROOT"}})
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1))
      text.replace(at, folder.size(), mask);
  std::ofstream(dir_ / "masked.psx") << text;
  EXPECT_TRUE(proetest::sameTrees((dir_ / "masked.psx").string(), data + "native-bracket.psx"));
}

}  // namespace

namespace {

// The memory tracker's exit report comes after every entry of the log, also on the path that
// leaves the communication layer to the end of the process: the server done that the engine
// release runs at exit still reaches the log, before the report.
TEST_F(wfgenProgram, WithoutASourceTheMemoryReportIsTheLastEntryOfTheLog) {
  const childResultS result =
      run({"-NATIVE", "-TD:/out"}, "no-addin-session.hostscript", WFGEN5_PROGRAM, QUIL_INST_DIR,
          {{"QUILCORE_LOG_TRACE", "1"}, {"MZMEMTRACK_LEAK", "1"}, {"MZMEMTRACK_OUTPUT", log().string()}});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string text = fileText(log());
  const size_t report = text.find("MZMEMTRACK Summary Report");
  ASSERT_NE(report, std::string::npos) << text;
  EXPECT_NE(text.find("no filename"), std::string::npos) << text;
  const size_t done = text.find("QuilCadComm Server Done");
  EXPECT_NE(done, std::string::npos) << text << result.err;
  EXPECT_LT(done, report) << text;
  EXPECT_EQ(result.err.find("Server Done"), std::string::npos) << result.err;
  EXPECT_EQ(text.find("\n[", report), std::string::npos) << "a log entry after the report:\n" << text;
}

}  // namespace
