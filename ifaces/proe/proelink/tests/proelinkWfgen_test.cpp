// The launcher's neutral job of the block sample (samples/jobs/proelink-block.psx) run as the
// catalog runs it: the host program on a tree of the build's installation with the generator wfgen5
// laid out where the launcher looks for it, the sample host script read by both programs, no
// Pro/ENGINEER session running at first, a private user, temporary and session folder. The
// generator starts the stand-in's session, builds the part, saves it into the output folder and
// ends the session. What the run leaves (the saved model, both programs' host journals, the
// stand-in's journal, the user's job counter) is read back through the tree store and compared with
// the files of data/wfgen (the run's folder written "$ROOT"; QUIL_RECORD_EXPECTED set writes them
// from the run, to be read over).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "hostRun.h"
#include "hostRunTree.h"
#include "processEnd.h"

namespace {

namespace fs = std::filesystem;

const fs::path source(QUIL_SOURCE_DIR);
const fs::path expectedFolder = source / "ifaces/proe/proelink/tests/data/wfgen";
const fs::path blockJob = source / "samples/jobs/proelink-block.psx";
const std::string wfgenHost = (source / "samples/jobs/proelink-wfgen-host.psx").string();
const std::string processingText = "Teil konnte nicht erzeugt werden. Fehler während der Verarbeitung";

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every string below node (node included) with each occurrence of the folder written "$ROOT".
void normalise(metaTreePtrT node, const std::string& folder) {
  std::string text;
  int32_t isText = 0;
  if (store().isString(node, &isText) == 0 && isText && store().getStringText(node, &text) == 0) {
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 5))
      text.replace(at, folder.size(), "$ROOT");
    (void)store().setStringText(node, text);
  }
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child))
    normalise(child, folder);
}

// The generator's host journal cut down: the calls of the objects that carry the build's events
// (the exchange service's call-backs, the dictionary of each call-back's arguments) and of the
// framework keep their arguments.
metaObjectC cutGeneratorJournal(metaTreePtrT journal) {
  return cutJournal(journal, [](const std::string& object) {
    return object == "xchg" || object == "scripting.dictionary" || object == "framework";
  });
}

// The stand-in's journal (one string per call) cut to the session's and the models' calls.
metaObjectC sessionAndModelCalls(metaTreePtrT journal) {
  const metaObjectC cut = metaObjectC::create(mzComStringC("JOURNAL"), true);
  for (metaTreePtrT line = metaops::firstChild(journal); line; line = metaops::nextSibling(line)) {
    std::string text;
    (void)store().getStringText(line, &text);
    bool kept = false;
    for (const char* prefix : {"ProEngineer", "ProMdl", "ProSession"})
      kept = kept || text.rfind(prefix, 0) == 0;
    if (!kept) continue;
    metaTreePtrT copy = nullptr;
    EXPECT_EQ(store().copyNode(line, &copy), 0u);
    EXPECT_EQ(store().appendChild(copy, cut.getThis()), 0u);
  }
  return cut;
}

// The texts of the arguments of each call of the journal to the member, in order.
std::vector<std::vector<std::string>> callsOf(metaTreePtrT journal, const std::string& member) {
  std::vector<std::vector<std::string>> calls;
  for (metaTreePtrT call = metaops::firstChild(journal); call; call = metaops::nextSibling(call))
    if (textsOf(childNamed(call, "MEMBER")) == std::vector<std::string>{member})
      calls.push_back(textsOf(childNamed(call, "ARGS")));
  return calls;
}

// The value of the key in the section of a configuration file ("[section]", "key=value" lines);
// "(none)" when it has none.
std::string configValue(const fs::path& file, const std::string& section, const std::string& key) {
  std::istringstream in(fileText(file));
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inSection = line == "[" + section + "]";
    } else if (inSection && line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return "(none)";
}

