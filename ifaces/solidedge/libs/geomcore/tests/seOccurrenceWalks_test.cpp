// The occurrence walks, the replacement of selected parts and the planar face through a point
// against the Solid Edge stand-in: what each answers, the stand-in's journal (the cases of
// occurrencewalks.psx), the log and, for the replacement, the boxes shown with the English catalog
// of the program's module.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "quilcore/mzIResourceRegistry.h"
#include "quilcore/mzITranslationRegistry.h"
#include "seCatalogHostTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seApplication.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocuments.h"
#include "solidedge/seFaces.h"
#include "solidedge/seOccurrenceWalks.h"
#include "solidedge/sePlaneWithPoint.h"
#include "solidedge/seReplaceDocument.h"
#include "translator/translatorQuery.h"
#include "win32/winuser.h"
#include "zentrova/zentrovaHost.h"

// The English catalog of the test program's module (data/secomtools_tests_en.ts).
extern const mzComResourceTableS segen2dTestCatalog;

namespace {

namespace fs = std::filesystem;
using namespace selink;

// Checks the walks through an assembly's occurrences, the replacement of selected parts and the
// search for a planar face, comparing answers, journals, logs and message boxes. seWalkFixtureC
// builds a small nested assembly, and seReplaceDocumentTest adds more parts and a host with a
// message catalog to it; sePlaneWithPointTest works on an opened part instead. Table rows with a
// journal first call seControl().reset(), so that the recorded calls are those of the helper under
// test and can be compared with the case of the same name in the shared fixture, which is read
// once.
const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "occurrencewalks.psx");
  return f;
}

