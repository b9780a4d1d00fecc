// Levels of detail as configurations of a part (data/levels.sldprt with the features F1, F2, F3)
// and of an assembly (data/top.sldasm), against the SolidWorks stand-in: the configurations and
// the features they exclude read back from the written document, the calls from the journal.
#include <algorithm>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/metaObject.h"
#include "solidworks/swPart.h"
#include "swLinkDocs.h"

namespace {

using swcom::swPtrC;
using swtest::heldC;
using strings = std::vector<std::string>;

// The creation-option settings of the text (CREAOPTSET entries).
metaObjectC settingsOf(const std::string& sets) {
  return metaObjectC::createFromString(mzComStringC(("CREAOPTSETS( " + sets + " )").c_str()), true, 0);
}

class swLevelsTest : public swlinktest::swDocumentsTest {
 protected:
  // The part wrapper over the neutral part of the text, on the opened levels.sldprt, its features
  // F1, F2, F3 remembered under the keys f1, f2, f3.
  void openPart(const std::string& neutral) {
    neutral_ = metaObjectC::createFromString(mzComStringC(neutral.c_str()), true, 0);
    ASSERT_TRUE(neutral_.isValidObj());
    ASSERT_NO_FATAL_FAILURE(openFile(doc_, "levels.sldprt"));
    part_ = std::make_unique<swPartC>(m3dPartC(neutral_.getThis(), false));
    doc_->AddRef();
    part_->modelDoc = swPtrC<ISwModelDoc>(doc_.p);
    for (const char16_t* name : {u"F1", u"F2", u"F3"}) {
      const swPtrC<ISwFeature> feature = swlinktest::featureWhere(
          doc_.p, [&](const std::u16string& found, const std::u16string&) { return found == name; });
      ASSERT_TRUE(feature);
      std::u16string key(name);
      key[0] = u'f';
      part_->storeNamedFeature(feature.get(), mzComStringC::fromUtf16(key.c_str()));
    }
  }
  void TearDown() override {
    if (part_) part_->detached = 1;  // its lists release what the test stored
    part_.reset();
    swDocumentsTest::TearDown();
  }
  std::u16string activeConfiguration(ISwModelDoc* doc) {
    heldC<ISwConfiguration> configuration;
    EXPECT_EQ(doc->GetActiveConfiguration(configuration.out()), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(configuration->GetName(&name), S_OK);
    const std::u16string out = swtest::text(name);
    SysFreeString(name);
    return out;
  }
  size_t callsOf(const std::string& member) {
    const strings all = members();
    return static_cast<size_t>(std::count(all.begin(), all.end(), member));
  }

  metaObjectC neutral_;
  heldC<ISwModelDoc> doc_;
  std::unique_ptr<swPartC> part_;
};

constexpr const char* kTwoLevels = R"(PART( NAME("p") PARTLOD(
  PARTLODENTS(
    PARTLODENT( NAME("Simple") PARTLODEXCFEATLST("f1" "missing" "f2") )
    PARTLODENT( NAME("Tiny") PARTLODEXCFEATLST("f3") ) )
  SELLODNAME("Simple") ) ))";

TEST_F(swLevelsTest, EachPartLevelExcludesItsOwnFeaturesAndIncludesThePreviousLevelsAgain) {
  ASSERT_NO_FATAL_FAILURE(openPart(kTwoLevels));
  const metaObjectC settings = settingsOf(R"(CREAOPTSET( KEY("LODconfigName_Simple") VAL("Simplified") )
    CREAOPTSET( KEY("LODconfigName_Tiny") VAL("") ))");
  swtest::swControl().reset();
  part_->applyLevelOfDetail(mDocumentCreationOptionSettingsC(settings.getThis(), false));
  EXPECT_EQ(callsOf("AddConfiguration"), 2u);
  EXPECT_EQ(callsOf("SetSuppressionInConfiguration"), 5u) << "2 exclusions, 2 inclusions, 1 exclusion";
  EXPECT_EQ(callsOf("DocumentRebuild"), 2u);
  const strings all = members();
  ASSERT_GE(all.size(), 3u);
  // Simplified excludes F2 and F1 (the keys from the last, the missing one passed over); Tiny (an
  // empty setting falls back to the level's name) includes them again and excludes F3.
  EXPECT_TRUE(writtenAs(positionOf(u"levels.sldprt"), "levels.expected"));
  EXPECT_EQ(strings(all.end() - 3, all.end()),
            (strings{"ShowConfiguration", "EditRebuild3", "DocumentIntegerCall"}));
  EXPECT_EQ(activeConfiguration(doc_.p), u"Simplified") << "the selected level's configuration is shown";
}

