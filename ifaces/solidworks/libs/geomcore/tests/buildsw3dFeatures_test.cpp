// The feature commands of the SolidWorks 3D build (planes, sketches, bases and cuts, drillings and
// foreign features) through createSWDocument with the stand-in and the simulated host: the test's
// part command makes a new part from the stand-in's template, remembers its template planes as the
// part builder does and hands its items to the reader. The written documents are compared with
// the expected files of data/featurebuild; the journal shows the calls. Also the transform and
// vector helpers of the sketch drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/metaRecorderTestSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swPart.h"
#include "solidworks/swReleaseYear.h"
#include "solidworks/swSketch.h"
#include "swLinkDocs.h"
#include "swLogCapture.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using swcom::swPtrC;
using swtest::heldC;

const metaFixtureC& fixture() {
  static const metaFixtureC f("ifaces/solidworks/libs/geomcore/tests/data/featurebuild", "featurebuild.psx");
  return f;
}

// What the test's part command does besides building: a fixture solid attached to the new part,
// and a sketch opened on the front plane before the items run.
struct partSetupS {
  const char* shape = nullptr;
  std::vector<double> values;
  bool openSketch = false;
  // Set: the items go to the reader one by one, and this runs after each (its index from 0) with
  // the place of the document's last feature ("features.11").
  std::function<void(int32_t index, const std::string& lastFeature)> afterItem;
};

// Opens a sketch on the template's front plane.
void openSketchOnFrontPlane(ISwModelDoc* doc) {
  VARIANT_BOOL selected = VARIANT_FALSE;
  ASSERT_EQ(
      doc->SelectByName(_bstr_t(u"Front Plane").GetBSTR(), _bstr_t(u"PLANE").GetBSTR(), 0, 0, 0, &selected),
      S_OK);
  ASSERT_EQ(doc->SketchEditingSwitch(VARIANT_TRUE), S_OK);
}

class swFeatureBuildTest;
swFeatureBuildTest* running = nullptr;

// The part command of the test: a new part of the stand-in's template as the part builder sets one
// up (the template's features named, its reference planes remembered), its items built, its path
// reported; the wrapper's references are released at the end, also when a command fails.
class testPartC : public metaComC {
 public:
  testPartC() : metaComC(mzComStringC("PART")) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void*) override;
};

class swFeatureBuildTest : public swlinktest::swDocumentsTest {
 public:
  partSetupS setup;
  int32_t position = 0;

 protected:
  void SetUp() override {
    swDocumentsTest::SetUp();
    running = this;
    temp_ = dir_ / "temp";
    fs::create_directories(temp_);
    const char* before = std::getenv("TEMP");
    savedTemp_ = before ? before : "";
    hadTemp_ = before != nullptr;
    ::setenv("TEMP", temp_.c_str(), 1);
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(swlinktest::dataFolder + "sw3dHost.psx"));
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    if (hadTemp_)
      ::setenv("TEMP", savedTemp_.c_str(), 1);
    else
      ::unsetenv("TEMP");
    running = nullptr;
    swDocumentsTest::TearDown();
  }

  // The case's part built: createSWDocument's answer, the context's error text in errorText.
  int32_t build(const std::string& name, std::string* errorText = nullptr,
                const std::function<void(metaObjectC&)>& change = {}) {
    metaObjectC document = fixture().input(name);
    if (change) change(document);
    creation3dS context(app_.p);
    const swBuild3dCommandTableT table = withRows(swBuild3dCommands(), {{1, makePart}});
    const int32_t answer = createSWDocument(document.getThis(), context, table);
    if (errorText) *errorText = metaops::utf8(context.errorText);
    return answer;
  }
  // The built part written and compared with the case's expected file.
  bool writtenAsCase(const std::string& name) {
    std::string file;
    for (char c : name) file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return writtenAs(position, "featurebuild/" + file + ".expected");
  }
  // The document's first feature of the name and type, or empty.
  swPtrC<ISwFeature> feature(const std::u16string& name, const std::u16string& type) {
    heldC<ISwModelDoc> doc;
    documentAt(position, doc);
    return swlinktest::featureWhere(
        doc.p, [&](const std::u16string& n, const std::u16string& t) { return n == name && t == type; });
  }
  size_t countOf(const std::string& member) {
    size_t n = 0;
    for (const std::string& m : members()) n += m == member;
    return n;
  }
  bool tempIsEmpty() const { return fs::is_empty(temp_); }

  static metaComC* makePart() { return new testPartC(); }

  zentrovaHostC host_;
  fs::path temp_;
  std::string savedTemp_;
  bool hadTemp_ = false;
};

