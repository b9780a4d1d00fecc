// The assembly builder through the 3D driver against the Solid Edge stand-in and the simulated
// host: each case of build3dassembly.psx runs the driver over its assembly (IN, members that are
// parts without features and sub-assemblies) in a folder of its own, with recorders in the rows
// of the parts' items and the assemblies' mates; the names the context records (FILES), the
// builder's log (LOG), what the recorders saw (RECORD), the host's call-backs in order (EVENTS),
// the stand-in's journal of the documents added, setting 44, the property sets stored and the
// assembly's own calls (SOLIDEDGE) and the saved assemblies (SAVED and, for a case that names
// one, SAVEDTOO) are compared with the case's trees.
#include "solidedge/build3dassembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seCaseFolderTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/segen3d.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "build3dassembly.psx");
  return f;
}

// What the recorders saw: RECORDS( SEEN( ELEMENT OF DEPTH DOCUMENT ) ... ): the part whose items
// or the assembly whose mates reached the reader, the nesting depth then, and DOCUMENT(1) when
// the mates' data was the assembly under construction with its document.
metaObjectC records;

metaTreePtrT parentOf(metaTreePtrT node) { return node ? metaTreeApiC::seek_par(node) : nullptr; }

class recorderC : public myMetaComC {
 public:
  explicit recorderC(const char* name) : myMetaComC(mzComStringC(name)) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    const metaObjectC seen(records.addAttr(mzComStringC("SEEN")), false);
    metaObjStrC(seen.addAttr(mzComStringC("ELEMENT")), false).set(getName());
    const bool mates = getName() == mzComStringC("MATES");
    const auto* built = mates ? static_cast<const gen3dAsmC*>(data) : nullptr;
    // The items' content is a feature of the part; the mates' assembly is the data's.
    const metaTreePtrT document = built ? built->getThis() : parentOf(parentOf(content));
    attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    metaObjStrC(seen.addAttr(mzComStringC("OF")), false)
        .set(document
                 ? metaObjStrC(metaObjectC(document, false).findAttr(mzComStringC("NAME")), false).get(state)
                 : mzComStringC());
    const auto* userData = static_cast<const seGen3dUserDataS*>(reader.getUserData());
    metaObjIntC(seen.addAttr(mzComStringC("DEPTH")), false).set(userData ? userData->depth : -1);
    metaObjIntC(seen.addAttr(mzComStringC("DOCUMENT")), false).set(built && built->document ? 1 : 0);
  }

 private:
  using attrStateE = metaObjectVirtualDataBaseC::attrStateE;
};
template <const char* Name>
myMetaComC* makeRecorder() {
  return new recorderC(Name);
}
constexpr char kItems[] = "ITEMS";
constexpr char kMates[] = "MATES";

// The driver's table with recorders in the rows of the parts' items and the assemblies' mates;
// without parts, no handler builds "PART".
seGen3dHandlerTableT recordingHandlers(bool parts) {
  seGen3dHandlerTableT table = seGen3dHandlers();
  table[0] = makeRecorder<kItems>;
  table[7] = makeRecorder<kMates>;
  if (!parts) table[2] = nullptr;
  return table;
}

enum class beforeE {
  nothing,
  fileThere,  // an assembly is saved under the full name
  docOpen,    // an assembly saved under the full name is open
};

struct assemblyCaseS {
  const char* name;    // the case of build3dassembly.psx
  const char* script;  // the host
  beforeE before;
  const char* failingMember;  // a member of the assembly document that answers failingStatus
  int32_t failingStatus;      // 1: S_FALSE
  bool parts;                 // a handler builds "PART"
  const char* error;          // the run's error text; "" for a run that succeeds
  const char* saved;          // the file compared with SAVED, or none
  const char* savedToo;       // the file compared with SAVEDTOO, or none
  int32_t openAfter;          // documents Solid Edge still has open
};

