// Extended attributes, language lists, creation options, classification records and document
// names over the document fixtures of docattr.psx.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaCrc.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

// Keeps a missing attribute apart from one whose text is empty: the first gives this mark, the
// second "".
const char* const kNone = "<none>";

std::string text(const mzComStringC& value) { return metaops::utf8(value); }

// The value text of an attribute view, or kNone for a view without node.
std::string valueOf(const mExtAttrBaseC& attribute) {
  return attribute.isValidObj() ? text(attribute.getValueString()) : kNone;
}

// As valueOf, but for a class record, so a lookup that finds no class shows up as kNone and not as
// an empty id.
std::string classIdOf(const mDocClassifyIdInfoC& info) {
  return info.isValidObj() ? text(info.getClassId(metaObjectVirtualDataBaseC::ATTRVALUEREF)) : kNone;
}

// The part of the PART case with its attribute block, its creation options and its parsed
// classification text.
class documentFixtureC : public ::testing::Test {
 protected:
  // The members are initialized in the order of their declaration, each from earlier ones: the
  // fixture gives the tree, the tree the document, the document its attributes and options, and
  // the attributes the classification text. Reordering the declarations would use members before
  // they are built.
  documentFixtureC()
      : fixture_("docattr.psx"),
        tree_(fixture_.input("PART")),
        document(tree_.getThis(), false),
        attributes(document.getSafeAttr(mzComStringC("PARTATTR")), false),
        options(document.getSafeAttr(mDocumentCreationOptionsC::getClassKey()), false),
        classification_(metaObjectC::createFromString(
            attributes.getClassificationInfo(metaObjectVirtualDataBaseC::ATTRVALUEREF), true, 0)),
        classes(classification_.getThis(), false) {}

  metaFixtureC fixture_;
  metaObjectC tree_;
  mDocumentC document;
  mDocumentAttrC attributes;
  mDocumentCreationOptionsC options;
  // The classification is stored as text inside the attribute block. It is parsed into a tree of
  // its own, which this member keeps while classes is a view on it.
  metaObjectC classification_;
  mDocClassifyListC classes;
};

