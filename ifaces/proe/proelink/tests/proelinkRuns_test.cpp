// The launcher plug-in of the build's installation tree run through the host program, as a user
// runs it: its description, its translations, its registration and the routine a job takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "proelinkTestSupport.h"

TEST(proelinkRuns, CapsPrintsTheExpectedDescription) {
  metaFixtureC fixture(proelinkData, "caps.psx");
  // Standard error is dropped here because the description is parsed from what the host prints; a
  // log line mixed into it would end up in the text that is read as a tree.
  const runS run = runHost("--module proelink --caps ProEWildfirePlugin", "2>/dev/null");
  ASSERT_EQ(run.status, 0) << shown(run);
  const metaObjectC description = printedDescription(run);
  // The stamp changes from build to build, so it is blanked before the comparison; all the rest of
  // the tree has to match the expected file.
  blankBuildStamp(description.getThis());
  EXPECT_TRUE(sameTree(description.getThis(), fixture.expected("CAPS")));
}

TEST(proelinkRuns, TheOptionsDescriptionIsInTheInstallationsLanguage) {
  struct caseS {
    const char* environment;
    const char* text;
  };
  // Only a language whose catalog holds a translation changes the text: "en" gives the English
  // one, while no setting, "de" and "fr" all end at the German source text.
  const caseS cases[] = {
      {"TAVORIN_LANGUAGE=en", "Path to the Pro/ENGINEER installation (proe.exe)"},
      {"-u TAVORIN_LANGUAGE", germanExeDirText},
      {"TAVORIN_LANGUAGE=de", germanExeDirText},  // the source language
      {"TAVORIN_LANGUAGE=fr", germanExeDirText},  // a catalog without translations
  };
  for (const caseS& c : cases) {
    // The entry becomes arguments of env, so "-u TAVORIN_LANGUAGE" takes the variable out of the
    // run even when the shell that started the tests has set it.
    const runS run = runHost("--module proelink --caps ProEWildfirePlugin", "2>/dev/null",
                             std::string("env ") + c.environment);
    ASSERT_EQ(run.status, 0) << c.environment << "\n" << shown(run);
    EXPECT_EQ(exeDirDescription(printedDescription(run).getThis()), c.text) << c.environment;
  }
}

TEST(proelinkRuns, TheHostJournalShowsTheRegistrationUnderTheClassName) {
  metaFixtureC expected(proelinkData, "journal.psx");
  const std::string journal = scratch("journal.psx");
  // The journal goes to its own file, so the printed description is not read here; --caps merely
  // gives the host something to do with the module.
  const runS run = runHost("--module proelink --host-script '" + minimalHost + "' --host-journal '" +
                           journal + "' --caps ProEWildfirePlugin");
  ASSERT_EQ(run.status, 0) << shown(run);
  metaTreePtrT written = nullptr;
  ASSERT_EQ(store().readFile(journal.c_str(), &written), 0u);
  const metaObjectC held(written, true);
  EXPECT_TRUE(sameTree(written, expected.caseNode("JOURNAL")));
}

TEST(proelinkRuns, TheInputFormatNameChoosesTheRoutineExactly) {
  struct caseS {
    const char* inName;
    const char* routine;
  };
  // The neutral job stays the same in each case and only its INNAME is replaced, so a different
  // routine can come only from the name.
  const caseS cases[] = {
      {"META3DV2", "ConvertMeta3DV2(options, callback)"},
      {"meta3dv2", "ConvertNative(options, callback)"},  // letter case counts
      {"NATWILDFIREPART 5 64", "ConvertNative(options, callback)"},
      {"NATWILDFIREUDF 3 32", "ConvertNative(options, callback)"},  // no road of its own
  };
  for (const caseS& c : cases) {
    const std::string log = scratch("trace.log");
    const std::string result = scratch("result.psx");
    // Cutting off the last part leaves the folder that holds the scratch paths, and that becomes
    // TEMP.
    const std::string temp = std::filesystem::path(scratch("temp")).parent_path().string();
    const runS run =
        runHost("--module proelink --convert '" + neutralJob +
                    "' --plugin ProEWildfirePlugin --set 'INNAME=" + c.inName + "' --result '" + result + "'",
                "2>&1", "env TEMP='" + temp + "' QUILCORE_LOG_TRACE=1 QUILCORE_LOG_FILE='" + log + "'");
    // Both routines fail with the same status and text, so these checks cannot tell them apart;
    // the trace below does.
    EXPECT_EQ(run.status, 1) << c.inName << "\n" << shown(run);
    EXPECT_TRUE(has(run, "zentrova: conversion by ProEWildfirePlugin: ok 1, answer 1")) << shown(run);
    EXPECT_TRUE(
        has(run, "zentrova: response text: Teil konnte nicht erzeugt werden. Generatormodul nicht verfügbar"))
        << c.inName << "\n"
        << shown(run);
    // Each traced operation: its entry, the status it answers, its exit. Both routines look for the
    // generator, which the installation tree lacks.
    const std::vector<std::pair<int, std::string>> expected = {{0, "convertMetaTree(opts, callback)"},
                                                               {0, c.routine},
                                                               {0, "ResolveHelperModule(options, outPath)"},
                                                               {1, "1"},
                                                               {1, ""},
                                                               {1, "1"},
                                                               {1, ""},
                                                               {1, "1"},
                                                               {1, ""}};
    // The list is compared whole and in order: three nested entries, then a status "1" and an exit
    // for each, innermost first, nine records in all. One more traced call would fail the case.
    EXPECT_EQ(pluginTraces(log, "ProEWildfirePlugin.cpp", "convertMetaTree(opts, callback)"), expected)
        << c.inName;
  }
}
