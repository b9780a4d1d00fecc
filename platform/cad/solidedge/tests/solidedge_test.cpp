// The Solid Edge stand-in as the system reaches it: created through COM from the installation's
// registry, called through IDispatch by dispatch id and by name, set up through its control
// table; its saved documents read back with compareTrees.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "solidEdgeTest.h"

namespace {

namespace fs = std::filesystem;
using namespace setest;

// Exercises the application module from outside: COM creation and IDispatch calls on one side, the
// control table on the other to set up and inspect what the calls do not show, with saved files
// compared as trees. The TEST_F tests get a new application and a temporary folder each, and the
// objects they fetch through object() are borrowed pointers that they do not release. Start-up
// from a control file needs a process where the module is not yet loaded, so two tests run this
// same program again, filtered to one child test that skips itself elsewhere.
TEST_F(solidEdgeTest, TheRunningApplicationIsFoundAndQuitRemovesIt) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SolidEdge.Application", &clsid), S_OK);
  IUnknown* running = nullptr;
  // GetActiveObject hands out a reference of its own, which is released below, unlike the pointers
  // from object().
  ASSERT_EQ(GetActiveObject(clsid, nullptr, &running), S_OK);
  EXPECT_EQ(static_cast<void*>(running), static_cast<void*>(app_));
  running->Release();
  (void)call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")});
  EXPECT_EQ(seControl().documentCount(), 1);
  EXPECT_EQ(call(app_, nullptr, 40, DISPATCH_METHOD).status, S_OK);
  // The document was added without keeping its pointer; quitting alone has to bring the count from
  // 1 to 0.
  EXPECT_EQ(seControl().documentCount(), 0) << "quit closes the documents";
  // The fixture still holds app_, so the entry has to go because of the quit and not because the
  // last reference went. TearDown sends 40 once more and ignores its status.
  EXPECT_EQ(GetActiveObject(clsid, nullptr, &running), MK_E_UNAVAILABLE);
}

TEST_F(solidEdgeTest, AddMakesADocumentFromItsKindOrFromATemplate) {
  // The member name is in lower case here and capitalised in the later calls; both spellings have
  // to resolve.
  IDispatch* plain =
      object(call(documents_, u"add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(lengthUnit(plain), 1) << "the defaults";
  const std::string folder = _bstr_t(call(documents_, nullptr, 8, DISPATCH_PROPERTYGET).result).toUtf8();
  // templateFile("") ends in a slash, and parent_path() drops it, which leaves the folder in the
  // form that property 8 answers.
  EXPECT_EQ(fs::path(folder), fs::path(templateFile("")).parent_path());
  // The second argument names the template. Its effects are checked in three places: the length
  // unit 17 instead of 1, one custom property, and its own line styles.
  IDispatch* templated =
      object(call(documents_, u"Add", 0, DISPATCH_METHOD,
                  {_variant_t("SolidEdge.PartDocument"), _variant_t((folder + "/iso part.par").c_str())}));
  ASSERT_NE(templated, nullptr);
  EXPECT_EQ(lengthUnit(templated), 17) << "the template's units";
  IDispatch* sets = object(call(templated, nullptr, 52, DISPATCH_PROPERTYGET));
  IDispatch* custom = object(call(sets, nullptr, 0, DISPATCH_METHOD, {_variant_t("Custom")}));
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(call(custom, nullptr, 1, DISPATCH_PROPERTYGET).result.lVal, 1) << "the template's property";
  EXPECT_EQ(_bstr_t(call(plain, u"LineStyles", 0, DISPATCH_PROPERTYGET).result).toUtf8(),
            "Normal|Dashed|Center");
  EXPECT_EQ(_bstr_t(call(templated, u"LineStyles", 0, DISPATCH_PROPERTYGET).result).toUtf8(),
            "Normal|Thin|Hidden")
      << "the template's styles";
  // Set before the next Add, because the new document is where the changed default is looked for.
  seControl().setLineStyles("Normal|Phantom");
  IDispatch* styled =
      object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.AssemblyDocument")}));
  EXPECT_EQ(_bstr_t(call(styled, u"LineStyles", 0, DISPATCH_PROPERTYGET).result).toUtf8(), "Normal|Phantom");
  EXPECT_EQ(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.Nothing")}).status,
            E_INVALIDARG);
  // The three are plain, templated and styled: the refused kind must not leave a document behind.
  EXPECT_EQ(seControl().documentCount(), 3);
}

TEST_F(solidEdgeTest, PropertySetsAreWrittenSavedClosedAndOpenedAgain) {
  IDispatch* document =
      object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
  ASSERT_NE(document, nullptr);
  IDispatch* sets = object(call(document, nullptr, 52, DISPATCH_PROPERTYGET));
  // A new part has two property sets. The custom one is the second, and the checks below reach it
  // by index 2 and by its name in another case.
  ASSERT_EQ(call(sets, nullptr, 1, DISPATCH_PROPERTYGET).result.lVal, 2);
  IDispatch* custom = object(call(sets, nullptr, 0, DISPATCH_METHOD, {2}));
  EXPECT_EQ(object(call(sets, nullptr, 0, DISPATCH_METHOD, {_variant_t("custom")})), custom)
      << "by index or name";
  ASSERT_EQ(
      call(custom, nullptr, 8, DISPATCH_METHOD, {_variant_t("TAVORINIDSTR"), _variant_t("DOCATTR")}).status,
      S_OK);
  ASSERT_EQ(call(custom, nullptr, 8, DISPATCH_METHOD, {_variant_t("Purchased"), _variant_t(true)}).status,
            S_OK);
  // Items count from 1 in the order they were added, so this is TAVORINIDSTR. The put replaces its
  // value, and the saved file has to carry the new one.
  IDispatch* first = object(call(custom, nullptr, 0, DISPATCH_METHOD, {1}));
  ASSERT_EQ(call(first, nullptr, 2, DISPATCH_PROPERTYPUT, {_variant_t("DOCATTR( IDENT(\"4711\") )")}).status,
            S_OK);
  EXPECT_EQ(call(sets, nullptr, 5, DISPATCH_METHOD).status, S_OK);
  // Property 57 is the document's status; the 3 is part of what the saved file is compared on.
  ASSERT_EQ(call(document, nullptr, 57, DISPATCH_PROPERTYPUT, {3}).status, S_OK);

  const std::string saved = at("bolt.par");
  ASSERT_EQ(call(document, nullptr, 35, DISPATCH_METHOD, {_variant_t(saved.c_str())}).status, S_OK);
  // Saving gives the document its file: FullName and id 9 answer the full path, Name just the last
  // part.
  EXPECT_EQ(_bstr_t(call(document, u"FullName", 0, DISPATCH_PROPERTYGET).result).toUtf8(), saved);
  EXPECT_EQ(_bstr_t(call(document, nullptr, 9, DISPATCH_PROPERTYGET).result).toUtf8(), saved)
      << "9 answers the full path";
  EXPECT_EQ(_bstr_t(call(document, u"Name", 0, DISPATCH_PROPERTYGET).result).toUtf8(), "bolt.par");
  EXPECT_TRUE(fileIsFixture(saved, "bolt.par"));
  // An id has a meaning only together with its object: 6 closes a document here, while on the
  // documents collection it opens a file. The document pointer is not used after this.
  EXPECT_EQ(call(document, nullptr, 6, DISPATCH_METHOD).status, S_OK);
  EXPECT_EQ(seControl().documentCount(), 0);

  IDispatch* opened = object(call(documents_, nullptr, 6, DISPATCH_METHOD, {_variant_t(saved.c_str())}));
  ASSERT_NE(opened, nullptr);
  IDispatch* again = object(call(object(call(opened, nullptr, 52, DISPATCH_PROPERTYGET)), nullptr, 0,
                                 DISPATCH_METHOD, {_variant_t("Custom")}));
  // Index 2 is still "Purchased", so the order of the properties survives saving and opening.
  IDispatch* flag = object(call(again, nullptr, 0, DISPATCH_METHOD, {2}));
  const _variant_t value = call(flag, nullptr, 2, DISPATCH_PROPERTYGET).result;
  // The type is checked because a boolean that came back as text or number could still convert to
  // true.
  EXPECT_EQ(value.vt, VT_BOOL) << "booleans are kept";
  const std::string copy = at("copy.par");
  // Comparing the copy with the same fixture as the first save shows that opening lost nothing and
  // added nothing.
  ASSERT_EQ(call(opened, u"SaveAs", 0, DISPATCH_METHOD, {_variant_t(copy.c_str())}).status, S_OK);
  EXPECT_TRUE(fileIsFixture(copy, "bolt.par")) << "opened equal";
  // The text breaks off inside an open bracket, so it cannot be read as a tree. The temporary
  // stream closes at the end of the statement, before the open call reads the file.
  std::ofstream(at("broken.par")) << "SEDOCUMENT( TYPE(1) STATUS(";
  EXPECT_EQ(call(documents_, nullptr, 6, DISPATCH_METHOD, {_variant_t(at("broken.par").c_str())}).status,
            E_FAIL);
}

TEST_F(solidEdgeTest, EveryKindAnswersItsTypeAndInterface) {
  struct kindS {
    long type;
    IID iid;
  };
  // Each type number is paired with the interface its document must answer and the others must
  // refuse; the same id must also come back from the type information.
  const std::vector<kindS> kinds = {
      {1, {0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}}},
      {2, {0x016B11FB, 0xCDC0, 0x11CE, {0xA0, 0x35, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x3B}}},
      {3, {0x00C6BF00, 0x483B, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}}},
      {4, {0xDD8522E0, 0x2375, 0x11D0, {0xAC, 0x05, 0x08, 0x00, 0x36, 0xFD, 0x18, 0x02}}},
      {6, {0x98CCDF9C, 0x213B, 0x11D4, {0xB6, 0x4C, 0x00, 0xC0, 0x4F, 0x79, 0xB2, 0xBF}}},
      {8, {0x5854E4B9, 0xDA16, 0x415B, {0xAE, 0xD5, 0xF6, 0xBA, 0x2E, 0xC0, 0x8C, 0x9B}}},
      {9, {0xF779EDBF, 0xEC73, 0x4D27, {0x9C, 0xA9, 0xF9, 0x6F, 0x58, 0x26, 0x7A, 0xD1}}},
      {10, {0x213A04B0, 0x815B, 0x4ADE, {0x97, 0xD6, 0x85, 0x9B, 0xDA, 0x68, 0x34, 0x13}}},
  };
  for (const kindS& kind : kinds) {
    // The control's choice overrides the kind named in Add: the call below asks for a part each
    // time and gets this type.
    seControl().setNextKind(kind.type);
    IDispatch* document =
        object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
    ASSERT_NE(document, nullptr) << kind.type;
    EXPECT_EQ(call(document, u"Type", 0, DISPATCH_PROPERTYGET).result.lVal, kind.type);
    void* held = nullptr;
    EXPECT_EQ(document->QueryInterface(kind.iid, &held), S_OK) << kind.type;
    if (held) static_cast<IUnknown*>(held)->Release();
    // A type 4 document made this way refuses the part interface of type 1. The one that Add makes
    // from a sheet metal template, in the next test, answers both.
    for (const kindS& other : kinds)
      if (other.type != kind.type) {
        EXPECT_EQ(document->QueryInterface(other.iid, &held), E_NOINTERFACE) << kind.type;
      }
    ITypeInfo* info = nullptr;
    ASSERT_EQ(document->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, kind.iid)) << kind.type;
    // The attributes belong to the type information and have to be given back through it before it
    // is released.
    info->ReleaseTypeAttr(attributes);
    info->Release();
  }
}

