// The samples' jobs (samples/jobs/invlink-*.psx over samples/models/inventor) run through the host
// program of the build's installation tree as the catalog runs them: no Inventor running at
// first, so the batched job starts the stand-in's program; a private user folder, TEMP and running
// object table, the installation's registry and a control file naming the stand-in's journal, its
// thread row and its process id file. Inventor stays running after the host has ended, as Inventor
// does: the test quits it and waits for the program to end, so that its journal is written. What
// the runs leave is read back through the tree store and compared with the files of data/samples
// (the output folder written "$OUT", the installation tree "$INST", TEMP "$TMP").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QuilCadWin/comInitializer.h"
#include "cadJobTestSupport.h"
#include "hostRun.h"
#include "hostRunTree.h"
#include "inventor/invcomtools.h"
#include "invlinkTestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace ids = invcomtools;

const fs::path source(QUIL_SOURCE_DIR);
const fs::path expectedFolder = source / invlinkData / "samples";

std::string slurpText(const fs::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const cadJobSettingsS sampleSettings{"inv-samples",           "/tmp/quil-invsmp-XXXXXX",
                                     "QUIL_INVENTOR_CONTROL", "inventor.control",
                                     "inviface.cfg",          "invJob",
                                     "inventor.pid"};

class invlinkSamplesTest : public cadJobTestC {
 protected:
  invlinkSamplesTest() : cadJobTestC(sampleSettings) {}
  void SetUp() override {
    cadJobTestC::SetUp();
    makeTemp(true);
    fs::copy_file(expectedFolder / "control.psx", dir_ / "inventor.control");
  }
  void TearDown() override {
    endInventor(true);
    cadJobTestC::TearDown();
  }

  // The host program converts the sample job (its folder the jobs' folder, so that the job's
  // relative input names the sample); the output folder is the run's out/.
  runS convert(const std::string& job, const std::string& arguments = "") {
    const std::string d = dir_.string();
    // Standard error into a file: Inventor, started by the host, inherits it and outlives the host.
    runS run =
        runHost("--module invlink2012 --host-script '" + (source / "samples/jobs/invlink-host.psx").string() +
                    "' --host-journal '" + d + "/host.journal' --convert '" +
                    (source / "samples/jobs" / job).string() + "' --output '" + d + "/out' --result '" + d +
                    "/result.psx' " + arguments,
                ">/dev/null 2>'" + d + "/stderr.txt'", "cd '" + (source / "samples/jobs").string() + "' &&");
    std::ifstream in(dir_ / "stderr.txt");
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    notePrograms();
    return run;
  }
  // The running Inventor quit and each program started waited for (its journal is then written).
  void endInventor(bool quiet = false) {
    (void)QuilCadWin::comThreadInit();
    if (const ids::dispPtrT app = ids::runningApplication(ids::progId, ids::IID_Application)) {
      try {
        (void)ids::callById(app.get(), ids::application::quit, DISPATCH_METHOD);
      } catch (const _com_error&) {
      }
    }
    waitForPrograms(quiet, false);
  }
  // The tree of the run's file with the output folder as "$OUT" and the installation as "$INST".
  metaObjectC readMasked(const fs::path& name) const {
    std::string text = canon(readTree(dir_ / name).getThis());
    text = replaced(text, (dir_ / "out").string(), "$OUT");
    return parseTree(masked(replaced(text, QUIL_INST_DIR, "$INST")));
  }
  // The file equals the expected file; with QUIL_RECORD_EXPECTED set, what was read is also
  // printed for a new expected file, which is then read over by hand.
  ::testing::AssertionResult sameAsExpected(const fs::path& name, const std::string& expected) const {
    return sameAsExpected(readMasked(name), expected);
  }
  ::testing::AssertionResult sameAsExpected(const metaObjectC& seen, const std::string& expected) const {
    if (std::getenv("QUIL_RECORD_EXPECTED"))
      std::cerr << "RECORD " << expected << " " << canon(seen.getThis()) << "\n";
    return sameTree(seen.getThis(), readTree(expectedFolder / expected).getThis());
  }
};

TEST_F(invlinkSamplesTest, TheBracketIsSavedWithItsFeaturesThreadHoleColourWorkFeaturesAndIdentification) {
  const runS run = convert("invlink-bracket.psx");
  ASSERT_EQ(run.status, 0) << shown(run);
  endInventor();
  EXPECT_EQ(filesBelow(dir_ / "out"), std::vector<std::string>{"bracket.ipt"});
  EXPECT_TRUE(sameAsExpected("out/bracket.ipt", "bracket.ipt"));
  EXPECT_TRUE(filesBelow(dir_ / "temp").empty()) << "the job's private folder is gone";
  // The host saw the counter and the environment registered, the options set up and each
  // document's events, in order; the counter is 1 after the job that started Inventor.
  EXPECT_TRUE(sameAsExpected(cutJournal(readMasked("host.journal").getThis()), "bracket-host.journal"));
  EXPECT_EQ(counter(), 1);
  // The stand-in's document-level calls: the part made, saved and closed, then opened once more
  // for the user and closed by the quit.
  EXPECT_TRUE(sameAsExpected("inventor.journal", "bracket-inventor.journal"));
}

// The clamp: each member file built once (the repeated bracket placed twice from one file, the
// negative member absent), the occurrences at the sample's matrices and grounded, the mates as
// constraints that move nothing; the assemblies equal their files, the host saw each document's
// events, and the stand-in's document-level calls leave no document open.
TEST_F(invlinkSamplesTest, TheClampBuildsEachMemberOnceWithItsConstraints) {
  const runS run = convert("invlink-clamp.psx");
  ASSERT_EQ(run.status, 0) << shown(run);
  endInventor();
  EXPECT_EQ(filesBelow(dir_ / "out"),
            (std::vector<std::string>{"bracket.ipt", "clamp.iam", "jaw.iam", "pad.ipt", "screw.ipt"}));
  EXPECT_TRUE(sameAsExpected("out/clamp.iam", "clamp.iam"));
  EXPECT_TRUE(sameAsExpected("out/jaw.iam", "jaw.iam"));
  EXPECT_TRUE(sameAsExpected(cutJournal(readMasked("host.journal").getThis()), "clamp-host.journal"));
  EXPECT_TRUE(sameAsExpected("inventor.journal", "clamp-inventor.journal"));
  EXPECT_EQ(counter(), 1);
}

// The batched clamp job run twice: each run starts a program of its own and leaves the restart
// counter at 1.
TEST_F(invlinkSamplesTest, TheBatchedClampRunTwiceStartsAProgramEachTime) {
  ASSERT_EQ(convert("invlink-clamp.psx").status, 0);
  EXPECT_EQ(counter(), 1);
  const std::string firstProgram = slurpText(dir_ / "inventor.pid");
  endInventor();
  const runS again = convert("invlink-clamp.psx");
  ASSERT_EQ(again.status, 0) << shown(again);
  EXPECT_EQ(counter(), 1);
  EXPECT_NE(slurpText(dir_ / "inventor.pid"), firstProgram) << "the second run started a program of its own";
  endInventor();
}

TEST_F(invlinkSamplesTest, TheProducedBracketChecksInWithItsRecordPreviewsAndParameters) {
  const runS built = convert("invlink-bracket.psx");
  ASSERT_EQ(built.status, 0) << shown(built);
  endInventor();
  fs::remove(dir_ / "host.journal");
  const runS run = convert("invlink-checkin.psx", "--input '" + (dir_ / "out/bracket.ipt").string() + "'");
  ASSERT_EQ(run.status, 0) << shown(run);
  endInventor();
  const metaObjectC result = readMasked("result.psx");
  EXPECT_TRUE(
      sameAsExpected(parseTree(canon(childNamed(result.getThis(), "OUTPUTDATA"))), "checkin-output.psx"));
  // The record went to the host's post-processing once, for the link's interface.
  const metaObjectC journal = readTree(dir_ / "host.journal");
  std::vector<std::string> calls;
  for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call; call = metaops::nextSibling(call))
    if (textsOf(childNamed(call, "MEMBER")) == std::vector<std::string>{"postProcessNativeCheckin"})
      calls.push_back(canon(childNamed(call, "ARGS")));
  EXPECT_EQ(calls, std::vector<std::string>{
                       canon(parseTree("ARGS( OBJECT(\"document\") \"inviface\" )").getThis())});
}

