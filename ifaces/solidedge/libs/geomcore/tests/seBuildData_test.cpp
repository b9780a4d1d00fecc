// The part builder's records against the Solid Edge stand-in: the part's model, the paged stores
// and their name index (which must answer as the walk does), the shared empty feature records,
// the pointer store, the adjustable part, reference counts, and the document creation from a
// template, read back from the call journal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seDocument.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;

// The references object holds.
ULONG referencesOf(IDispatch* object) {
  // Release answers the count left after it, so the pair reads the count without changing it: an
  // object holding 3 goes to 4, back to 3, and 3 is returned.
  object->AddRef();
  return object->Release();
}

// The neutral items of the fixture builddata.psx, in order.
class itemsC {
 public:
  // root_ is read through fixture_, so fixture_ has to stay declared before root_: members are
  // initialised in the order of their declaration, not of this list.
  itemsC() : fixture_(dataFolderInSource, "builddata.psx"), root_(fixture_.input("ITEMS")) {
    const metaTreePtrT items = childNamed(root_.getThis(), "ITEMS");
    metaTreePtrT child = nullptr;
    // The call overwrites child with its own next sibling, and the loop ends when there is none.
    // The nodes collected are plain pointers into the tree that root_ views, so they are good only
    // as long as this object lives.
    for ((void)store().getFirstChild(items, &child); child; (void)store().getNextSibling(child, &child))
      nodes_.push_back(child);
  }
  // Each call makes a new view of the same root node, so two results compare equal by getThis()
  // though they are separate objects.
  m3dPartC part() const { return m3dPartC(root_.getThis(), false); }
  // The index-th item of that element name.
  metaTreePtrT nth(const std::string& name, size_t index) const {
    // The index is counted down only on a name that matches, because && stops before it otherwise.
    // For ("BASE", 1) the first BASE sees 1 and leaves 0, the second sees 0 and is returned, and a
    // CUT between them counts for nothing.
    for (metaTreePtrT node : nodes_)
      if (keyOf(node) == name && index-- == 0) return node;
    // The failure is not fatal: the caller goes on with a null node.
    ADD_FAILURE() << "no " << name;
    return nullptr;
  }

 private:
  metaFixtureC fixture_;
  metaObjectC root_;
  std::vector<metaTreePtrT> nodes_;
};

// Googletest makes a new fixture object for each test, so the nodes in items_ are read anew and
// outlive the parts and records a test body builds over them.
class seBuildDataTest : public seStandinTest {
 protected:
  // A new part document from the kind alone.
  dispPtrT newPart() { return addDocument("SolidEdge.PartDocument"); }
  dispPtrT partFrom(const std::string& templateFile) {
    selink::dispatchCallC call;
    _variant_t result;
    // The template goes in before the kind, the reverse of the order in which Add declares them,
    // as IDispatch arguments are laid out last first.
    call.add(_bstr_t(templateFile.c_str()));
    call.add(_bstr_t(u"SolidEdge.PartDocument"));
    EXPECT_EQ(call.callMethod(documents_.get(), _bstr_t(u"Add"), result), 0);
    return secomtools::dispatchOf(result);
  }
  itemsC items_;
};

