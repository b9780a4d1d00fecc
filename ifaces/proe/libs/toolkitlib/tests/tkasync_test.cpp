// The asynchronous session support against the Windows stand-in's registry, process list and
// device table and against the installed Pro/TOOLKIT stand-in's session program.
#include "proe/tkasync.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tkasyncTestSupport.h"
#include "win32/fileapi.h"
#include "win32/winreg.h"

// Each case arranges outside state (registry text, environment, device table, processes), calls
// the session support and checks the answer together with the log or the buffer left behind. The
// tests come in the order a session needs the pieces: finding the installation, building program
// paths, turning device paths into drive paths, finding the message program, then connecting and
// starting. That state belongs to the whole process, so the fixtures and loops clear it between
// cases. The session tests add an installed registry entry and follow the real program by its id.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tkproetest;

// The header defines installedProe as an inline variable ahead of this one, so it is initialised
// before this string is built from it.
const std::string messages = installedProe + "/x86e_win64/obj/pro_comm_msg.exe";

// The session fixture, and the test's own processes, ended with it.
class tkasync : public sessionFixtureC {
 protected:
  // The test's own programs run from files in the scratch folder, so they are ended and reaped
  // before the base class removes that folder. The base TearDown has to stay last.
  void TearDown() override {
    for (const pid_t pid : started_) {
      // Without the kill, waitpid would block until the program's 60 seconds are over.
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    win32::clearDosDevices();
    sessionFixtureC::TearDown();
  }
  // Runs a copy of a waiting program as the file relative to the scratch folder, once its
  // executable is the copy.
  pid_t runAs(const std::string& relative) {
    const fs::path program = dir_ / relative;
    fs::create_directories(program.parent_path());
    fs::copy_file("/bin/sleep", program);
    char* arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>("60"), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environ) != 0) return 0;
    started_.push_back(pid);
    // posix_spawn returns once the child has run its program (or reports the failure), so the
    // process already is the copy here; anything else is no running copy.
    std::error_code failed;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", failed) == program ? pid : 0;
  }
  // Forgetting the id matters as much as the kill: once reaped, the number may go to an unrelated
  // process, which TearDown would otherwise signal.
  void stop(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::erase(started_, pid);
  }
  // Children spawned and not yet reaped, so each id here still belongs to this test.
  std::vector<pid_t> started_;
};

TEST_F(tkasync, TheGreatestBuildNamesTheInstallation) {
  const std::string release = "[Software\\PTC\\Pro/ENGINEER\\Wildfire 5.0";
  struct caseS {
    const char* what;
    std::string file;
    int32_t found;
    std::wstring folder;
  };
  const caseS cases[] = {
      {"the last digit decides",
       release + "\\M010]\n\"InstallDir\"=\"/one\"\n" + release + "\\M020]\n\"InstallDir\"=\"/two\"\n", 1,
       L"/two"},
      {"the longer name",
       release + "\\M020]\n\"InstallDir\"=\"/long\"\n" + release + "\\M02]\n\"InstallDir\"=\"/short\"\n", 1,
       L"/long"},
      {"the value on the version key", release + "]\n\"InstallDir\"=\"/direct\"\n", 1, L"/direct"},
      {"another release only",
       "[Software\\PTC\\Pro/ENGINEER\\Wildfire 4.0\\M010]\n\"InstallDir\"=\"/four\"\n", 0, L"unchanged"},
      {"no value", release + "\\M010]\n\"Other\"=\"/x\"\n", 0, L"unchanged"},
      {"259 characters", release + "\\M010]\n\"InstallDir\"=\"/" + std::string(258, 'a') + "\"\n", 1,
       L"/" + std::wstring(258, L'a')},
      {"260 characters", release + "\\M010]\n\"InstallDir\"=\"/" + std::string(259, 'a') + "\"\n", 0,
       L"unchanged"},
  };
  for (const caseS& one : cases) {
    SCOPED_TRACE(one.what);
    registry(one.file);
    // The starting text shows that a failed lookup leaves the caller's buffer alone. The room of
    // 300 is larger than any value in the table, so the refusal of 260 characters comes from the
    // function's own limit and not from the caller's.
    wchar_t folder[300] = L"unchanged";
    EXPECT_EQ(GetProEInstallDirectory(5, folder, 300), one.found);
    EXPECT_EQ(std::wstring(folder), one.folder);
  }
  // The value is cut to the caller's room.
  registry(cases[0].file);
  wchar_t small[5] = {};
  // A room of 3 counts the terminator, so "/two" comes back as "/t" and the call still answers 1.
  ASSERT_EQ(GetProEInstallDirectory(5, small, 3), 1);
  EXPECT_EQ(std::wstring(small), L"/t");
}

