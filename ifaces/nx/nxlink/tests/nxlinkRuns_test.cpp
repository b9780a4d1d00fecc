// The NX launcher plug-in of the build's installation tree run through the host program, as a user
// runs it: its description, the update of its option page and the road a job takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "nxlinkTestSupport.h"

// Starts the host program once per case with the NX plug-in loaded and judges the run only by what
// it leaves behind: exit status, printed text, result files and trace log. The first two tests
// parse the printed description, the third compares an updated option page and the host's journal
// with a fixture, and the last one runs conversions that stop early. Input reaches a run through
// its command line, its environment and the files these name, so every setting a case depends on
// is part of the run it starts.
TEST(nxlinkRuns, CapsPrintsTheExpectedDescription) {
  metaFixtureC fixture(nxlinkData, "caps.psx");
  // The error stream is dropped because the output is parsed as a tree; the page update and the
  // conversions merge it instead, as they search the output for messages.
  const runS run =
      runHost("--module nxlink --host-script '" + minimalHost + "' --caps PNXPlugin", "2>/dev/null");
  ASSERT_EQ(run.status, 0) << shown(run);
  const metaObjectC description = printedDescription(run);
  blankBuildStamp(description.getThis());
  EXPECT_TRUE(sameTree(description.getThis(), fixture.expected("CAPS")));
}

TEST(nxlinkRuns, TheOptionsDescriptionIsInTheInstallationsLanguage) {
  struct caseS {
    const char* language;
    const char* text;
  };
  // The "fr" row expects the German sentence, so the table also pins the answer for a language
  // that gets no text of its own here.
  const caseS cases[] = {
      {"en", "Please choose the application folder that holds the file ugraf.exe"},
      {"de", "Bitte wählen Sie das Applikationsverzeichnis aus, in dem die Datei ugraf.exe liegt"},
      {"fr", "Bitte wählen Sie das Applikationsverzeichnis aus, in dem die Datei ugraf.exe liegt"},
  };
  for (const caseS& c : cases) {
    const runS run =
        runHost(std::string("--language ") + c.language + " --module nxlink --caps PNXPlugin", "2>/dev/null");
    ASSERT_EQ(run.status, 0) << c.language << "\n" << shown(run);
    const metaObjectC description = printedDescription(run);
    const metaTreePtrT item = findKey(description.getThis(), "OPTITEM");
    EXPECT_EQ(textOf(findKey(metaops::firstChild(item), "DESC")), c.text) << c.language;
  }
}

TEST(nxlinkRuns, UpdatePagesFillsTheNxFolderOfTheModelPairFromTheNxRoot) {
  metaFixtureC fixture(nxlinkData, "update-pages.psx");
  const std::string root = scratch("UGII");
  std::filesystem::create_directories(root);
  // Each name is also the key of the expected page in the fixture. MISSINGROOT points the variable
  // at a folder below the root that is not created.
  for (const char* name : {"FILLED", "MISSINGROOT"}) {
    const bool filled = std::string(name) == "FILLED";
    const std::string result = scratch("pages.psx");
    const std::string journal = scratch("journal.psx");
    const runS run = runHost("--module nxlink --host-script '" + minimalHost + "' --host-journal '" +
                                 journal + "' --update-pages '" + toNxJob + "' --result '" + result + "'",
                             "2>&1", "env UGII_ROOT_DIR='" + (filled ? root : root + "/missing") + "'");
    ASSERT_EQ(run.status, 0) << name << "\n" << shown(run);
    EXPECT_TRUE(has(run, "zentrova: updateOptionPages by PNXPlugin: answer 0")) << shown(run);
    const metaObjectC pages = readTree(result);
    // The scratch path is no fixed text, so it is replaced before comparing. Only whole strings
    // equal to the root change: "<root>/missing" would stay as it is.
    showRoot(pages.getThis(), root);
    EXPECT_TRUE(sameTree(pages.getThis(), fixture.expected(name))) << name;
    // Both cases share one expected journal, so what it records must not depend on whether the NX
    // root exists.
    EXPECT_TRUE(sameTree(readTree(journal).getThis(), fixture.caseNode("JOURNAL"))) << name;
  }
}

TEST(nxlinkRuns, TheFormatNamesChooseTheRoadInsideTraceScopes) {
  struct caseS {
    const char* inName;
    const char* name;
    const char* road;
    const char* text;
  };
  // Each road fails at its first test: to NX (after naming the generator) the job's NX folder is
  // missing, the native road has no NX root.
  const caseS cases[] = {
      {"META3DV2", "UNIGRAPHICS_NX_3D", "fromPs3( options )", nxFolderMissingText},
      {"meta3dv2", "METANATIVE", "toMetaNative( options )", rootMissingText},  // letter case counts
      {"meta3dv2", "UNIGRAPHICS_NX_3D", nullptr, environmentBrokenText},       // neither road
  };
  for (const caseS& c : cases) {
    const std::string log = scratch("trace.log");
    const std::string result = scratch("result.psx");
    const std::string temp = std::filesystem::path(scratch("temp")).parent_path().string();
    // UGII_ROOT_DIR is removed from the environment, otherwise an NX installation on the test
    // machine would carry the native road past its first test.
    const runS run = runHost(
        "--module nxlink --convert '" + toNxJob + "' --plugin PNXPlugin --set 'INNAME=" + c.inName +
            "' --set 'NAME=" + c.name + "' --result '" + result + "'",
        "2>&1",
        "env -u UGII_ROOT_DIR TEMP='" + temp + "' QUILCORE_LOG_TRACE=1 QUILCORE_LOG_FILE='" + log + "'");
    EXPECT_EQ(run.status, 1) << c.inName << "\n" << shown(run);
    EXPECT_TRUE(has(run, "zentrova: conversion by PNXPlugin: ok 1, answer 1")) << shown(run);
    EXPECT_TRUE(has(run, std::string("zentrova: response text: ") + c.text)) << c.inName << "\n"
                                                                             << shown(run);
    // Each traced operation: its entry, the status it answers, its exit.
    std::vector<std::pair<int, std::string>> expected = {{0, "convertMetaTree( opts, callback)"}};
    // Kind 0 is an entry, kind 1 a status or an exit. The first row expects eight records: three
    // entries, the empty exit of getUGExeName, then "1" and an exit for the road and again for
    // convertMetaTree. The second expects six, the third three.
    if (c.road) expected.insert(expected.end(), {{0, c.road}});
    if (c.road && std::string(c.road) == "fromPs3( options )")
      expected.insert(expected.end(), {{0, "getUGExeName( inName )"}, {1, ""}});
    if (c.road) expected.insert(expected.end(), {{1, "1"}, {1, ""}});
    expected.insert(expected.end(), {{1, "1"}, {1, ""}});
    EXPECT_EQ(pluginTraces(log, "nxlink.cpp", "convertMetaTree( opts, callback)"), expected) << c.inName;
  }
}
