// The generator's command line and job file: the settings a run ends with, for tables of argument
// lists and of job files (written from the fixtures of data/jobs into a folder of the test's).
#include "proe/wfgenCommandLine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The trailing slash matters, because file names are appended to this text directly.
const std::string jobs = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/wfgen/tests/data/jobs/";

// A file that cannot be opened gives an empty text and no error, so a missing fixture shows up
// only in the checks that follow.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would find a match at every
// position.
void replaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// The fields of data/jobs/file-job.psx.
struct fileJobS {
  std::string name = "/models/bracket.prt.1";
  std::string batchPage = "OPTPAGEBATCHEXPORT";
  // This is the whole item and not just its value, so a test can drop the item from the job by
  // setting an empty text.
  std::string limit = R"(OPTITEM( ID("batchrestartlimit") TYP("int") GROUP("") VAL(20) ))";
  std::string batchItem = "batchmode";
  std::string mode = "0";
  std::string proePage = "PROEWILDFIREPAGE";
  std::string exeItem = "proeExeDir";
  std::string folder = "/opt/wf5";
};

// The settings in standard types, so that a whole run is compared with one expected value. The
// inputNotWritten flag is not part of it; tests that care check it separately.
struct settingsS {
  std::string command, targetPath, sourceFile, proEPath;
  int32_t restartLimit;
  bool batched, jobFileRun;
  bool operator==(const settingsS&) const = default;
};

// It stands in the same namespace as settingsS, where GoogleTest finds it by argument-dependent
// lookup and prints readable settings when a comparison fails.
std::ostream& operator<<(std::ostream& out, const settingsS& s) {
  return out << "command '" << s.command << "' target '" << s.targetPath << "' source '" << s.sourceFile
             << "' proe '" << s.proEPath << "' limit " << s.restartLimit << " batched " << s.batched
             << " job " << s.jobFileRun;
}

// The values are matched to settingsS by position. Four neighbouring members are strings, so a
// changed order would compile and mix them up.
settingsS plain(const wfgenSettingsS& s) {
  return {s.command.toStdString(),
          s.targetPath.toStdString(),
          s.sourceFile.toStdString(),
          s.proEPath.toStdString(),
          s.restartLimit,
          s.batched,
          s.jobFileRun};
}

// Gives each test a folder of its own with a "temp" folder inside, which stands in for the
// system's temporary folder, and removes both afterwards.
class wfgenCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // The test name and process id keep test processes running side by side apart. The path is
    // normalized because a test later compares it, as a path, with the parent of a written file.
    dir_ = (fs::path(testing::TempDir()) / ("wfgencmdline_" + name + "_" + std::to_string(::getpid())))
               .lexically_normal();
    // Clears what an interrupted run with the same name and process id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "temp");
  }
  void TearDown() override {
    // One test takes the write permission from "temp"; the owner gets it back here so that
    // anything inside can be deleted.
    fs::permissions(dir_ / "temp", fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  // Fills the placeholders of the fixture one after the other and returns the path of the new
  // file. A value must not contain a placeholder that is replaced after it, or that part would be
  // replaced too. The same file name may be used again, as the file is overwritten.
  std::string writeJob(const std::string& file, const fileJobS& job) const {
    std::string text = fileText(jobs + "file-job.psx");
    replaceAll(text, "@NAME@", job.name);
    replaceAll(text, "@BATCHPAGE@", job.batchPage);
    replaceAll(text, "@LIMIT@", job.limit);
    replaceAll(text, "@BATCHMODE@", job.batchItem);
    replaceAll(text, "@MODE@", job.mode);
    replaceAll(text, "@PROEPAGE@", job.proePage);
    replaceAll(text, "@EXEDIR@", job.exeItem);
    replaceAll(text, "@DIR@", job.folder);
    const std::string path = (dir_ / file).string();
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path) << text;
    return path;
  }

  // The settings of the argument list, the run's folder below the test's "temp".
  wfgenSettingsS parse(const std::vector<std::string>& arguments, wfgenRunFolderC& folder) const {
    std::vector<mzComStringC> list;
    for (const std::string& argument : arguments)
      list.push_back(mzComStringC::fromLocal8Bit(argument.c_str()));
    // The parent has to be set before parsing, because input embedded in a job is written while
    // the command line is read.
    folder.setParent(mzComStringC::fromLocal8Bit((dir_ / "temp").string().c_str()));
    wfgenSettingsS settings;
    wfgenParseCommandLine(list, settings, folder);
    return settings;
  }
  // The run's folder ends with this call, so this form suits only tests that look at the settings
  // and not at a written file.
  settingsS parse(const std::vector<std::string>& arguments) const {
    wfgenRunFolderC folder;
    return plain(parse(arguments, folder));
  }

  fs::path dir_;
};

