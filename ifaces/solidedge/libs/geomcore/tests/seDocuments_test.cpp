// The document helpers against the Solid Edge stand-in: finding and opening documents, documents
// loaded inside assemblies, the length unit, exports, the application setting guard and the
// custom properties, read back from saved documents, exported files and the call journal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seApplication.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocumentFormat.h"
#include "solidedge/seDocumentKinds.h"
#include "solidedge/seOpenDocuments.h"
#include "solidedge/sePropertyAttributes.h"
#include "solidedge/sePropertySets.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;

mzComStringC text(const std::string& value) { return mzComStringC(value.c_str()); }

class seDocumentsTest : public seStandinTest {
 protected:
  void SetUp() override {
    seStandinTest::SetUp();
    // The folder is named suite.test, for example "seDocumentsTest.OpenDocCondOpensWhatIsNotOpen",
    // so cases of derived fixtures with the same base never share files.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / "seDocuments" /
           (std::string(info->test_suite_name()) + "." + info->name());
    // Cleared at the start, since a file left by an earlier run could make an export or a search
    // look successful.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  // A new document of the kind saved under path (its folder made when missing).
  dispPtrT savedDocument(const char* kindText, const std::string& path) {
    // Callers pass paths such as "a/plate.par", whose folder SetUp does not make; an existing
    // folder is accepted as it is.
    fs::create_directories(fs::path(path).parent_path());
    dispPtrT made = addDocument(kindText);
    document::saveAs(made.get(), _bstr_t(path.c_str()));
    return made;
  }
  // Saves and closes a new document of the kind.
  void savedFile(const char* kindText, const std::string& path) {
    // Only the file remains, so a later search can find the document only by opening it or through
    // an assembly that loads it.
    document::close(savedDocument(kindText, path).get());
  }
  // Adds an occurrence of the file at the identity placement.
  static void addOccurrence(IDispatch* assembly, const std::string& file) {
    const dispPtrT occurrences = dispatchOf(callById(assembly, 16390, DISPATCH_PROPERTYGET));
    // The placement is a 4 by 4 matrix laid out as one vector of 16 doubles.
    SAFEARRAY* held = SafeArrayCreateVector(VT_R8, 0, 16);
    double* data = nullptr;
    // ASSERT leaves only this helper, not the calling test, which goes on without the occurrence.
    ASSERT_EQ(SafeArrayAccessData(held, reinterpret_cast<void**>(&data)), S_OK);
    // k % 5 == 0 holds for 0, 5, 10 and 15, the diagonal of the matrix, which gives the identity.
    for (int k = 0; k < 16; ++k) data[k] = k % 5 == 0 ? 1.0 : 0.0;
    (void)SafeArrayUnaccessData(held);
    VARIANT placement;
    VariantInit(&placement);
    // By reference: the variant holds the address of the local held, and copying or clearing it
    // neither copies nor frees the array. So held must live through the call and is destroyed by
    // hand afterwards.
    placement.vt = VT_BYREF | VT_ARRAY | VT_R8;
    placement.byref = &held;
    // EXPECT_NO_THROW catches a failing call, so the array below is destroyed in that case too.
    EXPECT_NO_THROW((void)callById(occurrences.get(), 6, DISPATCH_METHOD,
                                   {_variant_t(file.c_str()), _variant_t(placement)}))
        << file;
    (void)SafeArrayDestroy(held);
  }
  static dispPtrT propertySetsOf(IDispatch* document) {
    return dispatchOf(callById(document, 52, DISPATCH_PROPERTYGET));
  }
  // The document's property sets as its saved file holds them.
  metaObjectC savedPropertySets(IDispatch* document) {
    // The same file name serves every call, so the tree must be read right after saving, before
    // the next call overwrites it.
    const std::string path = at("saved.par");
    document::saveAs(document, _bstr_t(path.c_str()));
    const metaObjectC saved = readTree(path);
    // The node belongs to the tree held by the local saved, which ends with this function; the
    // copy can be handed out.
    return copyTree(childNamed(saved.getThis(), "PROPERTYSETS"));
  }

  fs::path dir_;
};

TEST_F(seDocumentsTest, GetDocumentByNameComparesBothTextsExactly) {
  // Has to come before the first document is made, as it tests the empty collection.
  EXPECT_FALSE(GetDocumentByName(app_.get(), text("Part1"))) << "no document open";
  const dispPtrT first = savedDocument("SolidEdge.PartDocument", at("a/plate.par"));
  const dispPtrT second = savedDocument("SolidEdge.AssemblyDocument", at("b/plate.par"));
  const dispPtrT draft = savedDocument("SolidEdge.DraftDocument", at("c/sheet.dft"));
  struct caseS {
    std::string name;
    // A plain pointer compared by identity; first and second keep the documents alive while the
    // table is used.
    IDispatch* answer;
  };
  // Two documents share the file name plate.par, so only the folder in the text tells them apart.
  // The path through a/.. leads to the first file but is another text, so it finds nothing.
  const caseS cases[] = {
      {"plate.par", nullptr},  // both texts are the full path
      {at("a/plate.par"), first.get()}, {at("b/plate.par"), second.get()},
      {"PLATE.PAR", nullptr},           {at("a/../a/plate.par"), nullptr},  // not normalised
      {"sheet.dft", nullptr},  // only part and assembly documents give texts
  };
  for (const caseS& c : cases)
    EXPECT_EQ(GetDocumentByName(app_.get(), text(c.name)).get(), c.answer) << c.name;
}

TEST_F(seDocumentsTest, DocIsLoadedFindsOpenAndAssemblyMembers) {
  // deep.par and near.par are closed again, so they can only be found as members of an assembly:
  // near.par directly in top.asm, deep.par through sub.asm.
  savedFile("SolidEdge.PartDocument", at("deep.par"));
  savedFile("SolidEdge.PartDocument", at("near.par"));
  {
    // The occurrence is added before saving, because top.asm later loads sub.asm from its file and
    // must find deep.par in it.
    const dispPtrT sub = addDocument("SolidEdge.AssemblyDocument");
    addOccurrence(sub.get(), at("deep.par"));
    document::saveAs(sub.get(), _bstr_t(at("sub.asm").c_str()));
    document::close(sub.get());
  }
  const dispPtrT open = savedDocument("SolidEdge.PartDocument", at("open.par"));
  const dispPtrT top = savedDocument("SolidEdge.AssemblyDocument", at("top.asm"));
  // top.asm was saved before these two were added, so the search has to read the occurrences of
  // the open document and not its file.
  addOccurrence(top.get(), at("near.par"));
  addOccurrence(top.get(), at("sub.asm"));
  struct caseS {
    std::string name;
    bool found;
  };
  // Names are compared as exact text: OPEN.PAR differs in case, and ./open.par names the same file
  // in other characters, so both are not found.
  const caseS cases[] = {
      {at("open.par"), true}, {at("OPEN.PAR"), false}, {at("top.asm"), true},      {at("near.par"), true},
      {at("sub.asm"), true},  {at("deep.par"), true},  {at("missing.par"), false}, {at("./open.par"), false},
  };
  for (const caseS& c : cases) {
    dispPtrT found;
    EXPECT_EQ(docIsLoaded(app_.get(), text(c.name), found), c.found) << c.name;
    // The out-parameter must agree with the answer: set when found, still empty when not.
    EXPECT_EQ(static_cast<bool>(found), c.found) << c.name;
    if (found) {
      EXPECT_EQ(document::fullName(found.get()), _bstr_t(c.name.c_str())) << c.name;
    }
  }
  dispPtrT found;
  ASSERT_TRUE(docIsLoaded(app_.get(), text(at("open.par")), found));
  EXPECT_EQ(found.get(), open.get()) << "the open document itself";
  // One level down the out-parameter is the occurrence's document.
  dispPtrT occurrence;
  // Index 1 is the occurrence added first, near.par. A result of 0 means that the call succeeded.
  ASSERT_EQ(dispatchCallC().callMethodGetDispatch(
                dispatchOf(callById(top.get(), 16390, DISPATCH_PROPERTYGET)).get(), _bstr_t(u"Item"), 1,
                occurrence),
            0);
  dispPtrT shown;
  // The document read here by hand is the one that docIsLoaded must hand out for near.par.
  ASSERT_EQ(dispatchCallC().getDispatchProperty(occurrence.get(), _bstr_t(u"OccurrenceDocument"), shown), 0);
  ASSERT_TRUE(docIsLoaded(app_.get(), text(at("near.par")), found));
  EXPECT_EQ(found.get(), shown.get());
  // Given the assembly itself, the search answers 1 or 0 for the documents below it. docIsLoaded
  // finds top.asm in the table above only because it also looks at the open documents themselves.
  EXPECT_EQ(findLoadedOccurrenceDocument(top.get(), text(at("deep.par")), found), 1);
  EXPECT_EQ(findLoadedOccurrenceDocument(top.get(), text(at("top.asm")), found), 0)
      << "the assembly is no occurrence of itself";
  // A failing call ends the search with what was found so far.
  seControl().addRule("Occurrences", "Count", 0, static_cast<int32_t>(E_FAIL));
  // A fresh pointer, since found still holds a document from the calls above and could not show
  // that nothing was written.
  dispPtrT none;
  EXPECT_EQ(findLoadedOccurrenceDocument(top.get(), text(at("near.par")), none), 0);
  EXPECT_FALSE(none);
  // The failing count is swallowed here too: the search answers false instead of throwing.
  EXPECT_FALSE(docIsLoaded(app_.get(), text(at("deep.par")), none));
}

TEST_F(seDocumentsTest, OpenDocCondOpensWhatIsNotOpen) {
  savedFile("SolidEdge.PartDocument", at("closed.par"));
  savedFile("SolidEdge.PartDocument", at("other.par"));
  const dispPtrT open = savedDocument("SolidEdge.PartDocument", at("open.par"));
  // closed.par exists on disk but is not open, so the helper has to open it; the full name shows
  // that it opened the right file.
  const dispPtrT opened = OpenDocCond(app_.get(), text(at("closed.par")), true);
  ASSERT_TRUE(opened);
  EXPECT_EQ(document::fullName(opened.get()), _bstr_t(at("closed.par").c_str()));
  // An open document is answered as the same object, not opened a second time.
  EXPECT_EQ(OpenDocCond(app_.get(), text(at("open.par")), false).get(), open.get());
  // The helper does not turn a failing open into an empty answer, so callers must be ready for
  // _com_error.
  EXPECT_THROW((void)OpenDocCond(app_.get(), text(at("missing.par")), true), _com_error)
      << "a failing open passes on";
  // Here the open call succeeds but hands back nothing. other.par has to be a file that is not
  // open yet, or the search would answer before "Open" is reached.
  seControl().addResultRule("Documents", "Open", 0, 0);
  EXPECT_FALSE(OpenDocCond(app_.get(), text(at("other.par")), true)) << "open answering nothing";
}

TEST_F(seDocumentsTest, FeatureLibraryAndAssemblyTypeNames) {
  struct caseS {
    int32_t kind;  // 0: the kind of the text
    const char* kindText;
    bool library;  // the value written before
    bool answer;
  };
  // The written flag alone does not decide: with true written, kind 8 answers true but kind 9, an
  // assembly and a draft answer false.
  const caseS cases[] = {
      {0, "SolidEdge.PartDocument", true, true},      {0, "SolidEdge.PartDocument", false, false},
      {8, "SolidEdge.PartDocument", true, true},      {9, "SolidEdge.PartDocument", true, false},
      {0, "SolidEdge.AssemblyDocument", true, false}, {0, "SolidEdge.DraftDocument", true, false},
  };
  for (const caseS& c : cases) {
    // Must come before addDocument, as it sets the kind of the document made next.
    seControl().setNextKind(c.kind);
    const dispPtrT made = addDocument(c.kindText);
    (void)callById(made.get(), 24691, DISPATCH_PROPERTYPUT, {vbool(c.library)});
    EXPECT_EQ(isFeatureLibrary(made), c.answer) << c.kind << " " << c.kindText;
  }
  // An empty pointer is a plain false, with no exception.
  EXPECT_FALSE(isFeatureLibrary(dispPtrT()));
  // Made before the rule is set, so that only the read inside isFeatureLibrary meets the failure.
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  seControl().addRule("PartDocument", "FeatureLibrary", 0, static_cast<int32_t>(E_FAIL));
  EXPECT_FALSE(isFeatureLibrary(part)) << "a failing read answers false";

  // The comparison is exact: other case, an empty text or a trailing blank is no match.
  for (const char* name : {"Assembly", "DMAssembly"}) EXPECT_TRUE(isAssemblyTypeName(text(name))) << name;
  for (const char* name : {"assembly", "Part", "", "Assembly ", "DMASSEMBLY"})
    EXPECT_FALSE(isAssemblyTypeName(text(name))) << name;
}

TEST_F(seDocumentsTest, TheGuardSwitchesSetting44OffForItsScope) {
  struct caseS {
    const char* name;
    bool before;
    int32_t failingCall;  // the call of Setting44 that fails after the guard's start, 0 none
    bool inside;
    bool after;
  };
  // A failing read or switch leaves the setting true inside and afterwards. A failing restore
  // leaves it as the guard switched it, so it ends false although it began true.
  const caseS cases[] = {
      {"restores true", true, 0, false, true},    {"restores false", false, 0, false, false},
      {"failing read", true, 1, true, true},      {"failing switch", true, 2, true, true},
      {"failing restore", true, 3, false, false},
  };
  for (const caseS& c : cases) {
    // Restarts the call count, so the put on the next line is call 1 of Setting44, and the guard's
    // read, switch and restore are calls 2, 3 and 4.
    seControl().reset();
    application::putSetting44(app_.get(), c.before ? VARIANT_TRUE : VARIANT_FALSE);
    // The added 1 skips the put above: failingCall 2, the switch, becomes call 3 of the member.
    if (c.failingCall)
      seControl().addRule("Application", "Setting44", c.failingCall + 1, static_cast<int32_t>(E_FAIL));
    try {
      // Only errorC is caught below, so a _com_error that the guard let out of its constructor
      // would fail the test.
      const seAppFlagGuardC guard(app_);
      // The restore is the fourth call; reading inside would take its place.
      if (c.failingCall != 3) {
        EXPECT_EQ(application::setting44(app_.get()) != VARIANT_FALSE, c.inside) << c.name;
      }
      // Leaving by exception shows that the setting is restored during unwinding and not just at a
      // normal end of scope.
      throw errorC(text("left"));
    } catch (const errorC&) {
    }
    // For "failing restore" this read is call 5, past the failing fourth, so it shows the true
    // state.
    EXPECT_EQ(application::setting44(app_.get()) != VARIANT_FALSE, c.after) << c.name;
  }
  // Without an application the guard must start and end without a failure.
  const seAppFlagGuardC none{dispPtrT()};
}

TEST_F(seDocumentsTest, SaveAsWantedFormatWritesBesideTheFile) {
  const dispPtrT part = savedDocument("SolidEdge.PartDocument", at("out/plate.par"));
  // "old" is no tree with a FORMAT, so the comparison below passes only if the export replaced the
  // file. The temporary stream closes at the end of the statement, before the export starts.
  std::ofstream(at("out/plate.x_t")) << "old";
  const metaFixtureC fixture(dataFolderInSource, "exports.psx");
  struct caseS {
    const char* key;
    const char* written;  // the file made, and the fixture case of its FORMAT
  };
  // The key chooses the extension that replaces .par, and its case does not matter: jt_ and JT_
  // both give plate.jt.
  const caseS cases[] = {
      {"PARASOLID_BIN_", "plate.x_b"},
      {"Parasolid_ascii_", "plate.x_t"},  // replaces the earlier file
      {"jt_", "plate.jt"},
      {"JT_", "plate.jt"},
  };
  for (const caseS& c : cases) {
    EXPECT_TRUE(saveAsWantedFormat(text(c.key), part.get(), mzComPathC(text(at("out/plate.par"))))) << c.key;
    const metaObjectC written = readTree(at(std::string("out/") + c.written));
    // Only the FORMAT part is compared; the fixture case bears the name of the written file.
    EXPECT_TRUE(sameTree(childNamed(written.getThis(), "FORMAT"), fixture.expected(c.written))) << c.key;
  }
}

// What stands in the folder: every entry's name and whether it is a folder.
std::set<std::string> entriesOf(const fs::path& folder) {
  // A set, because the order of a directory walk is not specified. A folder ends in a slash, so
  // plate.x_t/ as a folder differs from a file plate.x_t.
  std::set<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    out.insert(fs::relative(entry.path(), folder).string() + (entry.is_directory() ? "/" : ""));
  return out;
}

TEST_F(seDocumentsTest, SaveAsWantedFormatDeletesNothingButAFile) {
  const dispPtrT part = savedDocument("SolidEdge.PartDocument", at("out/plate.par"));
  // The folder takes the very name that the ASCII export would write, and the file inside it would
  // be lost if the helper removed whatever stands there.
  fs::create_directories(at("out/plate.x_t"));
  std::ofstream(at("out/plate.x_t/kept.txt")) << "kept";
  std::ofstream(at("out/plate.stp")) << "kept";
  // Taken after all entries are made; it holds names only, so it shows deleted or added entries
  // but not changed contents.
  const std::set<std::string> before = entriesOf(at("out"));
  struct caseS {
    const char* key;
    const char* file;
  };
  // "Parasolid_ascii" without its last underscore is no key, so it is refused like the empty one.
  const caseS cases[] = {
      {"step_", "out/plate.par"},  // no such format: the target would be the folder
      {"", "out/plate.par"},
      {"Parasolid_ascii", "out/plate.par"},
      {"Parasolid_ascii_", "out/plate.par"},  // a folder stands at the target
  };
  for (const caseS& c : cases) {
    EXPECT_FALSE(saveAsWantedFormat(text(c.key), part.get(), mzComPathC(text(at(c.file))))) << c.key;
    EXPECT_EQ(entriesOf(at("out")), before) << c.key << " " << c.file;
  }
}

// Each case's document: "Custom" holds Author "Ann" (a text), Flag true (a boolean) and Count 7
// (an integer).
class sePropertiesTest : public seDocumentsTest {
 protected:
  void SetUp() override {
    seDocumentsTest::SetUp();
    newDocument();
  }
  // Also called by the table cases, so that a row does not see what the row before it wrote.
  void newDocument() {
    document_ = addDocument("SolidEdge.PartDocument");
    sets_ = propertySetsOf(document_.get());
    const dispPtrT custom = propertySets::item(sets_.get(), _bstr_t(u"Custom"));
    propertySets::add(custom.get(), _variant_t(u"Author"), _variant_t(u"Ann"));
    propertySets::add(custom.get(), _variant_t(u"Flag"), vbool(true));
    propertySets::add(custom.get(), _variant_t(u"Count"), _variant_t(7L));
  }
  dispPtrT document_;
  dispPtrT sets_;
};

// SetPropAttr answers 0 when it wrote and 1 when it left the property sets alone, which covers an
// unknown set, an equal value and a failing call.
TEST_F(sePropertiesTest, SetPropAttrWritesOnlyWhatDiffers) {
  struct caseS {
    const char* name;  // the fixture case: the property sets afterwards
    const char* set;
    const char* key;
    const char* value;
    // With 1 a property of the same key gets the new value; with 0 another one is added even if
    // the value is equal, as in AUTHOR_TWICE.
    int overwrite;
    unsigned char answer;
    const char* failingClass = nullptr;  // a member that fails
    const char* failingMember = nullptr;
    int32_t failingCall = 0;  // at that call only (0: every call)
  };
  // Values are compared as text: true equals "1" and the integer 7 equals "7", so these rows write
  // nothing. Set names and keys count case: "custom" is not found, and "author" is written
  // although Author already holds "Ann".
  const caseS cases[] = {
      {"UNCHANGED", "Nowhere", "Author", "Bob", 1, 1},
      {"UNCHANGED", "custom", "Author", "Bob", 1, 1},
      {"UNCHANGED", "Custom", "Author", "Ann", 1, 1},
      {"AUTHOR_BOB", "Custom", "Author", "Bob", 1, 0},
      {"AUTHOR_TWICE", "Custom", "Author", "Ann", 0, 0},
      {"MATERIAL", "Custom", "Material", "Steel", 1, 0},
      {"LOWER_AUTHOR", "Custom", "author", "Ann", 2, 0},
      {"UNCHANGED", "Custom", "Flag", "1", 1, 1},
      {"FLAG_OFF", "Custom", "Flag", "0", 1, 0},
      {"UNCHANGED", "Custom", "Count", "7", 1, 1},
      {"COUNT_TEXT", "Custom", "Count", "8", 1, 0},
      {"UNCHANGED", "Custom", "Material", "Steel", 1, 1, "Properties", "Add"},
      {"UNCHANGED", "Custom", "Author", "Bob", 1, 1, "Property", "Value"},
      {"UNCHANGED", "Custom", "Author", "Bob", 1, 1, "PropertySets", "Count"},
      {"UNCHANGED", "Custom", "Author", "Bob", 1, 1, "PropertySets", "Item"},
      // A set that cannot be fetched is skipped.
      {"AUTHOR_BOB", "Custom", "Author", "Bob", 1, 0, "PropertySets", "Item", 1},
  };
  const metaFixtureC fixture(dataFolderInSource, "propertysets.psx");
  for (const caseS& c : cases) {
    newDocument();
    // Must follow newDocument, whose own "Item" and "Add" calls would otherwise count: in the last
    // row call 1 has to be the first fetch inside SetPropAttr.
    seControl().reset();
    if (c.failingClass)
      seControl().addRule(c.failingClass, c.failingMember, c.failingCall, static_cast<int32_t>(E_FAIL));
    const std::string label = std::string(c.name) + " " + c.set + " " + c.key + " " + c.value;
    EXPECT_EQ(SetPropAttr(sets_.get(), text(c.set), text(c.key), text(c.value), c.overwrite), c.answer)
        << label;
    // Ends the failing rule before the document is saved and read back, so that it acts on
    // SetPropAttr alone.
    seControl().reset();
    EXPECT_TRUE(sameTree(savedPropertySets(document_.get()).getThis(), fixture.expected(c.name))) << label;
  }
}

TEST_F(sePropertiesTest, GetPropAttrReadsTheLastPropertyOfTheKey) {
  // Overwrite 0 adds a second Author beside "Ann", so the table's "Bea" shows that the later one
  // is read.
  ASSERT_EQ(SetPropAttr(sets_.get(), text("Custom"), text("Author"), text("Bea"), 0), 0);
  struct caseS {
    const char* key;
    bool found;
    const char* value;
  };
  const caseS cases[] = {
      {"Author", true, "Bea"},   {"Flag", true, "1"},     {"Count", true, "7"},
      {"author", false, "kept"}, {"None", false, "kept"},
  };
  for (const caseS& c : cases) {
    // The preset text shows that a key that is not found leaves the caller's value untouched.
    mzComStringC value("kept");
    EXPECT_EQ(getPropAttr(sets_.get(), text("Custom"), text(c.key), value), c.found) << c.key;
    EXPECT_EQ(value, text(c.value)) << c.key;
  }
  mzComStringC value;
  // Unlike SetPropAttr, which answers 1 for an unknown set, reading from one throws.
  EXPECT_THROW((void)getPropAttr(sets_.get(), text("Nowhere"), text("Author"), value), _com_error)
      << "a set that is not there";
}

TEST_F(sePropertiesTest, TheAttributeMapIsWrittenWithOverwrite) {
  struct caseS {
    const char* name;  // the fixture case: IN the map, OUT the property sets afterwards
    unsigned char answer;
  };
  // The answers follow SetPropAttr: 1 when nothing had to be written, as with an empty map, and 0
  // once something was.
  const caseS cases[] = {{"MAP_EQUAL", 1}, {"MAP_WRITES", 0}, {"MAP_EMPTY", 1}};
  const metaFixtureC fixture(dataFolderInSource, "propertysets.psx");
  for (const caseS& c : cases) {
    newDocument();
    // Stays in scope while the view made from its node is used below.
    const metaObjectC map = fixture.input(c.name);
    EXPECT_EQ(writeAttrMapToPropertySets(mDocumentCreationOptionAttrMapC(map.getThis(), false), sets_.get()),
              c.answer)
        << c.name;
    EXPECT_TRUE(sameTree(savedPropertySets(document_.get()).getThis(), fixture.expected(c.name))) << c.name;
  }
  // A fresh document, so that the entries of MAP_WRITES still differ and the answer is 0 again.
  newDocument();
  const metaObjectC map = fixture.input("MAP_WRITES");
  EXPECT_EQ(applyAttrMapToPropertySets(mDocumentCreationOptionAttrMapC(map.getThis(), false), sets_.get()),
            0);
}

// The journal cases name the documents they make and give relative paths, which the stand-in
// keeps as given: each runs alone in a fresh process in a folder of its own.
class seDocumentsJournal : public seStandinTest {
 protected:
  void SetUp() override {
    // In a normal run the variable is not set and the case is skipped; seDocumentsJournalRun sets
    // it for its child.
    if (!std::getenv("QUIL_SEDOCUMENTS_FRESH")) GTEST_SKIP() << "runs in a child of seDocumentsJournalRun";
    const fs::path dir = fs::path(QUIL_TEST_BIN_DIR) / "seDocumentsJournal" /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir / "b");
    // The current folder belongs to the whole process, so changing it here would disturb other
    // cases if they ran in the same one.
    fs::current_path(dir);
    seStandinTest::SetUp();
  }
  void TearDown() override {
    // GoogleTest calls TearDown after a skip in SetUp too, and then the base was never set up.
    if (!IsSkipped()) seStandinTest::TearDown();
  }
};