TEST_F(tkasync, ProgramPathsNeverGoPastTheirRoom) {
  struct caseS {
    int32_t room;
    std::wstring proe, xtop;
  };
  // The room includes the terminator: with 14, thirteen characters of "/opt/ptc\bin\proe.exe" fit,
  // which ends the text after "\bin\". With 1 only the terminator fits.
  const caseS cases[] = {
      {64, L"/opt/ptc\\bin\\proe.exe", L"/opt/ptc\\x86e_win64\\obj\\xtop.exe"},
      {14, L"/opt/ptc\\bin\\", L"/opt/ptc\\x86e"},
      {6, L"/opt/", L"/opt/"},
      {1, L"", L""},
  };
  for (const caseS& one : cases) {
    SCOPED_TRACE(one.room);
    wchar_t out[80];
    std::fill(std::begin(out), std::end(out), L'#');
    EXPECT_EQ(MakeProEExePath(L"/opt/ptc", out, one.room), 1);
    EXPECT_EQ(std::wstring(out), one.proe);
    // The filler from the room onwards must be intact, which shows that nothing was written past
    // it. A shortened path still answers 1, so the return value does not tell a caller about the
    // cut.
    EXPECT_EQ(std::wstring(out + one.room, out + 80), std::wstring(80 - one.room, L'#'));
    std::fill(std::begin(out), std::end(out), L'#');
    EXPECT_EQ(MakeXtopExePath(L"/opt/ptc", out, one.room), 1);
    EXPECT_EQ(std::wstring(out), one.xtop);
    EXPECT_EQ(std::wstring(out + one.room, out + 80), std::wstring(80 - one.room, L'#'));
  }
}

TEST_F(tkasync, DevicePathsBecomeDrivePaths) {
  struct caseS {
    const char* what;
    std::vector<std::pair<char, std::string>> devices;
    std::string path;
    char letter;
    std::string after;
  };
  // The device name is replaced as plain text wherever it matches, without regard to where a path
  // component ends. With C as volume 1, the path on volume 10 therefore loses only
  // "\Device\HarddiskVolume1" and becomes "C:0\a.exe". Matching is case sensitive, and an
  // unmatched path stays as it was with the letter 0.
  const caseS cases[] = {
      {"X mapped",
       {{'X', "\\Device\\HarddiskVolume3"}},
       "\\Device\\HarddiskVolume3\\ptc\\pro_comm_msg.exe",
       'X',
       "X:\\ptc\\pro_comm_msg.exe"},
      // The first letter in alphabetical order whose device name occurs wins, whichever is longer.
      {"volumes 1 and 10",
       {{'C', "\\Device\\HarddiskVolume10"}, {'D', "\\Device\\HarddiskVolume1"}},
       "\\Device\\HarddiskVolume10\\a.exe",
       'C',
       "C:\\a.exe"},
      {"volumes 1 and 10, 1 first",
       {{'C', "\\Device\\HarddiskVolume1"}, {'D', "\\Device\\HarddiskVolume10"}},
       "\\Device\\HarddiskVolume10\\a.exe",
       'C',
       "C:0\\a.exe"},
      {"no match",
       {{'X', "\\Device\\HarddiskVolume3"}},
       "\\Device\\harddiskvolume3\\a.exe",
       0,
       "\\Device\\harddiskvolume3\\a.exe"},
      {"no table", {}, "/usr/bin/a.exe", 0, "/usr/bin/a.exe"},
  };
  for (const caseS& one : cases) {
    SCOPED_TRACE(one.what);
    win32::clearDosDevices();
    for (const auto& [letter, device] : one.devices) win32::setDosDevice(letter, device);
    std::string path = one.path;
    EXPECT_EQ(ConvertDevicePathToDrive(path), one.letter);
    EXPECT_EQ(path, one.after);
  }
}

TEST_F(tkasync, TheMessageProgramIsFoundOnlyByItsOwnName) {
  {
    SCOPED_TRACE("named already");
    setenv("PRO_COMM_MSG_EXE", "/named/pro_comm_msg.exe", 1);
    int32_t found = -1;
    const auto entries = logOf(false, [&] { found = LocateProCommMsg(); });
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(logged(entries, "/named/pro_comm_msg.exe"));
    EXPECT_FALSE(logged(entries, "lookup pro_comm_msg.exe")) << "no process is examined";
    EXPECT_FALSE(logged(entries, "Process Path Enum:"));
    // The cases below need the variable unset, or the call would answer from it and never look at
    // the processes.
    unsetenv("PRO_COMM_MSG_EXE");
  }
  struct caseS {
    const char* program;
    bool found;
  };
  // The whole file name has to match, in either case of letters. The name as part of a folder, or
  // with a further extension, does not count.
  const caseS cases[] = {
      {"PTC/x86e_win64/obj/pro_comm_msg.exe", true},
      {"ptc/bin/PRO_COMM_MSG.EXE", true},
      {"PRO_COMM_MSG_tools/helper.exe", false},
      {"tools/pro_comm_msg.exe.old", false},
  };
  for (const caseS& one : cases) {
    SCOPED_TRACE(one.program);
    const pid_t pid = runAs(one.program);
    ASSERT_GT(pid, 0);
    int32_t found = -1;
    const auto entries = logOf(false, [&] { found = LocateProCommMsg(); });
    const char* named = std::getenv("PRO_COMM_MSG_EXE");
    EXPECT_TRUE(logged(entries, "lookup pro_comm_msg.exe"));
    EXPECT_TRUE(logged(entries, "Process Path Enum:" + (dir_ / one.program).string()));
    if (one.found) {
      EXPECT_EQ(found, 1);
      // A std::string must not be built from a null pointer, so an unset variable is compared as
      // empty text.
      EXPECT_EQ(named ? std::string(named) : std::string(), (dir_ / one.program).string());
    } else {
      EXPECT_EQ(found, 0);
      EXPECT_EQ(named, nullptr);
      EXPECT_TRUE(logged(entries, "startup without msg exe"));
    }
    // Both the variable and the process have to go before the next case: a variable left set would
    // skip the process search, and a matching program left running would be found in place of the
    // next one.
    unsetenv("PRO_COMM_MSG_EXE");
    stop(pid);
  }
}