// Parts p and q and an assembly sub of one p, saved and closed; another assembly other of one q,
// open; the active assembly top of p, sub and q.
class seWalkFixtureC : public seStandinTest {
 protected:
  void SetUp() override {
    seStandinTest::SetUp();
    dir_ = ownFolder("seOccurrenceWalks");
    for (const char* part : {"p.par", "q.par"}) document::close(saved("SolidEdge.PartDocument", part).get());
    // Saved twice: the first save gives the assembly its file, the second, after p.par is added,
    // puts the occurrence into it. Without the second, top.asm would load an empty sub.asm.
    const dispPtrT sub = saved("SolidEdge.AssemblyDocument", "sub.asm");
    (void)addOccurrence(sub.get(), "p.par");
    document::saveAs(sub.get(), _bstr_t(at("sub.asm").c_str()));
    document::close(sub.get());
    // Stays open but outside top.asm, to give an occurrence that the active assembly does not
    // contain.
    other_ = saved("SolidEdge.AssemblyDocument", "other.asm");
    foreign_ = addOccurrence(other_.get(), "q.par");
    // Made last, which leaves it as the active document that getActiveOccurrenceDocument works
    // from.
    top_ = saved("SolidEdge.AssemblyDocument", "top.asm");
    // The order fixes the indices used by the cases: 0 is p.par, 1 is sub.asm and 2 is q.par.
    for (const char* file : {"p.par", "sub.asm", "q.par"})
      occurrences_.push_back(addOccurrence(top_.get(), file));
    subDocument_ = shownDocument(occurrences_[1].get());
    // Collections count from 1, so this is p.par inside sub.asm, a different occurrence from the
    // p.par placed directly in top.asm.
    nested_ = collection::item(occurrencesOf(subDocument_.get()).get(), 1);
    // A fatal failure here keeps the test body from running with an empty pointer.
    ASSERT_TRUE(nested_);
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  dispPtrT saved(const char* kindText, const char* file) {
    dispPtrT made = addDocument(kindText);
    document::saveAs(made.get(), _bstr_t(at(file).c_str()));
    return made;
  }
  dispPtrT addOccurrence(IDispatch* assembly, const char* file) const {
    // The leading :: calls the shared helper; without it the member would be looked up and hide
    // it.
    return ::addOccurrence(assembly, at(file));
  }
  // The journal is the case's JOURNAL.
  static ::testing::AssertionResult journalOf(const char* name) {
    return sameTree(journal().getThis(), fixture().part(name, "JOURNAL"));
  }

  fs::path dir_;
  dispPtrT top_, subDocument_, nested_, other_, foreign_;
  std::vector<dispPtrT> occurrences_;
};

using seOccurrenceWalkTest = seWalkFixtureC;

TEST_F(seOccurrenceWalkTest, TheParentIsTheInnermostContainerOfTheChild) {
  const dispPtrT empty = addDocument("SolidEdge.AssemblyDocument");
  struct caseS {
    const char* name;
    IDispatch* container;
    IDispatch* child;
    IDispatch* parent;
  };
  // For the nested part the parent is the occurrence of sub.asm, not the document it shows. For a
  // part directly in the container it is the container itself, and with no occurrences to search
  // the answer is null.
  const caseS cases[] = {
      {"PARENT_DIRECT", top_.get(), occurrences_[0].get(), top_.get()},
      {"PARENT_NESTED", top_.get(), nested_.get(), occurrences_[1].get()},
      {"PARENT_EMPTY", empty.get(), occurrences_[0].get(), nullptr},
  };
  for (const caseS& c : cases) {
    seControl().reset();
    EXPECT_EQ(getParentOcc(c.container, c.child).get(), c.parent) << c.name;
    EXPECT_TRUE(journalOf(c.name)) << c.name;
  }
}

TEST_F(seOccurrenceWalkTest, TheActiveDocumentHoldsWhatIsNotInASubassembly) {
  struct caseS {
    const char* name;
    IDispatch* occurrence;
    IDispatch* document;
  };
  // The nested part gives the sub-assembly's document where getParentOcc gives its occurrence. The
  // foreign part gives the active document as well, so this answer does not prove that the
  // occurrence is in it.
  const caseS cases[] = {
      {"DOCUMENT_DIRECT", occurrences_[0].get(), top_.get()},
      {"DOCUMENT_NESTED", nested_.get(), subDocument_.get()},
      // Not below the active document: its parent is not found there.
      {"DOCUMENT_FOREIGN", foreign_.get(), top_.get()},
  };
  for (const caseS& c : cases) {
    seControl().reset();
    EXPECT_EQ(getActiveOccurrenceDocument(c.occurrence).get(), c.document) << c.name;
    EXPECT_TRUE(journalOf(c.name)) << c.name;
  }
}

// Records each occurrence visited; answers the occurrence that the context names, else null.
std::vector<IDispatch*> visited;
// Has the form of a walkOccurrences visitor: a null answer lets the walk go on, any other ends it
// and becomes its result.
dispPtrT recordVisit(IDispatch* occurrence, void* stopAt) {
  visited.push_back(occurrence);
  if (occurrence != stopAt) return dispPtrT();
  // Gives the returned pointer a reference of its own, as the argument is only lent for the visit.
  occurrence->AddRef();
  return dispPtrT(occurrence);
}

TEST_F(seOccurrenceWalkTest, TheWalkVisitsPartsAndDescendsIntoSubassemblies) {
  struct caseS {
    const char* name;
    IDispatch* stopAt;
    std::vector<IDispatch*> visited;
  };
  // The assembly occurrence itself is never handed to the visitor; its member nested_ appears in
  // its place, between the two outer parts.
  const caseS cases[] = {
      {"every part, the sub-assembly's instead of it",
       nullptr,
       {occurrences_[0].get(), nested_.get(), occurrences_[2].get()}},
      {"the first answer ends the walk", nested_.get(), {occurrences_[0].get(), nested_.get()}},
  };
  for (const caseS& c : cases) {
    // The list is shared by the rows and would otherwise still hold the visits of the row before.
    visited.clear();
    // With stopAt null no occurrence matches, so the walk runs to its end and answers null, which
    // equals stopAt again.
    EXPECT_EQ(walkOccurrences(top_.get(), recordVisit, c.stopAt).get(), c.stopAt) << c.name;
    EXPECT_EQ(visited, c.visited) << c.name;
  }
}

TEST_F(seOccurrenceWalkTest, AFailingOccurrenceIsLoggedOnceAndTheNextTreated) {
  const m3dMessageLogC log;
  ASSERT_TRUE(log.ready());
  seControl().reset();
  // Only the first call fails, which is the one for p.par, so the later parts show whether the
  // walk goes on.
  seControl().addRule("Occurrence", "MakeAdjustablePart", 1, static_cast<int32_t>(E_FAIL));
  seControl().addJournalFilter("Occurrence", "MakeAdjustablePart");
  seControl().addJournalFilter("Occurrence", "Adjustable");
  adjustableFlags flags;
  flags.part = flags.assembly = true;
  // Null even after a failure: the visitor does not stop the walk, and the failure shows only in
  // the log.
  EXPECT_FALSE(walkOccurrences(top_.get(), makeAdjustableVisitor, &flags));
  EXPECT_TRUE(journalOf("VISITOR_FAILS"));
  // Compared as a whole list, so a second message for the same or another occurrence would fail
  // the case.
  EXPECT_EQ(log.messages("seOccurrenceWalks.cpp"),
            std::vector<std::string>{"Document p.par couldn`t be made adjustable"});
}

TEST_F(seOccurrenceWalkTest, AnOccurrenceIsMadeAdjustableAsTheFlagsAsk) {
  struct caseS {
    const char* name;
    IDispatch* occurrence;
    bool part, assembly;
    bool failing;  // "MakeAdjustablePart" fails at its first call
    bool answer;
    std::vector<std::string> log;
  };
  // A part whose flag is off counts as done: ADJUST_PART_UNASKED answers true and logs nothing. A
  // failing call answers false and logs the file name.
  const caseS cases[] = {
      // The assembly occurrence itself, then every occurrence below it.
      {"ADJUST_ASSEMBLY", occurrences_[1].get(), true, true, false, true, {}},
      {"ADJUST_ASSEMBLY_PARTS_ONLY", occurrences_[1].get(), true, false, false, true, {}},
      {"ADJUST_PART_FAILS",
       occurrences_[2].get(),
       true,
       false,
       true,
       false,
       {"Document q.par couldn`t be made adjustable"}},
      {"ADJUST_PART_UNASKED", occurrences_[2].get(), false, true, false, true, {}},
  };
  for (const caseS& c : cases) {
    // A new log for each row, so that a message is not counted again in the next one.
    const m3dMessageLogC log;
    ASSERT_TRUE(log.ready());
    seControl().reset();
    // After reset(), so that the first call counted is made by makeOccurrenceAdjustable.
    if (c.failing) seControl().addRule("Occurrence", "MakeAdjustablePart", 1, static_cast<int32_t>(E_FAIL));
    seControl().addJournalFilter("Occurrence", "MakeAdjustablePart");
    seControl().addJournalFilter("Occurrence", "Adjustable");
    adjustableFlags flags;
    flags.part = c.part;
    flags.assembly = c.assembly;
    EXPECT_EQ(makeOccurrenceAdjustable(c.occurrence, flags), c.answer) << c.name;
    EXPECT_TRUE(journalOf(c.name)) << c.name;
    EXPECT_EQ(log.messages("seOccurrenceWalks.cpp"), c.log) << c.name;
  }
}

// Parts a, b, c and n saved and closed; each case's assembly made anew: a three times, then b and
// c; the host runs with the English catalog of the program's module.
class seReplaceDocumentTest : public seWalkFixtureC {
 protected:
  void SetUp() override {
    seWalkFixtureC::SetUp();
    for (const char* part : {"a.par", "b.par", "c.par", "n.par"})
      document::close(saved("SolidEdge.PartDocument", part).get());
    // The new file is named relatively, so that the journals do not hold the folder.
    previous_ = fs::current_path();
    // Only possible after the base SetUp, which sets dir_; from here "n.par" leads to the file
    // saved above.
    fs::current_path(dir_);
    // A fatal failure inside start() would leave only start(); this wrapper ends SetUp as well.
    ASSERT_NO_FATAL_FAILURE(host_.start(segen2dTestCatalog));
    // The boxes are recorded instead of waiting for a user, and the answer comes from
    // QUIL_MESSAGEBOX_ANSWER.
    win32::setMessageBoxCapture(true, true);
  }
  void TearDown() override {
    // Capture and answer are process-wide, so they are undone here, as is the current folder at
    // the end, lest they reach later tests.
    win32::setMessageBoxCapture(false);
    ::unsetenv("QUIL_MESSAGEBOX_ANSWER");
    host_.stop();
    seWalkFixtureC::TearDown();
    fs::current_path(previous_);
  }

