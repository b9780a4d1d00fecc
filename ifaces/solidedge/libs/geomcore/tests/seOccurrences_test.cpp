// The occurrence, geometry and thread helpers against the Solid Edge stand-in: walks over saved
// assemblies, references, coordinate systems and planes read back from saved documents, profile
// coordinates, and the hole data a thread writes; the drilling and plane tests on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/safeArrayConvert.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/automation/automationObject.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/seHoleFeature.h"
#include "solidedge/seOccurrenceWalks.h"
#include "solidedge/sePlacements.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;

// Saved numbers are compared within this (they pass through text).
constexpr double kSavedTolerance = 1e-12;

// A placement tilted by 30 degrees about the model's X axis, at (1, 2, 3): rows X, Y, Z, origin.
matrixC4x4<double> tilted() {
  // Row 0 keeps the identity's model X. With c = 0.866 and s = 0.5, Y becomes (0, 0.866, 0.5) and
  // Z becomes (0, -0.5, 0.866). The axes stay at unit length and right-handed, and the plane tests
  // below expect exactly this Z as their normal.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  matrixC4x4<double> m = matrixC4x4<double>::identity();
  m.setRow(1, {0.0, c, s});
  m.setRow(2, {0.0, -s, c});
  m.setRow(3, {1.0, 2.0, 3.0});
  return m;
}

// Walks the array's children in order. An entry that cannot be read as a number fails the
// expectation, but the loop still appends a value for it, so the later numbers keep their
// positions and the size check in expectNear still counts entries.
std::vector<double> numbersOf(metaTreePtrT array) {
  std::vector<double> out;
  for (metaTreePtrT item = metaops::firstChild(array); item; item = metaops::nextSibling(item)) {
    double value = 0;
    EXPECT_EQ(store().getNumber(item, &value), 0);
    out.push_back(value);
  }
  return out;
}

// The array of numbers an element of the saved form holds (ELEMENT( ARRAY(...) )).
std::vector<double> savedNumbers(metaTreePtrT parent, const char* name) {
  // Two steps down: the named element first, then its first child, which is the array itself
  // rather than a number.
  return numbersOf(metaops::firstChild(childNamed(parent, name)));
}

// The size assertion comes first because the loop indexes both lists by the size of the actual
// one. A fatal assertion leaves this helper only, so after a size mismatch the calling test
// carries on with its next statement.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t k = 0; k < actual.size(); ++k)
    EXPECT_NEAR(actual[k], expected[k], tolerance) << what << " " << k;
}