// The ids of the live processes (zombies not counted) whose program was started as program.
std::vector<pid_t> processesOf(const std::string& program) {
  std::vector<pid_t> found;
  std::error_code failed;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", failed)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string arguments = fileText(entry.path() / "cmdline");
    if (arguments.substr(0, arguments.find('\0')) != program) continue;
    // "pid (name) S ...": the state follows the closing parenthesis.
    const std::string stat = fileText(entry.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
    found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// One run's folder below the test's binary folder: the tree (the installation's libraries and the
// launcher module as the launcher's tests lay them out, the generator wfgen5 linked in where the
// launcher looks for it, and the installation's folder of the CAD systems, so that "$TAVORIN/cad/proe"
// is the stand-in's), the temporary folder temp/, the output folder out/, the user's folder user/,
// the session folder session/ and the stand-in's control file, which journals its calls to
// proe.journal with the folder's paths relative to it. The folder goes when the test passed.
class proelinkWfgenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = fs::path(QUIL_TEST_BIN_DIR) / "wfgen-runs" / name;
    fs::remove_all(root_);
    layOutHostTree(root_ / "tree", "proelink");
    fs::create_symlink(WFGEN5_PROGRAM, root_ / "tree/bin/x86/64/wfgen5.exe");
    fs::create_directory_symlink(QUIL_INST_DIR "/cad", root_ / "tree/cad");
    for (const char* sub : {"temp", "out", "user", "session"}) fs::create_directories(root_ / sub);
    fs::permissions(root_ / "session", fs::perms::owner_all);
    std::ofstream(root_ / "control.psx") << "JOURNAL( FILE(\"proe.journal\") ) ROOT(\".\")\n";
  }
  void TearDown() override {
    // A session that a failed case left running ends with it.
    std::ifstream pidFile(root_ / "session/pid");
    pid_t session = 0;
    if (pidFile >> session && session > 0) kill(session, SIGKILL);
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(root_, ignored);
  }

  // The host program converts the job, as the catalog runs it; the generator it starts reads the
  // same host script and journals to generator.journal; both log to run.log. Streams as runHost's.
  runS convert(const fs::path& job, const std::string& streams = "2>&1") const {
    const std::string d = root_.string();
    return runHost("--inst '" + d + "/tree' --module proelink --host-script '" + wfgenHost +
                       "' --host-journal '" + d + "/host.journal' --convert '" + job.string() +
                       "' --output '" + d + "/out' --result '" + d + "/result.psx'",
                   streams,
                   "cd '" + d + "' && env -u PRO_COMM_MSG_EXE TAVORIN='" + d + "/tree' TEMP='" + d +
                       "/temp' TAVORIN_USER='" + d + "/user' QUIL_PROE_SESSION='" + d +
                       "/session' QUIL_REGISTRY_MACHINE='" QUIL_INST_DIR
                       "/cad/HKEY_LOCAL_MACHINE.reg' QUIL_PROE_CONTROL='" +
                       d + "/control.psx' QUIL_HOST_SCRIPT='" + wfgenHost + "' QUIL_HOST_JOURNAL='" + d +
                       "/generator.journal' QUILCORE_LOG_FILE='" + d + "/run.log' QUILCORE_LOG_MESSAGES=1");
  }
  // The tree of the run's file, its folder written "$ROOT".
  metaObjectC readNormalised(const std::string& name) const {
    metaObjectC tree = readTree(root_ / name);
    if (tree.isValidObj()) normalise(tree.getThis(), root_.string());
    return tree;
  }
  // The tree equals the expected file (written from it when recording).
  void expectFile(const metaObjectC& tree, const std::string& expected) const {
    ASSERT_TRUE(tree.isValidObj()) << expected;
    if (recording()) {
      ASSERT_EQ(tree.saveToFile(mzComStringC((expectedFolder / expected).c_str()), 1, 1), 1);
    }
    EXPECT_TRUE(sameTree(tree.getThis(), readTree(expectedFolder / expected).getThis())) << expected;
  }
  // The session program of the run has ended (a bounded wait on each of its processes: its end is
  // asked for before the generator exits) and its id is gone from the session folder.
  void expectSessionGone() const {
    const std::string program = (root_ / "tree/cad/proe/bin/proe.exe").string();
    for (const pid_t pid : processesOf(program)) EXPECT_TRUE(cadtest::goneWithin(pid, 10)) << program;
    EXPECT_TRUE(processesOf(program).empty()) << program;
    EXPECT_FALSE(fs::exists(root_ / "session/pid"));
  }
  // The names of the files in the folder, sorted.
  std::vector<std::string> filesIn(const std::string& sub) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_ / sub))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
};

TEST_F(proelinkWfgenTest, TheJobHoldsTheBlockSampleWhole) {
  const metaObjectC job = readTree(blockJob);
  const metaObjectC sample = readTree(source / "samples/models/block.ps3");
  EXPECT_TRUE(sameTree(metaops::firstChild(childNamed(job.getThis(), "INPUTDATA")), sample.getThis()));
}