  fs::path previous_;
  seCatalogHostC host_;
};

TEST_F(seReplaceDocumentTest, SelectedOccurrencesAreReplacedAsTheAnswerSays) {
  struct caseS {
    const char* name;
    bool partDocument;        // the document handed over is a part
    std::vector<int> chosen;  // the assembly's occurrences selected (from 1), 0 an item without object
    const char* answer;       // the box's answer
    bool asked;
  };
  // The box appears only when a selected part has further instances: occurrence 2 is one of three
  // a.par, while 4 and 5, b.par and c.par, stand alone. A part document is handled without asking,
  // whatever is selected.
  const caseS cases[] = {
      {"REPLACE_PART_DOCUMENT", true, {1}, "yes", false},
      {"REPLACE_NOTHING_SELECTED", false, {}, "yes", false},
      {"REPLACE_ALL_INSTANCES", false, {2}, "yes", true},
      {"REPLACE_SELECTED_ONLY", false, {2}, "no", true},
      {"REPLACE_CANCELLED", false, {2}, "cancel", true},
      {"REPLACE_TWO_SINGLES", false, {4, 5}, "yes", false},
      {"REPLACE_ENDS_WITHOUT_OBJECT", false, {4, 5, 0}, "yes", false},
  };
  for (const caseS& c : cases) {
    // A replacement changes the assembly, so each row needs its own.
    const dispPtrT assembly = addDocument("SolidEdge.AssemblyDocument");
    std::vector<dispPtrT> placed;
    for (const char* file : {"a.par", "a.par", "a.par", "b.par", "c.par"})
      placed.push_back(addOccurrence(assembly.get(), file));
    const dispPtrT selection = application::selectSet(app_.get());
    (void)callById(selection.get(), 90702, DISPATCH_METHOD);
    // k counts from 1, so 4 picks placed[3], b.par; 0 adds a null object to the selection.
    for (int k : c.chosen)
      (void)callById(
          selection.get(), 90701, DISPATCH_METHOD,
          {_variant_t(k ? placed[static_cast<size_t>(k - 1)].get() : static_cast<IDispatch*>(nullptr))});
    // The document of the first a.par, reached through its occurrence; empty in the rows that hand
    // over the assembly.
    const dispPtrT part = c.partDocument ? shownDocument(placed[0].get()) : dispPtrT();
    ASSERT_EQ(setenv("QUIL_MESSAGEBOX_ANSWER", c.answer, 1), 0);
    // Follows the placing and selecting, whose calls would otherwise stand in the journal.
    seControl().reset();
    (void)win32::takeShownMessageBoxes();
    replaceDocument(mzComStringC("n.par"), c.partDocument ? part.get() : assembly.get(), app_.get());
    EXPECT_TRUE(journalOf(c.name)) << c.name;
    const std::vector<win32::MessageBoxRecord> boxes = win32::takeShownMessageBoxes();
    // ASSERT, because boxes[0] is read below and must exist.
    ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u) << c.name;
    if (!c.asked) continue;
    EXPECT_EQ(boxes[0].caption, L"Replace parts") << c.name;
    EXPECT_EQ(boxes[0].text, L"Replace every instance (Yes) or only the selected ones (No)?") << c.name;
    EXPECT_EQ(boxes[0].type, 35u) << c.name;
  }
}

