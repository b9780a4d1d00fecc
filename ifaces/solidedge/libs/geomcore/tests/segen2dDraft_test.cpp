// The draft document of a neutral 2D drawing and the 2D generation driver against the Solid Edge
// stand-in and the simulated host, with the English catalog of the program's module: the answer,
// the response, the neutral tree as the run leaves it, the host's and the stand-in's journals, the
// saved draft, the log and the boxes shown, over the cases of drafts.psx.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "QuilCadComm/userMessages.h"
#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "quilcore/mzIResourceRegistry.h"
#include "quilcore/mzITranslationRegistry.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/segen2d.h"
#include "translator/translatorQuery.h"
#include "win32/winuser.h"
#include "zentrova/zentrovaHost.h"

// The English catalog of the test program's module (data/secomtools_tests_en.ts).
extern const mzComResourceTableS segen2dTestCatalog;

namespace {

namespace fs = std::filesystem;
using namespace segen2d;

// Read once, at the first use, and then shared by the cases that run in the same process.
const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "drafts.psx");
  return f;
}

// A file that cannot be opened reads as an empty text, so a comparison with a text that is not
// empty fails for a missing file as well.
std::string contentOf(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs in a working folder of its own (the program's cases run at the same time), into which the
// test template is copied, so that the journals name the template and the drafts relatively; the
// host runs a script of the test data with the catalog registered.
class segen2dDraftTest : public seStandinTest {
 protected:
  // The folder is filled and made current before the application is created, so that relative
  // names such as "drafts" and the template's mean this folder from the start.
  void SetUp() override {
    saved_ = fs::current_path();
    work_ = fs::path(QUIL_TEST_BIN_DIR) / ("drafts." + std::to_string(getpid()));
    // A process number can come round again, so a folder left by an earlier run is cleared before
    // use.
    fs::remove_all(work_);
    fs::create_directories(work_ / "drafts");
    fs::copy_file(fs::path(dataFolder) / "template draft.dft", work_ / "template draft.dft");
    fs::current_path(work_);
    seStandinTest::SetUp();
    win32::setMessageBoxCapture(true, true);
  }
  void TearDown() override {
    win32::setMessageBoxCapture(false);
    // Valid only when startHost got as far as the registry; a case that never starts the host has
    // nothing to unregister.
    if (resources_.isValid()) {
      EXPECT_EQ(resources_->unregisterResource(&segen2dTestCatalog), 0u);
    }
    // The reference is given back while the host still runs and its modules are loaded. Released
    // later, it would call into code that is already gone.
    resources_ = {};
    (void)host_.stop();
    (void)host_.unloadModules();
    seStandinTest::TearDown();
    // The old folder becomes current again before the working one is removed, so the process is
    // not left in a folder that no longer exists.
    fs::current_path(saved_);
    fs::remove_all(work_);
  }
  // To be called before anything that needs the host or its message texts. The language is set
  // ahead of the start, and the catalog is registered before the translation that draws on it.
  void startHost(const std::string& script) {
    ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "en", 1), 0);
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(dataFolder + "/" + script));
    resources_ = engineInterface<mzIResourceRegistry>();
    const mzComPtrT<mzITranslationRegistry> translations = engineInterface<mzITranslationRegistry>();
    ASSERT_TRUE(resources_.isValid() && translations.isValid());
    ASSERT_EQ(resources_->registerResource(&segen2dTestCatalog), 0u);
    ASSERT_EQ(translations->registerTranslation(QuilCadComm::moduleName()), 0u);
  }
  // The stand-in's application for the run, its flag 18 true before; the journal keeps the
  // application's, the documents' and the drafts' calls.
  seAppRefC appRef() {
    (void)secomtools::callById(app_.get(), 18, DISPATCH_PROPERTYPUT, {secomtools::vbool(true)});
    // Comes after flag 18 is put, so that this preparation is not part of the journal compared
    // later. Each call of appRef therefore begins a new journal.
    seControl().reset();
    for (const char* kind : {"Application", "Documents", "DraftDocument"})
      seControl().addJournalFilter(kind, nullptr);
    seAppRefC ref;
    ref.application = app_;
    ref.cadInterface = mzComStringC("seiface");
    return ref;
  }
  metaObjectC hostJournal() const { return metaObjectC(host_.simulation()->journalTree(), true); }
  // The read is itself a call on the application, so a case compares the run's journal before
  // asking for the flag.
  bool flag18() const {
    return static_cast<bool>(secomtools::callById(app_.get(), 18, DISPATCH_PROPERTYGET));
  }
  static std::string statusTexts() {
    // Zeroed beforehand, so the result is an empty text when nothing was written.
    char texts[4096] = {};
    (void)seControl().statusTexts(texts, sizeof texts);
    return texts;
  }
  // The units and sheets of the saved draft: SAVED( UNITS SHEETS ).
  static metaObjectC savedOf(const fs::path& file) {
    const metaObjectC document = readTree(file);
    metaObjectC result = metaObjectC::create(mzComStringC("SAVED"), true);
    for (const char* field : {"UNITS", "SHEETS"})
      if (metaTreePtrT found = childNamed(document.getThis(), field))
        (void)result.insertAttr(nullptr, nullptr, found, 1);
    return result;
  }

  zentrovaHostC host_;
  mzComPtrT<mzIResourceRegistry> resources_;
  fs::path saved_;
  fs::path work_;
};

