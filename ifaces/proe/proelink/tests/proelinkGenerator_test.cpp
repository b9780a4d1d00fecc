// Conversions through the host program with the fake generator laid out in a copy of the
// installation tree, the temporary folder a folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "hostRun.h"
#include "proelinkTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view outPlaceholder = "@OUT@";
const std::string missingText = "Teil konnte nicht erzeugt werden. Generatormodul nicht verfügbar";
const std::string notCreatedText = "Teil konnte nicht erzeugt werden";
const std::string processingText = "Teil konnte nicht erzeugt werden. Fehler während der Verarbeitung";
const std::string proelinkHost = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/proelink-host.psx";
const std::string noShellHost = std::string(QUIL_SOURCE_DIR) + "/" + proelinkData + "/generator-noshell.psx";
const std::string englishProcessingText =
    "The part could not be created. An error occurred during processing";

// One run's folder: a copy of the installation tree (the outside libraries and proelink, the fake
// under the generators' names unless left out), the temporary folder and the output folder.
class runFolderC {
 public:
  runFolderC(const std::string& name, bool withGenerators, const std::string& tempName = "tmp") {
    root_ = fs::path(QUIL_TEST_BIN_DIR) / "generator-runs" / name;
    fs::remove_all(root_);
    const fs::path bin = root_ / "tree/bin/x86/64";
    fs::create_directories(bin);
    for (const char* library : {"QuilCore.so", "QuilMetaApi.so", "quilwin32sys.so", "proelink.so"})
      fs::copy_file(fs::path(QUIL_INST_DIR "/bin/x86/64") / library, bin / library);
    if (withGenerators) {
      for (const char* generator : {"bin/x86/64/wfgen5.exe", "bin/x86/32/wfgen3.exe"}) {
        fs::create_directories((root_ / "tree" / generator).parent_path());
        fs::copy_file(QUIL_FAKEGEN, root_ / "tree" / generator);
      }
    }
    temp_ = root_ / tempName;
    fs::create_directories(temp_);
    fs::create_directories(root_ / "out");
  }
  std::string tree() const { return (root_ / "tree").string(); }
  std::string temp() const { return temp_.string(); }
  std::string out() const { return (root_ / "out").string(); }
  std::string at(const std::string& name) const { return (root_ / name).string(); }
  std::string jobFile() const { return (temp_ / "iocOut.ps3").string(); }
  std::string resultFile() const { return (temp_ / "meta.psx").string(); }

  // The host on this tree with the script, the job and the arguments; the context goes to
  // result.psx, the host journal to journal.psx, the fake's record to record.psx.
  runS convert(const std::string& job, const std::string& arguments, const std::string& environment = "",
               const std::string& script = proelinkHost) const {
    return runHost("--inst '" + tree() + "' --module proelink --host-script '" + script +
                       "' --host-journal '" + at("journal.psx") + "' --convert '" + job + "' --result '" +
                       at("result.psx") + "' " + arguments,
                   "2>&1",
                   "env TAVORIN='" + tree() + "' TEMP='" + temp() + "' FAKEGEN_RECORD='" + at("record.psx") +
                       "' " + environment);
  }

 private:
  fs::path root_;
  fs::path temp_;
};

metaObjectC readOwned(const std::string& path) {
  metaTreePtrT root = nullptr;
  EXPECT_EQ(store().readFile(path.c_str(), &root), 0u) << path;
  return metaObjectC(root, true);
}

// Replaces the placeholder in every string below node (node included) by the folder.
void placeFolder(metaTreePtrT node, const std::string& folder) {
  std::string text;
  if (store().getStringText(node, &text) == 0 && text == outPlaceholder)
    (void)store().setStringText(node, folder);
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child))
    placeFolder(child, folder);
}

// The one run the fake recorded: its program and arguments.
void expectOneRun(const runFolderC& run, const std::string& generator, const std::string& what) {
  const metaObjectC record = readOwned(run.at("record.psx"));
  ASSERT_TRUE(record.isValidObj()) << what;
  EXPECT_EQ(metaops::nextSibling(record.getThis()), nullptr) << what << ": one run";
  EXPECT_EQ(textsOf(childNamed(record.getThis(), "PROGRAM")),
            std::vector<std::string>{run.tree() + "/" + generator})
      << what;
  EXPECT_EQ(textsOf(childNamed(record.getThis(), "ARGS")), (std::vector<std::string>{"-IOC", run.jobFile()}))
      << what;
}

}  // namespace