// Gives each test a folder of its own and the means to save documents there and read them back.
// Tests that check what a call built go through the saved form instead of asking the live objects.
class seOccurrencesTest : public seStandinTest {
 protected:
  void SetUp() override {
    seStandinTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is keyed by the test's name alone, without its suite. Two tests of the same name
    // in this fixture and one derived from it would share the folder and delete each other's
    // files.
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / "seOccurrences" / info->name();
    // Removing comes before creating, so files left by an earlier run cannot be opened or compared
    // by this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  // The document is still open when it is returned. A caller that only wants the file on disk has
  // to close it, as the assembly fixture does for its parts.
  dispPtrT savedDocument(const char* kindText, const std::string& path) {
    dispPtrT made = addDocument(kindText);
    document::saveAs(made.get(), _bstr_t(path.c_str()));
    return made;
  }
  // The document form the document saves.
  metaObjectC saved(IDispatch* document) {
    // The name is fixed, so a second call in one test writes to the same path again. Callers keep
    // the returned object in a named local while they use the tree pointers taken from it.
    const std::string path = at("saved.par");
    document::saveAs(document, _bstr_t(path.c_str()));
    return readTree(path);
  }

  fs::path dir_;
};

// Parts p and q and an assembly sub of one p, closed; the open assembly top of p, sub, p and q.
class seAssemblyWalkTest : public seOccurrencesTest {
 protected:
  // The order matters: the parts have to be on disk before sub can place p.par by its path, and
  // sub has to be saved with its occurrence before top places sub.asm.
  void SetUp() override {
    seOccurrencesTest::SetUp();
    document::close(savedDocument("SolidEdge.PartDocument", at("p.par")).get());
    document::close(savedDocument("SolidEdge.PartDocument", at("q.par")).get());
    {
      const dispPtrT sub = addDocument("SolidEdge.AssemblyDocument");
      addOccurrence(sub.get(), at("p.par"));
      document::saveAs(sub.get(), _bstr_t(at("sub.asm").c_str()));
      document::close(sub.get());
    }
    // Saved before its occurrences are added and left open, so the tests walk the live document
    // and not what top.asm held at this save.
    top_ = savedDocument("SolidEdge.AssemblyDocument", at("top.asm"));
    // The tests address these by index: 0 and 2 are p, 1 is the sub-assembly and 3 is q. Changing
    // the order or inserting a file shifts the expected lists of the tests below.
    for (const char* file : {"p.par", "sub.asm", "p.par", "q.par"})
      occurrences_.push_back(addOccurrence(top_.get(), at(file)));
    subDocument_ = shownDocument(occurrences_[1].get());
    // Collections count from 1, while occurrences_ counts from 0. This is the p inside sub, so p
    // occurs three times below top: twice directly and once nested.
    nested_ = collection::item(occurrencesOf(subDocument_.get()).get(), 1);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use nested_
    // without checking it again.
    ASSERT_TRUE(nested_);
  }
  // A selection holding the objects (Count 3, Item 0 from 1).
  static dispPtrT selectionOf(std::vector<dispPtrT> items) {
    win32::automationObjectC* made = win32::automationObjectC::create();
    // The list is shared: both callbacks capture their own shared pointer to it, so it outlives
    // this function for as long as a callback can still be called.
    auto held = std::make_shared<std::vector<dispPtrT>>(std::move(items));
    made->holdState(held);
    made->addGetter(u"Count", 3, [held] { return _variant_t(static_cast<long>(held->size())); });
    made->addMember(u"Item", 0, DISPATCH_METHOD, [held](win32::automationObjectC::callS& call) {
      const long index = static_cast<LONG>(_variant_t(*call.arguments.at(0)));
      // Valid indexes run from 1 to the size. With an empty list even 1 is refused, which is how a
      // caller sees an empty selection if it asks for an item anyway.
      if (index < 1 || index > static_cast<long>(held->size())) return DISP_E_BADINDEX;
      // The temporary variant takes a reference to the item, and Detach passes that reference to
      // the caller. Without Detach the temporary would release it at the end of the statement. The
      // result pointer is tested because a caller may not want a result.
      if (call.result) *call.result = _variant_t((*held)[index - 1].get()).Detach();
      return S_OK;
    });
    return dispPtrT(made);
  }
  // Raw pointers make the comparisons about object identity and order. They hold no references, so
  // the list passed in has to outlive the result.
  static std::vector<IDispatch*> pointers(const std::vector<dispPtrT>& list) {
    std::vector<IDispatch*> out;
    for (const dispPtrT& item : list) out.push_back(item.get());
    return out;
  }