TEST_F(seBuildDataTest, ThePartTakesTheFirstModelOnlyWhenThereIsOne) {
  const dispPtrT empty = newPart();
  const dispPtrT two = partFrom(dataFolder + "/twomodels.par");
  ASSERT_TRUE(empty && two);
  const dispPtrT models = dispatchOf(callById(two.get(), 24681, DISPATCH_PROPERTYGET));
  // The case proves something only if the document really has two models, so the count is checked
  // before the first is told from the second.
  ASSERT_EQ(static_cast<LONG>(callById(models.get(), 5, DISPATCH_PROPERTYGET)), 2);
  const dispPtrT first = dispatchOf(callById(models.get(), 0, DISPATCH_METHOD, {_variant_t(1L)}));
  const dispPtrT second = dispatchOf(callById(models.get(), 0, DISPATCH_METHOD, {_variant_t(2L)}));

  const struct caseS {
    const char* what;
    IDispatch* document;
    IDispatch* model;
  } cases[] = {{"no models", empty.get(), nullptr}, {"two models", two.get(), first.get()}};
  for (const caseS& c : cases) {
    // Counted outside the block below, so that the difference inside it is the builder's alone and
    // its end can be checked against the same number.
    const ULONG before = referencesOf(c.document);
    {
      gen3dPartC part(items_.part(), c.document);
      EXPECT_EQ(part.document.get(), c.document) << c.what;
      EXPECT_EQ(part.model.get(), c.model) << c.what;
      EXPECT_NE(part.model.get(), second.get()) << c.what;
      EXPECT_EQ(part.newModelPending, 1) << c.what;
      EXPECT_EQ(part.currentSketch, nullptr) << c.what;
      EXPECT_EQ(part.getThis(), items_.part().getThis()) << c.what << ": views the neutral part";
      EXPECT_EQ(referencesOf(c.document), before + 1) << c.what << ": one reference taken";
    }
    EXPECT_EQ(referencesOf(c.document), before) << c.what << ": released with the part";
  }
  EXPECT_FALSE(items_.part().getThis() == nullptr) << "the neutral part outlives its builder";
}