void testPartC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  swFeatureBuildTest& test = *running;
  const m3dPartC neutral(content ? metaops::parentOf(content) : nullptr, false);
  test.position = swtest::swControl().newDocument("part.prtdot");
  ASSERT_GT(test.position, 0);
  const partSetupS& setup = test.setup;
  if (setup.shape) {
    ASSERT_EQ(swtest::swControl().attachSolid(test.position, "", setup.shape, setup.values.data(),
                                              static_cast<int32_t>(setup.values.size())),
              0);
  }
  swPartC part(neutral);
  heldC<ISwModelDoc> doc;
  test.documentAt(test.position, doc);
  doc.p->AddRef();
  part.modelDoc.reset(doc.p);
  if (setup.openSketch) openSketchOnFrontPlane(doc.p);
  struct releaseS {
    swPartC& part;
    ~releaseS() {
      part.storedPlanes.removeAll();
      part.namedFeatures.removeAll();
      part.storedFeatures.removeAll();
      part.lastFeature.reset();
      part.modelDoc.reset();
      part.detached = 1;
    }
  } release{part};
  _bstr_t name(u"");
  while (part.assignNameToNewFeature(mzComStringC("swEnvItems"), name, 1)) name = _bstr_t(u"");
  name = _bstr_t(u"");
  while (part.findOrCreateRefPlane(mzComStringC(), name, 1)) name = _bstr_t(u"");
  if (!setup.afterItem) {
    reader.exeNode(neutral.getItems().getThis(), &part, 0);
  } else {
    int32_t index = 0;
    for (metaTreePtrT item = metaops::firstChild(neutral.getItems().getThis()); item;
         item = metaops::nextSibling(item), ++index) {
      reader.exeNode(item, &part, 0);
      int32_t count = 0;
      for (swPtrC<ISwFeature> f = swcom::answerOf<ISwFeature>(doc.p, &ISwModelDoc::FirstFeature); f;
           f = swcom::answerOf<ISwFeature>(f, &ISwFeature::GetNextFeature))
        ++count;
      setup.afterItem(index, "features." + std::to_string(count));
    }
  }
  (void)swReader3dC::buildDataOf(reader)->context->producedPaths.add(
      neutral.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF) + mzComStringC(".sldprt"));
}

// ---- planes, sketches, bodies ----

TEST_F(swFeatureBuildTest, PlanesOfTheThreeKindsAreFoundOrMadeAndRemembered) {
  EXPECT_EQ(build("PLANES"), 1);
  // base: nothing made; down5 from the front plane (known by placement only) with 5 and flip 1;
  // flip2 from down5 by name; two and four at 0.0 from the empty reference (the template's first
  // plane); fixed through three points at z 7.
  EXPECT_TRUE(writtenAsCase("PLANES"));
  const std::vector<std::string> distances =
      swlinktest::journalArguments(at("o.journal"), "CreateOffsetPlane", 0);
  const std::vector<std::string> flips =
      swlinktest::journalArguments(at("f.journal"), "CreateOffsetPlane", 1);
  EXPECT_EQ(distances, (std::vector<std::string>{"5", "2", "0", "0"}));
  EXPECT_EQ(flips, (std::vector<std::string>{"1", "1", "0", "0"}));
  EXPECT_EQ(countOf("CreatePlaneThroughThreePoints"), 1u) << "only the fixed plane";
}

