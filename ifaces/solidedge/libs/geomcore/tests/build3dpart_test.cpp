// The part builder through the 3D driver against the Solid Edge stand-in and the simulated host:
// each case of build3dpart.psx runs the driver over its part (IN) in a folder of its own, with
// recorders in the rows of the items, connection points and annotation sets; the saved document
// (SAVED), the names the context records (FILES), the builder's log (LOG), what the recorders saw
// (RECORD) and both journals (HOST, SOLIDEDGE) are compared with the case's trees.
#include "solidedge/build3dpart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seCaseFolderTestSupport.h"
#include "seRecorderTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seDocument.h"
#include "solidedge/segen3d.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "build3dpart.psx");
  return f;
}

constexpr char kItems[] = "ITEMS";
constexpr char kConnect[] = "CONNECT";
constexpr char kAnnotationSets[] = "ANNOTATIONSETS";

// The driver's table with recorders in the rows of the elements the part hands to the reader.
seGen3dHandlerTableT recordingHandlers() {
  return recordingTable(
      {{0, makeRecorder<kItems>}, {8, makeRecorder<kConnect>}, {17, makeRecorder<kAnnotationSets>}});
}

// An item class the handlers do not build: "SPLIT" resolves into the copies of its children,
// put where it stood. Each resolve notes how many documents Solid Edge has open.
std::vector<int32_t> openAtResolve;
class splitC : public m3dFeatGenC {
 public:
  splitC() { registerPrototype(metaRegistry3dFeatures, mzComStringC("SPLIT"), this, 1); }
  int32_t resolve() const override {
    openAtResolve.push_back(seControl().documentCount());
    const m3dPartItemsC items(metaops::parentOf(getThis()), false);
    for (metaTreePtrT child = metaops::firstChild(getThis()); child; child = metaops::nextSibling(child)) {
      metaTreePtrT copy = nullptr;
      (void)getMetaTreeApi()->copyNode(child, &copy);
      (void)items.insertFeature(copy, getThis(), nullptr);
    }
    metaops::release(metaops::unlink(getThis()));
    return 1;
  }
};
splitC splitPrototype;

enum class beforeE {
  nothing,
  fileThere,     // the target file exists
  docOpen,       // a part document saved under the full name is open
  assemblyOpen,  // an assembly saved under the full name is open
};

struct partCaseS {
  const char* name;    // the case of build3dpart.psx
  const char* script;  // the host
  beforeE before;
  const char* failingClass;  // a member that fails (E_FAIL) at every call, or none
  const char* failingMember;
  const char* error;  // the run's error text; "" for a run that succeeds, null the COM failure's
  bool saved;         // the target file is compared with SAVED
  int32_t openAfter;  // documents Solid Edge still has open (a failing build closes its own)
  size_t resolves;    // resolves of "SPLIT" items, each before any document exists
};

void PrintTo(const partCaseS& c, std::ostream* out) { *out << c.name; }