TEST_F(seReplaceDocumentTest, ANullApplicationOrDocumentIsANullPointer) {
  const dispPtrT assembly = addDocument("SolidEdge.AssemblyDocument");
  // One pointer is missing in each pair, so both checks are reached. The first pair is spelled out
  // to give the list its type.
  for (const auto& [document, application] :
       {std::pair<IDispatch*, IDispatch*>{assembly.get(), nullptr}, {nullptr, app_.get()}}) {
    try {
      replaceDocument(mzComStringC("n.par"), document, application);
      // Reached only if nothing was thrown; without it a silent return would pass.
      ADD_FAILURE() << "no failure";
    } catch (const _com_error& error) {
      EXPECT_EQ(error.Error(), E_POINTER);
    }
  }
}

// The cube of data/cube.par and the box beside it, whose top faces lie in one plane.
class sePlaneWithPointTest : public seStandinTest {
 protected:
  void SetUp() override {
    seStandinTest::SetUp();
    part_ = documents::open(documents_.get(), _bstr_t((dataFolder + "/cube.par").c_str()));
    ASSERT_TRUE(part_);
  }
  // The part's planar faces in the order "Faces" lists them.
  dispPtrT planarFace(int32_t index) const {
    // Goes the long way from the part to its first model, that model's body and the body's faces,
    // so the expected face is found independently of findPlaneWithPoint.
    const dispPtrT model =
        collection::item(dispatchOf(callById(part_.get(), 24681, DISPATCH_PROPERTYGET)).get(), 1);
    const dispPtrT body = dispatchOf(callById(model.get(), 49, DISPATCH_PROPERTYGET));
    return faces::item(dispatchOf(callById(body.get(), 53, DISPATCH_PROPERTYGET, {_variant_t(6L)})).get(),
                       index);
  }
  dispPtrT part_;
};

