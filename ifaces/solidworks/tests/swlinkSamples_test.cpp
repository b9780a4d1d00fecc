// The samples' SolidWorks jobs (samples/jobs/swlink-*.psx over samples/models/solidworks) run
// through the host program of the build's installation tree as the demo runs them: SolidWorks (the
// stand-in program) not running at first and started by the job as a local server, a private
// user, temporary folder and running-object table, the sample host script. What the runs leave is
// read back through the tree store and compared with the files of data/samples (the output folder
// written "$OUT"); each run waits for its stand-in program to end.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "hostRunTree.h"
#include "swlinkTestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path source(QUIL_SOURCE_DIR);
const fs::path expectedFolder = source / swlinkData / "samples";

// The stand-in's journal kept to the calls that show what a job does with documents: the
// application's start settings and exit, the documents made, opened, saved and closed, and the
// components added to assemblies.
const char* const documentCalls =
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"SetVisible\") )"
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"SetUserControl\") )"
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"ExitApp\") )"
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"NewDocument\") )"
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"OpenDocument\") )"
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"CloseDocument\") )"
    " FILTER( CLASS(\"SwPart\") MEMBER(\"SaveAs4\") )"
    " FILTER( CLASS(\"SwAssembly\") MEMBER(\"SaveAs4\") )"
    " FILTER( CLASS(\"SwAssembly\") MEMBER(\"AddComponents4\") )";

// One run's folder below the test's binary folder: out/, temp/, user/ and running/ of the run, the
// stand-in's control file naming its journal (solidworks.journal) and process id file.
class swlinkSamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / "swlink-samples" / info->name();
    fs::remove_all(dir_);
    for (const char* sub : {"out", "temp", "user"}) fs::create_directories(dir_ / sub);
    // The running-object table's sockets need a short path.
    char running[] = "/tmp/quil-swsamples-XXXXXX";
    ASSERT_NE(mkdtemp(running), nullptr);
    running_ = running;
  }
  void TearDown() override {
    if (!running_.empty()) fs::remove_all(running_);
  }
  // The host program converts the sample job with the module; more arguments in arguments.
  runS convert(const std::string& module, const std::string& job, const std::string& arguments = "",
               const std::string& streams = "2>&1") {
    const std::string d = dir_.string();
    std::ofstream(dir_ / "control.psx", std::ios::trunc)
        << "JOURNAL( FILE(\"" << d << "/solidworks.journal\")" << documentCalls << " ) PIDFILE(\"" << d
        << "/solidworks.pid\")\n";
    fs::remove(dir_ / "solidworks.pid");
    const std::string environment = "cd '" + d + "' && env TAVORIN='" QUIL_INST_DIR "' TEMP='" + d +
                                    "/temp' TMP='" + d + "/temp' TMPDIR='" + d + "/temp' TAVORIN_USER='" + d +
                                    "/user' QUIL_RUNNING_OBJECTS='" + running_.string() +
                                    "' QUIL_REGISTRY_MACHINE='" QUIL_INST_DIR
                                    "/cad/HKEY_LOCAL_MACHINE.reg' QUIL_SOLIDWORKS_CONTROL='" +
                                    d + "/control.psx'";
    const runS run = runHost("--module " + module + " --host-script '" +
                                 (source / "samples/jobs/swlink-host.psx").string() + "' --host-journal '" +
                                 d + "/host.journal' --convert '" + (source / "samples/jobs" / job).string() +
                                 "' --output '" + d + "/out' --result '" + d + "/result.psx' " + arguments,
                             streams, environment);
    EXPECT_TRUE(standInEnded()) << job;
    return run;
  }
  // Whether the stand-in program the run started (if any) has ended, waited for within a bound.
  bool standInEnded() const {
    std::ifstream in(dir_ / "solidworks.pid");
    pid_t pid = 0;
    return !(in >> pid) || pid <= 0 || processGone(pid, std::chrono::seconds(30));
  }
  // The run's file read back: the output folder written "$OUT", the temporary folder "$TMP", the
  // run's folder "$RUN", the installation tree "$TAVORIN" and a preview's unique part "#".
  metaObjectC readNormalised(const fs::path& name) const {
    static const std::regex preview("(preview|tmp)[A-Za-z0-9]{6}");
    std::string text = canon(readTree(dir_ / name).getThis());
    text = replaced(replaced(text, (dir_ / "out").string(), "$OUT"), (dir_ / "temp").string(), "$TMP");
    text = replaced(replaced(text, dir_.string(), "$RUN"), QUIL_INST_DIR, "$TAVORIN");
    return parseTree(std::regex_replace(text, preview, "$1#"));
  }
  // The run's file equals the expected file (recorded there with QUIL_RECORD_EXPECTED set).
  ::testing::AssertionResult same(const fs::path& name, const std::string& expected) const {
    const metaObjectC seen = readNormalised(name);
    if (std::getenv("QUIL_RECORD_EXPECTED"))
      std::ofstream(expectedFolder / expected) << canon(seen.getThis());
    return sameTree(seen.getThis(), readTree(expectedFolder / expected).getThis());
  }
  // The same for a document the 2007 link saved: it holds the drilling's history cut under the
  // cut's own name, and is otherwise the expected (2012) document, whose cut is named after the
  // drilling.
  ::testing::AssertionResult same2007(const fs::path& name, const std::string& expected) const {
    const std::string text = canon(readNormalised(name).getThis());
    if (text.find("NAME(\"counterboreCut\")") == std::string::npos)
      return ::testing::AssertionFailure() << "no cut named after itself: " << text;
    return sameTree(parseTree(replaced(text, "NAME(\"counterboreCut\")", "NAME(\"counterbore\")")).getThis(),
                    readTree(expectedFolder / expected).getThis());
  }
  // The host journal of the run, each call cut to object and member (the exchange service's calls,
  // the document events, with their arguments), equals the expected file.
  ::testing::AssertionResult sameCut(const fs::path& name, const std::string& expected) const {
    const metaObjectC journal = cutJournal(readTree(dir_ / name).getThis(),
                                           [](const std::string& object) { return object == "xchg"; });
    if (std::getenv("QUIL_RECORD_EXPECTED"))
      std::ofstream(expectedFolder / expected) << canon(journal.getThis());
    return sameTree(journal.getThis(), readTree(expectedFolder / expected).getThis());
  }
  // The calls of the stand-in's journal to the member.
  size_t standInCalls(const std::string& member) const {
    const metaObjectC journal = readTree(dir_ / "solidworks.journal");
    size_t count = 0;
    for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call; call = metaops::nextSibling(call))
      if (textsOf(childNamed(call, "MEMBER")) == std::vector<std::string>{member}) ++count;
    return count;
  }
  fs::path dir_;
  fs::path running_;
};

