// Conversions through the host program with the fake generator laid out in a copy of the
// installation tree, the temporary folder a folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostRun.h"
#include "nxlinkTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string outPlaceholder = "@OUT@";
const std::string noShellHost = std::string(QUIL_SOURCE_DIR) + "/" + nxlinkData + "/noshell-host.psx";

// The record of the one run of the fake; null (with a failure) when there is not exactly one.
metaObjectC oneRun(const nxRunFolderC& run, const std::string& what) {
  metaObjectC record = readTree(run.at("record.psx"));
  EXPECT_TRUE(record.isValidObj()) << what;
  EXPECT_EQ(record.isValidObj() ? metaops::nextSibling(record.getThis()) : nullptr, nullptr)
      << what << ": one run";
  return record;
}

std::vector<std::string> recorded(const metaObjectC& record, const char* key) {
  return textsOf(childNamed(record.getThis(), key));
}

// PATH as the test has it.
std::string ownPath() {
  const char* path = std::getenv("PATH");
  return path ? path : "";
}

// Replaces every placeholder in text: @TREE@, @TEMP@, @ROOT@ (the run folder) and @NX@.
std::string placed(std::string text, const nxRunFolderC& run) {
  const std::pair<std::string, std::string> places[] = {
      {"@TREE@", run.tree()},
      {"@TEMP@", run.temp()},
      {"@ROOT@", fs::path(run.at("record.psx")).parent_path().string()},
      {"@NX@", run.nxFolder()}};
  for (const auto& [placeholder, value] : places) {
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
      text.replace(at, placeholder.size(), value);
  }
  return text;
}

// The texts of the messages nxlink.cpp wrote to the log, in order.
std::vector<std::string> loggedMessages(const std::string& log) {
  std::vector<std::string> messages;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    // "[message] FILE:LINE: TEXT"
    const size_t place = line.find("/nxlink.cpp:");
    if (line.rfind("[message] ", 0) != 0 || place == std::string::npos) continue;
    const size_t text = line.find(": ", place);
    if (text != std::string::npos) messages.push_back(line.substr(text + 2));
  }
  return messages;
}

// What a run logs: the paths it uses and the command line as a user would type it.
std::string logging(const nxRunFolderC& run) {
  return "QUILCORE_LOG_MESSAGES=1 QUILCORE_LOG_FILE='" + run.at("log.txt") + "' ";
}

}  // namespace

TEST(nxlinkGenerator, ACheckInGivesTheGeneratorTheFileAsOneArgumentAndReadsItsResultBack) {
  const nxRunFolderC run("checkin");
  const runS host = run.convert(nxCheckinJob, "", logging(run) + "UGII_ROOT_DIR='" + run.nxFolder() + "'");
  ASSERT_EQ(host.status, 0) << shown(host);
  EXPECT_TRUE(has(host, "zentrova: conversion by PNXPlugin: ok 1, answer 0")) << shown(host);
  const metaObjectC record = oneRun(run, "checkin");
  EXPECT_EQ(recorded(record, "PROGRAM"), std::vector<std::string>{run.tree() + "/bin/x86/64/nxgen_v75.exe"});
  // The blanks and quotes of the file name neither split it nor add an argument.
  EXPECT_EQ(recorded(record, "ARGS"),
            (std::vector<std::string>{"/tmp/quil/in/flange 2\" \"b.jt", "METANATIVE"}));
  EXPECT_EQ(recorded(record, "PATH"), std::vector<std::string>{run.nxFolder() + ":" + ownPath()});
  const metaObjectC result = readTree(run.at("result.psx"));
  const metaObjectC written = readTree(run.resultFile());
  ASSERT_TRUE(written.isValidObj());
  EXPECT_TRUE(sameTree(metaops::firstChild(childNamed(result.getThis(), "OUTPUTDATA")), written.getThis()))
      << canon(result.getThis());
  EXPECT_EQ(childNamed(result.getThis(), "RESTEXT"), nullptr) << canon(result.getThis());
  const std::string generator = run.tree() + "/bin/x86/64/nxgen_v75.exe";
  const std::string file = "/tmp/quil/in/flange 2\" \"b.jt";
  EXPECT_EQ(loggedMessages(run.at("log.txt")),
            (std::vector<std::string>{file, generator, "\"" + generator + "\" \"" + file + "\" METANATIVE"}));
}