TEST_F(sePlaneWithPointTest, TheFirstPlanarFaceThroughThePointFacingTheAxisIsTaken) {
  struct caseS {
    const char* name;
    vectorC3d<double> point, axis;
    int32_t found;  // the planar face's index, 0 for none
  };
  // The axis need not have length 1, as (0, 0, 2) finds the top. Turned round it finds nothing
  // although the point lies on the face, and a point 1e-5 above the plane is already off it.
  const caseS cases[] = {
      // The cube's top; the box's top, later in the list, lies in the same plane.
      {"PLANE_TOP", {0.5, 0.5, 1.0}, {0.0, 0.0, 2.0}, 2},
      {"PLANE_OPPOSITE", {0.5, 0.5, 1.0}, {0.0, 0.0, -1.0}, 0},
      {"PLANE_OFF", {0.5, 0.5, 1.0 + 1e-5}, {0.0, 0.0, 1.0}, 0},
  };
  for (const caseS& c : cases) {
    const m3dMessageLogC log;
    ASSERT_TRUE(log.ready());
    seControl().reset();
    // Starts with a known other object, so that a search without a result can be seen to leave it
    // alone.
    dispPtrT face = part_;
    // The answer is 0 whether or not a face is found; only the out-parameter tells the two apart.
    EXPECT_EQ(findPlaneWithPoint(part_.get(), c.point, c.axis, face), 0) << c.name;
    EXPECT_TRUE(sameTree(journal().getThis(), fixture().part(c.name, "JOURNAL"))) << c.name;
    // Two fetches of one face may give different pointers, so the objects are compared and not the
    // addresses.
    if (c.found)
      EXPECT_TRUE(isSameObject(face.get(), planarFace(c.found).get())) << c.name;
    else
      EXPECT_EQ(face.get(), part_.get()) << c.name << ": the place keeps its value";
    EXPECT_TRUE(log.messages("sePlaneWithPoint.cpp").empty()) << c.name;
  }
}

TEST_F(sePlaneWithPointTest, AFailingCallEndsTheSearchWithAnswer0) {
  struct caseS {
    const char* className;
    const char* member;
  };
  // One failure comes at the start of the path to the faces, the other at its last collection;
  // both must end the same way.
  const caseS cases[] = {{"Body", "Faces"}, {"PartDocument", "Models"}};
  for (const caseS& c : cases) {
    const m3dMessageLogC log;
    ASSERT_TRUE(log.ready());
    seControl().reset();
    seControl().addRule(c.className, c.member, 0, static_cast<int32_t>(E_FAIL));
    dispPtrT face = part_;
    // The point and axis would find the top face, so it is the failure that leaves the
    // out-parameter unchanged. The exception stays inside: the answer is again 0, and the one log
    // entry is the only sign of it.
    EXPECT_EQ(findPlaneWithPoint(part_.get(), {0.5, 0.5, 1.0}, {0.0, 0.0, 1.0}, face), 0) << c.member;
    EXPECT_EQ(face.get(), part_.get()) << c.member;
    EXPECT_EQ(log.messages("sePlaneWithPoint.cpp"),
              std::vector<std::string>{"Exception in findPlaneWithPoint"})
        << c.member;
  }
}

}  // namespace
