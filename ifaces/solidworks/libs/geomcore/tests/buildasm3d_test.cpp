// The SolidWorks assembly builder through createSWDocument, against the stand-in and the simulated
// host (both in process), on the assemblies of data/asmbuild/asmbuild.psx: the saved assemblies
// read back with the tree store and compared with the expected files beside it, the host's journal
// of each road compared with its expected journal, the stand-in's calls, the produced paths and
// the documents left open (QUIL_RECORD_EXPECTED set writes the expected files, to be read over).
#include "solidworks/buildasm3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaRecorderTestSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swComponentOps.h"
#include "solidworks/swPart.h"
#include "solidworks/swgeomtools.h"
#include "swLinkTestSupport.h"
#include "swLogCapture.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string dataFolder =
    std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/asmbuild";

const metaFixtureC& fixture() {
  static const metaFixtureC f("ifaces/solidworks/libs/geomcore/tests/data/asmbuild", "asmbuild.psx");
  return f;
}

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

class swAsmBuildTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    swtest::solidWorksTest::SetUp();
    pool_ = at("pool");
    ASSERT_EQ(setenv("QUIL_PART_POOL", pool_.c_str(), 1), 0);
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    (void)unsetenv("QUIL_PART_POOL");
    swtest::solidWorksTest::TearDown();
  }
  void startHost(const std::string& script) {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(dataFolder + "/" + script));
  }
  int32_t build(const char* name, creation3dS& context) {
    const metaObjectC document = fixture().input(name);
    return createSWDocument(document.getThis(), context);
  }
  // The saved file (or, with recording, its expected file written from it) against expected, the
  // test's pool folder written as "POOL" in both (the components' files are full paths).
  ::testing::AssertionResult savedAs(const std::string& file, const std::string& expected) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = text.find(pool_); at != std::string::npos; at = text.find(pool_, at))
      text.replace(at, pool_.size(), "POOL");
    const std::string pooled = this->at("saved-in-pool.txt");
    std::ofstream(pooled) << text;
    const std::string expectedFile = dataFolder + "/" + expected;
    if (recording()) fs::copy_file(pooled, expectedFile, fs::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(pooled, expectedFile);
  }
  ::testing::AssertionResult hostJournalIs(const std::string& expected) {
    const std::string expectedFile = dataFolder + "/" + expected;
    const metaObjectC journal(host_.simulation()->journalTree(), true);
    if (recording()) (void)journal.saveToFile(mzComStringC(expectedFile.c_str()), 1, 1);
    const std::string written = at("host.journal");
    if (journal.saveToFile(mzComStringC(written.c_str()), 1, 1) != 1)
      return ::testing::AssertionFailure() << "journal not written";
    return cadtest::sameTreeAsFile(written, expectedFile);
  }
  std::vector<std::string> produced(const creation3dS& context) const {
    std::vector<std::string> paths;
    for (uint32_t k = 0; k < context.producedPaths.count(); ++k)
      paths.push_back(context.producedPaths[k].toUtf8());
    return paths;
  }
  // The calls of the display switches (each with its flag) and of the insertion, in call order.
  std::vector<std::string> switchesAndInsertions() {
    std::vector<std::string> calls;
    const std::vector<std::string> view = swlinktest::journalArguments(at("view.journal"), "SetViewFlag", 0);
    const std::vector<std::string> creation =
        swlinktest::journalArguments(at("creation.journal"), "SetCreationFlag", 0);
    size_t v = 0, c = 0;
    for (const swtest::journalCallS& call : journal()) {
      if (call.member == "SetViewFlag" && v < view.size()) calls.push_back("view " + view[v++]);
      if (call.member == "SetCreationFlag" && c < creation.size())
        calls.push_back("creation " + creation[c++]);
      if (call.member == "AddComponents4") calls.push_back("insert");
    }
    return calls;
  }
  std::string pool_;
  zentrovaHostC host_;
};