TEST_F(documentFixtureC, AnswersATableOfLookups) {
  // If the text did not parse, many rows below would fail for this one reason, so the test stops
  // here.
  ASSERT_TRUE(classes.isValidObj()) << "the classification text does not read";
  const mDocClassifyInfoC eclass = classes.getClassificationByName(mzComStringC("ECLASS"));
  // The lookup is stored as a function and runs in the loop below, where a failure is reported
  // with the label in what.
  struct rowS {
    const char* what;
    std::function<std::string()> lookup;
    std::string expected;
  };
  // Numbers come back as text with at most 14 digits: "weight" gives "0.1" and a third
  // "0.33333333333333". An element without registered class is found but has no value text, so it
  // gives "", while a missing attribute gives kNone.
  const rowS rows[] = {
      // Attributes: names without regard to case, the first match wins.
      {"Color", [&] { return valueOf(attributes.getExtAttrList().getExtAttr(mzComStringC("Color"))); },
       "red"},
      {"COLOR", [&] { return valueOf(attributes.getExtAttrList().getExtAttr(mzComStringC("COLOR"))); },
       "red"},
      {"weight 0.1", [&] { return valueOf(attributes.getExtAttrList().getExtAttr(mzComStringC("weight"))); },
       "0.1"},
      {"a third, 14 digits",
       [&] { return valueOf(attributes.getExtAttrList().getExtAttr(mzComStringC("Third"))); },
       "0.33333333333333"},
      {"variable", [&] { return valueOf(attributes.getExtAttrList().getExtAttr(mzComStringC("size"))); },
       "M12"},
      {"unregistered element",
       [&] { return valueOf(attributes.getExtAttrList().getExtAttr(mzComStringC("Odd"))); }, ""},
      {"missing attribute",
       [&] { return valueOf(attributes.getExtAttrList().getExtAttr(mzComStringC("Mass"))); }, kNone},
      // Languages: the language, then "default" with the flag, then the block's own list.
      {"de",
       [&] { return valueOf(attributes.getLanguageAttr(mzComStringC("de"), mzComStringC("title"), 0)); },
       "Schraube"},
      {"fr with default",
       [&] { return valueOf(attributes.getLanguageAttr(mzComStringC("fr"), mzComStringC("Title"), 1)); },
       "Screw"},
      {"fr without default",
       [&] { return valueOf(attributes.getLanguageAttr(mzComStringC("fr"), mzComStringC("Title"), 0)); },
       kNone},
      {"language ids with regard to case",
       [&] { return valueOf(attributes.getLanguageAttr(mzComStringC("DE"), mzComStringC("Title"), 1)); },
       "Screw"},
      {"de, own list",
       [&] { return valueOf(attributes.getLanguageAttr(mzComStringC("de"), mzComStringC("Color"), 1)); },
       "red"},
      {"de, own list without default",
       [&] { return valueOf(attributes.getLanguageAttr(mzComStringC("de"), mzComStringC("Color"), 0)); },
       kNone},
      {"list of fr with default",
       [&] {
         // There is no list for "fr", so with the flag set the list of "default" is returned and
         // its "Title" is "Screw". With 0, as in the next row, there is no list at all.
         return valueOf(
             attributes.getLanguageAttrList(mzComStringC("fr"), 1).getExtAttr(mzComStringC("Title")));
       },
       "Screw"},
      {"list of fr without default",
       [&] { return attributes.getLanguageAttrList(mzComStringC("fr"), 0).isValidObj() ? "list" : kNone; },
       kNone},
      // Creation options: one setting for both spellings; an empty VAL is missing.
      {"DocOnSave",
       [&] { return text(options.getSetting(mzComStringC("DocOnSave"), 0).getValOr(mzComStringC("-"))); },
       "saveHook"},
      {"docOnSave",
       [&] { return text(options.getSetting(mzComStringC("docOnSave"), 0).getValOr(mzComStringC("-"))); },
       "saveHook"},
      {"documentState",
       [&] { return std::to_string(options.getSetting(mzComStringC("documentState"), 0).getValueAsInt(-1)); },
       "3"},
      {"empty VAL as text",
       [&] { return text(options.getSetting(mzComStringC("DocClose"), 0).getValOr(mzComStringC("dflt"))); },
       "dflt"},
      {"empty VAL as number",
       [&] { return std::to_string(options.getSetting(mzComStringC("DocClose"), 0).getValueAsInt(7)); }, "7"},
      {"a VAL that is no number is not the default",
       [&] { return std::to_string(options.getSetting(mzComStringC("count"), 0).getValueAsInt(7)); }, "0"},
      {"missing setting",
       [&] { return text(options.getSetting(mzComStringC("nothing"), 0).getValOr(mzComStringC("dflt"))); },
       "dflt"},
      {"attribute map",
       [&] {
         // Goes from the setting to the attribute list of its first map entry and reads "author"
         // there. The capitals find the same setting as "DocOnSave" above.
         return valueOf(options.getSetting(mzComStringC("DOCONSAVE"), 0)
                            .getFirstAttrList()
                            .getExtAttr(mzComStringC("author")));
       },
       "me"},
      {"attribute map key",
       [&] {
         // Reads the key of that first map entry, not its attributes.
         return text(
             options.getSetting(mzComStringC("DOCONSAVE"), 0).getAttrMap().getItem(0).getKey().getOrEmpty());
       },
       "props"},
      // Classification: the first system of a name, classes by id and by parent list.
      {"classification by name",
       [&] { return eclass.getThis() == classes.getItem(0).getThis() ? "first" : "other"; }, "first"},
      {"names with regard to case",
       [&] { return classes.getClassificationByName(mzComStringC("eclass")).isValidObj() ? "found" : kNone; },
       kNone},
      {"classes of 23",
       [&] { return std::to_string(eclass.getClassesByClassId(mzComStringC("23")).count()); }, "2"},
      {"classes of 23-1",
       [&] { return std::to_string(eclass.getClassesByClassId(mzComStringC("23-1")).count()); }, "1"},
      {"class 1 of 23", [&] { return classIdOf(eclass.getClassByClassId(mzComStringC("23"), 1)); }, "23-12"},
      {"class 1 of 23-11, past the end",
       [&] { return classIdOf(eclass.getClassByClassId(mzComStringC("23-11"), 1)); }, kNone},
      {"class by variable",
       [&] {
         // Searches the classes of "23" for one whose variable named "length" has the value "50".
         // keyVarName selects the name as the field to compare.
         return classIdOf(eclass.findClassByVar(mzComStringC("23"), mDocClassifyVarInfoC::keyVarName(),
                                                mzComStringC("length"), mzComStringC("50")));
       },
       "23-12"},
      {"class by variable, no value",
       [&] {
         // The variable exists but no class has "60" for it. Both name and value have to match, so
         // the result has no node.
         return classIdOf(eclass.findClassByVar(mzComStringC("23"), mDocClassifyVarInfoC::keyVarName(),
                                                mzComStringC("length"), mzComStringC("60")));
       },
       kNone},
      {"variable by id",
       [&] {
         return text(eclass.getClassByClassId(mzComStringC("23"), 0)
                         .getVarValueById(mzComStringC("V2"), mzComStringC("dflt")));
       },
       "M12"},
      {"variable by id, default",
       [&] {
         // No variable has the id "V9", so the text passed as the second argument comes back.
         return text(eclass.getClassByClassId(mzComStringC("23"), 0)
                         .getVarValueById(mzComStringC("V9"), mzComStringC("dflt")));
       },
       "dflt"},
      {"variable by name",
       [&] {
         // Class 1 of "23" is "23-12", the same class that findClassByVar finds by "length" and
         // "50" above.
         return text(eclass.getClassByClassId(mzComStringC("23"), 1)
                         .getVarValue(mzComStringC("length"), mzComStringC()));
       },
       "50"},
      {"variable of another system",
       [&] {
         // Follows a second system from its name down to the id of a variable, which shows that
         // the lookup stays within the chosen system.
         return text(classes.getClassificationByName(mzComStringC("PLACE"))
                         .getClassByClassId(mzComStringC("CONNPT"), 0)
                         .getVarByName(mzComStringC("axis"))
                         .getVarId());
       },
       "P1"},
      // Names: NAME has 12 characters.
      {"generic name, maximum 20", [&] { return text(document.getGenericName(20)); }, "DIN933-M12x4"},
      {"generic name, maximum 10", [&] { return text(document.getGenericName(10)); }, "ZKT_1870831058"},
      {"generic name, no maximum", [&] { return text(document.getGenericName(-1)); }, "DIN933-M12x4"},
      {"short generic name, maximum 24", [&] { return text(document.getShortGenericName(24)); },
       "DIN933hexagonheadscrew"},
  };
  // For a maximum of 10 the name is "ZKT_1870831058", which is what makeValidName gives below for
  // "DIN 933 hexagon head screw". The replacement is thus built from that longer text and not from
  // "DIN933-M12x4".
  for (const rowS& row : rows) EXPECT_EQ(row.lookup(), row.expected) << row.what;
}