  dispPtrT top_, subDocument_, nested_;
  std::vector<dispPtrT> occurrences_;
};

// An occurrence directly in top gives top, and one inside the sub-assembly gives the
// sub-assembly's document, not the outermost one. The collection is passed as the input that is no
// occurrence: its parent is a document, which has to end in the error and its exact text.
TEST_F(seAssemblyWalkTest, TheParentDocumentIsFoundAtEachLevel) {
  EXPECT_EQ(getOccurrenceParentDocument(occurrences_[0].get()).get(), top_.get())
      << "in an occurrence collection";
  EXPECT_EQ(getOccurrenceParentDocument(nested_.get()).get(), subDocument_.get()) << "below a sub-assembly";
  try {
    (void)getOccurrenceParentDocument(occurrencesOf(top_.get()).get());
    // Reached only if the call returns. Without it, a call that stopped throwing would let the
    // test pass.
    ADD_FAILURE() << "the collection's parent is a document";
  } catch (const errorC& error) {
    EXPECT_EQ(error.text(), mzComStringC("parent is neither subasm nor occurrence collection"));
  }
}

// The walk is depth first: p, sub, then the p inside sub, then the remaining p and q. The list is
// emptied before the null assembly is tried, so an empty list afterwards shows that nothing was
// added.
TEST_F(seAssemblyWalkTest, ChildrenFollowTheirSubassembly) {
  std::vector<dispPtrT> list;
  getAllChildsOfAsm(top_.get(), list);
  EXPECT_EQ(pointers(list),
            (std::vector<IDispatch*>{occurrences_[0].get(), occurrences_[1].get(), nested_.get(),
                                     occurrences_[2].get(), occurrences_[3].get()}));
  list.clear();
  getAllChildsOfAsm(nullptr, list);
  EXPECT_TRUE(list.empty());
}

TEST_F(seAssemblyWalkTest, AnAssemblyOfKind10ReadsItsOccurrencesThroughTheirOwnInterface) {
  // The kind applies to the next document made, so it is set right before addDocument. The
  // assertion after it makes sure the test really runs on kind 10 and does not pass by way of
  // another kind.
  seControl().setNextKind(10);
  const dispPtrT assembly = addDocument("SolidEdge.AssemblyDocument");
  ASSERT_EQ(getDispatchType(assembly.get()), 10);
  const dispPtrT part = addOccurrence(assembly.get(), at("p.par"));
  const dispPtrT sub = addOccurrence(assembly.get(), at("sub.asm"));
  std::vector<dispPtrT> list;
  getAllChildsOfAsm(assembly.get(), list);
  // The expected list contains the same nested_ object that was reached through top, so sub.asm
  // placed in a second assembly has to lead to the same open document and the same inner
  // occurrence.
  EXPECT_EQ(pointers(list), (std::vector<IDispatch*>{part.get(), sub.get(), nested_.get()}));
}

// The search appends the occurrences that show the document and stops at the second. For p these
// are the first one and the nested one, so the later p directly in top, occurrences_[2], is not in
// the list.
TEST_F(seAssemblyWalkTest, RepeatedDocumentsAreFoundAtTheSecondOccurrence) {
  // An unrelated object that already sits in the list. It has to stay in front, and it must not
  // count as a find: for q the list ends with two entries, yet the answer is false.
  const dispPtrT earlier = selectionOf({});
  struct caseS {
    const char* name;
    dispPtrT document;
    bool repeated;
    std::vector<IDispatch*> appended;
  };
  const caseS cases[] = {
      {"p: the first and the nested one",
       shownDocument(occurrences_[0].get()),
       true,
       {occurrences_[0].get(), nested_.get()}},
      {"q: once", shownDocument(occurrences_[3].get()), false, {occurrences_[3].get()}},
      {"sub: once", subDocument_, false, {occurrences_[1].get()}},
  };
  for (const caseS& c : cases) {
    std::vector<dispPtrT> instances{earlier};
    EXPECT_EQ(isDocumentRepeatedInAsm(c.document.get(), top_.get(), 7, instances), c.repeated) << c.name;
    std::vector<IDispatch*> expected{earlier.get()};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(pointers(instances), expected) << c.name;
  }
}

// The instances of the selected items gather in one list. In the first case top is no occurrence
// and adds nothing, q adds its single occurrence, and p adds its first and its nested one and
// makes the answer true. The p selected is occurrences_[2], but the list holds the ones the walk
// from top meets first.
TEST_F(seAssemblyWalkTest, SelectionsAreCheckedItemByItem) {
  struct caseS {
    const char* name;
    std::vector<dispPtrT> selected;
    bool repeated, amongSiblings;
    std::vector<IDispatch*> instances;
  };
  const caseS cases[] = {
      {"no occurrence, then q, then p",
       {top_, occurrences_[3], occurrences_[2]},
       true,
       true,
       {occurrences_[3].get(), occurrences_[0].get(), nested_.get()}},
      {"q alone", {occurrences_[3]}, false, false, {occurrences_[3].get()}},
      {"the nested p: its parent is no collection",
       {nested_},
       true,
       false,
       {occurrences_[0].get(), nested_.get()}},
  };
  for (const caseS& c : cases) {
    const dispPtrT selection = selectionOf(c.selected);
    std::vector<dispPtrT> instances;
    EXPECT_EQ(instancesRepeated(selection.get(), instances, top_.get()), c.repeated) << c.name;
    EXPECT_EQ(pointers(instances), c.instances) << c.name;
    // Here nothing is caught: a document fails as its occurrence members are read.
    if (c.selected.front().get() == top_.get()) {
      // The two functions differ for an item that is no occurrence: instancesRepeated passes over
      // it, while this one lets the COM error through. The case is then finished, as there is no
      // answer to compare.
      EXPECT_THROW((void)isSelectionRepeatedAmongSiblings(selection.get()), _com_error) << c.name;
      continue;
    }
    EXPECT_EQ(isSelectionRepeatedAmongSiblings(selection.get()), c.amongSiblings) << c.name;
  }
  // Occurrences 0 and 2 are both p in the same collection. The nested p above gives false here
  // although p is repeated in the whole assembly, so only neighbours of the selected occurrence
  // count.
  EXPECT_TRUE(isSelectionRepeatedAmongSiblings(selectionOf({occurrences_[2]}).get())) << "p twice in top";
}

TEST_F(seAssemblyWalkTest, ReferencesResolveToTheirObject) {
  const dispPtrT part = shownDocument(occurrences_[0].get());
  const dispPtrT plane = collection::item(document::refPlanes(part.get()).get(), 1);
  // The assembly makes a reference from an occurrence and a plane of the part it shows. Resolving
  // has to lead back to that very plane object.
  const dispPtrT reference = dispatchOf(callById(
      top_.get(), 38, DISPATCH_METHOD, {_variant_t(occurrences_[0].get()), _variant_t(plane.get())}));
  ASSERT_TRUE(reference);
  // A copy, because the in-place form overwrites its argument and the original reference is needed
  // again below.
  dispPtrT resolved = reference;
  EXPECT_EQ(resolveReferenceInPlace(resolved), 1);
  EXPECT_EQ(resolved.get(), plane.get());
  EXPECT_EQ(resolveReference(reference).get(), plane.get());
  // The in-place form returns 1 for an object that is no reference as well, so the return value
  // does not tell whether anything was resolved. Only comparing the pointers does.
  dispPtrT other = occurrences_[0];
  EXPECT_EQ(resolveReferenceInPlace(other), 1);
  EXPECT_EQ(other.get(), occurrences_[0].get()) << "no reference: unchanged";
  EXPECT_EQ(resolveReference(other).get(), occurrences_[0].get());

  // From here on reading the reference's object fails, so this part has to come after the
  // successful reads. The two forms then differ: the in-place one still returns 1 and leaves its
  // argument alone, while resolveReference gives null.
  seControl().addRule("Reference", "Object", 0, E_FAIL);
  dispPtrT kept = reference;
  EXPECT_EQ(resolveReferenceInPlace(kept), 1);
  EXPECT_EQ(kept.get(), reference.get()) << "a failing read keeps the reference";
  EXPECT_FALSE(resolveReference(reference));
}

// Two calls make a coordinate system directly, and two make a plane together with a system, handed
// back in byId and byName. That gives the four systems counted in the saved form, and each has to
// hold the same 16 numbers.
TEST_F(seOccurrencesTest, CoordinateSystemsAndPlanesTakeThePlacement) {
  const matrixC4x4<double> placement = tilted();
  const std::vector<double> matrix(placement.m, placement.m + 16);
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  EXPECT_TRUE(createCoordinateSystemFromMatrix(part.get(), placement));
  EXPECT_TRUE(addCoordinateSystemByMatrix(part.get(), placement));
  dispPtrT byId, byName;
  const dispPtrT planeById = createRefPlaneFromMatrix(part.get(), placement, byId);
  const dispPtrT planeByName = createRefPlaneNormalToAxis(part.get(), placement, byName);
  EXPECT_TRUE(planeById && planeByName && byId && byName);
  const metaObjectC form = saved(part.get());
  metaTreePtrT systems = childNamed(form.getThis(), "COORDINATESYSTEMS");
  int32_t count = 0;
  for (metaTreePtrT system = metaops::firstChild(systems); system;
       system = metaops::nextSibling(system), ++count)
    expectNear(savedNumbers(system, "MATRIX"), matrix, kSavedTolerance, "system " + std::to_string(count));
  EXPECT_EQ(count, 4);
  // The base planes, then the two made: each through the origin, normal to the placement's Z.
  metaTreePtrT planes = childNamed(form.getThis(), "REFPLANES");
  // Steps over the three base planes to the fourth entry, the first one made here. The loop below
  // moves on twice, and the null check at its end shows that no further plane was added.
  metaTreePtrT made =
      metaops::nextSibling(metaops::nextSibling(metaops::nextSibling(metaops::firstChild(planes))));
  for (int32_t k = 0; k < 2; ++k, made = metaops::nextSibling(made)) {
    ASSERT_NE(made, nullptr);
    // The third row of tilted(), its Z axis: -sin 30 degrees is -0.5 and cos 30 degrees is half
    // the root of 3. The root point is the placement's origin.
    expectNear(savedNumbers(made, "NORMAL"), {0.0, -0.5, std::sqrt(3.0) / 2}, kSavedTolerance, "normal");
    expectNear(savedNumbers(made, "ROOTPOINT"), {1.0, 2.0, 3.0}, kSavedTolerance, "root point");
  }
  EXPECT_EQ(made, nullptr);
}

TEST_F(seOccurrencesTest, EachPartKindGivesItsCoordinateSystems) {
  for (int32_t kind : {0, 4, 8, 9}) {
    // Has to be set again for each part, before it is made. The count of 2 below is one system
    // from each of the two calls.
    seControl().setNextKind(kind);
    const dispPtrT part = addDocument("SolidEdge.PartDocument");
    EXPECT_TRUE(createCoordinateSystemFromMatrix(part.get(), tilted())) << kind;
    EXPECT_TRUE(addCoordinateSystemByMatrix(part.get(), tilted())) << kind;
    const dispPtrT systems = document::coordinateSystems(part.get());
    EXPECT_EQ(static_cast<LONG>(callById(systems.get(), 5, DISPATCH_PROPERTYGET)), 2) << kind;
  }
}

TEST_F(seOccurrencesTest, ThePlaneByNameUpdatesTheActiveDocumentAround) {
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  seControl().reset();
  // The filters are in place before the plane is made, after the reset. They name the update and
  // the plane's creation, so the compared journal is about how those calls follow one another.
  seControl().addJournalFilter("PartDocument", "UpdateAll");
  seControl().addJournalFilter("RefPlanes", "AddNormalToCurve");
  dispPtrT system;
  EXPECT_TRUE(createRefPlaneNormalToAxis(part.get(), tilted(), system));
  EXPECT_TRUE(journalIs("planebyname.journal"));
}

TEST_F(seOccurrencesTest, ProfileCoordinatesOfAPointAndADirection) {
  const matrixC4x4<double> plane = tilted();
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  dispPtrT system;
  // The profile is drawn on a plane made from the same matrix, so its coordinates can be worked
  // out by hand from the rows of that matrix.
  const dispPtrT refPlane = createRefPlaneFromMatrix(part.get(), plane, system);
  const dispPtrT container = dispatchOf(
      callById(dispatchOf(callById(part.get(), 24676, DISPATCH_PROPERTYGET)).get(), 100, DISPATCH_METHOD));
  const dispPtrT profile =
      dispatchOf(callById(dispatchOf(callById(container.get(), 5, DISPATCH_PROPERTYGET)).get(), 102,
                          DISPATCH_METHOD, {_variant_t(refPlane.get())}));
  ASSERT_TRUE(profile);
  // The placement lies in the plane, turned by 90 degrees and moved by 5 along its X: (x, y) of
  // the placement is (5 - y, x) of the profile (whose U is the model X here).
  matrixC4x4<double> placement = plane;
  // The new X is the plane's Y and the new Y is minus the plane's X, which keeps Z as it was. Both
  // are read from plane and not from placement, whose first row is already overwritten when the
  // second is set.
  placement.setRow(0, plane.getRow(1));
  placement.setRow(1, plane.getRow(0) * -1.0);
  placement.setRow(3, plane.getRow(3) + plane.getRow(0) * 5.0);
  constexpr double kTolerance = 1e-12;
  struct caseS {
    double in[2], point[2], direction[2];
  };
  // For the input (2, 3) the point is (5 - 3, 2) = (2, 2). The direction is (-3, 2), because a
  // direction is turned but not moved by 5. The zero input shows the shift alone: (5, 0) against
  // (0, 0).
  const caseS cases[] = {{{0.0, 0.0}, {5.0, 0.0}, {0.0, 0.0}},
                         {{2.0, 3.0}, {2.0, 2.0}, {-3.0, 2.0}},
                         {{-1.5, 0.25}, {4.75, -1.5}, {-0.25, -1.5}}};
  for (const caseS& c : cases) {
    // Both conversions overwrite their array, so each gets its own copy of the input.
    double point[2] = {c.in[0], c.in[1]}, direction[2] = {c.in[0], c.in[1]};
    convertToProfileCoordinates(profile.get(), placement, point);
    convertDirectionToProfileCoordinates(profile.get(), placement, direction);
    EXPECT_NEAR(point[0], c.point[0], kTolerance) << c.in[0] << " " << c.in[1];
    EXPECT_NEAR(point[1], c.point[1], kTolerance) << c.in[0] << " " << c.in[1];
    EXPECT_NEAR(direction[0], c.direction[0], kTolerance) << c.in[0] << " " << c.in[1];
    EXPECT_NEAR(direction[1], c.direction[1], kTolerance) << c.in[0] << " " << c.in[1];
  }
  // Without a profile both functions leave the numbers alone. One array serves both calls, so a
  // change by either shows up.
  double untouched[2] = {2.0, 3.0};
  convertToProfileCoordinates(nullptr, placement, untouched);
  convertDirectionToProfileCoordinates(nullptr, placement, untouched);
  EXPECT_EQ(untouched[0], 2.0);
  EXPECT_EQ(untouched[1], 3.0);
}

// A box of 2 by 1 on the XY plane, extruded by 1 along Z: its feature.
dispPtrT extrudedBox(IDispatch* part) {
  const dispPtrT base = collection::item(document::refPlanes(part).get(), 1);
  const dispPtrT container = dispatchOf(
      callById(dispatchOf(callById(part, 24676, DISPATCH_PROPERTYGET)).get(), 100, DISPATCH_METHOD));
  const dispPtrT profile =
      dispatchOf(callById(dispatchOf(callById(container.get(), 5, DISPATCH_PROPERTYGET)).get(), 102,
                          DISPATCH_METHOD, {_variant_t(base.get())}));
  const dispPtrT lines = dispatchOf(callById(profile.get(), 10, DISPATCH_PROPERTYGET));
  // The first corner is repeated at the end, so the loop can draw line k from corner k to corner k
  // + 1 and the fourth line closes the outline.
  const double corners[5][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}};
  for (int k = 0; k < 4; ++k)
    (void)callById(lines.get(), 100, DISPATCH_METHOD,
                   {_variant_t(corners[k][0]), _variant_t(corners[k][1]), _variant_t(corners[k + 1][0]),
                    _variant_t(corners[k + 1][1])});
  (void)callById(profile.get(), 100, DISPATCH_METHOD, {_variant_t(1L)});
  // Putting the profile into the array adds a reference that the array owns, and destroying the
  // array after the call releases it. The smart pointer keeps its own reference throughout.
  SAFEARRAY* profiles = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
  LONG first = 0;
  EXPECT_EQ(SafeArrayPutElement(profiles, &first, profile.get()), S_OK);
  VARIANT profilesIn, flagsIn;
  VariantInit(&profilesIn);
  VariantInit(&flagsIn);
  // Passed by reference: the variant holds the address of the local pointer, so profiles and flags
  // have to stay in scope until the call returns. Copies of such a variant copy only the address
  // and free nothing, which is why the array is destroyed by hand.
  profilesIn.vt = VT_BYREF | VT_ARRAY | VT_DISPATCH;
  profilesIn.byref = &profiles;
  long flags = 0;
  flagsIn.vt = VT_BYREF | VT_I4;
  flagsIn.byref = &flags;
  // A variant of dispatch type holding null, which is not the same as an empty variant.
  const _variant_t none(static_cast<IDispatch*>(nullptr)), i0(0L), r0(0.0);
  const _variant_t finite(13L), along(2L), depth(1.0), profilesArg(profilesIn), flagsArg(flagsIn);
  // One closed profile; the first extent finite (13) by 1 along the normal (2), the second none.
  // clang-format off
  const dispPtrT model = dispatchOf(callById(
      dispatchOf(callById(part, 24681, DISPATCH_PROPERTYGET)).get(), 254, DISPATCH_METHOD,
      {_variant_t(1L), profilesArg, i0,
       finite, along, depth, none, flagsArg, none, i0, r0, i0, i0, r0, i0, i0, i0, r0, r0,
       i0, i0, r0, none, flagsArg, none, i0, r0, i0, i0, r0, i0, i0, i0, r0, r0}));
  // clang-format on
  (void)SafeArrayDestroy(profiles);
  return collection::item(dispatchOf(callById(model.get(), 8, DISPATCH_PROPERTYGET)).get(), 1);
}

