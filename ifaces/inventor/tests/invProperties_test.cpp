// addInvProperties on stand-in parts (properties.psx): the creation options' attributes written
// into the property sets their keys name and the identification text into the user-defined set,
// the saved property sets compared with the fixture; sets the part lacks and properties the
// stand-in refuses logged, the rest still written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/invtools.h"

namespace {

using namespace invtoolstest;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "properties.psx");
  return f;
}

// 130 characters: two numbered properties.
mzComStringC ident() {
  std::string text = "QUIL:";
  while (text.size() < 130) text += static_cast<char>('a' + text.size() % 26);
  return mzComStringC(text.c_str());
}

class invPropertiesTest : public invToolsTest {
 protected:
  void SetUp() override {
    invToolsTest::SetUp();
    part_ = newDocument(12290);
    sets_ = child(part_.get(), ids::document::propertySets);
  }
  // The set of that name, and a property put into it before the call.
  dispPtrT set(const char* name) const {
    return method(sets_.get(), ids::collection::item, {_variant_t(name)});
  }
  // addInvProperties with the case's options; the collection reference it releases is its own.
  void write(const metaObjectC& options) const {
    sets_.get()->AddRef();
    addInvProperties(mDocumentCreationOptionsC(options.getThis(), false), ident(), sets_.get());
  }
  ::testing::AssertionResult setsAre(const char* name, const char* part = "SETS") const {
    const metaObjectC saved = this->saved(part_.get(), std::string(name) + part + ".ipt");
    return sameTree(childNamed(saved.getThis(), "PROPERTYSETS"), fixture().part(name, part));
  }
  static std::vector<std::string> attrLines(const logCaptureC& log) {
    std::vector<std::string> out;
    for (const std::string& message : log.messages())
      if (message.rfind("Attr '", 0) == 0) out.push_back(message);
    return out;
  }
  dispPtrT part_, sets_;
};

TEST_F(invPropertiesTest, OptionsWithoutAttributeMapWriteNothingAndGainTheEmptyMap) {
  const metaObjectC options = copyTree(fixture().part("NO_MAP", "IN"));
  write(options);
  EXPECT_TRUE(sameTree(options.getThis(), fixture().part("NO_MAP", "OUT")));
  EXPECT_TRUE(setsAre("NO_MAP"));
}

TEST_F(invPropertiesTest, TheIdentificationGoesOnlyIntoTheSetOfTheExactUserDefinedKey) {
  for (const char* name : {"IDENT_ONLY", "LOWER_CASE"}) {
    part_ = newDocument(12290);
    sets_ = child(part_.get(), ids::document::propertySets);
    const logCaptureC log;
    write(copyTree(fixture().part(name, "IN")));
    EXPECT_TRUE(setsAre(name)) << name;
    EXPECT_TRUE(attrLines(log).empty()) << name;
  }
}

TEST_F(invPropertiesTest, DifferingValuesArePutMissingOnesAddedAndEqualOnesLeftAlone) {
  ids::putProperty(method(set("Inventor Summary Information").get(), ids::propertySet::add,
                          {_variant_t("2"), _variant_t("A")})
                       .get(),
                   ids::property::value, _variant_t("2"));
  const metaObjectC options = copyTree(fixture().part("PUT_AND_ADD", "IN"));
  const logCaptureC log(true);
  write(options);
  EXPECT_TRUE(setsAre("PUT_AND_ADD"));
  EXPECT_TRUE(attrLines(log).empty());
  const std::vector<std::string> traces = log.traces();
  EXPECT_NE(std::find(traces.begin(), traces.end(), "0 addInvProperties(opts,ident,propSets)"), traces.end());
  // The same attributes again: read, and nothing written.
  control().reset();
  control().addJournalFilter("Property", nullptr);
  control().addJournalFilter("PropertySet", "Add");
  write(options);
  EXPECT_TRUE(journalIs(fixture(), "PUT_AND_ADD"));
  EXPECT_TRUE(setsAre("PUT_AND_ADD", "SETS_AGAIN"));
}

TEST_F(invPropertiesTest, AKeyNamingNoSetLogsEachAttributeAndTheOtherPairsAreWritten) {
  const logCaptureC log;
  write(copyTree(fixture().part("NO_SET", "IN")));
  EXPECT_EQ(attrLines(log),
            (std::vector<std::string>{"Attr 'A' error with value'1", "Attr 'B' error with value'zwei"}));
  EXPECT_TRUE(setsAre("NO_SET"));
}

TEST_F(invPropertiesTest, ARefusedPutIsLoggedAndTheNextAttributeStillWritten) {
  (void)method(set("Inventor Summary Information").get(), ids::propertySet::add,
               {_variant_t("old"), _variant_t("A")});
  control().reset();
  // The second call of Value is the put of A (the first reads it).
  control().addRule("Property", "Value", 2, static_cast<int32_t>(E_FAIL));
  const logCaptureC log;
  write(copyTree(fixture().part("PUT_REFUSED", "IN")));
  EXPECT_EQ(attrLines(log), std::vector<std::string>{"Attr 'A' error with value'1"});
  control().reset();
  EXPECT_TRUE(setsAre("PUT_REFUSED"));
}

}  // namespace
