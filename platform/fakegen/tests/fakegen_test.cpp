// The fake generator run by hand, laid out under the generators' names in a run folder of each
// test: the record of each run, the result files of the Pro/ENGINEER and NX command lines and the
// exit codes the variables ask for.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilMetaApi/tests/metaTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Stands for the run folder in the expected record files, whose paths depend on where the tests
// are built; recordIs puts the real folder in before it compares.
constexpr const char* placeholder = "@RUN@";

std::string dataPath(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/platform/fakegen/tests/data/" + name;
}

std::string samplePath(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/samples/jobs/" + name;
}

// A tree of the store, released at the end of the scope.
class treeC {
 public:
  // Takes over the node and the siblings after it. Copying is deleted because two owners would
  // release the same chain twice.
  explicit treeC(metaTreePtrT node = nullptr) : node_(node) {}
  treeC(const treeC&) = delete;
  treeC& operator=(const treeC&) = delete;
  ~treeC() {
    // A file may hold several roots in a chain, as the record of repeated runs does, so every
    // sibling is released. The next one is fetched first, since the node cannot be asked after its
    // release; a null tree skips the loop.
    for (metaTreePtrT node = node_; node;) {
      metaTreePtrT next = metaops::nextSibling(node);
      (void)store().releaseNode(node);
      node = next;
    }
  }
  metaTreePtrT get() const { return node_; }

 private:
  metaTreePtrT node_;
};

// The caller owns the returned chain, usually through a treeC. A failed read is reported but does
// not stop the test, so the root comes back as the read left it.
metaTreePtrT readTree(const fs::path& path) {
  metaTreePtrT root = nullptr;
  if (store().readFile(path.c_str(), &root) != 0) {
    std::string message;
    (void)store().getReadError(&message);
    ADD_FAILURE() << path << ": " << message;
  }
  return root;
}

// Replaces the placeholder in every string below node by the folder.
void placeFolder(metaTreePtrT node, const std::string& folder) {
  std::string text;
  // A node without string text is passed over, but its children are still visited below.
  if (store().getStringText(node, &text) == 0) {
    // The search resumes behind the inserted folder, so a folder name that itself contains the
    // placeholder cannot loop for ever. With the folder "/r", "@RUN@/a;@RUN@/b" first becomes
    // "/r/a;@RUN@/b" and the search goes on from index 2.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
      text.replace(at, std::string_view(placeholder).size(), folder);
      at += folder.size();
    }
    (void)store().setStringText(node, text);
  }
  // The recursion goes down through children only, so siblings of the node first passed in stay
  // unchanged.
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child))
    placeFolder(child, folder);
}

// Sets the value of every creation-option setting PoolPath below node, and every OUTPUTLOCATION.
void retarget(metaTreePtrT node, const std::string& folder) {
  // The two keys keep their text at different depths: OUTPUTLOCATION has it as its own first
  // child, CREAOPTSET as the first child of its VAL.
  const std::string key = keyOf(node);
  if (key == "CREAOPTSET" || key == "OUTPUTLOCATION") {
    metaTreePtrT value = metaops::firstChild(key == "OUTPUTLOCATION" ? node : childNamed(node, "VAL"));
    (void)store().setStringText(value, folder);
  }
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child))
    retarget(child, folder);
}

class fakegenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name without its suite, so a test of the same name in another
    // suite of this binary would share it.
    run_ = fs::path(QUIL_TEST_BIN_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Cleared before the test and not after it, so the files of a failed test stay for inspection.
    // An old record must go because runs append to it, and recordIs accepts exactly one.
    fs::remove_all(run_);
    fs::create_directories(run_ / "tmp");
    fs::create_directories(run_ / "out");
  }

  // The fake under the name (a path below the run folder); its full path.
  std::string layOut(const std::string& name) {
    const fs::path target = run_ / name;
    fs::create_directories(target.parent_path());
    // The same executable plays every generator; the tests tell it which one by the name and
    // folder of the copy. Overwriting lets a test lay out one name several times, as the failure
    // cases do.
    fs::copy_file(QUIL_FAKEGEN, target, fs::copy_options::overwrite_existing);
    return target.string();
  }

  // Runs the fake with the temporary folder and the record of the run folder, a plain PATH and
  // no NX variables, unless settings say otherwise.
  childResultS runFake(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::optional<std::string>>>& settings = {}) {
    childRunS run;
    run.program = program;
    run.arguments = arguments;
    // An empty optional leaves the variable unset in the child, so values from the shell that runs
    // the tests cannot change the outcome.
    run.settings = {{"TAVORIN", QUIL_INST_DIR},           {"TEMP", at("tmp")},
                    {"FAKEGEN_RECORD", at("record.psx")}, {"PATH", "/usr/bin:/bin"},
                    {"UGII_ROOT_DIR", std::nullopt},      {"UGII_BASE_DIR", std::nullopt},
                    {"FAKEGEN_EXIT", std::nullopt},       {"FAKEGEN_NO_RESULT", std::nullopt},
                    {"FAKEGEN_HOLD", std::nullopt}};
    // The caller's settings come after the defaults and rely on the later entry for a name to win:
    // an empty FAKEGEN_RECORD here cancels the record path set above.
    run.settings.insert(run.settings.end(), settings.begin(), settings.end());
    return runChildProcess(run);
  }

  std::string at(const std::string& name) const { return (run_ / name).string(); }

  // The record equals the expected file, its placeholder taken for the run folder and its JOB
  // filled with the job file.
  ::testing::AssertionResult recordIs(const std::string& expectedFile, const std::string& jobFile = "") {
    treeC record(readTree(at("record.psx")));
    treeC expected(readTree(dataPath(expectedFile)));
    placeFolder(expected.get(), run_.string());
    if (!jobFile.empty()) {
      // Held without a treeC because a successful append makes the job part of the expected tree,
      // which then releases it; only a failed append leaves it to be released here.
      metaTreePtrT job = readTree(jobFile);
      if (store().appendChild(job, childNamed(expected.get(), "JOB")) != 0) (void)store().releaseNode(job);
    }
    // Checked before the comparison so that a missing or an additional record is reported by its
    // number and not as a difference between trees.
    int32_t count = 0;
    (void)store().countChain(record.get(), &count);
    if (count != 1) return ::testing::AssertionFailure() << count << " records";
    return sameTree(record.get(), expected.get());
  }

  // The file holds the tree of the expected file.
  ::testing::AssertionResult fileIs(const fs::path& path, const std::string& expectedFile) {
    // No placeholder is replaced here, so the expected file must not depend on the run folder.
    treeC actual(readTree(path));
    treeC expected(readTree(dataPath(expectedFile)));
    return sameTree(actual.get(), expected.get());
  }

  // The files of a folder, by name.
  std::set<std::string> filesIn(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(at(folder)))
      names.insert(entry.path().filename().string());
    return names;
  }

  // The neutral sample as the launcher hands it over, its output going to the run folder's "out".
  std::string neutralJob() {
    // The sample's own output locations are replaced before writing, which keeps the generated
    // documents inside the run folder.
    treeC job(readTree(samplePath("proelink-neutral.psx")));
    retarget(job.get(), at("out"));
    int32_t written = 0;
    EXPECT_EQ(store().writeFile(job.get(), at("tmp/iocOut.ps3").c_str(), 1, 1, &written), 0u);
    return at("tmp/iocOut.ps3");
  }

  // Every document of the neutral sample has its file in "out".
  void expectDocuments() {
    const std::set<std::string> names{"flange.asm", "plate.prt", "bolted.asm", "bolt.prt", "nut.prt"};
    // Comparing whole sets finds a missing document as well as an unexpected one; the contents are
    // compared after that.
    EXPECT_EQ(filesIn("out"), names);
    for (const std::string& name : names) EXPECT_TRUE(fileIs(run_ / "out" / name, "neutral/" + name)) << name;
  }

  fs::path run_;
};

