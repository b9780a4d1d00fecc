// The persistent execution counter on the host's configuration file object, with the file in a
// temporary %tavorin_user% folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "QuilCadComm/cadConfig.h"
#include "commTestSupport.h"

namespace {

// Tests a counter that lives in a section of a configuration file, by comparing the file's exact
// text before and after each operation. The fixture points %tavorin_user% at an emptied folder, a
// table of cases then runs single operations, and a last test lets two processes count in the same
// file. The counter works through a configuration object of the host, so a host has to be started
// before a counter is made.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class persistentCounterTest : public commHostTest {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(QUIL_TEST_BIN_DIR) / "tavorin_user";
    // Emptied for each test, because one test counts the files in the folder and others need the
    // counter's file to be absent at first.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ::setenv("tavorin_user", folder_.c_str(), 1);
  }
  std::filesystem::path file() const { return folder_ / "testcad.cfg"; }
  std::filesystem::path folder_;
};

TEST_F(persistentCounterTest, KeepsItsValueInTheFileAndLeavesTheFilesOtherLinesAlone) {
  startWith("plain.psx");
  using counterT = QuilCadComm::PersistentCounterC;
  // Each case writes the file (or none), makes a counter on it, applies run, and then compares
  // both the result of run and the file's full text.
  const struct {
    const char* name;
    // The file before the counter is made (none: missing).
    std::optional<std::string> before;
    std::function<int32_t(counterT&)> run;
    int32_t answer;
    const char* after;
  } cases[] = {
      {"a missing file is made with the initial value", std::nullopt,
       [](counterT& c) { return c.getExecutionCounter(); }, 0, "[Batchhost]\nRestartCounter=0\n"},
      {"an existing entry is kept", "[Batchhost]\nRestartCounter=17\n",
       [](counterT& c) { return c.currentExecutionCounter(); }, 17, "[Batchhost]\nRestartCounter=17\n"},
      {"other entries and comments are kept", "; counters\n[Other]\na = 1\n\n[Batchhost]\nx=y\n\n; end\n",
       [](counterT& c) { return c.getExecutionCounter(); }, 0,
       "; counters\n[Other]\na = 1\n\n[Batchhost]\nx=y\nRestartCounter=0\n\n; end\n"},
      {"a missing section is added", "[Other]\na=1\n", [](counterT& c) { return c.getExecutionCounter(); }, 0,
       "[Other]\na=1\n[Batchhost]\nRestartCounter=0\n"},
      {"41 counts up to 42", "[batchhost]\nrestartcounter = 41\n",
       [](counterT& c) {
         // The section and the key are found whatever their case. The section line stays as it
         // was, while the entry is written anew in the counter's own spelling and without the
         // blanks around the equals sign.
         c.incrementExecutionCounter();
         return c.getExecutionCounter();
       },
       42, "[batchhost]\nRestartCounter=42\n"},
      {"the largest value stays the largest", "[Batchhost]\nRestartCounter=2147483647\n",
       [](counterT& c) {
         // 2147483647 is the largest int32_t; counting stops there and does not wrap round to a
         // negative value.
         c.incrementExecutionCounter();
         return c.getExecutionCounter();
       },
       INT32_MAX, "[Batchhost]\nRestartCounter=2147483647\n"},
      {"a value that is no number reads 0 and counts on from there", "[Batchhost]\nRestartCounter=many\n",
       [](counterT& c) {
         // Packs two reads into one answer: 0 before and 1 after give 0 * 100 + 1 = 1. A first
         // read of 5 would give more than 500.
         const int32_t before = c.getExecutionCounter();
         c.incrementExecutionCounter();
         return before * 100 + c.getExecutionCounter();
       },
       1, "[Batchhost]\nRestartCounter=1\n"},
      {"the limit is reached at the limit", std::nullopt,
       [](counterT& c) {
         c.setExecutionCounter(999999);
         const bool below = c.executionLimitReached(1000000);
         c.assignExecutionCounter(1000000);
         // The tens show whether 999999 already counted as reached and the units whether 1000000
         // does. The expected 1 means that a counter equal to the limit has reached it and one
         // below has not.
         return (below ? 10 : 0) + (c.executionLimitReached(1000000) ? 1 : 0);
       },
       1, "[Batchhost]\nRestartCounter=1000000\n"},
      {"a limit of 0 is reached at once", std::nullopt,
       [](counterT& c) { return c.executionLimitReached(0) ? 1 : 0; }, 1, "[Batchhost]\nRestartCounter=0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the case before left, so that a case without a text really starts with no file.
    std::filesystem::remove(file());
    // Binary mode keeps the line ends as given. The temporary stream is closed at the end of this
    // statement, so the text is complete before the counter is made.
    if (c.before) std::ofstream(file(), std::ios::binary) << *c.before;
    counterT counter(mzComStringC("%tavorin_user%/testcad.cfg"), mzComStringC("Batchhost"),
                     mzComStringC("RestartCounter"), 0);
    // The variable in the path given to the constructor has been replaced by the folder.
    EXPECT_EQ(counter.file().toString().toLocal8Bit(), file().string());
    EXPECT_EQ(c.run(counter), c.answer);
    // The counter is still alive here, so the file must be up to date after each operation and not
    // only once the counter is destroyed.
    EXPECT_EQ(readText(file()), c.after);
  }
  // Saving leaves no temporary file behind; the lock file stays beside the counter's file.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    files += entry.is_regular_file() ? 1 : 0;
  // The two are testcad.cfg and its lock file.
  EXPECT_EQ(files, 2u);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "testcad.cfg.lock"));
}

TEST_F(persistentCounterTest, WithoutTheEnginesConfigurationObjectNothingIsWrittenAndReadsGiveZero) {
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));  // an engine without the host's classes
  QuilCadComm::PersistentCounterC counter(mzComStringC("%tavorin_user%/testcad.cfg"),
                                          mzComStringC("Batchhost"), mzComStringC("RestartCounter"), 5);
  counter.incrementExecutionCounter();
  // The initial value 5 is not used as a fallback: without the configuration object a read gives
  // 0, even after an increment.
  EXPECT_EQ(counter.getExecutionCounter(), 0);
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(persistentCounterTest, TwoProcessesCountingAtOnceLoseNoIncrement) {
  startWith("plain.psx");
  // Made first, so that both processes find the entry.
  QuilCadComm::PersistentCounterC counter(mzComStringC("%tavorin_user%/testcad.cfg"),
                                          mzComStringC("Batchhost"), mzComStringC("RestartCounter"), 0);
  // The counting program gets the installation folder, the host script, the file and the number
  // 200; its output is thrown away.
  const std::string one = std::string("'") + CADCOMM_COUNTER + "' '" QUIL_INST_DIR "' '" +
                          commDataPath("plain.psx") + "' '" + file().string() + "' 200 >/dev/null 2>&1";
  // The ampersands start both at once and the wait holds the shell until both have ended. A plain
  // wait returns 0 whatever the programs returned, so the total below is the real check.
  const std::string both = "(" + one + " & " + one + " & wait)";
  ASSERT_EQ(std::system(both.c_str()), 0);
  // Starting from 0, two processes with 200 increments each make 400. A lost update would leave
  // less. This counter was made before they ran, so the read must come from the file anew.
  EXPECT_EQ(counter.getExecutionCounter(), 400);
}

}  // namespace
