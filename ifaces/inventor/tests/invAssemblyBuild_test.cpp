// The assembly command's build through the 3D build driver, with the stand-in and the simulated
// host in process (asmbuild.psx). A case's assembly (the IN of the case named by the row, with the
// row's options added to the top assembly's; "@" the test's folder, "%T" the stand-in's template
// folder) is built with the driver's own ASSEMBLY and PART commands (the part items left out);
// host scripts made by the test answer the document events and, through a rule, open a document
// on the host's side. What the build left is compared with the case: the files built (FILES), the
// host's call-backs (EVENTS), the stand-in's calls of the watched classes (JOURNAL), the saved
// assembly and derived part (SAVED_IAM, SAVED_IPT), the pool folder's files (POOL), log lines
// (LOG) and the documents left open (OPEN).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilCadWin/scriptingProxy.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/metaObjValue.h"
#include "cadWinTestSupport.h"
#include "invBuildTestSupport.h"
#include "inventor/build3d.h"
#include "inventor/build3dassembly.h"
#include "inventor/invtools.h"

namespace {

using namespace invtoolstest;
namespace fs = std::filesystem;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "asmbuild.psx");
  return f;
}

// ITEMS: nothing; the members' parts need no geometry here.
class noItemsC : public metaComC {
 public:
  noItemsC() : metaComC(mzComStringC("ITEMS")) {}
  void execute(metaReaderC&, metaTreePtrT, void*) override {}
};

// MATES: occurrence 2 of the assembly ungrounded and moved along x, as constraints would move it.
class movingMatesC : public metaComC {
 public:
  movingMatesC() : metaComC(mzComStringC("MATES")) {}
  void execute(metaReaderC& reader, metaTreePtrT, void* data) override {
    const auto& assembly = *static_cast<invAsmC*>(data);
    IDispatch* application = static_cast<invReader3dC&>(reader).application();
    const dispPtrT occurrences =
        ids::getObject(ids::getObject(assembly.document.get(), ids::document::componentDefinition).get(),
                       ids::definition::occurrences);
    const dispPtrT occurrence = ids::collection::itemOf(occurrences.get(), 2);
    ids::putProperty(occurrence.get(), ids::assembly::grounded, ids::vbool(false));
    matrixC4x4<double> placement;
    invMatrixToMeta(placement, ids::getObject(occurrence.get(), ids::assembly::transformation).get());
    placement[12] += 1.0;
    dispPtrT moved;
    metaMatrixToInv(moved, placement, ids::getObject(application, ids::application::transientGeometry).get());
    ids::putProperty(occurrence.get(), ids::assembly::transformation, _variant_t(moved.get()));
  }
};

// What exists before a build.
enum class beforeE {
  nothing,
  assemblyOpen,        // frame.iam saved elsewhere and open
  assemblyInPool,      // frame.iam in the pool, closed
  assemblyOpenedLate,  // frame.iam saved elsewhere, closed; the host opens it on "DocOnOpen"
  derivedOpen,         // frame.ipt saved elsewhere and open
  derivedInPool,       // frame.ipt in the pool, closed
  nutInPool,           // nut.ipt in the pool, closed (reused: no colour)
};

class asmBuildTest : public invBuildTest {
 protected:
  void SetUp() override {
    invBuildTest::SetUp();
    control().setRoot(dir_.string().c_str());
  }

  // The IN of the case with the options added to the top assembly's first.
  metaObjectC inputOf(const char* name, const std::string& options) const {
    std::string text = canon(fixture().part(name, "IN"));
    const size_t sets = text.find("CREAOPTSETS(");
    if (sets != std::string::npos) text.insert(sets + 12, " " + options + " ");
    metaTreePtrT root = nullptr;
    EXPECT_EQ(store().parseString(placed(text), &root), 0u) << text;
    return metaObjectC(root, true);
  }

  void startScript(const std::string& answers, const std::string& rules) {
    invBuildTest::startScript(answers, rules, true);
  }