const partCaseS partCases[] = {
    // From the template: coloured, planes hidden, identified; no model, so no model steps.
    {"BUILT", "gen3dHost.psx", beforeE::nothing, nullptr, nullptr, "", true, 0, 0},
    // A template with a model: adjustable and simplified model asked for, the density unit set.
    {"WITH_MODEL", "gen3dHost.psx", beforeE::nothing, nullptr, nullptr, "", true, 0, 0},
    // Without RGBCOLOR the colour call sends 0, 0, 0; without annotation-set entries no dispatch.
    {"NO_COLOUR", "gen3dHost.psx", beforeE::nothing, nullptr, nullptr, "", true, 0, 0},
    // Only the name is recorded: for an existing file, and for an open part, which is closed.
    {"FILE_EXISTS", "gen3dHost.psx", beforeE::fileThere, nullptr, nullptr, "", false, 0, 0},
    {"ALREADY_OPEN", "gen3dHost.psx", beforeE::docOpen, nullptr, nullptr, "", false, 0, 0},
    // The host refuses the creation events; "Add" fails after "DocBeforeCreate" saw no document.
    {"BEFORE_CREATE_REFUSES", "gen3dBeforeRefuses.psx", beforeE::nothing, nullptr, nullptr,
     "part before create abort", false, 0, 0},
    {"ADD_GIVES_NOTHING", "gen3dHost.psx", beforeE::nothing, "Documents", "Add",
     "Erstellen von Dokument bolt.par mit ausgewählter Vorlage template part.par fehlgeschlagen.", false, 0,
     0},
    {"AFTER_CREATE_REFUSES", "gen3dAfterRefuses.psx", beforeE::nothing, nullptr, nullptr,
     "Part after create abort", false, 0, 0},
    // Neither folder nor file name: no attribute step, the save still tried (and refused), the
    // missing option named.
    {"NO_NAMES", "gen3dHost.psx", beforeE::nothing, nullptr, nullptr,
     "error on saveAs: creation option \"FileName\" missing", false, 0, 0},
    // An item of a class no handler builds is resolved before any document exists.
    {"UNSUPPORTED_ITEM", "gen3dHost.psx", beforeE::nothing, nullptr, nullptr, "", true, 0, 2},
    // An open document of that name that is no part is not built again, nor closed.
    {"ASSEMBLY_OPEN", "gen3dHost.psx", beforeE::assemblyOpen, nullptr, nullptr, "", false, 1, 0},
    // A collection of reference geometry out of reach ends the build; setting 44 is put back.
    {"PLANES_FAIL", "gen3dHost.psx", beforeE::nothing, "PartDocument", "RefPlanes", nullptr, false, 0, 0},
    // A failing colour call is passed over.
    {"COLOUR_FAILS", "gen3dHost.psx", beforeE::nothing, "PartDocument", "GetStyle", "", true, 0, 0},
    // The document from the part's foreign feature, opened with the template.
    {"FOREIGN_FEATURE", "gen3dHost.psx", beforeE::nothing, nullptr, nullptr, "", true, 0, 0},
    // A part from a sheet-metal template is closed through the sheet-metal interface.
    {"SHEET_METAL", "gen3dHost.psx", beforeE::nothing, nullptr, nullptr, "", true, 0, 0},
};

const char* const journalFilters[][2] = {
    {"Application", "Documents"},
    {"Application", "Setting44"},
    {"Documents", "Count"},
    {"Documents", "Item"},
    {"Documents", "Add"},
    {"PartDocument", nullptr},
    {"SheetMetalDocument4", nullptr},
    {"Models", nullptr},
    {"PartColour", nullptr},
    {"RefPlanes", nullptr},
    {"RefPlane", nullptr},
    {"CoordinateSystems", nullptr},
    {"CoordinateSystem", nullptr},
    {"UnitsOfMeasure", nullptr},
    {"UnitOfMeasure", nullptr},
    {"PropertySets", "Save"},
};

// Each case runs in a folder of its own, the templates beside it.
class build3dPartFixtureC : public seCaseFolderTest {
 protected:
  void SetUp() override {
    enterOwnFolder("build3dpart", {fromData("template part.par"), fromData("model part.par"),
                                   fromData("sheet metal part.par")});
    makeMessageLogFolder();
    // "%temp%" in a folder of the case, for the foreign features' private folders.
    fs::create_directories(dir_ / "temp");
    temp_.emplace((dir_ / "temp").string());
    seStandinTest::SetUp();
  }
  void TearDown() override {
    seCaseFolderTest::TearDown();
    temp_.reset();
  }
  std::vector<std::string> names(const seGenContextC& context) {
    std::vector<std::string> texts;
    for (uint32_t k = 0; k < context.builtFiles.count(); ++k)
      texts.push_back(context.builtFiles[k].toLocal8Bit());
    return texts;
  }
  std::optional<scopedTempC> temp_;
};

class build3dPartTest : public build3dPartFixtureC, public ::testing::WithParamInterface<partCaseS> {};