TEST_F(swLevelsTest, WithoutLevelsNothingIsMadeAndARefusedConfigurationSkipsItsExclusions) {
  ASSERT_NO_FATAL_FAILURE(openPart(R"(PART( NAME("p") ))"));
  const metaObjectC none = settingsOf("");
  swtest::swControl().reset();
  part_->applyLevelOfDetail(mDocumentCreationOptionSettingsC(none.getThis(), false));
  EXPECT_EQ(members(),
            (strings{"ConfigurationManager", "ShowConfiguration", "EditRebuild3", "DocumentIntegerCall"}))
      << "the empty selected name is still shown";
  EXPECT_EQ(activeConfiguration(doc_.p), u"Default");

  // The level named like the document's configuration is refused: its exclusions are skipped and
  // the next level has nothing to include again.
  part_->detached = 1;
  part_.reset();
  swtest::swControl().closeDocuments();
  doc_.p->Release();
  doc_.p = nullptr;
  ASSERT_NO_FATAL_FAILURE(openPart(R"(PART( NAME("p") PARTLOD( PARTLODENTS(
      PARTLODENT( NAME("Default") PARTLODEXCFEATLST("f1") )
      PARTLODENT( NAME("Tiny") PARTLODEXCFEATLST("f3") ) ) ) ))"));
  swtest::swControl().reset();
  part_->applyLevelOfDetail(mDocumentCreationOptionSettingsC(none.getThis(), false));
  EXPECT_EQ(callsOf("SetSuppressionInConfiguration"), 1u);
  EXPECT_EQ(callsOf("DocumentRebuild"), 2u) << "also after the refused level";
  EXPECT_TRUE(writtenAs(positionOf(u"levels.sldprt"), "refused.expected"));
}

constexpr const char* kAssembly = R"(ASSEMBLY( NAME("top")
  MEMBER( PART( NAME("first") PARTLOD(
    PARTLODENTS( PARTLODENT( NAME("Simple") PARTLODEXCFEATLST("x") ) PARTLODENT( NAME("Tiny") ) )
    SELLODNAME("Tiny") ) ) )
  MEMBER( PART( NAME("second") PARTLOD( PARTLODENTS( PARTLODENT( NAME("Other") ) ) ) ) ) ))";

TEST_F(swLevelsTest, AssemblyLevelsComeFromItsFirstPartAndSetTheChildrenToTheirConfiguration) {
  heldC<ISwModelDoc> top;
  ASSERT_NO_FATAL_FAILURE(openFile(top, "top.sldasm"));
  const metaObjectC neutral = metaObjectC::createFromString(mzComStringC(kAssembly), true, 0);
  ASSERT_TRUE(neutral.isValidObj());
  swAssemblyC assembly(neutral.getThis(), false, true);
  top->AddRef();
  assembly.modelDoc = swPtrC<ISwModelDoc>(top.p);
  const metaObjectC settings = settingsOf(R"(CREAOPTSET( KEY("LODconfigName_Simple") VAL("Simplified") ))");
  swtest::swControl().reset();
  assembly.applyLevelOfDetail(mDocumentCreationOptionSettingsC(settings.getThis(), false));
  // Simplified ("Level of Detail: Simplified") and Tiny; every child refers to Tiny at the end.
  EXPECT_TRUE(writtenAs(positionOf(u"top.assy.sldasm"), "levels.sldasm"));
  EXPECT_EQ(callsOf("SetSuppressionInConfiguration"), 0u) << "no features are excluded";
  EXPECT_EQ(activeConfiguration(top.p), u"Tiny");
  assembly.modelDoc.reset();

  // A first part without levels: no configurations, even though the second part has some.
  const metaObjectC plain =
      metaObjectC::createFromString(mzComStringC(R"(ASSEMBLY( NAME("top") MEMBER( PART( NAME("first") ) )
        MEMBER( PART( NAME("second") PARTLOD( PARTLODENTS( PARTLODENT( NAME("Other") ) ) ) ) ) ))"),
                                    true, 0);
  swAssemblyC second(plain.getThis(), false, true);
  top->AddRef();
  second.modelDoc = swPtrC<ISwModelDoc>(top.p);
  swtest::swControl().reset();
  second.applyLevelOfDetail(mDocumentCreationOptionSettingsC(settings.getThis(), false));
  EXPECT_EQ(callsOf("AddConfiguration"), 0u);
  EXPECT_EQ(callsOf("ShowConfiguration"), 1u);
  second.modelDoc.reset();
}

TEST_F(swLevelsTest, WithoutModelDocTheLevelsRaiseThePointerError) {
  ASSERT_NO_FATAL_FAILURE(openPart(kTwoLevels));
  part_->modelDoc.reset();
  const metaObjectC none = settingsOf("");
  try {
    part_->applyLevelOfDetail(mDocumentCreationOptionSettingsC(none.getThis(), false));
    ADD_FAILURE() << "no error";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
}

}  // namespace
