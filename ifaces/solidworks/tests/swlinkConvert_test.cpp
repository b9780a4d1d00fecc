// The SolidWorks plug-in's conversion jobs in the simulated host, in process: a plug-in of the
// test's own (its build commands settable), the host script put together from pieces of
// convert-hosts.psx, the jobs of convert.psx, a private user folder, TEMP and running object
// table, the engine's waits scaled to a thousandth, and the stand-in started as a local server from
// the installation's registry (its control file written before every job, so that each program
// started keeps a journal of its own). What a job leaves (its status, response and output data,
// the restart counter, the host's and the stand-in's journals, the files under TEMP) is compared
// with the case, the run's folder written as "RUN", its inputs as "$DIR", its TEMP as "$TMP".
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilCadWin/comInitializer.h"
#include "QuilCadWin/comWindows.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/tests/metaRecorderTestSupport.h"
#include "cadJobTestSupport.h"
#include "solidworks/swDocuments.h"
#include "swLogCapture.h"
#include "swlink.h"
#include "swlinkTestSupport.h"
#include "win32/objbase.h"

namespace {

namespace fs = std::filesystem;

const metaFixtureC& cases() {
  static const metaFixtureC f(swlinkData, "convert.psx");
  return f;
}
const metaFixtureC& hostPieces() {
  static const metaFixtureC f(swlinkData, "convert-hosts.psx");
  return f;
}

const fs::path checkinData = fs::path(QUIL_SOURCE_DIR) / "ifaces/solidworks/libs/geomcore/tests/data/checkin";

// What the recording part builder saw: each part's PoolPath and name, in build order.
std::vector<std::string> builtParts;

// The part row of an internal build: records the part, copies the check-in's bracket to
// PoolPath/NAME.sldprt and reports that file as the part builder reports its document.
class partBuilderC : public metaComC {
 public:
  partBuilderC() : metaComC(mzComStringC("PART")) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void*) override {
    const metaTreePtrT node = content ? metaops::parentOf(content) : nullptr;
    const mzComStringC name = m3dPartC(node, false).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
    const mzComStringC pool =
        mDocumentC(node, false).getCreationOptions().getSetting(mzComStringC("PoolPath"), 0).getVal();
    builtParts.push_back(pool.toStdString() + " " + name.toStdString());
    const fs::path file = fs::path(pool.toStdString()) / (name.toStdString() + ".sldprt");
    std::error_code failed;
    fs::copy_file(checkinData / "bracket.sldprt", file, fs::copy_options::overwrite_existing, failed);
    (void)swReader3dC::buildDataOf(reader)->context->producedPaths.add(mzComStringC(file.c_str()));
  }
};

metaComC* makePartBuilder() { return new partBuilderC(); }

const swBuild3dCommandTableT& recordingCommands() {
  static const swBuild3dCommandTableT table = withRows(swBuild3dCommands(), {{1, makePartBuilder}});
  return table;
}

// The stand-in's calls that show what a job does with the application and its documents.
const char* const journalFilter =
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"GetVisible\") )"
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"SetVisible\") )"
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"SetUserControl\") )"
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"ExitApp\") )"
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"OpenDocument\") )"
    " FILTER( CLASS(\"SwApplication\") MEMBER(\"CloseDocument\") )";

// The case's part compared with what the test saw; with QUIL_RECORD_EXPECTED set, what it saw is
// also printed ("RECORD case part text") for a new fixture, which is then read over by hand.
::testing::AssertionResult sameAsCase(metaTreePtrT seen, const char* name, const char* part) {
  if (std::getenv("QUIL_RECORD_EXPECTED"))
    std::cerr << "RECORD " << name << " " << part << " " << canon(seen) << "\n";
  return sameTree(seen, childNamed(cases().caseNode(name), part));
}

enum class tempE {
  folder,    // a folder of the run
  notFolder  // a file: no private folder can be made under it
};

const cadJobSettingsS jobSettings{"swlink-convert",
                                  "/tmp/quil-swlink-XXXXXX",
                                  "QUIL_SOLIDWORKS_CONTROL",
                                  "solidworks.control",
                                  "swiface.cfg",
                                  "swJob",
                                  "solidworks.pid"};

