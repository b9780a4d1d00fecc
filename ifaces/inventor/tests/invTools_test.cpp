// The Inventor tools of names and texts, the first view, body counts, named work axes and long
// texts in property sets, against the stand-in's documents (tools.psx): journals and saved property
// sets compared with the fixture. The assembly whose bodies are counted is a small automation
// object of the test's own whose occurrences hold the stand-in's parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoControl.h"
#include "cad/automation/autoObject.h"
#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/invRelease.h"
#include "inventor/invtools.h"

namespace {

using namespace invtoolstest;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "tools.psx");
  return f;
}

TEST(invtools, NamesAndColourTexts) {
  struct nameCaseS {
    std::u16string text;
    const char* valid;
  };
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
  const colourCaseS colours[] = {
      {255, 127.5, 0, "RGB(255,127.5,0)"},
      {0.1, 1.0 / 3, 1e-20, "RGB(0.1,0.33333333333333,1e-20)"},
  };
  for (const colourCaseS& c : colours)
    EXPECT_EQ(makeRgbText(c.red, c.green, c.blue).toStdString(), c.text) << c.text;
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
  const caseS cases[] = {
      {"HIDE_FIRST", false, false, false},
      {"SHOW_NEW", true, false, true},
      {"TURN_FIRST", false, true, true},
      {"TURN_NEW", true, true, true},
  };
  for (const caseS& c : cases) {
    // Only the view that a case starts with (none for an empty collection).
    while (ids::collection::countOf(views.get()) > 0)
      (void)ids::callById(item(views.get(), 1).get(), 90034, DISPATCH_METHOD);
    if (!c.empty) (void)method(views.get(), ids::view::add);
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

// ---- the test's assembly ----

enum : DISPID { idOccurrences = ids::definition::occurrences };

const cadauto::autoClassS& definitionClass() {
  static const cadauto::autoClassS cls{
      .name = "ComponentDefinitionOfTest",
      .members = cadauto::members(
          cadauto::bagProperty(ids::object::type, u"Type", "Type", VT_I4, true),
          cadauto::bagProperty(ids::definition::document, u"Document", "Document", VT_DISPATCH, true)),
  };
  return cls;
}
const cadauto::autoClassS& occurrenceClass() {
  static const cadauto::autoClassS cls{
      .name = "OccurrenceOfTest",
      .members =
          cadauto::members(cadauto::childGetter(ids::occurrence::definition, u"Definition", "definition")),
  };
  return cls;
}
const cadauto::autoClassS& occurrencesClass() {
  static const cadauto::autoClassS cls{
      .name = "OccurrencesOfTest",
      .collection = cadauto::autoCollectionS{ids::collection::count, ids::collection::item, false},
  };
  return cls;
}
const cadauto::autoClassS& assemblyDefinitionClass() {
  static const cadauto::autoClassS cls{
      .name = "AssemblyDefinitionOfTest",
      .members = cadauto::members(cadauto::childGetter(idOccurrences, u"Occurrences", "occurrences")),
      .onCreate = [](cadauto::autoObjectC& o) { o.addChild("occurrences", occurrencesClass()); },
  };
  return cls;
}
const cadauto::autoClassS& assemblyClass() {
  static const cadauto::autoClassS cls{
      .name = "AssemblyOfTest",
      .type = cadauto::autoClassS::typeS{12291, ids::object::type},
      .members = cadauto::members(
          cadauto::childGetter(ids::document::componentDefinition, u"ComponentDefinition", "definition")),
      .onCreate = [](cadauto::autoObjectC& o) { o.addChild("definition", assemblyDefinitionClass()); },
  };
  return cls;
}

// An occurrence of the assembly whose definition has the type and the document.
void addOccurrence(cadauto::autoObjectC& assembly, int32_t type, IDispatch* document) {
  cadauto::autoObjectC* occurrence =
      assembly.child("definition")->child("occurrences")->addItem(occurrenceClass());
  cadauto::autoObjectC* definition = occurrence->addChild("definition", definitionClass());
  definition->setProperty("Type", _variant_t(static_cast<long>(type)));
  definition->setProperty("Document", _variant_t(document));
}

TEST_F(invToolsDocumentTest, SolidBodiesOfAPartOfAnAssemblyAndOfOtherDocuments) {
  const dispPtrT part = newDocument(12290);
  EXPECT_EQ(countSolidBodies(part.get()), 1) << "a part of the stand-in has one body";
  const auto testControl = cadauto::autoControlC::create({"invtoolstest", "", nullptr, nullptr});
  const cadauto::autoRefC assembly = cadauto::autoObjectC::create(testControl, assemblyClass(), "asm");
  ASSERT_TRUE(assembly);
  EXPECT_EQ(countSolidBodies(assembly->dispatch()), 0) << "no occurrences";
  for (int k = 0; k < 3; ++k) addOccurrence(*assembly, 100000000 + k, part.get());
  // A definition of the virtual type has no bodies to count, whatever its document.
  addOccurrence(*assembly, ids::object::virtualDefinitionType, part.get());
  EXPECT_EQ(countSolidBodies(assembly->dispatch()), 3) << "each occurrence of the part counts";
  // A sub-assembly holding the assembly twice.
  const cadauto::autoRefC top = cadauto::autoObjectC::create(testControl, assemblyClass(), "top");
  addOccurrence(*top, 100000000, assembly->dispatch());
  addOccurrence(*top, 100000000, assembly->dispatch());
  addOccurrence(*top, 100000000, part.get());
  EXPECT_EQ(countSolidBodies(top->dispatch()), 7);
  for (int32_t type : {12292, 12294}) EXPECT_EQ(countSolidBodies(newDocument(type).get()), 0) << type;
  EXPECT_THROW(countSolidBodies(nullptr), _com_error);
}

TEST_F(invToolsDocumentTest, WorkAxisFoundByItsExactName) {
  const dispPtrT part = newDocument(12290);
  const dispPtrT axes = child(definitionOf(part.get()).get(), ids::definition::workAxes);
  for (const char* name : {"CP1_Z", "Achse2"}) {
    const dispPtrT axis = method(axes.get(), idWorkAxisAdd,
                                 {_variant_t(point(0, 0, 0).get()), _variant_t(vector(0, 0, 1).get())});
    ids::putProperty(axis.get(), ids::workGeometry::name, _variant_t(name));
  }
  const dispPtrT found = findWorkAxisByName(part.get(), mzComStringC("Achse2"));
  EXPECT_EQ(found.get(), item(axes.get(), 2).get());
  EXPECT_FALSE(findWorkAxisByName(part.get(), mzComStringC("achse2"))) << "another letter case";
  EXPECT_FALSE(findWorkAxisByName(part.get(), mzComStringC("CP1")));
}

// The text of length characters "0123456789..." from the letter first.
mzComStringC longText(int length, char first) {
  std::string text;
  for (int k = 0; k < length; ++k) text += static_cast<char>(k % 10 == 9 ? first : '0' + k % 10);
  return mzComStringC(text.c_str());
}

// The user-defined property set of a saved document.
metaObjectC userDefinedSet(const metaObjectC& saved) {
  metaTreePtrT sets = childNamed(saved.getThis(), "PROPERTYSETS");
  for (metaTreePtrT set = sets ? metaops::firstChild(sets) : nullptr; set; set = metaops::nextSibling(set))
    if (textsOf(childNamed(set, "NAME")) == std::vector<std::string>{"Inventor User Defined Properties"})
      return copyTree(set);
  ADD_FAILURE() << "no user-defined set";
  return metaObjectC();
}

TEST_F(invToolsDocumentTest, LongTextsAreWrittenInNumberedChunksOfAHundredAndLeaveNoStaleChunk) {
  struct caseS {
    const char* name;
    int before;  // a text written first (0: none)
    int length;
  };
  const caseS cases[] = {
      {"LONG_EMPTY", 0, 0},
      {"LONG_100", 0, 100},
      {"LONG_101", 0, 101},
      {"LONG_250", 0, 250},
      {"LONG_250_AFTER_450", 450, 250},
      {"LONG_EMPTY_AFTER_250", 250, 0},
  };
  for (const caseS& c : cases) {
    const dispPtrT part = newDocument(12290);
    const dispPtrT set = method(child(part.get(), ids::document::propertySets).get(), ids::collection::item,
                                {_variant_t("Inventor User Defined Properties")});
    if (c.before) setLongTextProperty(set.get(), mzComStringC("N"), longText(c.before, 'x'));
    setLongTextProperty(set.get(), mzComStringC("N"), longText(c.length, 'y'));
    const metaObjectC written = userDefinedSet(saved(part.get(), std::string(c.name) + ".ipt"));
    EXPECT_TRUE(sameTree(written.getThis(), fixture().part(c.name, "SET"))) << c.name;
  }
  EXPECT_THROW(setLongTextProperty(nullptr, mzComStringC("N"), mzComStringC("a")), _com_error);
  EXPECT_NO_THROW(setLongTextProperty(nullptr, mzComStringC("N"), mzComStringC()))
      << "an empty text touches nothing";
}

}  // namespace