// The limit 10000 is the value without a job, and 20 comes from the job file. Reading a job
// overwrites what earlier arguments set: "-PD:/mine" before "-IOC" ends as "/opt/wf5", but after
// it "/mine" stays.
TEST_F(wfgenCommandLine, ArgumentsAreTakenInTurnByTheFirstRuleThatMatches) {
  const std::string job = writeJob("job.psx", {});
  struct caseS {
    const char* what;
    std::vector<std::string> arguments;
    settingsS expected;
  };
  const std::string prt = "/models/bracket.prt.1";
  // The expected values are command, target, source, Pro/ENGINEER path, restart limit, batched and
  // job run, in that order.
  const caseS cases[] = {
      {"a source file", {"a.prt", "-NATIVE"}, {"NATIVE", "", "a.prt", "", 10000, false, false}},
      {"the last source wins", {"a.prt", "b.prt"}, {"", "", "b.prt", "", 10000, false, false}},
      {"-TD: in lower case", {"-td:/out", "a.prt"}, {"", "/out", "a.prt", "", 10000, false, false}},
      {"-PD: in mixed case", {"-Pd:/wf", "a.prt"}, {"", "", "a.prt", "/wf", 10000, false, false}},
      {"-batched is a source file", {"-batched", "-UDF"}, {"UDF", "", "-batched", "", 10000, false, false}},
      {"-BATCHED", {"-BATCHED", "-META3DV2", "x.ps3"}, {"META3DV2", "", "x.ps3", "", 10000, true, false}},
      {"a quoted path split in two",
       {"\"/my", "models/a.prt\"", "-NATIVE"},
       {"NATIVE", "", "\"/my models/a.prt\"", "", 10000, false, false}},
      {"an unclosed quote takes the rest",
       {"-TD:\"/out", "x", "-NATIVE"},
       {"", "\"/out x -NATIVE", "", "", 10000, false, false}},
      {"a job and nothing else", {"-IOC", job}, {"NATIVE", "", prt, "/opt/wf5", 20, false, true}},
      {"-BATCHED before -IOC is the job's",
       {"-BATCHED", "-IOC", job},
       {"NATIVE", "", prt, "/opt/wf5", 20, false, true}},
      {"-BATCHED after -IOC", {"-IOC", job, "-BATCHED"}, {"NATIVE", "", prt, "/opt/wf5", 20, true, true}},
      {"-PD: before -IOC is the job's",
       {"-PD:/mine", "-IOC", job},
       {"NATIVE", "", prt, "/opt/wf5", 20, false, true}},
      {"-PD: after -IOC wins", {"-IOC", job, "-PD:/mine"}, {"NATIVE", "", prt, "/mine", 20, false, true}},
      {"a command after -IOC wins", {"-IOC", job, "-UDF"}, {"UDF", "", prt, "/opt/wf5", 20, false, true}},
      {"sources after -IOC are ignored",
       {"-IOC", job, "other.prt"},
       {"NATIVE", "", prt, "/opt/wf5", 20, false, true}},
      {"-TD: with a job", {"-IOC", job, "-TD:/out"}, {"NATIVE", "/out", prt, "/opt/wf5", 20, false, true}},
  };
  for (const caseS& c : cases) EXPECT_EQ(parse(c.arguments), c.expected) << c.what;
}

// An unreadable job still counts as a job run and still replaces the earlier arguments: "-BATCHED"
// ends as false, "/wf" as an empty path, and the limit becomes 0, not 10000.
TEST_F(wfgenCommandLine, AJobThatCannotBeReadIsAnEmptyTree) {
  const std::string empty = (dir_ / "empty.psx").string();
  std::ofstream(empty) << "";
  const std::string garbage = (dir_ / "garbage.psx").string();
  std::ofstream(garbage) << "JOB( INPUTDATA( FILE( NAME(\"a.prt\"";
  // The first run ends at "-IOC" with no path behind it, and the last one names a folder instead
  // of a file.
  const std::vector<std::vector<std::string>> runs = {
      {"-BATCHED", "-PD:/wf", "-IOC"},
      {"-BATCHED", "-PD:/wf", "-IOC", (dir_ / "missing").string()},
      {"-BATCHED", "-PD:/wf", "-IOC", empty},
      {"-BATCHED", "-PD:/wf", "-IOC", garbage},
      {"-BATCHED", "-PD:/wf", "-IOC", dir_.string()}};
  for (const auto& arguments : runs) {
    // The folder is declared here so that it still exists while its path is compared with the
    // source file.
    wfgenRunFolderC folder;
    const wfgenSettingsS settings = parse(arguments, folder);
    // Only the first run has three arguments; in the others the fourth is the job path.
    const std::string where = arguments.size() > 3 ? arguments[3] : "-IOC last";
    EXPECT_FALSE(settings.inputNotWritten) << where;
    // The temporary path of a folder of this run, holding nothing: no file of an earlier run.
    EXPECT_EQ(settings.sourceFile.toStdString(), folder.path().toStdString() + "/ps3Out.ps3") << where;
    EXPECT_FALSE(fs::exists(settings.sourceFile.toStdString())) << where;
    // The source file was checked above and differs from run to run, so it is compared with itself
    // here.
    EXPECT_EQ(plain(settings), (settingsS{"", "", settings.sourceFile.toStdString(), "", 0, false, true}))
        << where;
  }
}

