// The Inventor plug-in's conversion jobs in the simulated host, in process: a plug-in of the test's
// own, the host script put together from pieces of convert-hosts.psx, the jobs of convert.psx, a
// private user folder, TEMP and running object table, the engine's waits scaled to a thousandth,
// and the stand-in started as a local server from the installation's registry (its control file
// written before every job, so that each program started keeps a journal of its own). What a job
// leaves (its status, response and output data, the restart counter, the host's and the
// stand-in's journals, the files under TEMP and in the output folder) is compared with the case,
// the run's folder written as "RUN", its inputs as "$DIR", its TEMP as "$TMP".
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilCadWin/comInitializer.h"
#include "cadJobTestSupport.h"
#include "cadWinTestSupport.h"
#include "hostRun.h"
#include "inventor/invcomtools.h"
#include "invlink.h"
#include "invlinkTestSupport.h"
#include "win32/objbase.h"

namespace {

namespace fs = std::filesystem;
namespace ids = invcomtools;

const metaFixtureC& cases() {
  static const metaFixtureC f(invlinkData, "convert.psx");
  return f;
}
const metaFixtureC& hostPieces() {
  static const metaFixtureC f(invlinkData, "convert-hosts.psx");
  return f;
}

// The case's part compared with what the test saw; with QUIL_RECORD_EXPECTED set, what it saw is
// also printed ("RECORD case part text") for a new fixture, which is then read over by hand.
::testing::AssertionResult sameAsCase(metaTreePtrT seen, const char* name, const char* part) {
  if (std::getenv("QUIL_RECORD_EXPECTED"))
    std::cerr << "RECORD " << name << " " << part << " " << canon(seen) << "\n";
  return sameTree(seen, childNamed(cases().caseNode(name), part));
}

// The stand-in's calls that show what a job does with the application and its documents.
const char* const journalFilter =
    " FILTER( CLASS(\"Application\") MEMBER(\"Visible\") )"
    " FILTER( CLASS(\"Application\") MEMBER(\"Ready\") )"
    " FILTER( CLASS(\"Application\") MEMBER(\"Quit\") )"
    " FILTER( CLASS(\"Application\") MEMBER(\"SilentOperation\") )"
    " FILTER( CLASS(\"Documents\") MEMBER(\"Open\") )"
    " FILTER( CLASS(\"PartDocument\") MEMBER(\"Close\") )"
    " FILTER( CLASS(\"AssemblyDocument\") MEMBER(\"Close\") )";

enum class tempE {
  folder,    // a folder of the run
  notFolder  // a file: no private folder can be made under it
};

const cadJobSettingsS jobSettings{"inv-convert",           "/tmp/quil-invjob-XXXXXX",
                                  "QUIL_INVENTOR_CONTROL", "inventor.control",
                                  "inviface.cfg",          "invJob",
                                  "inventor.pid"};

class invConvertTest : public cadJobTestC {
 protected:
  invConvertTest() : cadJobTestC(jobSettings) {}
  void SetUp() override {
    cadJobTestC::SetUp();
    fs::copy_file(invlinkDataFolder + "/params.ipt", dir_ / "in/bolt.ipt");
    std::ofstream(dir_ / "in/pump.iam")
        << replaced(canon(childNamed(cases().caseNode("INPUT_FILES"), "INVASSEMBLY")), "@RUN@", dir_.string())
        << "\n";
    std::ofstream(dir_ / "in/washer.psx")
        << canon(childNamed(cases().caseNode("INPUT_FILES"), "PART")) << "\n";
  }
  void TearDown() override {
    endPrograms(true);
    cadJobTestC::TearDown();
  }

