// The plug-in module jtout of the installation tree through the host program, as a user runs it:
// the bracket sample as the catalog's assembly, the post actions the geometry library journals
// for the job's thread and cut options, the file read back with the JT toolkit's reader, the
// option-page update with the library's configuration file, and refused conversions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "geomcore/geomcoreFixture.h"
#include "jt/jtControl.h"
#include "translatorJobOptions.h"
#include "translators/jt/JtMeshWriterC.h"

namespace {

namespace fs = std::filesystem;

const std::string job = QUIL_SOURCE_DIR "/samples/jobs/jtout.psx";
const std::string bracket = QUIL_SOURCE_DIR "/samples/geomcore/bracket.gca";
const std::string fixtures = QUIL_SOURCE_DIR "/translators/jt/tests/fixtures/";
// This file lies in the installation tree, not in a test's own folder, so whatever a test writes
// here would reach later runs unless it is removed.
const fs::path pluginConfig = fs::path(QUIL_INST_DIR) / "bin/x86/64/jtout.cfg";

fs::path freshFolder(const std::string& name) { return freshTestFolder(QUIL_TEST_BIN_DIR, "jtout", name); }

// Runs the host program to its end and returns its exit code and output. The journal setting is
// passed only when a path is given, so runs that do not look at the journal leave it unset.
childResultS runZentrova(const std::vector<std::string>& arguments, const fs::path& journal = {}) {
  childRunS run;
  run.program = std::string(QUIL_INST_DIR) + "/bin/x86/64/zentrova";
  run.arguments = arguments;
  run.settings = {{"TAVORIN", std::string(QUIL_INST_DIR)}};
  if (!journal.empty()) run.settings.emplace_back("QUILGEOMCORE_JOURNAL", journal.string());
  run.timeoutSeconds = 60;
  return runChildProcess(run);
}

using optionS = jobOptionS;

// The sample job with the changes, written into folder.
fs::path jobWith(const fs::path& folder, const std::vector<optionS>& changes) {
  // The sample job is read afresh on each call and only the copy in folder is written, so the
  // changes of one case never reach the next one or the sample itself.
  metaTreePtrT root = nullptr;
  EXPECT_EQ(store().readFile(job.c_str(), &root), 0u);
  const metaObjectC tree(root, true);
  changeJobOptions(tree.getThis(), changes);
  const fs::path path = folder / "job.psx";
  int32_t written = 0;
  EXPECT_EQ(store().writeFile(tree.getThis(), path.c_str(), 1, 1, &written), 0u);
  EXPECT_EQ(written, 1);
  return path;
}

// A file that cannot be opened gives an empty string. The journal comparison still fails then,
// since each expected journal has at least its thread line.
std::string contents(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file that cannot be read records a failure and yields an empty record, so the caller carries
// on and its own comparison reports as well.
jtControl::fileRecordS readBack(const fs::path& path) {
  std::string message;
  std::optional<jtControl::fileRecordS> file = jtControl::readFilePath(path.string(), message);
  EXPECT_TRUE(file) << message;
  return file.value_or(jtControl::fileRecordS{});
}

// The triangles of each part group (the root group's children), in the file's order.
std::vector<size_t> trianglesPerPart(const jtControl::fileRecordS& file) {
  std::vector<size_t> counts;
  for (const jtControl::nodeRecordS& node : file.nodes) {
    // A group at depth 2 opens a new count and deeper nodes add to the latest one, so this relies
    // on a part's group coming before its contents. A part that lost all its triangles still shows
    // as 0, as in {3, 0}; nodes met before the first part are ignored.
    if (node.path.size() == 2 && node.kind == "group") counts.push_back(0);
    if (node.path.size() > 2 && !counts.empty()) counts.back() += node.primitives.size();
  }
  return counts;
}

std::vector<std::string> convertArguments(const fs::path& jobFile, const fs::path& location) {
  return {"--module",   "jtout", "--convert", jobFile.string(),
          "--assembly", bracket, "--set",     "OUTPUTLOCATION=" + location.string()};
}

}  // namespace

// Each case changes options of the sample job, converts the bracket and checks both ends: the
// actions journalled and the triangles left in the file. Fractions are cut toward zero for the
// thread (2.9 gives 2, -1.5 gives -1), yet 0.5 is enough to switch a cut on. The second cut has no
// effect without the first. The cut at z 10 removes the plate triangle centred at z 13.3 and the
// whole flange, leaving {3, 0}; the one at x 20 then takes the plate triangle at x 26.7 and one of
// the floor, leaving {1, 0}.
TEST(jtout, TheThreadAndCutOptionsBecomeThePostActionsOfTheMeshRetrieval) {
  struct caseS {
    const char* name;
    std::vector<optionS> changes;
    // The whole journal text, in order: the thread line first, then one line per cut with two
    // points one unit apart along the cut's axis.
    std::string journal;
    std::vector<size_t> triangles;  // of the two parts in the written file
  };
  // The bracket: the angle's floor at z 0, its standing plate up to z 20 (triangle centres at
  // z 6.7 and 13.3, x 26.7 and 13.3), the flange at z 20.
  const std::vector<caseS> cases = {
      {"no changes", {}, "thread 0\n", {4, 4}},
      {"thread 2.9", {{"THREADPAGE", "threadModus", 2.9}}, "thread 2\n", {4, 4}},
      {"thread -1.5", {{"THREADPAGE", "threadModus", -1.5}}, "thread -1\n", {4, 4}},
      {"no thread page", {{"THREADPAGE", nullptr, 0}}, "thread 0\n", {4, 4}},
      {"second cut alone", {{"CUTPAGE", "useCut2", 1}}, "thread 0\n", {4, 4}},
      {"first cut at 0.5",
       {{"CUTPAGE", "useCut1", 0.5}, {"CUTPAGE", "moveAxis1", 10}},
       "thread 0\ncut (0 0 10) (0 0 11)\n",
       {3, 0}},
      {"two cuts",
       {{"CUTPAGE", "useCut1", 1},
        {"CUTPAGE", "moveAxis1", 10},
        {"CUTPAGE", "useCut2", 1},
        {"CUTPAGE", "cutAxis2", 0.7},
        {"CUTPAGE", "moveAxis2", 20}},
       "thread 0\ncut (0 0 10) (0 0 11)\ncut (20 0 0) (21 0 0)\n",
       {1, 0}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = freshFolder("actions");
    const fs::path location = folder / "bracket.jt";
    const childResultS run =
        runZentrova(convertArguments(jobWith(folder, c.changes), location), folder / "journal.txt");
    // Without a successful run there is no journal or file worth reading, so the test stops here
    // with the host's error output.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(contents(folder / "journal.txt"), c.journal);
    EXPECT_EQ(trianglesPerPart(readBack(location)), c.triangles);
  }
}

// The expected file comes from calling JtMeshWriterC directly on the same assembly, so the plug-in
// is measured against the writer and not against a stored file. Only the nodes are compared. The
// second run names the plug-in and gives the output name in lower case.
TEST(jtout, WritesTheFileTheSceneWriterWritesForTheAssemblyWhateverTheCaseOfTheOutputName) {
  std::string message;
  const refHandle<FEMeshAssemblyC> assembly = geomcoreReadFixtureFile(bracket.c_str(), message);
  ASSERT_FALSE(assembly.isNull()) << message;
  const fs::path folder = freshFolder("same");
  {
    // The inner block ends the writer's life before its file is read back.
    JtMeshWriterC writer(QString::fromStdString((folder / "expected.jt").string()));
    ASSERT_TRUE(writer.writeAssembly(*assembly));
  }
  const jtControl::fileRecordS expected = readBack(folder / "expected.jt");
  const std::vector<std::vector<std::string>> extras = {{}, {"--plugin", "PMeshPlugin", "--set", "NAME=jt"}};
  for (const std::vector<std::string>& extra : extras) {
    const fs::path location = folder / "bracket.jt";
    // The file of the previous run must go, or a second run that wrote nothing would pass on the
    // first one's result.
    fs::remove(location);
    std::vector<std::string> arguments = convertArguments(job, location);
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const childResultS run = runZentrova(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readBack(location).nodes, expected.nodes);
  }
}

// Each case must end with exit code 1, the plug-in's own answer in the error output and no file at
// the target. The exit code alone would not tell a refusal by the plug-in from a failure of the
// host.
TEST(jtout, ConversionsThatCannotWriteTheirFileFailWithoutAFile) {
  struct caseS {
    const char* name;
    std::vector<std::string> arguments;  // after the job's, OUTPUTLOCATION set last
    bool missingFolder;
  };
  const std::string invalid = fixtures + "not_for_3d.gca";
  const std::vector<caseS> cases = {
      {"not valid for 3D export", {"--assembly", invalid}, false},
      {"no assembly", {}, false},
      {"input asm3d", {"--assembly", bracket, "--set", "INNAME=asm3d", "--plugin", "PMeshPlugin"}, false},
      {"output other than JT",
       {"--assembly", bracket, "--set", "NAME=U3D", "--plugin", "PMeshPlugin"},
       false},
      {"missing output folder", {"--assembly", bracket}, true},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = freshFolder("refused");
    // The folder "missing" is not created here, so in that case the assembly is good and only the
    // target cannot be written.
    const fs::path location = c.missingFolder ? folder / "missing" / "bracket.jt" : folder / "bracket.jt";
    std::vector<std::string> arguments = {"--module", "jtout", "--convert", job};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.insert(arguments.end(), {"--set", "OUTPUTLOCATION=" + location.string()});
    const childResultS run = runZentrova(arguments);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The plug-in itself answers 1, not the host.
    EXPECT_NE(run.err.find("conversion by PMeshPlugin: ok 1, answer 1"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(location));
  }
}

TEST(jtout, TheThreadPageIsOfferedOnlyWhenTheConfigurationFileAsksForIt) {
  struct caseS {
    const char* name;
    // No value means that the file does not exist at all, which must give the same result as a
    // file with the option set to 0.
    std::optional<std::string> config;
    int threadPages;
  };
  const std::vector<caseS> cases = {
      {"no file", std::nullopt, 0},
      {"0", "[Custom]\nThreadInDialog=0\n", 0},
      {"1", "[Custom]\nThreadInDialog=1\n", 1},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    // A file left by an interrupted run would falsify the "no file" case, so it is removed first.
    fs::remove(pluginConfig);
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the host starts.
    if (c.config) std::ofstream(pluginConfig) << *c.config;
    const fs::path folder = freshFolder("pages");
    const childResultS run = runZentrova(
        {"--module", "jtout", "--update-pages", job, "--result", (folder / "pages.psx").string()});
    // Removed before the first ASSERT, because a fatal failure leaves the test at once and would
    // leave the file in the installation tree.
    fs::remove(pluginConfig);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    metaTreePtrT root = nullptr;
    ASSERT_EQ(store().readFile((folder / "pages.psx").c_str(), &root), 0u);
    const metaObjectC pages(root, true);
    const mDllIfaceOptionPageListBaseC list(pages.getThis(), false);
    EXPECT_EQ(pagesWithId(pages.getThis(), "THREADPAGE"), c.threadPages);
    EXPECT_TRUE(list.hasPage(mzComStringC("CUTPAGE")));
  }
}

// Compares the plug-in's description with a stored tree, after taking out the two things that do
// not belong to it: the host's own output lines and the build date, which is checked by pattern
// only.
TEST(jtout, DescribesOneIoPairFromTheAssemblyToJtWithTheCutPage) {
  const childResultS run = runZentrova({"--module", "jtout", "--caps", "PMeshPlugin"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The description is the tree that standard output holds between the program's own lines.
  std::string tree;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);)
    if (line.rfind("  engine: ", 0) != 0 && line.rfind("zentrova: ", 0) != 0) tree += line + "\n";
  const metaObjectC caps = parseTree(tree);
  ASSERT_TRUE(caps.isValidObj()) << run.out;
  // DATE is the build's date and time joined by a colon; the rest is fixed.
  metaObjStrC date(metaObjectC(caps.findAttr(mzComStringC("INFO")), false).findAttr(mzComStringC("DATE")),
                   false);
  // The pattern allows a blank as the first character of the day, since a one-digit day is padded
  // with a space.
  const std::string built = metaops::utf8(date.get(metaObjectVirtualDataBaseC::ATTRVALUEREF));
  EXPECT_TRUE(std::regex_match(built, std::regex("[A-Z][a-z]{2} [ 123]\\d \\d{4}:\\d\\d:\\d\\d:\\d\\d")))
      << built;
  // Emptied in the tree before the comparison, or every new build would differ from the stored
  // description.
  date.set(mzComStringC(""));
  metaTreePtrT root = nullptr;
  ASSERT_EQ(store().readFile(QUIL_SOURCE_DIR "/translators/jt/tests/data/caps.psx", &root), 0u);
  const metaObjectC expected(root, true);
  EXPECT_TRUE(sameTree(caps.getThis(), expected.getThis()));
}