TEST_F(swFeatureBuildTest, SketchesGoOnTheirPlaneByNameByPlacementOnTheirFaceOrOnAPlaneOfTheirOwn) {
  setup.shape = "block";
  setup.values = {20, 20, 10};
  EXPECT_EQ(build("SKETCHES"), 1);
  // byName on "lifted" (z 3) though its MAT is the front plane's; byPlacement on the top plane;
  // unknown and noFace each on a plane of their own (z 9, z 20); onFace on the block's top.
  EXPECT_TRUE(writtenAsCase("SKETCHES"));
  EXPECT_EQ(countOf("SelectEntity"), 1u) << "the face found";
  EXPECT_EQ(countOf("CreatePlaneThroughThreePoints"), 2u);
}

TEST_F(swFeatureBuildTest, AnOpenSketchIsClosedByOneSwitchCallBeforeTheNewOne) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "closed");
    swtest::swControl().closeDocuments();
    swtest::swControl().reset();
    setup.openSketch = open;
    EXPECT_EQ(build("SKETCH_MODE_ABSENT"), 1);
    const std::vector<std::string> calls = members();
    size_t at = 0;
    while (at < calls.size() && calls[at] != "GetActiveSketch2") ++at;
    ASSERT_LT(at + 1, calls.size());
    std::vector<std::string> next(calls.begin() + static_cast<long>(at) + 1,
                                  calls.begin() + static_cast<long>(at) + (open ? 3 : 2));
    EXPECT_EQ(next, open ? (std::vector<std::string>{"SketchEditingSwitch", "ClearSelection2"})
                         : (std::vector<std::string>{"ClearSelection2"}));
    EXPECT_EQ(countOf("SketchEditingSwitch"), open ? 4u : 2u);
  }
}

TEST_F(swFeatureBuildTest, TheSketchModeSettingReachesThePostTreatmentAndItsErrorsAreSwallowed) {
  // The stand-in's sketches report "under-defined" (2): mode 0 completes the sketch, mode 2 fixes
  // its segments instead.
  struct caseS {
    const char* name;
    bool completed;
  };
  for (const caseS& c : {caseS{"SKETCH_MODE_ABSENT", true}, caseS{"SKETCH_MODE_TEXT", true},
                         caseS{"SKETCH_MODE_TWO", false}}) {
    SCOPED_TRACE(c.name);
    swtest::swControl().closeDocuments();
    swtest::swControl().reset();
    swtest::swControl().addSketchStatusRule(0, 0, "", 2);
    EXPECT_EQ(build(c.name), 1);
    EXPECT_EQ(countOf("CompletionCall"), c.completed ? 1u : 0u);
    EXPECT_EQ(countOf("GetSketchSegments"), c.completed ? 0u : 1u);
  }
  // A post-treatment that fails: the sketch is still remembered and closed.
  swtest::swControl().closeDocuments();
  swtest::swControl().reset();
  swtest::swControl().addRule("SwPart", "EditSketch", 0, E_FAIL);
  EXPECT_EQ(build("SKETCH_MODE_TWO"), 1);
  EXPECT_EQ(countOf("SketchEditingSwitch"), 2u);
  heldC<ISwModelDoc> doc;
  documentAt(position, doc);
  heldC<ISwSketch> active;
  EXPECT_EQ(doc->GetActiveSketch2(active.out()), S_OK);
  EXPECT_FALSE(active) << "closed";
}

TEST_F(swFeatureBuildTest, ASwitchStatusThatIsNoFailureIsLoggedAndAFailureEndsTheBuild) {
  struct caseS {
    const char* name;
    int32_t call;  // the switch call that answers status: 1 opens, 2 closes
    int32_t status;
    int32_t answer;
    const char* logged;
    const char* text;
  };
  const caseS cases[] = {
      {"opening answers 1", 1, S_FALSE, 1, "Error while creating sketch \"s\"", ""},
      {"closing answers 1", 2, S_FALSE, 1, "Could not finish sketch \"s\"", ""},
      {"opening fails", 1, -1, 0, nullptr, "Beim Erzeugen ist ein Fehler aufgetreten."},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().closeDocuments();
    swtest::swControl().reset();
    swtest::swControl().addRule("SwPart", "SketchEditingSwitch", c.call, c.status);
    const swlinktest::logCaptureC log(::testing::UnitTest::GetInstance()->current_test_info()->name(), false,
                                      true);
    std::string text;
    EXPECT_EQ(build("SKETCH_MODE_ABSENT", &text), c.answer);
    EXPECT_EQ(text, c.text);
    if (c.logged) {
      EXPECT_EQ(log.linesWith({c.logged}), 1u);
    }
  }
}

