// The Solid Edge stand-in's assemblies and drafts as the system's builders reach them: occurrences
// of saved parts and sub-assemblies, references lifted through the sub-assembly, relationships and
// the control's motion, and the elements of a draft sheet with their line styles. Saved documents
// are compared with their fixtures and read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "solidEdgeTest.h"

namespace {

using namespace setest;

// A frame tilted about X (cosine 0.6, sine 0.8) at (1, 2, 3).
const std::vector<double> tilted{1, 0, 0, 0, 0, 0.6, 0.8, 0, 0, -0.8, 0.6, 0, 1, 2, 3, 1};

// The identity placement moved to (x, y, z).
std::vector<double> movedTo(double x, double y, double z) {
  // The sixteen numbers are four groups of four: the X, Y and Z axes, each closed by 0, then the
  // origin closed by 1. movedTo(0, 0, 10) thus ends in 0, 0, 10, 1.
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

constexpr IID IID_Occurrence{0x600251C5, 0xE2F4, 0x11D2, {0xBE, 0xD3, 0x08, 0x00, 0x36, 0xB4, 0xD5, 0x02}};
constexpr IID IID_Occurrence10{0xFDC80AB5, 0x27B1, 0x4823, {0xBE, 0x2A, 0x15, 0x23, 0x66, 0x72, 0xC7, 0x48}};

// Assemblies of the saved parts flange.par (a connection point system flange_SYS first) and
// bolt.par in the test's folder, which is the control's root, so saved files name them relatively.
class solidEdgeAssemblyTest : public solidEdgeTest {
 protected:
  // The base's set-up comes first because at() and dir_ are used right after it. The fixture
  // frames.par is copied under the name flange.par, and that is the name the saved assemblies and
  // the expected file names carry.
  void SetUp() override {
    solidEdgeTest::SetUp();
    const std::string data = std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidedge/tests/data/";
    fs::copy_file(data + "frames.par", at("flange.par"));
    fs::copy_file(data + "bolt.par", at("bolt.par"));
    seControl().setRoot(dir_.c_str());
  }
  IDispatch* newAssembly() {
    // The document is chosen by its program name. A kind given to setNextKind has to be set before
    // this call to have an effect on the assembly made here.
    return object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.AssemblyDocument")}));
  }
  // Returns the whole outcome rather than the occurrence, so that a test can check the status of
  // an add that must fail; the others pass it through object().
  outcomeS addOccurrence(IDispatch* assembly, const std::string& file, const std::vector<double>& where) {
    IDispatch* occurrences = object(call(assembly, nullptr, 16390, DISPATCH_PROPERTYGET));
    SAFEARRAY* held = nullptr;
    // The array behind the placement argument comes back in held. It is destroyed after the call,
    // not before, because the argument still refers to it while the call runs.
    outcomeS out = call(occurrences, nullptr, 6, DISPATCH_METHOD,
                        {_variant_t(file.c_str()), placement(where, true, &held)});
    (void)SafeArrayDestroy(held);
    return out;
  }
  // Reads an item by dispatch id 0; k counts from 1.
  static IDispatch* item(IDispatch* collection, long k) {
    return object(call(collection, nullptr, 0, DISPATCH_METHOD, {_variant_t(k)}));
  }
  static long typeOf(IDispatch* target) { return call(target, u"Type", 0, DISPATCH_PROPERTYGET).result.lVal; }
  // The count is member 3 in most collections used here, but 2 in the reference planes, which is
  // why the id can be given.
  static long countOf(IDispatch* collection, DISPID id = 3) {
    return call(collection, nullptr, id, DISPATCH_PROPERTYGET).result.lVal;
  }
  // The sub-assembly: flange at the origin and bolt 10 above it, saved as sub.asm.
  IDispatch* subAssembly() {
    // The steps use EXPECT because the ASSERT macros return without a value and so do not compile
    // in a function that returns one. The document returned is the open one; an occurrence of
    // sub.asm shows another document, read from the file.
    IDispatch* sub = newAssembly();
    EXPECT_EQ(addOccurrence(sub, at("flange.par"), movedTo(0, 0, 0)).status, S_OK);
    EXPECT_EQ(addOccurrence(sub, at("bolt.par"), movedTo(0, 0, 10)).status, S_OK);
    EXPECT_EQ(call(sub, nullptr, 35, DISPATCH_METHOD, {_variant_t(at("sub.asm").c_str())}).status, S_OK);
    return sub;
  }
};

// Builds a part occurrence and a sub-assembly occurrence in one assembly, checks what both levels
// answer by name and by dispatch id, then writes placements and flags and compares the saved
// result. Later checks rely on the order of the two adds and on the items of sub.asm being flange
// first, bolt second.
TEST_F(solidEdgeAssemblyTest, OccurrencesOfSavedPartsAndASubAssemblyAnswerAtBothLevels) {
  IDispatch* sub = subAssembly();
  EXPECT_TRUE(fileIsFixture(at("sub.asm"), "sub.asm"));
  IDispatch* top = newAssembly();
  IDispatch* flange = object(addOccurrence(top, at("flange.par"), movedTo(5, 0, 0)));
  IDispatch* subOccurrence = object(addOccurrence(top, at("sub.asm"), movedTo(0, 5, 0)));
  ASSERT_NE(flange, nullptr);
  ASSERT_NE(subOccurrence, nullptr);
  IDispatch* occurrences = object(call(top, u"Occurrences", 0, DISPATCH_PROPERTYGET));
  // Compares pointers: the name and the id must give the same object, not two equal ones.
  EXPECT_EQ(occurrences, object(call(top, nullptr, 16390, DISPATCH_PROPERTYGET)));
  EXPECT_EQ(countOf(occurrences), 2);
  EXPECT_EQ(typeOf(occurrences), -825730197);
  EXPECT_EQ(object(call(occurrences, u"Parent", 0, DISPATCH_PROPERTYGET)), top);

  // The top level: a part and a sub-assembly occurrence, whose parent is the collection.
  struct levelS {
    IDispatch* occurrence;
    long type;
    bool subassembly;
    const char* file;
  };
  for (const levelS& c : {levelS{flange, -1879909117, false, "flange.par"},
                          levelS{subOccurrence, -1879909116, true, "sub.asm"}}) {
    EXPECT_EQ(typeOf(c.occurrence), c.type) << c.file;
    // Member 10 tells a sub-assembly occurrence from a part occurrence.
    EXPECT_EQ(call(c.occurrence, nullptr, 10, DISPATCH_PROPERTYGET).result.boolVal != VARIANT_FALSE,
              c.subassembly)
        << c.file;
    IDispatch* shown = object(call(c.occurrence, u"OccurrenceDocument", 0, DISPATCH_PROPERTYGET));
    ASSERT_NE(shown, nullptr) << c.file;
    // The shown document has type 3 for an assembly and 1 for a part.
    EXPECT_EQ(typeOf(shown), c.subassembly ? 3 : 1) << c.file;
    // Member 7 answers a part's document and 38 an assembly's. The one that does not fit the
    // occurrence must answer the null object, which the next check covers by swapping the two ids.
    EXPECT_EQ(object(call(c.occurrence, nullptr, c.subassembly ? 38 : 7, DISPATCH_PROPERTYGET)), shown)
        << c.file;
    EXPECT_EQ(object(call(c.occurrence, nullptr, c.subassembly ? 7 : 38, DISPATCH_PROPERTYGET)), nullptr)
        << c.file << ": the document of the other kind";
    EXPECT_EQ(_bstr_t(call(c.occurrence, u"OccurrenceFileName", 0, DISPATCH_PROPERTYGET).result).toUtf8(),
              at(c.file));
    EXPECT_EQ(object(call(c.occurrence, u"Parent", 0, DISPATCH_PROPERTYGET)), occurrences) << c.file;
    EXPECT_EQ(object(call(c.occurrence, nullptr, 2, DISPATCH_PROPERTYGET)), occurrences) << c.file;
    EXPECT_EQ(object(call(c.occurrence, u"Application", 0, DISPATCH_PROPERTYGET)), app_) << c.file;
  }
  // A part's occurrence still has the collection; it is empty rather than null.
  EXPECT_EQ(countOf(object(call(flange, u"SubOccurrences", 0, DISPATCH_PROPERTYGET))), 0);

  // Below: the sub-assembly's occurrences, each reached as a sub-occurrence, have the
  // sub-assembly occurrence as their parent; a file is read once and its document shared.
  IDispatch* subDocument = object(call(subOccurrence, nullptr, 38, DISPATCH_PROPERTYGET));
  EXPECT_NE(subDocument, sub) << "the saved file's document, not the open one";
  IDispatch* inner = object(call(subDocument, nullptr, 16390, DISPATCH_PROPERTYGET));
  IDispatch* subs = object(call(subOccurrence, u"SubOccurrences", 0, DISPATCH_PROPERTYGET));
  ASSERT_EQ(call(subs, u"Count", 0, DISPATCH_PROPERTYGET).result.lVal, 2);
  for (long k = 1; k <= 2; ++k) {
    IDispatch* entry = object(call(subs, u"Item", 0, DISPATCH_METHOD, {_variant_t(k)}));
    ASSERT_NE(entry, nullptr) << k;
    EXPECT_EQ(typeOf(entry), -1020639365) << k;
    IDispatch* occurrence = object(call(entry, u"ThisAsOccurrence", 0, DISPATCH_PROPERTYGET));
    // An entry is an object of its own with its own type. ThisAsOccurrence leads from it to the
    // very occurrence that the sub-assembly's document lists at the same index.
    EXPECT_EQ(occurrence, item(inner, k)) << k;
    EXPECT_EQ(object(call(occurrence, u"Parent", 0, DISPATCH_PROPERTYGET)), subOccurrence) << k;
    EXPECT_EQ(object(call(occurrence, nullptr, 2, DISPATCH_PROPERTYGET)), subOccurrence) << k;
  }
  // The collection holds two, so index 3 is the first one past its end.
  EXPECT_EQ(call(subs, u"Item", 0, DISPATCH_METHOD, {_variant_t(3L)}).status, DISP_E_BADINDEX);
  // flange.par is reached here once through sub.asm and once directly, and both ways must end at
  // one document.
  EXPECT_EQ(object(call(item(inner, 1), u"OccurrenceDocument", 0, DISPATCH_PROPERTYGET)),
            object(call(flange, u"OccurrenceDocument", 0, DISPATCH_PROPERTYGET)));

  // Placements: 24 answers what 23 wrote.
  EXPECT_EQ(filled(subOccurrence, 24, 16), movedTo(0, 5, 0));
  SAFEARRAY* held = nullptr;
  EXPECT_EQ(
      call(subOccurrence, nullptr, 23, DISPATCH_METHOD, {placement(tilted, true, &held), _variant_t(true)})
          .status,
      S_OK);
  (void)SafeArrayDestroy(held);
  EXPECT_EQ(filled(subOccurrence, 24, 16), tilted) << "the placement written";
  // Three numbers do not make a placement of sixteen, so the call is refused. The variable held is
  // free for a new array, as the one before was destroyed above.
  EXPECT_EQ(call(subOccurrence, nullptr, 23, DISPATCH_METHOD, {placement({1, 2, 3}, true, &held)}).status,
            E_INVALIDARG);
  (void)SafeArrayDestroy(held);

  // What the builder sets: the bill of materials, 54, the adjustable flags, the operations and
  // the hidden planes.
  EXPECT_EQ(call(flange, nullptr, 29, DISPATCH_PROPERTYPUT, {_variant_t(false)}).status, S_OK);
  EXPECT_EQ(call(subOccurrence, nullptr, 54, DISPATCH_PROPERTYPUT, {_variant_t(false)}).status, S_OK);
  EXPECT_EQ(call(flange, u"MakeAdjustablePart", 0, DISPATCH_METHOD).status, S_OK);
  EXPECT_EQ(call(subOccurrence, u"MakeAdjustablePart", 0, DISPATCH_METHOD).status, E_INVALIDARG) << "no part";
  // The value is passed as a 16-bit -1, the number behind VARIANT_TRUE, and not as a boolean; the
  // property must accept that form too.
  EXPECT_EQ(call(subOccurrence, u"Adjustable", 0, DISPATCH_PROPERTYPUT, {_variant_t(short{-1})}).status,
            S_OK);
  for (const DISPID operation : {24613, 24614, 1})
    EXPECT_EQ(call(top, nullptr, operation, DISPATCH_METHOD).status, S_OK) << operation;
  IDispatch* planes = object(call(top, nullptr, 24578, DISPATCH_PROPERTYGET));
  // This collection counts by member 2, so the id is passed. The three planes are then hidden one
  // by one through 8.
  ASSERT_EQ(countOf(planes, 2), 3);
  for (long k = 1; k <= 3; ++k)
    EXPECT_EQ(call(item(planes, k), nullptr, 8, DISPATCH_PROPERTYPUT, {_variant_t(false)}).status, S_OK) << k;
  // Nothing above writes to this collection, so the false read here is what the document's own
  // planes start with.
  EXPECT_EQ(
      call(item(object(call(top, nullptr, 24677, DISPATCH_PROPERTYGET)), 1), nullptr, 9, DISPATCH_PROPERTYGET)
          .result.boolVal,
      VARIANT_FALSE)
      << "the document's own planes";
  // The save comes after the writes above, so a changed placement or flag in this test can call
  // for a changed fixture top.asm as well.
  EXPECT_TRUE(savedAndReadBackAre(top, "top.asm"));
}

// Kinds 3 and 6 answer one interface id and kind 10 the other. Each case also asks for the id that
// must be refused, so an occurrence answering both would fail.
TEST_F(solidEdgeAssemblyTest, AnOccurrenceOfAnAssemblyOfKind10HasItsOwnInterface) {
  struct caseS {
    long kind;
    const IID& answered;
    const IID& refused;
  };
  for (const caseS& c :
       {caseS{3, IID_Occurrence, IID_Occurrence10}, caseS{6, IID_Occurrence, IID_Occurrence10},
        caseS{10, IID_Occurrence10, IID_Occurrence}}) {
    // The kind applies to the assembly made next, so it is set anew before each one.
    seControl().setNextKind(c.kind);
    IDispatch* assembly = newAssembly();
    IDispatch* occurrence = object(addOccurrence(assembly, at("bolt.par"), movedTo(0, 0, 0)));
    ASSERT_NE(occurrence, nullptr) << c.kind;
    void* held = nullptr;
    EXPECT_EQ(occurrence->QueryInterface(c.answered, &held), S_OK) << c.kind;
    // A QueryInterface that succeeds adds a reference, which is given back here.
    if (held) static_cast<IUnknown*>(held)->Release();
    EXPECT_EQ(occurrence->QueryInterface(c.refused, &held), E_NOINTERFACE) << c.kind;
  }
}

// Tries four files that cannot be a member, each for a different reason, then three saved
// assemblies that cannot be opened. The status must be E_FAIL, and standard error must name the
// file as well as the reason.
TEST_F(solidEdgeAssemblyTest, AMemberFileThatIsNoSavedPartOrAssemblyFailsWithItsName) {
  // The draft is saved so that there is a well-formed document of the wrong kind: sheet.dft can be
  // read but is neither a part nor an assembly.
  IDispatch* draft =
      object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.DraftDocument")}));
  ASSERT_EQ(call(draft, nullptr, 35, DISPATCH_METHOD, {_variant_t(at("sheet.dft").c_str())}).status, S_OK);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is used. It breaks off inside STATUS, on its first line, which is the line the message
  // must give.
  std::ofstream(at("broken.par")) << "SEDOCUMENT( TYPE(1) STATUS(";
  // Opening a pipe to read normally waits for a writer, and none comes here. The add must answer
  // with a failure instead of hanging the test.
  ASSERT_EQ(mkfifo(at("pipe.par").c_str(), 0600), 0);
  IDispatch* assembly = newAssembly();
  struct caseS {
    const char* file;
    const char* message;  // a part of the message on standard error
  };
  for (const caseS& c :
       {caseS{"nowhere.par", "cannot be opened"}, caseS{"sheet.dft", "no saved part or assembly"},
        caseS{"pipe.par", "cannot be read"}, caseS{"broken.par", "line 1"}}) {
    ::testing::internal::CaptureStderr();
    const outcomeS added = addOccurrence(assembly, at(c.file), movedTo(0, 0, 0));
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(added.status, E_FAIL) << c.file;
    EXPECT_NE(message.find(at(c.file)), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  // An add that failed must leave nothing behind in the collection.
  EXPECT_EQ(countOf(object(call(assembly, nullptr, 16390, DISPATCH_PROPERTYGET))), 0);

  // A saved assembly whose links do not hold does not open.
  const std::string data = std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidedge/tests/data/";
  // These files come with the test data. lost.asm must name the member file it misses; the other
  // two must name the record and the field that do not hold.
  for (const caseS& c : {caseS{"lost.asm", "gone.par"}, caseS{"unlinked.asm", "REFERENCE 1: OBJECT"},
                         caseS{"unrelated.asm", "RELATIONSHIP 1: KIND"}}) {
    fs::copy_file(data + c.file, at(c.file));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(call(documents_, nullptr, 6, DISPATCH_METHOD, {_variant_t(at(c.file).c_str())}).status, E_FAIL)
        << c.file;
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(at(c.file)), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// The third argument of a case, all, decides the reach: false changes the one occurrence, true
// also those that show the same document as it does.
TEST_F(solidEdgeAssemblyTest, ReplaceShowsAnotherFileInOneOrInEveryOccurrenceOfTheSameDocument) {
  (void)subAssembly();
  IDispatch* assembly = newAssembly();
  std::vector<IDispatch*> occurrences;
  for (const char* file : {"flange.par", "flange.par", "bolt.par"})
    occurrences.push_back(object(addOccurrence(assembly, at(file), movedTo(0, 0, 0))));
  // Reads the file names again on each call, reduced to the last part of the path, so a case can
  // compare all three occurrences at once.
  const auto shown = [&] {
    std::vector<std::string> files;
    for (IDispatch* occurrence : occurrences)
      files.push_back(
          fs::path(_bstr_t(call(occurrence, u"OccurrenceFileName", 0, DISPATCH_PROPERTYGET).result).toUtf8())
              .filename()
              .string());
    return files;
  };
  struct caseS {
    size_t occurrence;
    const char* file;
    bool all;
    HRESULT status;
    std::vector<std::string> after;
  };
  // The cases build on each other, so their order matters. From flange, flange, bolt the first
  // changes occurrence 0 alone. The second starts at 2 with all set and so changes both bolts, 0
  // and 2. The third fails and must leave the three as they were. The last puts sub.asm in the
  // middle.
  for (const caseS& c : {caseS{0, "bolt.par", false, S_OK, {"bolt.par", "flange.par", "bolt.par"}},
                         caseS{2, "flange.par", true, S_OK, {"flange.par", "flange.par", "flange.par"}},
                         caseS{1, "nowhere.par", true, E_FAIL, {"flange.par", "flange.par", "flange.par"}},
                         caseS{1, "sub.asm", false, S_OK, {"flange.par", "sub.asm", "flange.par"}}}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(call(occurrences[c.occurrence], u"Replace", 0, DISPATCH_METHOD,
                   {_variant_t(at(c.file).c_str()), _variant_t(c.all)})
                  .status,
              c.status)
        << c.file;
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown(), c.after) << c.file;
  }
  // The pointer is the one taken before the replacements: the occurrence stays the same object
  // while its type follows the file it shows.
  EXPECT_EQ(typeOf(occurrences[1]), -1879909116) << "now a sub-assembly occurrence";
  EXPECT_EQ(countOf(object(call(occurrences[1], u"SubOccurrences", 0, DISPATCH_PROPERTYGET))), 2);
}

// Follows references from a part's elements up through the sub-assembly, relates them in the top
// assembly with a scripted motion, saves, deletes, and reads the file back in a fresh application.
// The save comes before the deletions, so the file keeps all four relationships.
TEST_F(solidEdgeAssemblyTest, ReferencesThroughTheSubAssemblyAndRelationshipsBetweenThem) {
  (void)subAssembly();
  IDispatch* top = newAssembly();
  IDispatch* flange = object(addOccurrence(top, at("flange.par"), movedTo(5, 0, 0)));
  IDispatch* subOccurrence = object(addOccurrence(top, at("sub.asm"), movedTo(0, 5, 0)));
  ASSERT_NE(subOccurrence, nullptr);
  IDispatch* subDocument = object(call(subOccurrence, nullptr, 38, DISPATCH_PROPERTYGET));
  IDispatch* innerFlange = item(object(call(subDocument, nullptr, 16390, DISPATCH_PROPERTYGET)), 1);
  IDispatch* part = object(call(innerFlange, nullptr, 7, DISPATCH_PROPERTYGET));
  // Because both flange occurrences show one document, the planes and the axis taken from it below
  // can serve the direct references and the lifted ones alike.
  ASSERT_EQ(part, object(call(flange, nullptr, 7, DISPATCH_PROPERTYGET))) << "one document of flange.par";
  IDispatch* system = item(object(call(part, nullptr, 24688, DISPATCH_PROPERTYGET)), 1);
  // Member 18 of the connection point system picks a plane by number, 4 for XY and 6 for ZX;
  // member 6 picks an axis.
  IDispatch* planeXY = object(call(system, nullptr, 18, DISPATCH_METHOD, {_variant_t(4L)}));
  IDispatch* planeZX = object(call(system, nullptr, 18, DISPATCH_METHOD, {_variant_t(6L)}));
  IDispatch* axis = object(call(system, nullptr, 6, DISPATCH_METHOD, {_variant_t(3L)}));
  ASSERT_NE(axis, nullptr);

  // References of the flange in the top assembly, and ones lifted from the sub-assembly: a
  // reference to a reference keeps the chain down to the element itself.
  const auto reference = [&](IDispatch* document, IDispatch* occurrence, IDispatch* element, bool byName) {
    return object(
        byName ? call(document, u"CreateReference", 0, DISPATCH_METHOD,
                      {_variant_t(occurrence), _variant_t(element)})
               : call(document, nullptr, 38, DISPATCH_METHOD, {_variant_t(occurrence), _variant_t(element)}));
  };
  // Takes two steps: the element is referred to within the sub-assembly through innerFlange, and
  // that reference within the top assembly through subOccurrence. Going back by Object must
  // therefore pass below before it reaches the element.
  const auto lifted = [&](IDispatch* element) {
    IDispatch* below = reference(subDocument, innerFlange, element, true);
    IDispatch* above = reference(top, subOccurrence, below, true);
    EXPECT_EQ(typeOf(above), -768828720);
    EXPECT_EQ(object(call(above, u"Object", 0, DISPATCH_PROPERTYGET)), below);
    EXPECT_EQ(object(call(below, u"Object", 0, DISPATCH_PROPERTYGET)), element) << "the element itself";
    return above;
  };
  IDispatch* ownXY = reference(top, flange, planeXY, false);
  IDispatch* ownZX = reference(top, flange, planeZX, false);
  IDispatch* ownAxis = reference(top, flange, axis, false);
  IDispatch* liftedXY = lifted(planeXY);
  IDispatch* liftedZX = lifted(planeZX);
  IDispatch* liftedAxis = lifted(axis);
  ASSERT_NE(ownAxis, nullptr);
  EXPECT_EQ(object(call(ownXY, u"Object", 0, DISPATCH_PROPERTYGET)), planeXY);
  // The first argument must be an occurrence; a plane in its place is refused.
  EXPECT_EQ(call(top, nullptr, 38, DISPATCH_METHOD, {_variant_t(planeXY), _variant_t(planeXY)}).status,
            E_INVALIDARG)
      << "no occurrence";

  // Relationships with their booleans and numbers; the second occurrence moves after the first
  // angular relationship, as the control scripts it.
  const std::vector<double> moved = movedTo(0, 5, 1);
  // The motion is scripted before any relationship exists, so that it is waiting when the first
  // angular one is added. A kind the control does not take, such as "sliding", answers 1 instead
  // of 0.
  ASSERT_EQ(seControl().addMotion("angular", 1, 2, moved.data()), 0);
  EXPECT_EQ(seControl().addMotion("sliding", 1, 2, moved.data()), 1);
  IDispatch* relationships = object(call(top, nullptr, 16386, DISPATCH_PROPERTYGET));
  SAFEARRAY* first = nullptr;
  SAFEARRAY* second = nullptr;
  // The two arrays hold one point for each reference. They are destroyed once the call is over.
  const outcomeS planar = call(relationships, nullptr, 5, DISPATCH_METHOD,
                               {_variant_t(ownXY), _variant_t(liftedXY), _variant_t(true),
                                placement({0, 0, 10}, true, &first), placement({0, 0, 0}, true, &second)});
  (void)SafeArrayDestroy(first);
  (void)SafeArrayDestroy(second);
  ASSERT_NE(object(planar), nullptr);
  // Member 13 holds the offset. The planar relationship takes it, and the axial one below must
  // refuse it.
  EXPECT_EQ(call(object(planar), nullptr, 13, DISPATCH_PROPERTYPUT, {_variant_t(0.25)}).status, S_OK);
  IDispatch* axial = object(call(relationships, nullptr, 6, DISPATCH_METHOD,
                                 {_variant_t(ownAxis), _variant_t(liftedAxis), _variant_t(true)}));
  ASSERT_NE(axial, nullptr);
  EXPECT_EQ(call(axial, nullptr, 12, DISPATCH_PROPERTYPUT, {_variant_t(false)}).status, S_OK);
  EXPECT_EQ(call(axial, nullptr, 13, DISPATCH_PROPERTYPUT, {_variant_t(1.0)}).status, E_INVALIDARG)
      << "an offset of a planar relationship only";
  EXPECT_EQ(filled(subOccurrence, 24, 16), movedTo(0, 5, 0)) << "static until the angular relationship";
  // Takes the two plane references, two booleans, the two axis references and then the angle, 0.5,
  // which 14 reads back below. Adding it sets off the scripted motion: the sub-assembly goes from
  // (0, 5, 0) to (0, 5, 1) and the flange stays.
  IDispatch* angular = object(call(
      relationships, nullptr, 8, DISPATCH_METHOD,
      {_variant_t(ownZX), _variant_t(liftedZX), _variant_t(false), _variant_t(false), _variant_t(ownAxis),
       _variant_t(liftedAxis), _variant_t(0.5), _variant_t(true), _variant_t(true), _variant_t(true)}));
  ASSERT_NE(angular, nullptr);
  EXPECT_EQ(filled(subOccurrence, 24, 16), moved) << "the scripted motion";
  EXPECT_EQ(filled(flange, 24, 16), movedTo(5, 0, 0));
  EXPECT_DOUBLE_EQ(call(angular, nullptr, 14, DISPATCH_PROPERTYGET).result.dblVal, 0.5);
  EXPECT_EQ(call(angular, nullptr, 14, DISPATCH_PROPERTYPUT, {_variant_t(-0.5)}).status, S_OK);
  // The ground takes an occurrence itself and not a reference, which is why ownXY is refused
  // further down.
  EXPECT_NE(object(call(relationships, nullptr, 4, DISPATCH_METHOD, {_variant_t(flange)})), nullptr);
  EXPECT_EQ(call(relationships, nullptr, 6, DISPATCH_METHOD,
                 {_variant_t(axis), _variant_t(liftedAxis), _variant_t(true)})
                .status,
            E_INVALIDARG)
      << "an element that is no reference of the assembly";
  EXPECT_EQ(call(relationships, nullptr, 4, DISPATCH_METHOD, {_variant_t(ownXY)}).status, E_INVALIDARG)
      << "a ground of no occurrence";
  EXPECT_TRUE(savedAndReadBackAre(top, "related.asm"));

  // Each occurrence's relationships: those that name it; deleting them empties 17.
  struct caseS {
    IDispatch* occurrence;
    long before;
    const char16_t* byName;  // null: by 3
  };
  // The sub-assembly is named by the planar, axial and angular relationships, the flange by these
  // and the ground. Emptying the sub-assembly's three first leaves the flange just its ground,
  // hence 1; the other order would change both counts.
  for (const caseS& c : {caseS{subOccurrence, 3, u"Delete"}, caseS{flange, 1, nullptr}}) {
    IDispatch* own = object(call(c.occurrence, nullptr, 17, DISPATCH_PROPERTYGET));
    ASSERT_EQ(countOf(own), c.before);
    // Goes from the last to the first, because a deletion shortens the collection and would shift
    // the items still to come.
    for (long k = c.before; k >= 1; --k)
      EXPECT_EQ(call(item(own, k), c.byName, 3, DISPATCH_METHOD).status, S_OK) << k;
    EXPECT_EQ(countOf(own), 0);
  }

  // Another application reads the file and its members afresh: the references into the
  // sub-assembly, which its own file lacks, are made anew there.
  seControl().setRunning(0);
  // The application is stopped and started again, so the test gets its documents from the new one
  // and no longer uses documents_.
  seControl().setRunning(1);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SolidEdge.Application", &clsid), S_OK);
  IUnknown* running = nullptr;
  // The reference obtained here is the test's to give back, which the Release at the end does.
  ASSERT_EQ(GetActiveObject(clsid, nullptr, &running), S_OK);
  IDispatch* documents = object(call(static_cast<IDispatch*>(running), nullptr, 21, DISPATCH_PROPERTYGET));
  IDispatch* reopened =
      object(call(documents, nullptr, 6, DISPATCH_METHOD, {_variant_t(at("related.asm").c_str())}));
  ASSERT_NE(reopened, nullptr);
  // Saves under another name and compares with the fixture of the first save: reading and writing
  // must lose nothing, references into the sub-assembly included.
  EXPECT_EQ(call(reopened, nullptr, 35, DISPATCH_METHOD, {_variant_t(at("fresh.asm").c_str())}).status, S_OK);
  EXPECT_TRUE(fileIsFixture(at("fresh.asm"), "related.asm"));
  // The relationships read with the file are the occurrences' own again (the flange's four, the
  // sub-assembly's three), and a deleted one leaves both.
  IDispatch* placed = object(call(reopened, nullptr, 16390, DISPATCH_PROPERTYGET));
  // Fetches the occurrence and its relationships anew on each call, so the counts after the
  // deletion are not taken from an older object.
  const auto relationshipsOf = [&](long k) {
    return object(call(item(placed, k), nullptr, 17, DISPATCH_PROPERTYGET));
  };
  EXPECT_EQ(countOf(relationshipsOf(1)), 4);
  EXPECT_EQ(countOf(relationshipsOf(2)), 3);
  // The relationship deleted through the sub-assembly also names the flange, so the counts go from
  // 4 to 3 and from 3 to 2.
  EXPECT_EQ(call(item(relationshipsOf(2), 1), nullptr, 3, DISPATCH_METHOD).status, S_OK);
  EXPECT_EQ(countOf(relationshipsOf(1)), 3);
  EXPECT_EQ(countOf(relationshipsOf(2)), 2);
  running->Release();
}

// Draws five kinds of elements, each once on the sheet and once in a group, and checks that the
// line style can be set, that an unknown one is refused, and that the saved draft keeps them.
TEST_F(solidEdgeTest, DraftElementsOnTheSheetAndInAGroupKeepTheirLineStyles) {
  IDispatch* plain =
      object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.DraftDocument")}));
  IDispatch* draft = object(
      call(documents_, u"Add", 0, DISPATCH_METHOD,
           {_variant_t("SolidEdge.DraftDocument"), _variant_t(templateFile("iso draft.dft").c_str())}));
  ASSERT_NE(draft, nullptr);
  // The draft made without a template must have the same sheet size as the one made from it: 0.42
  // by 0.297, an A3 sheet in metres.
  for (IDispatch* document : {plain, draft}) {
    IDispatch* setup = object(call(object(call(document, nullptr, 4198, DISPATCH_PROPERTYGET)), nullptr, 123,
                                   DISPATCH_PROPERTYGET));
    EXPECT_DOUBLE_EQ(call(setup, nullptr, 11, DISPATCH_PROPERTYGET).result.dblVal, 0.42);
    EXPECT_DOUBLE_EQ(call(setup, nullptr, 13, DISPATCH_PROPERTYGET).result.dblVal, 0.297);
  }
  IDispatch* sheet = object(call(draft, nullptr, 4198, DISPATCH_PROPERTYGET));
  // The group is made from the sheet's own collection, so the elements put into it belong to the
  // same sheet.
  IDispatch* group = object(call(object(call(sheet, nullptr, 2049, DISPATCH_PROPERTYGET)), nullptr, 100,
                                 DISPATCH_METHOD, {_variant_t("flange")}));
  ASSERT_NE(group, nullptr);
  // The same kind of element has one collection id on the sheet and another in a group, so a case
  // carries both.
  struct caseS {
    DISPID onSheet, inGroup;
    std::vector<_variant_t> arguments;
    const char* style;  // null: none is written
  };
  const double pi = 3.14159265358979323846;
  // The arguments go to the collection's add method as they stand. The form of the number matters:
  // 0.0 makes a double and 1L an integer, as the two longer cases need.
  for (const caseS& c : {
           caseS{4097, 8203, {0.0, 0.0, 0.1, 0.0}, "Thin"},
           caseS{4098, 8204, {0.05, 0.05, 0.01}, "Normal"},
           caseS{4099, 8205, {0.1, 0.0, 0.0, 0.1, -0.1, 0.0}, "Hidden"},
           caseS{4100, 8206, {0.1, 0.1, 0.02, 0.0, 0.5, 1L}, "Thin"},
           caseS{4106, 8209, {0.1, 0.1, 0.0, 0.02, 1.0, 1L, pi / 2, pi}, nullptr},
       }) {
    for (const auto& [holder, id] : {std::pair{sheet, c.onSheet}, std::pair{group, c.inGroup}}) {
      IDispatch* elements = object(call(holder, nullptr, id, DISPATCH_PROPERTYGET));
      IDispatch* element = object(call(elements, nullptr, 100, DISPATCH_METHOD, c.arguments));
      ASSERT_NE(element, nullptr) << id;
      IDispatch* style = object(call(element, nullptr, 1, DISPATCH_PROPERTYGET));
      // Where no style is written, the name must still read as empty after the refused one below.
      if (c.style) {
        EXPECT_EQ(call(style, nullptr, 10, DISPATCH_PROPERTYPUT, {_variant_t(c.style)}).status, S_OK) << id;
      }
      EXPECT_EQ(call(style, nullptr, 10, DISPATCH_PROPERTYPUT, {_variant_t("Dotted")}).status, E_INVALIDARG)
          << id << ": a style the template lacks";
      // A refused style must not touch the one before: "Thin" stays "Thin", and the element
      // without a style still answers the empty text.
      EXPECT_EQ(_bstr_t(call(style, nullptr, 10, DISPATCH_PROPERTYGET).result).toUtf8(),
                c.style ? c.style : "")
          << id << ": the earlier style stays";
    }
  }
  // Ten elements are on the draft by now, five on the sheet and five in the group, and the saved
  // file must hold them with their styles.
  EXPECT_TRUE(savedAndReadBackAre(draft, "sheet.dft"));
}

}  // namespace
