// The part builder through the 3D build driver, with the stand-in and the simulated host in
// process (partbuild.psx). A case's part (IN, "@" the test's folder, "%T" the stand-in's template
// folder) is built with the driver's own PART command and recording test commands for ITEMS,
// SKETCH, FEATPATTERN and BASE (a BASE extrudes a block into the part document); host scripts made by the
// test answer the document events and, through rules, open or save documents on the host's side. What the
// builder left is compared with the case: the files built (FILES), the host's call-backs (EVENTS), the
// stand-in's document calls (JOURNAL), the saved part (SAVED), the records (RECORD).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "QuilCadWin/scriptingProxy.h"
#include "QuilMetaApi/metaObjValue.h"
#include "cadWinTestSupport.h"
#include "invBuildTestSupport.h"
#include "inventor/build3d.h"
#include "inventor/build3dpart.h"
#include "inventor/invpart3d.h"
#include "inventor/invtools.h"

namespace {

using namespace invtoolstest;
namespace fs = std::filesystem;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "partbuild.psx");
  return f;
}

// What the test commands saw: RECORDS( SEEN( ELEMENT NAME? PLANES? ) ... ).
metaObjectC records;

class partBuildTest;
partBuildTest* running = nullptr;

class partBuildTest : public invBuildTest {
 protected:
  void SetUp() override {
    invBuildTest::SetUp();
    running = this;
    records = metaObjectC::create(mzComStringC("RECORDS"), true);
  }
  void TearDown() override {
    running = nullptr;
    invBuildTest::TearDown();
  }

