// Custom properties and summary information written from the catalog's attributes, and the
// numbered names of attribute instances, against the SolidWorks stand-in: log lines read back
// from the core's log, written documents compared with expected files.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "QuilCadWin/tests/cadWinTestSupport.h"
#include "QuilMetaApi/metaObject.h"
#include "solidworks/swAttributes.h"
#include "swLinkDocs.h"

namespace {

using swcom::swPtrC;
using swtest::heldC;
using propertiesT = std::vector<std::pair<std::u16string, std::u16string>>;
using linesT = std::vector<std::string>;

// Fixture on top of swDocumentsTest that gives a test a fresh part and lets it seed and read back
// custom properties. The configuration name picks the place: the empty name means the document
// itself, "Default" the active configuration. A test seeds or opens a document, calls the function
// under test, then compares the result, the log and the properties or the written file.
class swAttributesTest : public swlinktest::swDocumentsTest {
 protected:
  // Returns void and fills a parameter because the ASSERT_ macros return from the enclosing
  // function without a value. The position must be above 0 before documentAt may use it.
  void newDocument(heldC<ISwModelDoc>& doc) {
    const int32_t position = newPart();
    ASSERT_GT(position, 0);
    documentAt(position, doc);
  }
  // The configuration's properties as name and value, in the order they were made.
  static propertiesT properties(ISwModelDoc* doc, const char16_t* configuration) {
    _variant_t names;
    EXPECT_EQ(doc->GetCustomPropertyNames(_bstr_t(configuration).GetBSTR(), &names), S_OK);
    propertiesT out;
    // Bounds of a SAFEARRAY are inclusive, so low 0 with high -1 stands for no elements.
    LONG low = 0, high = -1;
    // A variant that holds no array is how a place without properties shows itself here; it gives
    // the empty list that the tests compare with {}.
    if (!(names.vt & VT_ARRAY) || FAILED(SafeArrayGetLBound(names.parray, 1, &low)) ||
        FAILED(SafeArrayGetUBound(names.parray, 1, &high)))
      return out;
    for (LONG at = low; at <= high; ++at) {
      BSTR name = nullptr;
      EXPECT_EQ(SafeArrayGetElement(names.parray, &at, &name), S_OK);
      BSTR value = nullptr;
      EXPECT_EQ(doc->GetCustomPropertyValue(_bstr_t(configuration).GetBSTR(), name, &value), S_OK);
      // Both strings belong to this function, since SafeArrayGetElement hands out a copy of a BSTR
      // element. They are freed only after their text has gone into the result.
      out.emplace_back(swtest::text(name), swtest::text(value));
      SysFreeString(name);
      SysFreeString(value);
    }
    return out;
  }
  // Adds the property with type 30, the type the tests also use for texts. Only the HRESULT is
  // checked, not the value returned in added.
  static void addProperty(ISwModelDoc* doc, const char16_t* configuration, const char16_t* name,
                          const char16_t* value) {
    LONG added = 0;
    ASSERT_EQ(doc->AddCustomProperty(_bstr_t(configuration).GetBSTR(), _bstr_t(name).GetBSTR(), 30,
                                     _bstr_t(value).GetBSTR(), &added),
              S_OK);
  }
};

// Runs writeAttributeValue once per case on a new part. The result is 1 where a property was
// created or overwritten and 0 where the document stayed as it was. The name and value lines are
// logged in both cases; the line about creating or overwriting comes only with a write.
TEST_F(swAttributesTest, AValueIsCreatedOverwrittenOrLeftAsTheFlagsAndTheCurrentValueSay) {
  struct caseS {
    const char* label;
    const char16_t* seeded;  // the value of "Material" on the document before, null for none
    const char* name;
    const char* value;
    int32_t overwrite;
    int32_t active;
    int32_t result;
    // Compared as a whole, so an additional, missing or reordered message fails the case.
    linesT logged;
    propertiesT document;
    // Properties expected in the active configuration, kept apart from the document's. In the last
    // case "Steel" on the document does not block "Brass" although overwrite is 0, because the
    // configuration has no "Material" of its own: the value is created there and the result is 1.
    propertiesT configuration;
  };
  const caseS cases[] = {
      {"an equal value",
       u"Steel",
       "Material",
       "Steel",
       1,
       0,
       0,
       {"Attributename:  Material", "Attributevalue: Steel"},
       {{u"Material", u"Steel"}},
       {}},
      {"a different value without overwrite",
       u"Steel",
       "Material",
       "Brass",
       0,
       0,
       0,
       {"Attributename:  Material", "Attributevalue: Brass"},
       {{u"Material", u"Steel"}},
       {}},
      {"a different value with overwrite",
       u"Steel",
       "Material",
       "Brass",
       1,
       0,
       1,
       {"Attributename:  Material", "Attributevalue: Brass", "Overwrite existing attribute"},
       {{u"Material", u"Brass"}},
       {}},
      {"another case is another name",
       u"Steel",
       "material",
       "Brass",
       0,
       0,
       1,
       {"Attributename:  material", "Attributevalue: Brass", "Create new attribute"},
       {{u"Material", u"Steel"}, {u"material", u"Brass"}},
       {}},
      {"an empty value",
       nullptr,
       "Finish",
       "",
       1,
       0,
       0,
       {"Attributename:  Finish", "Attributevalue: "},
       {},
       {}},
      {"an empty name", nullptr, "", "x", 1, 0, 0, {"Attributename:  ", "Attributevalue: x"}, {}, {}},
      {"the active configuration",
       u"Steel",
       "Material",
       "Brass",
       0,
       1,
       1,
       {"Attributename:  Material", "Attributevalue: Brass", "Configname: Default", "Create new attribute"},
       {{u"Material", u"Steel"}},
       {{u"Material", u"Brass"}}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts without the documents of the one before, so no property carries over.
    swtest::swControl().closeDocuments();
    heldC<ISwModelDoc> doc;
    newDocument(doc);
    if (c.seeded) addProperty(doc.p, u"", u"Material", c.seeded);
    int32_t result = -1;
    linesT logged;
    {
      // The capture lives only around the call, after the seeding and before the properties are
      // read back, so the list holds just what this call logged. The messages are copied out
      // before the capture ends.
      const logCaptureC log;
      result =
          writeAttributeValue(doc.p, mzComStringC(c.name), mzComStringC(c.value), 30, c.overwrite, c.active);
      logged = log.messages();
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(logged, c.logged);
    EXPECT_EQ(properties(doc.p, u""), c.document);
    EXPECT_EQ(properties(doc.p, u"Default"), c.configuration);
  }
}

TEST_F(swAttributesTest, TheMessagesCarryTheToolsSourceTextAndBothOperationsAreTraced) {
  heldC<ISwModelDoc> doc;
  newDocument(doc);
  // Built with true here, since this test reads traces as well as messages; the other tests build
  // it without an argument and read messages only.
  const logCaptureC log(true);
  const metaObjectC list = metaObjectC::createFromString(
      mzComStringC(R"(EXTATTRLIST( EXTATTRSTR( NAME("Material") VALUE("Steel") ) ))"), true, 0);
  EXPECT_EQ(addAttributes(doc.p, mExtAttrListC(list.getThis(), false)), 1);
  EXPECT_NE(log.text().find("[message] ..\\..\\libs\\geomcore\\swtools:"), std::string::npos) << log.text();
  const linesT traces = log.traces();
  // Whole trace lines are compared, including the leading "0 ", while the source text above is
  // only searched for within the log.
  EXPECT_NE(std::find(traces.begin(), traces.end(), "0 addAttributes"), traces.end());
  EXPECT_NE(std::find(traces.begin(), traces.end(), "0 writeAttributeValue"), traces.end());
}

// The result says whether something was written, not how much: three new properties still give 1.
// The EXTATTRLANG case has the same name and value as a text attribute, so only its class can be
// the reason that nothing is written.
TEST_F(swAttributesTest, AttributesOfTheThreeClassesBecomePropertiesAndOthersWriteNothing) {
  struct caseS {
    const char* label;
    const char* list;
    int32_t result;
  };
  const caseS cases[] = {
      {"a text, a number and a variable",
       R"(EXTATTRLIST( EXTATTRSTR( NAME("Material") VALUE("Steel") ) EXTATTRVAL( NAME("Mass") VALUE(2.5) )
          EXTATTRVAR( NAME("Size") VALUE("M8") ) ))",
       1},
      {"another class only", R"(EXTATTRLIST( EXTATTRLANG( NAME("Material") VALUE("Steel") ) ))", 0},
      {"an empty list", "EXTATTRLIST", 0},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    swtest::swControl().closeDocuments();
    heldC<ISwModelDoc> doc;
    newDocument(doc);
    const metaObjectC list = metaObjectC::createFromString(mzComStringC(c.list), true, 0);
    // Needed for the cases that expect 0: a list that failed to parse could also write nothing and
    // would pass unnoticed.
    ASSERT_TRUE(list.isValidObj());
    EXPECT_EQ(addAttributes(doc.p, mExtAttrListC(list.getThis(), false)), c.result);
    if (c.result == 0) {
      EXPECT_TRUE(properties(doc.p, u"").empty());
      continue;
    }
    // The expected text comes from the number conversion itself, so the test does not fix how 2.5
    // is spelled.
    const std::u16string mass = mzComStringC::number(2.5, '.', 14).toUtf16();
    EXPECT_EQ(properties(doc.p, u""),
              (propertiesT{{u"Material", u"Steel"}, {u"Mass", mass}, {u"Size", u"M8"}}));
    // properties() reads names and values only; the comparison with the expected file is what
    // covers the property types.
    EXPECT_TRUE(writtenAs(1, "attributes.sldprt")) << "the number has type 3, the texts 30";
    EXPECT_EQ(addAttributes(doc.p, mExtAttrListC(list.getThis(), false)), 0) << "the same values again";
  }
}

// A creation-option setting with the attribute map of the text (PAIR entries).
metaObjectC settingWith(const std::string& pairs) {
  // An empty argument leaves CREAOPTATTRMAP without entries, which the "no map entries" case uses.
  return metaObjectC::createFromString(
      mzComStringC(("CREAOPTSET( KEY(\"x\") VAL(\"\") CREAOPTATTRMAP( " + pairs + " ) )").c_str()), true, 0);
}

// One map with all three keys: DEFAULTATTR goes to the document's properties, SUMMARYATTR to
// summary fields whose number is the attribute's name, CONFIGATTR to the active configuration. The
// name "abc" must be skipped with a message and not be taken for field 0.
TEST_F(swAttributesTest, TheAttributeMapGoesIntoPropertiesSummaryAndTheActiveConfiguration) {
  heldC<ISwModelDoc> doc;
  openFile(doc, "summary.sldprt");
  const metaObjectC setting = settingWith(R"(
    PAIR( CREAOPTATTRMAPKEY("DEFAULTATTR") EXTATTRLIST( EXTATTRSTR( NAME("Material") VALUE("Steel") ) ) )
    PAIR( CREAOPTATTRMAPKEY("SUMMARYATTR") EXTATTRLIST(
      EXTATTRSTR( NAME("2") VALUE("Bracket") )
      EXTATTRSTR( NAME("3") VALUE("Kept") )
      EXTATTRSTR( NAME("4") VALUE("") )
      EXTATTRSTR( NAME("abc") VALUE("Lost") ) ) )
    PAIR( CREAOPTATTRMAPKEY("CONFIGATTR") EXTATTRLIST( EXTATTRSTR( NAME("Finish") VALUE("Painted") ) ) ))");
  const mDocumentCreationOptionSettingC view(setting.getThis(), false);
  linesT logged;
  int32_t result = -1;
  {
    const logCaptureC log;
    result = writeMetaAttributes(doc.p, view);
    logged = log.messages();
  }
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(writtenAs(1, "summary.expected")) << "field 3 kept its text, 4 stays unset, field 0 untouched";
  const std::string skipped = "Summary attribute skipped, its name is no field number: abc";
  EXPECT_NE(std::find(logged.begin(), logged.end(), skipped), logged.end());

  // The same map again: nothing changes, and the result is addAttributes' 0.
  EXPECT_EQ(writeMetaAttributes(doc.p, view), 0);
  EXPECT_TRUE(writtenAs(1, "summary.expected"));
}

// None of these maps has a DEFAULTATTR entry, so each result comes from the summary or the
// configuration alone. Field 3 already holds "Kept", so that text gives 0 and "New" gives 1; an
// empty text on an unset field counts as equal.
TEST_F(swAttributesTest, OnlyASummaryChangeOrAConfigurationPropertyMakesTheResultOne) {
  struct caseS {
    const char* label;
    const char* pairs;
    int32_t result;
  };
  const caseS cases[] = {
      {"no map entries", "", 0},
      {"an equal summary text",
       R"(PAIR( CREAOPTATTRMAPKEY("SUMMARYATTR") EXTATTRLIST( EXTATTRSTR( NAME("3") VALUE("Kept") ) ) ))", 0},
      {"an empty summary text on an unset field",
       R"(PAIR( CREAOPTATTRMAPKEY("SUMMARYATTR") EXTATTRLIST( EXTATTRSTR( NAME("5") VALUE("") ) ) ))", 0},
      {"a changed summary text",
       R"(PAIR( CREAOPTATTRMAPKEY("SUMMARYATTR") EXTATTRLIST( EXTATTRSTR( NAME("3") VALUE("New") ) ) ))", 1},
      {"a configuration property",
       R"(PAIR( CREAOPTATTRMAPKEY("CONFIGATTR") EXTATTRLIST( EXTATTRVAL( NAME("Mass") VALUE(1.0) ) ) ))", 1},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    swtest::swControl().closeDocuments();
    heldC<ISwModelDoc> doc;
    openFile(doc, "summary.sldprt");
    const metaObjectC setting = settingWith(c.pairs);
    EXPECT_EQ(writeMetaAttributes(doc.p, mDocumentCreationOptionSettingC(setting.getThis(), false)),
              c.result);
  }
}

TEST_F(swAttributesTest, InstanceNumbersFollowTheNamesMetAndCountOnlyAttributesOfParts) {
  heldC<ISwModelDoc> doc;
  openFile(doc, "numbered.sldprt");
  struct caseS {
    const char* prefix;
    int32_t next;
  };
  // Mark holds XH_3 (1), Boss H_1, H_2, H_7 (2, 3, 8), Cut G_5; the last feature's non-zero count
  // is the answer.
  for (const caseS& c : {caseS{"H_", 8}, caseS{"G_", 6}, caseS{"K_", 0}}) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(nextAttributeNumber(doc.p, mzComStringC(c.prefix)), c.next);
  }
  // Finds a feature by its exact name and ignores the second text handed to the predicate. The
  // returned holder lasts until the end of the full expression, so get() stays valid during the
  // call it is passed to.
  const auto named = [&](const char16_t* wanted) {
    return swlinktest::featureWhere(
        doc.p, [&](const std::u16string& name, const std::u16string&) { return name == wanted; });
  };
  EXPECT_EQ(countAttributeNumbers(named(u"Mark").get(), mzComStringC("H_")), 1)
      << "XH_3 holds the search text; its number text \"_3\" reads as 0";
  EXPECT_EQ(countAttributeNumbers(named(u"Boss").get(), mzComStringC("H_")), 8);
  // The value is compared with regard to case, "red" against "Red", and must belong to the named
  // parameter: "red" under "Colour" does not answer for "Size".
  EXPECT_EQ(attributeHasValue(doc.p, mzComStringC("Colour"), mzComStringC("red")), 1);
  EXPECT_EQ(attributeHasValue(doc.p, mzComStringC("Colour"), mzComStringC("Red")), 0);
  EXPECT_EQ(attributeHasValue(doc.p, mzComStringC("Size"), mzComStringC("red")), 0);
}