TEST_F(solidEdgeTest, APartFromASheetMetalTemplateIsASheetMetalDocumentHeldAsAPart) {
  // The same two interface ids that belong to types 1 and 4 in the test above.
  const IID partIid{0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
  const IID sheetMetalIid{0xDD8522E0, 0x2375, 0x11D0, {0xAC, 0x05, 0x08, 0x00, 0x36, 0xFD, 0x18, 0x02}};
  std::string text;
  {
    std::ifstream in(templateFile("iso part.par"));
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t type = text.find("TYPE(1)");
  // Without this check a missing text would make the replace below throw instead of failing the
  // test with a message.
  ASSERT_NE(type, std::string::npos);
  // The template is turned into a sheet metal one by swapping its first TYPE(1), seven characters,
  // for TYPE(4). The rest stays the same, so the type alone accounts for a difference between the
  // two cases.
  std::ofstream(at("sheet.par")) << text.replace(type, 7, "TYPE(4)");
  struct caseS {
    const char* kindText;
    std::string templ;
    long type;
  };
  // Both cases ask for a part. The unchanged template shows that a plain part does not answer the
  // sheet metal interface.
  const caseS cases[] = {
      {"SolidEdge.PartDocument", at("sheet.par"), 4},
      {"SolidEdge.PartDocument", templateFile("iso part.par"), 1},
  };
  for (const caseS& c : cases) {
    IDispatch* document = object(
        call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t(c.kindText), _variant_t(c.templ.c_str())}));
    ASSERT_NE(document, nullptr) << c.type;
    EXPECT_EQ(call(document, u"Type", 0, DISPATCH_PROPERTYGET).result.lVal, c.type);
    void* held = nullptr;
    EXPECT_EQ(document->QueryInterface(partIid, &held), S_OK) << "held as a part: " << c.type;
    if (held) static_cast<IUnknown*>(held)->Release();
    // Cleared so that a refused query cannot leave the pointer released above to be released a
    // second time.
    held = nullptr;
    EXPECT_EQ(document->QueryInterface(sheetMetalIid, &held), c.type == 4 ? S_OK : E_NOINTERFACE) << c.type;
    if (held) static_cast<IUnknown*>(held)->Release();
  }
}

TEST_F(solidEdgeTest, CopiesAndForeignFilesAsSolidEdgeTakesThem) {
  IDispatch* document =
      object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
  // The file extension decides: x_b is written, while pdf is refused and must not leave a file.
  EXPECT_EQ(call(document, u"SaveCopyAs", 0, DISPATCH_METHOD, {_variant_t(at("bolt.x_b").c_str())}).status,
            S_OK);
  EXPECT_TRUE(fs::exists(at("bolt.x_b")));
  EXPECT_EQ(call(document, u"SaveCopyAs", 0, DISPATCH_METHOD, {_variant_t(at("bolt.pdf").c_str())}).status,
            E_FAIL);
  EXPECT_FALSE(fs::exists(at("bolt.pdf")));

  // Seven bytes, which is the FOREIGNSIZE(7) looked for below; changing this text means changing
  // that number.
  std::ofstream(at("shape.jt")) << "jt data";
  std::ofstream(at("notes.txt")) << "text";
  const _variant_t templ(templateFile("iso part.par").c_str());
  const outcomeS jt =
      call(documents_, nullptr, 7, DISPATCH_METHOD, {_variant_t(at("shape.jt").c_str()), templ});
  ASSERT_EQ(jt.status, S_OK);
  ASSERT_NE(object(jt), nullptr);
  EXPECT_EQ(lengthUnit(object(jt)), 17) << "made from the template";
  // The foreign file is recorded by name and size in what the document saves.
  ASSERT_EQ(call(object(jt), nullptr, 35, DISPATCH_METHOD, {_variant_t(at("shape.par").c_str())}).status,
            S_OK);
  metaTreePtrT saved = nullptr, pattern = nullptr, match = nullptr;
  ASSERT_EQ(store().readFile(at("shape.par").c_str(), &saved), 0u);
  // The pattern names just the two entries of interest, so the rest of the saved document can
  // change without breaking this test.
  ASSERT_EQ(store().parseString("SEDOCUMENT( FOREIGNFILE(\"shape.jt\") FOREIGNSIZE(7) )", &pattern), 0u);
  // The status and the match are checked apart: a search that ran without error can still have
  // found nothing.
  EXPECT_EQ(store().findMatch(pattern, saved, 1, &match), 0u);
  EXPECT_NE(match, nullptr) << fs::file_size(at("shape.par"));
  (void)store().releaseNode(saved);
  (void)store().releaseNode(pattern);
  const outcomeS txt =
      call(documents_, nullptr, 7, DISPATCH_METHOD, {_variant_t(at("notes.txt").c_str()), templ});
  // An unsupported format is a successful call without an object, so a caller that looks at the
  // status alone would take it for opened.
  EXPECT_EQ(txt.status, S_OK);
  EXPECT_EQ(object(txt), nullptr) << "a format Solid Edge does not open";
}

TEST_F(solidEdgeTest, AnInjectedSFalseFromSaveAsReachesTheCaller) {
  IDispatch* document =
      object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
  // The rule names the member while the calls use its id 35, so it has to apply however the member
  // is reached. It affects the first call and leaves the second alone.
  seControl().addRule("PartDocument", "SaveAs", 1, S_FALSE);
  // S_FALSE passes SUCCEEDED, so the comparison has to be with the exact status.
  EXPECT_EQ(call(document, nullptr, 35, DISPATCH_METHOD, {_variant_t(at("a.par").c_str())}).status, S_FALSE);
  EXPECT_EQ(call(document, nullptr, 35, DISPATCH_METHOD, {_variant_t(at("a.par").c_str())}).status, S_OK);
}