 public:
  // The block a BASE command extrudes into the part it is handed.
  void extrudeInto(IDispatch* part) { (void)extrudedPolygon(part, {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 1); }

 protected:
  metaObjectC inputOf(const char* name, const char* part = "IN") const {
    const metaObjectC tree = shown(fixture().part(name, part));  // a copy
    metaTreePtrT root = nullptr;
    EXPECT_EQ(store().parseString(placed(canon(tree.getThis())), &root), 0u);
    return metaObjectC(root, true);
  }

  void startScript(const std::string& answers, const std::string& rules = "") {
    invBuildTest::startScript(answers, rules, false);
  }

  // The case's part built through the driver after an entry "before"; the files built after it.
  std::vector<std::string> build(const metaObjectC& document, mzComStringC& errorText, bool& built) {
    creation3dS context = createForLocal();
    EXPECT_TRUE(context.application);
    EXPECT_TRUE(context.createdFileNames.add(mzComStringC("before")));
    built = build3d(document.getThis(), context, commands());
    errorText = context.errorText;
    std::vector<std::string> names;
    for (uint32_t k = 1; k < context.createdFileNames.count(); ++k)
      names.push_back(context.createdFileNames[k].toStdString());
    return names;
  }
  std::vector<std::string> build(const char* name, mzComStringC& errorText) {
    bool built = false;
    return build(inputOf(name), errorText, built);
  }
  // The host's call-backs into the documents (its rules), as journaled.
  metaObjectC hostCallbacks() const {
    const metaObjectC hostJournal(host_.simulation()->journalTree(), true);
    std::string text = "CALLBACKS(";
    for (metaTreePtrT call = metaops::firstChild(hostJournal.getThis()); call;
         call = metaops::nextSibling(call))
      if (keyOf(call) == "CALLBACK") text += " " + canon(call);
    metaTreePtrT root = nullptr;
    EXPECT_EQ(store().parseString(text + " )", &root), 0u) << text;
    return metaObjectC(root, true);
  }
  std::vector<std::string> expectedNames(const char* name) const {
    std::vector<std::string> names;
    for (const std::string& text : textsOf(childNamed(fixture().caseNode(name), "FILES")))
      names.push_back(placed(text));
    return names;
  }
  // The stand-in's calls of the documents and of the part documents' save and close.
  void journalDocuments() const {
    control().addJournalFilter("Documents", "Add");
    control().addJournalFilter("Documents", "Open");
    control().addJournalFilter("PartDocument", "SaveAs");
    control().addJournalFilter("PartDocument", "Close");
    control().addJournalFilter("DerivedPartComponents", nullptr);
    control().addJournalFilter("DerivedPartComponent", nullptr);
    control().addJournalFilter("AddIn", nullptr);
    control().addJournalFilter("AddIns", nullptr);
  }
  ::testing::AssertionResult journalIs(const char* name) const {
    const metaObjectC calls = journal();
    return sameTree(shown(calls.getThis()).getThis(), fixture().part(name, "JOURNAL"));
  }
  // A saved part read back, the folders shown as marks.
  metaObjectC savedFile(const fs::path& path) const { return shown(readTree(path).getThis()); }

  // A part document saved under path and left open.
  void savedPart(const fs::path& path) {
    fs::create_directories(path.parent_path());
    const dispPtrT part = newDocument(12290);
    (void)ids::callById(part.get(), ids::document::saveAs, DISPATCH_METHOD,
                        {_variant_t(path.string().c_str()), ids::vbool(false)});
  }
  void closeAll() {
    while (ids::collection::countOf(documents_.get()) > 0)
      (void)ids::callById(item(documents_.get(), 1).get(), ids::document::close, DISPATCH_METHOD,
                          {ids::vbool(true)});
  }

  static invCommandTableT commands();
};

void record(const char* element, metaTreePtrT content, const invPartC* part) {
  const metaObjectC seen(records.addAttr(mzComStringC("SEEN")), false);
  metaObjStrC(seen.addAttr(mzComStringC("ELEMENT")), false).set(mzComStringC(element));
  const metaTreePtrT name = content ? childNamed(metaops::parentOf(content), "NAME") : nullptr;
  if (name) seen.addAttr(mzComStringC("NAME"), metaops::firstChild(name), 1);
  if (part) {
    metaObjIntC(seen.addAttr(mzComStringC("DOCUMENT")), false).set(part->partDocument ? 1 : 0);
    metaObjIntC(seen.addAttr(mzComStringC("PLANES")), false)
        .set(static_cast<int32_t>(part->workPlanes.count()));
  }
}

// ITEMS: recorded with the part's state, every child to the reader.
class itemsCommandC : public metaComC {
 public:
  itemsCommandC() : metaComC(mzComStringC("ITEMS")) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    const auto* part = static_cast<const invPartC*>(data);
    const metaObjectC seen(records.addAttr(mzComStringC("SEEN")), false);
    metaObjStrC(seen.addAttr(mzComStringC("ELEMENT")), false).set(mzComStringC("ITEMS"));
    metaObjIntC(seen.addAttr(mzComStringC("DOCUMENT")), false).set(part && part->partDocument ? 1 : 0);
    metaObjIntC(seen.addAttr(mzComStringC("PLANES")), false)
        .set(part ? static_cast<int32_t>(part->workPlanes.count()) : -1);
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child))
      reader.exeNode(child, data, 0);
  }
};
// SKETCH, FEATPATTERN: recorded by name.
template <const char* Element>
class recordCommandC : public metaComC {
 public:
  recordCommandC() : metaComC(mzComStringC(Element)) {}
  void execute(metaReaderC&, metaTreePtrT content, void*) override { record(Element, content, nullptr); }
};
// BASE: recorded by name, a block extruded into the part.
class baseCommandC : public metaComC {
 public:
  baseCommandC() : metaComC(mzComStringC("BASE")) {}
  void execute(metaReaderC&, metaTreePtrT content, void* data) override {
    record("BASE", content, nullptr);
    running->extrudeInto(static_cast<invPartC*>(data)->partDocument.get());
  }
};
constexpr char kSketch[] = "SKETCH";
constexpr char kPattern[] = "FEATPATTERN";