  // A document of the type saved under path; left open when asked.
  void savedDocument(int32_t type, const fs::path& path, bool leaveOpen) {
    fs::create_directories(path.parent_path());
    const dispPtrT document = newDocument(type);
    (void)ids::callById(document.get(), ids::document::saveAs, DISPATCH_METHOD,
                        {_variant_t(path.string().c_str()), ids::vbool(false)});
    if (!leaveOpen)
      (void)ids::callById(document.get(), ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
  }
  void prepare(beforeE before) {
    switch (before) {
      case beforeE::nothing:
        break;
      case beforeE::assemblyOpen:
        savedDocument(12291, dir_ / "elsewhere" / "frame.iam", true);
        break;
      case beforeE::assemblyInPool:
        savedDocument(12291, dir_ / "pool" / "frame.iam", false);
        break;
      case beforeE::assemblyOpenedLate:
        savedDocument(12291, dir_ / "elsewhere" / "frame.iam", false);
        break;
      case beforeE::derivedOpen:
        savedDocument(12290, dir_ / "elsewhere" / "frame.ipt", true);
        break;
      case beforeE::derivedInPool:
        savedDocument(12290, dir_ / "pool" / "frame.ipt", false);
        break;
      case beforeE::nutInPool:
        savedDocument(12290, dir_ / "pool" / "nut.ipt", false);
        break;
    }
  }
  // The calls a build is watched by.
  static void watchBuild() {
    for (const char* member : {"DisplayName", "Rebuild", "Save", "SaveAs", "Close"})
      control().addJournalFilter("AssemblyDocument", member);
    for (const char* cls : {"DerivedAssemblyComponents", "DerivedAssemblyDefinition",
                            "DerivedAssemblyComponent", "DerivedAssemblyOccurrence", "MassProperties"})
      control().addJournalFilter(cls, nullptr);
    control().addJournalFilter("ComponentOccurrence", "Grounded");
    control().addJournalFilter("ComponentOccurrence", "Transformation");
    control().addJournalFilter("Documents", "Add");
    control().addJournalFilter("Documents", "Open");
    control().addJournalFilter("Application", "SilentOperation");
    control().addJournalFilter("PartDocument", "Save");
    control().addJournalFilter("Camera", "ViewOrientation");
  }
  // The journal, the folders shown as marks.
  metaObjectC journalShown() const {
    const metaObjectC calls = journal();
    return shown(calls.getThis());
  }

  std::vector<std::string> poolFiles() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "pool"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static invCommandTableT commands() {
    invCommandTableT table = invCommands();
    table[2].make = [] { return static_cast<metaComC*>(new noItemsC()); };
    table[11].make = [] { return static_cast<metaComC*>(new movingMatesC()); };
    return table;
  }
};

// Rules of the host scripts: the first call-back ("DocOnOpen") opens the assembly elsewhere.
const char* const opensOnOpen =
    "RULE( DURING(\"xchg\" \"ExecuteCallback\" 1) TARGET(PUT(\"inventor\" \"Documents\")) CALL(\"Open\")"
    " ARGS(\"@/elsewhere/frame.iam\") )";

struct buildCaseS {
  const char* name;     // the case of asmbuild.psx with the expectations
  const char* in;       // the case whose IN is built
  const char* options;  // added to the top assembly's options
  beforeE before;
  const char* answers;  // of the host's call-backs
  const char* rules;
  const char* errorText;
  const char* failingClass = nullptr;  // an injected failure of the second call: class, member
  const char* failingMember = nullptr;
  bool silentBefore = false;  // Inventor's silent operation on before the build
};

const char* const derived = "CREAOPTSET( KEY(\"createderivated\") VAL(\"1\") )";
const char* const derivedDeleted =
    "CREAOPTSET( KEY(\"createderivated\") VAL(\"1\") ) CREAOPTSET( KEY(\"deletederivated\") VAL(\"1\") )";
const char* const withDwf =
    "CREAOPTSET( KEY(\"createdwfoutput\") VAL(\"1\") ) CREAOPTSET( KEY(\"useasmmates\") VAL(\"1\") )";
const char* const refuseAt[] = {
    "ANSWER(BOOL(0))",
    "ANSWER(BOOL(1)) ANSWER(BOOL(0))",
    "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(0))",
    "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(0))",
    "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(0))",
    ("ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) "
     "ANSWER(BOOL(0))")};

const buildCaseS buildCases[] = {
    // A plain assembly with a nested sub-assembly, its DWF beside it.
    {"BUILT", "FRAME", withDwf, beforeE::nothing, "", "", ""},
    // Reused: open in Inventor (no event), in the pool ("DocOnOpen", then the pool path), opened by
    // the "DocOnOpen" call-back.
    {"REUSED_OPEN", "FRAME", "", beforeE::assemblyOpen, "", "", ""},
    {"REUSED_POOL", "FRAME", "", beforeE::assemblyInPool, "", "", ""},
    {"REUSED_OPENED_LATE", "FRAME", "", beforeE::assemblyOpenedLate, "", opensOnOpen, ""},
    // Derived: the derived part open or present is reused; an assembly present gives only the
    // derived part; nothing present builds both and deletes the assembly file.
    {"DERIVED_OPEN", "FRAME", derived, beforeE::derivedOpen, "", "", ""},
    {"DERIVED_POOL", "FRAME", derived, beforeE::derivedInPool, "", "", ""},
    {"DERIVED_FROM_POOL", "FRAME", derived, beforeE::assemblyInPool, "", "", ""},
    {"DERIVED_BUILT", "FRAME", derivedDeleted, beforeE::nothing, "", "", ""},
    // Occurrences 1 and 3 red, 2 reused without colour: one style for 1 and 3.
    {"DERIVED_COLOURS", "COLOURS", derived, beforeE::nutInPool, "", "", ""},
    // "DocOnSave" leaving 1: no save, no DWF; "DocAfterSave" raised, closed, the name appended.
    {"HOST_SAVES", "FRAME", withDwf, beforeE::nothing,
     "ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(BOOL(1)) ANSWER(1) ANSWER(BOOL(1))", "", ""},
    // Failures.
    {"NO_MATES", "FRAME", "CREAOPTSET( KEY(\"useasmmates\") VAL(\"0\") )", beforeE::nothing, "", "", ""},
    {"ON_OPEN_REFUSES", "FRAME", "", beforeE::nothing, refuseAt[0], "", "part on open abort"},
    // A file name that is no plain file name stops the build before anything is made.
    {"FILE_NAME_LEAVES_POOL", "FRAME", "CREAOPTSET( KEY(\"filename\") VAL(\"../frame.iam\") )",
     beforeE::nothing, "", "", "file name leaves the pool folder: ../frame.iam"},
    {"BEFORE_CREATE_REFUSES", "FRAME", "", beforeE::nothing, refuseAt[1], "", "Stop in DocBeforeCreate"},
    {"AFTER_CREATE_REFUSES", "FRAME", "", beforeE::nothing, refuseAt[2], "", "Stop in DocAfterCreate"},
    {"BEFORE_SAFE_REFUSES", "FRAME", "", beforeE::nothing, refuseAt[3], "", "Stop in DocBeforeSafe"},
    {"ON_SAVE_REFUSES", "FRAME", "", beforeE::nothing, refuseAt[4], "", "Stop in DocOnSave"},
    {"AFTER_SAVE_REFUSES", "FRAME", "", beforeE::nothing, refuseAt[5], "", "Stop in DocAfterSafe"},
    {"REBUILD_FAILS", "FRAME", "", beforeE::nothing, "", "", "", "AssemblyDocument", "Rebuild"},
    // The silent operation is back on as it was before, also after the failing save-as.
    {"SAVE_AS_FAILS", "FRAME", "", beforeE::nothing, "", "", "Stop in Save As derived assembly",
     "AssemblyDocument", "SaveAs", true},
};

void PrintTo(const buildCaseS& c, std::ostream* out) { *out << c.name; }

class asmBuildRoadTest : public asmBuildTest, public ::testing::WithParamInterface<buildCaseS> {};

TEST_P(asmBuildRoadTest, LeavesItsFilesEventsJournalAndSavedDocuments) {
  const buildCaseS& c = GetParam();
  control().addAddIn("Autodesk DWF Writer", 1, 1, 1);
  prepare(c.before);
  startScript(c.answers, c.rules);
  if (c.before == beforeE::assemblyOpenedLate) handDocuments();
  control().setJournalOn(0);
  const logCaptureC log;
  control().setJournalOn(1);
  watchBuild();
  // The second call: the outer assembly's (the sub-assembly's is the first).
  if (c.failingClass) control().addRule(c.failingClass, c.failingMember, 2, static_cast<int32_t>(E_FAIL));
  if (c.silentBefore) ids::putProperty(app_.get(), ids::application::silentOperation, ids::vbool(true));
  creation3dS context = createForLocal();
  const metaObjectC document = inputOf(c.in, c.options);
  const bool built = build3d(document.getThis(), context, commands());
  EXPECT_EQ(built, std::string(c.errorText).empty());
  EXPECT_EQ(context.errorText.toStdString(), c.errorText);
  const metaTreePtrT expected = fixture().caseNode(c.name);
  std::vector<std::string> files;
  for (uint32_t k = 0; k < context.createdFileNames.count(); ++k)
    files.push_back(context.createdFileNames[k].toStdString());
  std::vector<std::string> wanted;
  for (const std::string& text : textsOf(childNamed(expected, "FILES"))) wanted.push_back(placed(text));
  EXPECT_EQ(files, wanted);
  EXPECT_EQ(callbacks(), textsOf(childNamed(expected, "EVENTS")));
  EXPECT_TRUE(sameTree(journalShown().getThis(), fixture().part(c.name, "JOURNAL")));
  EXPECT_EQ(poolFiles(), textsOf(childNamed(expected, "POOL")));
  for (const auto& [part, file] : {std::pair<const char*, const char*>{"SAVED_IAM", "frame.iam"},
                                   std::pair<const char*, const char*>{"SAVED_IPT", "frame.ipt"}})
    if (childNamed(expected, part)) {
      EXPECT_TRUE(
          sameTree(shown(readTree(dir_ / "pool" / file).getThis()).getThis(), fixture().part(c.name, part)))
          << file;
    }
  const std::vector<std::string> lines = log.messages();
  for (const std::string& line : textsOf(childNamed(expected, "LOG")))
    EXPECT_NE(std::find(lines.begin(), lines.end(), placed(line)), lines.end()) << line;
  EXPECT_EQ(control().documentCount(), std::stoi(textsOf(childNamed(expected, "OPEN")).at(0)));
  EXPECT_EQ(static_cast<bool>(ids::getProperty(app_.get(), ids::application::silentOperation)),
            c.silentBefore);
}

INSTANTIATE_TEST_SUITE_P(roads, asmBuildRoadTest, ::testing::ValuesIn(buildCases),
                         [](const ::testing::TestParamInfo<buildCaseS>& info) { return info.param.name; });

// The builder's operations run in trace scopes under their signatures, the save-as and the
// deletion of the assembly file are traced on their own; the order is the build's.
TEST_F(asmBuildTest, TracesItsOperationsUnderTheirSignatures) {
  startScript("", "");
  std::vector<std::string> traces;
  {
    const logCaptureC log(true);
    creation3dS context = createForLocal();
    const metaObjectC document = inputOf("FRAME", derivedDeleted);
    EXPECT_TRUE(build3d(document.getThis(), context, commands())) << context.errorText.toStdString();
    traces = log.traces();
  }
  const std::vector<std::string> wanted = textsOf(childNamed(fixture().caseNode("TRACES"), "ENTRIES"));
  size_t next = 0;
  for (const std::string& entry : traces)
    if (next < wanted.size() && entry == wanted[next]) ++next;
  EXPECT_EQ(next, wanted.size()) << (next < wanted.size() ? wanted[next] : "") << " is not traced in order";
}

// The completion asked directly for the save cases the builds do not reach: an empty target name
// saves under Inventor's name and names the DWF after it; a name equal to the document's saves in
// place without the silent operation.
TEST_F(asmBuildTest, CompletionSavesUnderInventorsNameOrInPlace) {
  startScript("", "");
  control().addAddIn("Autodesk DWF Writer", 1, 1, 1);
  const metaObjectC tree = inputOf("FRAME", withDwf);
  const m3dAsmC assembly(tree.getThis(), false);
  creation3dS context = createForLocal();
  invReaderDataC data{&context, 0, 0, 0};
  meta3dComAssC command;
  command.poolFolder = mzComPathC(mzComStringC((dir_ / "pool").string().c_str()));
  const std::pair<const char*, const char*> cases[] = {{"", "SAVED_EMPTY_NAME"},
                                                       {"@/pool/kept.iam", "SAVED_EQUAL_NAME"}};
  for (const auto& [target, expected] : cases) {
    SCOPED_TRACE(expected);
    savedDocument(12291, dir_ / "pool" / "kept.iam", true);
    dispPtrT document = item(documents_.get(), 1);
    control().reset();
    control().setRoot(dir_.string().c_str());
    control().addAddIn("Autodesk DWF Writer", 1, 1, 1);
    control().addJournalFilter("AssemblyDocument", "Save");
    control().addJournalFilter("AssemblyDocument", "SaveAs");
    control().addJournalFilter("Application", "SilentOperation");
    mzComStringC name(placed(target).c_str());
    command.buildInvDoc(document, name, assembly, data, assembly.getCreationOptions());
    EXPECT_FALSE(document);
    EXPECT_EQ(name.toStdString(), (dir_ / "pool" / "kept.iam").string());
    EXPECT_TRUE(fs::exists(dir_ / "pool" / "kept.dwf"));
    EXPECT_EQ(control().documentCount(), 0);
    EXPECT_TRUE(sameTree(journalShown().getThis(), fixture().part(expected, "JOURNAL")));
    const metaObjectC saved = readTree(dir_ / "pool" / "kept.iam");
    EXPECT_TRUE(
        sameTree(childNamed(saved.getThis(), "DISPLAYNAME"), fixture().part(expected, "DISPLAYNAME")));
    fs::remove(dir_ / "pool" / "kept.dwf");
  }
}

}  // namespace