TEST_F(fakegenTest, TheProEGeneratorChecksInTheFileOfTheCheckInJob) {
  const std::string program = layOut("bin/x86/32/wfgen3.exe");
  fs::copy_file(samplePath("proelink-checkin.psx"), at("tmp/iocOut.ps3"));
  const childResultS result = runFake(program, {"-IOC", at("tmp/iocOut.ps3")});
  // In these tests 1 is the exit code of a finished job, while 0 is what a run that could not do
  // its job ends with.
  EXPECT_EQ(result.how(), "exit 1") << result.err;
  EXPECT_TRUE(fileIs(at("tmp/meta.psx"), "checkin.meta.psx"));
  // Besides the job file only the result may be there, so a temporary file left behind by the run
  // fails the test.
  EXPECT_EQ(filesIn("tmp"), (std::set<std::string>{"iocOut.ps3", "meta.psx"}));
  EXPECT_TRUE(recordIs("checkin.record.psx", samplePath("proelink-checkin.psx")));
}

TEST_F(fakegenTest, TheProEGeneratorBuildsEveryDocumentOfTheNeutralJobIntoItsPoolPath) {
  const std::string program = layOut("bin/x86/64/wfgen5.exe");
  const std::string job = neutralJob();
  const childResultS result = runFake(program, {"-IOC", job});
  EXPECT_EQ(result.how(), "exit 1") << result.err;
  // The input data, saved as the generator's source file.
  treeC saved(readTree(at("tmp/ps3Out.ps3")));
  // The comparison uses the job as written, because retarget has changed the paths of the sample.
  // The node taken from it still belongs to this tree.
  treeC written(readTree(job));
  EXPECT_TRUE(sameTree(saved.get(), metaops::firstChild(childNamed(written.get(), "INPUTDATA"))));
  expectDocuments();
  EXPECT_TRUE(recordIs("neutral.record.psx", job));
}

TEST_F(fakegenTest, TheProEGeneratorEndsWithZeroForASingleArgument) {
  const std::string program = layOut("bin/x86/64/wfgen5.exe");
  const childResultS result = runFake(program, {"-IOC"});
  EXPECT_EQ(result.how(), "exit 0");
  // Nothing is produced for a lone argument, yet the run is recorded all the same.
  EXPECT_TRUE(filesIn("tmp").empty());
  EXPECT_TRUE(recordIs("single.record.psx"));
}

TEST_F(fakegenTest, AnNxGeneratorFollowsTheNxCommandLines) {
  const std::string program = layOut("bin/x86/64/nxgen_v75.exe");
  // Replaces the PATH and the two unset UGII variables among the defaults of runFake.
  const std::vector<std::pair<std::string, std::optional<std::string>>> nx = {
      {"PATH", "/opt/nx/75;/usr/bin:/bin"}, {"UGII_ROOT_DIR", "/opt/nx/75"}, {"UGII_BASE_DIR", "/opt/nx"}};
  childResultS result = runFake(program, {"/tmp/quil/in/bolt.prt", "METANATIVE"}, nx);
  EXPECT_EQ(result.how(), "exit 1") << result.err;
  EXPECT_TRUE(fileIs(at("tmp/header.io"), "nxnative.header.psx"));
  EXPECT_TRUE(recordIs("nxnative.record.psx"));

  // The neutral model alone, as the NX launcher saves it.
  fs::remove(at("record.psx"));
  {
    treeC job(readTree(neutralJob()));
    int32_t written = 0;
    // Writes only the model below INPUTDATA, without the JOB around it: this command line takes
    // the model file itself. A failed write ends the test, as the second run would have no input.
    ASSERT_EQ(store().writeFile(metaops::firstChild(childNamed(job.get(), "INPUTDATA")),
                                at("tmp/ps3Out.ps3").c_str(), 1, 1, &written),
              0u);
  }
  result = runFake(program, {at("tmp/ps3Out.ps3")}, nx);
  EXPECT_EQ(result.how(), "exit 1") << result.err;
  expectDocuments();
  EXPECT_TRUE(recordIs("nxneutral.record.psx", at("tmp/ps3Out.ps3")));
}

