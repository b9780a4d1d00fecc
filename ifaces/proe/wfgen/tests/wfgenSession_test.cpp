// The generator's settings and its session start and connection: the paths of the program and
// the message program from the job's folder and the registry (a file of the test's), and the
// connect, start, disconnect and end against the installed Pro/TOOLKIT stand-in, one connect from
// a process of its own.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "cad/proe/proeControl.h"
#include "proe/ProEWildfireGenerator.h"
#include "proeTestSupport.h"
#include "tkasyncTestSupport.h"
#include "win32/winreg.h"

namespace {

namespace fs = std::filesystem;
using namespace tkproetest;

// Goes through the local 8-bit form so that expectations compare plain std::string values and a
// failure prints readable text.
std::string text(const mzComStringC& value) { return value.toLocal8Bit(); }

// Leaves an empty file, with its missing parent folders made first. The tests that use it look for
// a program by its path and do not run it, so empty content is enough.
void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "";
}

using proetest::goneWithin;

class wfgenSession : public sessionFixtureC {
 protected:
  // The machine registry with the folder as the Wildfire 5 installation, or without any.
  void installation(const std::string& folder) { registry(folder.empty() ? "" : installedIn(folder)); }
  // Runs wfgenChild in a process of its own: a generator there connects to the session this
  // process started (the session folder and the message program come with the environment) and
  // hands it back.
  ::testing::AssertionResult connectFromAnotherProcess(const std::string& folder) {
    // The child is this same test binary, found through /proc/self/exe, so it needs no program of
    // its own to be built or located.
    childRunS run;
    run.program = fs::read_symlink("/proc/self/exe").string();
    // The filter keeps the child to the wfgenChild test; without it the child would run the
    // wfgenSession tests as well. Colour is off because its escape codes would come between "[
    // PASSED  ] " and the count that is searched for below.
    run.arguments = {"--gtest_filter=wfgenChild.*", "--gtest_color=no"};
    // The folder variable is also the switch: wfgenChild skips itself when it is not set. The
    // registry file is named here because the registry setting of this process is not shared with
    // the child.
    run.settings = {{"QUIL_WFGEN_CHILD_FOLDER", folder},
                    {"QUIL_WFGEN_CHILD_REGISTRY", (dir_ / "HKEY_LOCAL_MACHINE.reg").string()}};
    const childResultS child = runChildProcess(run);
    // Exit code 0 alone does not prove a connection, since a skipped test or a filter that matches
    // nothing also ends with 0. Those runs report "0 tests", so the count of 1 shows that the
    // child's test ran and passed.
    if (child.finished && child.exitCode == 0 && child.out.find("[  PASSED  ] 1 test") != std::string::npos)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << child.how() << "\n" << child.out << child.err;
  }
};

TEST_F(wfgenSession, SettingsAreKeptAndTraced) {
  ProEWildfireGenerator generator;
  const auto entries = logOf(true, [&] {
    // The one value that does not come back as given: its backslashes are turned into slashes,
    // "C:\ptc\bin" to "C:/ptc/bin". The paths below already use slashes.
    generator.SetProEPath(mzComStringC("C:\\ptc\\bin"));
    generator.SetTargetPath(mzComStringC("/pool/"));
    generator.SetSourceFile(mzComStringC("/in/bracket.prt"));
    generator.SetCommand(mzComStringC("NATIVE"));
    generator.SetBatched(true);
    EXPECT_EQ(text(generator.GetProEPath()), "C:/ptc/bin");
    EXPECT_EQ(text(generator.GetTargetPath()), "/pool/");
    EXPECT_EQ(text(generator.GetSourceFile()), "/in/bracket.prt");
    EXPECT_EQ(text(generator.GetCommand()), "NATIVE");
    EXPECT_TRUE(generator.GetBatched());
  });
  // The setters' entries are looked for with the literal word "value" in the parentheses, not with
  // the argument that was passed.
  for (const char* signature : {"SetProEPath(value)", "SetTargetPath(value)", "SetSourceFile(value)",
                                "SetCommand(value)", "SetBatched(value)", "GetProEPath()", "GetTargetPath()",
                                "GetSourceFile()", "GetCommand()", "GetBatched()"})
    EXPECT_TRUE(logged(entries, signature)) << signature;
  // Keeping the settings, the program path included, makes no connection by itself.
  EXPECT_FALSE(generator.connected());
}

