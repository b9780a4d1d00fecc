// Component and configuration operations and the configuration of an assembly's first-level
// components, against the SolidWorks stand-in's assembly fixture data/top.sldasm (two parts, a
// sub-assembly holding a part, and a part component without a name): written documents compared
// with expected files, calls read from the stand-in's journal.
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObject.h"
#include "solidworks/swComponentOps.h"
#include "swLinkDocs.h"

namespace {

using swcom::swPtrC;
using swtest::heldC;
using strings = std::vector<std::string>;

class swComponentOpsTest : public swlinktest::swDocumentsTest {
 protected:
  void SetUp() override {
    swDocumentsTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(openFile(top_, "top.sldasm"));
    components_ = componentsOf(top_.p);
    ASSERT_EQ(components_.size(), 4u);
  }
  ISwComponent* bracket() const { return components_[0].get(); }
  ISwComponent* plate() const { return components_[1].get(); }
  ISwComponent* sub() const { return components_[2].get(); }
  ISwComponent* unnamed() const { return components_[3].get(); }
  swPtrC<ISwComponent> pin() const {
    const std::vector<swPtrC<ISwComponent>> inner = childrenOf(sub());
    EXPECT_EQ(inner.size(), 1u);
    return inner.empty() ? swPtrC<ISwComponent>() : inner[0];
  }