TEST_F(swFeatureBuildTest, APlateOfBasesAndCutsWithAThreadFollowsTheFirstFeatureFlagAndMultibody) {
  // The bore's sketch gets the fixture plate as its solid, which its cut takes over, so that the
  // thread finds the bore's rim among the cut's faces.
  setup.afterItem = [](int32_t index, const std::string& lastFeature) {
    const double plate[] = {40, 40, 10, 4};
    if (index == 4) {
      EXPECT_EQ(swtest::swControl().attachSolid(running->position, lastFeature.c_str(), "plate", plate, 4),
                0);
    }
  };
  for (const char* name : {"PLATE", "PLATE_MERGED"}) {
    SCOPED_TRACE(name);
    swtest::swControl().closeDocuments();
    swtest::swControl().reset();
    EXPECT_EQ(build(name), 1);
    // block by the document's base extrusion, lug a boss (separate for Multibodysolid 1), hole a
    // cut with "M8x1.25 LH" on the bore's bottom rim, turn a revolved cut.
    EXPECT_TRUE(writtenAsCase(name));
    EXPECT_EQ(countOf("FeatureExtrusionBase"), 1u);
    EXPECT_EQ(countOf("FeatureExtrusion"), 1u);
  }
}

TEST_F(swFeatureBuildTest, ASketchWithoutNameIsFoundByAFeatureWithoutUsed) {
  EXPECT_EQ(build("UNNAMED_SKETCH"), 1);
  // "b" holds Sketch1 (the unnamed one); Sketch2 stays.
  EXPECT_TRUE(writtenAsCase("UNNAMED_SKETCH"));
}

// ---- drillings ----

TEST_F(swFeatureBuildTest, ADrillingIsANativeHoleOnlyIntoAPlanarFaceItStartsOn) {
  struct caseS {
    const char* name;
    const char* shape;
    std::vector<double> values;
    bool hole;
  };
  const caseS cases[] = {
      {"DRILL_INTO", "block", {20, 20, 10}, true},
      {"DRILL_OFF", "block", {20, 20, 10}, false},
      {"DRILL_CYLINDER", "cylinder", {5, 10}, false},
      {"DRILL_OUTWARD", "block", {20, 20, 10}, false},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().closeDocuments();
    swtest::swControl().reset();
    setup.shape = c.shape;
    setup.values = c.values;
    EXPECT_EQ(build(c.name), 1);
    EXPECT_EQ(static_cast<bool>(feature(u"bore", u"HoleWzd")), c.hole);
    EXPECT_EQ(static_cast<bool>(feature(u"bore", u"Cut")), !c.hole)
        << "the history's cut takes the drilling's name";
    EXPECT_EQ(countOf("HoleWizard"), c.hole ? 1u : 0u);
    if (c.hole || std::string(c.name) == "DRILL_OFF") {
      EXPECT_TRUE(writtenAsCase(c.name));
    }
  }
}

// The 2012 build names the cut of a drilling's history after the drilling, the 2007 build after
// the cut itself.
TEST_F(swFeatureBuildTest, TheCutOfADrillingHistoryIsNamedAfterTheDrillingOnlyOutsideThe2007Build) {
  struct flagKept {
    ~flagKept() { swcom::setLinkIs2007(false); }
  } kept;
  for (const bool is2007 : {false, true}) {
    SCOPED_TRACE(is2007);
    swcom::setLinkIs2007(is2007);
    swtest::swControl().closeDocuments();
    swtest::swControl().reset();
    setup.shape = "block";
    setup.values = {20, 20, 10};
    EXPECT_EQ(build("DRILL_OFF"), 1);
    EXPECT_EQ(static_cast<bool>(feature(u"historyCut", u"Cut")), is2007);
    EXPECT_EQ(static_cast<bool>(feature(u"bore", u"Cut")), !is2007);
  }
}

// ---- foreign features ----