struct commandCaseS {
  const char* source;
  const char* command;
};

TEST_F(fakegenTest, AFileIsAUserDefinedFeatureWhenItsLastExtensionWithoutVersionIsGph) {
  const std::string program = layOut("bin/x86/64/wfgen5.exe");
  // A numeric last extension counts as a version and is dropped first: "a.gph.12" becomes "a.gph"
  // and is a UDF. In "a.gph.x" the last extension is x, so it is NATIVE, and "gph.3" has no
  // extension left once 3 is gone. Case matters, and an extension on a folder does not count.
  const commandCaseS cases[] = {
      {"/in/a.gph", "UDF"},          {"/in/a.gph.12", "UDF"},   {"C:\\in\\a.gph.3", "UDF"},
      {"/in/a.GPH", "NATIVE"},       {"/in/a.gph.x", "NATIVE"}, {"/in/a.gph.prt", "NATIVE"},
      {"/in/x.gph/a.prt", "NATIVE"}, {"/in/a.prt.3", "NATIVE"}, {"/in/gph.3", "NATIVE"},
  };
  for (const commandCaseS& c : cases) {
    // Each case starts from a fresh sample, so no source name carries over from the case before.
    treeC job(readTree(samplePath("proelink-checkin.psx")));
    (void)store().setStringText(
        metaops::firstChild(childNamed(childNamed(childNamed(job.get(), "INPUTDATA"), "FILE"), "NAME")),
        c.source);
    int32_t written = 0;
    ASSERT_EQ(store().writeFile(job.get(), at("tmp/iocOut.ps3").c_str(), 1, 1, &written), 0u);
    const childResultS result = runFake(program, {"-IOC", at("tmp/iocOut.ps3")});
    EXPECT_EQ(result.how(), "exit 1") << c.source << ": " << result.err;
    treeC meta(readTree(at("tmp/meta.psx")));
    std::string command;
    (void)store().getStringText(metaops::firstChild(childNamed(childNamed(meta.get(), "HEADER"), "COMMAND")),
                                &command);
    EXPECT_EQ(command, c.command) << c.source;
  }
}

// The expected outcome of one run: how is the ending as childResultS words it, result tells
// whether tmp/meta.psx exists afterwards, recorded whether record.psx does.
struct variableCaseS {
  const char* name;
  std::vector<std::pair<std::string, std::optional<std::string>>> settings;
  const char* how;
  bool result;
  bool recorded;
};

TEST_F(fakegenTest, TheVariablesSetTheExitCodeAndLeaveOutTheResult) {
  const std::string program = layOut("bin/x86/32/wfgen3.exe");
  fs::copy_file(samplePath("proelink-checkin.psx"), at("tmp/iocOut.ps3"));
  // The "released hold" case names this path in FAKEGEN_HOLD and expects an ordinary run, so it
  // has to exist before the fake starts.
  fs::create_directories(at("released"));
  // An exit code that is no number or lies above 255 stops the run before it writes a result or a
  // record. A valid "0" also ends with 0 but leaves both files, which tells the two apart.
  const variableCaseS cases[] = {
      {"none", {}, "exit 1", true, true},
      {"exit 0", {{"FAKEGEN_EXIT", "0"}}, "exit 0", true, true},
      {"exit 2", {{"FAKEGEN_EXIT", "2"}}, "exit 2", true, true},
      {"exit 255", {{"FAKEGEN_EXIT", "255"}}, "exit 255", true, true},
      {"no exit code", {{"FAKEGEN_EXIT", "2x"}}, "exit 0", false, false},
      {"out of range", {{"FAKEGEN_EXIT", "256"}}, "exit 0", false, false},
      {"no result", {{"FAKEGEN_NO_RESULT", "1"}}, "exit 1", false, true},
      {"no result with exit 2", {{"FAKEGEN_NO_RESULT", "1"}, {"FAKEGEN_EXIT", "2"}}, "exit 2", false, true},
      {"result", {{"FAKEGEN_NO_RESULT", "0"}}, "exit 1", true, true},
      {"released hold", {{"FAKEGEN_HOLD", at("released")}}, "exit 1", true, true},
      {"no record", {{"FAKEGEN_RECORD", std::nullopt}}, "exit 1", true, false},
  };
  for (const variableCaseS& c : cases) {
    // Both files are removed before each run, so their existence afterwards speaks for this case
    // alone.
    fs::remove(at("tmp/meta.psx"));
    fs::remove(at("record.psx"));
    const childResultS result = runFake(program, {"-IOC", at("tmp/iocOut.ps3")}, c.settings);
    EXPECT_EQ(result.how(), c.how) << c.name << ": " << result.err;
    EXPECT_EQ(fs::exists(at("tmp/meta.psx")), c.result) << c.name;
    EXPECT_EQ(fs::exists(at("record.psx")), c.recorded) << c.name;
  }
}