TEST_F(solidEdgeTest, TheApplicationsMembersAnswerByIdAndByName) {
  IDispatch* document =
      object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.DraftDocument")}));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(object(call(app_, nullptr, 2, DISPATCH_PROPERTYGET)), document) << "the new document is active";
  EXPECT_EQ(object(call(app_, u"ActiveDocument", 0, DISPATCH_PROPERTYGET)), document);
  EXPECT_EQ(object(call(document, nullptr, 3, DISPATCH_PROPERTYGET)), app_);
  // Each flag is put and read back as a real VT_BOOL. The put of 18 is also the first entry of the
  // flag history checked below.
  for (const DISPID flag : {18, 29, 44, 59}) {
    EXPECT_EQ(call(app_, nullptr, flag, DISPATCH_PROPERTYPUT, {_variant_t(true)}).status, S_OK) << flag;
    const _variant_t value = call(app_, nullptr, flag, DISPATCH_PROPERTYGET).result;
    EXPECT_EQ(value.vt, VT_BOOL) << flag;
    EXPECT_EQ(value.boolVal, VARIANT_TRUE) << flag;
  }
  EXPECT_EQ(call(app_, nullptr, 28, DISPATCH_PROPERTYGET).result.vt, VT_I4) << "the main window handle";
  for (const char* text : {"Automation Error: one", "Automation Error: two"})
    ASSERT_EQ(call(app_, nullptr, 46, DISPATCH_PROPERTYPUT, {_variant_t(text)}).status, S_OK);
  char texts[128] = {};
  // Each text has 21 characters and a line end, so two make 44, and the ending zero makes 45.
  EXPECT_EQ(seControl().statusTexts(texts, sizeof texts), 45) << "both texts and the ending zero";
  EXPECT_EQ(std::string(texts), "Automation Error: one\nAutomation Error: two\n");
  // The same flag as id 18, reached by name. The history then reads 1 from the loop above and 0
  // from here: two digits, two line ends and a zero, 5 in all.
  ASSERT_EQ(call(app_, u"Setting18", 0, DISPATCH_PROPERTYPUT, {_variant_t(false)}).status, S_OK);
  char flags[8] = {};
  EXPECT_EQ(seControl().flagHistory(flags, sizeof flags), 5) << "the two puts of 18 and the ending zero";
  EXPECT_EQ(std::string(flags), "1\n0\n");
  // With room for 2 the buffer gets one character and the ending zero, but the answer is still the
  // full size 5, so a caller can tell that the text was cut.
  EXPECT_EQ(seControl().flagHistory(flags, 2), 5) << "cut";
  EXPECT_EQ(std::string(flags), "1");
  IDispatch* selection = object(call(app_, nullptr, 6, DISPATCH_PROPERTYGET));
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(call(selection, nullptr, 3, DISPATCH_PROPERTYGET).result.lVal, 0);
  // Nothing is selected, so even the first index, 1, is out of range.
  EXPECT_EQ(call(selection, nullptr, DISPID_VALUE, DISPATCH_METHOD, {1}).status, DISP_E_BADINDEX);

  // The material table: a known name is applied, another fails.
  IDispatch* table = object(call(app_, nullptr, 96, DISPATCH_METHOD));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(call(table, nullptr, 6, DISPATCH_METHOD, {_variant_t(document), _variant_t("Steel")}).status,
            S_OK);
  EXPECT_EQ(
      call(table, nullptr, 6, DISPATCH_METHOD, {_variant_t(document), _variant_t("Unobtainium")}).status,
      E_INVALIDARG);
  // The same call with the same name is refused before this line and accepted after it, so the
  // known materials come from the control.
  seControl().setMaterials("Unobtainium");
  EXPECT_EQ(
      call(table, nullptr, 6, DISPATCH_METHOD, {_variant_t(document), _variant_t("Unobtainium")}).status,
      S_OK);

  // The first window's view.
  IDispatch* windows = object(call(document, nullptr, 48, DISPATCH_PROPERTYGET));
  // A new document already has one window, and the collection counts from 1.
  EXPECT_EQ(call(windows, nullptr, 3, DISPATCH_PROPERTYGET).result.lVal, 1);
  IDispatch* window = object(call(windows, nullptr, 0, DISPATCH_METHOD, {1}));
  ASSERT_NE(window, nullptr);
  constexpr IID IID_Window{0xE68F7241, 0xC6A7, 0x11CE, {0xA4, 0x34, 0x08, 0x00, 0x36, 0x7E, 0x05, 0x02}};
  void* held = nullptr;
  // The query proves the interface; its reference is dropped at once because the calls go on
  // through the borrowed window pointer.
  ASSERT_EQ(window->QueryInterface(IID_Window, &held), S_OK);
  static_cast<IUnknown*>(held)->Release();
  IDispatch* view = object(call(window, nullptr, 4, DISPATCH_PROPERTYGET));
  EXPECT_EQ(call(view, nullptr, 1, DISPATCH_METHOD).status, S_OK);
}

// Whether a start-up by the system comes to wait for the held start-up within 20 seconds.
bool startUpWaits() { return seControl().awaitStartupWaiters(1, 20000) == 1; }

TEST_F(solidEdgeTest, AHeldStartUpKeepsTheCreatingThreadWaitingUntilReleased) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SolidEdge.Application", &clsid), S_OK);
  // Set before the thread starts; otherwise the creation could finish before there was anything to
  // hold it.
  seControl().holdStartup(1);
  // Atomic because the starter thread writes it while this thread reads it.
  std::atomic<bool> made{false};
  // A thread has to initialise COM for itself, so the starter pairs its own CoInitialize and
  // CoUninitialize around the creation.
  std::thread starter([&] {
    (void)CoInitialize(nullptr);
    IUnknown* object = nullptr;
    if (SUCCEEDED(
            CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)))) {
      made = true;
      object->Release();
    }
    CoUninitialize();
  });
  // Comes before the check of made: until the start-up is known to wait, a false there could
  // simply mean that the thread had not got that far.
  EXPECT_TRUE(startUpWaits()) << "the start-up waits";
  EXPECT_FALSE(made) << "still waiting";
  // The checks above are EXPECTs so that this line is reached even when they fail. Without the
  // release join would block, and a thread that is not joined ends the program when it is
  // destroyed.
  seControl().holdStartup(0);
  starter.join();
  EXPECT_TRUE(made);
}

TEST_F(solidEdgeTest, TheControlStartsAndEndsARunningApplication) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SolidEdge.Application", &clsid), S_OK);
  // Ends the application that SetUp created, so the one found after setRunning(1) was started by
  // the control.
  seControl().setRunning(0);
  IUnknown* running = nullptr;
  EXPECT_EQ(GetActiveObject(clsid, nullptr, &running), MK_E_UNAVAILABLE);
  seControl().setRunning(1);
  ASSERT_EQ(GetActiveObject(clsid, nullptr, &running), S_OK);
  IDispatch* documents = object(call(static_cast<IDispatch*>(running), nullptr, 21, DISPATCH_PROPERTYGET));
  // The started application has to be a working one that answers its documents, not just an entry
  // in the table of running objects.
  EXPECT_NE(documents, nullptr);
  running->Release();
}

TEST_F(solidEdgeTest, TheControlSwitchesTheJournalAndFiltersIt) {
  struct caseS {
    const char* member;  // the filter's member, null: every member of the application
    const char* fixture;
  };
  for (const caseS& c :
       {caseS{"StatusBar", "control/statusbar.journal"}, caseS{nullptr, "control/application.journal"}}) {
    // Each round starts from a clean control, so the first round's filter and calls do not reach
    // the second round's journal.
    seControl().reset();
    // This put is made with the journal off and must be absent from both fixtures.
    seControl().setJournalOn(0);
    ASSERT_EQ(call(app_, nullptr, 46, DISPATCH_PROPERTYPUT, {_variant_t("while off")}).status, S_OK);
    seControl().setJournalOn(1);
    // Four calls follow with the journal on. The filter for StatusBar concerns the first two, one
    // by name and one by id 46; the filter without a member also takes in the window handle, 28.
    // The fourth goes to the documents, another class, and matches neither.
    seControl().addJournalFilter("Application", c.member);
    ASSERT_EQ(call(app_, u"StatusBar", 0, DISPATCH_PROPERTYPUT, {_variant_t("on")}).status, S_OK);
    ASSERT_EQ(call(app_, nullptr, 46, DISPATCH_PROPERTYGET).status, S_OK);
    ASSERT_EQ(call(app_, nullptr, 28, DISPATCH_PROPERTYGET).status, S_OK);
    ASSERT_EQ(call(documents_, nullptr, 3, DISPATCH_PROPERTYGET).status, S_OK) << "another class";
    ASSERT_EQ(seControl().writeJournal(at("calls.journal").c_str()), 0);
    EXPECT_TRUE(fileIsFixture(at("calls.journal"), c.fixture)) << (c.member ? c.member : "every member");
  }
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                const std::string& what) {
  // filled() answers an empty list when its call fails, so a refused call shows up here as a size
  // of 0. The ASSERT also keeps the loop below from reading past the end.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(actual[k], expected[k], 1e-12) << what << " [" << k << "]";
}

// A frame tilted about X (cosine 0.6, sine 0.8) at (1, 2, 3): Z is (0, -0.8, 0.6).
const std::vector<double> tilted{1, 0, 0, 0, 0, 0.6, 0.8, 0, 0, -0.8, 0.6, 0, 1, 2, 3, 1};

