// The drilling builder run through the generator's reader on the stand-in's plate (data/drilling/),
// the scripted seam answering the reference planes with the plate's datums, the history's sketch
// and body recorded instead of built. Each case leaves a result tree (messages, registry, the
// history nodes the reader reached, seam record) and the stand-in's journal and saved model,
// compared with data/drilling/ (QUIL_RECORD_EXPECTED set writes them, to be read over).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "proe/ProEPartData.h"
#include "proe/build3d.h"
#include "proe/tkseamScript.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace proegeomtest;

const fs::path templates = fs::path(QUIL_INST_DIR) / "cad/proe/templates";
const std::string drillingData = std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/drilling/";

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

// The history of a hole: the profile about its centre line, and a revolved cut.
const std::string revolvedHistory =
    "HISTORY( SKETCH( NAME(\"SK\") CENTER( POINT(0.0 0.0) POINT(0.0 -6.0) ) "
    "LOOP( LINE( POINT(0.0 0.0) POINT(2.0 0.0) ) LINE( POINT(2.0 0.0) POINT(2.0 -6.0) ) "
    "LINE( POINT(2.0 -6.0) POINT(0.0 -6.0) ) LINE( POINT(0.0 -6.0) POINT(0.0 0.0) ) ) ) "
    "CUT( NAME(\"C\") TYP(ROTATE) ) )";
const std::string extrudedHistory =
    "HISTORY( SKETCH( NAME(\"SK\") LOOP( CIRCLE( POINT(0.0 0.0) RAD(2.0) ) ) ) "
    "CUT( NAME(\"C\") TYP(EXTRUDE) ) )";

constexpr char sketchName[] = "SKETCH";
constexpr char baseName[] = "BASE";
constexpr char cutName[] = "CUT";

// The generator's table with the history's features recorded.
const ProE3dHandlerTableT& recordingHandlers() {
  static const ProE3dHandlerTableT table = [] {
    ProE3dHandlerTableT rows = ProE3dHandlers();
    rows[3] = make<recorderT<sketchName>>;
    rows[4] = make<recorderT<baseName>>;
    rows[5] = make<recorderT<cutName>>;
    return rows;
  }();
  return table;
}

class drillingBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '_' : c;
    root_ = (fs::path(testing::TempDir()) / ("drilling_" + name + "-" + std::to_string(getpid()))).string();
    fs::remove_all(root_);
    fs::create_directories(root_ + "/udf");
    fs::copy_file(templates / "thread.gph", root_ + "/udf/thread.gph");
  }
  void TearDown() override {
    partData_.reset();
    tkseamScript::reset();
    quilProeControl()->reset();
    fs::remove_all(root_);
  }

  // A new session with the plate retrieved, the seam answering the reference planes, and the part
  // of the case.
  void fresh(const char* name) {
    partData_.reset();
    tkseamScript::reset();
    quilProeControl()->reset();
    quilProeControl()->setRoot((root_ + "/").c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
    for (const auto& entry : fs::directory_iterator(root_))
      if (entry.path().filename().string().starts_with("plate.prt.")) fs::remove(entry.path());
    fs::copy_file(drillingData + "plate.prt.1", root_ + "/plate.prt.1");
    model_ = nullptr;
    ASSERT_EQ(ProMdlRetrieve(u"plate", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
    for (const char16_t* plane : {u"ZP", u"XP", u"YP"}) {
      ProFeature datum{};
      ASSERT_EQ(ProUtilFindFeatureByName(model_, plane, &datum), PRO_TK_NO_ERROR);
      tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, datum);
    }
    global_.messages.removeAll();
    reader_ = std::make_unique<ProEReaderC>(recordingHandlers());
    reader_->setUserData(&global_);
    records().reset(nullptr, &global_);
    std::string text = textOf(drillingData + "drillings.psx");
    replaceAll(text, "$HISTORY", revolvedHistory);
    replaceAll(text, "$EXTRUDED", extrudedHistory);
    replaceAll(text, "$ROOT/", root_ + "/");
    cases_ = metaObjectC::createFromString(mzComStringC(("CASES( " + text + " )").c_str()), true, 0);
    ASSERT_TRUE(cases_.isValidObj());
    const metaTreePtrT found = cases_.findAttr(mzComStringC(name));
    ASSERT_NE(found, nullptr) << name;
    part_ = metaops::firstChild(metaObjectC(found, false).findAttr(mzComStringC("IN")));
    partData_ = std::make_unique<ProEPartDataC>(m3dPartC(part_, false));
    partData_->handle = model_;
    records().data = partData_.get();
  }
  m3dFeatDrillingC drilling() const {
    return m3dFeatDrillingC(m3dPartC(part_, false).getItems().findChild(mzComStringC("DRILLING")).getThis(),
                            false);
  }
  // The drilling through the reader with the part's data.
  void build() { reader_->exeNode(drilling().getThis(), partData_.get(), 0); }

  // RESULT( MESSAGES REGISTRY RECORDS SEAMCALLS ) compared with data/drilling/<name>.expected, the
  // journal with <name>.journal and the saved model with <name>.prt.expected.
  ::testing::AssertionResult leftAs(const std::string& name) const {
    metaObjectC out = metaObjectC::create(mzComStringC("RESULT"), true);
    const metaObjectC list(out.addAttr(mzComStringC("MESSAGES")), false);
    for (const std::string& message : messageTexts(global_))
      metaObjStrC(list.addAttr(mzComStringC("MESSAGE")), false).set(mzComStringC(message.c_str()));
    putRegistry(out, *partData_);
    (void)out.appendAttr(records().tree.dup(1, 0));
    (void)out.appendAttr(metaObjectC(tkseamScript::calls(), false).dup(1, 0));
    const std::string written = root_ + "/result.psx";
    if (out.saveToFile(mzComStringC(written.c_str()), 1, 1) != 1)
      return ::testing::AssertionFailure() << "the result cannot be written";
    const std::string journal = root_ + "/calls.journal";
    if (quilProeControl()->writeJournal(journal.c_str()) != 0)
      return ::testing::AssertionFailure() << "the journal cannot be written";
    if (ProMdlSave(model_) != PRO_TK_NO_ERROR) return ::testing::AssertionFailure() << "not saved";
    const std::string saved = root_ + "/plate.prt.2";
    if (recording()) {
      fs::copy_file(written, drillingData + name + ".expected", fs::copy_options::overwrite_existing);
      fs::copy_file(journal, drillingData + name + ".journal", fs::copy_options::overwrite_existing);
      fs::copy_file(saved, drillingData + name + ".prt.expected", fs::copy_options::overwrite_existing);
    }
    for (const auto& [file, expected] :
         {std::pair{written, name + ".expected"}, std::pair{journal, name + ".journal"},
          std::pair{saved, name + ".prt.expected"}}) {
      const ::testing::AssertionResult same = proetest::sameTrees(file, drillingData + expected);
      if (!same) return same;
    }
    return ::testing::AssertionSuccess();
  }

  std::string root_;
  ProMdl model_ = nullptr;
  metaObjectC cases_;
  metaTreePtrT part_ = nullptr;
  std::unique_ptr<ProEPartDataC> partData_;
  ProEGlobalDataC global_;
  std::unique_ptr<ProEReaderC> reader_;
};

#if QUIL_WILDFIRE_VERSION >= 4

// Each drilling's way: the hole it makes (its tree in the saved model), the registry with the
// four references as children, the group or its absence, and where no hole is made the history
// through the reader.
TEST_F(drillingBuilder, DrillingsBecomeHolesOrTheirHistories) {
  struct caseS {
    const char* name;
    const char* expected;
    int holeStatus;  // the stand-in's outcome of hole features; 0 active
  };
  const caseS cases[] = {
      // Reversed: a blind hole with the counterbore at its start, at the top.
      {"END_COUNTERBORE", "end-counterbore", 0},
      {"STRAIGHT", "straight", 0},
      {"SINK", "sink", 0},
      // Sketched: the profile of the history's sketch.
      {"END_COUNTERSINK", "end-countersink", 0},
      // Sketched with an extruded body: no hole, the history instead.
      {"END_COUNTERSINK_EXTRUDED", "end-countersink-extruded", 0},
      // The hole is made but fails: its coordinate system is deleted, the history built.
      {"STRAIGHT", "status-failed", PRO_FEAT_FAILED},
      // The pattern groups it: no "Drilling" group.
      {"PATTERNED", "patterned", 0},
      // The thread on the plate's bore, started by its temporary datums: a group of eight.
      {"THREAD", "thread", 0},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.expected);
    fresh(c.name);
    if (c.holeStatus != 0)
      quilProeControl()->setFeatureOutcome(911, c.holeStatus, PRO_FEAT_STAT_FAILED_FLAG, 0, 0);
    if (std::string(c.name) == "THREAD") {
      // The thread's temporary plane (the plate's DTM_END stands for it) and its four parameters.
      ProFeature top{};
      ASSERT_EQ(ProUtilFindFeatureByName(model_, u"DTM_END", &top), PRO_TK_NO_ERROR);
      tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, top);
      for (int i = 0; i < 4; ++i) tkseamScript::answer("SetOrCreateParameterValue", PRO_TK_NO_ERROR);
    }
    build();
    EXPECT_TRUE(leftAs(c.expected));
  }
}

#else

// The Wildfire 3 generator builds every drilling's history: no references, hole, thread or group.
TEST_F(drillingBuilder, Wildfire3BuildsTheHistoryAlways) {
  struct caseS {
    const char* name;
    const char* expected;
  };
  const caseS cases[] = {
      {"STRAIGHT", "wf3-straight"}, {"THREAD", "wf3-thread"}, {"END_COUNTERSINK_EXTRUDED", "wf3-extruded"}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.expected);
    fresh(c.name);
    build();
    EXPECT_TRUE(leftAs(c.expected));
  }
}

#endif

// The drilling with only an end counterbore stays turned in the neutral tree.
TEST_F(drillingBuilder, AnEndCounterboreAloneIsTurnedToTheStart) {
  fresh("END_COUNTERBORE");
  build();
  const m3dFeatDrillingC d = drilling();
  EXPECT_EQ(d.getStartPoint(), (vectorC3d<double>{50, 10, 10}));
  EXPECT_EQ(d.getDirection(), (vectorC3d<double>{0, 0, -1}));
  EXPECT_EQ(d.getCounterboreDepth(), 2.0);
  EXPECT_EQ(d.getEndCounterboreDepth(), 0.0);
}

}  // namespace