TEST(nxlinkGenerator, AModelToNxIsSavedWithEveryPoolPathAndGoesToTheGeneratorOfItsVersion) {
  const nxRunFolderC run("to-nx");
  const runS host =
      run.convert(run.writeToNxJob(run.nxFolder()), "--output '" + run.out() + "'", logging(run));
  ASSERT_EQ(host.status, 0) << shown(host);
  EXPECT_TRUE(has(host, "zentrova: conversion by PNXPlugin: ok 1, answer 0")) << shown(host);
  const metaObjectC record = oneRun(run, "to NX");
  EXPECT_EQ(recorded(record, "PROGRAM"), std::vector<std::string>{run.tree() + "/bin/x86/32/nxgen_v7.exe"});
  EXPECT_EQ(recorded(record, "ARGS"), std::vector<std::string>{run.jobFile()});
  EXPECT_EQ(recorded(record, "UGII_ROOT_DIR"), std::vector<std::string>{run.nxFolder()});
  EXPECT_EQ(recorded(record, "UGII_BASE_DIR"), std::vector<std::string>{run.at("nx")});
  EXPECT_EQ(recorded(record, "PATH"), std::vector<std::string>{run.nxFolder() + ":" + ownPath()});
  metaFixtureC expected(nxlinkData, "to-nx-ps3out.psx");
  placeFolder(expected.caseNode("ASSEMBLY"), outPlaceholder, run.out());
  EXPECT_TRUE(sameTree(readTree(run.jobFile()).getThis(), expected.caseNode("ASSEMBLY")));
  // The generator built every document there; nothing came back into the context.
  for (const char* document : {"flange.asm", "plate.prt", "bolted.asm", "bolt.prt", "nut.prt"})
    EXPECT_TRUE(fs::exists(fs::path(run.out()) / document)) << document;
  const metaObjectC result = readTree(run.at("result.psx"));
  EXPECT_EQ(childNamed(result.getThis(), "OUTPUTDATA"), nullptr);
  EXPECT_EQ(childNamed(result.getThis(), "RESTEXT"), nullptr) << canon(result.getThis());
  const std::string generator = run.tree() + "/bin/x86/32/nxgen_v7.exe";
  EXPECT_EQ(loggedMessages(run.at("log.txt")),
            (std::vector<std::string>{generator, run.jobFile(), run.nxFolder(),
                                      "\"" + generator + "\" \"" + run.jobFile() + "\""}));
}