// The tilted matrix used here has four numbers per row: X, Y and Z end in 0, the origin row in 1.
// Since 0.36 + 0.64 = 1 its axes have length 1, and the expected results are short decimals that
// can be worked out by hand.
TEST_F(solidEdgeTest, ReferencePlanesAreTheBaseFramesAndPlanesParallelToThem) {
  IDispatch* document = newPart();
  IDispatch* planes = object(call(document, nullptr, 24677, DISPATCH_PROPERTYGET));
  ASSERT_NE(planes, nullptr);
  EXPECT_EQ(object(call(document, u"RefPlanes", 0, DISPATCH_PROPERTYGET)), planes);
  EXPECT_EQ(call(planes, nullptr, 5, DISPATCH_PROPERTYGET).result.lVal, 3);
  // In the order of the collection: the first plane has the normal Z, the second X and the third
  // Y. The collection counts from 1, hence the k - 1 below.
  const std::vector<std::vector<double>> baseNormals{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  for (long k = 1; k <= 3; ++k) {
    IDispatch* plane = object(call(planes, nullptr, 0, DISPATCH_METHOD, {_variant_t(k)}));
    ASSERT_NE(plane, nullptr) << k;
    expectNear(filled(plane, 5), baseNormals[k - 1], "normal of base plane " + std::to_string(k));
    expectNear(filled(plane, 6), {0, 0, 0}, "root point of base plane " + std::to_string(k));
  }
  EXPECT_EQ(call(planes, nullptr, 0, DISPATCH_METHOD, {_variant_t(4L)}).status, DISP_E_BADINDEX);

  // The tilted plane: normal to the Z axis of a coordinate system, through its origin.
  IDispatch* systems = object(call(document, nullptr, 24688, DISPATCH_PROPERTYGET));
  SAFEARRAY* matrix = nullptr;
  // The matrix goes in by reference to the local variable, so the array stays this test's to
  // destroy once the call is done.
  IDispatch* system = object(call(systems, nullptr, 16, DISPATCH_METHOD, {placement(tilted, true, &matrix)}));
  (void)SafeArrayDestroy(matrix);
  ASSERT_NE(system, nullptr);
  IDispatch* axis = object(call(system, nullptr, 6, DISPATCH_METHOD, {_variant_t(3L)}));
  // The COM marker for an optional argument left out in the middle of a list; at the end of the
  // list the argument can simply be missing, as in the refused calls below.
  const _variant_t missing(DISP_E_PARAMNOTFOUND, VT_ERROR);
  const std::vector<_variant_t> normalToCurve{_variant_t(axis), _variant_t(14L), _variant_t(system),
                                              _variant_t(9L), _variant_t(0L)};
  // The plane takes the axis direction as its normal and the system's origin as its root point.
  // The same arguments go in by id and by name.
  IDispatch* slanted = object(call(planes, nullptr, 104, DISPATCH_METHOD, normalToCurve));
  ASSERT_NE(slanted, nullptr);
  EXPECT_NE(object(call(planes, u"AddNormalToCurve", 0, DISPATCH_METHOD, normalToCurve)), nullptr);
  expectNear(filled(slanted, 5), {0, -0.8, 0.6}, "normal to the curve");
  expectNear(filled(slanted, 6), {1, 2, 3}, "through the origin");

  struct caseS {
    IDispatch* base;
    double distance;
    long side;
    std::vector<double> root;
  };
  IDispatch* xy = object(call(planes, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)}));
  // Side 2 goes along the normal and side 1 against it, and a negative distance turns either
  // round. For the tilted plane at distance 5, side 2 gives (1, 2, 3) + 5 * (0, -0.8, 0.6) = (1,
  // -2, 6), and side 1 gives (1, 6, 0).
  for (const caseS& c :
       {caseS{xy, 5, 2, {0, 0, 5}}, caseS{xy, 5, 1, {0, 0, -5}}, caseS{xy, -5, 2, {0, 0, -5}},
        caseS{xy, -5, 1, {0, 0, 5}}, caseS{slanted, 5, 2, {1, -2, 6}}, caseS{slanted, 5, 1, {1, 6, 0}},
        caseS{slanted, -5, 2, {1, 6, 0}}, caseS{slanted, -5, 1, {1, -2, 6}}}) {
    const std::string what =
        (c.base == xy ? "XY " : "tilted ") + std::to_string(c.distance) + " side " + std::to_string(c.side);
    IDispatch* plane = object(call(planes, nullptr, 101, DISPATCH_METHOD,
                                   {_variant_t(c.base), _variant_t(c.distance), _variant_t(c.side), missing,
                                    missing, _variant_t(0L), missing}));
    ASSERT_NE(plane, nullptr) << what;
    // Compared with the normal that the base itself answers: the new plane may be shifted but not
    // turned, and a negative distance must not flip it.
    expectNear(filled(plane, 5), filled(c.base, 5), what + ": the normal");
    expectNear(filled(plane, 6), c.root, what + ": the root point");
  }
  EXPECT_EQ(
      call(planes, nullptr, 101, DISPATCH_METHOD, {_variant_t(xy), _variant_t(5.0), _variant_t(3L)}).status,
      E_INVALIDARG)
      << "no side 3";
  EXPECT_EQ(call(planes, nullptr, 101, DISPATCH_METHOD,
                 {_variant_t(xy), _variant_t(5.0), _variant_t(2L), missing, missing, _variant_t(2L)})
                .status,
            E_INVALIDARG)
      << "the third optional is 0 or 1";
  // Put through id 9 and read back by the name Visible, so both have to reach the same setting.
  EXPECT_EQ(call(xy, nullptr, 9, DISPATCH_PROPERTYPUT, {_variant_t(false)}).status, S_OK);
  EXPECT_EQ(call(xy, u"Visible", 0, DISPATCH_PROPERTYGET).result.boolVal, VARIANT_FALSE);
}

TEST_F(solidEdgeTest, CoordinateSystemsByMatrixAnswerTheirFrameAndAttributeSets) {
  // This template brings one coordinate system with an attribute set. It takes index 1, and the
  // systems made below follow it.
  const std::string templ = std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidedge/tests/data/connector.par";
  IDispatch* document = newPart(templ.c_str());
  ASSERT_NE(document, nullptr);
  IDispatch* systems = object(call(document, nullptr, 24688, DISPATCH_PROPERTYGET));
  ASSERT_EQ(call(systems, nullptr, 5, DISPATCH_PROPERTYGET).result.lVal, 1) << "the template's";
  SAFEARRAY* first = nullptr;
  SAFEARRAY* second = nullptr;
  // The same frame goes in once as a reference to the array and once as the array itself;
  // everything in the loop below has to hold for both.
  IDispatch* byReference =
      object(call(systems, nullptr, 16, DISPATCH_METHOD, {placement(tilted, true, &first)}));
  IDispatch* byName =
      object(call(systems, u"AddByMatrix", 0, DISPATCH_METHOD, {placement(tilted, false, &second)}));
  (void)SafeArrayDestroy(first);
  (void)SafeArrayDestroy(second);
  ASSERT_NE(byReference, nullptr);
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(call(systems, nullptr, 5, DISPATCH_PROPERTYGET).result.lVal, 3);
  // A plain number in place of the array is refused. It comes after the count check, so a system
  // made by mistake would show in the saved file.
  EXPECT_EQ(call(systems, u"AddByMatrix", 0, DISPATCH_METHOD, {_variant_t(1.0)}).status, E_INVALIDARG)
      << "no matrix";
  for (IDispatch* system : {byReference, byName}) {
    // Both systems end up with the same name. Duplicates are accepted, and the attribute check
    // after the loop depends on there being two.
    ASSERT_EQ(call(system, nullptr, 5, DISPATCH_PROPERTYPUT, {_variant_t("pin_SYS")}).status, S_OK);
    EXPECT_EQ(_bstr_t(call(system, nullptr, 5, DISPATCH_PROPERTYGET).result).toUtf8(), "pin_SYS");
    // Plane 4 has the normal Z and plane 6 the normal Y, both through the origin. The numbers are
    // the member's own and do not start at 1, which is refused below.
    IDispatch* xy = object(call(system, nullptr, 18, DISPATCH_METHOD, {_variant_t(4L)}));
    IDispatch* zx = object(call(system, nullptr, 18, DISPATCH_METHOD, {_variant_t(6L)}));
    IDispatch* axis = object(call(system, u"Axis", 0, DISPATCH_METHOD, {_variant_t(3L)}));
    ASSERT_TRUE(xy && zx && axis);
    // Asked by name and by id, the axis is the same object and not an equal new one.
    EXPECT_EQ(object(call(system, nullptr, 6, DISPATCH_METHOD, {_variant_t(3L)})), axis) << "the same axis";
    expectNear(filled(xy, 5), {0, -0.8, 0.6}, "plane 4: normal Z");
    expectNear(filled(xy, 6), {1, 2, 3}, "plane 4: through the origin");
    expectNear(filled(zx, 5), {0, 0.6, 0.8}, "plane 6: normal Y");
    // On an axis, id 1 fills the direction and id 2 a point on it; on a plane the corresponding
    // ids are 5 and 6.
    expectNear(filled(axis, 1), {0, -0.8, 0.6}, "axis 3: Z");
    expectNear(filled(axis, 2), {1, 2, 3}, "axis 3: at the origin");
    EXPECT_EQ(call(system, nullptr, 18, DISPATCH_METHOD, {_variant_t(1L)}).status, E_INVALIDARG);
    // Asks whether the system has an attribute set of that name. Systems made by matrix must not
    // take over the one from the template.
    EXPECT_EQ(
        call(system, nullptr, 65532, DISPATCH_METHOD, {_variant_t("ZKT_CONNPOINT_DATA")}).result.boolVal,
        VARIANT_FALSE)
        << "a new system has none";
  }
  ASSERT_EQ(call(byName, nullptr, 10, DISPATCH_PROPERTYPUT, {_variant_t(false)}).status, S_OK);
  // An attribute set given by the control; no such document or system answers 1.
  const int32_t documents = seControl().documentCount();
  // The name is matched without regard to case and fits both systems; the set goes to the one made
  // first, as the next two checks show.
  EXPECT_EQ(seControl().setAttribute(documents, "PIN_sys", "Marks", "Side", "left"), 0);
  EXPECT_EQ(call(byReference, nullptr, 65532, DISPATCH_METHOD, {_variant_t("Marks")}).result.boolVal,
            VARIANT_TRUE)
      << "the first system of that name";
  EXPECT_EQ(call(byName, nullptr, 65532, DISPATCH_METHOD, {_variant_t("Marks")}).result.boolVal,
            VARIANT_FALSE);
  EXPECT_EQ(seControl().setAttribute(documents, "nowhere", "Marks", "Side", "left"), 1);
  EXPECT_EQ(seControl().setAttribute(documents + 1, "pin_SYS", "Marks", "Side", "left"), 1);

  // The template's coordinate system and its attribute set.
  IDispatch* connector = object(call(systems, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)}));
  // Finds the set by its name in lower case; the lookup through the collection below uses
  // capitals.
  EXPECT_EQ(
      call(connector, nullptr, 65532, DISPATCH_METHOD, {_variant_t("zkt_connpoint_data")}).result.boolVal,
      VARIANT_TRUE);
  EXPECT_EQ(call(connector, nullptr, 65532, DISPATCH_METHOD, {_variant_t("Other")}).result.boolVal,
            VARIANT_FALSE);
  IDispatch* sets = object(call(connector, nullptr, 65529, DISPATCH_PROPERTYGET));
  IDispatch* set = object(call(sets, nullptr, 0, DISPATCH_METHOD, {_variant_t("ZKT_CONNPOINT_DATA")}));
  IDispatch* attribute = object(call(set, nullptr, 0, DISPATCH_METHOD, {_variant_t("CONNSENAME")}));
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(_bstr_t(call(attribute, nullptr, 2, DISPATCH_PROPERTYGET).result).toUtf8(), "flange");
  // Asking whether a set exists answers false for an unknown name, but fetching it is an error, so
  // callers have to ask first.
  EXPECT_EQ(call(sets, nullptr, 0, DISPATCH_METHOD, {_variant_t("Other")}).status, DISP_E_BADINDEX);

  // A parallel plane too; all of it saved, and read back the same.
  IDispatch* planes = object(call(document, nullptr, 24677, DISPATCH_PROPERTYGET));
  IDispatch* xy = object(call(planes, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)}));
  // Left without its optional arguments. Its only further check is the saved file, which has to
  // hold this plane beside the systems.
  ASSERT_NE(
      object(call(planes, nullptr, 101, DISPATCH_METHOD, {_variant_t(xy), _variant_t(2.5), _variant_t(2L)})),
      nullptr);
  EXPECT_TRUE(savedAndReadBackAre(document, "frames.par"));
}