// A trailing version number is skipped before the extension is judged: "bracket.gph.3" counts as
// "gph", while "a.gph.x" does not. The comparison is case-sensitive, and neither a folder called
// "udf.gph" nor a file called just "gph" counts.
TEST_F(wfgenCommandLine, TheKindOfAFileInputIsItsLastExtension) {
  struct caseS {
    const char* name;
    const char* command;
  };
  const caseS cases[] = {
      {"/models/bracket.gph", "UDF"},      {"/models/bracket.gph.3", "UDF"},
      {"/udf.gph/bracket.prt", "NATIVE"},  {"/models/bracket.GPH", "NATIVE"},
      {"/models/bracket.prt.2", "NATIVE"}, {"/models/gph", "NATIVE"},
      {"/models/a.gph.x", "NATIVE"},
  };
  for (const caseS& c : cases) {
    fileJobS job;
    job.name = c.name;
    EXPECT_EQ(parse({"-IOC", writeJob("job.psx", job)}).command, c.command) << c.name;
  }
}

TEST_F(wfgenCommandLine, PagesAndItemsAreFoundInAnyCaseAndMissingOnesGiveDefaults) {
  fileJobS other;
  other.batchPage = "optpageBatchExport";
  other.batchItem = "BATCHMODE";
  other.mode = "1";
  // The value 7.9 of an int item is expected to arrive as 7, so the fraction is cut off and not
  // rounded.
  other.limit = R"(OPTITEM( ID("BatchRestartLimit") TYP("int") GROUP("") VAL(7.9) ))";
  other.proePage = "ProEWildfirePage";
  other.exeItem = "PROEEXEDIR";
  EXPECT_EQ(parse({"-IOC", writeJob("other.psx", other)}),
            (settingsS{"NATIVE", "", "/models/bracket.prt.1", "/opt/wf5", 7, true, true}));

  // With its item gone the limit is 0, not 10000, and the path is empty although "-PD:/mine" came
  // before the job.
  fileJobS missing;
  missing.limit = "";
  missing.exeItem = "elsewhere";
  EXPECT_EQ(parse({"-PD:/mine", "-IOC", writeJob("missing.psx", missing)}),
            (settingsS{"NATIVE", "", "/models/bracket.prt.1", "", 0, false, true}));
}

TEST_F(wfgenCommandLine, EmbeddedInputIsWrittenInAFolderOfTheRunThatGoesWithIt) {
  std::string written;
  {
    wfgenRunFolderC folder;
    const wfgenSettingsS settings = parse({"-IOC", jobs + "embedded-job.psx", "-TD:/out"}, folder);
    EXPECT_FALSE(settings.inputNotWritten);
    EXPECT_EQ(settings.command.toStdString(), "META3DV2");
    written = settings.sourceFile.toStdString();
    EXPECT_EQ(fs::path(written).filename(), "ps3Out.ps3");
    // The file lies two levels down, in a folder of the run inside "temp".
    EXPECT_EQ(fs::path(written).parent_path().parent_path(), dir_ / "temp");
    EXPECT_TRUE(proetest::sameTrees(written, jobs + "embedded-input.psx"));
    struct stat info {};
    // An assertion, since the mode below means nothing when stat fails.
    ASSERT_EQ(stat(fs::path(written).parent_path().c_str(), &info), 0);
    // The mask drops the file type bits; what remains must give access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  // The run's own folder has to go, but the parent it was made in has to stay.
  EXPECT_FALSE(fs::exists(fs::path(written).parent_path()));
  EXPECT_TRUE(fs::is_empty(dir_ / "temp"));
}

TEST_F(wfgenCommandLine, EmbeddedInputThatCannotBeWrittenIsReported) {
  // A temporary folder that is a file, and (for an unprivileged user) one without write access.
  std::ofstream(dir_ / "file") << "x";
  std::vector<fs::path> parents = {dir_ / "file", dir_ / "missing"};
  fs::permissions(dir_ / "temp", fs::perms::owner_read | fs::perms::owner_exec);
  // A privileged user can write in spite of the permissions, and the case would then fail for no
  // reason, so it is added only when access is really denied.
  if (access((dir_ / "temp").c_str(), W_OK) != 0) parents.push_back(dir_ / "temp");
  for (const fs::path& parent : parents) {
    wfgenRunFolderC folder;
    folder.setParent(mzComStringC::fromLocal8Bit(parent.string().c_str()));
    wfgenSettingsS settings;
    // The job is read directly because the fixture's parse would set the parent back to "temp".
    wfgenReadJobFile(mzComStringC::fromLocal8Bit((jobs + "embedded-job.psx").c_str()), settings, folder);
    EXPECT_TRUE(settings.inputNotWritten) << parent;
    // The command is still taken from the job, so a failed write is seen only in inputNotWritten
    // and the absent file.
    EXPECT_EQ(settings.command.toStdString(), "META3DV2") << parent;
    EXPECT_FALSE(fs::exists(settings.sourceFile.toStdString())) << parent;
  }
}

}  // namespace