class swlinkConvertTest : public cadJobTestC {
 protected:
  swlinkConvertTest() : cadJobTestC(jobSettings) {}
  void SetUp() override {
    cadJobTestC::SetUp();
    for (const char* file : {"bracket.sldprt", "nested.sldasm", "sub.sldasm"})
      fs::copy_file(checkinData / file, dir_ / "in" / file);
    builtParts.clear();
  }
  void TearDown() override {
    quilwin32SetOleRunResult(S_OK);
    endPrograms(true);
    cadJobTestC::TearDown();
  }

  // The host of the pieces, in order, and a new plug-in in it.
  void startHost(const std::vector<const char*>& pieces, tempE temp = tempE::folder) {
    makeTemp(temp == tempE::folder);
    std::string script;
    for (const char* piece : pieces)
      for (metaTreePtrT element = metaops::firstChild(hostPieces().caseNode(piece)); element;
           element = metaops::nextSibling(element))
        script += canon(element) + "\n";
    std::ofstream(dir_ / "host.psx") << script;
    ASSERT_TRUE(host_.startSimulation((dir_ / "host.psx").string()));
    plugin_ = new PSWPlugin();
    held_ = mzComPtrC(plugin_->getIUnknown());
  }
  // The control file of the next program: its journal, its process id and its exit.
  void control(int job) {
    std::ofstream(dir_ / "solidworks.control", std::ios::trunc)
        << "JOURNAL( FILE(\"solidworks-" << job << ".journal\")" << journalFilter << " )\n"
        << "PIDFILE(\"solidworks.pid\")\n"
        << exit_ << "\n";
  }
  // The job of the case of convert.psx (the run's folder put in for "@RUN@"), converted.
  unsigned convert(const char* name, metaObjectC& job, int number = 1) {
    control(number);
    // The case's own control elements (failure rules) after the run's.
    if (const metaTreePtrT more = childNamed(cases().caseNode(name), "CONTROL")) {
      std::ofstream out(dir_ / "solidworks.control", std::ios::app);
      for (metaTreePtrT element = metaops::firstChild(more); element; element = metaops::nextSibling(element))
        out << canon(element) << "\n";
    }
    job = parseTree(replaced(canon(childNamed(cases().caseNode(name), "JOB")), "@RUN@", dir_.string()));
    const unsigned status = plugin_->convertMetaTree(job.getThis(), mzComPtrT<mzITranslatorProgress>());
    notePrograms();
    return status;
  }
  // The plug-in let go and each program started waited for (killed when it does not end).
  void endPrograms(bool quiet = false) {
    held_ = mzComPtrC();
    plugin_ = nullptr;
    waitForPrograms(quiet, exit_.find("NEVER") != std::string::npos);
  }

  std::string exit_ = "EXIT( AFTER(0) )";
  PSWPlugin* plugin_ = nullptr;
  mzComPtrC held_;
};

// The restart table: the jobs of a case, one after another on one plug-in, the program killed
// before a job where the case says so. Each job's record (status, counter after it, the values the
// counter was given, the "SW restart" and "wait close" messages, the engine's waits and which
// program served it) is compared with the case's RUN.
struct restartCaseS {
  const char* name;  // the case of convert.psx
  const char* exit;  // the stand-in's EXIT
  const char* job;   // the job of convert.psx, run `jobs` times
  int jobs;
  int killBefore;  // the job (from 1) before which the serving program is killed; 0 none
};

void PrintTo(const restartCaseS& c, std::ostream* out) { *out << c.name; }

class swlinkRestartTest : public swlinkConvertTest, public ::testing::WithParamInterface<restartCaseS> {};