TEST_F(documentFixtureC, SettingsByNameAndPrefix) {
  const mDocumentCreationOptionSettingsC settings = options.getSettings();
  // Counted before the two calls with the create flag 1. The setting exists, so both spellings
  // have to lead to the one node and the count may not grow.
  const int32_t before = settings.countItems();
  EXPECT_EQ(options.getSetting(mzComStringC("DocOnSave"), 1).getThis(),
            options.getSetting(mzComStringC("docOnSave"), 1).getThis());
  EXPECT_EQ(settings.countItems(), before);

  // The prefix is compared without regard to case, and the keys come back as stored and in the
  // order of the list.
  const pageMemC<mzComStringC, 8> keys = settings.getKeysWithPrefix(mzComStringC("DOC"));
  std::vector<std::string> got;
  for (uint32_t i = 0; i < keys.count(); ++i) got.push_back(text(keys[i]));
  EXPECT_EQ(got, (std::vector<std::string>{"doconsave", "documentstate", "docclose"}));
  // "onsave" stands inside "doconsave" but not at its start, so it is no prefix.
  EXPECT_EQ(settings.getKeysWithPrefix(mzComStringC("onsave")).count(), 0u);
}

TEST_F(documentFixtureC, CreationOptionsAndIntegerValuesByTheirCallersNames) {
  // getCreationOptions reaches the one "CREAOPTS" of the document.
  EXPECT_EQ(document.getCreationOptions().getThis(), options.getThis());
  struct rowS {
    const char* name;
    int32_t expected;
  };
  // getValueInt: the string service's conversion, 0 for an empty or non-numeric text.
  const rowS rows[] = {{"DocumentState", 3}, {"docclose", 0}, {"count", 0}, {"absent", 0}};
  for (const rowS& row : rows) {
    EXPECT_EQ(document.getCreationOptions().getSetting(mzComStringC(row.name), 0).getValueInt(), row.expected)
        << row.name;
  }
}