  // The host of the pieces, in order, and a new plug-in in it.
  void startHost(const std::vector<const char*>& pieces, tempE temp = tempE::folder) {
    makeTemp(temp == tempE::folder);
    std::ofstream(dir_ / "host.psx") << hostScript(pieces);
    ASSERT_TRUE(host_.startSimulation((dir_ / "host.psx").string()));
    plugin_ = new PInvPlugin();
    held_ = mzComPtrC(static_cast<mzIUnknown*>(static_cast<mzComBaseC*>(plugin_)));
  }
  static std::string hostScript(const std::vector<const char*>& pieces) {
    std::string script;
    for (const char* piece : pieces)
      for (metaTreePtrT element = metaops::firstChild(hostPieces().caseNode(piece)); element;
           element = metaops::nextSibling(element))
        script += canon(element) + "\n";
    return script;
  }
  // The control file of the next program: its journal, its process id, its readiness and exit,
  // then the case's own elements (failure rules).
  void control(int job, const char* name = nullptr) {
    std::ofstream out(dir_ / "inventor.control", std::ios::trunc);
    out << "JOURNAL( FILE(\"inventor-" << job << ".journal\")" << journalFilter << " )\n"
        << "PIDFILE(\"inventor.pid\")\n"
        << exit_ << "\n"
        << ready_ << "\n";
    if (const metaTreePtrT more = name ? childNamed(cases().caseNode(name), "CONTROL") : nullptr)
      for (metaTreePtrT element = metaops::firstChild(more); element; element = metaops::nextSibling(element))
        out << canon(element) << "\n";
  }
  // The job of the case of convert.psx (the run's folder put in for "@RUN@"), converted.
  unsigned convert(const char* name, metaObjectC& job, int number = 1) {
    control(number, name);
    job = parseTree(replaced(canon(childNamed(cases().caseNode(name), "JOB")), "@RUN@", dir_.string()));
    const unsigned status = plugin_->convertMetaTree(job.getThis(), mzComPtrT<mzITranslatorProgress>());
    notePrograms();
    return status;
  }
  // Inventor started as the plug-in starts it, before the job (its program's journal is job 1's).
  void startInventor() {
    control(1);
    (void)QuilCadWin::comThreadInit();
    ASSERT_EQ(plugin_->LaunchInv(), 1);
    notePrograms();
  }
  // The running Inventor, as the plug-in looks it up.
  static ids::dispPtrT runningInventor() {
    return ids::runningApplication(ids::progId, ids::IID_Application);
  }
  // The plug-in let go, the running Inventor quit and each program started waited for.
  void endPrograms(bool quiet = false) {
    held_ = mzComPtrC();
    plugin_ = nullptr;
    (void)QuilCadWin::comThreadInit();
    if (const ids::dispPtrT app = runningInventor()) {
      try {
        (void)ids::callById(app.get(), ids::application::quit, DISPATCH_METHOD);
      } catch (const _com_error&) {
      }
    }
    waitForPrograms(quiet, exit_.find("NEVER") != std::string::npos);
  }
  // The journal of job n's program, masked, under the key.
  metaObjectC programJournal(const char* key, int job = 1) const {
    return journalElement(key, "inventor-" + std::to_string(job) + ".journal");
  }

