// The host program run as a user runs it, on the build's installation tree.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct runS {
  int status = -1;
  std::vector<std::string> lines;
  std::string text;
};

// Runs the program with the arguments (already quoted for the shell); standard error joins the
// output unless streams says otherwise; prefix comes first ("name='value'" for the program alone,
// "cd 'folder' &&").
runS runProgram(const std::string& program, const std::string& arguments, const std::string& streams,
                const std::string& prefix) {
  runS run;
  const std::string command = prefix + " '" + program + "' " + arguments + " " + streams;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[1024];
  while (fgets(buffer, sizeof buffer, pipe)) run.text += buffer;
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream in(run.text);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

// The host of the build's installation tree.
runS runHost(const std::string& arguments, const std::string& streams = "2>&1",
             const std::string& prefix = "") {
  return runProgram(QUIL_INST_DIR "/bin/x86/64/zentrova", arguments, streams, prefix);
}

// The first occurrence of the line at or after the index from.
long position(const runS& run, const std::string& line, long from = 0) {
  auto it = std::find(run.lines.begin() + std::min<long>(from, static_cast<long>(run.lines.size())),
                      run.lines.end(), line);
  return it == run.lines.end() ? -1 : static_cast<long>(it - run.lines.begin());
}

TEST(zentrova, RunsTheSampleModuleThroughTheEngineFromStartToUnload) {
  const runS run = runHost("--module samplelink --create sample.widget");
  ASSERT_EQ(run.status, 0) << run.text;
  const std::vector<std::string> order = {
      "  engine: engine started",
      "  engine: registerRunningObject iface.xchgservice",
      "zentrova: loading samplelink.so",
      "  engine: attachModule samplelink.so",
      // listeners initialise in priority order
      "  engine: samplelink: serverInit 100",
      "  engine: class sample.widget samplelink.so",
      "  engine: samplelink: serverInit 80",
      "  engine: samplelink: found iface.xchgservice",
      "  engine: samplelink: serverInit 0",
      "  engine: samplelink: serverInit -1000",
      // the proxy factory of the module's base library, for the application proxy class
      "  engine: registerFactory samplelink.so",
      "zentrova: loaded samplelink.so",
      "  engine: createObject sample.widget -> 0",
      "zentrova: created sample.widget",
      // and are done in reverse
      "  engine: samplelink: serverDone -1000",
      "  engine: samplelink: serverDone 0",
      "  engine: samplelink: serverDone 80",
      "  engine: revokeFactory samplelink.so",
      "  engine: samplelink: serverDone 100",
      "  engine: revokeFactory samplelink.so",
      "  engine: engine stopped",
      "zentrova: unloading samplelink.so",
  };
  long previous = -1;
  for (const std::string& line : order) {
    const long at = position(run, line, previous + 1);
    EXPECT_GT(at, previous) << "'" << line << "' missing or out of order in\n" << run.text;
    if (at >= 0) previous = at;
  }
  // The unload, inside the module's dlclose: the engine release (-30000) comes before a cleanup
  // at -60000, which still finds the core library loaded, and the core loader's unload (-100000)
  // before a cleanup at -100001, which finds the loader gone.
  const std::vector<std::string> unload = {
      "zentrova: unloading samplelink.so",
      "  engine: detachModule samplelink.so",
      "  engine: uninitialize samplelink.so",
      "  engine: samplelink: cleanup -60000",
      "samplelink: cleanup -100001, core loader gone",
      "zentrova: unloaded samplelink.so",
  };
  previous = -1;
  for (const std::string& line : unload) {
    const long at = position(run, line, previous + 1);
    EXPECT_GT(at, previous) << "'" << line << "' missing or out of order in\n" << run.text;
    if (at >= 0) previous = at;
  }
  EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "  engine: samplelink: serverDone 100"), 1)
      << run.text;
}