TEST(mDocumentCreationOptionsC, ReadingAndCreatingChangeTheTreeAsExpected) {
  metaFixtureC fixture("docattr.psx");
  const metaObjectC read = fixture.input("CREAREAD");
  const mDocumentCreationOptionsC readOptions(metaObjectC(read.getThis(), false));
  // With the flag 0 a missing setting is not created. The comparison with OUT covers whatever else
  // the read leaves in the tree.
  EXPECT_FALSE(readOptions.getSetting(mzComStringC("DocOnSave"), 0).isValidObj());
  EXPECT_TRUE(sameTree(read.getThis(), fixture.expected("CREAREAD")));

  const metaObjectC added = fixture.input("CREAADD");
  const mDocumentCreationOptionsC addOptions(added.getThis(), false);
  // With the flag 1 the missing setting is created. The second call with another spelling has to
  // find it again, or the list would hold the same setting twice.
  const mDocumentCreationOptionSettingC setting = addOptions.getSetting(mzComStringC("DocOnSave"), 1);
  EXPECT_TRUE(setting.isValidClass());
  EXPECT_EQ(addOptions.getSetting(mzComStringC("docOnSave"), 1).getThis(), setting.getThis());
  EXPECT_TRUE(sameTree(added.getThis(), fixture.expected("CREAADD")));

  // Keys read from a file are met in any case, as the callers spell them.
  const metaObjectC spelt = fixture.input("CREASPELT");
  const mDocumentCreationOptionsC speltOptions(spelt.getThis(), false);
  struct spellingS {
    const char* name;
    const char* value;
  };
  const spellingS spellings[] = {{"FileName", "bracket.par"},
                                 {"filename", "bracket.par"},
                                 {"poolPath", "out"},
                                 {"DOCBEFORESAVE", "before"},
                                 {"DocAfterSave", ""}};
  for (const spellingS& s : spellings)
    EXPECT_EQ(text(speltOptions.getSetting(mzComStringC(s.name), 0).getVal()), s.value) << s.name;
  // A third spelling with the create flag set must lead to the stored "FileName". If it were added
  // instead, one setting would be spread over two entries.
  EXPECT_EQ(speltOptions.getSetting(mzComStringC("FILENAME"), 1).getThis(),
            speltOptions.getSetting(mzComStringC("FileName"), 0).getThis())
      << "found, not added";
  const pageMemC<mzComStringC, 8> keys =
      speltOptions.getSettings().getKeysWithPrefix(mzComStringC("docbefore"));
  // Has to hold before the first key is read below; the test ends here otherwise.
  ASSERT_EQ(keys.count(), 1u);
  // The key keeps the spelling of the file, although the prefix was given in small letters.
  EXPECT_EQ(text(keys[0]), "DocBeforeSave");
  EXPECT_TRUE(sameTree(spelt.getThis(), fixture.expected("CREASPELT")));

  // A view without node answers the defaults and creates nothing.
  const mDocumentCreationOptionsC none;
  EXPECT_FALSE(none.getSetting(mzComStringC("x"), 1).isValidObj());
  // The create flag has nothing to work on without a node, so the getter falls back to its
  // argument.
  EXPECT_EQ(none.getSetting(mzComStringC("x"), 1).getValueAsInt(5), 5);
}