class tkasyncSession : public tkasync {
 protected:
  // The base SetUp creates the scratch folder and writes an empty registry, so the installation
  // can only be entered after it.
  void SetUp() override {
    tkasync::SetUp();
    registry(installedIn(installedProe));
  }
};

TEST_F(tkasyncSession, SessionsAreStartedConnectedToAndLeftRunning) {
  // The environment names the message program, as the toolkit needs it to start a session.
  setenv("PRO_COMM_MSG_EXE", messages.c_str(), 1);
  EXPECT_EQ(IsSessionConnected(), 0);
  tkSessionRecordS session;
  int32_t answer = -1;
  auto entries = logOf(true, [&] { answer = ConnectOrStartSession(session); });
  ASSERT_EQ(answer, 1) << joined(normalised(entries));
  EXPECT_TRUE(logged(entries, "error = ProEngineerConnect(0, 0, 0, 0, PRO_B_TRUE, 1000, &choice, &handle)"));
  EXPECT_TRUE(logged(entries, "error = ProEngineerConnectionStart(command, 0, &handle)"));
  const pid_t program = sessionProgram();
  // An id of 0 would make the later kill(program, 0) ask about the test's own process group, which
  // always succeeds.
  ASSERT_GT(program, 0);

  // The old text shows that a successful EnsureSession empties the message.
  mzComStringC message("left over");
  entries = logOf(true, [&] { answer = EnsureSession(session, message); });
  EXPECT_EQ(answer, 1);
  EXPECT_TRUE(message.isEmpty());
  EXPECT_TRUE(logged(entries, "ProEngineerStatusGet()"));
  // Without an opening bracket the text also matches ProEngineerConnectionStart, so this rules out
  // both connecting and starting.
  EXPECT_FALSE(logged(entries, "ProEngineerConnect")) << "connected already";

  entries = logOf(true, [&] { DisconnectSession(session); });
  EXPECT_TRUE(logged(entries, "ProEngineerDisconnect(&handle, 1000)"));
  // Signal 0 delivers nothing and only asks whether the process exists.
  EXPECT_EQ(kill(program, 0), 0) << "the session goes on";
  EXPECT_EQ(IsSessionConnected(), 0);

  entries = logOf(true, [&] { answer = EnsureSession(session, message); });
  EXPECT_EQ(answer, 1);
  EXPECT_TRUE(logged(entries, "ProEngineerConnect(0, 0, 0, 0, PRO_B_TRUE, 1000, &choice, &handle)"));
  EXPECT_FALSE(logged(entries, "ProEngineerConnectionStart")) << "connected to the running session";
  EXPECT_EQ(sessionProgram(), program);
  EXPECT_EQ(ProEngineerEnd(), PRO_TK_NO_ERROR);
}

TEST_F(tkasyncSession, TooLongOrMissingInstallationsStartNothing) {
  setenv("PRO_COMM_MSG_EXE", messages.c_str(), 1);
  struct caseS {
    const char* what;
    std::string file;
    bool connectTried;
  };
  // The second folder has 247 characters, and "\bin\proe.exe" adds 13, which makes 260. That
  // length is refused before any connection is tried. A folder that cannot be read from the
  // registry still allows the attempt to connect, and only the start is left out.
  const caseS cases[] = {
      {"an InstallDir of 260 characters",
       "[Software\\PTC\\Pro/ENGINEER\\Wildfire 5.0\\M010]\n\"InstallDir\"=\"/" + std::string(259, 'a') +
           "\"\n",
       true},
      {"a program path of 260 bytes",
       "[Software\\PTC\\Pro/ENGINEER\\Wildfire 5.0\\M010]\n\"InstallDir\"=\"/" + std::string(246, 'a') +
           "\"\n",
       false},
      {"no installation", "", true},
  };
  for (const caseS& one : cases) {
    SCOPED_TRACE(one.what);
    registry(one.file);
    tkSessionRecordS session;
    int32_t answer = -1;
    const auto entries = logOf(true, [&] { answer = ConnectOrStartSession(session); });
    EXPECT_EQ(answer, 0);
    // The bracket keeps ProEngineerConnectionStart from counting as an attempt to connect.
    EXPECT_EQ(logged(entries, "ProEngineerConnect("), one.connectTried);
    EXPECT_FALSE(logged(entries, "ProEngineerConnectionStart"));
    EXPECT_EQ(sessionProgram(), 0);
  }
}

}  // namespace
