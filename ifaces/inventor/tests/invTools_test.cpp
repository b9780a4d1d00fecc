// The Inventor tools of names and texts, the first view, body counts, named work axes and long
// texts in property sets, against the stand-in's documents (tools.psx): journals and saved property
// sets compared with the fixture. Bodies are counted in the stand-in's own assemblies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/invRelease.h"
#include "inventor/invtools.h"

namespace {

using namespace invtoolstest;

// Loaded from tools.psx on the first call and kept in a function-local static, so the tests that
// compare against it share one parsed copy.
const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "tools.psx");
  return f;
}

TEST(invtools, NamesAndColourTexts) {
  struct nameCaseS {
    std::u16string text;
    const char* valid;
  };
  // Each character other than a letter, digit or underscore becomes one underscore, and neighbours
  // are not merged: in the second text the two non-ASCII letters give two underscores, so
  // replacement goes by character and not by UTF-8 byte. An empty name stays empty.
  const nameCaseS names[] = {
      {u"M8x1,25 Bolt-DIN", "M8x1_25_Bolt_DIN"},
      {u"Gr\u00f6\u00dfe 3", "Gr__e_3"},
      {u"", ""},
      {u"Plane_XY.1", "Plane_XY_1"},
  };
  for (const nameCaseS& c : names)
    EXPECT_EQ(makeValidInvName(mzComStringC::fromUtf16(c.text.c_str())).toStdString(), c.valid) << c.valid;
  struct colourCaseS {
    double red, green, blue;
    const char* text;
  };
  // Components are written as given, neither rounded to integers nor scaled: 255 gets no decimal
  // point, 127.5 keeps its fraction, a third is cut to a limited number of digits and 1e-20 stays
  // in exponent form.
  const colourCaseS colours[] = {
      {255, 127.5, 0, "RGB(255,127.5,0)"},
      {0.1, 1.0 / 3, 1e-20, "RGB(0.1,0.33333333333333,1e-20)"},
  };
  for (const colourCaseS& c : colours)
    EXPECT_EQ(makeRgbText(c.red, c.green, c.blue).toStdString(), c.text) << c.text;
  // Compared with the link's own translation instead of a literal, so the check holds whatever
  // text the translation yields.
  EXPECT_EQ(translateModuleText("Beim Erzeugen ist ein Fehler aufgetreten.").toStdString(),
            invlink::translated("Beim Erzeugen ist ein Fehler aufgetreten.").toStdString());
}

class invToolsDocumentTest : public invToolsTest {};

TEST_F(invToolsDocumentTest, FirstViewShownAndTurnedOnEmptyAndNonEmptyViewCollections) {
  const dispPtrT part = newDocument(12290);
  const dispPtrT views = child(part.get(), ids::document::views);
  struct caseS {
    const char* name;
    bool empty;
    bool orientation;
    bool visible;
  };
  // The column visible matters only where orientation is false, since setFirstViewOrientation
  // takes no such flag. The cases with empty set start from zero views, the others from exactly
  // one.
  const caseS cases[] = {
      {"HIDE_FIRST", false, false, false},
      {"SHOW_NEW", true, false, true},
      {"TURN_FIRST", false, true, true},
      {"TURN_NEW", true, true, true},
  };
  // All cases share one document, so the views left by the previous case are removed first. Item 1
  // is taken each time because the collection shrinks with every removal.
  for (const caseS& c : cases) {
    // Only the view that a case starts with (none for an empty collection).
    while (ids::collection::countOf(views.get()) > 0)
      (void)ids::callById(item(views.get(), 1).get(), 90034, DISPATCH_METHOD);
    // Added before the journal is reset, so that this preparatory call does not show up in the
    // journal compared below.
    if (!c.empty) (void)method(views.get(), ids::view::add);
    // The reset has to come before the filters and directly ahead of the tested call: the journal
    // then holds only what that call does to the views, the view and its camera.
    control().reset();
    control().addJournalFilter("Views", nullptr);
    control().addJournalFilter("View", nullptr);
    control().addJournalFilter("Camera", nullptr);
    if (c.orientation)
      setFirstViewOrientation(views.get(), 10759);
    else
      showFirstView(views.get(), c.visible);
    EXPECT_TRUE(journalIs(fixture(), c.name)) << c.name;
  }
  EXPECT_THROW(showFirstView(nullptr, true), _com_error);
}