TEST(mDocumentCreationOptionsC, FindingASettingValueCreatesNothing) {
  // "materialfile" has no VAL on purpose: a read that appends what it misses would change this
  // tree, which the comparison of the texts before and after would show.
  const metaObjectC document = metaObjectC::createFromString(
      mzComStringC("PART( CREAOPTS( CREAOPTSETS( CREAOPTSET( KEY(\"materialfile\") ) "
                   "CREAOPTSET( KEY(\"colorambientfactor\") VAL(\"0.35\") ) ) ) )"),
      true, 0);
  ASSERT_TRUE(document.isValidObj());
  const mzComStringC before = document.toText();
  // The static lookup starts from the document's node and needs no options view. A setting without
  // value and a setting that does not exist both answer "", so the caller cannot tell them apart.
  EXPECT_EQ(
      text(mDocumentCreationOptionsC::findSettingValue(document.getThis(), mzComStringC("MaterialFile"))),
      "");
  EXPECT_EQ(text(mDocumentCreationOptionsC::findSettingValue(document.getThis(),
                                                             mzComStringC("ColorAmbientFactor"))),
            "0.35");
  EXPECT_EQ(text(mDocumentCreationOptionsC::findSettingValue(document.getThis(), mzComStringC("nothing"))),
            "");
  // A setting without value keeps having none.
  EXPECT_EQ(text(document.toText()), text(before));
}

TEST(mDocumentAttrC, LanguagesWithoutDefaultFallBackToTheOwnList) {
  metaFixtureC fixture("docattr.psx");
  const metaObjectC tree = fixture.input("NODEFAULT");
  const mDocumentAttrC attributes(tree.getThis(), false);
  // With neither "fr" nor "default" among the languages, the flag leads to the block's own list,
  // the very same node and not a copy.
  EXPECT_EQ(attributes.getLanguageAttrList(mzComStringC("fr"), 1).getThis(),
            attributes.getExtAttrList().getThis());
  EXPECT_EQ(valueOf(attributes.getLanguageAttr(mzComStringC("fr"), mzComStringC("Title"), 1)), "own");
  // "de" has a "Title" of its own, so the fallback is not used although the flag is set.
  EXPECT_EQ(valueOf(attributes.getLanguageAttr(mzComStringC("de"), mzComStringC("Title"), 1)), "Schraube");
}