// The defaults describe a run that succeeds with a node and a context, so a case names only what
// departs from that. Designated initialisers have to follow the order of declaration, so the place
// of a new field matters to the table below.
struct draftCaseS {
  const char* name;         // the case of drafts.psx
  bool withNode = true;     // false: a document without a tree node
  bool withContext = true;  // the response goes to an execution context
  bool closeAfterSave = false;
  // Null means that no rule is added; failingMember and status are read only together with it.
  const char* failingClass = nullptr;  // a call of the stand-in that fails
  const char* failingMember = nullptr;
  HRESULT status = E_FAIL;
  int32_t result = 0;
  const char* response = "";          // the context's response text afterwards
  const char* file = "";              // the draft's name in "drafts"; "" for none answered
  bool existing = false;              // the draft's file is there before the run
  const char* templateLog = nullptr;  // what the creation from the template logs
  const char* box = nullptr;          // the text of the box shown, which 46 gets too
  int32_t openAfter = 0;              // drafts open in the stand-in afterwards
};

// The table shows where each run stops. EXISTING answers 0 with a response but looks for no
// template and opens nothing. ADD_FAILS has no context, so its response is expected in the log
// only. SAVE_FAILS and CLOSE_FAILS ask for the close and still leave one draft open, while
// FILE_NAME leaves none. In SHEET_FAILS the box's number is the status less 0x80040200, the base
// from which _com_error counts dispatch codes: 0x80040207 gives 7.
const draftCaseS draftCases[] = {
    {.name = "SAVED_DRAFT",
     .file = "plateRechts X.dft",
     .templateLog = "Template found: template draft.dft",
     .openAfter = 1},
    {.name = "NO_NODE", .withNode = false, .result = 1, .response = "A faulty document was passed"},
    {.name = "FILE_NAME",
     .closeAfterSave = true,
     .file = "a_b_cFront Z.dft",
     .templateLog = "Template found: template draft.dft"},
    {.name = "EXISTING",
     .response = "The file exists already",
     .file = "plateRechts X.dft",
     .existing = true},
    {.name = "NO_TEMPLATE",
     .file = "plateRechts X.dft",
     .templateLog = "Template not found: ",
     .openAfter = 1},
    {.name = "MISSING_TEMPLATE",
     .file = "plateRechts X.dft",
     .templateLog = "Template not found: missing.dft",
     .openAfter = 1},
    {.name = "ADD_FAILS",
     .withContext = false,
     .failingClass = "Documents",
     .failingMember = "Add",
     .result = 1,
     .response = "No document could be created",
     .file = "plateRechts X.dft",
     .templateLog = "Template found: template draft.dft"},
    {.name = "UNIT_FAILS",
     .failingClass = "DraftDocument",
     .failingMember = "UnitsOfMeasure",
     .result = 1,
     .response = "No document could be created",
     .file = "plateRechts X.dft",
     .templateLog = "Template not found: ",
     .openAfter = 1},
    {.name = "SAVE_FAILS",
     .closeAfterSave = true,
     .failingClass = "DraftDocument",
     .failingMember = "SaveAs",
     .result = 1,
     .response = "The document could not be saved",
     .file = "plateRechts X.dft",
     .templateLog = "Template found: template draft.dft",
     .openAfter = 1},
    {.name = "CLOSE_FAILS",
     .closeAfterSave = true,
     .failingClass = "DraftDocument",
     .failingMember = "Close",
     .result = 1,
     .response = "The document could not be closed",
     .file = "plateRechts X.dft",
     .templateLog = "Template found: template draft.dft",
     .openAfter = 1},
    {.name = "SHEET_FAILS",
     .failingClass = "DraftDocument",
     .failingMember = "ActiveSheet",
     .status = static_cast<HRESULT>(0x80040207),
     .result = 1,
     .response = "An error occurred while generating",
     .file = "plateRechts X.dft",
     .templateLog = "Template found: template draft.dft",
     .box = "Automation Error:IDispatch error #7",
     .openAfter = 1},
    {.name = "ROOT_FIGURE",
     .file = "bracketFront Z.dft",
     .templateLog = "Template found: template draft.dft",
     .openAfter = 1},
    {.name = "CENTRED",
     .file = "plateRechts X.dft",
     .templateLog = "Template found: template draft.dft",
     .openAfter = 1},
};