TEST_F(seOccurrencesTest, FaceFeaturesLeaveOutFacesParallelToThePlacement) {
  const metaFixtureC fixture(dataFolderInSource, "facefeatures.psx");
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  const dispPtrT box = extrudedBox(part.get());
  ASSERT_TRUE(box);
  // Both calls below get the same set of faces, so the difference in what they use comes from the
  // placement alone.
  const dispPtrT faces = dispatchOf(callById(box.get(), 90301, DISPATCH_PROPERTYGET, {_variant_t(1L)}));
  // The caps lie parallel to the identity's Z axis and are left out; the four sides stay.
  EXPECT_TRUE(
      createFeatureFromFaces(part.get(), box.get(), matrixC4x4<double>::identity(), faces.get(), -2.0));
  // Z along the model X: the two sides facing X are left out.
  matrixC4x4<double> sideways = matrixC4x4<double>::identity();
  // X is turned to minus the model's Z so that the axes stay right-handed: (0, 0, -1) cross (0, 1,
  // 0) is (1, 0, 0), the new Z. Four faces remain in this case too: the two caps and the two sides
  // facing Y.
  sideways.setRow(0, {0.0, 0.0, -1.0});
  sideways.setRow(2, {1.0, 0.0, 0.0});
  EXPECT_TRUE(createFeatureFromFaces(part.get(), box.get(), sideways, faces.get(), 3.0));
  // Saved once after both calls. They work on the same box, so both features sit under its one
  // protrusion and are compared together, in order.
  const metaObjectC form = saved(part.get());
  metaTreePtrT built =
      childNamed(metaops::firstChild(childNamed(metaops::firstChild(childNamed(form.getThis(), "MODELS")),
                                                "EXTRUDEDPROTRUSIONS")),
                 "FACEFEATURES");
  EXPECT_TRUE(sameTree(built, fixture.expected("FACEFEATURES")));
}