TEST(proelinkGenerator, ANeutralJobGoesToTheGeneratorOfItsVersionWithEveryPoolPathSet) {
  for (const char* tempName : {"tmp", "tmp with blank"}) {
    const runFolderC run(std::string("neutral ") + (tempName[3] ? "blank" : "plain"), true, tempName);
    const runS host = run.convert(neutralJob, "--output '" + run.out() + "'");
    ASSERT_EQ(host.status, 0) << tempName << "\n" << shown(host);
    EXPECT_TRUE(has(host, "zentrova: conversion by ProEWildfirePlugin: ok 1, answer 0")) << shown(host);
    expectOneRun(run, "bin/x86/64/wfgen5.exe", tempName);
    // The job the generator read is the context with the output folder in every document.
    const metaObjectC record = readOwned(run.at("record.psx"));
    const metaObjectC expected =
        readOwned(std::string(QUIL_SOURCE_DIR) + "/" + proelinkData + "/neutral-job.psx");
    placeFolder(expected.getThis(), run.out());
    EXPECT_TRUE(sameTree(metaops::firstChild(childNamed(record.getThis(), "JOB")), expected.getThis()))
        << tempName;
    // The generator built the documents there; nothing came back into the context.
    for (const char* document : {"flange.asm", "plate.prt", "bolted.asm", "bolt.prt", "nut.prt"})
      EXPECT_TRUE(fs::exists(fs::path(run.out()) / document)) << tempName << ": " << document;
    const metaObjectC result = readOwned(run.at("result.psx"));
    EXPECT_EQ(childNamed(result.getThis(), "OUTPUTDATA"), nullptr) << tempName;
    EXPECT_EQ(childNamed(result.getThis(), "RESTEXT"), nullptr) << tempName;
  }
}

TEST(proelinkGenerator, ACheckInReadsTheGeneratorsResultBackAndHandsItToTheHost) {
  const runFolderC run("checkin", true);
  const runS host = run.convert(checkinJob, "");
  ASSERT_EQ(host.status, 0) << shown(host);
  expectOneRun(run, "bin/x86/32/wfgen3.exe", "checkin");
  const metaObjectC result = readOwned(run.at("result.psx"));
  const metaObjectC written = readOwned(run.resultFile());
  EXPECT_TRUE(sameTree(metaops::firstChild(childNamed(result.getThis(), "OUTPUTDATA")), written.getThis()));
  // The host post-processed it for the CAD interface.
  const metaObjectC journal = readOwned(run.at("journal.psx"));
  std::vector<std::vector<std::string>> postProcessed;
  for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call; call = metaops::nextSibling(call)) {
    if (textsOf(childNamed(call, "MEMBER")) == std::vector<std::string>{"postProcessNativeCheckin"})
      postProcessed.push_back(textsOf(childNamed(call, "ARGS")));
  }
  ASSERT_EQ(postProcessed.size(), 1u) << canon(journal.getThis());
  ASSERT_EQ(postProcessed[0].size(), 2u);
  EXPECT_EQ(postProcessed[0][1], "proeiface");
}

TEST(proelinkGenerator, AFailedJobAnswersItsResponseTextAndNoOutput) {
  struct caseS {
    const char* what;
    bool generators;
    const std::string& job;
    std::string arguments;
    std::string environment;
    const std::string& script;
    bool oldResult;  // a meta.psx of an earlier run lies in the temporary folder
    const std::string& text;
    bool jobFileWritten;
  };
  const std::string drawing = std::string(QUIL_SOURCE_DIR) + "/samples/metatree/drawing.gph";
  const caseS cases[] = {
      {"no generator, check-in", false, checkinJob, "", "", proelinkHost, false, missingText, false},
      {"no generator, neutral", false, neutralJob, "", "", proelinkHost, false, missingText, true},
      {"exit code 0", true, checkinJob, "", "FAKEGEN_EXIT=0", proelinkHost, false, processingText, true},
      {"exit code 2", true, neutralJob, "", "FAKEGEN_EXIT=2", proelinkHost, false, processingText, true},
      {"exit code 2, in English", true, checkinJob, "", "FAKEGEN_EXIT=2 TAVORIN_LANGUAGE=en", proelinkHost,
       false, englishProcessingText, true},
      {"no result, an old one there", true, checkinJob, "", "FAKEGEN_NO_RESULT=1", proelinkHost, true,
       processingText, true},
      {"a version of one token", true, neutralJob, "--set VERSION=5", "", proelinkHost, false, missingText,
       true},
      {"a neutral job named in other case", true, neutralJob,
       "--set INNAME=meta3dv2 --plugin ProEWildfirePlugin", "", proelinkHost, false, missingText, false},
      {"an input that is no 3D document", true, neutralJob, "--input '" + drawing + "'", "", proelinkHost,
       false, notCreatedText, false},
      {"no shell", true, checkinJob, "", "", noShellHost, false, processingText, true},
  };
  int k = 0;
  for (const caseS& c : cases) {
    const runFolderC run("failed " + std::to_string(k++), c.generators);
    if (c.oldResult) std::ofstream(run.resultFile()) << "CHECKINOUT( HEADER( SOURCE(\"earlier\") ) )\n";
    const runS host = run.convert(c.job, c.arguments, c.environment, c.script);
    EXPECT_EQ(host.status, 1) << c.what << "\n" << shown(host);
    EXPECT_TRUE(has(host, "zentrova: conversion by ProEWildfirePlugin: ok 1, answer 1")) << c.what << "\n"
                                                                                         << shown(host);
    EXPECT_TRUE(has(host, "zentrova: response text: " + c.text)) << c.what << "\n" << shown(host);
    EXPECT_EQ(fs::exists(run.jobFile()), c.jobFileWritten) << c.what;
    const metaObjectC result = readOwned(run.at("result.psx"));
    EXPECT_EQ(childNamed(result.getThis(), "OUTPUTDATA"), nullptr) << c.what;
    if (c.oldResult) {
      EXPECT_FALSE(fs::exists(run.resultFile())) << c.what << ": the earlier result is gone";
    }
  }
}
