// The host program's translator runs (--caps, --convert) with the sample plug-in of the build's
// installation tree, run as a user runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "hostRun.h"

namespace {

// Each test builds a command line, starts the host through runHost and checks the exit status (0
// for success, 1 for a job or plug-in that fails, 2 for bad usage) and, in most of them, the lines
// the run prints. What a run writes to disk is read back through store() and compared with trees
// kept in the data folder: expectResult compares selected parts, sameTree and journalIs compare
// whole trees. File names come from resultPath before a run starts, because asking for a name also
// deletes what an earlier run left there.
const std::string dataFolder = std::string(QUIL_SOURCE_DIR) + "/ifaces/translator/tests/data";
const std::string fileJob = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/convert-file.psx";
const std::string minimalHost = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/minimal-host.psx";

// A fresh file name for a run's result.
std::string resultPath(const std::string& name) {
  // The process id in the folder name keeps test programs that run at the same time from deleting
  // or reading each other's files.
  const std::filesystem::path folder =
      std::filesystem::path(QUIL_TEST_BIN_DIR) / ("runs-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / (name + ".psx");
  // Without this removal a leftover file could pass for the new run's result, and the checks that
  // no result was written would fail. Asking for a name again therefore discards the earlier file
  // of that name.
  std::filesystem::remove(path);
  return path.string();
}

// The first element with the key in the node's subtree (the node included), in pre-order.
metaTreePtrT findKey(metaTreePtrT node, const std::string& key) {
  // The loop goes along the sibling chain and the recursion enters it at a first child, so a
  // search also covers the siblings that follow the start node. A null node skips the loop and
  // gives null.
  for (; node; (void)store().getNextSibling(node, &node)) {
    int32_t isKey = 0;
    if (store().isKey(node, &isKey) == 0 && isKey && keyOf(node) == key) return node;
    metaTreePtrT child = nullptr;
    (void)store().getFirstChild(node, &child);
    // Descending before the loop moves on makes the order pre-order: a match deep under this node
    // wins over one at its next sibling.
    if (metaTreePtrT found = findKey(child, key)) return found;
  }
  return nullptr;
}

metaTreePtrT firstChild(metaTreePtrT node) {
  metaTreePtrT child = nullptr;
  // Null passes through, so findKey and firstChild can be nested without checks between them; a
  // key that is missing reaches the final comparison as null.
  if (node) (void)store().getFirstChild(node, &child);
  return child;
}

// The written context holds each child of the expected RESULT (compared with its first element
// of that key) and none of the keys its ABSENT lists.
void expectResult(const std::string& path, metaTreePtrT expected, const std::string& what) {
  metaTreePtrT written = nullptr;
  // A failed ASSERT leaves just this function. The calling test goes on with its next case, which
  // is why the messages carry the case's name.
  ASSERT_EQ(store().readFile(path.c_str(), &written), 0u) << what << ": no result " << path;
  for (metaTreePtrT part = firstChild(expected); part; (void)store().getNextSibling(part, &part)) {
    if (keyOf(part) == "ABSENT") {
      // The children of ABSENT are bare keys, looked for in the whole written tree and not just at
      // its top level.
      for (metaTreePtrT key = firstChild(part); key; (void)store().getNextSibling(key, &key)) {
        EXPECT_EQ(findKey(written, keyOf(key)), nullptr) << what << ": " << keyOf(key) << " is there";
      }
      continue;
    }
    const metaTreePtrT actual = findKey(written, keyOf(part));
    EXPECT_NE(actual, nullptr) << what << ": no " << keyOf(part);
    // A missing part is reported once and the remaining parts are still compared.
    if (actual) {
      EXPECT_TRUE(sameTree(actual, part)) << what;
    }
  }
  (void)store().releaseNode(written);
}

}  // namespace

TEST(zentrovaConvert, RunsTheJobThroughTheSampleAndReportsStatusAndResponseText) {
  // The fixture is given the folder relative to the source root. With a root of /src (4
  // characters) substr(5) also drops the slash and leaves ifaces/translator/tests/data.
  metaFixtureC fixture(dataFolder.substr(std::string(QUIL_SOURCE_DIR).size() + 1), "runs.psx");
  struct caseS {
    const char* what;
    std::string arguments;
    int status;
    std::vector<std::string> lines;
  };
  const std::string ok0 = "zentrova: conversion by PSamplePlugin: ok 1, answer 0";
  // A case passes with status 0 only when the plug-in accepts the job and answers 0. An answer of
  // 1, a refusal (ok 0, after which nothing is converted) and an exception all give status 1, each
  // with a line of its own.
  const caseS cases[] = {
      {"DONE",
       "",
       0,
       {ok0, "zentrova: response text: Umwandlung beendet.", "  engine: progress: setProgress 50 Halbzeit",
        "  engine: progress: setProgress 100 Umwandlung beendet."}},
      {"PLUGIN", "--plugin PSamplePlugin --set NAME=OTHERFORMAT", 0, {ok0}},
      {"OPTIONS",
       "--input /tmp/quil/in/nut.u3d --set VERSION=AP203 --output /tmp/quil/other --entry sampleNote=kept",
       0,
       {ok0}},
      {"FAILED",
       "--entry sampleAnswer=1",
       1,
       {"zentrova: conversion by PSamplePlugin: ok 1, answer 1",
        "zentrova: response text: Umwandlung fehlgeschlagen."}},
      {"REFUSED",
       "--entry samplePrecondition=0",
       1,
       {"zentrova: conversion by PSamplePlugin: ok 0, not converted"}},
      {"THROWN",
       "--entry sampleAnswer=throw",
       1,
       {"zentrova: conversion by PSamplePlugin: ok 1, it threw: the sample conversion throws on request"}},
      {"GERMAN", "--language de", 0, {ok0, "zentrova: response text: Die Umwandlung ist beendet."}},
  };
  for (const caseS& c : cases) {
    // The case's name serves three times: as the result's file name, as the key of the expected
    // tree in runs.psx and as the message prefix. A new case needs an entry of that name in
    // runs.psx.
    const std::string result = resultPath(c.what);
    const runS run =
        runHost("--module psample --convert '" + fileJob + "' --result '" + result + "' " + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << shown(run);
    for (const std::string& line : c.lines)
      EXPECT_TRUE(has(run, line)) << c.what << ": " << line << "\n" << shown(run);
    // The result is read for the failing cases too: a job that reached a plug-in leaves a written
    // context even when it was refused or threw.
    expectResult(result, fixture.expected(c.what), c.what);
  }
}

TEST(zentrovaConvert, AJobNoPlugInTakesFailsWithoutAResult) {
  struct caseS {
    std::string arguments;
    std::string line;
  };
  // The first and third cases fail on the pair of formats, not on one name alone: NOSUCH is no
  // known input, while SAMPLETREE is refused here for the input U3DFILE. The second fails because
  // the plug-in asked for by name is not registered.
  const caseS cases[] = {
      {"--set INNAME=NOSUCH", "zentrova: no translator plug-in converts \"NOSUCH\" to \"STEPFILE\""},
      {"--plugin NoSuchPlugin", "zentrova: no translator plug-in NoSuchPlugin is registered"},
      {"--language fr --set NAME=SAMPLETREE",
       "zentrova: no translator plug-in converts \"U3DFILE\" to \"SAMPLETREE\""},
  };
  for (const caseS& c : cases) {
    const std::string result = resultPath("none");
    const runS run =
        runHost("--module psample --convert '" + fileJob + "' --result '" + result + "' " + c.arguments);
    EXPECT_EQ(run.status, 1) << c.arguments << "\n" << shown(run);
    EXPECT_TRUE(has(run, c.line)) << c.arguments << "\n" << shown(run);
    // The three cases share one file name, and resultPath cleared it before each run, so a file
    // found here was written by this run.
    EXPECT_FALSE(std::filesystem::exists(result)) << c.arguments;
  }
}

TEST(zentrovaConvert, ATreeInputAndNamesRelativeToTheJobsFolder) {
  const std::string result = resultPath("tree");
  const std::string part = std::string(QUIL_SOURCE_DIR) + "/samples/m3d/part.psx";
  const runS run = runHost("--module psample --convert '" + dataFolder + "/convert-tree.psx' --input '" +
                           part + "' --result '" + result + "'");
  // The checks below read what this run wrote, so a failed run ends the test here.
  ASSERT_EQ(run.status, 0) << shown(run);
  metaTreePtrT written = nullptr;
  ASSERT_EQ(store().readFile(result.c_str(), &written), 0u);
  metaTreePtrT input = nullptr;
  ASSERT_EQ(store().readFile(part.c_str(), &input), 0u);
  // INPUTDATA holds the input's first tree, and the sample's copy of it came back.
  EXPECT_TRUE(sameTree(firstChild(findKey(written, "INPUTDATA")), input));
  // The inner findKey narrows the search to start at OUTPUTDATA, so an INPUT that stands earlier
  // in the context is not taken for the plug-in's copy.
  EXPECT_TRUE(sameTree(firstChild(findKey(findKey(written, "OUTPUTDATA"), "INPUT")), input));
  std::string location;
  ASSERT_EQ(store().getStringText(firstChild(findKey(written, "OUTPUTLOCATION")), &location), 0u);
  // The job's relative output folder is expected to be resolved against the folder of the job
  // file, not the working directory. lexically_normal works on the text alone, so out/trees need
  // not exist.
  EXPECT_EQ(location, (std::filesystem::path(dataFolder) / "out/trees").lexically_normal().string());
  metaops::releaseChain(input);
  (void)store().releaseNode(written);
}

TEST(zentrovaConvert, TheHostJournalHoldsTheFormatManagersCallsAndTheProgress) {
  const std::string journal = resultPath("journal");
  const runS run = runHost("--module psample --host-script '" + minimalHost + "' --host-journal '" + journal +
                           "' --convert '" + fileJob + "'");
  ASSERT_EQ(run.status, 0) << shown(run);
  metaTreePtrT written = nullptr;
  metaTreePtrT expected = nullptr;
  ASSERT_EQ(store().readFile(journal.c_str(), &written), 0u);
  ASSERT_EQ(store().readFile((dataFolder + "/journal.psx").c_str(), &expected), 0u);
  // The journal is compared as a whole tree, so a call the job adds or drops means that
  // journal.psx has to change with it.
  EXPECT_TRUE(sameTree(written, expected));
  (void)store().releaseNode(written);
  (void)store().releaseNode(expected);
}

TEST(zentrovaConvert, CapsPrintsTheDescriptionOfARegisteredPlugin) {
  metaFixtureC fixture(dataFolder.substr(std::string(QUIL_SOURCE_DIR).size() + 1), "runs.psx");
  // Standard error is dropped because the printed text is parsed as one tree below, and a message
  // mixed into it would spoil the parse.
  const runS run = runHost("--module psample --caps PSamplePlugin", "2>/dev/null");
  ASSERT_EQ(run.status, 0) << shown(run);
  // The text has to be fetched first: the local variable declared next hides the function printed.
  const std::string description = printed(run);
  metaTreePtrT printed = nullptr;
  ASSERT_EQ(store().parseString(description, &printed), 0u) << description;
  // The build's date and time cannot be expected.
  const metaTreePtrT date = firstChild(findKey(printed, "DATE"));
  ASSERT_NE(date, nullptr);
  std::string stamp;
  EXPECT_EQ(store().getStringText(date, &stamp), 0u);
  EXPECT_TRUE(isCompilerStamp(stamp)) << stamp << ": the compiler's date, a colon and its time";
  // The stamp differs from build to build, so its form is checked first and its text is then
  // emptied, which lets the rest of the description be compared with CAPS in one step.
  ASSERT_EQ(store().setStringText(date, ""), 0u);
  EXPECT_TRUE(sameTree(printed, fixture.expected("CAPS")));
  (void)store().releaseNode(printed);

  const runS missing = runHost("--module psample --caps NoSuchPlugin");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(has(missing, "zentrova: no translator plug-in NoSuchPlugin is registered")) << shown(missing);
}

TEST(zentrovaConvert, RefusesBadArgumentsAsBadUsage) {
  struct caseS {
    std::string arguments;
    std::string line;
  };
  // The jobs j and k are mere placeholders, since the complaint expected is about the options
  // themselves. The refusals cover a missing equals sign, a key that starts with a digit, an empty
  // key, a repeated option, options without the job they belong to, two jobs at once and a missing
  // value.
  const caseS cases[] = {
      {"--convert j --set NAME", "zentrova: option --set takes KEY=TEXT with a key word, not 'NAME'"},
      {"--convert j --set 1NAME=x", "zentrova: option --set takes KEY=TEXT with a key word, not '1NAME=x'"},
      {"--convert j --entry =x", "zentrova: option --entry takes KEY=TEXT, not '=x'"},
      {"--convert j --convert k", "zentrova: option --convert given twice"},
      {"--input x",
       "zentrova: options --input, --output, --set, --entry, --plugin and --result need --convert or "
       "--update-pages"},
      {"--convert j --update-pages k",
       "zentrova: options --convert and --update-pages run one job each: give one of them"},
      {"--convert", "zentrova: option --convert needs a value"},
      {"--mesh-out m", "zentrova: option --mesh-out needs --convert"},
  };
  for (const caseS& c : cases) {
    const runS run = runHost(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_TRUE(has(run, c.line)) << c.arguments << "\n" << shown(run);
  }
}

namespace {

// An installation tree of the test's own: the build's outside libraries and the given modules.
class treeC {
 public:
  explicit treeC(const std::vector<std::filesystem::path>& modules) {
    // mkdtemp writes the unique name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/translator-tree-XXXXXX";
    if (mkdtemp(name)) root_ = name;
    const std::filesystem::path bin = root_ / "bin" / "x86" / "64";
    std::filesystem::create_directories(bin);
    for (const char* library : {"QuilCore.so", "QuilMetaApi.so", "quilwin32sys.so"})
      std::filesystem::copy_file(std::filesystem::path(QUIL_INST_DIR "/bin/x86/64") / library, bin / library);
    for (const auto& module : modules) std::filesystem::copy_file(module, bin / module.filename());
  }
  // The folder goes with the object, so a treeC must outlive the runs that get its root through
  // --inst.
  ~treeC() { std::filesystem::remove_all(root_); }
  std::string root() const { return root_.string(); }

 private:
  std::filesystem::path root_;
};

// The journal file equals the tree.
::testing::AssertionResult journalIs(const std::string& path, metaTreePtrT expected) {
  // Answering an AssertionResult instead of asserting lets the caller add its case name, and a
  // journal that cannot be read becomes an ordinary failure.
  metaTreePtrT written = nullptr;
  if (store().readFile(path.c_str(), &written) != 0)
    return ::testing::AssertionFailure() << "no journal " << path;
  ::testing::AssertionResult result = sameTree(written, expected);
  (void)store().releaseNode(written);
  return result;
}

}  // namespace

TEST(zentrovaUpdatePages, ThePluginUpdatesThePagesOfItsOwnDescription) {
  metaFixtureC fixture(dataFolder.substr(std::string(QUIL_SOURCE_DIR).size() + 1), "pages.psx");
  const std::string result = resultPath("pages");
  const std::string journal = resultPath("pages-journal");
  const runS run =
      runHost("--module psample --host-script '" + minimalHost + "' --host-journal '" + journal +
              "' --update-pages '" + fileJob + "' --plugin PSamplePlugin --result '" + result + "'");
  ASSERT_EQ(run.status, 0) << shown(run);
  EXPECT_TRUE(has(run, "zentrova: updateOptionPages by PSamplePlugin: answer 0")) << shown(run);
  EXPECT_TRUE(has(run, "  engine: PSamplePlugin: updateOptionPages U3DFILE 0 STEPFILE 0: answer 0"))
      << shown(run);
  metaTreePtrT pages = nullptr;
  ASSERT_EQ(store().readFile(result.c_str(), &pages), 0u);
  EXPECT_TRUE(sameTree(pages, fixture.expected("PAGES")));
  (void)store().releaseNode(pages);
  // One run is checked from two sides: its result file holds the updated pages, its journal the
  // calls made to the host.
  EXPECT_TRUE(journalIs(journal, fixture.expected("UPDATED")));
}

TEST(zentrovaUpdatePages, FailuresEndWithStatus1AndTheReason) {
  metaFixtureC fixture(dataFolder.substr(std::string(QUIL_SOURCE_DIR).size() + 1), "pages.psx");
  // Built once before the loop and kept to the end of the test, because the NOEXTENSION case runs
  // on this tree, whose one module is the start probe.
  const treeC probeTree({QUIL_TEST_BIN_DIR "/start_module/startprobe.so"});
  struct caseS {
    const char* what;  // the case of pages.psx with the expected journal
    std::string arguments;
    std::string line;
  };
  // The trailing space lets a case append its options directly. Cases with another module or job
  // spell out their whole command line.
  const std::string sample = "--module psample --update-pages '" + fileJob + "' ";
  // Both NOPLUGIN cases expect the same journal, whether the plug-in was sought by formats or by
  // name. The ANSWER1 case shows that --set may be repeated, and that SAMPLETREE does find a
  // plug-in when the input is META3DV2.
  const caseS cases[] = {
      {"NOPLUGIN", sample + "--set INNAME=NOSUCH",
       "zentrova: no translator plug-in converts \"NOSUCH\" to \"STEPFILE\""},
      {"NOPLUGIN", sample + "--plugin NoSuchPlugin",
       "zentrova: no translator plug-in NoSuchPlugin is registered"},
      {"NOEXTENSION",
       "--inst '" + probeTree.root() + "' --module startprobe --update-pages '" + fileJob +
           "' --plugin probePluginC",
       "zentrova: probePluginC has no option pages to update (no mzITranslatorDialogExt)"},
      {"ANSWER1", sample + "--set INNAME=META3DV2 --set NAME=SAMPLETREE",
       "zentrova: updateOptionPages by PSamplePlugin: answer 1"},
      {"THROWN", "--module psample --update-pages '" + dataFolder + "/pages-badmode.psx'",
       "zentrova: updateOptionPages by PSamplePlugin: it threw: no output mode -1"},
  };
  for (const caseS& c : cases) {
    const std::string result = resultPath("failed-pages");
    // The name is reused for each case; clearing it first keeps journalIs from comparing the
    // journal of the case before.
    const std::string journal = resultPath("failed-journal");
    const runS run = runHost(c.arguments + " --host-script '" + minimalHost + "' --host-journal '" + journal +
                             "' --result '" + result + "'");
    EXPECT_EQ(run.status, 1) << c.what << "\n" << shown(run);
    EXPECT_TRUE(has(run, c.line)) << c.what << ": " << c.line << "\n" << shown(run);
    EXPECT_TRUE(journalIs(journal, fixture.expected(c.what))) << c.what;
  }
}