// Two parts and a negative part: the parts are built, inserted in member order by one call made
// while both display switches are off, fixed, flagged, and the saved assembly lists them; the
// member documents are closed and the produced paths end with the assembly.
TEST_F(swAsmBuildTest, BuildsTheMembersAndSavesTheAssemblyWithOneInsertion) {
  ASSERT_NO_FATAL_FAILURE(startHost("host.psx"));
  creation3dS context(app_.p);
  EXPECT_EQ(build("TWO", context), 1);
  EXPECT_EQ(context.errorText, mzComStringC());
  EXPECT_EQ(produced(context), (std::vector<std::string>{pool_ + "/bolt.sldprt", pool_ + "/nut.sldprt",
                                                         pool_ + "/frame.sldasm"}));
  EXPECT_FALSE(fs::exists(pool_ + "/cutter.sldprt")) << "a negative part is not built";
  EXPECT_EQ(swtest::swControl().documentCount(), 0) << "nothing is left open";
  EXPECT_TRUE(savedAs(pool_ + "/frame.sldasm", "TWO.sldasm"));
  // The last switch calls before the one insertion switched both off; the next ones switch them on.
  const std::vector<std::string> calls = switchesAndInsertions();
  ASSERT_EQ(std::count(calls.begin(), calls.end(), "insert"), 1);
  const auto insert = std::find(calls.begin(), calls.end(), "insert");
  ASSERT_GE(insert - calls.begin(), 2);
  ASSERT_GE(calls.end() - insert, 3);
  EXPECT_EQ(std::vector<std::string>(insert - 2, insert + 3),
            (std::vector<std::string>{"view BOOL(0)", "creation BOOL(0)", "insert", "view BOOL(1)",
                                      "creation BOOL(1)"}));
  EXPECT_TRUE(hostJournalIs("road-built.journal"));
}

// How a road is prepared.
enum class setupE { none, assemblyOpen, inPool, insertFails, memberOpen, saveFails };

struct roadS {
  const char* name;
  const char* input;  // the case of asmbuild.psx
  const char* script;
  setupE setup;
  const char* error;                  // the context's error text ("" none)
  std::vector<std::string> produced;  // the produced paths, "POOL/" and "OPEN/" their folders
  int32_t leftOpen;                   // the stand-in's open documents afterwards
  bool written;                       // the assembly's file exists in the pool afterwards
  const char* logged;                 // a log line the road writes ("" none)
  size_t times = 1;                   // how often
};

void PrintTo(const roadS& road, std::ostream* out) { *out << road.name; }

const roadS roads[] = {
    {"built",
     "TWO",
     "host.psx",
     setupE::none,
     "",
     {"POOL/bolt.sldprt", "POOL/nut.sldprt", "POOL/frame.sldasm"},
     0,
     true,
     "Close document",
     3},
    // open before the build: its full path is reported, nothing is raised or built
    {"assemblyOpen", "TWO", "host.psx", setupE::assemblyOpen, "", {"OPEN/frame.sldasm"}, 1, false, ""},
    // the file is in the pool: "DocOnOpen" is raised, then the path is reported
    {"inPool", "TWO", "host.psx", setupE::inPool, "", {"POOL/frame.sldasm"}, 0, true, ""},
    {"onOpenRefuses", "TWO", "host-refuses.psx", setupE::none, "part on open abort", {}, 0, false, ""},
    // the members stay built; the assembly is left open
    {"insertFails",
     "TWO",
     "host.psx",
     setupE::insertFails,
     "Error while adding components to assembly",
     {"POOL/bolt.sldprt", "POOL/nut.sldprt"},
     1,
     false,
     ""},
    // the member's build added no path: no other member's file is inserted
    {"memberAfterSaveRefuses",
     "MEMBER_REFUSES",
     "host-refuses.psx",
     setupE::none,
     "build error",
     {},
     1,
     false,
     "Stop in DocAfterSafe"},
    // a member open before the build is inserted and stays open
    {"memberOpen",
     "TWO",
     "host.psx",
     setupE::memberOpen,
     "",
     {"OPEN/bolt.sldprt", "POOL/nut.sldprt", "POOL/frame.sldasm"},
     1,
     true,
     ""},
    // the call-back took the save over with 2: not saved by the builder, not closed (only the
    // two parts are), reported
    {"onSaveAnswers2",
     "TWO",
     "host-onsave-2.psx",
     setupE::none,
     "",
     {"POOL/bolt.sldprt", "POOL/nut.sldprt", "POOL/frame.sldasm"},
     1,
     false,
     "Close document",
     2},
    // with 1 the document counts as saved and the target's document is closed (the stand-in's
    // assembly, which the call-back did not save there, stays open)
    {"onSaveAnswers1",
     "TWO",
     "host-onsave-1.psx",
     setupE::none,
     "",
     {"POOL/bolt.sldprt", "POOL/nut.sldprt", "POOL/frame.sldasm"},
     1,
     false,
     "Close document",
     3},
    // "DocAfterSave" sees -1; no file: the assembly is not reported and stays open
    {"saveFails",
     "TWO",
     "host.psx",
     setupE::saveFails,
     "error on SaveAs",
     {"POOL/bolt.sldprt", "POOL/nut.sldprt"},
     1,
     false,
     "Exception MethodSaveAs4"},
};