TEST(seDocumentsJournalRun, EachJournalCasePassesInAFreshProcess) {
  // A new journal case must be named here as well, or it is only ever skipped.
  for (const char* name : {"FindingAndOpeningWalkTheDocuments", "TheLengthUnitIsWrittenWhenItDiffers"}) {
    childRunS run;
    // On Linux this link leads to the running program, so the child is the same test program.
    run.program = fs::read_symlink("/proc/self/exe").string();
    // The filter leaves one case. Colour is off because its codes would split the "[  PASSED  ] 1
    // test." text looked for below.
    run.arguments = {std::string("--gtest_filter=seDocumentsJournal.") + name, "--gtest_color=no"};
    run.settings = {{"QUIL_SEDOCUMENTS_FRESH", "1"}};
    const childResultS child = runChildProcess(run);
    EXPECT_TRUE(child.finished && child.exitCode == 0) << name << ": " << child.how() << "\n"
                                                       << child.out << child.err;
    // An exit code of 0 is not enough: a skipped case or a filter that matches nothing gives it
    // too, but without this line.
    EXPECT_NE(child.out.find("[  PASSED  ] 1 test."), std::string::npos) << name << "\n" << child.out;
  }
}

TEST_F(seDocumentsJournal, FindingAndOpeningWalkTheDocuments) {
  const dispPtrT closed = addDocument("SolidEdge.PartDocument");
  document::saveAs(closed.get(), _bstr_t(u"closed.par"));
  document::close(closed.get());
  const dispPtrT other = addDocument("SolidEdge.PartDocument");
  document::saveAs(other.get(), _bstr_t(u"other.par"));
  document::close(other.get());
  const dispPtrT first = addDocument("SolidEdge.PartDocument");
  document::saveAs(first.get(), _bstr_t(u"plate.par"));
  const dispPtrT second = addDocument("SolidEdge.PartDocument");
  document::saveAs(second.get(), _bstr_t(u"b/plate.par"));
  // Placed after the documents are made and saved, so that the journal covers just the searches
  // and openings below.
  seControl().reset();
  for (const auto& [className, member] : std::vector<std::pair<const char*, const char*>>{
           {"Documents", "Item"}, {"Documents", "Open"}, {"PartDocument", "Activate"}})
    seControl().addJournalFilter(className, member);
  EXPECT_EQ(GetDocumentByName(app_.get(), text("plate.par")).get(), first.get()) << "its full name";
  EXPECT_EQ(OpenDocCond(app_.get(), text("plate.par"), true).get(), first.get()) << "activated";
  EXPECT_EQ(OpenDocCond(app_.get(), text("b/plate.par"), false).get(), second.get()) << "not activated";
  EXPECT_TRUE(OpenDocCond(app_.get(), text("closed.par"), true)) << "opened, not activated";
  // other.par is still closed, so the call gets as far as "Open", which now answers nothing.
  seControl().addResultRule("Documents", "Open", 0, 0);
  EXPECT_FALSE(OpenDocCond(app_.get(), text("other.par"), true));
  EXPECT_TRUE(journalIs("finding.journal"));
}

// Of the factors 25.4, 25.4, 1, 1000 and 25.4 only the second equals the unit before it, so that
// call has nothing to write. The last one shows that the comparison is with the current unit, not
// with one used earlier.
TEST_F(seDocumentsJournal, TheLengthUnitIsWrittenWhenItDiffers) {
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  seControl().reset();
  seControl().addJournalFilter("UnitOfMeasure", "Value");
  // From the stand-in's 1: each factor in turn on the same document.
  for (double factor : {25.4, 25.4, 1.0, 1000.0, 25.4}) setDocumentLengthUnit(part.get(), factor);
  EXPECT_TRUE(journalIs("units.journal"));
}

}  // namespace