TEST(mExtAttrBaseC, ClassNumbersKeysAndPrototypes) {
  // The three value classes have a number one above that of their base. The registry test below
  // takes over a key by registering its prototype with 4.
  EXPECT_EQ(mExtAttrBaseC::getClassNumber(), 2);
  EXPECT_EQ(mExtAttrStrC::getClassNumber(), 3);
  EXPECT_EQ(mExtAttrValC::getClassNumber(), 3);
  EXPECT_EQ(mExtAttrVarC::getClassNumber(), 3);
  struct keyS {
    mzComStringC key;
    const char* expected;
    // A prototype of that class is registered under the key.
    bool registered;
  };
  // Only the three classes that carry a value are found in the registry; the list and language
  // classes are reached directly by their own views.
  const keyS keys[] = {
      {mExtAttrStrC::getClassKey(), "EXTATTRSTR", true},
      {mExtAttrValC::getClassKey(), "EXTATTRVAL", true},
      {mExtAttrVarC::getClassKey(), "EXTATTRVAR", true},
      {mExtAttrListC::getClassKey(), "EXTATTRLIST", false},
      {mExtAttrLanguageIdentC::getClassKey(), "ATTRLANGIDENT", false},
      {mExtAttrLanguageListC::getClassKey(), "EXTLANGATTR", false},
  };
  for (const keyS& k : keys) {
    EXPECT_EQ(text(k.key), k.expected);
    // dynamic_cast turns a missing prototype into null as well, so one comparison covers both
    // answers.
    EXPECT_EQ(dynamic_cast<mExtAttrBaseC*>(findPrototype(metaRegistryExtAttrs, k.key)) != nullptr,
              k.registered)
        << k.expected;
  }
  // The check above accepts a prototype of any attribute class, so this one makes sure that the
  // key leads to the right class.
  EXPECT_NE(dynamic_cast<mExtAttrValC*>(findPrototype(metaRegistryExtAttrs, mExtAttrValC::getClassKey())),
            nullptr);
}

// A class of another module that takes over "EXTATTRSTR" with a higher level.
class upperStrAttrC : public mExtAttrStrC {
 public:
  using mExtAttrStrC::mExtAttrStrC;
  // Inheriting the constructors does not bring in the default one, with which the prototype below
  // is built.
  upperStrAttrC() = default;
  // Capitals make it visible which class has answered.
  mzComStringC getValueString() const override { return getValue().toUpperCase(); }
};

TEST(mExtAttrBaseC, PlainViewsAnswerThroughTheRegistry) {
  const metaObjectC attribute =
      metaObjectC::createFromString(mzComStringC("EXTATTRSTR( NAME(\"Color\") VALUE(\"red\") )"), true, 0);
  // The view has the base type, so it cannot know by itself how to read its value. The registry
  // entry for the element's key supplies the class that does.
  const mExtAttrBaseC plain(attribute.getThis(), false);
  EXPECT_EQ(text(plain.getValueString()), "red");
  {
    // The replacement lasts for this block: after it the same view answers "red" again. upper is a
    // local object, so its registration must not outlive the block.
    registryOverlayC overlay(metaRegistryExtAttrs);
    upperStrAttrC upper;
    // 4 is above the 3 of mExtAttrStrC, so this prototype takes the place of the registered one.
    registerPrototype(metaRegistryExtAttrs, mExtAttrStrC::getClassKey(), &upper, 4);
    EXPECT_EQ(text(plain.getValueString()), "RED");
    // The prototype keeps its own node after the call.
    EXPECT_FALSE(upper.isValidObj());
  }
  EXPECT_EQ(text(plain.getValueString()), "red");
  // Without a registry a plain view has no value text.
  metaObjClassRegistryC* saved = metaRegistryExtAttrs;
  // The registry is a global that other tests use too, so the pointer is put back right after the
  // one check.
  metaRegistryExtAttrs = nullptr;
  EXPECT_EQ(text(plain.getValueString()), "");
  metaRegistryExtAttrs = saved;
}

TEST(buildExtAttrFromMIdent, BuildsAttributeListsFromPartIdentifications) {
  metaFixtureC fixture("docattr.psx");
  // The names follow the length field after a closing brace or quote: 000, 012, 999 or a negative
  // number.
  for (const char* name : {"MI_PLAIN", "MI_KEEP", "MI_BRACE000", "MI_BRACE012", "MI_BRACE999",
                           "MI_BRACEMINUS", "MI_QUOTE000", "MI_QUOTE012", "MI_QUOTE999", "MI_QUOTEMINUS"}) {
    const metaObjectC list = fixture.input(name);
    std::string identification;
    // The identification is the text in WITH. Without it there is nothing to build from, and the
    // test ends.
    ASSERT_TRUE(metaops::stringTextInto(fixture.part(name, "WITH"), identification)) << name;
    // Attributes are built into the case's existing list, which is why the list and not a result
    // is compared below.
    EXPECT_EQ(buildExtAttrFromMIdent(metaops::fromUtf8(identification), mExtAttrListC(list.getThis(), false)),
              0);
    EXPECT_TRUE(sameTree(list.getThis(), fixture.expected(name))) << name;
  }
}