TEST_F(swFeatureBuildTest, AForeignFeatureIsImportedFromAPrivateFolderThatGoesAfterwards) {
  EXPECT_EQ(build("FOREIGN"), 1);
  EXPECT_TRUE(writtenAsCase("FOREIGN")) << "the file's name, the options text and its bytes";
  const std::vector<std::string> paths = swlinktest::journalArguments(at("a.journal"), "LoadForeignFile", 0);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(fs::path(paths[0]).parent_path().parent_path(), temp_) << "a folder of its own under %temp%";
  EXPECT_EQ(swlinktest::journalArguments(at("b.journal"), "InsertForeignFile", 1),
            std::vector<std::string>{"i"});
  EXPECT_TRUE(tempIsEmpty());
}

TEST_F(swFeatureBuildTest, ForeignFileNamesAreCutToTheirLastComponentAndBadOnesLeftOut) {
  struct caseS {
    const char* given;
    const char* imported;  // null: left out
  };
  const caseS cases[] = {
      {"../../x.sat", "x.sat"}, {"/etc/x", "x"}, {"C:\\x.sat", "x.sat"}, {"", nullptr}, {"..", nullptr}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.given);
    swtest::swControl().closeDocuments();
    swtest::swControl().reset();
    const swlinktest::logCaptureC log(::testing::UnitTest::GetInstance()->current_test_info()->name(), false,
                                      true);
    EXPECT_EQ(build("FOREIGN", nullptr,
                    [&](metaObjectC& document) {
                      const m3dFeatForeignC foreign(m3dPartC(document.getThis(), false)
                                                        .getItems()
                                                        .findFeatureByName(mzComStringC("F1"))
                                                        .getThis(),
                                                    false);
                      foreign.getInfo().setFileName(mzComStringC(c.given));
                    }),
              1);
    const std::vector<std::string> paths =
        swlinktest::journalArguments(at("n.journal"), "LoadForeignFile", 0);
    if (c.imported) {
      ASSERT_EQ(paths.size(), 1u);
      EXPECT_EQ(fs::path(paths[0]).filename(), c.imported);
      EXPECT_EQ(fs::path(paths[0]).parent_path().parent_path(), temp_);
    } else {
      EXPECT_TRUE(paths.empty());
      EXPECT_EQ(countOf("InsertForeignFile"), 0u);
      EXPECT_EQ(log.linesWith({"Foreign feature left out: file name refused"}), 1u);
    }
    EXPECT_TRUE(tempIsEmpty());
  }
}

TEST_F(swFeatureBuildTest, UnwritableForeignDataCallsNothingAndARefusedImportEndsTheBuild) {
  EXPECT_EQ(build("FOREIGN_EMPTY"), 1);
  EXPECT_EQ(countOf("LoadForeignFile"), 0u);
  EXPECT_EQ(countOf("InsertForeignFile"), 0u);
  EXPECT_TRUE(tempIsEmpty());

  swtest::swControl().closeDocuments();
  swtest::swControl().reset();
  swtest::swControl().addRule("SwApplication", "InsertForeignFile", 0, E_FAIL);
  const swlinktest::logCaptureC log(::testing::UnitTest::GetInstance()->current_test_info()->name(), false,
                                    true);
  std::string text;
  EXPECT_EQ(build("FOREIGN", &text), 0);
  EXPECT_EQ(text, "loading foreign feature failed");
  EXPECT_EQ(log.linesWith({"Error: loading foreign feature failed"}), 1u);
  EXPECT_TRUE(tempIsEmpty()) << "the folder goes also after the error";
}

// ---- failures ----