TEST_F(seOccurrencesTest, ThreadsFillTheHoleData) {
  const metaFixtureC fixture(dataFolderInSource, "holedata.psx");
  for (const char* name : {"METRIC_INCH_BASE", "TRAPEZOID_SHORTER", "WITHIN_LENGTH", "CUT_LENGTH"}) {
    // A new part for each thread, so the saved hole data holds only what this thread wrote. It is
    // closed at the end of the pass.
    const dispPtrT part = addDocument("SolidEdge.PartDocument");
    const dispPtrT collection = dispatchOf(callById(part.get(), 24682, DISPATCH_PROPERTYGET));
    const dispPtrT data =
        dispatchOf(callById(collection.get(), 90401, DISPATCH_METHOD, {_variant_t(37L), _variant_t(0.0)}));
    // The same name picks the thread here and the expected hole data below, so a new case needs
    // both entries in the fixture. The thread stays in a local because the wrapper is built on its
    // bare pointer.
    const metaObjectC thread = fixture.input(name);
    fillHoleDataFromThread(m3dAnnotationThreadC(thread.getThis(), false), data.get());
    const metaObjectC form = saved(part.get());
    EXPECT_TRUE(sameTreeWithin(childNamed(form.getThis(), "HOLEDATA"), fixture.expected(name), 1e-9)) << name;
    document::close(part.get());
  }
}