// The bracket job run a second time after the first: the saved part is found and reused (nothing
// saved, the file unchanged), and each batched run starts a program of its own, the restart counter
// at 1 after each.
TEST_F(invlinkSamplesTest, TheJobAgainReusesTheSavedPartWithAProgramOfItsOwn) {
  ASSERT_EQ(convert("invlink-bracket.psx").status, 0);
  endInventor();
  const std::string first = canon(readTree(dir_ / "out/bracket.ipt").getThis());
  EXPECT_EQ(counter(), 1);
  const std::string firstProgram = slurpText(dir_ / "inventor.pid");
  fs::remove(dir_ / "inventor.journal");
  const runS again = convert("invlink-bracket.psx");
  ASSERT_EQ(again.status, 0) << shown(again);
  EXPECT_EQ(counter(), 1);
  EXPECT_NE(slurpText(dir_ / "inventor.pid"), firstProgram) << "the second run started a program of its own";
  endInventor();
  EXPECT_EQ(canon(readTree(dir_ / "out/bracket.ipt").getThis()), first);
  const metaObjectC journal = readTree(dir_ / "inventor.journal");
  for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call; call = metaops::nextSibling(call))
    for (const char* member : {"Add", "SaveAs", "Save"})
      EXPECT_NE(textsOf(childNamed(call, "MEMBER")), std::vector<std::string>{member}) << canon(call);
}

// The bracket job not batched, with no Inventor running: the job fails with its text and no
// program is started.
TEST_F(invlinkSamplesTest, AnInteractiveJobWithoutInventorExits1AndStartsNoProgram) {
  const std::string job = slurpText(source / "samples/jobs/invlink-bracket.psx");
  const std::string batched = "ID(\"batchmode\") TYP(\"bool\") VAL(1)";
  ASSERT_NE(job.find(batched), std::string::npos);
  std::ofstream(dir_ / "interactive.psx")
      << replaced(replaced(job, batched, "ID(\"batchmode\") TYP(\"bool\") VAL(0)"), "../models/",
                  (source / "samples/models").string() + "/");
  const runS run = convert((dir_ / "interactive.psx").string());
  EXPECT_EQ(run.status, 1) << shown(run);
  EXPECT_TRUE(has(run, "zentrova: response text: Cad System sollte gestartet werden.")) << shown(run);
  EXPECT_FALSE(fs::exists(dir_ / "inventor.pid")) << "no program was started";
  EXPECT_TRUE(filesBelow(dir_ / "out").empty());
}

}  // namespace