void PrintTo(const assemblyCaseS& c, std::ostream* out) { *out << c.name; }

const assemblyCaseS assemblyCases[] = {
    // A part twice (built once, one file for both), a part out of the bill of materials, placements
    // normalised (rows of length 2, a Y not perpendicular to X kept, Z recomputed), identified.
    {"BUILT", "gen3dHost.psx", beforeE::nothing, nullptr, 0, true, "", "out/frame.asm", nullptr, 0},
    // A negative member is neither built nor inserted; the later members keep their places.
    {"NEGATIVE", "gen3dHost.psx", beforeE::nothing, nullptr, 0, true, "", "out/frame.asm", nullptr, 0},
    // A sub-assembly (out of the bill of materials) is built before its parent, one level deeper.
    {"NESTED", "gen3dHost.psx", beforeE::nothing, nullptr, 0, true, "", "out/frame.asm", "out/sub.asm", 0},
    // Only the name is recorded, no member built: for an existing file, and for an open
    // assembly, which is neither saved nor closed.
    {"FILE_EXISTS", "gen3dHost.psx", beforeE::fileThere, nullptr, 0, true, "", nullptr, nullptr, 0},
    {"ALREADY_OPEN", "gen3dHost.psx", beforeE::docOpen, nullptr, 0, true, "", nullptr, nullptr, 1},
    // The host refuses the creation events: before any assembly document exists (the member's
    // file does), and when the assembly is complete (it is closed unsaved).
    {"BEFORE_CREATE_REFUSES", "gen3dBeforeRefuses.psx", beforeE::nothing, nullptr, 0, true,
     "beforAsmCreate:Abort", nullptr, nullptr, 0},
    {"AFTER_CREATE_REFUSES", "gen3dAfterRefuses.psx", beforeE::nothing, nullptr, 0, true,
     "Assembly after create abort", nullptr, nullptr, 0},
    // The write completes with S_FALSE, or fails.
    {"SAVE_AS_FALSE", "gen3dHost.psx", beforeE::nothing, "SaveAs", 1, true, "error in SaveAs", nullptr,
     nullptr, 0},
    {"SAVE_AS_FAILS", "gen3dHost.psx", beforeE::nothing, "SaveAs", static_cast<int32_t>(E_FAIL), true,
     "error on SaveAs", nullptr, nullptr, 0},
    // Without identification no "TAVORINIDSTR"; the property sets are still stored.
    {"NO_IDENT", "gen3dHost.psx", beforeE::nothing, nullptr, 0, true, "", "out/frame.asm", nullptr, 0},
    // A member that holds no document, and one whose document no handler builds, record no file.
    {"NO_DOCUMENT", "gen3dHost.psx", beforeE::nothing, nullptr, 0, true, "build error", nullptr, nullptr, 0},
    {"NO_HANDLER", "gen3dHost.psx", beforeE::nothing, nullptr, 0, false, "build error", nullptr, nullptr, 0},
};

const char* const journalFilters[][2] = {
    {"Application", "Setting44"},      {"Documents", "Add"},     {"AssemblyDocument", nullptr},
    {"Occurrences", nullptr},          {"Occurrence", nullptr},  {"AssemblyRefPlanes", nullptr},
    {"RefPlane", "VisibleInAssembly"}, {"PropertySets", "Save"},
};

// The host's call-backs of the journal, in order: EVENTS( "name" ... ).
metaObjectC callbacks(metaTreePtrT journal) {
  metaObjectC events = metaObjectC::create(mzComStringC("EVENTS"), true);
  for (metaTreePtrT call = metaops::firstChild(journal); call; call = metaops::nextSibling(call)) {
    const metaTreePtrT member = childNamed(call, "MEMBER");
    if (!member || textsOf(member) != std::vector<std::string>{"ExecuteCallback"}) continue;
    const std::vector<std::string> args = textsOf(childNamed(call, "ARGS"));
    metaObjStrC(events.addAttr(mzComStringC("EVENT")), false)
        .set(mzComStringC::fromLocal8Bit(args.empty() ? "" : args.front().c_str()));
  }
  return events;
}