  heldC<ISwModelDoc> top_;
  std::vector<swPtrC<ISwComponent>> components_;
};

TEST_F(swComponentOpsTest, SupSuppressesAndAnyOtherNameResolvesFirstThenSetsTheConfiguration) {
  struct caseS {
    const char* label;
    ISwComponent* component;
    const char16_t* name;
    strings calls;
  };
  const caseS cases[] = {
      {"SUP on a resolved component", bracket(), u"SUP", {"SetSuppression"}},
      {"sup on a suppressed component",
       plate(),
       u"sup",
       {"IsSuppressed", "SetSuppression", "SetReferencedConfiguration"}},
      {"a name on a resolved component", sub(), u"Light", {"IsSuppressed", "SetReferencedConfiguration"}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    swtest::swControl().reset();
    (void)setComponentConfiguration(c.component, _bstr_t(c.name));
    EXPECT_EQ(members(), c.calls);
  }
  // Bracket suppressed without a configuration, Plate resolved with "sup", Sub with "Light".
  EXPECT_TRUE(writtenAs(positionOf(u"top.assy.sldasm"), "configured.sldasm"));
}

TEST_F(swComponentOpsTest, SelectionNamesNamesAndTitlesAreBuiltFromTheComponentsAndTheirDocuments) {
  _bstr_t name;
  componentSelectionPath(name, top_.p, bracket());
  EXPECT_EQ(swtest::text(name.GetBSTR()), u"Bracket-1@top.assy") << "the title cut at its last dot only";
  const swPtrC<ISwComponent> inner = pin();
  ASSERT_TRUE(inner);
  componentSelectionPath(name, top_.p, inner.get());
  EXPECT_EQ(swtest::text(name.GetBSTR()), u"Sub-1@top.assy/Pin-1@sub");
  EXPECT_EQ(swtest::text(componentNameWithoutPath(inner.get()).GetBSTR()), u"Pin-1")
      << "its full name is Sub-1/Pin-1";
  EXPECT_EQ(swtest::text(documentTitleWithoutExtension(top_.p).GetBSTR()), u"top.assy");

  struct caseS {
    const char* label;
    ISwComponent* first;
    ISwComponent* second;
    int32_t same;
  };
  const caseS cases[] = {
      {"one component twice", bracket(), bracket(), 1},
      {"two names", bracket(), plate(), 0},
      {"two empty names", unnamed(), unnamed(), 0},
      {"a missing component", bracket(), nullptr, 0},
      {"none", nullptr, nullptr, 0},
  };
  for (const caseS& c : cases) EXPECT_EQ(componentsHaveSameName(c.first, c.second), c.same) << c.label;
}

TEST_F(swComponentOpsTest, FeatureNumbersObjectListsAndComponentArrays) {
  heldC<ISwModelDoc> part;
  ASSERT_NO_FATAL_FAILURE(openFile(part, "features.sldprt"));
  EXPECT_EQ(nextFreeFeatureNumber(part.p, mzComStringC("Sketch")), 11)
      << "Sketch_3 and Sketch_10, not sketch_12";
  EXPECT_EQ(nextFreeFeatureNumber(part.p, mzComStringC("Cut")), 0);

  // By identity: the bracket through another of its interfaces is in the list, the sub-assembly
  // is not.
  pageMemC<swPtrC<IDispatch>, 8> list;
  for (ISwComponent* component : {bracket(), plate()}) {
    component->AddRef();
    ASSERT_TRUE(list.add(swPtrC<IDispatch>(component)));
  }
  IUnknown* identity = nullptr;
  ASSERT_EQ(bracket()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(listContainsObject(list, identity), 1);
  identity->Release();
  EXPECT_EQ(listContainsObject(list, sub()), 0);
  EXPECT_EQ(listContainsObject(list, nullptr), 0);

  // An array of a component, a feature and an empty element over a list that held the
  // sub-assembly: the component, then two empty entries.
  heldC<ISwFeature> feature;
  ASSERT_EQ(part->FirstFeature(feature.out()), S_OK);
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 3);
  const _variant_t elements[] = {_variant_t(static_cast<IDispatch*>(plate())),
                                 _variant_t(static_cast<IDispatch*>(feature.p)), _variant_t()};
  for (LONG k = 0; k < 3; ++k)
    ASSERT_EQ(SafeArrayPutElement(array, &k, const_cast<_variant_t*>(&elements[k])), S_OK);
  VARIANT value{};
  value.vt = VT_ARRAY | VT_VARIANT;
  value.parray = array;
  pageMemC<swPtrC<ISwComponent>, 8> components;
  sub()->AddRef();
  ASSERT_TRUE(components.add(swPtrC<ISwComponent>(sub())));
  componentArrayToList(value, 3, components);
  ASSERT_EQ(components.count(), 3u);
  EXPECT_EQ(components[0].get(), plate());
  EXPECT_FALSE(components[1]);
  EXPECT_FALSE(components[2]);
  (void)VariantClear(&value);
}

TEST_F(swComponentOpsTest, AClassIdIsFoundUnderAClassificationNamedEclassOnly) {
  struct caseS {
    const char* label;
    const char* classification;
    const char* classId;
    int32_t found;
  };
  const caseS cases[] = {
      {"a class id that begins with the given one",
       R"(DOCCLASSIFYINFO( NAME(\"eclass-5.1\") DOCCLASSIFYIDLIST( DOCCLASSIFYIDINFO( CLASSID(\"23-11-01\") ) ) ))",
       "23-11", 1},
      {"another class id",
       R"(DOCCLASSIFYINFO( NAME(\"eclass-5.1\") DOCCLASSIFYIDLIST( DOCCLASSIFYIDINFO( CLASSID(\"23-11-01\") ) ) ))",
       "23-12", 0},
      {"the name in other case",
       R"(DOCCLASSIFYINFO( NAME(\"ECLASS\") DOCCLASSIFYIDLIST( DOCCLASSIFYIDINFO( CLASSID(\"23-11-01\") ) ) ))",
       "23-11", 0},
      {"the second class of the second classification",
       R"(DOCCLASSIFYINFO( NAME(\"zkt\") DOCCLASSIFYIDLIST( DOCCLASSIFYIDINFO( CLASSID(\"23-11\") ) ) ) DOCCLASSIFYINFO( NAME(\"myeclass\") DOCCLASSIFYIDLIST( DOCCLASSIFYIDINFO( CLASSID(\"27\") ) DOCCLASSIFYIDINFO( CLASSID(\"23-11-09\") ) ) ))",
       "23-11", 1},
      {"no classification", "", "23", 0},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string text =
        std::string("PART( NAME(\"p\") PARTATTR( CLASSIFICATIONINFO(\"DOCCLASSIFYLIST( ") + c.classification +
        " )\") ) )";
    const metaObjectC part = metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
    ASSERT_TRUE(part.isValidObj());
    EXPECT_EQ(hasEclassClassId(m3dPartC(part.getThis(), false), mzComStringC(c.classId)), c.found);
  }
}

TEST_F(swComponentOpsTest, ChildConfigurationsTouchFirstLevelComponentsAndRebuild) {
  // A part: nothing but the type query, no rebuild.
  heldC<ISwModelDoc> part;
  ASSERT_NO_FATAL_FAILURE(openFile(part, "plate.sldprt"));
  swtest::swControl().reset();
  setChildComponentsConfiguration(part.p, _bstr_t(u"Light"), 0);
  EXPECT_EQ(members(), strings{"GetType"});

  // No components: the two rebuilds only.
  heldC<ISwModelDoc> empty;
  ASSERT_NO_FATAL_FAILURE(openFile(empty, "empty.sldasm"));
  swtest::swControl().reset();
  setChildComponentsConfiguration(empty.p, _bstr_t(u"Light"), 0);
  EXPECT_EQ(members(), (strings{"GetType", "GetActiveConfiguration", "GetRootComponent", "GetChildrenCount",
                                "EditRebuild3", "DocumentRebuild"}));

  // Catalog components only: the bracket (its document has a "QUIL_IDENT") gets the
  // configuration; the plate, the sub-assembly and the unnamed plate keep theirs, and the pin
  // inside the sub-assembly (with an ident of its own) is not visited.
  setChildComponentsConfiguration(top_.p, _bstr_t(u"Light"), 1);
  EXPECT_TRUE(writtenAs(positionOf(u"top.assy.sldasm"), "catalogonly.sldasm"));
  EXPECT_TRUE(writtenAs(positionOf(u"sub.sldasm"), "sub.sldasm")) << "unchanged";

  // All components: each gets it, the suppressed plate resolved first.
  setChildComponentsConfiguration(top_.p, _bstr_t(u"Light"), 0);
  EXPECT_TRUE(writtenAs(positionOf(u"top.assy.sldasm"), "allchildren.sldasm"));
}

}  // namespace
