// The attribute step of a built part against the Solid Edge stand-in, with the host in-process for
// the translated texts: the attribute map, the section-view flag, the identification property,
// the material and the physical properties over the cases of partattributes.psx, read back from
// the saved document, the status texts and the call journal.
#include "solidedge/sePartAttributes.h"
#include "solidedge/sePropertyAttributes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "QuilCadComm/userMessages.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "quilcore/mzIResourceRegistry.h"
#include "quilcore/mzITranslationRegistry.h"
#include "seCatalogHostTestSupport.h"
#include "sePartFinishTestSupport.h"
#include "solidedge/seDocAttr.h"
#include "solidedge/seDocument.h"
#include "translator/translatorQuery.h"
#include "zentrova/zentrovaHost.h"

// The English catalog of the test program's module (data/separtfinish_tests_en.ts).
extern const mzComResourceTableS sePartFinishTestCatalog;

namespace {

using namespace selink;

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "partattributes.psx");
  return f;
}

// The case's part (IN) with its classification text: the text form of its CLASSES tree, or its
// TEXT as it stands; none without either.
metaObjectC partOf(const std::string& name) {
  metaObjectC part = fixture().input(name);
  const metaTreePtrT node = fixture().caseNode(name);
  mzComStringC text;
  if (metaTreePtrT classes = childNamed(node, "CLASSES"))
    text = metaObjectC(metaops::firstChild(classes), false).toText();
  else if (metaTreePtrT given = childNamed(node, "TEXT"))
    text = metaObjStrC(given, false).getOrEmpty();
  if (!text.isEmpty())
    metaObjStrC(m3dPartC(part.getThis(), false).getPartAttr().getSafeAttr(mzComStringC("CLASSIFICATIONINFO")),
                false)
        .set(text);
  return part;
}

// What the saved document holds of the attributes: SAVED( PROPERTYSETS SECTIONVIEW
// PHYSICALPROPERTYTYPES PHYSICALPROPERTIES MATERIAL ), those that are there, with the text of
// "TAVORINIDSTR" replaced by the block it reads as.
metaObjectC attributesOf(const metaObjectC& saved) {
  metaObjectC result = metaObjectC::create(mzComStringC("SAVED"), true);
  for (const char* field :
       {"PROPERTYSETS", "SECTIONVIEW", "PHYSICALPROPERTYTYPES", "PHYSICALPROPERTIES", "MATERIAL"})
    if (metaTreePtrT found = childNamed(saved.getThis(), field))
      (void)result.insertAttr(nullptr, nullptr, found, 1);
  for (metaTreePtrT set = metaops::firstChild(childNamed(result.getThis(), "PROPERTYSETS")); set;
       set = metaops::nextSibling(set)) {
    for (metaTreePtrT property = metaops::firstChild(childNamed(set, "PROPERTIES")); property;
         property = metaops::nextSibling(property)) {
      if (textsOf(childNamed(property, "NAME")) != std::vector<std::string>{"TAVORINIDSTR"}) continue;
      const seDocAttrC block =
          seDocAttrC::fromText(metaObjStrC(childNamed(property, "VALUE"), false).getOrEmpty());
      (void)metaObjectC(property, false).setAttr(mzComStringC("VALUE"), block.getThis(), 1);
    }
  }
  return result;
}

struct attributesCaseS {
  const char* name;                    // the case of partattributes.psx
  const char* statusText;              // what the step adds to the application's status texts
  const char* failingClass = nullptr;  // a member that fails at every call (E_FAIL)
  const char* failingMember = nullptr;
};

const attributesCaseS attributesCases[] = {
    {"FULL", ""},
    {"NO_IDENT", ""},
    {"NEITHER_FLAG", ""},
    {"UNKNOWN_MATERIAL", "Material name: Gold is not in the material table\n"},
    {"NO_MATERIAL_TABLE", "Material name: Steel is not in the material table\n", "Application",
     "GetMaterialTable"},
    {"GIVEN_MASS", ""},
    {"NO_MASS_NOR_DENSITY", ""},
    {"NO_ZKT_ENTRY", ""},
    {"NOT_A_CLASS", ""},
    {"UNREADABLE", ""},
};

