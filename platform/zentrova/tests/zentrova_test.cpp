// The host program run as a user runs it, on the build's installation tree.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct runS {
  int status = -1;
  std::vector<std::string> lines;
  std::string text;
};

// Runs the host with the arguments (already quoted for the shell); by default standard error
// joins the output, other redirections may be given in streams.
runS runHost(const std::string& arguments, const std::string& streams = "2>&1") {
  runS run;
  const std::string command = "'" QUIL_INST_DIR "/bin/x86/64/zentrova' " + arguments + " " + streams;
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
  EXPECT_EQ(position(run, "zentrova: loading QuilCore.so"), -1) << "outside libraries are not plug-ins";
  EXPECT_EQ(position(run, "zentrova: loading quilwin32sys.so"), -1)
      << "nor is the Windows stand-in's library";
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

// An installation tree of the test's own in a fresh folder: the build's core library and the
// given modules in its bin folder, and a start.env when one is given.
class treeC {
 public:
  treeC(const std::vector<std::filesystem::path>& modules, const std::string& startEnv) {
    char name[] = "/tmp/zentrova-tree-XXXXXX";
    if (mkdtemp(name)) root_ = name;
    const std::filesystem::path bin = root_ / "bin" / "x86" / "64";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(QUIL_INST_DIR "/bin/x86/64/QuilCore.so", bin / "QuilCore.so");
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
  const std::filesystem::path notaplugin = QUIL_BUILD_DIR "/platform/zentrova/tests/notaplugin.so";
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