invCommandTableT partBuildTest::commands() {
  invCommandTableT table = invCommands();
  for (invCommandRowS& row : table) {
    const std::string element = row.element;
    if (element == "ITEMS") row.make = [] { return static_cast<metaComC*>(new itemsCommandC()); };
    if (element == "SKETCH") row.make = [] { return static_cast<metaComC*>(new recordCommandC<kSketch>()); };
    if (element == "BASE") row.make = [] { return static_cast<metaComC*>(new baseCommandC()); };
    if (element == "FEATPATTERN")
      row.make = [] { return static_cast<metaComC*>(new recordCommandC<kPattern>()); };
  }
  return table;
}

// ---- roads and events ----

enum class beforeE { nothing, openElsewhere, savedElsewhere, inPool };

struct roadCaseS {
  const char* name;     // the case of partbuild.psx
  beforeE before;       // what exists before the build
  const char* answers;  // the answers of the host's call-backs
  const char* rules;    // the host's rules
  const char* errorText;
  bool poolFile;                // the pool holds abc.ipt afterwards
  bool dwf;                     // and abc.dwf
  bool fromTestFolder = false;  // the build runs in the test's folder (a relative pool path)
};

// Rules of the host scripts: the DocOnOpen call-back opens the file elsewhere; the DocOnSave
// call-back (the fifth event, its system object the 14th "Add" of the event dictionaries) saves
// the document it is handed into the pool itself.
const char* const opensOnOpen =
    "RULE( DURING(\"xchg\" \"ExecuteCallback\" 1) TARGET(PUT(\"inventor\" \"Documents\")) CALL(\"Open\")"
    " ARGS(\"@/elsewhere/abc.ipt\") )";
const char* const savesOnSave =
    "RULE( DURING(\"dict\" \"Add\" 14) TARGET(ARGUMENT(\"dict\" \"Add\" 1)) CALL(\"SaveAs\")"
    " ARGS(\"@/pool/abc.ipt\" BOOL(0)) )";

// The DocAfterCreate call-back (the third event, its system object the 8th "Add") reads the display
// name of the document it is handed.
const char* const readsOnAfterCreate =
    "RULE( DURING(\"dict\" \"Add\" 8) TARGET(ARGUMENT(\"dict\" \"Add\" 1)) CALL(\"DisplayName\") FLAGS(2) )";

const roadCaseS roadCases[] = {
    {"LOADED", beforeE::openElsewhere, "", "", "", false, false},
    {"OPENED_ON_OPEN", beforeE::savedElsewhere, "", opensOnOpen, "", false, false},
    {"IN_POOL", beforeE::inPool, "", "", "", true, false},
    {"BUILT", beforeE::nothing, "", "", "", true, true},
    {"ON_OPEN_REFUSES", beforeE::nothing, "ANSWER(BOOL(0))", "", "part on open abort", false, false},
    {"BEFORE_CREATE_REFUSES", beforeE::nothing, "ANSWER(BOOL(1)) ANSWER(BOOL(0))", "",
     "Stop in DocBeforeCreate", false, false},
    {"AFTER_CREATE_REFUSES", beforeE::nothing, "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(0))", "",
     "Stop in DocAfterCreate", false, false},
    {"BEFORE_SAFE_REFUSES", beforeE::nothing,
     "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(0))", "", "Stop in DocBeforeSafe", false,
     false},
    {"ON_SAVE_REFUSES", beforeE::nothing,
     "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(0))", "",
     "Stop in DocOnSave", false, false},
    {"AFTER_SAVE_REFUSES", beforeE::nothing,
     "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(0))", "",
     "Stop in DocAfterSafe", true, true},
    {"HOST_SAVES_NOTHING", beforeE::nothing,
     "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(1) ANSWER(BOOL(1))", "", "",
     false, false},
    {"HOST_SAVES_FILE", beforeE::nothing,
     "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(1) ANSWER(BOOL(1))", savesOnSave,
     "", true, false},
    {"NO_TEMPLATE", beforeE::nothing, "", "", "", true, true},
    {"DERIVED", beforeE::nothing, "", readsOnAfterCreate, "", true, true},
    {"POOL_RELATIVE", beforeE::nothing, "", "", "", true, true, true},
    {"FILE_NAME_LEAVES_POOL", beforeE::nothing, "ANSWER(BOOL(1))", "",
     "file name leaves the pool folder: ../abc.ipt", false, false},
};