class swAsmRoadTest : public swAsmBuildTest, public ::testing::WithParamInterface<roadS> {};

TEST_P(swAsmRoadTest, TakesItsRoadAndReportsWhatExists) {
  const roadS& road = GetParam();
  const std::string elsewhere = at("open");
  // A document saved elsewhere under the file name, opened again.
  const auto openElsewhere = [&](const char* templateName, const char* file, long type) {
    fs::create_directories(elsewhere);
    ASSERT_GT(swtest::swControl().newDocument(templateName), 0);
    ASSERT_EQ(swtest::swControl().writeDocument(1, (elsewhere + "/" + file).c_str()), 0);
    swtest::swControl().closeDocuments();
    LONG errors = 0, warnings = 0;
    swtest::heldC<ISwModelDoc> opened;
    ASSERT_EQ(app_->OpenDocument(_bstr_t((elsewhere + "/" + file).c_str()).GetBSTR(), type, 1,
                                 _bstr_t(u"").GetBSTR(), &errors, &warnings, opened.out()),
              S_OK);
    ASSERT_TRUE(opened);
  };
  switch (road.setup) {
    case setupE::none:
      break;
    case setupE::assemblyOpen:
      ASSERT_NO_FATAL_FAILURE(openElsewhere("assembly.asmdot", "frame.sldasm", 2));
      break;
    case setupE::memberOpen:
      ASSERT_NO_FATAL_FAILURE(openElsewhere("part.prtdot", "bolt.sldprt", 1));
      break;
    case setupE::inPool:
      fs::create_directories(pool_);
      std::ofstream(pool_ + "/frame.sldasm") << "SWASSEMBLY( TITLE(\"frame\") )\n";
      break;
    case setupE::insertFails:
      swtest::swControl().addRule("SwAssembly", "AddComponents4", 0, static_cast<int32_t>(E_FAIL));
      break;
    case setupE::saveFails:
      swtest::swControl().addRule("SwAssembly", "SaveAs4", 0, static_cast<int32_t>(E_FAIL));
      break;
  }
  ASSERT_NO_FATAL_FAILURE(startHost(road.script));
  creation3dS context(app_.p);
  swlinktest::logCaptureC log(std::string("asmroad-") + road.name, false, true);
  int32_t answer = -1;
  EXPECT_NO_THROW(answer = build(road.input, context));
  EXPECT_EQ(answer, *road.error ? 0 : 1);
  EXPECT_EQ(context.errorText, mzComStringC(road.error));
  std::vector<std::string> expected;
  for (const std::string& path : road.produced)
    expected.push_back(path.rfind("POOL/", 0) == 0 ? pool_ + path.substr(4) : elsewhere + path.substr(4));
  EXPECT_EQ(produced(context), expected);
  EXPECT_EQ(swtest::swControl().documentCount(), road.leftOpen);
  EXPECT_EQ(fs::is_regular_file(pool_ + "/frame.sldasm"), road.written);
  if (*road.logged) {
    EXPECT_EQ(log.linesWith({road.logged}), road.times) << road.logged;
  }
  EXPECT_TRUE(hostJournalIs(std::string("road-") + road.name + ".journal"));
}

INSTANTIATE_TEST_SUITE_P(roads, swAsmRoadTest, ::testing::ValuesIn(roads),
                         [](const ::testing::TestParamInfo<roadS>& info) { return info.param.name; });

struct valueCaseS {
  const char* name;                   // the case of asmbuild.psx and its expected file <name>.sldasm
  std::vector<std::string> produced;  // the produced paths in the pool, in order
  size_t fixes;                       // the FixComponent calls
  // The document left open ("" none): the stand-in keeps a sub-assembly's own components loaded
  // after the sub-assembly's document is closed.
  const char* leftOpen = "";
};

void PrintTo(const valueCaseS& c, std::ostream* out) { *out << c.name; }

const valueCaseS valueCases[] = {
    // inch within 0.0001 of 25.4, millimetre beyond it and without a unit (UNITS in the files)
    {"INCH", {"bolt.sldprt", "nut.sldprt", "frame.sldasm"}, 2},
    {"INCH_CLOSE", {"bolt.sldprt", "nut.sldprt", "frame.sldasm"}, 2},
    {"NOT_INCH", {"bolt.sldprt", "nut.sldprt", "frame.sldasm"}, 2},
    {"NO_UNIT", {"bolt.sldprt", "nut.sldprt", "frame.sldasm"}, 2},
    // "UseAsmMates" without mates: component 0 is not fixed again
    {"MATES_WANTED", {"bolt.sldprt", "nut.sldprt", "frame.sldasm"}, 2},
    // built once, found in the pool the second time: both components name its file
    {"TWICE", {"bolt.sldprt", "bolt.sldprt", "frame.sldasm"}, 2},
    // the sub-assembly (with its part) is built before its parent
    {"NESTED", {"bolt.sldprt", "sub.sldasm", "nut.sldprt", "frame.sldasm"}, 3, "bolt.sldprt"},
};