class build3dAssemblyTest : public seCaseFolderTest, public ::testing::WithParamInterface<assemblyCaseS> {
 protected:
  void SetUp() override {
    // The installation's assembly template under the name the fixtures give.
    enterOwnFolder("build3dassembly", {fromData("template part.par"),
                                       {fs::path(QUIL_INST_DIR) / "cad/solidedge/templates/iso assembly.asm",
                                        "template assembly.asm"}});
    makeMessageLogFolder();
    seStandinTest::SetUp();
  }
};

TEST_P(build3dAssemblyTest, BuildsMembersInsertsSavesClosesAndRecordsAsTheRoadSays) {
  const assemblyCaseS& c = GetParam();
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/" + c.script));
  if (c.before != beforeE::nothing) {
    fs::create_directories("out");
    const dispPtrT document = addDocument("SolidEdge.AssemblyDocument");
    document::saveAs(document.get(), _bstr_t(u"out/frame.asm"));
    if (c.before == beforeE::fileThere) document::close(document.get());
  }
  // Setting 44 is on before the run, so that its guard's restore shows.
  (void)callById(app_.get(), 44, DISPATCH_PROPERTYPUT, {vbool(true)});
  seControl().reset();
  // Member files are written relative to the case's folder.
  seControl().setRoot(dir_.c_str());
  for (const char* const* filter : journalFilters) seControl().addJournalFilter(filter[0], filter[1]);
  if (c.failingMember) seControl().addRule("AssemblyDocument", c.failingMember, 0, c.failingStatus);
  records = metaObjectC::create(mzComStringC("RECORDS"), true);

  const m3dMessageLogC log;
  ASSERT_TRUE(log.ready());
  seGenContextC context;
  context.application = app_;
  context.cadInterface = mzComStringC("seiface");
  const metaObjectC document = copyTree(fixture().part(c.name, "IN"));
  adjustableFlags occProps;
  EXPECT_EQ(seGen3d(context, document.getThis(), occProps, recordingHandlers(c.parts)), *c.error ? 0 : 1);
  EXPECT_EQ(context.errorText.toLocal8Bit(), std::string(c.error));

  std::vector<std::string> names;
  for (uint32_t k = 0; k < context.builtFiles.count(); ++k)
    names.push_back(context.builtFiles[k].toLocal8Bit());
  EXPECT_EQ(names, textsOf(childNamed(fixture().caseNode(c.name), "FILES")));
  // What the context records is on disk, also after a failure of the assembly's own build.
  for (const std::string& name : names) EXPECT_TRUE(fs::is_regular_file(name)) << name;
  EXPECT_EQ(log.messages("build3dassembly.cpp"), textsOf(childNamed(fixture().caseNode(c.name), "LOG")));
  EXPECT_TRUE(sameTree(records.getThis(), fixture().part(c.name, "RECORD")));
  const metaObjectC hostJournal(host_.simulation()->journalTree(), true);
  EXPECT_TRUE(sameTree(callbacks(hostJournal.getThis()).getThis(), fixture().part(c.name, "EVENTS")));
  const metaObjectC calls = journal();
  EXPECT_TRUE(sameTree(calls.getThis(), fixture().part(c.name, "SOLIDEDGE")));
  for (const auto& [file, part] : {std::pair{c.saved, "SAVED"}, std::pair{c.savedToo, "SAVEDTOO"}}) {
    if (!file) continue;
    const metaObjectC saved = readTree(dir_ / file);
    EXPECT_TRUE(sameTree(saved.getThis(), fixture().part(c.name, part))) << file;
  }
  EXPECT_EQ(seControl().documentCount(), c.openAfter);
}