TEST_F(swAttributesTest, ANumberedInstanceTakesTheNextFreeNameAndAComponentOfAnAssemblyCountsNothing) {
  heldC<ISwModelDoc> doc;
  openFile(doc, "numbered.sldprt");
  heldC<ISwAttributeDef> definition;
  ASSERT_EQ(app_->DefineAttribute(_bstr_t(u"Marker").GetBSTR(), definition.out()), S_OK);
  const swPtrC<ISwFeature> boss = swlinktest::featureWhere(
      doc.p, [](const std::u16string& name, const std::u16string&) { return name == u"Boss"; });
  ASSERT_TRUE(boss);
  for (const char16_t* expected : {u"H_8", u"M_0"}) {
    // The prefix is the first character alone, "H" or "M"; the created name shows the underscore
    // and number added to it. nextAttributeNumber, in contrast, is given the prefix with its
    // underscore.
    const mzComStringC prefix = mzComStringC::fromUtf16(expected, 1);
    const swPtrC<ISwAttribute> made = createNumberedAttribute(definition.p, doc.p, boss.get(), prefix, 0);
    ASSERT_TRUE(made);
    BSTR name = nullptr;
    ASSERT_EQ(made->GetName(&name), S_OK);
    EXPECT_EQ(swtest::text(name), expected);
    SysFreeString(name);
  }
  // Numbering starts at 0, so the count is the number found plus one: M_0 gives 1, and 0 is left
  // to mean that no attribute matched.
  EXPECT_EQ(nextAttributeNumber(doc.p, mzComStringC("M_")), 1);

  // A component of an assembly fixture: a part's document counts, an assembly's gives 0.
  heldC<ISwModelDoc> top;
  // A fatal failure inside openFile returns only from openFile; this wrapper ends the test as
  // well, before top is used.
  ASSERT_NO_FATAL_FAILURE(openFile(top, "top.sldasm"));
  heldC<ISwConfiguration> configuration;
  ASSERT_EQ(top->GetActiveConfiguration(configuration.out()), S_OK);
  heldC<ISwComponent> root;
  ASSERT_EQ(configuration->GetRootComponent(root.out()), S_OK);
  _variant_t children;
  ASSERT_EQ(root->GetChildren(&children), S_OK);
  // The exact type is checked because the loop reads each element into an IDispatch pointer.
  ASSERT_EQ(children.vt, VT_ARRAY | VT_DISPATCH);
  std::vector<int32_t> numbers;
  for (LONG at = 0; at < 3; ++at) {
    IDispatch* child = nullptr;
    ASSERT_EQ(SafeArrayGetElement(children.parray, &at, &child), S_OK);
    // SafeArrayGetElement adds a reference for the caller. It is released once the component
    // interface has been queried, and component keeps the object alive for the call below.
    const swPtrC<ISwComponent> component = swcom::queryAs<ISwComponent>(child);
    child->Release();
    numbers.push_back(nextAttributeNumberOfComponent(component.get(), mzComStringC("H_")));
  }
  EXPECT_EQ(numbers, (std::vector<int32_t>{3, 0, 0})) << "bracket's H_2, plate has none, the sub-assembly";
}

}  // namespace