void PrintTo(const roadCaseS& c, std::ostream* out) { *out << c.name; }

class partRoadTest : public partBuildTest, public ::testing::WithParamInterface<roadCaseS> {};

TEST_P(partRoadTest, RecordsItsFileRaisesItsEventsAndLeavesNothingOpen) {
  const roadCaseS& c = GetParam();
  control().addAddIn("Autodesk DWF Writer", 1, 1, 1);
  control().setRoot(dir_.string().c_str());
  if (c.before == beforeE::openElsewhere || c.before == beforeE::savedElsewhere)
    savedPart(dir_ / "elsewhere" / "abc.ipt");
  if (c.before == beforeE::savedElsewhere) closeAll();
  if (c.before == beforeE::inPool) {
    savedPart(dir_ / "pool" / "abc.ipt");
    closeAll();
  }
  startScript(c.answers, c.rules);
  if (c.before == beforeE::savedElsewhere) handDocuments();
  control().setJournalOn(0);
  const logCaptureC log;
  control().setJournalOn(1);
  journalDocuments();
  mzComStringC errorText;
  const fs::path started = fs::current_path();
  if (c.fromTestFolder) fs::current_path(dir_);
  const std::vector<std::string> names = build(c.name, errorText);
  fs::current_path(started);
  EXPECT_EQ(errorText.toStdString(), c.errorText);
  EXPECT_EQ(names, expectedNames(c.name));
  EXPECT_EQ(callbacks(), textsOf(childNamed(fixture().caseNode(c.name), "EVENTS")));
  EXPECT_TRUE(sameTree(shown(hostCallbacks().getThis()).getThis(), fixture().part(c.name, "CALLBACKS")));
  EXPECT_TRUE(journalIs(c.name));
  EXPECT_EQ(fs::exists(dir_ / "pool" / "abc.ipt"), c.poolFile);
  EXPECT_EQ(fs::exists(dir_ / "pool" / "abc.dwf"), c.dwf);
  // The pool holds the part and its DWF, nothing in between.
  EXPECT_EQ(static_cast<int>(std::distance(fs::directory_iterator(dir_ / "pool"), fs::directory_iterator())),
            (c.poolFile ? 1 : 0) + (c.dwf ? 1 : 0));
  EXPECT_TRUE(sameTree(records.getThis(), fixture().part(c.name, "RECORD")));
  const std::vector<std::string> lines = log.messages();
  for (const std::string& line : textsOf(childNamed(fixture().caseNode(c.name), "LOG")))
    EXPECT_NE(std::find(lines.begin(), lines.end(), placed(line)), lines.end()) << line;
  // Stopped parts stay open; nothing else does, but what was open before. A build stopped on
  // "DocOnOpen" or by its file name has made no document.
  const int32_t open = c.before == beforeE::openElsewhere || (c.before == beforeE::savedElsewhere) ? 1 : 0;
  const std::string stop = c.errorText;
  const bool beforeDocument =
      stop == "part on open abort" || stop.starts_with("file name leaves the pool folder: ");
  EXPECT_EQ(control().documentCount(),
            open + (stop.empty() || c.before != beforeE::nothing ? 0 : (beforeDocument ? 0 : 1)));
  if (c.poolFile && c.before == beforeE::nothing) {
    EXPECT_TRUE(sameTree(savedFile(dir_ / "pool" / "abc.ipt").getThis(), fixture().part(c.name, "SAVED")));
  }
}

INSTANTIATE_TEST_SUITE_P(roads, partRoadTest, ::testing::ValuesIn(roadCases),
                         [](const ::testing::TestParamInfo<roadCaseS>& info) { return info.param.name; });

// ---- values of the saved part ----