INSTANTIATE_TEST_SUITE_P(roads, build3dAssemblyTest, ::testing::ValuesIn(assemblyCases),
                         [](const ::testing::TestParamInfo<assemblyCaseS>& info) { return info.param.name; });

// Jobs that must write nothing, and keys spelt as a job file writes them: each case of
// build3drefusals.psx through the driver in a folder of its own. A refused job answers 0 with the
// text that names what failed, has written no file and left no document open.
class build3dRefusalTest : public seCaseFolderTest {
 protected:
  void SetUp() override {
    enterOwnFolder("build3drefusals", {fromData("template part.par"),
                                       {fs::path(QUIL_INST_DIR) / "cad/solidedge/templates/iso assembly.asm",
                                        "template assembly.asm"}});
    makeMessageLogFolder();
    seStandinTest::SetUp();
  }
  // The files below the case's folder but the templates, relative to it.
  std::vector<std::string> written() const {
    std::vector<std::string> files;
    if (!fs::exists(dir_ / "out")) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "out"))
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), dir_).generic_string());
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(build3dRefusalTest, SelfContainingAssembliesAndNamesLeavingTheFolderWriteNothing) {
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/gen3dHost.psx"));
  const metaFixtureC cases(dataFolderInSource, "build3drefusals.psx");
  struct caseS {
    const char* name;
    const char* error;
  };
  const caseS refusals[] = {
      {"SUB_OF_PARENTS_NAME",
       "the member \"out/frame.asm\" is the file of the assembly \"out/frame.asm\" that holds it"},
      {"PART_OF_ASSEMBLYS_NAME",
       "the member \"out/frame.asm\" is the file of the assembly \"out/frame.asm\" that holds it"},
      {"PART_LEAVES_FOLDER", "file name \"../bolt.par\" leaves the folder \"out\""},
      {"ASSEMBLY_IN_SUBFOLDER", "file name \"parts/frame.asm\" leaves the folder \"out\""},
  };
  for (const caseS& c : refusals) {
    SCOPED_TRACE(c.name);
    seGenContextC context;
    context.application = app_;
    context.cadInterface = mzComStringC("seiface");
    const metaObjectC document = copyTree(cases.part(c.name, "IN"));
    adjustableFlags occProps;
    EXPECT_EQ(seGen3d(context, document.getThis(), occProps), 0);
    EXPECT_EQ(context.errorText.toLocal8Bit(), c.error);
    EXPECT_EQ(context.builtFiles.count(), 0u);
    EXPECT_EQ(written(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir_ / "bolt.par")) << "nothing beside the output folder";
    EXPECT_EQ(seControl().documentCount(), 0);
  }

  seGenContextC context;
  context.application = app_;
  context.cadInterface = mzComStringC("seiface");
  const metaObjectC document = copyTree(cases.part("KEYS_AS_SPELT", "IN"));
  adjustableFlags occProps;
  EXPECT_EQ(seGen3d(context, document.getThis(), occProps), 1) << context.errorText.toLocal8Bit();
  EXPECT_EQ(written(), (std::vector<std::string>{"out/frame.asm", "out/plate.par"}));
  EXPECT_EQ(seControl().documentCount(), 0);
}

// The close goes through the interface of the document's kind; a wrong one would not answer.
using assemblyCloseTest = seStandinTest;

TEST_F(assemblyCloseTest, ClosesThroughTheInterfaceOfTheKind) {
  for (const int32_t kind : {3, 6, 10}) {
    seControl().setNextKind(kind == 3 ? 0 : kind);
    const dispPtrT document = addDocument("SolidEdge.AssemblyDocument");
    ASSERT_TRUE(document) << kind;
    ASSERT_EQ(seControl().documentCount(), 1) << kind;
    EXPECT_NO_THROW(assemblyDocument::closeOfKind(document.get())) << kind;
    EXPECT_EQ(seControl().documentCount(), 0) << kind;
  }
}

}  // namespace