// googletest finds this by the parameter's type, so it has to stay in the same namespace as
// draftCaseS. Without it a failing case would be described by the bytes of the struct.
void PrintTo(const draftCaseS& c, std::ostream* out) { *out << c.name; }

// Only the cases of the table take a parameter; the others use segen2dDraftTest directly, as
// TEST_F does not supply one.
class segen2dDraftRunTest : public segen2dDraftTest, public ::testing::WithParamInterface<draftCaseS> {};

// The boxes shown since the last look: caption and buttons checked, the texts answered.
std::vector<std::string> boxTexts() {
  // Taking the records also removes them, so a second call sees only boxes shown after the first.
  std::vector<std::string> texts;
  for (const win32::MessageBoxRecord& box : win32::takeShownMessageBoxes()) {
    EXPECT_EQ(box.caption, L"QUILMARC Error");
    EXPECT_EQ(box.type, MB_OK);
    texts.push_back(mzComStringC(box.text.c_str()).toStdString());
  }
  return texts;
}

// The driver neither creates nor saves a document: the case adds the draft, runs one form on it,
// then saves and closes it itself. All three forms have to leave the same units and sheets in it.
TEST_F(segen2dDraftTest, TheDriverRunsTheRootAndItsSiblingsFromATreeAFileOrAfterTheSetUp) {
  startHost("draftHost.psx");
  const fs::path file = work_ / "driver.psx";
  int32_t written = 0;
  ASSERT_EQ(store().writeFile(fixture().part("DRIVER", "IN"), file.c_str(), 0, 1, &written), 0u);
  ASSERT_EQ(written, 1);
  const mzComStringC fileName(file.c_str());
  // Each form picks another overload of seGen2d: a tree node, a file name or a document. The
  // lambdas give them one signature; the two that need a tree read it from the same file, so the
  // input is identical.
  struct formS {
    const char* what;
    int32_t (*run)(const seAppRefC& ref, const mzComStringC& fileName);
  };
  const formS forms[] = {
      {"root",
       [](const seAppRefC& ref, const mzComStringC& name) {
         const metaObjectC tree = metaObjectC::createFromFile(name, true, 1);
         return seGen2d(ref, tree.getThis());
       }},
      {"file", [](const seAppRefC& ref, const mzComStringC& name) { return seGen2d(ref, name); }},
      {"set up",
       [](const seAppRefC& ref, const mzComStringC& name) {
         const metaObjectC tree = metaObjectC::createFromFile(name, true, 1);
         return seGen2d(ref, m2dDocumentC(tree.getThis(), false));
       }},
  };
  for (const formS& form : forms) {
    const seAppRefC ref = appRef();
    const secomtools::dispPtrT draft = addDocument("SolidEdge.DraftDocument");
    // 1 is the driver's answer for success, unlike createDraftDocument, which answers 0 for it.
    EXPECT_EQ(form.run(ref, fileName), 1) << form.what;
    // Named after the form, so the three saved drafts do not overwrite each other.
    const fs::path saved = work_ / "drafts" / (std::string(form.what) + ".dft");
    secomtools::document::saveAs(draft.get(), _bstr_t(saved.c_str()));
    secomtools::document::close(draft.get());
    // Coordinates are computed, so numbers may differ by rounding up to 1e-12; the structure has
    // to match.
    EXPECT_TRUE(sameTreeWithin(savedOf(saved).getThis(),
                               metaops::firstChild(childNamed(fixture().caseNode("DRIVER"), "SAVED")), 1e-12))
        << form.what;
    EXPECT_TRUE(flag18()) << form.what;
  }
  // The host's journal spans all three runs, yet it is expected to hold a single set-up.
  EXPECT_TRUE(sameTree(hostJournal().getThis(), fixture().part("DRIVER", "SETUP_HOST"))) << "one set-up";
  EXPECT_TRUE(boxTexts().empty());

  // A file that gives no tree: 0 without a call.
  EXPECT_EQ(seGen2d(appRef(), mzComStringC((work_ / "missing.psx").c_str())), 0);
  // The SOLIDEDGE part of NO_NODE stands for a run that makes no call, so it serves here as well.
  // The appRef() in the call above has restarted the journal for this run.
  EXPECT_TRUE(sameTree(journal().getThis(), fixture().part("NO_NODE", "SOLIDEDGE")));
}