TEST(findMIdentAttrStart, StartsOfTheAttributePartStayInsideTheText) {
  // The first closing brace or quote that is followed by a comma is the mark. A three-character
  // length comes next, and the start is the mark's index + 5 + length, kept within the text. In
  // "{P=1},012{Q=2}ABCDEFG{A=1}" the mark is at 4, so 4 + 5 + 12 = 21; with 999 the result is held
  // at the text's length of 14, and without any mark it is 0.
  const std::pair<const char*, int32_t> cases[] = {
      {"", 0},
      {"{A=1}", 0},
      {"{P=1},000{A=1}", 9},
      {"{P=1},012{Q=2}ABCDEFG{A=1}", 21},
      // 5 + 999 past the end, 5 - 12 before the start.
      {"{P=1},999{A=1}", 14},
      {"{P=1},-12{A=1}", 0},
      // "\x7d" is the closing brace, written so that the table's own braces stay paired.
      {"ABCDEFGHIJ\x7d,-03", 12},
      // No length after the mark: three past it, which is past the end here.
      {"{P=1},abc{A=1}", 7},
      {"x\x7d,", 3},
      {"\"id\",000{A=1}", 8},
      // The earlier of the two marks counts.
      {"\"a\",000{P=1},000", 7},
  };
  for (const auto& [identification, start] : cases) {
    // This local hides the helper text() inside the loop.
    const mzComStringC text(identification);
    const int32_t found = findMIdentAttrStart(text);
    EXPECT_EQ(found, start) << identification;
    // Never before the text's start nor past its end, whatever the length field says.
    EXPECT_GE(found, 0) << identification;
    EXPECT_LE(found, text.length()) << identification;
  }
}

TEST(getMIdentMValue, TakesTheMValueBeforeTheAttributePart) {
  // Just the part before the attributes is searched: an M value after "},000" gives "". So does
  // one whose closing brace is missing, whether the text ends there or a quote mark follows.
  const std::pair<const char*, const char*> cases[] = {
      {"{M=abc}{P=1},000{A=1}", "abc"},
      {"{M=abc},000", "abc"},
      {"{P=1},000{M=abc}", ""},
      {"{M=abc", ""},
      {"{M=abc\",000", ""},
  };
  for (const auto& [identification, value] : cases) {
    EXPECT_EQ(text(getMIdentMValue(mzComStringC(identification))), value) << identification;
  }
}

TEST(metaCrc32, StandardVectors) {
  // The empty text gives 0, and 0xCBF43926 is the usual check value of CRC-32 for "123456789". The
  // same checksums return in decimal in the makeValidName table.
  const std::pair<std::string, uint32_t> cases[] = {
      {"", 0u}, {"abc", 0x352441C2u}, {"123456789", 0xCBF43926u}};
  for (const auto& [bytes, crc] : cases) {
    EXPECT_EQ(metaCrc32(bytes.data(), static_cast<uint32_t>(bytes.size())), crc) << bytes;
  }
}