TEST_F(proelinkWfgenTest, TheGeneratorBuildsAndSavesTheBlockAndEndsTheSession) {
  const runS run = convert(blockJob);
  ASSERT_EQ(run.status, 0) << shown(run) << fileText(root_ / "run.log");
  EXPECT_TRUE(has(run, "zentrova: conversion by ProEWildfirePlugin: ok 1, answer 0")) << shown(run);
  for (const std::string& line : run.lines)
    EXPECT_EQ(line.rfind("zentrova: response text:", 0), std::string::npos);
  EXPECT_EQ(childNamed(readTree(root_ / "result.psx").getThis(), "RESTEXT"), nullptr);

  // The part in the pool the launcher set: the template's datums, the imported body, the
  // connection points' coordinate systems in their group, colour and factors, the material, the
  // mass feature ungrouped, every feature active.
  EXPECT_EQ(filesIn("out"), std::vector<std::string>{"block.prt.1"});
  expectFile(readNormalised("out/block.prt.1"), "block.prt.expected");
  // The generator's host: the framework's registration, the application and document events in
  // order (the document proxy as system object from DocBeforeCreate on), the context's reads of
  // the CAD system's name and version.
  expectFile(cutGeneratorJournal(readNormalised("generator.journal").getThis()), "generator.journal");
  // The catalog's host: the launcher started the generator of its version with the job file.
  expectFile(readNormalised("host.journal"), "host.journal");
  expectFile(sessionAndModelCalls(readNormalised("proe.journal").getThis()), "proe.journal");

  expectSessionGone();
  EXPECT_EQ(configValue(root_ / "user/proeiface.cfg", "Batchhost", "RestartCounter"), "0");
  // The launcher's job file stays (the launcher keeps it); the generator's folder is gone.
  EXPECT_EQ(filesIn("temp"), std::vector<std::string>{"iocOut.ps3"});
  // The imported file was written into the session's working folder (the run's) and is gone.
  EXPECT_FALSE(fs::exists(root_ / "block.stp"));
}

TEST_F(proelinkWfgenTest, TheJobAgainFindsThePartInThePoolAndBuildsNothing) {
  ASSERT_EQ(convert(blockJob).status, 0);
  const std::string first = fileText(root_ / "out/block.prt.1");
  fs::remove(root_ / "proe.journal");
  fs::remove(root_ / "generator.journal");
  const runS again = convert(blockJob);
  ASSERT_EQ(again.status, 0) << shown(again) << fileText(root_ / "run.log");
  EXPECT_EQ(filesIn("out"), std::vector<std::string>{"block.prt.1"});
  EXPECT_EQ(fileText(root_ / "out/block.prt.1"), first);
  // Opened from the pool after the open event; no other document event, no save.
  expectFile(sessionAndModelCalls(readNormalised("proe.journal").getThis()), "again-proe.journal");
  const metaObjectC journal = readTree(root_ / "generator.journal");
  std::vector<std::string> events;
  for (const std::vector<std::string>& call : callsOf(journal.getThis(), "ExecuteCallback"))
    events.push_back(call.at(0));
  EXPECT_EQ(events, (std::vector<std::string>{"OnAppBeforeCreate", "OnOpen", "OnAppAfterCreate"}));
  expectSessionGone();
}

TEST_F(proelinkWfgenTest, AMissingTemplateFailsTheJobWithTheProcessingText) {
  // The job with the template named in a folder that does not exist.
  const metaObjectC job = readTree(blockJob);
  const metaTreePtrT sets = childNamed(
      childNamed(metaops::firstChild(childNamed(job.getThis(), "INPUTDATA")), "CREAOPTS"), "CREAOPTSETS");
  bool changed = false;
  for (metaTreePtrT set = metaops::firstChild(sets); set; set = metaops::nextSibling(set)) {
    if (textsOf(childNamed(set, "KEY")) != std::vector<std::string>{"templatename"}) continue;
    ASSERT_EQ(store().setStringText(metaops::firstChild(childNamed(set, "VAL")),
                                    root_.string() + "/none/part.prt.1"),
              0u);
    changed = true;
  }
  ASSERT_TRUE(changed);
  const fs::path missing = root_ / "missing-template.psx";
  ASSERT_EQ(job.saveToFile(mzComStringC(missing.c_str()), 1, 1), 1);

  // Standard error alone.
  const runS run = convert(missing, "2>&1 >/dev/null");
  EXPECT_EQ(run.status, 1) << shown(run);
  EXPECT_TRUE(has(run, "zentrova: response text: " + processingText)) << shown(run);
  EXPECT_NE(fileText(root_ / "run.log")
                .find("PartBuilder: Couldn't Load Part Template: Unable To Copy Template File"),
            std::string::npos)
      << fileText(root_ / "run.log");
  EXPECT_TRUE(filesIn("out").empty());
  // The generator answered 0, its failure.
  expectFile(readNormalised("host.journal"), "missing-host.journal");
  expectSessionGone();
}

}  // namespace