TEST_F(segen2dDraftTest, ARefusedSetUpLeavesByTheBuildersErrorBeforeSolidEdgeIsAsked) {
  startHost("draftSetupRefused.psx");
  const seAppRefC ref = appRef();
  const metaObjectC tree = fixture().input("SAVED_DRAFT");
  const m2dDocumentC document(tree.getThis(), false);
  const metaObjectC job = parseTree("JOB( NAME(\"SEDFT\") )");
  const mDllIfaceExecuteIOC context(job.getThis(), false);
  // A marker that no run would produce, so any write to the file name is noticed.
  mzComStringC fileName("unset");
  const std::vector<std::string> refused{"Error: setupMetaCreationOptions failed"};
  {
    // Each block has a log of its own, so the second comparison does not see the message of the
    // first.
    const m3dMessageLogC log;
    try {
      (void)createDraftDocument(document, ref, mzComPathC(mzComStringC("drafts")), true, &context, fileName);
      ADD_FAILURE() << "a refused set-up throws";
    } catch (const selink::errorC& error) {
      EXPECT_EQ(error.text(), mzComStringC("setupMetaCreationOptions failed"));
    }
    EXPECT_EQ(log.messages("segen2d.cpp"), refused);
  }
  {
    const m3dMessageLogC log;
    try {
      (void)seGen2d(ref, document);
      ADD_FAILURE() << "a refused set-up throws";
    } catch (const selink::errorC& error) {
      EXPECT_EQ(error.text(), mzComStringC("setupMetaCreationOptions failed"));
    }
    EXPECT_EQ(log.messages("segen2d.cpp"), refused);
  }
  EXPECT_EQ(fileName.toStdString(), "unset");
  // The refusal leaves as an exception, so it must not also be written to the context as an
  // ordinary response.
  EXPECT_EQ(context.findAttr(mzComStringC("RESTEXT")), nullptr) << "no response";
  EXPECT_TRUE(sameTree(tree.getThis(), fixture().part("SAVED_DRAFT", "IN"))) << "the tree is not converted";
  EXPECT_TRUE(sameTree(journal().getThis(), fixture().part("NO_NODE", "SOLIDEDGE")));
  EXPECT_EQ(seControl().documentCount(), 0);
}

// Without Solid Edge the figure handler's first call fails: the run answers 0 after the box, and
// neither the window handle's read nor the status text's write throws.
TEST_F(segen2dDraftTest, WithoutAnApplicationTheRunAnswers0AfterItsBox) {
  // No host is started: the form that takes a tree node gets by without one here.
  const metaObjectC tree = fixture().input("ROOT_FIGURE");
  EXPECT_EQ(seGen2d(seAppRefC(), tree.getThis()), 0);
  // This is the text of E_POINTER, the status that a typed call raises for a null object.
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Automation Error:Invalid pointer"});
  // SHEET_FAILS writes the box's text to the status as well; without an application there is
  // nothing to receive it.
  EXPECT_EQ(statusTexts(), "");
}