class swAsmValueTest : public swAsmBuildTest, public ::testing::WithParamInterface<valueCaseS> {};

TEST_P(swAsmValueTest, SavesTheAssemblyWithItsComponents) {
  const valueCaseS& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startHost("host.psx"));
  creation3dS context(app_.p);
  EXPECT_EQ(build(c.name, context), 1);
  EXPECT_EQ(context.errorText, mzComStringC());
  std::vector<std::string> expected;
  for (const std::string& file : c.produced) expected.push_back(pool_ + "/" + file);
  EXPECT_EQ(produced(context), expected);
  ASSERT_EQ(swtest::swControl().documentCount(), *c.leftOpen ? 1 : 0);
  if (*c.leftOpen) {
    swtest::heldC<ISwModelDoc> open;
    documentAt(1, open);
    BSTR path = nullptr;
    ASSERT_EQ(open->GetPathName(&path), S_OK);
    EXPECT_EQ(mzComStringC(_bstr_t(path, false)).toUtf8(), pool_ + "/" + c.leftOpen);
  }
  EXPECT_TRUE(savedAs(pool_ + "/frame.sldasm", std::string(c.name) + ".sldasm"));
  size_t fixes = 0;
  for (const swtest::journalCallS& call : journal()) fixes += call.member == "FixComponent";
  EXPECT_EQ(fixes, c.fixes);
}

INSTANTIATE_TEST_SUITE_P(values, swAsmValueTest, ::testing::ValuesIn(valueCases),
                         [](const ::testing::TestParamInfo<valueCaseS>& info) { return info.param.name; });

// 500 members (one part placed 500 times): built once, found 499 times, and inserted by one call.
TEST_F(swAsmBuildTest, InsertsFiveHundredMembersWithOneCall) {
  ASSERT_NO_FATAL_FAILURE(startHost("host.psx"));
  const metaObjectC document = fixture().input("TWICE");
  const metaTreePtrT member = document.findAttr(mzComStringC("MEMBER"));
  ASSERT_TRUE(member);
  for (int32_t k = 2; k < 500; ++k) ASSERT_TRUE(document.insertAttr(nullptr, member, member, 1));
  creation3dS context(app_.p);
  EXPECT_EQ(createSWDocument(document.getThis(), context), 1);
  EXPECT_EQ(context.errorText, mzComStringC());
  ASSERT_EQ(context.producedPaths.count(), 501u);
  EXPECT_EQ(context.producedPaths[499], mzComStringC((pool_ + "/bolt.sldprt").c_str()));
  EXPECT_EQ(context.producedPaths[500], mzComStringC((pool_ + "/frame.sldasm").c_str()));
  size_t insertions = 0, fixes = 0, saves = 0;
  for (const swtest::journalCallS& call : journal()) {
    insertions += call.member == "AddComponents4";
    fixes += call.member == "FixComponent";
    saves += call.member == "SaveAs4";
  }
  EXPECT_EQ(insertions, 1u);
  EXPECT_EQ(fixes, 500u);
  EXPECT_EQ(saves, 2u) << "the part once, the assembly once";
}