TEST_F(wfgenSession, ProgramPathsComeFromTheJobFolderElseTheRegistry) {
  // The folder given to the generator is the bin folder itself, so the message program is found
  // one level up, under x86e_win64/obj.
  const std::string job = (dir_ / "job" / "bin").string();
  touch(dir_ / "job" / "bin" / "proe.exe");
  touch(dir_ / "job" / "x86e_win64" / "obj" / "pro_comm_msg.exe");
  // This tree has the program but no message program, which shows that each of the two paths falls
  // back to the registry on its own.
  touch(dir_ / "half" / "bin" / "proe.exe");
  touch(dir_ / "reg" / "bin" / "proe.exe");
  touch(dir_ / "reg" / "x86e_win64" / "obj" / "pro_comm_msg.exe");
  fs::create_directories(dir_ / "empty" / "bin");
  const std::string reg = (dir_ / "reg").string();
  // The answers are compared as text, so these keep the generator's spelling: the ".." stays
  // unresolved and the parts it adds are joined with backslashes. The job folder's proe.exe is the
  // exception, joined with a slash.
  const std::string jobMessages = job + "\\..\\x86e_win64\\obj\\pro_comm_msg.exe";
  const std::string regMessages = reg + "\\x86e_win64\\obj\\pro_comm_msg.exe";
  const std::string regProgram = reg + "\\bin\\proe.exe";
  struct caseS {
    const char* what;
    std::string folder;
    bool registered;
    std::string program, messages;
  };
  // A pair of double quotes around the folder is removed, so the first case finds the job's files.
  // With a leading quote alone the folder finds nothing and both paths come from the registry.
  // Where neither place has the file the answer is an empty string.
  const caseS cases[] = {
      {"in double quotes", "\"" + job + "\"", true, job + "/proe.exe", jobMessages},
      {"only a leading quote", "\"" + job, true, regProgram, regMessages},
      {"no proe.exe in the folder", (dir_ / "empty" / "bin").string(), true, regProgram, regMessages},
      {"the message program from the registry", (dir_ / "half" / "bin").string(), true,
       (dir_ / "half" / "bin" / "proe.exe").string(), regMessages},
      {"nothing anywhere", (dir_ / "empty" / "bin").string(), false, "", ""},
      {"no folder, no registry", "", false, "", ""},
  };
  for (const caseS& one : cases) {
    SCOPED_TRACE(one.what);
    // Set before each generator is made, so that a case does not see the registry of the one
    // before it.
    installation(one.registered ? reg : "");
    ProEWildfireGenerator generator;
    EXPECT_EQ(text(generator.GetProEExePath(mzComStringC::fromLocal8Bit(one.folder.c_str()))), one.program);
    EXPECT_EQ(text(generator.GetProCommMsgPath(mzComStringC::fromLocal8Bit(one.folder.c_str()))),
              one.messages);
  }
}

TEST_F(wfgenSession, MissingOrTooLongProgramsCallNoToolkit) {
  // A program path of 300 bytes, the message program from the registry.
  fs::path deep = dir_;
  while (deep.string().size() < 280) deep /= std::string(40, 'd');
  touch(deep / "proe.exe");
  touch(dir_ / "reg" / "x86e_win64" / "obj" / "pro_comm_msg.exe");
  // The member program is the path expected in the log, and an empty one also selects the cases in
  // which ConnectToProE is called.
  struct caseS {
    const char* what;
    std::string folder;
    std::string registered;
    std::string program;
  };
  const caseS cases[] = {
      {"nothing anywhere", (dir_ / "none").string(), "", ""},
      {"a missing proe.exe", (dir_ / "none").string(), (dir_ / "reg").string(), ""},
      {"a 300-byte path", deep.string(), (dir_ / "reg").string(), (deep / "proe.exe").string()},
  };
  for (const caseS& one : cases) {
    SCOPED_TRACE(one.what);
    installation(one.registered);
    ProEWildfireGenerator generator;
    generator.SetProEPath(mzComStringC::fromLocal8Bit(one.folder.c_str()));
    // Starts at -1, which is not an expected answer, so the 0 checked below must have been
    // assigned inside the lambda.
    int32_t connected = -1, launched = -1;
    const auto entries = logOf(true, [&] {
      // For the long path ConnectToProE is not called and 0 takes its place; that case exercises
      // LaunchProE.
      connected = one.program.empty() ? generator.ConnectToProE() : 0;
      launched = generator.LaunchProE();
    });
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(launched, 0);
    EXPECT_TRUE(logged(entries, "Path To Pro/E: " + one.program));
    // The toolkit calls are logged with names such as ProEngineerConnect and
    // ProEngineerConnectionStart, so their common beginning covers them together.
    EXPECT_FALSE(logged(entries, "ProEngineer")) << joined(normalised(entries));
    EXPECT_FALSE(generator.connected());
  }
}