TEST_P(swlinkRestartTest, EachJobStartsRestartsOrKeepsSolidWorksAsTheCaseSays) {
  const restartCaseS& c = GetParam();
  exit_ = std::string("EXIT( ") + c.exit + " )";
  startHost({"BASE", "XCHG"});
  swlinktest::logCaptureC log(c.name, false, true);
  std::string run = "RUN(";
  size_t restarts = 0, waits = 0, writes = counterWrites().size();
  for (int k = 1; k <= c.jobs; ++k) {
    if (k == c.killBefore) {
      ASSERT_FALSE(programs_.empty());
      ::kill(programs_.back(), SIGKILL);
      ASSERT_TRUE(processGone(programs_.back()));
    }
    const size_t events = host_.control()->processEventsCalls();
    metaObjectC job;
    const unsigned status = convert(c.job, job, k);
    long pid = 0;
    std::ifstream(dir_ / "solidworks.pid") >> pid;
    const auto program = std::find(programs_.begin(), programs_.end(), static_cast<pid_t>(pid));
    const size_t nowRestarts = log.linesWith({"swlink.cpp", ": SW restart"});
    const size_t nowWaits = log.linesWith({"swlink.cpp", ": wait close"});
    const std::vector<std::string> written = counterWrites();
    std::string values;
    for (size_t w = writes; w < written.size(); ++w) values += " \"" + written[w] + "\"";
    run += " JOB( STATUS(" + std::to_string(status) + ") COUNTER(" + std::to_string(counter()) +
           ") WRITTEN(" + values + " ) SWRESTART(" + std::to_string(nowRestarts - restarts) + ") WAITCLOSE(" +
           std::to_string(nowWaits - waits) + ") EVENTS(" +
           std::to_string(host_.control()->processEventsCalls() - events) + ") PROGRAM(" +
           std::to_string(program - programs_.begin() + 1) + ") )";
    EXPECT_EQ(childNamed(job.getThis(), "RESTEXT"), nullptr) << canon(job.getThis());
    restarts = nowRestarts;
    waits = nowWaits;
    writes = written.size();
  }
  const metaObjectC seen = parseTree(run + " )");
  EXPECT_TRUE(sameAsCase(seen.getThis(), c.name, "RUN"));
}

