// The core library's log and resolver services against files that are no regular files (FIFOs,
// devices), a log file on a full disk, and start.env values that expand many times over. Each
// case runs a child program with a time-out: a child that waits for ever is killed and the case
// fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilCadSystem/tests/envFixture.h"

namespace fs = std::filesystem;

namespace {

const std::string child = std::string(QUIL_TEST_BIN_DIR) + "/bounds/core_bounds_child";
constexpr int timeoutSeconds = 30;

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The child, finding the core through the installation tree, with the settings of a case.
childResultS runCore(std::vector<std::string> arguments,
                     std::vector<std::pair<std::string, std::optional<std::string>>> settings,
                     long long fileSizeLimit = -1) {
  settings.emplace_back("TAVORIN", QUIL_INST_DIR);
  childRunS run{child, std::move(arguments), std::move(settings)};
  run.timeoutSeconds = timeoutSeconds;
  run.fileSizeLimit = fileSizeLimit;
  return runChildProcess(run);
}

// A log file the service may not or cannot write: it says so once, with the reason, and the
// entries go to standard error instead.
struct logCaseS {
  const char* what;
  std::function<std::string(const fs::path& root)> prepare;  // answers the log file's path
  long long fileSizeLimit;
  std::string said;  // the service's complaint after the path (empty: none, entries in the file)
};

TEST(CoreLogFile, EntriesThatCannotBeWrittenAreSaidAndGoToStandardError) {
  const fs::path base = fs::temp_directory_path() / ("coreLogFile-" + std::to_string(getpid()));
  fs::remove_all(base);
  const logCaseS cases[] = {
      {"a FIFO",
       [](const fs::path& r) {
         makeFifo(r / "log.txt");
         return (r / "log.txt").string();
       },
       -1, "cannot open \"@\": Not a regular file; using standard error\n"},
      {"a full device", [](const fs::path&) { return std::string("/dev/full"); }, -1,
       "cannot open \"@\": Not a regular file; using standard error\n"},
      {"a missing folder", [](const fs::path& r) { return (r / "missing/log.txt").string(); }, -1,
       "cannot open \"@\": No such file or directory; using standard error\n"},
      {"a full disk", [](const fs::path& r) { return (r / "log.txt").string(); }, 0,
       "cannot write \"@\": File too large; using standard error\n"},
      {"a writable file", [](const fs::path& r) { return (r / "log.txt").string(); }, -1, ""},
  };
  int number = 0;
  for (const logCaseS& c : cases) {
    const fs::path root = base / std::to_string(++number);
    fs::create_directories(root);
    const std::string path = c.prepare(root);
    const childResultS result =
        runCore({"log", "entry one", "entry two"}, {{"QUILCORE_LOG_FILE", path}}, c.fileSizeLimit);
    ASSERT_TRUE(result.finished) << c.what;
    EXPECT_EQ(result.how(), "exit 0") << c.what << "\n" << result.err;
    const std::string entries = c.said.empty() ? contentsOf(path) : result.err;
    EXPECT_EQ(count(entries, ": entry one\n"), 1u) << c.what << "\n" << entries;
    EXPECT_EQ(count(entries, ": entry two\n"), 1u) << c.what << "\n" << entries;
    if (c.said.empty()) {
      EXPECT_EQ(result.err, "") << c.what;
      continue;
    }
    std::string said = "QuilCore log service: " + c.said;
    said.replace(said.find('@'), 1, path);
    EXPECT_EQ(count(result.err, said), 1u) << c.what << ": said once\n" << result.err;
    EXPECT_EQ(count(result.err, "QuilCore log service:"), 1u) << c.what << "\n" << result.err;
    EXPECT_LT(result.err.find(said), result.err.find(": entry one\n")) << c.what;
  }
  fs::remove_all(base);
}

// The core's start.env reader and registry pass over files that are no regular files, and its
// resolution ends in bounded time and memory with the message of the bound it met.
struct coreResolveCaseS {
  const char* what;
  std::function<void(const fs::path& root)> prepare;
  std::vector<std::pair<std::string, std::string>> settings;  // "@" stands for the case's folder
  std::string text;
  std::string out;  // the resolved text, without the line end
  std::string err;  // what standard error holds (empty: nothing)
};

TEST(CoreResolver, PassesOverNonRegularFilesAndBoundsItsExpansion) {
  using envFixture::levelName;
  const fs::path base = fs::temp_directory_path() / ("coreResolver-" + std::to_string(getpid()));
  fs::remove_all(base);
  auto levels = [](std::string file) {
    return [file](const fs::path& r) { envFixture::writeFile(r / "a/b/start.env", file); };
  };
  const std::string cutMessage =
      "installation variable " + levelName(9) + " is longer than 65536 characters when resolved and is cut\n";
  const std::string top40 = "$(" + levelName(40) + ")";
  const coreResolveCaseS cases[] = {
      {"a FIFO named start.env nearest the module",
       [](const fs::path& r) {
         envFixture::writeFile(r / "a/start.env", "[ENVIRONS]\nWHERE=a\n");
         makeFifo(r / "a/b/start.env");
       },
       {},
       "$WHERE",
       "a",
       ""},
      {"FIFOs as the registry files",
       [](const fs::path& r) {
         makeFifo(r / "user.reg");
         makeFifo(r / "machine.reg");
       },
       {{"QUIL_REGISTRY_USER", "@/user.reg"}, {"QUIL_REGISTRY_MACHINE", "@/machine.reg"}},
       "$REGVAR|$OSNAME",
       "$REGVAR|x86",
       ""},
      {"11 levels of four references",
       levels(envFixture::fourfoldLevels(11, "x")),
       {},
       "$(" + levelName(11) + ")",
       std::string(65536, 'x'),
       cutMessage},
      {"40 levels of four references",
       levels(envFixture::fourfoldLevels(40, "x")),
       {},
       top40,
       std::string(65536, 'x'),
       cutMessage},
      {"40 levels of an empty value",
       levels(envFixture::fourfoldLevels(40, "")),
       {},
       "[" + top40 + "]",
       "[]",
       ""},
      {"40 levels of two names each",
       levels(envFixture::twoWayLevels(40)),
       {},
       top40,
       "",
       " is not resolved: the resolution needs more than 1024 lookups or 16777216 characters of work\n"},
  };
  int number = 0;
  for (const coreResolveCaseS& c : cases) {
    const fs::path root = base / std::to_string(++number);
    fs::create_directories(root);
    c.prepare(root);
    std::vector<std::pair<std::string, std::optional<std::string>>> settings;
    for (auto [name, value] : c.settings)
      settings.emplace_back(name, value.replace(value.find('@'), 1, root.string()));
    expectResolution(runCore({"resolve", (root / "a/b/lib.so").string(), c.text}, settings), c.what, c.out,
                     c.err);
  }
  fs::remove_all(base);
}

}  // namespace