// The steps build on each other: a connect with nothing running, a launch, a disconnect that
// leaves the session alive, a connect from another process, and a last connect that ends it.
// Reordering them changes the expected answers.
TEST_F(wfgenSession, SessionsAreLaunchedConnectedToAndEnded) {
  installation(installedProe);
  const mzComStringC folder = mzComStringC::fromLocal8Bit((installedProe + "/bin").c_str());
  ProEWildfireGenerator first;
  first.SetProEPath(folder);
  int32_t answer = -1;
  auto entries = logOf(true, [&] { answer = first.ConnectToProE(); });
  // The toolkit is called here, as the log shows, but with no session to reach the answer is 0 and
  // the generator stays unconnected.
  EXPECT_EQ(answer, 0) << "no session runs";
  EXPECT_TRUE(logged(entries, "ConnectToProE()"));
  EXPECT_TRUE(logged(entries, "ProEngineerConnect(0, 0, 0, 0, PRO_B_TRUE, 120, &choice, &instanceHandle)"));
  EXPECT_FALSE(first.connected());

  entries = logOf(true, [&] { answer = first.LaunchProE(); });
  // Stops the test on failure, because the steps below need a running session.
  ASSERT_EQ(answer, 1) << joined(normalised(entries));
  EXPECT_TRUE(logged(entries, "ProEngineerConnectionStart(command, 0, &instanceHandle)"));
  EXPECT_TRUE(first.connected());
  const char* named = std::getenv("PRO_COMM_MSG_EXE");
  ASSERT_NE(named, nullptr);
  // The path as the generator writes it, "\\" between the parts it added.
  std::string messages = named;
  // A backslash is an ordinary file name character on Linux, so the path must be rewritten before
  // the file system can find it. The comparison is by file identity, not text, which lets a ".."
  // in the path pass.
  std::replace(messages.begin(), messages.end(), '\\', '/');
  EXPECT_TRUE(fs::equivalent(messages, installedProe + "/x86e_win64/obj/pro_comm_msg.exe"));
  const pid_t program = sessionProgram();
  ASSERT_GT(program, 0);

  entries = logOf(true, [&] { answer = first.DisconnectFromProE(); });
  EXPECT_EQ(answer, 1);
  EXPECT_TRUE(logged(entries, "ProEngineerDisconnect(&instanceHandle, 1000)"));
  // Signal 0 delivers nothing; kill then just reports whether the process exists.
  EXPECT_EQ(kill(program, 0), 0) << "the session goes on";

  // A generator in another process reaches the running session and hands it back.
  EXPECT_TRUE(connectFromAnotherProcess(folder.toLocal8Bit()));
  // The same process id shows that the child joined the running session and did not start another.
  EXPECT_EQ(sessionProgram(), program);
  EXPECT_FALSE(goneWithin(program, 0)) << "the session goes on after the other process";

  // And one here reaches it again, to end it.
  ProEWildfireGenerator second;
  // The settings belong to one generator, so the second needs the folder again.
  second.SetProEPath(folder);
  EXPECT_EQ(second.ConnectToProE(), 1);
  EXPECT_TRUE(second.connected());
  entries = logOf(true, [&] { answer = second.KillProE(); });
  EXPECT_EQ(answer, 1);
  EXPECT_TRUE(logged(entries, "ProEngineerEnd()"));
  // KillProE does not clear the flag, so connected() cannot be used to tell whether the session
  // still runs.
  EXPECT_TRUE(second.connected()) << "the flag stays";
  // The program's end is waited for, since it need not be gone at the moment KillProE returns.
  EXPECT_TRUE(goneWithin(program, 10)) << "the session's program ended";
  EXPECT_EQ(sessionProgram(), 0);
  EXPECT_EQ(second.DisconnectFromProE(), 1) << "whatever the status";
}

// The other process of SessionsAreLaunchedConnectedToAndEnded: connects with a generator of its
// own, answers 1, and disconnects, leaving the session running.
TEST(wfgenChild, ConnectsToTheRunningSession) {
  // In an ordinary run of the whole binary the variable is missing and the test skips, as there is
  // no session to join.
  const char* folder = std::getenv("QUIL_WFGEN_CHILD_FOLDER");
  if (!folder) GTEST_SKIP() << "runs in the child of wfgenSession";
  // Must come before the connect, because the message program's path is taken from the registry
  // when the folder does not have it.
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::getenv("QUIL_WFGEN_CHILD_REGISTRY"));
  ProEWildfireGenerator generator;
  generator.SetProEPath(mzComStringC::fromLocal8Bit(folder));
  int32_t answer = -1;
  const auto entries = logOf(true, [&] { answer = generator.ConnectToProE(); });
  EXPECT_EQ(answer, 1) << joined(normalised(entries));
  EXPECT_TRUE(logged(entries, "ProEngineerConnect(0, 0, 0, 0, PRO_B_TRUE, 120, &choice, &instanceHandle)"));
  EXPECT_TRUE(generator.connected());
  // Disconnects and does not call KillProE: the parent checks afterwards that the same program is
  // still running.
  EXPECT_EQ(generator.DisconnectFromProE(), 1);
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
}

}  // namespace