// The error comes out of the constructor, so the line after it is reached only when nothing was
// thrown. An exception of another type is not caught here and fails the test as well.
TEST_F(seBuildDataTest, ANullDocumentRaisesThePointerError) {
  try {
    gen3dPartC part(items_.part(), nullptr);
    ADD_FAILURE() << "no error";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
}

// The index answers every name as the walk over the same records does.
TEST_F(seBuildDataTest, NameLookupsAnswerAsTheWalk) {
  const dispPtrT document = newPart();
  gen3dPartC part(items_.part(), document.get());
  for (size_t k = 0; k < 5; ++k) part.appendPlane()->ovrThis(items_.nth("PLANE", k), false);
  (void)part.appendPlane();  // no node yet
  for (size_t k = 0; k < 3; ++k) part.appendSketch()->ovrThis(items_.nth("SKETCH", k), false);
  // The features mix element names on purpose: a record's index is its place in the store, so the
  // only CUT used, "Bore", is expected at 1 and not at 0.
  part.appendFeature(m3dFeatGenC(items_.nth("BASE", 0), false));
  part.appendFeature(m3dFeatGenC(items_.nth("CUT", 0), false));
  part.appendFeature(m3dFeatGenC(items_.nth("BASE", 1), false));

  // Serves the planes and the features alike, since both record types convert to m3dFeatGenC.
  const auto planeName = [](const m3dFeatGenC& r) {
    return r.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  };
  // The cast has getName looked up in m3dFeatGenC and not in seSketchDataC.
  const auto sketchName = [](const seSketchDataC& r) {
    return static_cast<const m3dFeatGenC&>(r).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  };
  // expected is the index of the first record with the name, or -1. "Top" gives 0 although the
  // plane at 3 has that name too, "top" is another name and gives 1, and a name kept in one store
  // is not found through another.
  const struct caseS {
    char store;  // p planes, s sketches, f features
    const char* name;
    int64_t expected;
  } cases[] = {
      {'p', "Top", 0},      {'p', "top", 1},     {'p', "TOP", -1},    {'p', "Side", 2},     {'p', "", 4},
      {'p', "Profile", -1}, {'s', "Profile", 0}, {'s', "profile", 1}, {'s', "PROFILE", -1}, {'s', "Top", -1},
      {'f', "Boss", 0},     {'f', "Bore", 1},    {'f', "boss", -1},   {'f', "", -1},        {'f', "Side", -1},
  };
  // Twice: the second round answers from the index built by the first.
  for (int round = 0; round < 2; ++round) {
    for (const caseS& c : cases) {
      const mzComStringC name(c.name);
      int64_t walked = -1;
      int64_t found = -1;
      if (c.store == 'p') {
        walked = sebuild::findByWalk(part.planes, name, planeName);
        const sePlaneDataC* record = part.findPlane(name);
        // Subtracting from the first record gives an index only while the records lie in one page.
        // Six planes, three sketches and three features stay below the eight a page holds; a test
        // with nine records could not compute it this way.
        found = record ? record - &part.planes[0] : -1;
      } else if (c.store == 's') {
        walked = sebuild::findByWalk(part.sketches, name, sketchName);
        const seSketchDataC* record = part.findSketch(name);
        found = record ? record - &part.sketches[0] : -1;
      } else {
        walked = sebuild::findByWalk(part.features, name, planeName);
        const seFeatureDataC* record = part.findFeature(name);
        found = record ? record - &part.features[0] : -1;
      }
      // The walk is held against the table first and the index against the walk second, so a
      // failure shows whether the expected data or the index is off.
      EXPECT_EQ(walked, c.expected) << c.store << " " << c.name;
      EXPECT_EQ(found, walked) << c.store << " " << c.name << " round " << round;
    }
  }
}

// Records given their node after a lookup are found as the walk would find them.
TEST_F(seBuildDataTest, ARecordNamedAfterALookupIsFoundInBuildingOrder) {
  const dispPtrT document = newPart();
  gen3dPartC part(items_.part(), document.get());
  sePlaneDataC* early = part.appendPlane();
  sePlaneDataC* late = part.appendPlane();
  const mzComStringC top("Top");
  // This miss must not be remembered: the same name has to be found as soon as a record gets its
  // node.
  EXPECT_EQ(part.findPlane(top), nullptr) << "no record has a node";
  late->ovrThis(items_.nth("PLANE", 0), false);
  EXPECT_EQ(part.findPlane(top), late);
  early->ovrThis(items_.nth("PLANE", 3), false);  // also "Top", built first
  // The answer moves from late to early, because the place in the store decides and not the moment
  // of naming. An index that kept its earlier hit would still answer late.
  EXPECT_EQ(part.findPlane(top), early);
  EXPECT_EQ(part.findPlane(mzComStringC("Side")), nullptr);
}

// Callers keep pointers to records while they append more, so growing a store must add a page and
// never move what is there. The addresses are noted at each append and compared after the ninth.
TEST_F(seBuildDataTest, TheNinthRecordStartsAPageAndEarlierRecordsStay) {
  const dispPtrT document = newPart();
  gen3dPartC part(items_.part(), document.get());
  std::vector<const void*> planes, sketches, features;
  for (int k = 0; k < 9; ++k) {
    planes.push_back(part.appendPlane());
    sketches.push_back(part.appendSketch());
    features.push_back(part.appendFeature(m3dFeatGenC(items_.nth("BASE", 0), false)));
    // Checked after the append: k = 7 is the eighth record and still fits the first page, k = 8 is
    // the ninth and needs the second.
    const uint32_t pages = k < 8 ? 1 : 2;
    EXPECT_EQ(part.planes.pageCount(), pages) << k;
    EXPECT_EQ(part.sketches.pageCount(), pages) << k;
    EXPECT_EQ(part.features.pageCount(), pages) << k;
  }
  for (uint32_t k = 0; k < 9; ++k) {
    EXPECT_EQ(&part.planes[k], planes[k]) << k;
    EXPECT_EQ(&part.sketches[k], sketches[k]) << k;
    EXPECT_EQ(&part.features[k], features[k]) << k;
  }
  EXPECT_EQ(part.firstFeature(), features.front());
  EXPECT_EQ(part.lastFeature(), features.back());
}

TEST_F(seBuildDataTest, AFullStoreThatGetsNoPageRaisesAndKeepsItsRecords) {
  const dispPtrT document = newPart();
  gen3dPartC part(items_.part(), document.get());
  std::vector<sePlaneDataC*> kept;
  // Eight records fill the first page exactly, so the next append cannot succeed without a new
  // one.
  for (int k = 0; k < 8; ++k) {
    kept.push_back(part.appendPlane());
    kept.back()->ovrThis(items_.nth("PLANE", 0), false);
  }
  {
    // With no page to be had, the full plane store fails on its ninth record, while the feature
    // and variable stores, which are empty, fail on their very first.
    const pagemem::allocationLimitC none(0);
    EXPECT_THROW((void)part.appendPlane(), std::bad_alloc);
    EXPECT_THROW((void)part.appendFeature(m3dFeatGenC(items_.nth("BASE", 0), false)), std::bad_alloc);
    EXPECT_THROW(part.addAdjustableVariable(document.get(), _bstr_t(u"Dimension1")), std::bad_alloc);
  }
  // The counts show that a failed append leaves no half-made record behind.
  EXPECT_EQ(part.planes.count(), 8u);
  EXPECT_EQ(part.features.count(), 0u);
  EXPECT_EQ(part.adjustVars.count(), 0u);
  for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(&part.planes[k], kept[k]) << k;
  // All eight planes were given the same node, so the lookup has to choose the first of them, and
  // it still works after the failed append.
  EXPECT_EQ(part.findPlane(mzComStringC("Top")), kept.front());
  EXPECT_NE(part.appendPlane(), nullptr) << "pages come again once memory does";
}

// firstFeature and lastFeature give a record even when the store is empty, so callers need no null
// check. As one pair serves all parts, anything written into it would show up in every other part
// without features.
TEST_F(seBuildDataTest, APartWithoutFeaturesAnswersTwoSharedEmptyRecords) {
  const dispPtrT document = newPart();
  gen3dPartC one(items_.part(), document.get());
  gen3dPartC other(items_.part(), document.get());
  seFeatureDataC* first = one.firstFeature();
  seFeatureDataC* last = one.lastFeature();
  EXPECT_NE(first, last);
  EXPECT_EQ(first, other.firstFeature()) << "shared by all parts";
  EXPECT_EQ(last, other.lastFeature()) << "shared by all parts";
  for (const seFeatureDataC* record : {first, last}) {
    EXPECT_EQ(record->feature.get(), nullptr);
    EXPECT_FALSE(record->isValidObj());
    EXPECT_EQ(record->extraFeatures.count(), 0u);
  }
}

TEST_F(seBuildDataTest, DefaultRecordsHoldNothing) {
  const sePlaneDataC plane;
  EXPECT_EQ(plane.normal, vectorC3d<double>(0, 0, 0));
  EXPECT_EQ(plane.rootPoint, vectorC3d<double>(0, 0, 0));
  EXPECT_EQ(plane.refPlane.get(), nullptr);
  const seSketchDataC sketch;
  EXPECT_EQ(sketch.plane, nullptr);
  EXPECT_FALSE(sketch.profiles || sketch.revolveAxis);
  const genSketchDataC drawing;
  EXPECT_FALSE(drawing.chainStart || drawing.lastElement || drawing.profile || drawing.revolveAxis);
  const adjustableVarC variable;
  EXPECT_FALSE(variable.object);
  EXPECT_TRUE(!variable.name);
}

// Assignment borrows the node and copies every pointer with a reference of its own.
TEST_F(seBuildDataTest, AssignedRecordsShareNodesAndCountReferences) {
  const dispPtrT a = newPart();
  const dispPtrT b = newPart();
  const ULONG aBefore = referencesOf(a.get());
  const ULONG bBefore = referencesOf(b.get());
  {
    seFeatureDataC source(m3dFeatGenC(items_.nth("BASE", 0), false));
    // reset takes over the pointer without counting it, so the reference it will later release is
    // added here. Assigning a dispPtrT, as done further down, counts by itself.
    a->AddRef();
    source.feature.reset(a.get());
    source.extraFeatures.append(b.get());
    source.extraFeatures.append(a.get());
    seFeatureDataC target(m3dFeatGenC(items_.nth("CUT", 0), false));
    // The target starts with more entries than the source, three against two, so the assignment
    // has to release old ones as well as take new ones.
    target.extraFeatures.append(b.get());
    target.extraFeatures.append(b.get());
    target.extraFeatures.append(b.get());
    // a is held by the source's feature and extra feature, which makes 2; b once by the source and
    // three times by the target, which makes 4.
    EXPECT_EQ(referencesOf(a.get()), aBefore + 2);
    EXPECT_EQ(referencesOf(b.get()), bBefore + 4);
    target = source;
    EXPECT_EQ(target.getThis(), source.getThis());
    EXPECT_EQ(target.feature.get(), a.get());
    ASSERT_EQ(target.extraFeatures.count(), 2u);
    EXPECT_EQ(target.extraFeatures[0], b.get());
    EXPECT_EQ(target.extraFeatures[1], a.get());
    EXPECT_EQ(referencesOf(a.get()), aBefore + 4) << "feature and extra feature, twice";
    EXPECT_EQ(referencesOf(b.get()), bBefore + 2) << "the target's three released, one taken";

    sePlaneDataC plane;
    plane.ovrThis(items_.nth("PLANE", 1), false);
    plane.normal = {0, 0, 1};
    plane.rootPoint = {1, 2, 3};
    plane.refPlane = a;
    sePlaneDataC copy;
    copy = plane;
    EXPECT_EQ(copy.getThis(), plane.getThis());
    EXPECT_EQ(copy.normal, plane.normal);
    EXPECT_EQ(copy.rootPoint, plane.rootPoint);
    EXPECT_EQ(copy.refPlane.get(), a.get());
    // Two more than before: one for plane's refPlane and one for its copy's.
    EXPECT_EQ(referencesOf(a.get()), aBefore + 6);

    seSketchDataC sketch;
    sketch.ovrThis(items_.nth("SKETCH", 0), false);
    // A bare pointer to the plane record, copied as an address and not counted. The plane has to
    // outlive the sketches that point to it, as it does here by being declared first.
    sketch.plane = &plane;
    sketch.profiles = a;
    sketch.revolveAxis = b;
    seSketchDataC sketchCopy;
    // Gives the copy an axis to let go of. If the assignment failed to release it, a would stand
    // at +9 below and not at +8.
    sketchCopy.revolveAxis = a;
    sketchCopy = sketch;
    EXPECT_EQ(sketchCopy.getThis(), sketch.getThis());
    EXPECT_EQ(sketchCopy.plane, &plane);
    EXPECT_EQ(sketchCopy.profiles.get(), a.get());
    EXPECT_EQ(sketchCopy.revolveAxis.get(), b.get());
    EXPECT_EQ(referencesOf(a.get()), aBefore + 8);
    EXPECT_EQ(referencesOf(b.get()), bBefore + 4);

    genSketchDataC drawing(items_.nth("SKETCH", 1));
    drawing.chainStart = b;
    drawing.chainStartKind = 760091584;
    drawing.lastElement = a;
    drawing.lastKind = -1654322688;
    drawing.fixElements = 1;
    genSketchDataC drawingCopy;
    drawingCopy = drawing;
    EXPECT_EQ(drawingCopy.getThis(), drawing.getThis());
    EXPECT_EQ(drawingCopy.chainStart.get(), b.get());
    EXPECT_EQ(drawingCopy.chainStartKind, 760091584);
    EXPECT_EQ(drawingCopy.lastElement.get(), a.get());
    EXPECT_EQ(drawingCopy.lastKind, -1654322688);
    EXPECT_EQ(drawingCopy.fixElements, 1);
    EXPECT_FALSE(drawingCopy.profile || drawingCopy.revolveAxis);
    // The drawing and its copy each hold a as lastElement and b as chainStart, so both counts rise
    // by two, from 8 to 10 and from 4 to 6.
    EXPECT_EQ(referencesOf(a.get()), aBefore + 10);
    EXPECT_EQ(referencesOf(b.get()), bBefore + 6);
  }
  EXPECT_EQ(referencesOf(a.get()), aBefore);
  EXPECT_EQ(referencesOf(b.get()), bBefore);
}

TEST_F(seBuildDataTest, ThePointerStoreReservesWholePagesAndCopiesReferences) {
  // Any n above zero takes n / 8 + 1 pages, rounded down: 7 gives 1, 8 gives 2 and 16 gives 3. A
  // reserve that fills a page thus brings the next one at once, unlike the record stores, where
  // eight records still have one page.
  const struct caseS {
    uint32_t n;
    uint32_t pages;
  } cases[] = {{0, 0}, {1, 1}, {7, 1}, {8, 2}, {9, 2}, {16, 3}};
  for (const caseS& c : cases) {
    seDispStoreC store;
    store.reserve(c.n);
    // The reserved entries count as present from the start and read as null until they are set.
    EXPECT_EQ(store.count(), c.n) << c.n;
    EXPECT_EQ(store.pageCount(), c.pages) << c.n;
    for (uint32_t k = 0; k < c.n; ++k) EXPECT_EQ(store[k], nullptr) << c.n;
  }
  const dispPtrT document = newPart();
  const ULONG before = referencesOf(document.get());
  {
    seDispStoreC source;
    // The document goes in at the odd places 1, 3, 5 and 7 and null at the other five, so nine
    // entries hold four references. Null entries have to be stored and copied like the rest.
    for (int k = 0; k < 9; ++k) source.append(k % 2 ? document.get() : nullptr);
    seDispStoreC target;
    target.append(document.get());
    EXPECT_EQ(referencesOf(document.get()), before + 5);
    target = source;
    EXPECT_EQ(target.count(), 9u);
    EXPECT_EQ(target.pageCount(), 2u);
    for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(target[k], source[k]) << k;
    // The target's own reference is released and four are taken: 5 - 1 + 4 = 8.
    EXPECT_EQ(referencesOf(document.get()), before + 8);
    // Reserving nothing empties the store and releases its four references, leaving those of the
    // source.
    target.reserve(0);
    EXPECT_EQ(referencesOf(document.get()), before + 4);
  }
  EXPECT_EQ(referencesOf(document.get()), before);
}

TEST_F(seBuildDataTest, MakeAdjustableHandsOverTheVariablesInOrder) {
  const struct caseS {
    const char* what;
    int variables;
    bool answersFalse;
    const char* fixture;
  } cases[] = {
      {"no variables", 0, false, "adjustableNone.journal"},
      {"two variables", 2, false, "adjustableTwo.journal"},
      {"two variables, S_FALSE", 2, true, "adjustableTwoFalse.journal"},
  };
  for (const caseS& c : cases) {
    // Rules and filters of the case before must not reach the making of this case's document.
    seControl().reset();
    const dispPtrT document = newPart();
    const dispPtrT variables = dispatchOf(callById(document.get(), 8193, DISPATCH_PROPERTYGET));
    std::vector<dispPtrT> made;
    for (const char* name : {"Width", "Height"}) {
      made.push_back(
          dispatchOf(callById(variables.get(), 22, DISPATCH_METHOD, {_variant_t(name), _variant_t("1")})));
    }
    // The filters and the rule are set only after the document and its variables exist, so that
    // they bear on the builder's calls and not on this preparation.
    seControl().reset();
    seControl().addJournalFilter("PartDocument", "AdjustablePart");
    seControl().addJournalFilter("AdjustablePart", nullptr);
    // The 1 is S_FALSE, a success code in COM, and makeAdjustable is expected to answer 0 for it
    // as for S_OK.
    if (c.answersFalse) seControl().addRule("AdjustablePart", "SetAdjustableVariables", 0, 1);
    const ULONG before = referencesOf(made[0].get());
    {
      gen3dPartC part(items_.part(), document.get());
      // The names run against the order of adding, so a list sorted by name would not match the
      // journal.
      const char* names[] = {"Dimension2", "Dimension1"};
      for (int k = 0; k < c.variables; ++k) part.addAdjustableVariable(made[k].get(), _bstr_t(names[k]));
      // The part holds one reference to each variable added, and none when the case adds none; the
      // check after the block shows it given back.
      EXPECT_EQ(referencesOf(made[0].get()), before + (c.variables ? 1 : 0)) << c.what;
      EXPECT_EQ(part.makeAdjustable(), 0) << c.what;
    }
    EXPECT_EQ(referencesOf(made[0].get()), before) << c.what;
    EXPECT_TRUE(journalIs(c.fixture)) << c.what;
    document::close(document.get());
  }
}

// createDocFromTemplate from the test data folder, so that the template's name is relative.
class seCreateDocTest : public seStandinTest {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(dataFolder);
    seStandinTest::SetUp();
  }
  void TearDown() override {
    seStandinTest::TearDown();
    fs::current_path(saved_);
  }
  fs::path saved_;
};