TEST(seThreadLength, IsTheFeatureDiameterSpan) {
  const metaFixtureC fixture(dataFolderInSource, "holedata.psx");
  // Uses the same thread as one of the hole data cases. The expected length is about 9.899,
  // compared closely because it is computed here and does not pass through a saved document.
  const metaObjectC thread = fixture.input("TRAPEZOID_SHORTER");
  EXPECT_NEAR(threadFeatureLength(m3dAnnotationThreadC(thread.getThis(), false).getThreadSpecification()),
              std::sqrt(2.0) * 7.0, 1e-12);
}

TEST(seDrilling, BuildableDrillingsAsTheCountersinkMeetsTheCounterbore) {
  const metaFixtureC fixture(dataFolderInSource, "drillings.psx");
  struct caseS {
    const char* name;
    bool buildable;
  };
  // A countersink or a counterbore alone can be built. SINK_90 and SINK_MISMATCH are the pair that
  // tells a fitting combination from one that does not fit, and a conic drilling or one with a
  // feature at its end is refused.
  const caseS cases[] = {
      {"PLAIN", true},   {"CONIC", false},         {"END_COUNTERSINK", false}, {"END_COUNTERBORE", false},
      {"SINK_90", true}, {"SINK_MISMATCH", false}, {"COUNTERBORE_ONLY", true}, {"COUNTERSINK_ONLY", true},
  };
  for (const caseS& c : cases) {
    const metaObjectC drilling = fixture.input(c.name);
    EXPECT_EQ(isBuildableDrilling(m3dFeatDrillingC(drilling.getThis(), false)), c.buildable) << c.name;
  }
}