TEST_F(solidEdgeTest, VariablesFaceStylesAndPartSettingsAreKeptAndSaved) {
  IDispatch* document = newPart();
  IDispatch* variables = object(call(document, nullptr, 8193, DISPATCH_PROPERTYGET));
  ASSERT_NE(variables, nullptr);
  // Made before the variable exists and kept, to be asked again after the variable has been added.
  IDispatch* before = object(call(variables, nullptr, 27, DISPATCH_METHOD, {_variant_t("Width")}));
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(call(before, nullptr, 50, DISPATCH_PROPERTYGET).result.lVal, 0);
  IDispatch* width =
      object(call(variables, nullptr, 22, DISPATCH_METHOD, {_variant_t("Width"), _variant_t("")}));
  ASSERT_NE(width, nullptr);
  ASSERT_EQ(call(width, nullptr, 3, DISPATCH_PROPERTYPUT, {_variant_t(12.5)}).status, S_OK);
  // The result of a query is fixed when it is made: the old one still counts 0, while a new query,
  // written in lower case, finds the variable.
  EXPECT_EQ(call(before, nullptr, 50, DISPATCH_PROPERTYGET).result.lVal, 0)
      << "a query answers as it was made";
  IDispatch* after = object(call(variables, nullptr, 27, DISPATCH_METHOD, {_variant_t("width")}));
  EXPECT_EQ(call(after, nullptr, 50, DISPATCH_PROPERTYGET).result.lVal, 1);
  EXPECT_EQ(object(call(after, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)})), width);
  EXPECT_EQ(call(after, nullptr, 0, DISPATCH_METHOD, {_variant_t(2L)}).status, DISP_E_BADINDEX);

  // Face styles: the parent style, a new one found by name and index, its colour calls in order.
  IDispatch* styles = object(call(document, nullptr, 24711, DISPATCH_PROPERTYGET));
  ASSERT_NE(styles, nullptr);
  EXPECT_EQ(call(styles, nullptr, 3, DISPATCH_PROPERTYGET).result.lVal, 1);
  IDispatch* out = nullptr;
  VARIANT place;
  VariantInit(&place);
  place.vt = VT_BYREF | VT_DISPATCH;
  place.byref = &out;
  // The style comes back twice, as the result and through the place for the out-argument, and both
  // have to be the same object.
  IDispatch* parent =
      object(call(document, nullptr, 24708, DISPATCH_METHOD, {_variant_t(1L), _variant_t(place)}));
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(out, parent) << "answered as the out-argument too";
  // An out-argument carries a reference that belongs to the caller, so it is released here; the
  // one in the result went with the temporary.
  if (out) out->Release();
  // The new style below is made from the parent's name, so the name is read from the document and
  // not written into the test.
  const _variant_t parentName = call(parent, nullptr, 1, DISPATCH_PROPERTYGET).result;
  IDispatch* red = object(call(styles, nullptr, 6, DISPATCH_METHOD, {_variant_t("RGB(1,0,0)"), parentName}));
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(object(call(styles, nullptr, 0, DISPATCH_METHOD, {_variant_t("RGB(1,0,0)")})), red);
  // The parent style holds index 1, so the first added style is number 2.
  EXPECT_EQ(object(call(styles, nullptr, 0, DISPATCH_METHOD, {_variant_t(2L)})), red);
  for (const DISPID operation : {1610678335, 1610678331, 1610678337, 1610678333}) {
    VARIANT r = _variant_t(1.0), g = _variant_t(0.0), b = _variant_t(0.25);
    // The components go in as 4-byte floats here, while the colour call further down passes
    // doubles, so both types have to be taken. The value 0.25 is exact in either.
    for (VARIANT* component : {&r, &g, &b}) (void)VariantChangeType(component, component, 0, VT_R4);
    EXPECT_EQ(
        call(red, nullptr, operation, DISPATCH_METHOD, {_variant_t(r), _variant_t(g), _variant_t(b)}).status,
        S_OK)
        << operation;
  }
  // Called without the out-argument, which is therefore optional. The first argument takes 0 and
  // 1, and 2 is refused below.
  IDispatch* colour = object(call(document, nullptr, 24708, DISPATCH_METHOD, {_variant_t(0L)}));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(
      call(colour, nullptr, 1610678331, DISPATCH_METHOD, {_variant_t(0.5), _variant_t(0.75), _variant_t(1.0)})
          .status,
      S_OK);
  EXPECT_EQ(call(document, nullptr, 24708, DISPATCH_METHOD, {_variant_t(2L)}).status, E_INVALIDARG);

  // The part's settings and operations.
  EXPECT_EQ(call(document, nullptr, 24753, DISPATCH_PROPERTYGET).result.lVal, 1);
  // Read as 1 just above and changed here, so the saved file has a value other than the initial
  // one to show.
  ASSERT_EQ(call(document, nullptr, 24753, DISPATCH_PROPERTYPUT, {_variant_t(2L)}).status, S_OK);
  ASSERT_EQ(call(document, nullptr, 24724, DISPATCH_PROPERTYPUT, {_variant_t(true)}).status, S_OK);
  EXPECT_EQ(call(document, nullptr, 24691, DISPATCH_PROPERTYGET).result.boolVal, VARIANT_FALSE);
  EXPECT_EQ(call(document, nullptr, 5032, DISPATCH_METHOD).status, S_OK);
  EXPECT_EQ(call(document, nullptr, 1, DISPATCH_METHOD).status, S_OK);
  EXPECT_TRUE(savedAndReadBackAre(document, "styled.par"));
}