// Each release's module and its form of the sample jobs: the same documents but for the name of the
// drilling's history cut.
struct releaseS {
  const char* module;
  const char* suffix;
  bool is2007;
};
const releaseS releases[] = {{"swlink2012", "", false}, {"swlink2007", "-2007", true}};

TEST_F(swlinkSamplesTest, TheBracketsAreSavedAsExpected) {
  for (const releaseS& release : releases) {
    for (const char* sample : {"bracket", "bracket-more"}) {
      SCOPED_TRACE(std::string(release.module) + " " + sample);
      fs::remove_all(dir_ / "out");
      fs::create_directories(dir_ / "out");
      const runS run = convert(release.module, std::string("swlink-") + sample + release.suffix + ".psx");
      ASSERT_EQ(run.status, 0) << shown(run);
      const std::string file = std::string(sample) + ".sldprt";
      EXPECT_EQ(filesIn(dir_ / "out"), std::vector<std::string>{file});
      EXPECT_TRUE(release.is2007 ? same2007(fs::path("out") / file, file)
                                 : same(fs::path("out") / file, file));
      EXPECT_TRUE(fs::is_empty(dir_ / "temp"));
    }
  }
  // The host saw the options set up and the document's events (the last run's, bracket-more).
  EXPECT_TRUE(sameCut("host.journal", "bracket-host.journal"));
}

TEST_F(swlinkSamplesTest, TheClampBuildsEachMemberOnce) {
  for (const releaseS& release : releases) {
    SCOPED_TRACE(release.module);
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    const runS run = convert(release.module, std::string("swlink-clamp") + release.suffix + ".psx");
    ASSERT_EQ(run.status, 0) << shown(run);
    // The repeated bracket has one file, the negative slot none.
    EXPECT_EQ(filesIn(dir_ / "out"), (std::vector<std::string>{"bracket.sldprt", "clamp.sldasm", "jaw.sldasm",
                                                               "pad.sldprt", "screw.sldprt"}));
    for (const char* name : {"clamp.sldasm", "jaw.sldasm"}) EXPECT_TRUE(same(fs::path("out") / name, name));
    EXPECT_TRUE(release.is2007 ? same2007("out/bracket.sldprt", "bracket.sldprt")
                               : same("out/bracket.sldprt", "bracket.sldprt"));
    // Every document made is saved once and closed; the host saw each document's events in order.
    EXPECT_TRUE(same("solidworks.journal", std::string("clamp-solidworks") + release.suffix + ".journal"));
    EXPECT_TRUE(sameCut("host.journal", std::string("clamp-host") + release.suffix + ".journal"));
  }
}

