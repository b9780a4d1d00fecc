// The connection points and face colours of SolidWorks part builds through createSWDocument,
// against the stand-in and the simulated host (both in process), on the parts of
// data/connpointbuild/connpointbuild.psx: the saved documents read back with the tree store and
// compared with the expected files beside it, the stand-in's journal of the piping calls compared
// with its expected journal (QUIL_RECORD_EXPECTED set writes the expected files, to be read over).
#include "solidworks/buildsw3dConnPoints.h"
#include "solidworks/buildsw3dAnnotations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaRecorderTestSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swPart.h"
#include "solidworks/swReleaseYear.h"
#include "swLinkTestSupport.h"
#include "swLogCapture.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string dataFolder =
    std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/connpointbuild";

const metaFixtureC& fixture() {
  static const metaFixtureC f("ifaces/solidworks/libs/geomcore/tests/data/connpointbuild",
                              "connpointbuild.psx");
  return f;
}

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

// The sketch of the part's items stands for its features: a block of 10 x 20 x 5 millimetres (the
// part's unit) at the origin attached to the part's document (the last one opened), so that the
// built part has faces to colour.
class blockSketchC : public metaComC {
 public:
  blockSketchC() : metaComC(mzComStringC("SKETCH")) {}
  void execute(metaReaderC&, metaTreePtrT, void*) override {
    const double values[] = {0.01, 0.02, 0.005};
    EXPECT_EQ(swtest::swControl().attachSolid(swtest::swControl().documentCount(), "", "block", values, 3),
              0);
  }
};

metaComC* makeBlockSketch() { return new blockSketchC(); }

swBuild3dCommandTableT blockTable() { return withRows(swBuild3dCommands(), {{4, makeBlockSketch}}); }

class swConnPointBuildTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    swtest::solidWorksTest::SetUp();
    pool_ = at("pool");
    ASSERT_EQ(setenv("QUIL_PART_POOL", pool_.c_str(), 1), 0);
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(dataFolder + "/host.psx"));
  }
  void TearDown() override {
    swcom::setLinkReleaseYear(2012);
    host_.stop();
    host_.unloadModules();
    (void)unsetenv("QUIL_PART_POOL");
    swtest::solidWorksTest::TearDown();
  }
  // The case's part built through createSWDocument; its saved file's path (empty when the build
  // failed).
  std::string build(const char* name, const swBuild3dCommandTableT& table) {
    creation3dS context(app_.p);
    const metaObjectC document = fixture().input(name);
    if (createSWDocument(document.getThis(), context, table) != 1 || context.producedPaths.count() != 1)
      return {};
    return context.producedPaths[0].toUtf8();
  }
  ::testing::AssertionResult savedAs(const std::string& file, const std::string& expected) {
    const std::string expectedFile = dataFolder + "/" + expected;
    if (recording()) fs::copy_file(file, expectedFile, fs::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(file, expectedFile);
  }
  // The journal's calls of the member, in order, as a tree of their own against the expected file.
  ::testing::AssertionResult callsAs(const std::string& member, const std::string& expected) {
    const std::string all = at("all.journal");
    if (swtest::swControl().writeJournal(all.c_str()) != 0)
      return ::testing::AssertionFailure() << "no journal";
    metaTreePtrT root = nullptr;
    if (store().readFile(all.c_str(), &root) != 0) return ::testing::AssertionFailure() << "journal not read";
    IMetaTreeApi& tree = store();
    std::vector<metaTreePtrT> others;
    metaTreePtrT entry = nullptr;
    for ((void)tree.getFirstChild(root, &entry); entry; (void)tree.getNextSibling(entry, &entry)) {
      bool matches = false;
      metaTreePtrT field = nullptr;
      for ((void)tree.getFirstChild(entry, &field); field; (void)tree.getNextSibling(field, &field)) {
        std::string key, text;
        metaTreePtrT value = nullptr;
        if (tree.getKeyText(field, &key) == 0 && key == "MEMBER" && tree.getFirstChild(field, &value) == 0 &&
            value && tree.getStringText(value, &text) == 0 && text == member)
          matches = true;
      }
      if (!matches) others.push_back(entry);
    }
    for (metaTreePtrT other : others) {
      metaTreePtrT detached = nullptr;
      (void)tree.unlinkNode(other, &detached);
      (void)tree.releaseNode(detached);
    }
    const std::string written = at(member + ".journal");
    int32_t whole = 0;
    const unsigned status = tree.writeFile(root, written.c_str(), 1, 1, &whole);
    (void)tree.releaseNode(root);
    if (status != 0 || whole != 1) return ::testing::AssertionFailure() << "calls not written";
    const std::string expectedFile = dataFolder + "/" + expected;
    if (recording()) fs::copy_file(written, expectedFile, fs::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(written, expectedFile);
  }
  size_t callsOf(const std::string& member) {
    size_t found = 0;
    for (const swtest::journalCallS& call : journal()) found += call.member == member;
    return found;
  }
  std::string pool_;
  zentrovaHostC host_;
};

// How a connection point case is built.
struct connCaseS {
  const char* name;      // the case of connpointbuild.psx
  const char* expected;  // its saved document
  int32_t year;          // the link's release year
  bool folderFails;      // the folder call fails
  size_t pipingCalls;
  const char* pipingJournal;  // the expected piping calls ("" none compared)
};

void PrintTo(const connCaseS& c, std::ostream* out) { *out << c.name; }

const connCaseS connCases[] = {
    {"NO_POINT", "NO_POINT.sldprt", 2012, false, 0, ""},
    {"TWO_FOLDER", "TWO_FOLDER.sldprt", 2012, false, 0, ""},
    {"EMPTY_NAME", "EMPTY_NAME.sldprt", 2012, false, 1, "EMPTY_NAME-selections.journal"},
    {"PIPING", "PIPING.sldprt", 2012, false, 2, "PIPING-piping.journal"},
    // the 2009 build has no piping step
    {"PIPING", "PIPING_2009.sldprt", 2009, false, 0, ""},
    {"PIPING_NO_NUMBER", "PIPING_NO_NUMBER.sldprt", 2012, false, 0, ""},
    // a folder that fails is passed over without a message; the piping step still runs
    {"FOLDER_AND_PIPING", "FOLDER_FAILS.sldprt", 2012, true, 1, ""},
};

class swConnPointCaseTest : public swConnPointBuildTest, public ::testing::WithParamInterface<connCaseS> {};

TEST_P(swConnPointCaseTest, MakesTheGeometryOfEachPoint) {
  const connCaseS& c = GetParam();
  swcom::setLinkReleaseYear(c.year);
  if (c.folderFails)
    swtest::swControl().addRule("SwFeatureManager", "InsertFeatureTreeFolder2", 0,
                                static_cast<int32_t>(E_FAIL));
  swlinktest::logCaptureC log(std::string("conn-") + c.name, false, true);
  const std::string saved = build(c.name, swBuild3dCommands());
  ASSERT_FALSE(saved.empty()) << "the part is built";
  EXPECT_TRUE(savedAs(saved, c.expected));
  EXPECT_EQ(callsOf("InsertPipingConnectionPoint"), c.pipingCalls);
  if (*c.pipingJournal) {
    const std::string member = std::string(c.pipingJournal).find("selections") != std::string::npos
                                   ? "SelectByID2"
                                   : "InsertPipingConnectionPoint";
    EXPECT_TRUE(callsAs(member, c.pipingJournal));
  }
  if (c.folderFails) {
    EXPECT_EQ(callsOf("InsertFeatureTreeFolder2"), 1u);
    EXPECT_EQ(log.linesWith({"InsertFeatureTreeFolder2"}), 0u) << "the folder's error is not logged";
    EXPECT_EQ(log.linesWith({"rror"}), 0u) << "the folder's error is not logged";
    EXPECT_EQ(log.linesWith({"xception"}), 0u) << "the folder's error is not logged";
  }
}

INSTANTIATE_TEST_SUITE_P(points, swConnPointCaseTest, ::testing::ValuesIn(connCases),
                         [](const ::testing::TestParamInfo<connCaseS>& info) {
                           return std::string(info.param.name) + "_" + std::to_string(info.param.year);
                         });

// The planes of the points are remembered by the part wrapper: the part builder selects each of
// them by its name after the connection points, in the order made.
TEST_F(swConnPointBuildTest, ThePlanesAreRememberedUnderTheirKeys) {
  ASSERT_FALSE(build("TWO_FOLDER", swBuild3dCommands()).empty());
  const std::string path = at("remembered.journal");
  const std::vector<std::string> selected = swlinktest::journalArguments(path, "SelectByName", 0);
  const std::vector<std::string> planes = {"A XY", "A XZ", "A YZ", "B XY", "B XZ", "B YZ"};
  ASSERT_GE(selected.size(), planes.size());
  EXPECT_EQ(std::vector<std::string>(selected.end() - static_cast<long>(planes.size()), selected.end()),
            planes);
}

// Face colours on the block: the saved faces' material values, and no error logged.
TEST_F(swConnPointBuildTest, ColoursTheFacesTheRaysSelect) {
  swlinktest::logCaptureC log("colours", false, true);
  const std::string saved = build("COLOURS", blockTable());
  ASSERT_FALSE(saved.empty()) << "the part is built";
  EXPECT_TRUE(savedAs(saved, "COLOURS.sldprt"));
  EXPECT_EQ(log.linesWith({"face color error"}), 0u);
}

// A part wrapper without a model document: one "face color error" per coloured annotation, the
// handler ends normally.
TEST_F(swConnPointBuildTest, WithoutAModelDocumentEachColouredAnnotationIsAnError) {
  const metaObjectC document = fixture().input("COLOURS");
  const m3dPartC neutral(document.getThis(), false);
  swPartC part(neutral);
  swReader3dC reader;
  reader.addCom(new sw3dMetaAnnotationSetsC());
  swlinktest::logCaptureC log("no-document", false, true);
  EXPECT_NO_THROW(reader.exeNode(neutral.getAnnotationSets().getThis(), &part, 0));
  // six coloured annotations: the text that does not read and the other attribute are none
  EXPECT_EQ(log.linesWith({"face color error"}), 6u);
}

// Both commands trace their signature with the 3D build's source name.
TEST_F(swConnPointBuildTest, TheCommandsTraceTheirSignatures) {
  const swlinktest::logCaptureC log("traces", true, false);
  ASSERT_FALSE(build("COLOURS", blockTable()).empty());
  swtest::swControl().closeDocuments();
  ASSERT_FALSE(build("TWO_FOLDER", swBuild3dCommands()).empty());
  for (const char* signature : {"sw3dMetaAnnotationSetsC::execute", "swMeta3dConnPointsC::execute"})
    EXPECT_GE(log.linesWith({"[trace]", signature, "buildsw3d"}), 1u) << signature;
}

// The set at an index as a new view over the same node; an index outside the list gives none.
TEST_F(swConnPointBuildTest, AnnotationSetCopiesViewTheListsNodes) {
  const metaObjectC document = fixture().input("COLOURS");
  const m3dAnnotationSetsC sets = m3dPartC(document.getThis(), false).getAnnotationSets();
  ASSERT_EQ(sets.countItems(), 2);
  bool found = false;
  EXPECT_EQ(newAnnotationSetCopy(sets, 1).getThis(), sets.getItem(1, found).getThis());
  EXPECT_TRUE(m3dAnnotationSetFaceC::isValidClass(newAnnotationSetCopy(sets, 1).getThis()));
  EXPECT_EQ(newAnnotationSetCopy(sets, 2).getThis(), nullptr);
  EXPECT_EQ(newAnnotationSetCopy(sets, -1).getThis(), nullptr);
}

}  // namespace