TEST_F(solidEdgeTest, ProfilesMapPointsCloseTheirChainsAndPatternWithSuppressedOccurrences) {
  IDispatch* document = newPart();
  IDispatch* planes = object(call(document, nullptr, 24677, DISPATCH_PROPERTYGET));
  IDispatch* xy = object(call(planes, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)}));
  IDispatch* sketches = object(call(document, nullptr, 24684, DISPATCH_PROPERTYGET));
  ASSERT_NE(object(call(sketches, nullptr, 100, DISPATCH_METHOD)), nullptr);
  IDispatch* sets = object(call(document, nullptr, 24676, DISPATCH_PROPERTYGET));
  IDispatch* container = object(call(sets, nullptr, 100, DISPATCH_METHOD));
  IDispatch* profiles = object(call(container, nullptr, 5, DISPATCH_PROPERTYGET));
  ASSERT_NE(profiles, nullptr);
  // Adds a profile on the given plane and sets its property 8 to false. Each profile in this test
  // goes through here except that its lines are drawn separately.
  auto newProfile = [&](IDispatch* plane) {
    IDispatch* profile = object(call(profiles, nullptr, 102, DISPATCH_METHOD, {_variant_t(plane)}));
    EXPECT_EQ(call(profile, nullptr, 8, DISPATCH_PROPERTYPUT, {_variant_t(false)}).status, S_OK);
    return profile;
  };
  auto line = [&](IDispatch* profile, double x1, double y1, double x2, double y2) {
    IDispatch* lines = object(call(profile, nullptr, 10, DISPATCH_PROPERTYGET));
    return object(call(lines, nullptr, 100, DISPATCH_METHOD,
                       {_variant_t(x1), _variant_t(y1), _variant_t(x2), _variant_t(y2)}));
  };
  // A 16-bit integer of -1: the same bits as VARIANT_TRUE but typed VT_I2, so the relations have
  // to accept this type as their last argument.
  const _variant_t minusOne(static_cast<short>(-1));

  // Model points in the frame of a tilted plane (U the model X axis, V the normal crossed with U).
  IDispatch* systems = object(call(document, nullptr, 24688, DISPATCH_PROPERTYGET));
  SAFEARRAY* matrix = nullptr;
  IDispatch* system = object(call(systems, nullptr, 16, DISPATCH_METHOD, {placement(tilted, true, &matrix)}));
  (void)SafeArrayDestroy(matrix);
  IDispatch* axis = object(call(system, nullptr, 6, DISPATCH_METHOD, {_variant_t(3L)}));
  IDispatch* slanted =
      object(call(planes, nullptr, 104, DISPATCH_METHOD,
                  {_variant_t(axis), _variant_t(14L), _variant_t(system), _variant_t(9L), _variant_t(0L)}));
  IDispatch* onSlant = newProfile(slanted);
  struct pointS {
    double x, y, z, u, v;
  };
  // U is (1, 0, 0), and V is the normal crossed with it, (0, 0.6, 0.8). The second point lies (3,
  // 0.6, 0.8) from the origin, which gives u = 3 and v = 0.36 + 0.64 = 1. The third lies (2, -2.6,
  // 8.2) away: v = -1.56 + 6.56 = 5. It is 7 off the plane, so points are projected and not
  // refused.
  for (const pointS& p : {pointS{1, 2, 3, 0, 0}, pointS{4, 2.6, 3.8, 3, 1}, pointS{3, -0.6, 11.2, 2, 5}}) {
    // Started at -1, which none of the points expects, so a place left unfilled fails the check.
    double u = -1, v = -1;
    VARIANT uPlace, vPlace;
    VariantInit(&uPlace);
    VariantInit(&vPlace);
    uPlace.vt = vPlace.vt = VT_BYREF | VT_R8;
    uPlace.byref = &u;
    vPlace.byref = &v;
    ASSERT_EQ(
        call(onSlant, nullptr, 101, DISPATCH_METHOD,
             {_variant_t(p.x), _variant_t(p.y), _variant_t(p.z), _variant_t(uPlace), _variant_t(vPlace)})
            .status,
        S_OK);
    EXPECT_NEAR(u, p.u, 1e-12) << p.x << " " << p.y << " " << p.z;
    EXPECT_NEAR(v, p.v, 1e-12) << p.x << " " << p.y << " " << p.z;
  }

  // Four lines tied by keypoints and a grounded circle close; an open chain does not.
  IDispatch* square = newProfile(xy);
  // Each side ends where the next one begins, and the last returns to (0, 0). The initialisers run
  // in order, so the lines are also created in this order, which the saved file reflects.
  IDispatch* sides[] = {line(square, 0, 0, 2, 0), line(square, 2, 0, 2, 1), line(square, 2, 1, 0, 1),
                        line(square, 0, 1, 0, 0)};
  IDispatch* relations = object(call(square, nullptr, 17, DISPATCH_PROPERTYGET));
  // Ties keypoint 1, the end of one side, to keypoint 0, the start of the next. The remainder
  // brings side 3 round to side 0, which makes the ring complete.
  for (size_t k = 0; k < 4; ++k)
    EXPECT_EQ(
        call(relations, nullptr, 719, DISPATCH_METHOD,
             {_variant_t(sides[k]), _variant_t(1L), _variant_t(sides[(k + 1) % 4]), _variant_t(0L), minusOne})
            .status,
        S_OK)
        << k;
  EXPECT_EQ(call(relations, nullptr, 719, DISPATCH_METHOD,
                 {_variant_t(sides[0]), _variant_t(2L), _variant_t(sides[1]), _variant_t(0L)})
                .status,
            E_INVALIDARG)
      << "a line has no keypoint 2";
  IDispatch* circles = object(call(square, nullptr, 12, DISPATCH_PROPERTYGET));
  // A circle around (1, 0.5) with radius 0.25 lies inside the square. It is closed in itself, so
  // the profile still counts as closed.
  IDispatch* circle = object(
      call(circles, nullptr, 100, DISPATCH_METHOD, {_variant_t(1.0), _variant_t(0.5), _variant_t(0.25)}));
  EXPECT_EQ(call(relations, nullptr, 711, DISPATCH_METHOD, {_variant_t(circle), minusOne}).status, S_OK);
  EXPECT_EQ(call(square, nullptr, 100, DISPATCH_METHOD, {_variant_t(1L)}).result.lVal, 0) << "closed";
  IDispatch* open = newProfile(xy);
  (void)line(open, 0, 0, 2, 0);
  (void)line(open, 2, 0, 2, 1);
  // The two lines meet at (2, 0) but leave (0, 0) and (2, 1) as loose ends, so the answer is 1.
  EXPECT_EQ(call(open, nullptr, 100, DISPATCH_METHOD, {_variant_t(1L)}).result.lVal, 1) << "open";
  IDispatch* drilled = newProfile(xy);
  IDispatch* holes = object(call(drilled, nullptr, 9, DISPATCH_PROPERTYGET));
  ASSERT_NE(object(call(holes, nullptr, 100, DISPATCH_METHOD, {_variant_t(0.0), _variant_t(0.0)})), nullptr);
  EXPECT_EQ(call(drilled, nullptr, 100, DISPATCH_METHOD, {_variant_t(1L)}).result.lVal, 0) << "holes only";

  // The first side as the axis; patterns of the square.
  IDispatch* revolve = object(call(square, nullptr, 103, DISPATCH_METHOD, {_variant_t(sides[0])}));
  ASSERT_NE(revolve, nullptr);
  constexpr IID IID_ProfileAxis{0xC6B68A90, 0x62ED, 0x11CE, {0x95, 0x56, 0x08, 0x00, 0x36, 0x1F, 0xFA, 0x01}};
  void* held = nullptr;
  ASSERT_EQ(revolve->QueryInterface(IID_ProfileAxis, &held), S_OK);
  static_cast<IUnknown*>(held)->Release();
  IDispatch* grids = object(call(square, nullptr, 98, DISPATCH_PROPERTYGET));
  // The arguments 2 and 3 in the middle are the counts that come back as rows and columns, so this
  // grid has six occurrences.
  IDispatch* grid = object(call(
      grids, nullptr, 1, DISPATCH_METHOD,
      {_variant_t(0.0), _variant_t(0.0), _variant_t(6.0), _variant_t(3.0), _variant_t(0.0), _variant_t(2L),
       _variant_t(3L), _variant_t(2L), _variant_t(2.0), _variant_t(1.5), _variant_t(0L)}));
  ASSERT_NE(grid, nullptr);
  IDispatch* defining[4] = {};
  std::vector<_variant_t> places;
  // The variants point into the array itself, so the loop takes its elements by reference; with
  // copies the call would write into variables that are gone.
  for (IDispatch*& one : defining) {
    VARIANT place;
    VariantInit(&place);
    place.vt = VT_BYREF | VT_DISPATCH;
    place.byref = &one;
    places.emplace_back(place);
  }
  // Each of the four places receives an object with a reference of its own, which is why the loop
  // below releases them one by one.
  ASSERT_EQ(call(grid, nullptr, 16, DISPATCH_METHOD, places).status, S_OK);
  for (IDispatch* one : defining) {
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(call(relations, nullptr, 711, DISPATCH_METHOD, {_variant_t(one), minusOne}).status,
              E_INVALIDARG)
        << "a pattern's defining object is no element of the profile";
    one->Release();
  }
  EXPECT_EQ(call(grid, nullptr, 12, DISPATCH_PROPERTYGET).result.lVal, 2) << "rows";
  EXPECT_EQ(call(grid, nullptr, 13, DISPATCH_PROPERTYGET).result.lVal, 3) << "columns";
  // A put with an index: the occurrence comes first and the value last. call() reverses the
  // arguments, which puts the value where COM expects the one named DISPID_PROPERTYPUT.
  EXPECT_EQ(call(grid, nullptr, 15, DISPATCH_PROPERTYPUT, {_variant_t(4L), _variant_t(true)}).status, S_OK);
  // Two rows of three make six occurrences, so 7 is the first number out of range.
  EXPECT_EQ(call(grid, nullptr, 15, DISPATCH_PROPERTYPUT, {_variant_t(7L), _variant_t(true)}).status,
            E_INVALIDARG);
  IDispatch* rings = object(call(square, nullptr, 99, DISPATCH_PROPERTYGET));
  // The 4 among the arguments is the number of occurrences, read back through property 6;
  // occurrence 3 is then suppressed within that range.
  IDispatch* ring = object(call(rings, nullptr, 6, DISPATCH_METHOD,
                                {_variant_t(0.0), _variant_t(0.0), _variant_t(1.0), _variant_t(0.0),
                                 _variant_t(1L), _variant_t(1L), _variant_t(4L), _variant_t(6.25)}));
  ASSERT_NE(ring, nullptr);
  EXPECT_NE(object(call(ring, nullptr, 1, DISPATCH_METHOD)), nullptr);
  EXPECT_EQ(call(ring, nullptr, 6, DISPATCH_PROPERTYGET).result.lVal, 4);
  EXPECT_EQ(call(ring, nullptr, 9, DISPATCH_PROPERTYPUT, {_variant_t(3L), _variant_t(true)}).status, S_OK);
  // Called with 4 and not 1, on the square that now also carries the patterns; they must not make
  // it count as open.
  EXPECT_EQ(call(square, nullptr, 100, DISPATCH_METHOD, {_variant_t(4L)}).result.lVal, 0) << "finished";

  // One fixture covers the whole sketch, so profiles, relations, patterns and suppressed
  // occurrences all have to come through saving and opening.
  EXPECT_TRUE(savedAndReadBackAre(document, "sketched.par"));
}

