// Files that are no regular files (FIFOs, devices, /proc files, folders) where the runtime reads or
// appends, report files it may not or cannot write, and start.env values that expand many times
// over. Each case runs a child program with a time-out: a child that waits for ever is killed and
// the case fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilCadSystem/tests/envFixture.h"

namespace fs = std::filesystem;

namespace {

using envFixture::writeFile;

const std::string binDir = QUIL_TEST_BIN_DIR;
const std::string boundsChild = binDir + "/bounds/bounds_child";
const std::string leakChild = binDir + "/memtrack/memtrack_leak";
const std::string crashChild = binDir + "/crash/quil_crash_child";
const std::string crashModule = binDir + "/crash/quil_crash_module.so";
constexpr int timeoutSeconds = 30;

void linkTo(const fs::path& path, const char* target) {
  fs::create_directories(path.parent_path());
  fs::create_symlink(target, path);
}

// One case: what it sets up below the case's folder, the child it runs, and what the child must
// answer. A program is killed when it has not ended after the time-out.
struct nonRegularFileCaseS {
  const char* what;
  std::function<void(const fs::path& root)> prepare;
  std::function<childRunS(const fs::path& root)> child;
  int exitCode;  // -1: ended by the signal below
  int signal;
  std::string out;  // standard output starts with this
  std::string err;  // standard error holds this
  // Further checks of the folder and of what the child said.
  std::function<void(const fs::path& root, const childResultS& result)> after = {};
};

childRunS resolving(const fs::path& module, const std::string& text,
                    std::vector<std::pair<std::string, std::optional<std::string>>> settings = {}) {
  return {boundsChild, {"resolve", module.string(), text}, std::move(settings)};
}

childRunS leakReportTo(const std::string& path, long long fileSizeLimit = -1) {
  childRunS run{
      leakChild, {}, {{"MZMEMTRACK_LEAK", "1"}, {"MZMEMTRACK_OUTPUT", path}, {"QT_MALLOC", std::nullopt}}};
  run.fileSizeLimit = fileSizeLimit;
  return run;
}

std::string reportFailure(const std::string& path, const std::string& reason) {
  return "MZMEMTRACK: the report could not be written to \"" + path + "\": " + reason + "\n";
}

const fs::path noStartEnv = "/nonexistent/lib.so";

std::vector<nonRegularFileCaseS> nonRegularFileCases() {
  const bool root = geteuid() == 0;
  std::vector<nonRegularFileCaseS> cases = {
      // start.env: a candidate that is no regular file is passed over, and the climb goes on.
      {"a FIFO named start.env nearest the module",
       [](const fs::path& r) {
         writeFile(r / "a/start.env", "[ENVIRONS]\nWHERE=a\n");
         makeFifo(r / "a/b/start.env");
       },
       [](const fs::path& r) { return resolving(r / "a/b/lib.so", "$WHERE"); }, 0, 0, "a\n", ""},
      {"a FIFO named start.env in a shared folder of the climb, and none else",
       [](const fs::path& r) {
         makeFifo(r / "shared/start.env");
         fs::permissions(r / "shared", fs::perms(01777));
         fs::create_directories(r / "shared/inst");
       },
       [](const fs::path& r) { return resolving(r / "shared/inst/lib.so", "$WHERE|$OSNAME"); }, 0, 0,
       "$WHERE|x86\n", ""},
      {"a start.env linked to an endless device",
       [](const fs::path& r) {
         writeFile(r / "a/start.env", "[ENVIRONS]\nWHERE=a\n");
         linkTo(r / "a/b/start.env", "/dev/zero");
       },
       [](const fs::path& r) { return resolving(r / "a/b/lib.so", "$WHERE"); }, 0, 0, "a\n", ""},
      // Registry files that are no regular files are empty roots.
      {"FIFOs as the registry files",
       [](const fs::path& r) {
         makeFifo(r / "user.reg");
         makeFifo(r / "machine.reg");
       },
       [](const fs::path& r) {
         return resolving(noStartEnv, "$REGVAR|$OSNAME",
                          {{"QUIL_REGISTRY_USER", (r / "user.reg").string()},
                           {"QUIL_REGISTRY_MACHINE", (r / "machine.reg").string()}});
       },
       0, 0, "$REGVAR|x86\n", ""},
      {"registry files linked to an endless device",
       [](const fs::path& r) {
         linkTo(r / "user.reg", "/dev/zero");
         linkTo(r / "machine.reg", "/dev/zero");
       },
       [](const fs::path& r) {
         return resolving(noStartEnv, "$REGVAR|$OSNAME",
                          {{"QUIL_REGISTRY_USER", (r / "user.reg").string()},
                           {"QUIL_REGISTRY_MACHINE", (r / "machine.reg").string()}});
       },
       0, 0, "$REGVAR|x86\n", ""},
      // The crash log: a FIFO there leaves the entry unwritten, and the process still dies.
      {"a FIFO as the crash log", [](const fs::path& r) { makeFifo(r / "mzdbgcrash.log"); },
       [](const fs::path& r) {
         // The sanitizers' fault handlers are off, so that the child's own handler sees the fault.
         return childRunS{crashChild,
                          {crashModule, "null"},
                          {{"tmp", r.string()},
                           {"MZDBG_EXCEPTIONHANDLER", std::nullopt},
                           {"ASAN_OPTIONS", "handle_segv=0:detect_leaks=0"},
                           {"UBSAN_OPTIONS", "handle_segv=0"}}};
       },
       -1, SIGSEGV, "fault ", "",
       [](const fs::path& r, const childResultS&) { EXPECT_TRUE(fs::is_fifo(r / "mzdbgcrash.log")); }},
      // The leak report: a report that cannot be written is said, with its reason, and the
      // program ends with 1.
      {"a report in a missing folder", [](const fs::path&) {},
       [](const fs::path&) { return leakReportTo("/nonexistent/x"); }, 1, 0, "",
       reportFailure("/nonexistent/x", "No such file or directory")},
      {"a FIFO as the report file", [](const fs::path& r) { makeFifo(r / "report.txt"); },
       [](const fs::path& r) { return leakReportTo((r / "report.txt").string()); }, 1, 0, "",
       "\": Not a regular file\n"},
      {"a full device as the report file", [](const fs::path&) {},
       [](const fs::path&) { return leakReportTo("/dev/full"); }, 1, 0, "",
       reportFailure("/dev/full", "Not a regular file")},
      {"a /proc file as the report file", [](const fs::path&) {},
       [](const fs::path&) { return leakReportTo("/proc/self/comm"); }, 1, 0, "",
       reportFailure("/proc/self/comm", "Not a regular file")},
      {"a folder as the report file", [](const fs::path& r) { fs::create_directories(r / "report.txt"); },
       [](const fs::path& r) { return leakReportTo((r / "report.txt").string()); }, 1, 0, "",
       "\": Permission denied\n"},
      {"a report file on a full disk", [](const fs::path&) {},
       [](const fs::path& r) { return leakReportTo((r / "report.txt").string(), 0); }, 1, 0, "",
       "\": File too large\n",
       [](const fs::path& r, const childResultS&) { EXPECT_EQ(fs::file_size(r / "report.txt"), 0u); }},
      {"a writable report file", [](const fs::path&) {},
       [](const fs::path& r) { return leakReportTo((r / "report.txt").string()); }, 0, 0, "", "",
       [](const fs::path& r, const childResultS&) {
         EXPECT_NE(contentsOf(r / "report.txt").find("MZMEMTRACK Detail Memory Report"), std::string::npos);
       }},
      // The core library: a FIFO in its place is refused before the loader would wait on it.
      {"a FIFO as the core library", [](const fs::path& r) { makeFifo(r / "inst/bin/x86/64/QuilCore.so"); },
       [](const fs::path& r) {
         return childRunS{boundsChild, {"load", (r / "inst").string()}, {}};
       },
       1, 0, "not loaded: ", "",
       [](const fs::path& r, const childResultS& result) {
         EXPECT_EQ(result.out,
                   "not loaded: " + (r / "inst/bin/x86/64/QuilCore.so").string() + ": Not a regular file\n");
       }},
      {"the core library of the installation tree", [](const fs::path&) {},
       [](const fs::path&) {
         return childRunS{boundsChild, {"load", QUIL_INST_DIR}, {}};
       },
       0, 0, "loaded\n", ""},
  };
  if (root) {
    // Root may write any file: a file of another user is still not appended to.
    cases.push_back({"another user's world-writable report file",
                     [](const fs::path& r) {
                       writeFile(r / "report.txt", "theirs\n", fs::perms(0666));
                       ASSERT_EQ(::chown((r / "report.txt").c_str(), 65534, 65534), 0);
                     },
                     [](const fs::path& r) { return leakReportTo((r / "report.txt").string()); }, 1, 0, "",
                     "\": Owned by another user\n",
                     [](const fs::path& r, const childResultS&) {
                       EXPECT_EQ(contentsOf(r / "report.txt"), "theirs\n");
                     }});
  } else {
    cases.push_back({"a read-only report file",
                     [](const fs::path& r) { writeFile(r / "report.txt", "", fs::perms(0400)); },
                     [](const fs::path& r) { return leakReportTo((r / "report.txt").string()); }, 1, 0, "",
                     "\": Permission denied\n"});
  }
  return cases;
}

TEST(NonRegularFiles, EachCaseAnswersInTimeWithItsStatusAndMessage) {
  const fs::path base = fs::temp_directory_path() / ("nonRegularFiles-" + std::to_string(getpid()));
  fs::remove_all(base);
  int number = 0;
  for (const nonRegularFileCaseS& c : nonRegularFileCases()) {
    const fs::path root = base / std::to_string(++number);
    fs::create_directories(root);
    c.prepare(root);
    childRunS run = c.child(root);
    run.timeoutSeconds = timeoutSeconds;
    const childResultS result = runChildProcess(run);
    ASSERT_TRUE(result.finished) << c.what << ": " << result.how();
    if (c.exitCode >= 0) {
      EXPECT_EQ(result.how(), "exit " + std::to_string(c.exitCode)) << c.what << "\n" << result.err;
    } else {
      EXPECT_EQ(result.how(), "signal " + std::to_string(c.signal)) << c.what << "\n" << result.err;
    }
    EXPECT_EQ(result.out.substr(0, c.out.size()), c.out) << c.what;
    if (c.err.empty()) {
      EXPECT_EQ(result.err.find("MZMEMTRACK:"), std::string::npos) << c.what << "\n" << result.err;
    } else {
      EXPECT_NE(result.err.find(c.err), std::string::npos) << c.what << "\n" << result.err;
      EXPECT_EQ(result.err.find("MZMEMTRACK:"), result.err.rfind("MZMEMTRACK:")) << c.what << ": said once";
    }
    if (c.after) c.after(root, result);
  }
  fs::remove_all(base);
}

// start.env values that expand many times over: the resolution ends quickly, in bounded memory,
// and says which bound it met.
struct expansionCaseS {
  const char* what;
  std::string file;
  std::string text;
  std::string out;  // the resolved text, without the line end
  std::string err;  // what standard error holds (empty: nothing)
};

TEST(StartEnvExpansion, EndsInBoundedTimeAndMemoryWithTheMessageOfTheBound) {
  using envFixture::levelName;
  const std::string cut = std::string(65536, 'x');
  const std::string cutMessage =
      "installation variable " + levelName(9) + " is longer than 65536 characters when resolved and is cut\n";
  auto top = [](int n) { return "$(" + levelName(n) + ")"; };
  const expansionCaseS cases[] = {
      {"11 levels of four references", envFixture::fourfoldLevels(11, "x"), top(11), cut, cutMessage},
      {"40 levels of four references", envFixture::fourfoldLevels(40, "x"), top(40), cut, cutMessage},
      {"the cut value within a text", envFixture::fourfoldLevels(40, "x"), "<" + top(40) + ">",
       "<" + cut + ">", cutMessage},
      {"a value just at the bound", envFixture::fourfoldLevels(8, "x"), top(8), cut, ""},
      {"40 levels of an empty value", envFixture::fourfoldLevels(40, ""), "[" + top(40) + "]", "[]", ""},
      {"40 levels of two names each", envFixture::twoWayLevels(40), top(40), "",
       " is not resolved: the resolution needs more than 1024 lookups or 16777216 characters of work\n"},
  };
  const fs::path base = fs::temp_directory_path() / ("startEnvExpansion-" + std::to_string(getpid()));
  fs::remove_all(base);
  for (const expansionCaseS& c : cases) {
    writeFile(base / "start.env", c.file);
    EXPECT_LT(c.file.size(), 2000u) << c.what;
    childRunS run = resolving(base / "lib.so", c.text);
    run.timeoutSeconds = timeoutSeconds;
    expectResolution(runChildProcess(run), c.what, c.out, c.err);
  }
  fs::remove_all(base);
}

}  // namespace