// clang-format off
const restartCaseS restartCases[] = {
    // No SolidWorks held: started, the counter 0 and then 1.
    {"FIRST_JOB", "AFTER(0)", "JOB_BATCH_OFF", 1, 0},
    // Limit 3: jobs 1 to 3 on the first program, the fourth restarts it.
    {"LIMIT_3", "AFTER(0)", "JOB_LIMIT_3", 5, 0},
    // No limit (0): a restart before every job that finds SolidWorks.
    {"NO_LIMIT", "AFTER(0)", "JOB_NO_LIMIT", 3, 0},
    // Batch mode 0 never restarts, whatever the limit (1) says.
    {"BATCH_OFF", "AFTER(0)", "JOB_BATCH_OFF", 3, 0},
    // The program killed between two jobs: the probe fails, a new one starts without a wait.
    {"KILLED", "AFTER(0)", "JOB_LIMIT_3", 2, 2},
    // A SolidWorks that does not go: 60 "wait close", 59 waits, the old one serves on.
    {"NEVER_EXITS", "NEVER", "JOB_NO_LIMIT", 2, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(, swlinkRestartTest, ::testing::ValuesIn(restartCases),
                         [](const ::testing::TestParamInfo<restartCaseS>& info) {
                           return std::string(info.param.name);
                         });

// One job on a new plug-in: its status, its RESULT (RESTEXT and OUTPUTDATA), the host's calls of
// the exchange service, the add-in and the option service (HOST), the stand-in's journal
// (SOLIDWORKS), what the part builder of an internal build saw (BUILT) and the files left under
// TEMP (TEMPFILES), each compared with the case.
struct jobCaseS {
  const char* name;                 // the case of convert.psx
  std::vector<const char*> pieces;  // of convert-hosts.psx, in order
  tempE temp;
  unsigned status;
};

void PrintTo(const jobCaseS& c, std::ostream* out) { *out << c.name; }

class swlinkJobTest : public swlinkConvertTest, public ::testing::WithParamInterface<jobCaseS> {};

TEST_P(swlinkJobTest, TheJobAnswersAndLeavesWhatTheCaseSays) {
  const jobCaseS& c = GetParam();
  startHost(c.pieces, c.temp);
  plugin_->setBuildCommands(&recordingCommands());
  metaObjectC job;
  ASSERT_EQ(convert(c.name, job), c.status) << canon(job.getThis());
  EXPECT_TRUE(sameAsCase(jobResult(job).getThis(), c.name, "RESULT"));
  EXPECT_TRUE(sameAsCase(jobHostCalls().getThis(), c.name, "HOST"));
  std::string built = "BUILT(";
  for (const std::string& part : builtParts) built += " \"" + masked(part) + "\"";
  EXPECT_TRUE(sameAsCase(parseTree(built + " )").getThis(), c.name, "BUILT"));
  EXPECT_TRUE(sameAsCase(filesElement("TEMPFILES", dir_ / "temp").getThis(), c.name, "TEMPFILES"));
  endPrograms();
  EXPECT_TRUE(
      sameAsCase(journalElement("SOLIDWORKS", "solidworks-1.journal").getThis(), c.name, "SOLIDWORKS"));
}

// clang-format off
const jobCaseS jobCases[] = {
    // The check-in of a part and of an assembly: OUTPUTDATA the record, one post-processing, the
    // document closed by its path.
    {"CHECKIN_PART", {"BASE", "XCHG"}, tempE::folder, 0},
    {"CHECKIN_ASSEMBLY", {"BASE", "XCHG"}, tempE::folder, 0},
    // A file SolidWorks cannot open is named in the response.
    {"CHECKIN_UNOPENABLE", {"BASE", "XCHG"}, tempE::folder, 1},
    // A native name of another year is no check-in of this build.
    {"CHECKIN_OTHER_YEAR", {"BASE", "XCHG"}, tempE::folder, 1},
    // The add-in answering 1 and 0, and failing: called with meta.psx in a private folder under
    // TEMP, which is gone afterwards; no build here. Without a folder for the file, no call.
    {"ADDIN_SUCCEEDS", {"BASE", "XCHG", "ADDIN_SUCCEEDS"}, tempE::folder, 0},
    {"ADDIN_REFUSES", {"BASE", "XCHG", "ADDIN_REFUSES"}, tempE::folder, 1},
    {"ADDIN_FAILS", {"BASE", "XCHG", "ADDIN_FAILS"}, tempE::folder, 1},
    {"ADDIN_NO_TEMP", {"BASE", "XCHG", "ADDIN_SUCCEEDS"}, tempE::notFolder, 1},
    // An internal build into OUTPUTLOCATION: the last file opened afterwards outside batch mode
    // only.
    {"BUILD_SHOWN", {"BASE", "XCHG"}, tempE::folder, 0},
    {"BUILD_BATCH", {"BASE", "XCHG"}, tempE::folder, 0},
    // INPUTDATA that holds no 3D document; the host stopping the build before it begins.
    {"BUILD_NO_DOCUMENT", {"BASE", "XCHG"}, tempE::folder, 1},
    // The driver's early error (a FILE element is no document the host can set up) as the
    // response, not across the plug-in interface.
    {"BUILD_NOT_SET_UP", {"BASE", "XCHG"}, tempE::folder, 1},
    {"BUILD_STOPPED_BEFORE", {"BASE", "XCHG_REFUSES"}, tempE::folder, 1},
    // A start setting SolidWorks refuses: the COM error's message as the response, not across the
    // plug-in interface.
    {"START_SETTING_FAILS", {"BASE", "XCHG"}, tempE::folder, 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(, swlinkJobTest, ::testing::ValuesIn(jobCases),
                         [](const ::testing::TestParamInfo<jobCaseS>& info) {
                           return std::string(info.param.name);
                         });

// A document the user had open before the check-in stays open, and is not closed by the job.
TEST_F(swlinkConvertTest, ADocumentOpenBeforeTheCheckInStaysOpen) {
  startHost({"BASE", "XCHG"});
  control(1);
  (void)QuilCadWin::comThreadInit();
  ASSERT_EQ(plugin_->LaunchSw(), 1);
  notePrograms();
  const std::string path = (dir_ / "in/bracket.sldprt").string();
  {
    swcom::swPtrC<ISwApplication> app(static_cast<ISwApplication*>(
        QuilCadWin::runningObjectOf(u"SldWorks.Application", ISwApplication::iid)));
    ASSERT_TRUE(app);
    swcom::swPtrC<ISwModelDoc> open;
    Cquilswxaddin::openDocument(open, app, mzComStringC(path.c_str()));
    ASSERT_TRUE(open);
    metaObjectC job;
    EXPECT_EQ(convert("CHECKIN_PART", job), 0u) << canon(job.getThis());
    EXPECT_NE(childNamed(job.getThis(), "OUTPUTDATA"), nullptr);
    EXPECT_EQ(isDocumentOpen(app.get(), mzComStringC(path.c_str())), 1);
  }
  endPrograms();
  EXPECT_TRUE(sameAsCase(journalElement("SOLIDWORKS", "solidworks-1.journal").getThis(),
                         "CHECKIN_OPEN_BEFORE", "SOLIDWORKS"));
}

// A start that fails after the object was made (its OleRun): the response of a SolidWorks that
// could not be started, the counter 0 and not raised.
TEST_F(swlinkConvertTest, AFailedStartAnswersItsText) {
  startHost({"BASE", "XCHG"});
  quilwin32SetOleRunResult(E_FAIL);
  metaObjectC job;
  EXPECT_EQ(convert("JOB_BATCH_OFF", job), 1u);
  EXPECT_EQ(mDllIfaceExecuteIOC(job.getThis(), false).getResponseText().toStdString(),
            "Cad System sollte gestartet werden.");
  EXPECT_EQ(counter(), 0);
  quilwin32SetOleRunResult(S_OK);
  // The next job starts it.
  EXPECT_EQ(convert("JOB_BATCH_OFF", job, 2), 1u);
  EXPECT_EQ(childNamed(job.getThis(), "RESTEXT"), nullptr) << canon(job.getThis());
  EXPECT_EQ(counter(), 1);
}

// An environment that cannot be loaded fails the job with its text before SolidWorks is started or
// the job counted; the next job loads it and goes on.
TEST_F(swlinkConvertTest, AJobAfterABrokenEnvironmentLoadsItAgain) {
  startHost({"FRAMEWORK_REFUSES_ONCE", "BASE", "XCHG"});
  metaObjectC job;
  EXPECT_EQ(convert("CHECKIN_OTHER_YEAR", job), 1u);
  EXPECT_EQ(mDllIfaceExecuteIOC(job.getThis(), false).getResponseText().toStdString(),
            "Cad-Umgebung defekt!");
  EXPECT_TRUE(programs_.empty()) << "no SolidWorks was started";
  EXPECT_EQ(counter(), 0);
  EXPECT_EQ(convert("CHECKIN_OTHER_YEAR", job, 2), 1u);
  EXPECT_EQ(childNamed(job.getThis(), "RESTEXT"), nullptr) << canon(job.getThis());
  EXPECT_EQ(counter(), 1);
}

// An exit request SolidWorks refuses ends the restarting job with the COM error's message, not
// across the plug-in interface; the job is not counted and the program stays.
TEST_F(swlinkConvertTest, ARefusedExitRequestAnswersTheComErrorsMessage) {
  startHost({"BASE", "XCHG"});
  metaObjectC job;
  EXPECT_EQ(convert("EXIT_REFUSED", job), 1u);
  EXPECT_EQ(childNamed(job.getThis(), "RESTEXT"), nullptr) << canon(job.getThis());
  EXPECT_EQ(convert("EXIT_REFUSED", job), 1u);
  EXPECT_EQ(mDllIfaceExecuteIOC(job.getThis(), false).getResponseText().toStdString(), "Unspecified error");
  EXPECT_EQ(counter(), 1);
  EXPECT_EQ(programs_.size(), 1u);
}

// The conversion's operations are traced with their signatures.
TEST_F(swlinkConvertTest, TheOperationsAreTracedWithTheirSignatures) {
  startHost({"BASE", "XCHG", "ADDIN_SUCCEEDS"});
  swlinktest::logCaptureC log("swlinkTrace", true, false);
  metaObjectC job;
  EXPECT_EQ(convert("ADDIN_SUCCEEDS", job), 0u);
  for (const char* signature :
       {"convertMetaTree(opts,callback)", "LaunchSw()", "VerifyOnlinePluginRunning()"})
    EXPECT_EQ(log.linesWith({"[trace] 0 ", "/swlink.cpp:", signature}), 1u) << signature;
}

// The plug-in of the installation tree run through the host program as a user runs it, with the
// built-in table's part builder calling SolidWorks in its own process: an internal build job exits
// 0 with the part saved under OUTPUTLOCATION (the document read back) and closed by its path, and,
// outside batch mode, the part it produced opened again (the stand-in's journal); a job whose input
// is a file the host cannot set up as a model exits 1 with its response on standard error. Each
// run's program ends with the host.
class swlinkConvertRunTest : public swlinkConvertTest {
 protected:
  runS convertWithHost(const char* name, const std::string& module = "swlink2012") {
    fs::create_directories(dir_ / "temp");
    std::string script;
    for (const char* piece : {"BASE", "XCHG"})
      for (metaTreePtrT element = metaops::firstChild(hostPieces().caseNode(piece)); element;
           element = metaops::nextSibling(element))
        script += canon(element) + "\n";
    std::ofstream(dir_ / "host.psx") << script;
    control(1);
    std::ofstream(dir_ / "job.psx") << replaced(canon(childNamed(cases().caseNode(name), "JOB")), "@RUN@",
                                                dir_.string())
                                    << "\n";
    const std::string d = dir_.string();
    const runS run =
        runHost("--module " + module + " --host-script '" + d + "/host.psx' --convert '" + d + "/job.psx'",
                "2>&1 >/dev/null");
    notePrograms();
    return run;
  }
};

TEST_F(swlinkConvertRunTest, AnInternalBuildExits0AndABrokenInputExits1WithItsResponse) {
  // Each build and the case whose SAVED part it writes.
  for (const auto& [name, saved] :
       {std::pair{"BUILD_BATCH", "BUILD_BATCH"}, std::pair{"BUILD_SHOWN", "BUILD_BATCH"},
        std::pair{"BUILD_PROPERTIES", "BUILD_PROPERTIES"}}) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    const runS built = convertWithHost(name);
    EXPECT_EQ(built.status, 0) << shown(built);
    endPrograms();
    ASSERT_TRUE(fs::is_regular_file(dir_ / "out/washer.sldprt")) << shown(built);
    EXPECT_TRUE(sameAsCase(
        parseTree("SAVED( " + canon(maskedTree(readTree(dir_ / "out/washer.sldprt").getThis()).getThis()) +
                  " )")
            .getThis(),
        saved, "SAVED"));
    EXPECT_TRUE(
        sameAsCase(journalElement("RUNJOURNAL", "solidworks-1.journal").getThis(), name, "RUNJOURNAL"));
  }
  const runS broken = convertWithHost("BUILD_NOT_SET_UP");
  EXPECT_EQ(broken.status, 1) << shown(broken);
  EXPECT_NE(std::find(broken.lines.begin(), broken.lines.end(),
                      "zentrova: response text: setupMetaCreationOptions failed"),
            broken.lines.end())
      << shown(broken);
}

// ---- the 2007 build (its flag and year set for the test) ----

class swlinkConvert2007Test : public swlinkConvertTest {
 protected:
  void SetUp() override {
    swlinkConvertTest::SetUp();
    swlink::setReleaseYear(2007);
    swlink::set2007Build(true);
  }
  void TearDown() override {
    swlinkConvertTest::TearDown();
    swlink::set2007Build(false);
    swlink::setReleaseYear(2012);
  }
  // The restart counter as a job finds it.
  void presetCounter(int value) const {
    std::ofstream(dir_ / "user/swiface.cfg") << "[Batchhost]\nRestartCounter=" << value << "\n";
  }
  // The calls of the member in a program's journal.
  size_t callsIn(int job, const char* member) const {
    const std::string text =
        canon(readTree(dir_ / ("solidworks-" + std::to_string(job) + ".journal")).getThis());
    size_t found = 0;
    const std::string wanted = std::string("MEMBER(\"") + member + "\")";
    for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) ++found;
    return found;
  }
};

// The 2007 restart table: the jobs of a case one after another on one plug-in, the counter preset,
// the program killed before a job where the case says so. Each job's record (status, response,
// counter after it, the engine's waits and which program served it) is compared with the case's
// RUN; no job logs "SW restart" or "wait close".
struct restart2007CaseS {
  const char* name;  // the case of convert.psx
  std::vector<const char*> pieces;
  int counter;                    // preset before the first job
  std::vector<const char*> jobs;  // of convert.psx, in order
  int killBefore;                 // the job (from 1) before which the serving program is killed; 0 none
  const char* exit = "AFTER(0)";  // the stand-in's EXIT
};

void PrintTo(const restart2007CaseS& c, std::ostream* out) { *out << c.name; }

class swlinkRestart2007Test : public swlinkConvert2007Test,
                              public ::testing::WithParamInterface<restart2007CaseS> {};

TEST_P(swlinkRestart2007Test, EachJobStartsRestartsOrKeepsSolidWorksAsTheCaseSays) {
  const restart2007CaseS& c = GetParam();
  exit_ = std::string("EXIT( ") + c.exit + " )";
  presetCounter(c.counter);
  startHost(c.pieces);
  swlinktest::logCaptureC log(c.name, false, true);
  std::string run = "RUN(";
  for (size_t k = 1; k <= c.jobs.size(); ++k) {
    if (static_cast<int>(k) == c.killBefore) {
      ASSERT_FALSE(programs_.empty());
      ::kill(programs_.back(), SIGKILL);
      ASSERT_TRUE(processGone(programs_.back()));
    }
    const size_t events = host_.control()->processEventsCalls();
    metaObjectC job;
    const unsigned status = convert(c.jobs[k - 1], job, static_cast<int>(k));
    long pid = 0;
    std::ifstream(dir_ / "solidworks.pid") >> pid;
    const auto program = std::find(programs_.begin(), programs_.end(), static_cast<pid_t>(pid));
    const std::string response = mDllIfaceExecuteIOC(job.getThis(), false).getResponseText().toStdString();
    run += " JOB( STATUS(" + std::to_string(status) + ") RESPONSE(\"" + masked(response) + "\") COUNTER(" +
           std::to_string(counter()) + ") EVENTS(" +
           std::to_string(host_.control()->processEventsCalls() - events) + ") PROGRAM(" +
           std::to_string(program - programs_.begin() + 1) + ") )";
  }
  EXPECT_EQ(log.linesWith({"swlink.cpp", ": SW restart"}), 0u);
  EXPECT_EQ(log.linesWith({"swlink.cpp", ": wait close"}), 0u);
  EXPECT_TRUE(sameAsCase(parseTree(run + " )").getThis(), c.name, "RUN"));
}

// clang-format off
const restart2007CaseS restart2007Cases[] = {
    // A 3D job at 10000 without a configured limit: started, then restarted even in batch mode 0
    // (no "Batch"/"Mode"), the counter 0; a 3D job does not count.
    {"Y2007_3D_AT_LIMIT", {"BASE", "XCHG"}, 10000, {"JOB2007_3D", "JOB2007_3D", "JOB2007_3D"}, 0},
    // A check-in of INMODE 1 never restarts, whatever the counter; each success counts.
    {"Y2007_INMODE_1", {"BASE", "XCHG"}, 10000, {"JOB2007_CHECKIN_INMODE1", "JOB2007_CHECKIN_INMODE1"}, 0},
    // Limit 2: two check-ins counted, the third restarts first and counts again.
    {"Y2007_LIMIT_2", {"BASE", "XCHG", "GLOBAL_LIMIT_2"}, 0,
     {"JOB2007_CHECKIN", "JOB2007_CHECKIN", "JOB2007_CHECKIN"}, 0},
    // A failed check-in leaves the counter.
    {"Y2007_FAILED_CHECKIN", {"BASE", "XCHG"}, 0, {"JOB2007_CHECKIN", "JOB2007_UNOPENABLE"}, 0},
    // The program killed between jobs: the probe fails, the counter 0, a new one started first.
    {"Y2007_KILLED", {"BASE", "XCHG"}, 0, {"JOB2007_CHECKIN", "JOB2007_CHECKIN", "JOB2007_CHECKIN"}, 2},
    // A SolidWorks that does not go: 60 looks with 59 waits, the counter 0, then the start, which
    // the program still running answers.
    {"Y2007_NEVER_EXITS", {"BASE", "XCHG"}, 10000, {"JOB2007_3D", "JOB2007_3D"}, 0, "NEVER"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(, swlinkRestart2007Test, ::testing::ValuesIn(restart2007Cases),
                         [](const ::testing::TestParamInfo<restart2007CaseS>& info) {
                           return std::string(info.param.name);
                         });

// A restart whose start fails: the check-in finds no SolidWorks and answers so; the counter stays 0.
TEST_F(swlinkConvert2007Test, ACheckInAfterARestartWhoseStartFailedAnswersThatSolidWorksShouldRun) {
  presetCounter(10000);
  startHost({"BASE", "XCHG"});
  metaObjectC job;
  ASSERT_EQ(convert("JOB2007_CHECKIN", job), 0u) << canon(job.getThis());
  EXPECT_EQ(counter(), 10001);
  quilwin32SetOleRunResult(E_FAIL);
  EXPECT_EQ(convert("JOB2007_CHECKIN", job, 2), 1u);
  EXPECT_EQ(mDllIfaceExecuteIOC(job.getThis(), false).getResponseText().toStdString(),
            "Cad System sollte gestartet werden.");
  EXPECT_EQ(childNamed(job.getThis(), "OUTPUTDATA"), nullptr);
  EXPECT_EQ(counter(), 0);
  EXPECT_EQ(callsIn(1, "ExitApp"), 1u);
}

// The batch mode is the global option "Batch"/"Mode": absent, a successful internal build opens its
// last document; 1, it does not. The environment names the 2007 build's version.
class swlinkBatchMode2007Test : public swlinkConvert2007Test,
                                public ::testing::WithParamInterface<std::pair<const char*, size_t>> {};

TEST_P(swlinkBatchMode2007Test, TheGlobalBatchModeDecidesWhetherTheBuiltDocumentIsShown) {
  const auto& [modePiece, opened] = GetParam();
  std::vector<const char*> pieces{"BASE", "XCHG"};
  if (*modePiece) pieces.push_back(modePiece);
  startHost(pieces);
  plugin_->setBuildCommands(&recordingCommands());
  metaObjectC job;
  EXPECT_EQ(convert("JOB2007_BUILD", job), 0u) << canon(job.getThis());
  EXPECT_EQ(builtParts, std::vector<std::string>{(dir_ / "out").string() + " washer"});
  EXPECT_NE(canon(host_.simulation()->journalTree()).find("9.0.3 Build 101256"), std::string::npos)
      << "the environment's version";
  endPrograms();
  EXPECT_EQ(callsIn(1, "OpenDocument"), opened);
}

INSTANTIATE_TEST_SUITE_P(, swlinkBatchMode2007Test,
                         ::testing::Values(std::pair{"", size_t{1}}, std::pair{"GLOBAL_MODE_1", size_t{0}}),
                         [](const ::testing::TestParamInfo<std::pair<const char*, size_t>>& info) {
                           return std::string(*info.param.first ? "Mode1" : "ModeAbsent");
                         });

// The 2007 deliverable run through the host program: an internal build exits 0 and saves the same
// part as the 2012 deliverable's; without "Batch"/"Mode" among the global options the part is
// opened again afterwards (the journal's last OpenDocument names it).
TEST_F(swlinkConvertRunTest, The2007DeliverableBuildsThePartAndShowsItWithoutABatchMode) {
  const runS built = convertWithHost("JOB2007_BUILD", "swlink2007");
  EXPECT_EQ(built.status, 0) << shown(built);
  endPrograms();
  ASSERT_TRUE(fs::is_regular_file(dir_ / "out/washer.sldprt")) << shown(built);
  EXPECT_TRUE(
      sameAsCase(parseTree("SAVED( " +
                           canon(maskedTree(readTree(dir_ / "out/washer.sldprt").getThis()).getThis()) + " )")
                     .getThis(),
                 "BUILD_BATCH", "SAVED"));
  EXPECT_TRUE(sameAsCase(
      parseTree("RUNJOURNAL( " +
                canon(maskedTree(readTree(dir_ / "solidworks-1.journal").getThis()).getThis()) + " )")
          .getThis(),
      "BUILD_SHOWN", "RUNJOURNAL"));
}

}  // namespace