TEST_F(fakegenTest, RunsAppendTheirRecordsToOneFile) {
  const std::string program = layOut("bin/x86/64/wfgen5.exe");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(runFake(program, {"-IOC"}).how(), "exit 0");
  treeC records(readTree(at("record.psx")));
  // Each run adds one root to the file, and reading it gives a chain of three.
  int32_t count = 0;
  (void)store().countChain(records.get(), &count);
  EXPECT_EQ(count, 3);
}

// The program is a path below the run folder, and message is a part of the error output that must
// appear.
struct failureCaseS {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  const char* message;
};

TEST_F(fakegenTest, AJobItCannotDoEndsWithZeroAndIsNamed) {
  // A neutral job one of whose documents has no PoolPath.
  treeC job(readTree(samplePath("proelink-neutral.psx")));
  retarget(job.get(), at("out"));
  metaTreePtrT nut = nullptr;
  treeC pattern(readTree(dataPath("nut.pattern.psx")));
  // The match points into the job, which keeps owning it. Its CREAOPTS are released after the
  // retargeting, so nut is the one document changed to have no output folder.
  ASSERT_EQ(store().findMatch(pattern.get(), job.get(), 0, &nut), 0u);
  ASSERT_NE(nut, nullptr);
  (void)store().releaseNode(childNamed(nut, "CREAOPTS"));
  int32_t written = 0;
  ASSERT_EQ(store().writeFile(job.get(), at("tmp/nopool.ps3").c_str(), 1, 1, &written), 0u);
  // The cases with nopool.ps3 name a file that exists, so their messages come from the argument or
  // the content and not from a failed read. The last case hands the whole job to the command line
  // that expects a bare model.
  const failureCaseS cases[] = {
      {"missing job", "bin/x86/64/wfgen5.exe", {"-IOC", at("tmp/missing.ps3")}, "cannot read the job file"},
      {"no -IOC", "bin/x86/64/wfgen5.exe", {"-BATCHED", at("tmp/nopool.ps3")}, "no job file"},
      {"no PoolPath",
       "bin/x86/64/wfgen5.exe",
       {"-IOC", at("tmp/nopool.ps3")},
       "PART nut has no creation-option"},
      {"NX without METANATIVE", "nxgen_v6.exe", {"/in/a.prt", "NATIVE"}, "no NX generator command line"},
      {"NX job no model", "nxgen_v6.exe", {at("tmp/nopool.ps3")}, "the neutral model holds JOB"},
  };
  for (const failureCaseS& c : cases) {
    const childResultS result = runFake(layOut(c.program), c.arguments);
    EXPECT_EQ(result.how(), "exit 0") << c.name;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
  }
  // Without the installation tree there is no tree store.
  const childResultS result =
      runFake(layOut("bin/x86/64/wfgen5.exe"), {"-IOC", at("tmp/nopool.ps3")}, {{"TAVORIN", std::nullopt}});
  EXPECT_EQ(result.how(), "exit 0");
  // This job would otherwise fail over nut's missing option, so the message also shows that the
  // installation is checked before the job's documents.
  EXPECT_NE(result.err.find("TAVORIN is not set"), std::string::npos) << result.err;
}

}  // namespace