TEST(nxlinkGenerator, EachFailureAnswersItsResponseText) {
  enum class jobE { checkin, toNx, toNxFromFile };
  // What lies in the temporary folder as header.io: nothing, a result of an earlier run, a folder
  // with a file in it (which cannot be removed).
  enum class staleE { none, result, folder };
  struct caseS {
    const char* what;
    jobE job;
    bool generators;
    const char* dependPath;   // of the job to NX
    const char* arguments;    // of the host
    const char* environment;  // of the host, after UGII_ROOT_DIR (the NX folder)
    const std::string& script;
    staleE stale;
    bool runnable;  // the generators can be executed
    unsigned answer;
    const char* text;  // the response text ("" none)
    bool started;      // the fake ran
  };
  const std::string root = "UGII_ROOT_DIR='@NX@' ";
  const caseS cases[] = {
      {"no NX root", jobE::checkin, true, "", "", "UGII_ROOT_DIR='@ROOT@/missing'", nxlinkHost, staleE::none,
       true, 1, "Umgebungsvariable UGII_ROOT_DIR ist nicht gesetzt", false},
      {"no generator", jobE::checkin, false, "", "", "", nxlinkHost, staleE::none, true, 1,
       "@TREE@/bin/x86/64/nxgen_v75.exe:kann nicht geöffnet werden", false},
      // The release code and the bitness of the input format name the generator; a variant is ignored.
      {"no generator of NX 4 32", jobE::checkin, false, "", "--set 'INNAME=NATUGNXDOC 4 32'", "", nxlinkHost,
       staleE::none, true, 1, "@TREE@/bin/x86/32/nxgen_v4.exe:kann nicht geöffnet werden", false},
      {"no generator of NX 6 64 XT", jobE::checkin, false, "", "--set 'INNAME=NATUGNXDOC 6 64 XT'", "",
       nxlinkHost, staleE::none, true, 1, "@TREE@/bin/x86/64/nxgen_v6.exe:kann nicht geöffnet werden", false},
      {"no result, an earlier one there", jobE::checkin, true, "", "", "FAKEGEN_NO_RESULT=1", nxlinkHost,
       staleE::result, true, 1, "metafile konnte nicht gefunden werden", true},
      {"an earlier result that cannot be removed", jobE::checkin, true, "", "", "", nxlinkHost,
       staleE::folder, true, 1, "Beim Erzeugen ist ein Fehler aufgetreten.", false},
      {"exit code 0", jobE::checkin, true, "", "", "FAKEGEN_EXIT=0", nxlinkHost, staleE::none, true, 1,
       "Beim Erzeugen ist ein Fehler aufgetreten.", true},
      {"exit code 2, to NX, in English", jobE::toNx, true, "@NX@", "", "FAKEGEN_EXIT=2 TAVORIN_LANGUAGE=en",
       nxlinkHost, staleE::none, true, 1, "An error occurred during creation.", true},
      {"a generator that cannot be started", jobE::checkin, true, "", "", "", nxlinkHost, staleE::none, false,
       1, "\nWScript.Shell\ncannot start '@TREE@/bin/x86/64/nxgen_v75.exe': Permission denied", false},
      {"no generator, to NX", jobE::toNx, false, "@NX@", "", "", nxlinkHost, staleE::none, true, 1,
       "\nWScript.Shell\ncannot start '@TREE@/bin/x86/32/nxgen_v7.exe': No such file or directory", false},
      {"no shell", jobE::checkin, true, "", "", "", noShellHost, staleE::none, true, 1,
       "\nInvoke\nCall on NULL object", false},
      {"no shell, to NX", jobE::toNx, true, "@NX@", "", "", noShellHost, staleE::none, true, 1,
       "\nInvoke\nCall on NULL object", false},
      {"an input file that does not read", jobE::toNxFromFile, true, "@NX@", "--input '@ROOT@/missing.ps3'",
       "", nxlinkHost, staleE::none, true, 1, "Fehlerhaftes Dokument wurde übergeben", false},
      {"a temporary folder that is missing", jobE::toNx, true, "@NX@", "", "TEMP='@ROOT@/missing'",
       nxlinkHost, staleE::none, true, 1,
       "@ROOT@/missing/ps3Out.ps3:PS3 Datei konnte nicht geschrieben werden.", false},
      {"an empty NX folder, a version without ;", jobE::toNx, true, "", "", "", nxlinkHost, staleE::none,
       true, 1, "path variable zu libnxopencpp.dll kann nicht gesetzt werden.", false},
      {"a missing NX folder, a version without ;", jobE::toNx, true, "@ROOT@/missing", "", "", nxlinkHost,
       staleE::none, true, 1, "path variable zu libnxopencpp.dll kann nicht gesetzt werden.", false},
      {"a missing NX folder, a second ; field that is missing", jobE::toNx, true, "",
       "--set 'VERSION=7 32;@ROOT@/missing'", "", nxlinkHost, staleE::none, true, 1,
       "path variable zu libnxopencpp.dll kann nicht gesetzt werden.", false},
      // The second field is used; the first names the generator.
      {"an empty NX folder, a second ; field", jobE::toNx, true, "", "--set 'VERSION=7 32;@NX@'", "",
       nxlinkHost, staleE::none, true, 0, "", true},
      {"an empty NX folder, a second ; field resolved, a third", jobE::toNx, true, "",
       "--set 'VERSION=7 32;$NXFOLDER;@ROOT@/missing'", "NXFOLDER='@NX@'", nxlinkHost, staleE::none, true, 0,
       "", true},
  };
  int k = 0;
  for (const caseS& c : cases) {
    const nxRunFolderC run("failed " + std::to_string(k++), c.generators);
    if (!c.runnable) {
      fs::permissions(fs::path(run.tree()) / "bin/x86/64/nxgen_v75.exe",
                      fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::remove);
    }
    if (c.stale == staleE::result)
      std::ofstream(run.resultFile()) << "CHECKINOUT( HEADER( SOURCE(\"earlier\") ) )\n";
    if (c.stale == staleE::folder) {
      fs::create_directories(run.resultFile());
      std::ofstream(run.resultFile() + "/inside") << "earlier\n";
    }
    const std::string job = c.job == jobE::checkin ? nxCheckinJob
                            : c.job == jobE::toNx  ? run.writeToNxJob(placed(c.dependPath, run))
                                                   : run.writeToNxJob(placed(c.dependPath, run), 0);
    const runS host = run.convert(job, "--output '" + run.out() + "' " + placed(c.arguments, run),
                                  placed(root + c.environment, run), c.script);
    EXPECT_EQ(host.status, static_cast<int>(c.answer)) << c.what << "\n" << shown(host);
    EXPECT_TRUE(has(host, "zentrova: conversion by PNXPlugin: ok 1, answer " + std::to_string(c.answer)))
        << c.what << "\n"
        << shown(host);
    const metaObjectC result = readTree(run.at("result.psx"));
    EXPECT_EQ(textOf(childNamed(result.getThis(), "RESTEXT")), placed(c.text, run)) << c.what;
    EXPECT_EQ(childNamed(result.getThis(), "OUTPUTDATA"), nullptr) << c.what;
    EXPECT_EQ(fs::exists(run.at("record.psx")), c.started) << c.what;
    if (c.stale == staleE::result) {
      EXPECT_FALSE(fs::exists(run.resultFile())) << c.what << ": the earlier result is gone";
    }
    if (c.answer == 0) {
      const metaObjectC record = oneRun(run, c.what);
      EXPECT_EQ(recorded(record, "UGII_ROOT_DIR"), std::vector<std::string>{run.nxFolder()}) << c.what;
      EXPECT_EQ(recorded(record, "PROGRAM"),
                std::vector<std::string>{run.tree() + "/bin/x86/32/nxgen_v7.exe"})
          << c.what;
    }
  }
}