// ---- assemblies of the stand-in ----

// Occurrences.Add (file, transient matrix) and AddVirtual (name, matrix) of the stand-in.
enum : DISPID { idAddOccurrence = 90701, idAddVirtualOccurrence = 90702 };

// The assembly's definition's occurrences, each added at the identity.
void addOccurrence(IDispatch* assembly, DISPID add, const _variant_t& fileOrName, IDispatch* geometry) {
  const dispPtrT definition = ids::getObject(assembly, ids::document::componentDefinition);
  const dispPtrT occurrences = ids::getObject(definition.get(), ids::definition::occurrences);
  const dispPtrT identity =
      ids::dispatchOf(ids::callById(geometry, ids::transientGeometry::createMatrix, DISPATCH_METHOD));
  // A fatal assertion leaves only this helper, not the calling test, and needs the helper to
  // return void. The caller carries on, and a missing occurrence then shows up as a wrong body
  // count too.
  ASSERT_TRUE(ids::dispatchOf(
      ids::callById(occurrences.get(), add, DISPATCH_METHOD, {fileOrName, _variant_t(identity.get())})));
}

TEST_F(invToolsDocumentTest, SolidBodiesOfAPartOfAnAssemblyAndOfOtherDocuments) {
  const dispPtrT part = newDocument(12290);
  EXPECT_EQ(countSolidBodies(part.get()), 1) << "a part of the stand-in has one body";
  (void)saved(part.get(), "body.ipt");
  // Occurrences are added from a file, so the part has to be saved before this path is used.
  const _variant_t partFile(at("body.ipt").c_str());
  const dispPtrT assembly = newDocument(12291);
  EXPECT_EQ(countSolidBodies(assembly.get()), 0) << "no occurrences";
  for (int k = 0; k < 3; ++k) addOccurrence(assembly.get(), idAddOccurrence, partFile, geometry_.get());
  // A virtual component's definition holds no document and no bodies.
  addOccurrence(assembly.get(), idAddVirtualOccurrence, _variant_t("virtual"), geometry_.get());
  EXPECT_EQ(countSolidBodies(assembly.get()), 3) << "each occurrence of the part counts";
  // An assembly holding that one twice as a sub-assembly, and the part.
  (void)saved(assembly.get(), "sub.iam");
  const _variant_t subFile(at("sub.iam").c_str());
  const dispPtrT top = newDocument(12291);
  for (const _variant_t* file : {&subFile, &subFile, &partFile})
    addOccurrence(top.get(), idAddOccurrence, *file, geometry_.get());
  // Sub-assemblies are counted through, once per occurrence: 3 + 3 bodies from the two uses of
  // sub.iam and 1 from the part give 7.
  EXPECT_EQ(countSolidBodies(top.get()), 7);
  // Documents of other types count as zero bodies instead of raising an error; only the null
  // document below throws.
  for (int32_t type : {12292, 12294}) EXPECT_EQ(countSolidBodies(newDocument(type).get()), 0) << type;
  EXPECT_THROW(countSolidBodies(nullptr), _com_error);
}