  std::string exit_ = "EXIT( AFTER(0) )";
  std::string ready_ = "READY(0)";
  PInvPlugin* plugin_ = nullptr;
  mzComPtrC held_;
};

// The restart table: the jobs of a case, one after another on one plug-in, the program killed
// before a job where the case says so. The record of each job the case shows (its number, status,
// response, the counter after it, the values the counter was given, the starts, the "wait close"
// messages, the add-in look-ups, the engine's waits and which program served it) is compared with
// the case's RUN.
struct jobRunS {
  const char* job;  // of convert.psx
  int times;
};
struct restartCaseS {
  const char* name;  // the case of convert.psx
  const char* exit;  // the stand-in's EXIT
  int ready;         // the stand-in's READY
  std::vector<jobRunS> jobs;
  std::vector<int> shown;  // the jobs (from 1) recorded
  int killBefore;          // the job (from 1) before which the serving program is killed; 0 none
};

void PrintTo(const restartCaseS& c, std::ostream* out) { *out << c.name; }

class invRestartTest : public invConvertTest, public ::testing::WithParamInterface<restartCaseS> {};

size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

TEST_P(invRestartTest, EachJobStartsRestartsOrKeepsInventorAsTheCaseSays) {
  const restartCaseS& c = GetParam();
  exit_ = std::string("EXIT( ") + c.exit + " )";
  ready_ = "READY(" + std::to_string(c.ready) + ")";
  startHost({"BASE", "XCHG"});
  const logCaptureC log(true);
  std::string run = "RUN(";
  size_t launches = 0, lookups = 0, waits = 0, writes = counterWrites().size();
  int number = 0;
  for (const jobRunS& jobs : c.jobs)
    for (int k = 0; k < jobs.times; ++k) {
      ++number;
      if (number == c.killBefore) {
        ASSERT_FALSE(programs_.empty());
        ::kill(programs_.back(), SIGKILL);
        ASSERT_TRUE(processGone(programs_.back()));
      }
      const size_t events = host_.control()->processEventsCalls();
      metaObjectC job;
      const unsigned status = convert(jobs.job, job, number);
      const std::vector<std::string> traces = log.traces();
      const size_t nowLaunches = countOf(traces, "0 LaunchInv()");
      const size_t nowLookups = countOf(traces, "0 VerifyOnlinePluginRunning()");
      const size_t nowWaits = countOf(log.messages(), "wait close");
      const std::vector<std::string> written = counterWrites();
      if (std::find(c.shown.begin(), c.shown.end(), number) != c.shown.end()) {
        std::string values;
        for (size_t w = writes; w < written.size(); ++w) values += " \"" + written[w] + "\"";
        const mzComStringC text = mDllIfaceExecuteIOC(job.getThis(), false).getResponseText();
        run += " JOB( NUMBER(" + std::to_string(number) + ") STATUS(" + std::to_string(status) + ") TEXT(\"" +
               text.toStdString() + "\") COUNTER(" + std::to_string(counter()) + ") WRITTEN(" + values +
               " ) LAUNCHES(" + std::to_string(nowLaunches - launches) + ") LOOKUPS(" +
               std::to_string(nowLookups - lookups) + ") WAITCLOSE(" + std::to_string(nowWaits - waits) +
               ") EVENTS(" + std::to_string(host_.control()->processEventsCalls() - events) + ") PROGRAM(" +
               std::to_string(servingProgram()) + ") )";
      }
      launches = nowLaunches;
      lookups = nowLookups;
      waits = nowWaits;
      writes = written.size();
    }
  EXPECT_TRUE(sameAsCase(parseTree(run + " )").getThis(), c.name, "RUN"));
}

// clang-format off
const restartCaseS restartCases[] = {
    // Limit 100: jobs 1 to 100 in the Inventor job 1 started, job 101 restarts it.
    {"LIMIT_100", "AFTER(0)", 0, {{"JOB_LIMIT_100", 102}}, {1, 2, 100, 101, 102}, 0},
    // Limit 0, or none on the page: every batch job that finds Inventor restarts it.
    {"LIMIT_0", "AFTER(0)", 0, {{"JOB_LIMIT_0", 3}}, {1, 2, 3}, 0},
    {"NO_LIMIT", "AFTER(0)", 0, {{"JOB_NO_LIMIT", 2}}, {1, 2}, 0},
    // Interactive jobs above the limit: no restart, the counter grows.
    {"INTERACTIVE_ABOVE", "AFTER(0)", 0, {{"JOB_LIMIT_1", 1}, {"JOB_INTERACTIVE", 3}}, {1, 2, 3, 4}, 0},
    // Interactive without Inventor: the text, nothing started, nothing counted.
    {"INTERACTIVE_NONE", "AFTER(0)", 0, {{"JOB_INTERACTIVE", 2}}, {1, 2}, 0},
    // An Inventor that does not go after quit: 60 "wait close", 59 waits, and the start all the same.
    {"NEVER_EXITS", "NEVER", 0, {{"JOB_LIMIT_0", 2}}, {1, 2}, 0},
    // Ready at the 60th poll after 59 waits; never ready: 60 polls, 59 waits, and the job goes on
    // with the application that runs.
    {"READY_59", "AFTER(0)", 59, {{"JOB_LIMIT_100", 2}}, {1, 2}, 0},
    {"READY_NEVER", "AFTER(0)", 1000000, {{"JOB_LIMIT_100", 1}}, {1}, 0},
    // The program killed between two jobs: attached anew, a new one started without a wait.
    {"KILLED", "AFTER(0)", 0, {{"JOB_LIMIT_100", 2}}, {1, 2}, 2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(, invRestartTest, ::testing::ValuesIn(restartCases),
                         [](const ::testing::TestParamInfo<restartCaseS>& info) {
                           return std::string(info.param.name);
                         });

// One job on a new plug-in (Inventor started before it when the case says so): its status, its
// RESULT (RESTEXT and OUTPUTDATA), the host's calls of the exchange service, the add-in and the
// option service (HOST), the stand-in's journal (INVENTOR), the files left under TEMP (TEMPFILES)
// and in the output folder (OUTFILES), each compared with the case.
struct jobCaseS {
  const char* name;                 // the case of convert.psx
  std::vector<const char*> pieces;  // of convert-hosts.psx, in order
  tempE temp;
  bool startedBefore;
  unsigned status;
};

void PrintTo(const jobCaseS& c, std::ostream* out) { *out << c.name; }

class invJobTest : public invConvertTest, public ::testing::WithParamInterface<jobCaseS> {};

TEST_P(invJobTest, TheJobAnswersAndLeavesWhatTheCaseSays) {
  const jobCaseS& c = GetParam();
  startHost(c.pieces, c.temp);
  if (c.startedBefore) startInventor();
  metaObjectC job;
  ASSERT_EQ(convert(c.name, job, c.startedBefore ? 2 : 1), c.status) << canon(job.getThis());
  EXPECT_TRUE(sameAsCase(jobResult(job).getThis(), c.name, "RESULT"));
  EXPECT_TRUE(sameAsCase(jobHostCalls().getThis(), c.name, "HOST"));
  EXPECT_TRUE(sameAsCase(filesElement("TEMPFILES", dir_ / "temp").getThis(), c.name, "TEMPFILES"));
  EXPECT_TRUE(sameAsCase(filesElement("OUTFILES", dir_ / "out").getThis(), c.name, "OUTFILES"));
  endPrograms();
  EXPECT_TRUE(sameAsCase(programJournal("INVENTOR").getThis(), c.name, "INVENTOR"));
}

// clang-format off
const jobCaseS jobCases[] = {
    // The check-in of a part and of an assembly in batch mode: OUTPUTDATA the record, one
    // post-processing, silent operation on for the job and off again, the document closed unsaved.
    {"CHECKIN_PART", {"BASE", "XCHG"}, tempE::folder, false, 0},
    {"CHECKIN_ASSEMBLY", {"BASE", "XCHG"}, tempE::folder, false, 0},
    // A file Inventor cannot open is named in the response; silent operation off again.
    {"CHECKIN_UNOPENABLE", {"BASE", "XCHG"}, tempE::folder, false, 1},
    // A native name of another year is no check-in of this build.
    {"CHECKIN_OTHER_YEAR", {"BASE", "XCHG"}, tempE::folder, false, 1},
    // A COM error of Inventor during the check-in: its message as the response, not across the
    // plug-in interface; silent operation off again.
    {"CHECKIN_COM_ERROR", {"BASE", "XCHG"}, tempE::folder, false, 1},
    // The add-in: the embedded tree as meta.psx in a private folder under TEMP, gone afterwards;
    // the input's own name; answers 1 and 0; a failing call's message; without a folder for the
    // file no call; interactive (batch mode 0 passed).
    {"ADDIN_TREE", {"BASE", "XCHG", "ADDIN_SUCCEEDS"}, tempE::folder, false, 0},
    {"ADDIN_FILE", {"BASE", "XCHG", "ADDIN_SUCCEEDS"}, tempE::folder, false, 0},
    {"ADDIN_REFUSES", {"BASE", "XCHG", "ADDIN_REFUSES"}, tempE::folder, false, 1},
    {"ADDIN_FAILS", {"BASE", "XCHG", "ADDIN_FAILS"}, tempE::folder, false, 1},
    {"ADDIN_NO_TEMP", {"BASE", "XCHG", "ADDIN_SUCCEEDS"}, tempE::notFolder, false, 1},
    {"ADDIN_INTERACTIVE", {"BASE", "XCHG", "ADDIN_SUCCEEDS"}, tempE::folder, true, 0},
    // An internal build into OUTPUTLOCATION, from the embedded tree and from a file: the built
    // file opened by the build, and once more outside batch mode.
    {"BUILD_BATCH", {"BASE", "XCHG"}, tempE::folder, false, 0},
    {"BUILD_FROM_FILE", {"BASE", "XCHG"}, tempE::folder, false, 0},
    {"BUILD_SHOWN", {"BASE", "XCHG"}, tempE::folder, true, 0},
    // No document (an empty INPUTDATA, an unreadable file): 1 without text.
    {"BUILD_NO_DOCUMENT", {"BASE", "XCHG"}, tempE::folder, false, 1},
    {"BUILD_UNREADABLE", {"BASE", "XCHG"}, tempE::folder, false, 1},
    // The build's errors as the response: the host stopping it before it begins, a builder's.
    {"BUILD_STOPPED_BEFORE", {"BASE", "XCHG_REFUSES"}, tempE::folder, false, 1},
    {"BUILD_FAILS", {"BASE", "XCHG"}, tempE::folder, false, 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(, invJobTest, ::testing::ValuesIn(jobCases),
                         [](const ::testing::TestParamInfo<jobCaseS>& info) {
                           return std::string(info.param.name);
                         });

// A document the user had open before the check-in stays open, and silent operation has the value
// it had before the job, whichever it was.
TEST_F(invConvertTest, ADocumentOpenBeforeStaysOpenAndSilentOperationKeepsItsValue) {
  startHost({"BASE", "XCHG"});
  startInventor();
  const std::string path = (dir_ / "in/bolt.ipt").string();
  for (const bool silentBefore : {true, false}) {
    SCOPED_TRACE(silentBefore);
    const ids::dispPtrT app = runningInventor();
    ASSERT_TRUE(app);
    ids::putProperty(app.get(), ids::application::silentOperation, ids::vbool(silentBefore));
    const ids::dispPtrT documents = ids::getObject(app.get(), ids::application::documents);
    (void)ids::callMethod(documents.get(), ids::documents::open,
                          {_variant_t(mzComStringC(path.c_str()).toBSTR()), ids::vbool(true)});
    ASSERT_EQ(ids::collection::countOf(documents.get()), 1);
    metaObjectC job;
    EXPECT_EQ(convert("CHECKIN_PART", job, 2), 0u) << canon(job.getThis());
    EXPECT_NE(childNamed(job.getThis(), "OUTPUTDATA"), nullptr);
    EXPECT_EQ(ids::collection::countOf(documents.get()), 1) << "still open";
    _variant_t silent = ids::getProperty(app.get(), ids::application::silentOperation);
    silent.ChangeType(VT_BOOL);
    EXPECT_EQ(silent.boolVal != VARIANT_FALSE, silentBefore);
  }
  endPrograms();
  EXPECT_TRUE(sameAsCase(programJournal("INVENTOR").getThis(), "CHECKIN_OPEN_BEFORE", "INVENTOR"));
}

// An environment that cannot be loaded fails the job with its text before Inventor is started or
// the job counted; the next job loads it and goes on.
TEST_F(invConvertTest, AJobAfterABrokenEnvironmentLoadsItAgain) {
  startHost({"FRAMEWORK_REFUSES_ONCE", "BASE", "XCHG"});
  metaObjectC job;
  EXPECT_EQ(convert("CHECKIN_OTHER_YEAR", job), 1u);
  EXPECT_EQ(mDllIfaceExecuteIOC(job.getThis(), false).getResponseText().toStdString(),
            "Cad-Umgebung defekt!");
  EXPECT_TRUE(programs_.empty()) << "no Inventor was started";
  EXPECT_EQ(counter(), 0);
  EXPECT_EQ(convert("CHECKIN_OTHER_YEAR", job, 2), 1u);
  EXPECT_EQ(childNamed(job.getThis(), "RESTEXT"), nullptr) << canon(job.getThis());
  EXPECT_EQ(counter(), 1);
}

// The conversion's operations are traced with their signatures, the start's and the look-up's
// exits with the values they answer.
TEST_F(invConvertTest, TheOperationsAreTracedWithTheirSignaturesAndValues) {
  startHost({"BASE", "XCHG", "ADDIN_SUCCEEDS"});
  std::vector<std::string> traces;
  {
    const logCaptureC log(true);
    metaObjectC job;
    EXPECT_EQ(convert("ADDIN_TREE", job), 0u);
    traces = log.traces();
  }
  std::vector<std::string> kept;
  for (size_t k = 0; k < traces.size(); ++k)
    for (const char* signature :
         {"convertMetaTree(opts,callback)", "LaunchInv()", "VerifyOnlinePluginRunning()"})
      if (traces[k] == std::string("0 ") + signature) {
        kept.push_back(traces[k]);
        // The exit of the scope: the next record of level 1 at the same depth.
        int depth = 0;
        for (size_t e = k + 1; e < traces.size(); ++e) {
          if (traces[e].rfind("0 ", 0) == 0) ++depth;
          if (traces[e].rfind("1 ", 0) == 0 && depth-- == 0) {
            kept.push_back(traces[e]);
            break;
          }
        }
      }
  std::string seen = "TRACES(";
  for (const std::string& line : kept) seen += " \"" + line + "\"";
  EXPECT_TRUE(sameAsCase(parseTree(seen + " )").getThis(), "TRACED", "TRACES"));
}

}  // namespace

namespace {

// The plug-in of the installation tree run through the host program as a user runs it, with the
// driver's builders calling Inventor in its own process: an internal build job exits 0 with the
// part saved under OUTPUTLOCATION (read back) and opened (the stand-in's journal); a job whose input
// file holds no model the host can set up exits 1 with its response on standard error. Inventor
// stays running after the host has ended, as Inventor does; the test quits it.
class invConvertRunTest : public invConvertTest {
 protected:
  runS convertWithHost(const char* name, int number) {
    fs::create_directories(dir_ / "temp");
    std::ofstream(dir_ / "host.psx", std::ios::trunc) << hostScript({"BASE", "XCHG"});
    control(number);
    std::ofstream(dir_ / "job.psx", std::ios::trunc)
        << replaced(canon(childNamed(cases().caseNode(name), "JOB")), "@RUN@", dir_.string()) << "\n";
    const std::string d = dir_.string();
    // Standard error into a file: Inventor, started by the host, inherits it and outlives the host,
    // so a pipe would not end with the host.
    runS run =
        runHost("--module invlink2012 --host-script '" + d + "/host.psx' --convert '" + d + "/job.psx'",
                ">/dev/null 2>'" + d + "/stderr.txt'");
    std::ifstream in(dir_ / "stderr.txt");
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    notePrograms();
    return run;
  }
};

TEST_F(invConvertRunTest, AnInternalBuildExits0AndABrokenInputExits1WithItsResponse) {
  const runS built = convertWithHost("BUILD_BATCH", 1);
  EXPECT_EQ(built.status, 0) << shown(built);
  endPrograms();
  ASSERT_TRUE(fs::is_regular_file(dir_ / "out/washer.ipt")) << shown(built);
  EXPECT_TRUE(sameAsCase(
      parseTree("SAVED( " + canon(maskedTree(readTree(dir_ / "out/washer.ipt").getThis()).getThis()) + " )")
          .getThis(),
      "BUILD_BATCH", "SAVED"));
  EXPECT_TRUE(sameAsCase(programJournal("RUNJOURNAL").getThis(), "BUILD_BATCH", "RUNJOURNAL"));
  const runS broken = convertWithHost("BUILD_BROKEN", 2);
  EXPECT_EQ(broken.status, 1) << shown(broken);
  EXPECT_TRUE(has(broken, "zentrova: response text: setupMetaCreationOptions failed")) << shown(broken);
}

}  // namespace