TEST_P(build3dPartTest, BuildsSavesClosesAndRecordsAsTheRoadSays) {
  const partCaseS& c = GetParam();
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/" + c.script));
  if (c.before != beforeE::nothing) {
    fs::create_directories("out");
    const dispPtrT document = addDocument(c.before == beforeE::assemblyOpen ? "SolidEdge.AssemblyDocument"
                                                                            : "SolidEdge.PartDocument");
    document::saveAs(document.get(), _bstr_t(u"out/bolt.par"));
    if (c.before == beforeE::fileThere) document::close(document.get());
  }
  // Setting 44 is on before the run, so that its guard's restore shows.
  (void)callById(app_.get(), 44, DISPATCH_PROPERTYPUT, {vbool(true)});
  seControl().reset();
  // The builder's own calls; the window, the property sets' inside and the driver's flags are
  // the journals of the steps' own tests.
  for (const char* const* filter : journalFilters) seControl().addJournalFilter(filter[0], filter[1]);
  if (c.failingClass) seControl().addRule(c.failingClass, c.failingMember, 0, static_cast<int32_t>(E_FAIL));
  records = metaObjectC::create(mzComStringC("RECORDS"), true);
  openAtResolve.clear();

  const m3dMessageLogC log;
  ASSERT_TRUE(log.ready());
  seGenContextC context;
  context.application = app_;
  context.cadInterface = mzComStringC("seiface");
  const metaObjectC document = copyTree(fixture().part(c.name, "IN"));
  adjustableFlags occProps;
  const std::string error =
      c.error ? c.error
              : std::string("Fehler bei der Erstellung von Geometrie: ") + _com_error(E_FAIL).ErrorMessage();
  EXPECT_EQ(seGen3d(context, document.getThis(), occProps, recordingHandlers()), error.empty() ? 1 : 0);
  EXPECT_EQ(context.errorText.toLocal8Bit(), error);

  EXPECT_EQ(names(context), textsOf(childNamed(fixture().caseNode(c.name), "FILES")));
  EXPECT_TRUE(sameTree(records.getThis(), fixture().part(c.name, "RECORD")));
  const metaObjectC hostJournal(host_.simulation()->journalTree(), true);
  EXPECT_TRUE(sameTree(hostJournal.getThis(), fixture().part(c.name, "HOST")));
  const metaObjectC calls = journal();
  EXPECT_TRUE(sameTree(calls.getThis(), fixture().part(c.name, "SOLIDEDGE")));
  if (c.saved) {
    const metaObjectC saved = readTree(dir_ / "out" / "bolt.par");
    EXPECT_TRUE(sameTree(saved.getThis(), fixture().part(c.name, "SAVED")));
  }
  EXPECT_EQ(seControl().documentCount(), c.openAfter);
  EXPECT_EQ(openAtResolve, std::vector<int32_t>(c.resolves, 0));
  EXPECT_EQ(log.messages("build3dpart.cpp"), textsOf(childNamed(fixture().caseNode(c.name), "LOG")));
}

INSTANTIATE_TEST_SUITE_P(roads, build3dPartTest, ::testing::ValuesIn(partCases),
                         [](const ::testing::TestParamInfo<partCaseS>& info) { return info.param.name; });

// The target folder's installation variables are resolved, and settings a caller writes under
// another case of their names are read.
using build3dPartPathTest = build3dPartFixtureC;

TEST_F(build3dPartPathTest, TheFolderIsResolvedAndSettingNamesReadInAnyCase) {
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/gen3dHost.psx"));
  const char* tavorin = std::getenv("TAVORIN");
  ASSERT_NE(tavorin, nullptr);
  const std::string own = "build3dpart." + std::to_string(getpid());
  struct caseS {
    const char* poolPath;  // written under "PoolPath"
    const char* fileName;  // under "FileName"
    fs::path expected;
  };
  const caseS cases[] = {
      {"%temp%/parts", "bolt.par", dir_ / "temp/parts/bolt.par"},
      {"$TAVORIN/", "nut.par", fs::path(tavorin) / own / "nut.par"},
      {"out", "washer.par", "out/washer.par"},
  };
  for (const caseS& c : cases) {
    const metaObjectC document = copyTree(fixture().part("PATHS", "IN"));
    const mDocumentCreationOptionsC options = m3dPartC(document.getThis(), false).getCreationOptions();
    const std::string poolPath = std::string(c.poolPath) + (c.poolPath[0] == '$' ? own : "");
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"PoolPath", poolPath},
                                      {"FileName", c.fileName},
                                      {"TemplateName", "template part.par"}})
      metaObjStrC(options.getSetting(mzComStringC(name), 1).getSafeAttr(mzComStringC("VAL")), false)
          .set(mzComStringC::fromLocal8Bit(value.c_str()));
    seGenContextC context;
    context.application = app_;
    context.cadInterface = mzComStringC("seiface");
    adjustableFlags occProps;
    EXPECT_EQ(seGen3d(context, document.getThis(), occProps), 1)
        << poolPath << ": " << context.errorText.toLocal8Bit();
    ASSERT_EQ(context.builtFiles.count(), 1u) << poolPath;
    EXPECT_EQ(fs::path(context.builtFiles[0].toLocal8Bit()).lexically_normal(), c.expected.lexically_normal())
        << poolPath;
    EXPECT_TRUE(fs::is_regular_file(c.expected)) << poolPath;
  }
  fs::remove_all(fs::path(tavorin) / own);
}

}  // namespace