// Every configuration rebuilt before the save and the first shown again; one configuration: none
// shown.
TEST_F(swAsmBuildTest, RebuildsEveryConfigurationBeforeTheSave) {
  ASSERT_EQ(setenv("QUIL_ASM_TEMPLATES", dataFolder.c_str(), 1), 0);
  ASSERT_NO_FATAL_FAILURE(startHost("host.psx"));
  const struct {
    const char* name;
    std::vector<std::string> shown;
  } cases[] = {{"TWO", {}}, {"THREE_CONFIGURATIONS", {"Default", "Long", "Short", "Default"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().closeDocuments();
    swtest::swControl().reset();
    fs::remove_all(pool_);
    creation3dS context(app_.p);
    EXPECT_EQ(build(c.name, context), 1);
    EXPECT_EQ(context.errorText, mzComStringC());
    EXPECT_EQ(swlinktest::journalArguments(at(std::string(c.name) + ".journal"), "ShowConfiguration2", 0),
              c.shown);
  }
  (void)unsetenv("QUIL_ASM_TEMPLATES");
}

// The stand-in's strict insertion: counts that disagree, or a file that is no saved part or
// assembly, fail the call and insert nothing; a saved part is inserted.
TEST_F(swAsmBuildTest, TheStrictInsertionRefusesWhatCannotBeInserted) {
  fs::create_directories(pool_);
  const std::string part = pool_ + "/bolt.sldprt";
  ASSERT_GT(newPart(), 0);
  ASSERT_EQ(swtest::swControl().writeDocument(1, part.c_str()), 0);
  swtest::swControl().closeDocuments();
  std::ofstream(pool_ + "/notes.txt") << "not a document\n";
  const matrixC4x4<double> identity = matrixC4x4<double>::identity();
  const struct {
    const char* name;
    std::vector<std::string> files;
    int32_t transforms;  // matrices given
    HRESULT status;
    size_t made;
  } cases[] = {
      {"a saved part", {part}, 1, S_OK, 1},
      {"fewer transforms than files", {part, part}, 1, E_INVALIDARG, 0},
      {"more transforms than files", {part}, 2, E_INVALIDARG, 0},
      {"a file that holds no document", {pool_ + "/notes.txt"}, 1, E_INVALIDARG, 0},
      {"a missing file", {pool_ + "/missing.sldprt"}, 1, E_INVALIDARG, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::heldC<IDispatch> made;
    ASSERT_EQ(app_->NewAssembly(made.out()), S_OK);
    const swcom::swPtrC<ISwAssemblyDoc> assembly = swcom::queryAs<ISwAssemblyDoc>(made.p);
    std::vector<std::pair<_bstr_t, matrixC4x4<double>>> files;
    for (const std::string& file : c.files) files.emplace_back(_bstr_t(file.c_str()), identity);
    _variant_t names, transforms, added;
    componentInsertionArrays(files, names, transforms);
    if (c.transforms != static_cast<int32_t>(c.files.size())) {
      std::vector<std::pair<_bstr_t, matrixC4x4<double>>> matrices(static_cast<size_t>(c.transforms),
                                                                   {_bstr_t(u""), identity});
      _variant_t unused;
      componentInsertionArrays(matrices, unused, transforms);
    }
    EXPECT_EQ(assembly->AddComponents4(names, transforms, &added.GetVARIANT()), c.status);
    EXPECT_EQ(c.status == S_OK ? swcom::arrayObjects(added).size() : 0u, c.made);
    swtest::swControl().closeDocuments();
  }
}

// The mates command of the table: what it was handed.
struct matesSeenS {
  int32_t runs = 0;
  int32_t components = -1;  // the wrapper's component count
  bool document = false;    // the wrapper holds the assembly's document
};
matesSeenS matesSeen;

class matesRecorderC : public metaComC {
 public:
  matesRecorderC() : metaComC(mzComStringC("MATES")) {}
  void execute(metaReaderC&, metaTreePtrT, void* data) override {
    const swAssemblyC* assembly = static_cast<const swAssemblyC*>(data);
    ++matesSeen.runs;
    matesSeen.components = assembly ? assembly->componentCount : -1;
    matesSeen.document = assembly && assembly->modelDoc;
  }
};

metaComC* makeMatesRecorder() { return new matesRecorderC(); }

// With "UseAsmMates" and a mate the mates go through the reader with the wrapper, which holds the
// document and both components; component 0 is fixed again afterwards. Without the setting they
// are not built.
TEST_F(swAsmBuildTest, BuildsTheMatesThroughTheReaderWhenAskedFor) {
  ASSERT_NO_FATAL_FAILURE(startHost("host.psx"));
  const struct {
    const char* name;
    bool asked;
    int32_t runs;
    size_t fixes;
  } cases[] = {{"WITH_MATES", true, 1, 3}, {"WITH_MATES_UNASKED", false, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().closeDocuments();
    swtest::swControl().reset();
    fs::remove_all(pool_);
    matesSeen = matesSeenS();
    const metaObjectC document = fixture().input(c.name);
    creation3dS context(app_.p);
    EXPECT_EQ(createSWDocument(document.getThis(), context,
                               withRows(swBuild3dCommands(), {{10, makeMatesRecorder}})),
              1);
    EXPECT_EQ(context.errorText, mzComStringC());
    EXPECT_EQ(matesSeen.runs, c.runs);
    if (c.asked) {
      EXPECT_EQ(matesSeen.components, 2);
      EXPECT_TRUE(matesSeen.document);
    }
    size_t fixes = 0;
    for (const swtest::journalCallS& call : journal()) fixes += call.member == "FixComponent";
    EXPECT_EQ(fixes, c.fixes);
  }
}

}  // namespace