TEST(makeValidName, ShortensLongNames) {
  struct caseS {
    mzComStringC name;
    // A name is kept when it is shorter than this, not when it is equal: 30 characters pass with
    // 40 but not with 30. It does not bound the result, as "a-b-c-d-e" with 5 gives a name of 15
    // characters. With -1 even "abc" is replaced, unlike getGenericName(-1), which keeps the name.
    int32_t maxLength;
    const char* expected;
  };
  // The replacement is "ZKT_" and the CRC-32 as a signed decimal number, filled with zeros to 10
  // places. "abc" has 0x352441C2 = 891568578 and gets one zero in front; "123456789" has
  // 0xCBF43926, which is -873187034 as a signed value and fills the field with its sign. Longer
  // numbers such as -1231066288 are not cut.
  const caseS cases[] = {
      {mzComStringC("abc"), -1, "ZKT_0891568578"},
      {mzComStringC("abc"), 4, "abc"},
      // 30 characters that all pass the tests.
      {mzComStringC("Screw0123456789Screw0123456789"), 20, "ZKT_0498044211"},
      {mzComStringC("Screw0123456789Screw0123456789"), 40, "Screw0123456789Screw0123456789"},
      {mzComStringC("Screw0123456789Screw0123456789"), 30, "ZKT_0498044211"},
      // Negative checksums: the sign, then zeros to fill the field.
      {mzComStringC("y"), -1, "ZKT_-069523947"},
      {mzComStringC("123456789"), -1, "ZKT_-873187034"},
      {mzComStringC("a-b-c-d-e"), 5, "ZKT_-1231066288"},
      // Characters that are neither letters nor digits go when at least 10 are left.
      {mzComStringC("DIN 933 hexagon head screw"), 24, "DIN933hexagonheadscrew"},
      {mzComStringC("DIN 933 hexagon head screw"), 22, "ZKT_1870831058"},
      // The checksum is taken over the UTF-8 bytes.
      {mzComStringC::fromThirdForm("Ma\xC3\x9F"
                                   "stab-\xC3\x9C"
                                   "bersicht"),
       12, "ZKT_1815501493"},
      {mzComStringC::fromThirdForm("Ma\xC3\x9F"
                                   "stab-\xC3\x9C"
                                   "bersicht"),
       17,
       "Ma\xC3\x9F"
       "stab\xC3\x9C"
       "bersicht"},
  };
  for (const caseS& c : cases) {
    EXPECT_EQ(text(makeValidName(c.name, c.maxLength)), c.expected) << text(c.name) << " " << c.maxLength;
  }
}

TEST(makeUniqueName, NamesDifferAlsoAcrossThreads) {
  const std::string first = text(makeUniqueName());
  const std::string second = text(makeUniqueName());
  EXPECT_NE(first, second);
  // rfind with position 0 can match only at the start, so this is a test for the prefix.
  EXPECT_EQ(first.rfind("ZKT_", 0), 0u);

  constexpr int kThreads = 4;
  constexpr int kNames = 500;
  // All inner vectors exist before the first thread starts, and each thread appends only to
  // names[t], so the test needs no lock of its own.
  std::vector<std::vector<std::string>> names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run; names is
    // shared by reference.
    threads.emplace_back([&names, t] {
      for (int i = 0; i < kNames; ++i) names[t].push_back(text(makeUniqueName()));
    });
  }
  // All threads have to end before their vectors are read below.
  for (std::thread& thread : threads) thread.join();
  // A set drops repeated names, so 4 * 500 = 2000 entries mean that no name came up twice, neither
  // within a thread nor between threads.
  std::set<std::string> distinct;
  for (const auto& list : names) distinct.insert(list.begin(), list.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kNames));
}

TEST(mDocumentC, EmptyNamesBecomeUniqueNames) {
  // NAME is there but empty, and there is no SHORTNAME.
  const metaObjectC tree = metaObjectC::createFromString(mzComStringC("PART( NAME(\"\") )"), true, 0);
  const mDocumentC document(tree.getThis(), false);
  const std::string name = text(document.getGenericName(20));
  EXPECT_EQ(name.rfind("ZKT_", 0), 0u) << name;
  // The made-up name is not kept in the document: a second call gives a different one. A caller
  // that needs a stable name has to hold on to the first answer.
  EXPECT_NE(name, text(document.getGenericName(20)));
  // Asking for the name has appended the missing SHORTNAME, so this read changes the document.
  EXPECT_TRUE(document.hasAttr(mzComStringC("SHORTNAME")));
}

}  // namespace