// The temporary folder's name is passed as it is, in both directions: a variable reference or a
// backslash in it is part of the name, where the generator finds the job and leaves its result.
TEST(nxlinkGenerator, TheTemporaryFolderIsTakenByItsNameAsItIs) {
  int k = 0;
  for (const char* tempName : {"tmp $HOME", "tmp %PATH%", "tmp a\\b"}) {
    SCOPED_TRACE(tempName);
    const nxRunFolderC run("temp name " + std::to_string(k++), true, tempName);
    const runS checkin = run.convert(nxCheckinJob, "", "UGII_ROOT_DIR='" + run.nxFolder() + "'");
    ASSERT_EQ(checkin.status, 0) << shown(checkin);
    const metaObjectC result = readTree(run.at("result.psx"));
    const metaObjectC written = readTree(run.resultFile());
    ASSERT_TRUE(written.isValidObj());
    EXPECT_TRUE(sameTree(metaops::firstChild(childNamed(result.getThis(), "OUTPUTDATA")), written.getThis()));
    fs::remove(run.at("record.psx"));
    const runS toNx = run.convert(run.writeToNxJob(run.nxFolder()), "--output '" + run.out() + "'");
    ASSERT_EQ(toNx.status, 0) << shown(toNx);
    EXPECT_EQ(recorded(oneRun(run, "to NX"), "ARGS"), std::vector<std::string>{run.jobFile()});
  }
}

// A release or bitness that is no plain token (letters, digits and dots, not first a dot) fails
// the job with a text naming it: no program is run, also not one that the job's path pieces would
// reach outside the bin folder's generators, and no job file is written.
TEST(nxlinkGenerator, AReleaseThatIsNoPlainTokenFailsTheJobAndRunsNothing) {
  struct caseS {
    const char* what;
    bool toNx;
    std::string arguments;
    std::string token;
  } const cases[] = {
      {"a bitness leaving the tree, to NX", true, "--set 'VERSION=x ../../../evil'", "../../../evil"},
      {"the same with a fallback folder", true, "--set 'VERSION=x ../../../evil;@NX@'", "../../../evil"},
      {"a release with a separator, to NX", true, "--set 'VERSION=../../../../evil/x 64'",
       "../../../../evil/x"},
      {"a bitness leaving the tree, check-in", false,
       "--set 'INNAME=NATUGNXDOC x ../../../evil' --plugin PNXPlugin", "../../../evil"},
      {"a variable in the release, check-in", false, "--set 'INNAME=NATUGNXDOC $HOME 64' --plugin PNXPlugin",
       "$HOME"},
  };
  int k = 0;
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    const nxRunFolderC run("refused " + std::to_string(k++));
    fs::create_directories(run.at("evil"));
    fs::copy_file(QUIL_FAKEGEN, run.at("evil/nxgen_vx.exe"));
    const std::string job = c.toNx ? run.writeToNxJob(run.nxFolder()) : nxCheckinJob;
    const runS host = run.convert(job, "--output '" + run.out() + "' " + placed(c.arguments, run),
                                  "UGII_ROOT_DIR='" + run.nxFolder() + "'");
    EXPECT_EQ(host.status, 1) << shown(host);
    const metaObjectC result = readTree(run.at("result.psx"));
    EXPECT_EQ(textOf(childNamed(result.getThis(), "RESTEXT")), "Ungültige Version: \"" + c.token + "\"");
    EXPECT_FALSE(fs::exists(run.at("record.psx"))) << "no program ran";
    EXPECT_FALSE(fs::exists(run.jobFile()));
  }
}