TEST_F(solidEdgeTest, ClosingAProfileChecksItsChainsOfLinesAndArcs) {
  IDispatch* document = newPart();
  IDispatch* planes = object(call(document, nullptr, 24677, DISPATCH_PROPERTYGET));
  IDispatch* xy = object(call(planes, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)}));
  IDispatch* container = object(
      call(object(call(document, nullptr, 24676, DISPATCH_PROPERTYGET)), nullptr, 100, DISPATCH_METHOD));
  IDispatch* profiles = object(call(container, nullptr, 5, DISPATCH_PROPERTYGET));
  struct elementS {
    // The number is the property of the profile that answers the collection. All four collections
    // add an element through the same id, 100, so one loop can build each case.
    DISPID collection;  // 10 lines, 11 arcs, 12 circles, 9 holes
    std::vector<double> numbers;
  };
  struct caseS {
    const char* label;
    std::vector<elementS> elements;
    long closed;
  };
  // No relations are added here, so the ends are joined by their coordinates alone. A distance of
  // 1e-10 still counts as meeting and 1e-8 does not. Two there-and-back pairs of lines sharing the
  // origin count as open because more than two ends meet there. Circles and holes need no partner,
  // but an empty profile is open.
  for (const caseS& c : {
           caseS{"a line and an arc back", {{10, {0, 0, 2, 0}}, {11, {2, 0, 1, 1, 0, 0}}}, 0},
           caseS{
               "an arc and a line ending within 1e-9", {{11, {2, 0, 1, 1, 0, 0}}, {10, {0, 1e-10, 2, 0}}}, 0},
           caseS{"a gap of 1e-8", {{10, {0, 0, 2, 0}}, {11, {2, 0, 1, 1, 0, 1e-8}}}, 1},
           caseS{"three ends at one point",
                 {{10, {0, 0, 1, 0}}, {10, {1, 0, 0, 0}}, {10, {0, 0, 0, 1}}, {10, {0, 1, 0, 0}}},
                 1},
           caseS{"a circle alone", {{12, {0, 0, 1}}}, 0},
           caseS{"a hole alone", {{9, {0, 0}}}, 0},
           caseS{"nothing", {}, 1},
       }) {
    IDispatch* profile = object(call(profiles, nullptr, 102, DISPATCH_METHOD, {_variant_t(xy)}));
    for (const elementS& element : c.elements) {
      // Each double becomes a variant of its own, so the length of the list decides how many
      // arguments the add call gets: four for a line, six for an arc.
      std::vector<_variant_t> arguments(element.numbers.begin(), element.numbers.end());
      IDispatch* elements = object(call(profile, nullptr, element.collection, DISPATCH_PROPERTYGET));
      ASSERT_NE(object(call(elements, nullptr, 100, DISPATCH_METHOD, arguments)), nullptr) << c.label;
    }
    EXPECT_EQ(call(profile, nullptr, 100, DISPATCH_METHOD, {_variant_t(1L)}).result.lVal, c.closed)
        << c.label;
  }
}

// In the child: the control file makes an application run when the module is first reached and
// holds the start-up of the one the system creates until the control releases it.
TEST(solidEdgeChildStart, AControlFileStartsARunningApplicationAndHoldsTheStartUp) {
  // In an ordinary run of the test program the variable is missing and the test skips itself; the
  // parent test sets it.
  if (!std::getenv("QUIL_SOLIDEDGE_CONTROL")) GTEST_SKIP() << "runs in the child of solidEdgeControlFile";
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SolidEdge.Application", &clsid), S_OK);
  IUnknown* running = nullptr;
  // The control file is read when the module loads, and nothing has loaded it yet, so the
  // application it promises cannot be found.
  EXPECT_EQ(GetActiveObject(clsid, nullptr, &running), MK_E_UNAVAILABLE) << "the module is not loaded yet";
  std::atomic<bool> made{false};
  IUnknown* created = nullptr;
  // The creation both loads the module and then gets held, so it runs on a thread of its own while
  // this one watches.
  std::thread starter([&] {
    (void)CoInitialize(nullptr);
    if (SUCCEEDED(
            CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&created))))
      made = true;
    CoUninitialize();
  });
  // Polls for at most 500 * 10 ms, five seconds. Finding the application also shows that the
  // module is loaded, which seControl() below needs, since it looks the module up without loading
  // it.
  for (int wait = 0; wait < 500 && GetActiveObject(clsid, nullptr, &running) != S_OK; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(running, nullptr) << "the file's running application";
  EXPECT_TRUE(startUpWaits()) << "the system's start-up waits";
  EXPECT_FALSE(made) << "the system's start-up waits";
  seControl().holdStartup(0);
  // After the join the starter thread is done, so created, which is not atomic, can be read here.
  starter.join();
  ASSERT_TRUE(made);
  // The held creation has to yield a second application and not the one that the control file
  // started.
  EXPECT_NE(created, running) << "a start-up of its own";
  created->Release();
  running->Release();
}

// In the child: the first application reads the control file; the journal is written at exit.
TEST(solidEdgeChild, RunsAsTheControlFileSaysAndWritesItsJournal) {
  if (!std::getenv("QUIL_SOLIDEDGE_CONTROL")) GTEST_SKIP() << "runs in the child of solidEdgeControlFile";
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SolidEdge.Application", &clsid), S_OK);
  IDispatch* app = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&app)),
            S_OK);
  IDispatch* documents = object(call(app, nullptr, 21, DISPATCH_PROPERTYGET));
  IDispatch* document =
      object(call(documents, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
  // The control file's UNITS: a unit of each type from 1 to 6, the sixth of type 6.
  IDispatch* units = object(call(document, nullptr, 68, DISPATCH_PROPERTYGET));
  // The count of six comes from the control file, and the sixth unit answers type 6, so position
  // and type agree.
  EXPECT_EQ(call(units, u"Count", 0, DISPATCH_PROPERTYGET).result.lVal, 6);
  IDispatch* sixth = object(call(units, nullptr, 7, DISPATCH_METHOD, {_variant_t(6L)}));
  EXPECT_EQ(call(sixth, nullptr, 1, DISPATCH_PROPERTYGET).result.lVal, 6);
  // Saved beside the control file, named relative to it, so the journal reads the same anywhere.
  fs::current_path(fs::path(std::getenv("QUIL_SOLIDEDGE_CONTROL")).parent_path());
  const std::string saved = "a.par";
  // The first save is made to fail and the same call then works, so the failure comes from the
  // control file and not from the path.
  EXPECT_EQ(call(document, nullptr, 35, DISPATCH_METHOD, {_variant_t(saved.c_str())}).status,
            static_cast<HRESULT>(0x80004005u));
  EXPECT_EQ(call(document, nullptr, 35, DISPATCH_METHOD, {_variant_t(saved.c_str())}).status, S_OK);
  IDispatch* table = object(call(app, nullptr, 96, DISPATCH_METHOD));
  // With this control file Steel is refused and Brass accepted, whereas the fixture's tests accept
  // Steel without any setup.
  EXPECT_EQ(call(table, nullptr, 6, DISPATCH_METHOD, {_variant_t(document), _variant_t("Steel")}).status,
            E_INVALIDARG);
  EXPECT_EQ(call(table, nullptr, 6, DISPATCH_METHOD, {_variant_t(document), _variant_t("Brass")}).status,
            S_OK);

  // The file's motion: the first ground moves the assembly's first occurrence 7 up.
  struct exposedS : solidEdgeTest {
    using solidEdgeTest::placement;
  };
  // The identity frame at the origin, so a later difference in the matrix comes from the motion
  // alone.
  const std::vector<double> origin{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  IDispatch* assembly =
      object(call(documents, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.AssemblyDocument")}));
  SAFEARRAY* held = nullptr;
  // The occurrence refers to the part by the relative name it was saved under, so the save above
  // has to succeed first. The local struct opens up the fixture's protected placement function,
  // because this test does not use the fixture.
  IDispatch* occurrence =
      object(call(object(call(assembly, nullptr, 16390, DISPATCH_PROPERTYGET)), nullptr, 6, DISPATCH_METHOD,
                  {_variant_t(saved.c_str()), exposedS::placement(origin, true, &held)}));
  (void)SafeArrayDestroy(held);
  ASSERT_NE(occurrence, nullptr);
  EXPECT_NE(object(call(object(call(assembly, nullptr, 16386, DISPATCH_PROPERTYGET)), nullptr, 4,
                        DISPATCH_METHOD, {_variant_t(occurrence)})),
            nullptr);
  // Passes an empty array by reference. The member has to supply the sixteen numbers through that
  // reference, so afterwards held names the array to read and to destroy.
  EXPECT_EQ(call(occurrence, nullptr, 24, DISPATCH_METHOD, {exposedS::placement({}, true, &held)}).status,
            S_OK);
  std::vector<double> matrix(16);
  // Stops at the first element that cannot be read. The rest then stay 0, and the comparison below
  // fails instead of the test reading beyond the array.
  for (LONG k = 0; k < 16 && SafeArrayGetElement(held, &k, &matrix[static_cast<size_t>(k)]) == S_OK; ++k) {
  }
  (void)SafeArrayDestroy(held);
  // The last row is the origin, so the 7 in its third place is the move along Z; the axes are
  // unchanged.
  EXPECT_EQ(matrix, std::vector<double>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 7, 1}));
  app->Release();
}

TEST(solidEdgeControlFile, AControlFileStartsTheStandInInAProcessOfItsOwn) {
  const std::string control =
      std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidedge/tests/data/control/running.control";
  childRunS run;
  // The link names the program now running, so the child is this same test binary wherever it was
  // built.
  run.program = fs::read_symlink("/proc/self/exe").string();
  // The filter ends the suite name with a dot, so it picks this one suite and not solidEdgeChild.
  // Colours are off so that the text searched for below has no control codes in it.
  run.arguments = {"--gtest_filter=solidEdgeChildStart.*", "--gtest_color=no"};
  run.settings = {{"QUIL_SOLIDEDGE_CONTROL", control}};
  const childResultS child = runChildProcess(run);
  ASSERT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
  // A skipped test also ends with exit code 0, so the exit code alone would not show that the
  // child ran. A skip is not counted as passed, and this text would then be missing.
  EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
}

TEST(solidEdgeControlFile, AControlFileSetsUpTheStandInInAProcessOfItsOwn) {
  char pattern[] = "/tmp/quil-solidedge-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const std::string data = std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidedge/tests/data/control/";
  // The child works in the folder of its control file and writes its part and journal there, so it
  // gets a copy in a temporary folder and the source tree stays as it is.
  fs::copy_file(data + "solidedge.control", dir / "solidedge.control");
  childRunS run;
  run.program = fs::read_symlink("/proc/self/exe").string();
  run.arguments = {"--gtest_filter=solidEdgeChild.*", "--gtest_color=no"};
  run.settings = {{"QUIL_SOLIDEDGE_CONTROL", (dir / "solidedge.control").string()}};
  const childResultS child = runChildProcess(run);
  ASSERT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
  ASSERT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
  metaTreePtrT written = nullptr, expected = nullptr;
  // The journal is written when the child's module is unloaded, so it can be read only after the
  // child has ended.
  ASSERT_EQ(store().readFile((dir / "solidedge.journal").c_str(), &written), 0u) << "written at unload";
  ASSERT_EQ(store().readFile((data + "solidedge.journal").c_str(), &expected), 0u);
  int32_t equal = 0;
  // The status says whether the comparison ran, and equal carries its outcome, so both are
  // checked.
  EXPECT_EQ(store().compareTrees(written, expected, 0, &equal), 0u);
  EXPECT_TRUE(equal) << contentsOf(dir / "solidedge.journal");
  (void)store().releaseNode(written);
  (void)store().releaseNode(expected);
  fs::remove_all(dir);
}

TEST(solidEdgeRegistry, NoEntryOrAModuleThatDoesNotLoadAnswersTheWindowsStatus) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  struct caseS {
    const char* label;
    const char* registry;
    HRESULT progIdStatus;
    HRESULT createStatus;
  };
  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/registry-case.reg";
  // The first registry has no entry, so the name cannot be resolved and its creation status is not
  // used. The second leads from the name to a class id and on to a module path that does not
  // exist, so the name resolves and the creation fails.
  for (const caseS& c :
       {caseS{"no entry", "; nothing registered\n", CO_E_CLASSSTRING, S_OK},
        caseS{"a module that does not load",
              "[Software\\Classes\\SolidEdge.Application\\CLSID]\n"
              "@=\"{1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F0}\"\n"
              "[Software\\Classes\\CLSID\\{1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F0}\\InprocServer32]\n"
              "@=\"/nowhere/solidedge.so\"\n",
              S_OK, CO_E_DLLNOTFOUND}}) {
    // The same path is rewritten for each case and then set again for both roots, so neither root
    // can answer from the case before.
    std::ofstream(path, std::ios::trunc) << c.registry;
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, path);
    win32::setRegistryFile(HKEY_CURRENT_USER, path);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"SolidEdge.Application", &clsid), c.progIdStatus) << c.label;
    // Without a resolved class id there is nothing to create.
    if (c.progIdStatus == S_OK) {
      IUnknown* made = nullptr;
      EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&made)),
                c.createStatus)
          << c.label;
    }
  }
  // The registry files are settings of the process, so they are cleared here for the tests that
  // run after this one.
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
  win32::setRegistryFile(HKEY_CURRENT_USER, "");
  CoUninitialize();
}