TEST_F(seCreateDocTest, TheDocumentComesFromTheTemplateOrFromTheKind) {
  const struct caseS {
    const char* what;
    const char* progId;
    const char* templateName;
    bool found;  // the template exists
    double unitBase;
    int32_t nextKind;        // the kind the stand-in makes (0: that of the text)
    const char* failingAdd;  // a rule on "Add": nothing comes back
    bool made;
    const char* fixture;
  } cases[] = {
      {"template present", "SolidEdge.PartDocument", "template part.par", true, 1.0, 0, nullptr, true,
       "createFromTemplate.journal"},
      {"no template name, millimetres", "SolidEdge.PartDocument", "", false, 25.4, 0, nullptr, true,
       "createMillimetres.journal"},
      {"missing template, other unit", "SolidEdge.PartDocument", "missing.par", false, 1000.0, 0, nullptr,
       true, "createOtherUnit.journal"},
      {"assembly, no template", "SolidEdge.AssemblyDocument", "", false, 25.4, 0, nullptr, true,
       "createAssembly.journal"},
      {"Add answers nothing", "SolidEdge.PartDocument", "", false, 25.4, 0, "Add", false,
       "createNothing.journal"},
      {"not the kind's interface", "SolidEdge.PartDocument", "", false, 25.4, 8, nullptr, false,
       "createOtherKind.journal"},
  };
  for (const caseS& c : cases) {
    // A log for each case, so that the one message expected at the end is not mixed with those of
    // earlier cases.
    const m3dMessageLogC log;
    ASSERT_TRUE(log.ready());
    seControl().reset();
    seControl().addJournalFilter("Documents", "Add");
    seControl().addJournalFilter("UnitOfMeasure", "Value");
    if (c.failingAdd) seControl().addRule("Documents", c.failingAdd, 0, static_cast<int32_t>(E_FAIL));
    if (c.nextKind) seControl().setNextKind(c.nextKind);
    dispPtrT made;
    createDocFromTemplate(mzComStringC(c.progId), mzComStringC(c.templateName), c.unitBase, documents_.get(),
                          made);
    // In the last case Add does make a document, but of another kind than was asked for, and made
    // has to stay empty just as when Add fails.
    EXPECT_EQ(static_cast<bool>(made), c.made) << c.what;
    EXPECT_TRUE(journalIs(c.fixture)) << c.what;
    const std::string logged =
        std::string(c.found ? "Template found: " : "Template not found: ") + c.templateName;
    // The whole list is compared, so a second message from the same source file fails the case
    // too.
    EXPECT_EQ(log.messages("seBuildData.cpp"), std::vector<std::string>{logged}) << c.what;
    if (made) document::close(made.get());
  }
}

}  // namespace
