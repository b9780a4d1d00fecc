// The collection of placements from a document: the point-axis placements of every part and
// assembly in member order, their paths in each negative-part mode, the manual placement last.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "QuilCadXchg/placement/cadPlacementManager.h"
#include "placementTestSupport.h"

using namespace QuilCadXchg;

namespace {

// The parameter is the negative-part mode. Only the TEST_P body may call GetParam; the TEST_F on
// the same fixture has no parameter and runs in the manager's initial mode 0.
class cadPlacementCollectionTest : public placementHostTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    startWithManager("plain.psx");
    ASSERT_EQ(manager_->InternalInitialize(), 0u);
  }
  m3dDocumentC fixture() {
    metaTreePtrT root = nullptr;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot stand
    // in a function that returns a document.
    EXPECT_EQ(store().readFile(placementDataPath("placed_assembly.psx").c_str(), &root), 0u);
    nodes_.push_back(root);
    return m3dDocumentC(root, false);
  }
  static std::string nameOf(const m3dDocumentC& document) {
    return document.getNodeHandle() ? document.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF).toStdString()
                                    : "<none>";
  }
};

TEST_P(cadPlacementCollectionTest, TheFixtureIsPlacedInTheModeWithPathsThatResolveToTheRecordedMember) {
  const int32_t mode = GetParam();
  // The mode is set before Place and stays the same until the paths are resolved, because
  // resolveComponentPath counts the members by it.
  ASSERT_EQ(manager_->setNegativePartMode(mode), 0u);
  ASSERT_EQ(manager_->Place(fixture()), 0u);
  EXPECT_TRUE(journalIs("placed_mode" + std::to_string(mode) + ".journal.psx"));

  // The part (or assembly) whose record names each connection point.
  const std::map<std::string, std::string> holder = {
      {"SUBCP", "sub"}, {"CP1", "flange"}, {"CP2", "flange"}, {"HOLE", "hole"}, {"TIP", "bolt"}};
  const int32_t count = placementCount();
  // Without any placement the loop below would check nothing, so the test stops here.
  ASSERT_GT(count, 0);
  // Counts the classified placements only; with the manual one the host holds 6 placements in mode
  // 2 and 5 in modes 0 and 1.
  int32_t checked = 0;
  for (int32_t k = 0; k < count; ++k) {
    cadPlacementC placement;
    ASSERT_EQ(manager_->GetPlacement(k, placement), 0u);
    mzComStringC name;
    ASSERT_EQ(placement.GetName(name), 0u);
    if (k == count - 1) {
      EXPECT_EQ(name.toStdString(), "Manuell") << "the manual placement comes last";
      continue;
    }
    SCOPED_TRACE(name.toStdString());
    // An unknown name ends the test here, before holder.at would throw for it.
    ASSERT_EQ(holder.count(name.toStdString()), 1u);
    m3dDocumentC target;
    ASSERT_EQ(manager_->resolveComponentPath(placement, target), 0u);
    EXPECT_EQ(nameOf(target), holder.at(name.toStdString()));
    ++checked;
  }
  // Mode 2 alone places the negative part "hole".
  EXPECT_EQ(checked, mode == 2 ? 5 : 4);
}

INSTANTIATE_TEST_SUITE_P(negativePartMode, cadPlacementCollectionTest, ::testing::Values(0, 1, 2));

TEST_F(cadPlacementCollectionTest, APartWithoutClassificationOrAnyOtherDocumentGetsOnlyTheManualPlacement) {
  nodes_.push_back(parse("ROOT( NAME(\"neither\") )"));
  const m3dDocumentC documents[] = {part("plain"), m3dDocumentC(nodes_.back(), false)};
  for (const m3dDocumentC& document : documents) {
    // The second round uses the same manager, so a count of 1 also shows that Place cleared the
    // manual placement of the first round.
    ASSERT_EQ(manager_->Place(document), 0u);
    ASSERT_EQ(placementCount(), 1);
    EXPECT_EQ(placementName(0), "Manuell");
  }
}

}  // namespace