TEST(sePlanes, CoincidenceWantsParallelNormalsAndAPointOnTheOther) {
  struct caseS {
    const char* name;
    double normal1[3], point1[3], normal2[3], point2[3];
    bool coincident;
  };
  // The distance limit lies between 1e-7 and 1e-5, yet a tilt of 1e-7 is already refused, so
  // parallelism is judged far more strictly. The distance is multiplied by the length of normal 2:
  // 1e-7 times 20 is 2e-6 and fails, 1e-6 times 0.5 is 5e-7 and passes. Scaling by normal 1, of
  // length 3, would give 3e-7 and 3e-6 and turn both answers round.
  const caseS cases[] = {
      {"the same plane", {0, 0, 1}, {1, 2, 0}, {0, 0, 1}, {5, -3, 0}, true},
      {"opposite normals", {0, 0, 1}, {0, 0, 0}, {0, 0, -1}, {2, 2, 0}, true},
      {"apart by 1e-7", {0, 0, 1}, {0, 0, 1e-7}, {0, 0, 1}, {0, 0, 0}, true},
      {"apart by 1e-5", {0, 0, 1}, {0, 0, 1e-5}, {0, 0, 1}, {0, 0, 0}, false},
      {"crossing normals", {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, false},
      {"slightly tilted", {0, 1e-7, 1}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, false},
      {"unnormalised, the distance scaled by normal 2",
       {0, 0, 3},
       {0, 0, 0},
       {0, 0, 20},
       {0, 0, 1e-7},
       false},
      {"unnormalised, close enough", {0, 0, 3}, {0, 0, 0}, {0, 0, 0.5}, {0, 0, 1e-6}, true},
  };
  for (const caseS& c : cases)
    EXPECT_EQ(arePlanesCoincident(c.normal1, c.point1, c.normal2, c.point2), c.coincident) << c.name;
}

}  // namespace