TEST_F(swFeatureBuildTest, BodyFeaturesThatMakeNothingOrFail) {
  struct caseS {
    const char* name;
    int32_t answer;
    const char* text;
    const char* boss;  // the boss the build still made, or null
  };
  const caseS cases[] = {
      // nothing made, no error, the first-feature flag cleared: "b" is a boss
      {"BASE_ODD_TYPE", 1, "", "b"},
      {"BASE_NOT_MADE", 0, "Error while creating base feature lonely", nullptr},
      // the cut's sketch went into the base before it
      {"CUT_NOT_MADE", 1, "", "after"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().closeDocuments();
    swtest::swControl().reset();
    std::string text;
    EXPECT_EQ(build(c.name, &text), c.answer);
    EXPECT_EQ(text, c.text);
    if (c.boss) {
      EXPECT_TRUE(feature(std::u16string(c.boss, c.boss + std::strlen(c.boss)), u"Boss"));
    }
  }
  EXPECT_FALSE(feature(u"c", u"Cut"));
}

TEST_F(swFeatureBuildTest, EachCommandIsTracedUnderItsSignatureFromTheBuildSource) {
  struct caseS {
    const char* name;
    std::vector<const char*> signatures;
  };
  const caseS cases[] = {
      {"PLANES", {"swMeta3dPlaneC::execute"}},
      {"DRILL_OFF", {"sw3dFeatDrillingC::execute", "swMeta3dSketchC::execute", "swMeta3dCutC::execute"}},
      {"BASE_ODD_TYPE", {"swMeta3dBaseC::execute"}},
      {"FOREIGN", {"swMeta3dFoeFeatC::execute"}},
  };
  setup.shape = "block";
  setup.values = {20, 20, 10};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    swtest::swControl().closeDocuments();
    const swlinktest::logCaptureC log(::testing::UnitTest::GetInstance()->current_test_info()->name(), true,
                                      false);
    EXPECT_EQ(build(c.name), 1);
    for (const char* signature : c.signatures)
      EXPECT_GE(log.linesWith({"[trace]", signature, "buildsw3d"}), 1u) << signature;
  }
}

// ---- the transform and vector helpers ----

TEST(swSketchHelpers, AxisRowsMustEachBeLongerThanTheLimit) {
  const double nan = std::nan("");
  const double limit = 1e-12;
  struct caseS {
    const char* name;
    std::vector<std::pair<int32_t, double>> changed;  // index, value
    int32_t answer;
  };
  const caseS cases[] = {
      {"identity", {}, 1},
      {"row 1 zero", {{5, 0.0}}, 0},
      {"row 1 zero, rows 0 and 2 zero as well", {{0, 0.0}, {5, 0.0}, {10, 0.0}}, 0},
      {"row 2 exactly the limit", {{10, limit}}, 0},
      {"row 2 just above the limit", {{10, 2 * limit}}, 1},
      {"NaN in row 0", {{1, nan}}, 0},
      {"any origin and fourth column", {{12, nan}, {13, 1e300}, {3, nan}, {7, 5.0}}, 1},
  };
  for (const caseS& c : cases) {
    matrixC4x4<double> m = matrixC4x4<double>::identity();
    for (const auto& [index, value] : c.changed) m[index] = value;
    EXPECT_EQ(checkVectorsNonZero(m), c.answer) << c.name;
  }
}

class swSketchTransformTest : public swtest::solidWorksTest {};

TEST_F(swSketchTransformTest, ASketchTransformFailsWithTheStatusOrAsNoArray) {
  const int32_t at = newPart();
  heldC<ISwModelDoc> doc;
  document(at, doc);
  openSketchOnFrontPlane(doc.p);
  heldC<ISwSketch> sketch;
  ASSERT_EQ(doc->GetActiveSketch2(sketch.out()), S_OK);
  ASSERT_TRUE(sketch);

  swtest::swControl().reset();
  swtest::swControl().addRule("SwFeature", "GetModelToSketchTransformArray", 1, E_UNEXPECTED);
  try {
    (void)getSwObjectTransform(sketch.p);
    ADD_FAILURE() << "no error";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_UNEXPECTED);
    EXPECT_TRUE(IsEqualGUID(error.GUID(), ISwSketch::iid));
  }
  swtest::swControl().reset();
  swtest::swControl().addResultRule("SwFeature", "GetModelToSketchTransformArray", 1, 5);
  try {
    (void)getSwObjectTransform(sketch.p);
    ADD_FAILURE() << "no error";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_INVALIDARG);
  }
  swtest::swControl().reset();
  try {
    (void)getSwObjectTransform(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
  EXPECT_TRUE(journal().empty()) << "an empty reference calls nothing";
}

}  // namespace