struct valueCaseS {
  const char* name;  // the case of partbuild.psx: IN, SAVED, LOG
  bool materialFails;
};

const valueCaseS valueCases[] = {
    {"NO_RGB", false}, {"RGB_ABOVE_ONE", false}, {"RGB_HUGE", false},      {"MASS_NO_VOLUME", false},
    {"NO_ZKT", false}, {"BOM_ZERO", false},      {"SECTION_CUT_0", false}, {"MATERIAL_FAILS", true},
};

void PrintTo(const valueCaseS& c, std::ostream* out) { *out << c.name; }

class partValueTest : public partBuildTest, public ::testing::WithParamInterface<valueCaseS> {};

TEST_P(partValueTest, SavesThePartsValues) {
  const valueCaseS& c = GetParam();
  control().setRoot(dir_.string().c_str());
  if (c.materialFails) control().addRule("Materials", "Add", 0, static_cast<int32_t>(E_FAIL));
  startScript("");
  const logCaptureC log;
  mzComStringC errorText;
  const std::vector<std::string> names = build(c.name, errorText);
  EXPECT_EQ(errorText.toStdString(), "");
  EXPECT_EQ(names, std::vector<std::string>{(dir_ / "pool" / "abc.ipt").string()});
  EXPECT_TRUE(sameTree(savedFile(dir_ / "pool" / "abc.ipt").getThis(), fixture().part(c.name, "SAVED")));
  const std::vector<std::string> lines = log.messages();
  for (const std::string& line : textsOf(childNamed(fixture().caseNode(c.name), "LOG")))
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  EXPECT_EQ(control().documentCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(values, partValueTest, ::testing::ValuesIn(valueCases),
                         [](const ::testing::TestParamInfo<valueCaseS>& info) { return info.param.name; });

// Two parts of one colour in one run: the second finds the first's style by its name (through the
// session's style library) and neither adds nor colours one.
TEST_F(partBuildTest, aSecondPartOfTheSameColourFindsTheStyle) {
  control().setRoot(dir_.string().c_str());
  startScript("");
  control().addJournalFilter("RenderStyles", nullptr);
  control().addJournalFilter("RenderStyle", nullptr);
  const metaObjectC first = inputOf("TWO_PARTS", "IN");
  const metaObjectC second = inputOf("TWO_PARTS", "SECOND");
  metaTreePtrT root = nullptr;
  ASSERT_EQ(store().parseString(canon(first.getThis()) + " " + canon(second.getThis()), &root), 0u);
  const metaObjectC both(root, true);
  mzComStringC errorText;
  bool built = false;
  const std::vector<std::string> names = build(both, errorText, built);
  EXPECT_TRUE(built) << errorText.toStdString();
  EXPECT_EQ(names, (std::vector<std::string>{(dir_ / "pool" / "abc.ipt").string(),
                                             (dir_ / "pool" / "def.ipt").string()}));
  EXPECT_TRUE(journalIs("TWO_PARTS"));
  for (const char* file : {"abc.ipt", "def.ipt"})
    EXPECT_TRUE(sameTree(childNamed(savedFile(dir_ / "pool" / file).getThis(), "RENDERSTYLES"),
                         fixture().part("TWO_PARTS", "STYLES")))
        << file;
}

// The builder's operations run in trace scopes under their signatures, and its document creation
// is traced on its own; the order is the build's.
TEST_F(partBuildTest, TracesItsOperationsUnderTheirSignatures) {
  control().setRoot(dir_.string().c_str());
  startScript("");
  std::vector<std::string> traces;
  {
    const logCaptureC log(true);
    mzComStringC errorText;
    (void)build("DERIVED", errorText);
    EXPECT_EQ(errorText.toStdString(), "");
    traces = log.traces();
  }
  const std::vector<std::string> wanted = textsOf(childNamed(fixture().caseNode("TRACES"), "ENTRIES"));
  size_t next = 0;
  for (const std::string& entry : traces)
    if (next < wanted.size() && entry == wanted[next]) ++next;
  EXPECT_EQ(next, wanted.size()) << (next < wanted.size() ? wanted[next] : "") << " is not traced in order";
}

TEST(colourByte, TruncatesAndKeepsTheLowByteOfFiniteThirtyTwoBitValues) {
  const struct {
    double component;
    int32_t byte;
  } cases[] = {{255.0, 255},
               {127.5, 127},
               {306.0, 50},
               {0.0, 0},
               {-1.0, 255},
               {2.55e302, 0},
               {1e10, 0},
               {2147483647.9, 255},
               {-2147483648.5, 0},
               {std::numeric_limits<double>::quiet_NaN(), 0},
               {std::numeric_limits<double>::infinity(), 0}};
  for (const auto& c : cases) EXPECT_EQ(colourByte(c.component), c.byte) << c.component;
}

// ---- the material and the colour asked directly ----

class partPieceTest : public partBuildTest {
 protected:
  void SetUp() override {
    partBuildTest::SetUp();
    node_ = metaObjectC::create(mzComStringC("PART"), true);
    state_ = std::make_unique<invPartC>(node_.getThis());
    state_->partDocument = newDocument(12290);
  }
  // The journal emptied; from now on the calls of the materials and render styles.
  static void freshJournal() {
    control().reset();
    control().addJournalFilter("Materials", nullptr);
    control().addJournalFilter("RenderStyles", nullptr);
    control().addJournalFilter("RenderStyle", nullptr);
    control().addJournalFilter("PartDocument", "ActiveRenderStyle");
  }
  void TearDown() override {
    state_.reset();
    partBuildTest::TearDown();
  }
  metaObjectC node_;
  std::unique_ptr<invPartC> state_;
};

TEST_F(partPieceTest, setMaterialFindsANameInAnyCaseOrAddsTheNameAsGiven) {
  const struct {
    const char* name;  // the case of partbuild.psx: JOURNAL, and the LOG line
    const char* asked;
    double density;
  } cases[] = {{"MATERIAL_FOUND", "STEEL", 1000.0},
               {"MATERIAL_ADDED", "Messing CuZn", 7850.0},
               {"MATERIAL_NO_DENSITY", "Kunststoff", 0.0}};
  const dispPtrT materials = child(state_->partDocument.get(), 90246);
  (void)method(materials.get(), 90247, {_variant_t("Steel"), _variant_t(7.85)});
  for (const auto& c : cases) {
    freshJournal();
    const logCaptureC log;
    const dispPtrT material = state_->setMaterial(mzComStringC(c.asked), c.density);
    EXPECT_TRUE(material) << c.name;
    EXPECT_TRUE(journalIs(c.name)) << c.name;
    const std::vector<std::string> lines = log.messages();
    const std::vector<std::string> wanted = textsOf(childNamed(fixture().caseNode(c.name), "LOG"));
    for (const std::string& line : wanted)
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
  const metaObjectC saved_ = saved(state_->partDocument.get(), "materials.ipt");
  EXPECT_TRUE(
      sameTree(childNamed(saved_.getThis(), "MATERIALS"), fixture().part("MATERIALS_AFTER", "MATERIALS")));
}

TEST_F(partPieceTest, setPartColorFindsTheStyleOfItsColourAndAddsOnlyAMissingOne) {
  const double orange[3] = {255.0, 127.5, 0.0};
  freshJournal();
  setPartColor(orange, state_->partDocument.get());
  // The same colour again: found by its name, neither added nor coloured again.
  setPartColor(orange, state_->partDocument.get());
  const double dark[3] = {0.0, 0.0, 0.0};
  setPartColor(dark, state_->partDocument.get());
  EXPECT_TRUE(journalIs("COLOURS"));
  const metaObjectC saved_ = saved(state_->partDocument.get(), "colours.ipt");
  EXPECT_TRUE(sameTree(childNamed(saved_.getThis(), "RENDERSTYLES"), fixture().part("COLOURS", "STYLES")));
}

}  // namespace