TEST(zentrova, LoadsEveryPluginModuleOfTheBinFolderByDefault) {
  const runS run = runHost("");
  ASSERT_EQ(run.status, 0) << run.text;
  EXPECT_GE(position(run, "zentrova: loaded samplelink.so"), 0) << run.text;
  // The outside libraries are not plug-ins, nor are the Windows stand-in's library and the report
  // library (which lies in the bin folder too).
  ASSERT_TRUE(std::filesystem::exists(QUIL_INST_DIR "/bin/x86/64/reportkit.so"));
  for (const char* library :
       {"QuilCore.so", "QuilMetaApi.so", "IFXCore.so", "quilwin32sys.so", "reportkit.so"}) {
    EXPECT_EQ(position(run, std::string("zentrova: loading ") + library), -1) << library << "\n" << run.text;
  }
}

TEST(zentrova, AnswersBadArgumentsAndFailuresWithAMessageAndItsStatus) {
  const std::string emptyTree = (std::filesystem::temp_directory_path() / "zentrova-empty-tree").string();
  std::filesystem::create_directories(emptyTree);
  struct caseS {
    std::string arguments;
    int status;
    std::string message;
  };
  const caseS cases[] = {
      {"--help", 0, "Usage: zentrova [options]"},
      {"--frobnicate", 2, "zentrova: unknown argument '--frobnicate' (see --help)"},
      {"--inst", 2, "zentrova: option --inst needs a value"},
      {"--create ''", 2, "zentrova: option --create needs a value"},
      {"--module ../samplelink", 2, "zentrova: module '../samplelink' is not a file name of the bin folder"},
      {"--inst '" + emptyTree + "'", 2, "zentrova: no installation tree at " + emptyTree},
      {"--inst a --inst b", 2, "zentrova: option --inst given twice"},
      {"--module nosuchmodule", 1, "zentrova: no plug-in module nosuchmodule.so in"},
      {"--module samplelink --create no.such.class", 1, "zentrova: cannot create no.such.class (status 1)"},
      {"-- --help", 2, "zentrova: unexpected argument '--help' after --"},
      {"--module samplelink --", 0, "zentrova: done"},
      {"--wait-limit 0", 2,
       "zentrova: option --wait-limit takes a whole number of seconds from 1 to 86400, not '0'"},
      {"--wait-limit 86401", 2,
       "zentrova: option --wait-limit takes a whole number of seconds from 1 to 86400, not '86401'"},
      {"--wait-limit 1s", 2, "zentrova: option --wait-limit takes a whole number of seconds from 1 to 86400"},
      {"--wait-limit", 2, "zentrova: option --wait-limit needs a value"},
      {"--module samplelink --wait-limit 5", 0, "zentrova: done"},
  };
  for (const caseS& c : cases) {
    const runS run = runHost(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.text;
    EXPECT_NE(run.text.find(c.message), std::string::npos) << c.arguments << "\n" << run.text;
  }
  std::filesystem::remove_all(emptyTree);
}

TEST(zentrova, LoadsAModuleNamedTwiceOnceAndReportsAFailedWriteOfItsOutput) {
  const runS twice = runHost("--module samplelink --module samplelink.so");
  ASSERT_EQ(twice.status, 0) << twice.text;
  EXPECT_EQ(std::count(twice.lines.begin(), twice.lines.end(), "zentrova: loading samplelink.so"), 1)
      << twice.text;
  EXPECT_EQ(std::count(twice.lines.begin(), twice.lines.end(), "zentrova: unloading samplelink.so"), 1)
      << twice.text;
  // Standard error to the pipe, standard output to a full device.
  const runS full = runHost("--module samplelink", "2>&1 >/dev/full");
  EXPECT_EQ(full.status, 1) << full.text;
  EXPECT_NE(full.text.find("zentrova: standard output: No space left on device"), std::string::npos)
      << full.text;
  const runS help = runHost("--help", "2>&1 >/dev/full");
  EXPECT_EQ(help.status, 1) << help.text;
}

// An installation tree of the test's own in a fresh folder: the build's core library, the
// Windows stand-in's process-wide library and the given modules in its bin folder, and a
// start.env when one is given.
class treeC {
 public:
  treeC(const std::vector<std::filesystem::path>& modules, const std::string& startEnv) {
    char name[] = "/tmp/zentrova-tree-XXXXXX";
    if (mkdtemp(name)) root_ = name;
    const std::filesystem::path bin = root_ / "bin" / "x86" / "64";
    std::filesystem::create_directories(bin);
    for (const char* library : {"QuilCore.so", "quilwin32sys.so"})
      std::filesystem::copy_file(std::filesystem::path(QUIL_INST_DIR "/bin/x86/64") / library, bin / library);
    for (const auto& module : modules) std::filesystem::copy_file(module, bin / module.filename());
    if (!startEnv.empty()) {
      std::ofstream(root_ / "start.env") << startEnv;
      // Read only when nobody but its owner may write it.
      std::filesystem::permissions(root_ / "start.env", std::filesystem::perms(0644));
    }
  }
  ~treeC() { std::filesystem::remove_all(root_); }
  std::string root() const { return root_.string(); }

 private:
  std::filesystem::path root_;
};

TEST(zentrova, AModuleThatDoesNotAttachFailsTheRunWithTheReason) {
  const std::filesystem::path samplelink = QUIL_INST_DIR "/bin/x86/64/samplelink.so";
  const std::filesystem::path notaplugin = QUIL_BUILD_DIR "/host/zentrova/tests/notaplugin.so";
  const std::string nowhere = "/tmp/zentrova-no-such-installation";
  struct caseS {
    const char* what;
    std::vector<std::filesystem::path> modules;
    std::string startEnv;
    std::string module;
    std::string reason;
  };
  const caseS cases[] = {
      {"a shared library that is no plug-in",
       {notaplugin, samplelink},
       "",
       "notaplugin",
       "zentrova: notaplugin.so did not attach to the engine: no module list (it never asked the engine to "
       "attach "
       "one: it is not a plug-in module)"},
      {"an installation whose modules find no core library",
       {samplelink},
       "[ENVIRONS]\nTAVORIN=" + nowhere + "\n",
       "samplelink",
       "zentrova: samplelink.so did not attach to the engine: no engine (the core library it loads, " +
           nowhere + "/bin/x86/64/QuilCore.so, is missing)"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    treeC tree(c.modules, c.startEnv);
    const runS run = runHost("--inst '" + tree.root() + "' --module " + c.module);
    EXPECT_EQ(run.status, 1) << run.text;
    EXPECT_GE(position(run, c.reason), 0) << run.text;
    EXPECT_EQ(position(run, "zentrova: loaded " + c.module + ".so"), -1) << run.text;
    EXPECT_GE(position(run, "zentrova: done with errors"), 0) << run.text;
  }
  // The same tree with a module that attaches runs clean, so the reason above is the module's.
  treeC tree({notaplugin, samplelink}, "");
  const runS run = runHost("--inst '" + tree.root() + "' --module samplelink");
  EXPECT_EQ(run.status, 0) << run.text;
  EXPECT_GE(position(run, "zentrova: loaded samplelink.so"), 0) << run.text;
}

}  // namespace

namespace {

// The proxy factory probe in a tree of its own, so the build's installation keeps its modules.
TEST(zentrova, CreatesAPlugInsProxyClassByItsAliasInAnyLetterCase) {
  const std::filesystem::path probe =
      QUIL_BUILD_DIR "/libs/QuilCore/loader/tests/factory_modules/factory_probe.so";
  treeC tree({probe}, "");
  const runS run = runHost("--inst '" + tree.root() + "' --create Probe.Greeter --create PROBE.GREETER");
  EXPECT_EQ(run.status, 0) << run.text;
  EXPECT_GE(position(run, "zentrova: loaded factory_probe.so"), 0) << run.text;
  EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "  engine: class probe.greeter factory_probe.so"),
            1)
      << run.text;
  EXPECT_GE(position(run, "zentrova: created Probe.Greeter"), 0) << run.text;
  EXPECT_GE(position(run, "zentrova: created PROBE.GREETER"), 0) << run.text;
  // Class names are not creatable, only aliases.
  const runS byName = runHost("--inst '" + tree.root() + "' --create probeGreeterC");
  EXPECT_EQ(byName.status, 1) << byName.text;
  EXPECT_GE(position(byName, "zentrova: cannot create probeGreeterC (status 1)"), 0) << byName.text;
}

}  // namespace