// The host registers the English catalog of the program's module for the translated texts.
class sePartAttributesTest : public sePartFinishTest {
 protected:
  void SetUp() override {
    sePartFinishTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(host_.start(sePartFinishTestCatalog));
  }
  void TearDown() override {
    host_.stop();
    sePartFinishTest::TearDown();
  }
  static std::string statusTexts() {
    char texts[4096] = {};
    (void)seControl().statusTexts(texts, sizeof texts);
    return texts;
  }

  seCatalogHostC host_;
};

TEST_F(sePartAttributesTest, TheSavedPartCarriesTheCatalogsAttributes) {
  for (const attributesCaseS& c : attributesCases) {
    SCOPED_TRACE(c.name);
    // No document is open: the new one is "doc1" again.
    seControl().reset();
    const dispPtrT document = boxesPart();
    ASSERT_TRUE(document);
    const metaObjectC neutral = partOf(c.name);
    const m3dPartC part(neutral.getThis(), false);
    seControl().reset();
    for (const auto& [className, member] :
         std::vector<std::pair<const char*, const char*>>{{"PropertySets", "Save"},
                                                          {"Application", "GetMaterialTable"},
                                                          {"MatTable", "ApplyMaterial"},
                                                          {"Application", "StatusBar"},
                                                          {"Body", "Volume"},
                                                          {"Model", "ComputePhysicalProperties"},
                                                          {"PartDocument", "SetPhysicalProperties"}})
      seControl().addJournalFilter(className, member);
    if (c.failingClass) seControl().addRule(c.failingClass, c.failingMember, 0, static_cast<int32_t>(E_FAIL));
    const std::string before = statusTexts();
    std::vector<std::string> messages;
    {
      m3dMessageLogC log;
      ASSERT_TRUE(log.ready());
      EXPECT_NO_THROW(
          writePartDocumentAttributes(document.get(), part, part.getCreationOptions(), app_.get()));
      messages = log.messages("sePartAttributes.cpp");
    }
    // The steps' entries, and the status text's message logged as it is shown.
    std::vector<std::string> logged{"Add document attributes", "Set Section View flag"};
    if (*c.statusText) logged.emplace_back(c.statusText, std::strlen(c.statusText) - 1);
    EXPECT_EQ(messages, logged);
    EXPECT_TRUE(sameTreeWithin(journal().getThis(), fixture().part(c.name, "CALLS"), 1e-12));
    EXPECT_EQ(statusTexts().substr(before.size()), c.statusText);
    seControl().reset();
    EXPECT_TRUE(
        sameTreeWithin(attributesOf(saved(document.get())).getThis(), fixture().expected(c.name), 1e-12));
    metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    const mzComStringC ident = part.getMIdent(state);
    mzComStringC stored;
    const bool found = getPropAttr(document::propertySets(document.get()).get(), mzComStringC("Custom"),
                                   mzComStringC("TAVORINIDSTR"), stored);
    EXPECT_EQ(found, !ident.isEmpty());
    if (found) {
      metaObjectVirtualDataBaseC::attrStateE identState = metaObjectVirtualDataBaseC::attrNotFound;
      const seDocAttrC block = seDocAttrC::fromText(stored);
      EXPECT_EQ(metaObjStrC(block.getSafeAttr(mzComStringC("IDENT")), false).get(identState), ident);
    }
    document::close(document.get());
  }
}

// The unreadable case's text reads once it is closed; the exact values default to 0.
TEST(seExactPhysicalProperties, ATextThatReadsGivesTheValuesAndOneThatDoesNotNone) {
  const mzComStringC unreadable =
      metaObjStrC(childNamed(fixture().caseNode("UNREADABLE"), "TEXT"), false).getOrEmpty();
  struct caseS {
    const char* what;
    mzComStringC text;
    bool found;
    double mass;
  };
  const caseS cases[] = {
      {"closed", unreadable + mzComStringC(")"), true, 3.5},
      {"unreadable", unreadable, false, -1.0},
      {"empty", mzComStringC(), false, -1.0},
  };
  for (const caseS& c : cases) {
    seExactPhysicalPropertiesS values{-1.0, -1.0, -1.0};
    EXPECT_EQ(readExactPhysicalProperties(c.text, values), c.found) << c.what;
    EXPECT_EQ(values.mass, c.mass) << c.what;
    EXPECT_EQ(values.volume, c.found ? 0.0 : -1.0) << c.what;
    EXPECT_EQ(values.density, c.found ? 0.0 : -1.0) << c.what;
  }
}

}  // namespace