TEST_F(swlinkSamplesTest, TheProducedBracketIsCheckedIn) {
  for (const releaseS& release : releases) {
    SCOPED_TRACE(release.module);
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    ASSERT_EQ(convert(release.module, std::string("swlink-bracket") + release.suffix + ".psx").status, 0);
    fs::rename(dir_ / "out/bracket.sldprt", dir_ / "bracket.sldprt");
    const runS run = convert(release.module, std::string("swlink-checkin") + release.suffix + ".psx",
                             "--input '" + (dir_ / "bracket.sldprt").string() + "'");
    ASSERT_EQ(run.status, 0) << shown(run);
    // The record: previews in the temporary folder, the variables, "SolidWorks" as the CAD system.
    const metaObjectC result = readNormalised("result.psx");
    const metaTreePtrT record = childNamed(result.getThis(), "OUTPUTDATA");
    const std::string expected = std::string("checkin") + release.suffix + ".psx";
    if (std::getenv("QUIL_RECORD_EXPECTED")) std::ofstream(expectedFolder / expected) << canon(record);
    EXPECT_TRUE(sameTree(record, readTree(expectedFolder / expected).getThis()));
    // One post-processing of the check-in, for "swiface".
    const metaObjectC journal = readTree(dir_ / "host.journal");
    std::vector<std::string> postProcessed;
    for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call; call = metaops::nextSibling(call))
      if (textsOf(childNamed(call, "MEMBER")) == std::vector<std::string>{"postProcessNativeCheckin"})
        postProcessed.push_back(textsOf(childNamed(call, "ARGS")).back());
    EXPECT_EQ(postProcessed, std::vector<std::string>{"swiface"});
    for (const fs::directory_entry& file : fs::directory_iterator(dir_ / "temp")) fs::remove_all(file.path());
  }
}

TEST_F(swlinkSamplesTest, TheJobAgainFindsItsFileAndSavesNothing) {
  ASSERT_EQ(convert("swlink2012", "swlink-bracket.psx").status, 0);
  const std::string first = canon(readTree(dir_ / "out/bracket.sldprt").getThis());
  EXPECT_GT(standInCalls("SaveAs4"), 0u);
  const runS again = convert("swlink2012", "swlink-bracket.psx");
  ASSERT_EQ(again.status, 0) << shown(again);
  EXPECT_EQ(canon(readTree(dir_ / "out/bracket.sldprt").getThis()), first);
  EXPECT_EQ(standInCalls("SaveAs4"), 0u);
}

TEST_F(swlinkSamplesTest, ABrokenInputFileFailsWithItsResponse) {
  const runS run = convert("swlink2012", "swlink-bracket.psx",
                           "--input '" + (expectedFolder / "broken.ps3").string() + "'", "2>&1 >/dev/null");
  EXPECT_EQ(run.status, 1) << shown(run);
  EXPECT_TRUE(has(run, "zentrova: response text: Fehlerhaftes Dokument wurde übergeben")) << shown(run);
  EXPECT_TRUE(fs::is_empty(dir_ / "out"));
}

TEST_F(swlinkSamplesTest, TheBatchedClampTwiceStartsAStandInEachAndCountsOne) {
  std::vector<pid_t> pids;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const runS batched = convert("swlink2012", "swlink-clamp-batch.psx");
    ASSERT_EQ(batched.status, 0) << shown(batched);
    std::ifstream counter(dir_ / "user/swiface.cfg");
    const std::string text((std::istreambuf_iterator<char>(counter)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("RestartCounter=1"), std::string::npos) << text;
    std::ifstream pidFile(dir_ / "solidworks.pid");
    pid_t pid = 0;
    EXPECT_TRUE(pidFile >> pid) << "the run started a stand-in program";
    pids.push_back(pid);
  }
  EXPECT_NE(pids[0], pids[1]);
}

}  // namespace