namespace {

std::string testModule(const char* name) {
  return std::string(QUIL_BUILD_DIR "/host/zentrova/tests/") + name + ".so";
}

// Every line of want, in that order, among the lines of run.
void expectInOrder(const runS& run, const std::vector<std::string>& want) {
  long previous = -1;
  for (const std::string& line : want) {
    const long at = position(run, line, previous + 1);
    EXPECT_GT(at, previous) << "'" << line << "' missing or out of order in\n" << run.text;
    if (at >= 0) previous = at;
  }
}

// Modules that throw while they load, when the engine stops and while they unload: each fault
// is logged with the module's name and reported by the host, the others load and unload normally
// and the process ends by itself with 1.
TEST(zentrova, ReportsModulesThatThrowAndGoesOnWithTheOthers) {
  treeC tree(
      {QUIL_INST_DIR "/bin/x86/64/samplelink.so", testModule("throwatload"), testModule("throwatunload")},
      "");
  const runS run = runHost("--inst '" + tree.root() + "'");
  EXPECT_EQ(run.status, 1) << run.text;
  EXPECT_EQ(run.text.find("terminate"), std::string::npos) << run.text;
  expectInOrder(run,
                {
                    "zentrova: loaded samplelink.so",
                    "zentrova: loading throwatload.so",
                    "zentrova: throwatload.so failed while loading: throwatload throws in server init",
                    "zentrova: throwatload.so failed while loading: throwatload throws in a constructor",
                    "zentrova: loading throwatunload.so",
                    "  engine: throwatunload: serverInit",
                    "zentrova: loaded throwatunload.so",
                    "  engine: samplelink: serverDone 100",
                    "zentrova: throwatunload.so failed while the engine stopped: throwatunload throws in "
                    "server done",
                    "zentrova: unloading throwatunload.so",
                    "zentrova: throwatunload.so failed while unloading: throwatunload throws in a cleanup "
                    "callback",
                    "zentrova: unloaded throwatunload.so",
                    "zentrova: unloaded throwatload.so",
                    "zentrova: unloading samplelink.so",
                    "samplelink: cleanup -100001, core loader gone",
                    "zentrova: unloaded samplelink.so",
                    "zentrova: done with errors",
                });
  EXPECT_EQ(position(run, "zentrova: loaded throwatload.so"), -1) << run.text;
  // The cleanup after the throwing one still ran, before the module was gone.
  const long cleanup = position(run, "  engine: throwatunload: cleanup after the throwing one");
  EXPECT_GT(cleanup, position(run, "zentrova: unloading throwatunload.so")) << run.text;
  EXPECT_LT(cleanup, position(run, "zentrova: unloaded throwatunload.so")) << run.text;
  // The log (standard error) names the module with each fault, beside the exception entry.
  for (const char* logged : {
           "throwatload.so: the server init of a listener failed with an exception: throwatload throws in "
           "server "
           "init",
           "throwatload.so: the server init of a listener failed with an exception: throwatload throws in a "
           "constructor",
           "throwatunload.so: the server done of a listener failed with an exception: throwatunload throws "
           "in "
           "server done",
           "throwatunload.so: a cleanup callback failed with an exception: throwatunload throws in a cleanup "
           "callback",
       }) {
    const auto entry = std::find_if(run.lines.begin(), run.lines.end(), [&](const std::string& line) {
      return line.rfind("[channel] tavorin.libs.QuilCore.mzcom.module 30000 ", 0) == 0 &&
             line.size() > std::strlen(logged) &&
             line.compare(line.size() - std::strlen(logged), std::string::npos, logged) == 0;
    });
    EXPECT_NE(entry, run.lines.end()) << logged << "\n" << run.text;
  }
  EXPECT_EQ(std::count_if(run.lines.begin(), run.lines.end(),
                          [](const std::string& line) { return line.rfind("[exception] ", 0) == 0; }),
            4)
      << run.text;
}

// A module that crashes while it loads stays a crash: its crash handler writes the crash log,
// the host names what it was doing in one line, and the process ends by the signal.
TEST(zentrova, AModuleThatCrashesWhileItLoadsEndsTheRunWithItsCrashLogAndOneLine) {
  treeC tree({testModule("crashatload")}, "");
  const std::filesystem::path logFolder = std::filesystem::path(tree.root()) / "tmp";
  std::filesystem::create_directories(logFolder);
  // The sanitizers' own fault handlers stay out of the way, as in a build without them.
  const runS run = runHost("--inst '" + tree.root() + "'", "2>&1",
                           "tmp='" + logFolder.string() +
                               "' ASAN_OPTIONS=handle_segv=0:detect_leaks=0 UBSAN_OPTIONS=handle_segv=0");
  // The shell answers 128 and the number of the signal that ended the host.
  EXPECT_EQ(run.status, 128 + SIGSEGV) << run.text;
  EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(),
                       "zentrova: crashatload.so crashed while loading (signal SIGSEGV)"),
            1)
      << run.text;
  std::ifstream log(logFolder / "mzdbgcrash.log");
  std::string first, frame;
  std::getline(log, first);
  std::getline(log, frame);
  EXPECT_EQ(first.rfind("Location 0x", 0), 0u) << first;
  EXPECT_NE(first.find(", Code c0000005 SEQ:"), std::string::npos) << first;
  EXPECT_NE(frame.find("fault_module.cpp"), std::string::npos) << frame;
  EXPECT_NE(frame.find("crashatload.so"), std::string::npos) << frame;
}

}  // namespace

