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

// One run's folder: a copy of the installation tree with proelink (the fake under the
// generators' names unless left out), the temporary folder and the output folder.
class runFolderC : public generatorRunFolderC {
 public:
  runFolderC(const std::string& name, bool withGenerators, const std::string& tempName = "tmp")
      : generatorRunFolderC(name, "proelink", proelinkHost,
                            withGenerators
                                ? std::vector<std::string>{"bin/x86/64/wfgen5.exe", "bin/x86/32/wfgen3.exe"}
                                : std::vector<std::string>{},
                            tempName) {}
  std::string jobFile() const { return inTemp("iocOut.ps3"); }
  std::string resultFile() const { return inTemp("meta.psx"); }
};

// The one run the fake recorded: its program and arguments.
void expectOneRun(const runFolderC& run, const std::string& generator, const std::string& what) {
  const metaObjectC record = readTree(run.at("record.psx"));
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
  // The temporary folder's name is passed as it is: a blank, a variable reference or a backslash
  // in it is part of the name.
  int k = 0;
  for (const char* tempName : {"tmp", "tmp with blank", "tmp $HOME", "tmp %PATH%", "tmp a\\b"}) {
    const runFolderC run("neutral " + std::to_string(k++), true, tempName);
    const runS host = run.convert(neutralJob, "--output '" + run.out() + "'");
    ASSERT_EQ(host.status, 0) << tempName << "\n" << shown(host);
    EXPECT_TRUE(has(host, "zentrova: conversion by ProEWildfirePlugin: ok 1, answer 0")) << shown(host);
    expectOneRun(run, "bin/x86/64/wfgen5.exe", tempName);
    // The job the generator read is the context with the output folder in every document.
    const metaObjectC record = readTree(run.at("record.psx"));
    const metaObjectC expected =
        readTree(std::string(QUIL_SOURCE_DIR) + "/" + proelinkData + "/neutral-job.psx");
    placeFolder(expected.getThis(), std::string(outPlaceholder), run.out());
    EXPECT_TRUE(sameTree(metaops::firstChild(childNamed(record.getThis(), "JOB")), expected.getThis()))
        << tempName;
    // The generator built the documents there; nothing came back into the context.
    for (const char* document : {"flange.asm", "plate.prt", "bolted.asm", "bolt.prt", "nut.prt"})
      EXPECT_TRUE(fs::exists(fs::path(run.out()) / document)) << tempName << ": " << document;
    const metaObjectC result = readTree(run.at("result.psx"));
    EXPECT_EQ(childNamed(result.getThis(), "OUTPUTDATA"), nullptr) << tempName;
    EXPECT_EQ(childNamed(result.getThis(), "RESTEXT"), nullptr) << tempName;
  }
}

TEST(proelinkGenerator, ACheckInReadsTheGeneratorsResultBackAndHandsItToTheHost) {
  int k = 0;
  for (const char* tempName : {"tmp $HOME", "tmp %PATH%", "tmp a\\b"}) {
    const runFolderC run("checkin " + std::to_string(k++), true, tempName);
    const runS host = run.convert(checkinJob, "");
    ASSERT_EQ(host.status, 0) << tempName << "\n" << shown(host);
    expectOneRun(run, "bin/x86/32/wfgen3.exe", tempName);
    const metaObjectC result = readTree(run.at("result.psx"));
    const metaObjectC written = readTree(run.resultFile());
    ASSERT_TRUE(written.isValidObj()) << tempName;
    EXPECT_TRUE(sameTree(metaops::firstChild(childNamed(result.getThis(), "OUTPUTDATA")), written.getThis()))
        << tempName;
  }
  const runFolderC run("checkin", true);
  const runS host = run.convert(checkinJob, "");
  ASSERT_EQ(host.status, 0) << shown(host);
  expectOneRun(run, "bin/x86/32/wfgen3.exe", "checkin");
  const metaObjectC result = readTree(run.at("result.psx"));
  const metaObjectC written = readTree(run.resultFile());
  EXPECT_TRUE(sameTree(metaops::firstChild(childNamed(result.getThis(), "OUTPUTDATA")), written.getThis()));
  // The host post-processed it for the CAD interface.
  const metaObjectC journal = readTree(run.at("journal.psx"));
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
    const metaObjectC result = readTree(run.at("result.psx"));
    EXPECT_EQ(childNamed(result.getThis(), "OUTPUTDATA"), nullptr) << c.what;
    if (c.oldResult) {
      EXPECT_FALSE(fs::exists(run.resultFile())) << c.what << ": the earlier result is gone";
    }
  }
}

// A version or bitness that is no plain token (letters, digits and dots, not first a dot) fails
// the job with a text naming it, before any file is written: a program outside the bin folder's
// generators (here one the job's path pieces would reach) is never run.
TEST(proelinkGenerator, AVersionThatIsNoPlainTokenFailsTheJobAndRunsNothing) {
  const std::string refused = "Teil konnte nicht erzeugt werden. Ungültige Version: ";
  struct caseS {
    const char* what;
    const std::string& job;
    std::string arguments;
    std::string token;
  } const cases[] = {
      {"a bitness leaving the tree", neutralJob, "--set 'VERSION=x ../../../evil'", "../../../evil"},
      {"a version with a separator", neutralJob, "--set 'VERSION=5/../../../../evil/x 64'",
       "5/../../../../evil/x"},
      {"a bitness of dots", neutralJob, "--set 'VERSION=5 ..'", ".."},
      {"a variable in the version", neutralJob, "--set 'VERSION=%TEMP% 64'", "%TEMP%"},
      {"a backslash in a native name", checkinJob,
       "--set 'INNAME=NATWILDFIREPART 3 ..\\..\\..\\..\\evil' --plugin ProEWildfirePlugin",
       "..\\..\\..\\..\\evil"},
  };
  int k = 0;
  for (const caseS& c : cases) {
    const runFolderC run("refused " + std::to_string(k++), true);
    // Where the pieces of the first case lead: a program that records its run as the fake does.
    fs::create_directories(run.at("evil"));
    fs::copy_file(QUIL_FAKEGEN, run.at("evil/wfgenx.exe"));
    const runS host = run.convert(c.job, c.arguments);
    EXPECT_EQ(host.status, 1) << c.what << "\n" << shown(host);
    EXPECT_TRUE(has(host, "zentrova: response text: " + refused + "\"" + c.token + "\"")) << c.what << "\n"
                                                                                          << shown(host);
    EXPECT_FALSE(fs::exists(run.at("record.psx"))) << c.what << ": no program ran";
    EXPECT_FALSE(fs::exists(run.jobFile())) << c.what;
  }
  // Dots inside a token are plain: "5.0" names wfgen5.0.exe, which is not there.
  const runFolderC run("dotted", true);
  const runS host = run.convert(neutralJob, "--set 'VERSION=5.0 64'");
  EXPECT_TRUE(has(host, "zentrova: response text: " + missingText)) << shown(host);
}