// The journals, files and texts are read only after the run has ended, and flag 18 last of all,
// since reading it is a further call on the application.
TEST_P(segen2dDraftRunTest, AnswersRespondsAndSavesAsTheCaseSays) {
  const draftCaseS& c = GetParam();
  startHost("draftHost.psx");
  const seAppRefC ref = appRef();
  if (c.failingClass) seControl().addRule(c.failingClass, c.failingMember, 0, static_cast<int32_t>(c.status));
  // With an empty name this path is the drafts folder itself, which exists; the check for an
  // unsaved file below therefore asks first whether the case names a file.
  const fs::path draftFile = work_ / "drafts" / c.file;
  if (c.existing) std::ofstream(draftFile) << "kept";

  const metaObjectC tree = c.withNode ? fixture().input(c.name) : metaObjectC();
  const metaObjectC job = parseTree("JOB( NAME(\"SEDFT\") )");
  const mDllIfaceExecuteIOC context(job.getThis(), false);
  mzComStringC fileName("unset");
  std::vector<std::string> logged;
  {
    // The log is read inside the block while the object that collects it is alive; the lines of
    // segen2d.cpp are kept for the comparison with the response further down.
    const m3dMessageLogC log;
    ASSERT_TRUE(log.ready());
    EXPECT_EQ(
        createDraftDocument(m2dDocumentC(tree.getThis(), false), ref, mzComPathC(mzComStringC("drafts")),
                            c.closeAfterSave, c.withContext ? &context : nullptr, fileName),
        c.result);
    logged = log.messages("segen2d.cpp");
    EXPECT_EQ(log.messages("seBuildData.cpp"),
              c.templateLog ? std::vector<std::string>{c.templateLog} : std::vector<std::string>{});
  }
  // The name is answered even when the run fails later, as in ADD_FAILS: it is settled before the
  // document is created. It stays relative because the folder was passed as "drafts", giving for
  // example "drafts/plateRechts X.dft". Only the case without a node leaves the marker.
  EXPECT_EQ(fileName.toStdString(), *c.file ? std::string("drafts/") + c.file : std::string("unset"));
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrFound;
  EXPECT_EQ(context.getResponseText(state).toStdString(), c.withContext ? c.response : "");
  // The response is logged whether or not there is a context to take it, so this check covers
  // ADD_FAILS, whose context stays empty.
  EXPECT_EQ(logged, *c.response ? std::vector<std::string>{c.response} : std::vector<std::string>{});

  if (c.withNode) {
    EXPECT_TRUE(sameTreeWithin(tree.getThis(), fixture().part(c.name, "TREE"), 1e-12));
  }
  EXPECT_TRUE(sameTree(hostJournal().getThis(), fixture().part(c.name, "HOST")));
  EXPECT_TRUE(sameTree(journal().getThis(), fixture().part(c.name, "SOLIDEDGE")));
  EXPECT_EQ(seControl().documentCount(), c.openAfter);
  // Three outcomes: a file that was there keeps its content, a case with a SAVED tree in the
  // fixture has written that draft, and in any other case that names a file none may exist.
  if (c.existing) {
    EXPECT_EQ(contentOf(draftFile), "kept") << "the file is left as it was";
  } else if (metaTreePtrT saved = childNamed(fixture().caseNode(c.name), "SAVED")) {
    EXPECT_TRUE(sameTreeWithin(savedOf(draftFile).getThis(), metaops::firstChild(saved), 1e-12));
  } else if (*c.file) {
    EXPECT_FALSE(fs::exists(draftFile)) << "nothing is saved";
  }

  EXPECT_EQ(boxTexts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
  // The status receives the same text as the box, closed by a line break.
  EXPECT_EQ(statusTexts(), c.box ? std::string(c.box) + "\n" : std::string());
  EXPECT_TRUE(flag18()) << "the saved flag is back";
}

// The case name becomes part of the test's name, so it has to be unique in the table and hold only
// letters, digits and underscores. It is also the key of the case in drafts.psx.
INSTANTIATE_TEST_SUITE_P(drafts, segen2dDraftRunTest, ::testing::ValuesIn(draftCases),
                         [](const ::testing::TestParamInfo<draftCaseS>& info) { return info.param.name; });

}  // namespace