TEST_F(solidEdgeTest, VariablesAnswerTheQueryOfEveryOneAndTheMembersTheCheckInReads) {
  IDispatch* document = newPart();
  IDispatch* variables = object(call(document, nullptr, 8193, DISPATCH_PROPERTYGET));
  ASSERT_NE(variables, nullptr);
  IDispatch* width =
      object(call(variables, nullptr, 22, DISPATCH_METHOD, {_variant_t("Width"), _variant_t("")}));
  // The second argument is the formula. Width was added with an empty one and gets a number below;
  // Height is defined through Width.
  IDispatch* height =
      object(call(variables, nullptr, 22, DISPATCH_METHOD, {_variant_t("Height"), _variant_t("Width*2")}));
  ASSERT_NE(height, nullptr);
  ASSERT_EQ(call(width, nullptr, 3, DISPATCH_PROPERTYPUT, {_variant_t(0.0125)}).status, S_OK);
  // The star matches both variables and lists them in the order they were added, not by name:
  // Height would come first in the alphabet.
  IDispatch* every = object(call(variables, nullptr, 27, DISPATCH_METHOD, {_variant_t("*")}));
  ASSERT_EQ(call(every, nullptr, 50, DISPATCH_PROPERTYGET).result.lVal, 2);
  EXPECT_EQ(object(call(every, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)})), width) << "in creation order";
  EXPECT_EQ(object(call(every, nullptr, 0, DISPATCH_METHOD, {_variant_t(2L)})), height);

  constexpr IID IID_Variable{0x7647EDC3, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};
  IUnknown* viewed = nullptr;
  // The check is on the interface id alone; the reference is released at once and the calls go on
  // through IDispatch.
  ASSERT_EQ(width->QueryInterface(IID_Variable, reinterpret_cast<void**>(&viewed)), S_OK);
  viewed->Release();
  struct memberS {
    const char* label;
    IDispatch* variable;
    DISPID id;
    VARTYPE type;
    const char* expected;  // as text
  };
  for (const memberS& m :
       {memberS{"name", width, 12, VT_BSTR, "Width"}, memberS{"value in metres", width, 3, VT_R8, "0.0125"},
        memberS{"a length", width, 2, VT_I4, "1"}, memberS{"no formula", width, 5, VT_BSTR, ""},
        memberS{"the formula", height, 5, VT_BSTR, "Width*2"},
        memberS{"the text", height, 16, VT_BSTR, ""}}) {
    // The type is compared on its own, since the conversion to text in the last check would make
    // the number 1 and the text "1" look the same.
    const outcomeS got = call(m.variable, nullptr, m.id, DISPATCH_PROPERTYGET);
    ASSERT_EQ(got.status, S_OK) << m.label;
    EXPECT_EQ(got.result.vt, m.type) << m.label;
    EXPECT_EQ(_bstr_t(got.result).toUtf8(), m.expected) << m.label;
  }
}

TEST_F(solidEdgeTest, SaveWritesTheDocumentsFileWhichReopensWithItsStatus) {
  IDispatch* document = newPart();
  ASSERT_NE(document, nullptr);
  const _variant_t readOnly = call(document, u"ReadOnly", 0, DISPATCH_PROPERTYGET).result;
  // The answer is a 16-bit integer and not a VT_BOOL. It is kept as it came and passed back to
  // SeekWriteAccess below, which has to accept that type.
  EXPECT_EQ(readOnly.vt, VT_I2);
  EXPECT_EQ(readOnly.iVal, 0);
  // A document that was never saved has no file to write to, so Save fails until SaveAs has given
  // it one.
  EXPECT_EQ(call(document, u"Save", 0, DISPATCH_METHOD).status, E_FAIL) << "no file yet";
  const std::string file = at("bracket.par");
  ASSERT_EQ(call(document, nullptr, 35, DISPATCH_METHOD, {_variant_t(file.c_str())}).status, S_OK);
  EXPECT_EQ(call(document, u"SeekWriteAccess", 0, DISPATCH_METHOD, {_variant_t(short{-1})}).status, S_OK);
  // Changed after SaveAs, so the 3 read from the reopened file can only have been written by Save.
  ASSERT_EQ(call(document, nullptr, 57, DISPATCH_PROPERTYPUT, {_variant_t(3L)}).status, S_OK);
  ASSERT_EQ(call(document, u"Save", 0, DISPATCH_METHOD).status, S_OK);
  EXPECT_EQ(call(document, u"SeekWriteAccess", 0, DISPATCH_METHOD, {readOnly}).status, S_OK);
  EXPECT_EQ(call(document, u"ActivateAll", 0, DISPATCH_METHOD).status, S_OK);
  ASSERT_EQ(call(document, nullptr, 6, DISPATCH_METHOD).status, S_OK);
  // The document was closed first, so the status is read from the file and not from an object
  // still open.
  IDispatch* reopened = object(call(documents_, nullptr, 6, DISPATCH_METHOD, {_variant_t(file.c_str())}));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(call(reopened, u"Status", 0, DISPATCH_PROPERTYGET).result.lVal, 3);
}

TEST_F(solidEdgeTest, DocumentsAreNoFamiliesTheirFamilyTablesHaveNoMembers) {
  IDispatch* part = newPart();
  IDispatch* assembly =
      object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.AssemblyDocument")}));
  ASSERT_NE(assembly, nullptr);
  // Checked for its type as well, because an empty result would also have 0 in boolVal.
  const _variant_t flag = call(assembly, nullptr, 24597, DISPATCH_PROPERTYGET).result;
  EXPECT_EQ(flag.vt, VT_BOOL);
  EXPECT_EQ(flag.boolVal, VARIANT_FALSE);
  struct caseS {
    const char* label;
    IDispatch* document;
    DISPID family, count, variableCount;
  };
  // The two kinds of family table answer the same questions under different ids: the count is 5
  // for a part and 3 for an assembly, the count of variables 13 and 12.
  for (const caseS& c : {caseS{"a part's part family", part, 24687, 5, 13},
                         caseS{"an assembly's family", assembly, 24596, 3, 12}}) {
    IDispatch* family = object(call(c.document, nullptr, c.family, DISPATCH_PROPERTYGET));
    ASSERT_NE(family, nullptr) << c.label;
    // Asked a second time, the document answers the same table and not a new one.
    EXPECT_EQ(object(call(c.document, nullptr, c.family, DISPATCH_PROPERTYGET)), family) << c.label;
    EXPECT_EQ(call(family, nullptr, c.count, DISPATCH_PROPERTYGET).result.lVal, 0) << c.label;
    EXPECT_EQ(call(family, nullptr, c.variableCount, DISPATCH_PROPERTYGET).result.lVal, 0) << c.label;
    // The table exists but is empty, so the first index is already out of range; callers have to
    // look at the count and not at whether there is a table.
    EXPECT_EQ(call(family, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)}).status, DISP_E_BADINDEX) << c.label;
  }
}

}  // namespace