TEST_F(invToolsDocumentTest, WorkAxisFoundByItsExactName) {
  const dispPtrT part = newDocument(12290);
  const dispPtrT axes = child(definitionOf(part.get()).get(), ids::definition::workAxes);
  for (const char* name : {"CP1_Z", "Achse2"}) {
    // The axes are created in the order of the names, so "Achse2" is item 2 of the collection,
    // which the lookup below relies on.
    const dispPtrT axis = method(axes.get(), idWorkAxisAdd,
                                 {_variant_t(point(0, 0, 0).get()), _variant_t(vector(0, 0, 1).get())});
    ids::putProperty(axis.get(), ids::workGeometry::name, _variant_t(name));
  }
  const dispPtrT found = findWorkAxisByName(part.get(), mzComStringC("Achse2"));
  // Compares interface pointers, so the search must return the collection's own axis and not
  // merely one with an equal name.
  EXPECT_EQ(found.get(), item(axes.get(), 2).get());
  EXPECT_FALSE(findWorkAxisByName(part.get(), mzComStringC("achse2"))) << "another letter case";
  // "CP1" is only the beginning of the existing "CP1_Z"; a prefix must not match.
  EXPECT_FALSE(findWorkAxisByName(part.get(), mzComStringC("CP1")));
}

// The text of length characters "0123456789..." from the letter first.
mzComStringC longText(int length, char first) {
  std::string text;
  // Every tenth character is the marker letter, the rest count 0 to 8: length 12 with 'y' gives
  // "012345678y01". Texts written with different markers can therefore be told apart in the saved
  // set.
  for (int k = 0; k < length; ++k) text += static_cast<char>(k % 10 == 9 ? first : '0' + k % 10);
  return mzComStringC(text.c_str());
}

// The user-defined property set of a saved document.
metaObjectC userDefinedSet(const metaObjectC& saved) {
  metaTreePtrT sets = childNamed(saved.getThis(), "PROPERTYSETS");
  // Returns a copy of the matching set, because the caller passes a temporary tree that is gone
  // once its statement ends.
  for (metaTreePtrT set = sets ? metaops::firstChild(sets) : nullptr; set; set = metaops::nextSibling(set))
    if (textsOf(childNamed(set, "NAME")) == std::vector<std::string>{"Inventor User Defined Properties"})
      return copyTree(set);
  // A non-fatal failure, since gtest's fatal ones cannot be used in a function that returns a
  // value; the empty object lets the caller continue.
  ADD_FAILURE() << "no user-defined set";
  return metaObjectC();
}

TEST_F(invToolsDocumentTest, LongTextsAreWrittenInNumberedChunksOfAHundredAndLeaveNoStaleChunk) {
  struct caseS {
    const char* name;
    int before;  // a text written first (0: none)
    int length;
  };
  // The lengths sit around the chunk size: 100 just fills one chunk, 101 spills a single character
  // into a second, and 250 splits into 100, 100 and 50. Writing 250 after 450 goes from five
  // chunks to three, so the fourth and fifth would be the stale ones.
  const caseS cases[] = {
      {"LONG_EMPTY", 0, 0},
      {"LONG_100", 0, 100},
      {"LONG_101", 0, 101},
      {"LONG_250", 0, 250},
      {"LONG_250_AFTER_450", 450, 250},
      {"LONG_EMPTY_AFTER_250", 250, 0},
  };
  for (const caseS& c : cases) {
    // A new part for each case keeps properties of one case out of the next one's set.
    const dispPtrT part = newDocument(12290);
    const dispPtrT set = method(child(part.get(), ids::document::propertySets).get(), ids::collection::item,
                                {_variant_t("Inventor User Defined Properties")});
    // Uses the same property name as the write that follows, so the second text replaces a longer
    // one; its 'x' markers would reveal any remains.
    if (c.before) setLongTextProperty(set.get(), mzComStringC("N"), longText(c.before, 'x'));
    setLongTextProperty(set.get(), mzComStringC("N"), longText(c.length, 'y'));
    const metaObjectC written = userDefinedSet(saved(part.get(), std::string(c.name) + ".ipt"));
    EXPECT_TRUE(sameTree(written.getThis(), fixture().part(c.name, "SET"))) << c.name;
  }
  // One character is enough to need the set, so a null set throws here, unlike with the empty text
  // in the next check.
  EXPECT_THROW(setLongTextProperty(nullptr, mzComStringC("N"), mzComStringC("a")), _com_error);
  EXPECT_NO_THROW(setLongTextProperty(nullptr, mzComStringC("N"), mzComStringC()))
      << "an empty text touches nothing";
}

}  // namespace
