// The host's "WScript.Shell": programs started by Run from an argument list or a command line,
// reached through the dispatch client as the launchers reach it, with the fake generator laid
// out under a generator's name in a folder with a blank.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "QuilCore/loader/mzComEnv.h"
#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "hostTestSupport.h"
#include "zentrova/hostOptions.h"

namespace {

namespace fs = std::filesystem;

// Wraps a list in a variant, the form in which run() takes its program. textList builds on it, and
// so does the failure case whose list mixes a text with a number.
mzComVariantC listValue(const mzComVariantArrayC& list) {
  mzComVariantC value;
  value = list;
  return value;
}

// Each text becomes one element, so its blanks and quotes reach the host as they stand. No texts
// give an empty array, which the "empty list" failure case needs.
mzComVariantC textList(const std::vector<std::string>& texts) {
  mzComVariantArrayC list;
  for (const std::string& text : texts) list.append(mzComVariantC(text.c_str()));
  return listValue(list);
}

// Polls until the condition holds or 20 seconds have passed.
template <class Condition>
bool eventually(Condition condition) {
  // The steady clock keeps the deadline in place when the system time is changed. The condition is
  // tested before the deadline, so one that already holds returns without a sleep.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// This process has no child left, running or unreaped.
bool noChildLeft() {
  siginfo_t info{};
  // WNOWAIT leaves an ended child's status where it is; without it this probe would itself reap
  // the child whose reaping by the host is under test. With WNOHANG a running child gives 0 at
  // once, so only a failure with ECHILD means that no child is left.
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD;
}

// Gives a test its own folder, its own copy of the fake generator and a known environment. shell_
// stays unset here: a test first calls startWith and creates the shell, and only then can it use
// run().
class hostShellTest : public hostSimulationTest {
 protected:
  void SetUp() override {
    run_ = fs::path(QUIL_TEST_BIN_DIR) / "shell run" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Leftovers of an earlier run have to go first: copy_file without options fails on an existing
    // target, and an old record.psx would pass for a record of this run.
    fs::remove_all(run_);
    fs::create_directories(run_ / "tmp");
    generator_ = (run_ / "bin/x86/64/wfgen5.exe").string();
    fs::create_directories(fs::path(generator_).parent_path());
    fs::copy_file(QUIL_FAKEGEN, generator_);
    // A job of the generator with its result left out; the record of its runs.
    fs::copy_file(std::string(QUIL_SOURCE_DIR) + "/samples/jobs/proelink-checkin.psx", at("tmp/iocOut.ps3"));
    // These settings belong to the whole test process and nothing takes them back after a test.
    // That is why the loop below clears what another test may have left, such as the FAKEGEN_EXIT
    // of 2 from the test without waiting.
    setenv("TEMP", at("tmp").c_str(), 1);
    setenv("FAKEGEN_RECORD", at("record.psx").c_str(), 1);
    setenv("FAKEGEN_NO_RESULT", "1", 1);
    for (const char* name : {"FAKEGEN_EXIT", "FAKEGEN_HOLD", "FAKEGEN_WAITING", "UGII_ROOT_DIR"})
      unsetenv(name);
  }

  std::string at(const std::string& name) const { return (run_ / name).string(); }

  // Run(program, 0, wait) on the shell: the call's status, its result in result.
  int32_t run(const mzComVariantC& program, int32_t wait, mzComVariantC& result) {
    // The status comes back signed, so tests that expect a failure cast it to uint32_t before
    // comparing it with a constant such as 0x80070002.
    return callDispatchI(shell_, mzComStringC("Run"), mzDispatchMethod,
                         mzComArguments(program, int32_t{0}, wait), &result, nullptr);
  }

  // The records of the fake's runs so far (the caller releases them), or null.
  metaTreePtrT records() {
    metaTreePtrT root = nullptr;
    if (fs::exists(at("record.psx"))) (void)store().readFile(at("record.psx").c_str(), &root);
    return root;
  }
  // Called before a run so that the record read afterwards comes from that run. A record that does
  // not exist is no error for fs::remove.
  void dropRecords() { fs::remove(at("record.psx")); }

  fs::path run_;
  std::string generator_;
  mzIDispatchC shell_;
};

// One run of the fake and what is expected of it. A line that is not null is used instead of
// program; a null exitCode leaves FAKEGEN_EXIT unset.
struct runCaseS {
  const char* name;
  // An argument list, or a command line in line.
  std::vector<std::string> program;
  const char* line;
  const char* exitCode;  // FAKEGEN_EXIT, or null
  int32_t result;
  // The arguments the fake was given.
  std::vector<std::string> arguments;
};

TEST_F(hostShellTest, RunStartsTheProgramWithItsArgumentsUnchangedAndAnswersItsExitCode) {
  startWith("defaults.psx");
  shell_ = mzIDispatchC::createObject("WScript.Shell");
  ASSERT_TRUE(shell_.isValid());
  const std::string job = at("tmp/iocOut.ps3");
  // Texts that a shell, or joining and splitting the list again, would change: quotes, a
  // separator, a command substitution, a backslash, backquotes and a star. The comparison with the
  // recorded ARGS shows whether they arrived as they are.
  const std::vector<std::string> odd = {R"(a "quoted" text)", "semi;colon", "$(touch gone)", R"(back\slash)",
                                        "`x` 'y' *"};
  std::vector<std::string> oddArguments = {"-IOC", job};
  oddArguments.insert(oddArguments.end(), odd.begin(), odd.end());
  std::vector<std::string> oddProgram = {generator_};
  oddProgram.insert(oddProgram.end(), oddArguments.begin(), oddArguments.end());
  // The raw text begins with the quote that closes the job's path. Splitting must then give: "two
  // words" as one argument, a\"b as a"b, and c\\"d e" as c\d e, because two backslashes before a
  // quote make one and the quote still groups. $(x);y stays as it is.
  const std::string line = "\"" + generator_ + "\" -IOC \"" + job + R"(" "two words" a\"b c\\"d e" $(x);y)";
  const runCaseS cases[] = {
      {"odd arguments", oddProgram, nullptr, nullptr, 1, oddArguments},
      {"exit 0", {generator_, "-IOC", job}, nullptr, "0", 0, {"-IOC", job}},
      {"exit 1", {generator_, "-IOC", job}, nullptr, "1", 1, {"-IOC", job}},
      {"exit 2", {generator_, "-IOC", job}, nullptr, "2", 2, {"-IOC", job}},
      {"single argument", {generator_, "-IOC"}, nullptr, nullptr, 0, {"-IOC"}},
      {"command line",
       {},
       line.c_str(),
       nullptr,
       1,
       {"-IOC", job, "two words", R"(a"b)", R"(c\d e)", "$(x);y"}},
  };
  for (const runCaseS& c : cases) {
    dropRecords();
    if (c.exitCode) {
      setenv("FAKEGEN_EXIT", c.exitCode, 1);
    } else {
      unsetenv("FAKEGEN_EXIT");
    }
    mzComVariantC result;
    const mzComVariantC program = c.line ? mzComVariantC(c.line) : textList(c.program);
    // The status tells whether the call worked, not how the program ended: the "exit 2" case also
    // expects 0 here and finds its 2 in result.
    ASSERT_EQ(run(program, 1, result), 0) << c.name;
    EXPECT_EQ(result.toInt(), c.result) << c.name;
    metaTreePtrT record = records();
    ASSERT_NE(record, nullptr) << c.name;
    EXPECT_EQ(textsOf(childNamed(record, "PROGRAM")), std::vector<std::string>{generator_}) << c.name;
    EXPECT_EQ(textsOf(childNamed(record, "ARGS")), c.arguments) << c.name;
    (void)store().releaseNode(record);
  }
  EXPECT_FALSE(fs::exists(run_ / "gone"));
  // A program a signal ends answers 128 and the signal number.
  mzComVariantC result;
  // The shell replaces $$ with its own process number and so kills itself; with SIGKILL being 9
  // the answer is 137.
  ASSERT_EQ(run(textList({"/bin/sh", "-c", "kill -KILL $$"}), 1, result), 0);
  EXPECT_EQ(result.toInt(), 128 + SIGKILL);
  // Each call is journaled under the object's class name, with its arguments and result.
  const std::vector<hostJournalEntryS> journal = simulation().journal();
  // Six table cases and the killed shell make seven entries. The loop below relies on entry k
  // belonging to case k, with the killed shell last.
  ASSERT_EQ(journal.size(), std::size(cases) + 1);
  for (size_t k = 0; k < journal.size(); ++k) {
    EXPECT_EQ(journal[k].object, "WScript.Shell");
    EXPECT_EQ(journal[k].member, "Run");
    EXPECT_EQ(journal[k].status, 0u);
    ASSERT_EQ(journal[k].arguments.size(), 3u);
    EXPECT_EQ(journal[k].result.integerValue, k < std::size(cases) ? cases[k].result : 128 + SIGKILL);
  }
  // The indexes are positions in the table: 5 is the command line, 0 the odd arguments. A case
  // inserted before them shifts both.
  EXPECT_EQ(journal[5].arguments[0].textValue, line);
  // A list is journaled as an array with the program as its first element: here 1 program, 2 job
  // arguments and 5 odd texts, 8 items.
  EXPECT_EQ(journal[0].arguments[0].items.size(), oddProgram.size());
}

TEST_F(hostShellTest, WithoutWaitingRunAnswersZeroAtOnceAndTheProgramIsReaped) {
  startWith("defaults.psx");
  shell_ = mzIDispatchC::createObject("WScript.Shell");
  setenv("FAKEGEN_HOLD", at("release").c_str(), 1);
  setenv("FAKEGEN_WAITING", at("waiting").c_str(), 1);
  // An exit code other than 0 makes the next check tell something: the 0 that Run answers cannot
  // be the program's own code.
  setenv("FAKEGEN_EXIT", "2", 1);
  mzComVariantC result;
  ASSERT_EQ(run(textList({generator_, "-IOC", at("tmp/iocOut.ps3")}), 0, result), 0);
  EXPECT_EQ(result.toInt(), 0);
  // The fake holds: it has written nothing yet.
  ASSERT_TRUE(eventually([&] { return fs::exists(at("waiting")); }));
  EXPECT_FALSE(fs::exists(at("record.psx")));
  // The held fake is still a child of this process. This also shows that noChildLeft can answer
  // false, without which the last check of the test would prove little.
  EXPECT_FALSE(noChildLeft());
  // Creating the file that FAKEGEN_HOLD names lets the fake go on; its record and its end follow
  // at some later time, hence the polling.
  std::ofstream(at("release")).put('\n');
  EXPECT_TRUE(eventually([&] { return fs::exists(at("record.psx")); }));
  EXPECT_TRUE(eventually(noChildLeft));
}

// A program that does not end within the wait limit is killed and reaped, and the call fails with
// a timeout naming it; with a program that ends in time the limit changes nothing.
TEST_F(hostShellTest, AProgramThatOutlivesTheWaitLimitIsStoppedAndTheCallFailsNamingIt) {
  startWith("defaults.psx");
  shell_ = mzIDispatchC::createObject("WScript.Shell");
  hostSetWaitLimit(1);
  // The fake holds for a file that never comes.
  setenv("FAKEGEN_HOLD", at("release").c_str(), 1);
  mzComVariantC result;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(static_cast<uint32_t>(run(textList({generator_, "-IOC", at("tmp/iocOut.ps3")}), 1, result)),
            0x800705B4u);
  // A wide margin over the limit of 1 s, so that a busy machine does not fail the test.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
  mzComStringC text;
  ASSERT_TRUE(mzComGetLastErrorText(text));
  EXPECT_EQ(text.toStdString(),
            "\nWScript.Shell\n'" + generator_ + "' did not end within 1 s (--wait-limit) and was stopped");
  // Checked without polling: the killed program has to be reaped by the time the call returns.
  EXPECT_TRUE(noChildLeft());
  EXPECT_FALSE(fs::exists(at("record.psx")));
  // In time: its exit code as always.
  unsetenv("FAKEGEN_HOLD");
  ASSERT_EQ(run(textList({generator_, "-IOC", at("tmp/iocOut.ps3")}), 1, result), 0);
  EXPECT_EQ(result.toInt(), 1);
  // The limit was set by a free function and not on shell_, so it does not end with the shell; the
  // test puts the default back itself.
  hostSetWaitLimit(hostDefaultWaitLimitSeconds);
}

TEST_F(hostShellTest, TheChildGetsTheEnvironmentAsTheEnvironmentServiceLeftIt) {
  startWith("defaults.psx");
  shell_ = mzIDispatchC::createObject("WScript.Shell");
  // SetUp removed UGII_ROOT_DIR, so the value the fake records can only stem from this block, once
  // apply has run.
  mzComEnvC block(mzComStringC("UG_STARTER"));
  ASSERT_EQ(block.set(mzComStringC("UGII_ROOT_DIR"), mzComStringC("/opt/nx/75")), 0u);
  ASSERT_TRUE(block.apply(1, 1));
  mzComVariantC result;
  ASSERT_EQ(run(textList({generator_, "-IOC", at("tmp/iocOut.ps3")}), 1, result), 0);
  metaTreePtrT record = records();
  EXPECT_EQ(textsOf(childNamed(record, "UGII_ROOT_DIR")), std::vector<std::string>{"/opt/nx/75"});
  EXPECT_EQ(textsOf(childNamed(record, "TEMP")), std::vector<std::string>{at("tmp")});
  (void)store().releaseNode(record);
}

// The program is a variant and not a list of texts because some cases pass a number or a mixed
// list. The text leaves out the "\nWScript.Shell\n" that the loop puts before it.
struct failureCaseS {
  const char* name;
  mzComVariantC program;
  uint32_t status;
  std::string text;
};

TEST_F(hostShellTest, AProgramThatCannotStartFailsTheCallAndIsNamed) {
  startWith("defaults.psx");
  shell_ = mzIDispatchC::createObject("WScript.Shell");
  const std::string missing = at("missing/wfgen5.exe");
  // Two ways of counting meet in the last case: arguments of Run count from 1, elements of the
  // list from 0. With the list (generator, 5) the number is therefore "element 1" of "argument 1".
  const failureCaseS cases[] = {
      {"missing", textList({missing, "-IOC"}), 0x80070002u,
       "cannot start '" + missing + "': No such file or directory"},
      {"missing in a line", mzComVariantC(("\"" + missing + "\" -IOC x").c_str()), 0x80070002u,
       "cannot start '" + missing + "': No such file or directory"},
      {"a folder", textList({at("tmp")}), 0x80070005u, "cannot start '" + at("tmp") + "': Permission denied"},
      {"empty line", mzComVariantC("  "), 0x80070057u, "argument 1 of 'Run' names no program"},
      {"empty list", textList({}), 0x80070057u, "argument 1 of 'Run' names no program"},
      {"a number", mzComVariantC(int32_t{5}), 0x80020005u,
       "argument 1 of 'Run': the program is neither a text nor an array of texts"},
      {"a number in the list", listValue(mzComArguments(generator_.c_str(), int32_t{5})), 0x80020005u,
       "argument 1 of 'Run': element 1 of the argument list is no text"},
  };
  for (const failureCaseS& c : cases) {
    mzComVariantC result;
    EXPECT_EQ(static_cast<uint32_t>(run(c.program, 1, result)), c.status) << c.name;
    mzComStringC text;
    ASSERT_TRUE(mzComGetLastErrorText(text)) << c.name;
    EXPECT_EQ(text.toStdString(), "\nWScript.Shell\n" + c.text) << c.name;
  }
  // A wait flag that is no integer or boolean.
  mzComVariantC result;
  // Calls the dispatch client directly because run() takes the wait flag as an integer and could
  // not pass a text.
  EXPECT_EQ(static_cast<uint32_t>(callDispatchI(shell_, mzComStringC("Run"), mzDispatchMethod,
                                                mzComArguments(textList({generator_}), int32_t{0}, "yes"),
                                                &result, nullptr)),
            0x80020005u);
  mzComStringC text;
  ASSERT_TRUE(mzComGetLastErrorText(text));
  EXPECT_EQ(text.toStdString(),
            "\nWScript.Shell\nargument 3 of 'Run': the wait flag is no integer or boolean");
  // The member table is checked as every host object's.
  EXPECT_EQ(static_cast<uint32_t>(callDispatchI(shell_, mzComStringC("Run"), mzDispatchMethod,
                                                mzComArguments(generator_.c_str()), &result, nullptr)),
            hostBadArgumentCount);
  EXPECT_EQ(static_cast<uint32_t>(callDispatchI(shell_, mzComStringC("Exec"), mzDispatchMethod,
                                                mzComArguments(generator_.c_str()), &result, nullptr)),
            hostUnknownMember);
  EXPECT_FALSE(fs::exists(at("record.psx")));
  // Refused calls are journaled too: the seven cases, then the bad wait flag, the missing
  // arguments and the unknown member make ten.
  EXPECT_EQ(simulation().journal().size(), std::size(cases) + 3);
}

class hostShellScriptTest : public hostShellTest {
 protected:
  // With created false the check ends at the missing object and result is not looked at.
  void expectShell(const char* script, bool created, int32_t result) {
    startWith(script);
    shell_ = mzIDispatchC::createObject("WScript.Shell");
    ASSERT_EQ(shell_.isValid(), created);
    if (!created) return;
    mzComVariantC answer;
    EXPECT_EQ(run(textList({generator_, "-IOC", at("tmp/iocOut.ps3")}), 1, answer), 0);
    EXPECT_EQ(answer.toInt(), result);
  }
};

TEST_F(hostShellScriptTest, TheHostsOwnShellRunsTheProgram) { expectShell("defaults.psx", true, 1); }
// The fake would answer 1, as in the test above, so 7 shows that the script's object took the
// call.
TEST_F(hostShellScriptTest, AScriptObjectOfTheClassReplacesTheShell) { expectShell("shell.psx", true, 7); }
TEST_F(hostShellScriptTest, AbsentWithholdsTheShell) { expectShell("noshell.psx", false, 0); }

}  // namespace
