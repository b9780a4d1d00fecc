// The simplified model of a built part against the Solid Edge stand-in: the detail level's
// excluded features over the three boxes of data/threeboxes.par, with failing, unsound and passed
// over features, read back from the saved document (simplified.psx), the log and the journal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "sePartFinishTestSupport.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seDocument.h"

namespace {

using namespace selink;

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "simplified.psx");
  return f;
}

// The case's part (its IN) with the shared features appended, owned by the view.
metaObjectC partOf(const std::string& name) {
  metaObjectC part = fixture().input(name);
  (void)part.appendAttr(fixture().part("FEATURES", "IN"), 1);
  return part;
}

// What the saved document holds of the simplified models: RESULT( SIMPLIFIEDMODELS OPERATION1 ).
metaObjectC resultOf(const metaObjectC& saved) {
  metaObjectC result = metaObjectC::create(mzComStringC("RESULT"), true);
  for (const char* field : {"SIMPLIFIEDMODELS", "OPERATION1"})
    if (metaTreePtrT found = childNamed(saved.getThis(), field))
      (void)result.insertAttr(nullptr, nullptr, found, 1);
  return result;
}

struct lodCaseS {
  const char* name;  // the case of simplified.psx
  // A rule of the stand-in for the case: class and member, the call it hits (0: every call) and
  // either the failing status or, with result set, the value it answers.
  const char* ruleClass = nullptr;
  const char* ruleMember = nullptr;
  int32_t call = 0;
  bool result = false;
  int32_t value = 0;
  const char* marked = nullptr;  // a feature that answers {224FD15E-...}
  size_t failures = 0;           // "LOD failed" entries
};

const lodCaseS lodCases[] = {
    {"NO_LOD"},
    {"NO_LO"},
    {"EMPTY_LIST"},
    {"FIRST_LISTED"},
    {"UNKNOWN_NAME"},
    {"UNSOUND", "FaceRemoval", "Status", 2, true, 0},
    {"FAILING_FACES", "ExtrudedProtrusion", "Faces", 1, false, static_cast<int32_t>(E_FAIL), nullptr, 1},
    {"MARKED", nullptr, nullptr, 0, false, 0, "doc1.models.1.extrudedProtrusions.2"},
    {"FAILING_REMOVAL", "FaceRemovals", "Add", 3, false, static_cast<int32_t>(E_FAIL), nullptr, 1},
};

class seSimplifiedModelTest : public sePartFinishTest {
 protected:
  // The case on a new document of the boxes; the document is closed afterwards.
  void check(const lodCaseS& c, const char* journalFixture = nullptr) {
    // No document is open: the new one is "doc1" again.
    seControl().reset();
    const dispPtrT document = boxesPart();
    ASSERT_TRUE(document);
    const metaObjectC neutral = partOf(c.name);
    m3dMessageLogC log;
    ASSERT_TRUE(log.ready());
    {
      gen3dPartC part(m3dPartC(neutral.getThis(), false), document.get());
      ASSERT_TRUE(part.model);
      const dispPtrT boxes = dispatchOf(callById(part.model.get(), 8, DISPATCH_PROPERTYGET));
      // Each neutral feature with its box, in order.
      int32_t box = 0;
      for (metaTreePtrT item = metaops::firstChild(childNamed(neutral.getThis(), "ITEMS")); item;
           item = metaops::nextSibling(item))
        part.appendFeature(m3dFeatGenC(item, false))->feature = collection::item(boxes.get(), ++box);
      ASSERT_EQ(box, 3);
      seControl().reset();
      if (c.ruleClass && c.result) seControl().addResultRule(c.ruleClass, c.ruleMember, c.call, c.value);
      if (c.ruleClass && !c.result) seControl().addRule(c.ruleClass, c.ruleMember, c.call, c.value);
      if (c.marked) {
        ASSERT_EQ(seControl().markFeature(c.marked), 0);
      }
      if (journalFixture) {
        for (const auto& [className, member] :
             std::vector<std::pair<const char*, const char*>>{{"ExtrudedProtrusion", "Faces"},
                                                              {"SimplifiedModels", "Add"},
                                                              {"PartDocument", "Operation1"}})
          seControl().addJournalFilter(className, member);
      }
      EXPECT_NO_THROW(part.createLOD());
    }
    if (journalFixture) {
      EXPECT_TRUE(journalIs(journalFixture));
    }
    EXPECT_EQ(log.messages("seSimplifiedModel.cpp"), std::vector<std::string>(c.failures, "LOD failed"));
    seControl().reset();
    EXPECT_TRUE(sameTree(resultOf(saved(document.get())).getThis(), fixture().expected(c.name)));
    document::close(document.get());
  }
};

TEST_F(seSimplifiedModelTest, RemovesTheFacesOfTheListedFeatures) {
  for (const lodCaseS& c : lodCases) {
    SCOPED_TRACE(c.name);
    check(c);
  }
}

// The simplified model is made once, before the first name; every listed feature's faces are read,
// the failing one too; operation 1 ends the step.
TEST_F(seSimplifiedModelTest, ReadsTheFacesOfEachListedFeatureThenCallsOperation1) {
  check(lodCases[6], "lodfailing.journal");
}

}  // namespace