namespace {

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The journal is never written over the host script, whatever name leads to it; a host script
// that cannot be read and a journal that cannot be written are file failures, named with their
// cause.
TEST(zentrova, RefusesAJournalOverTheScriptAndNamesScriptAndJournalFailures) {
  char name[] = "/tmp/zentrova-journal-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::filesystem::path folder = name;
  const std::filesystem::path script = folder / "start.psx";
  std::filesystem::copy_file(QUIL_SOURCE_DIR "/host/zentrova/tests/data/start.psx", script);
  std::filesystem::create_hard_link(script, folder / "hard.psx");
  std::filesystem::create_symlink(script, folder / "soft.psx");
  std::filesystem::create_directories(folder / "sub");
  const std::string original = readText(script);
  const auto quoted = [](const std::filesystem::path& path) { return "'" + path.string() + "'"; };
  const std::string withScript = "--module samplelink --host-script " + quoted(script) + " --host-journal ";
  struct caseS {
    std::string arguments;
    int status;
    std::string message;
  };
  const std::string refused = "zentrova: option --host-journal names the host script " + script.string() +
                              ": the journal would overwrite it";
  const caseS cases[] = {
      {withScript + quoted(script), 2, refused},
      {withScript + quoted(folder / "sub" / ".." / "start.psx"), 2, refused},
      {withScript + quoted(folder / "hard.psx"), 2, refused},
      {withScript + quoted(folder / "soft.psx"), 2, refused},
      // Not there yet: the same path is the same file.
      {"--host-script " + quoted(folder / "new.psx") + " --host-journal " + quoted(folder / "sub/../new.psx"),
       2, "zentrova: option --host-journal names the host script " + (folder / "new.psx").string()},
      {"--module samplelink --host-script " + quoted(folder / "missing.psx"), 1,
       "zentrova: host script " + (folder / "missing.psx").string() + ": the file cannot be opened"},
      {"--module samplelink --host-script " + quoted(folder / "sub"), 1,
       "zentrova: host script " + (folder / "sub").string() + ": the file cannot be read"},
      {withScript + quoted(folder / "none" / "journal.psx"), 1,
       "zentrova: cannot write the journal " + (folder / "none" / "journal.psx").string() +
           ": No such file or directory"},
      {withScript + quoted(folder / "sub"), 1,
       "zentrova: cannot write the journal " + (folder / "sub").string() + ": Is a directory"},
      {withScript + quoted(folder / "journal.psx"), 0, "zentrova: done"},
  };
  for (const caseS& c : cases) {
    const runS run = runHost(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.text;
    EXPECT_NE(run.text.find(c.message), std::string::npos) << c.arguments << "\n" << run.text;
    EXPECT_EQ(readText(script), original) << c.arguments;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "soft.psx"));
  EXPECT_FALSE(std::filesystem::exists(folder / "new.psx"));
  // The last case's journal, beside nothing else: no temporary file is left.
  EXPECT_NE(readText(folder / "journal.psx").find("JOURNAL("), std::string::npos);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files += entry.symlink_status().type() == std::filesystem::file_type::regular ? 1 : 0;
  EXPECT_EQ(files, 3u) << "start.psx, hard.psx and journal.psx";
  std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// The run-time search paths (RUNPATH and RPATH entries) of an ELF file; empty for another file.
std::vector<std::string> searchPaths(const std::filesystem::path& file) {
  const runS dynamic = runProgram(QUIL_READELF, "-d '" + file.string() + "'", "2>/dev/null", "");
  std::vector<std::string> paths;
  for (const std::string& line : dynamic.lines) {
    if (line.find("(RUNPATH)") == std::string::npos && line.find("(RPATH)") == std::string::npos) continue;
    const size_t open = line.find('['), close = line.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream entries(line.substr(open + 1, close - open - 1));
    for (std::string entry; std::getline(entries, entry, ':');) paths.push_back(entry);
  }
  return paths;
}

// A copy of the installation tree elsewhere runs on its own libraries: no program or module of
// the tree names a folder by an absolute path, and the copy's host, run from the copy's folder,
// starts every library of the tree from the copy (the loader's trace shows each one it starts).
TEST(zentrova, ACopyOfTheInstallationTreeRunsOnItsOwnLibraries) {
  size_t paths = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(QUIL_INST_DIR)) {
    if (!entry.is_regular_file()) continue;
    for (const std::string& path : searchPaths(entry.path())) {
      ++paths;
      EXPECT_EQ(path.rfind("$ORIGIN", 0), 0u) << entry.path() << " searches " << path;
    }
  }
  EXPECT_GE(paths, 6u) << "the programs and libraries of the tree have search paths";

  char name[] = "/tmp/zentrova-copy-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::filesystem::path copy = std::filesystem::path(name) / "inst";
  std::filesystem::copy(QUIL_INST_DIR, copy, std::filesystem::copy_options::recursive);
  const runS run = runProgram((copy / "bin/x86/64/zentrova").string(), "--create sample.widget", "2>&1",
                              "cd '" + copy.string() + "' && LD_DEBUG=files");
  EXPECT_EQ(run.status, 0) << run.text;
  expectInOrder(run,
                {"zentrova: installation " + copy.string(), "zentrova: loaded samplelink.so",
                 "zentrova: created sample.widget", "zentrova: unloaded samplelink.so", "zentrova: done"});
  std::vector<std::string> started;
  for (const std::string& line : run.lines) {
    const size_t at = line.find("calling init: ");
    if (at != std::string::npos) started.push_back(line.substr(at + std::strlen("calling init: ")));
  }
  for (const char* library : {"quilwin32sys.so", "QuilCore.so", "samplelink.so"}) {
    EXPECT_NE(std::find(started.begin(), started.end(), (copy / "bin/x86/64" / library).string()),
              started.end())
        << library << " is not started from the copy:\n"
        << run.text;
  }
  for (const std::string& path : started)
    EXPECT_EQ(path.find(QUIL_BUILD_DIR), std::string::npos) << path << " comes from the build";
  std::filesystem::remove_all(name);
}

}  // namespace

// The host waits for the script's call-backs before the engine stops, at most for the wait limit:
// a rule still waiting or running then is named, and the run ends with status 1 at once (not
// after the rule's ten-minute delay).
TEST(zentrova, CallBacksThatDoNotEndWithinTheWaitLimitEndTheRunNamingTheRule) {
  const auto started = std::chrono::steady_clock::now();
  const runS run = runHost("--module samplelink --wait-limit 1 --host-script '" QUIL_SOURCE_DIR
                           "/host/zentrova/tests/data/endless.psx'");
  EXPECT_EQ(run.status, 1) << run.text;
  EXPECT_NE(run.text.find("zentrova: timed out after 1 s (--wait-limit): call-back rule 1 of the host "
                          "script (call 'ShowMenu') still running, 1 more due"),
            std::string::npos)
      << run.text;
  EXPECT_EQ(run.text.find("zentrova: done"), std::string::npos) << run.text;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(120));
}
