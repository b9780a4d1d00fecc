// Placement strategies as the host's assistant calls them: the texts and flags, the description
// split, Supports and Execute with the host's placement, and the script errors of failures.
#include "QuilCadXchg/placement/cadPlacementStrategy.h"

#include <gtest/gtest.h>

#include "QuilCore/loader/mzComLastError.h"
#include "placementTestSupport.h"

using namespace QuilCadXchg;

namespace {

// Drives placement strategies in two ways: through a whole placement session, whose traffic is
// compared with a recorded journal, and by calling a single member by name through the dispatch
// interface, as a script would. Session tests set up their strategies, hand them to runSession and
// then read the execution counters and the journal. The failure tests skip the session: they make
// one member fail, invoke it and pass the resulting exception to expectScriptError. In both cases
// the test holds a proxy pointer next to the raw strategy pointer it configures.
class cadPlacementStrategyTest : public placementHostTest {
 protected:
  // A placement of the dialog session with the strategies registered in order.
  void runSession(std::initializer_list<cadPlacementStrategyC*> strategies) {
    // The manager has to be initialized and the strategies registered before Place. An ASSERT that
    // fails here leaves only runSession, so the calling test still goes on to its own checks.
    startWithManager("session.psx");
    ASSERT_EQ(manager_->InternalInitialize(), 0u);
    for (cadPlacementStrategyC* strategy : strategies) ASSERT_EQ(manager_->RegisterStrategy(strategy), 0u);
    ASSERT_EQ(manager_->Place(part("bolt")), 0u);
    // Place can return while the session is still running, so messages are pumped until the
    // manager reports its end. Counters and journal are complete only after that.
    pumpUntil([&] { return !manager_->isRunning(); });
    ASSERT_FALSE(manager_->isRunning());
  }
};

// A one-line description, a description of three lines (the host sees the first line and the
// other two), a strategy that supports nothing and one without overrides.
TEST_F(cadPlacementStrategyTest, TheHostReadsTextsFlagsAndExecutesWithTheFirstSupportingStrategy) {
  auto* unsupported = new testStrategyC;
  unsupported->name = "Axis";
  unsupported->supports = false;
  auto* threeLines = new testStrategyC;
  threeLines->name = "Face";
  threeLines->description = "Place on a face\nPick the face,\nthen the edge";
  auto* bare = new bareStrategyC;
  // The proxies are taken before the session and live until the end of the test, because the raw
  // pointers are read again after runSession.
  const mzComPtrC held[] = {holdProxy(unsupported), holdProxy(threeLines), holdProxy(bare)};
  // The order matters: "Axis" comes first but declines, so "Face" has to be the one that runs, and
  // the counters of 0 and 1 below show that the search went past the first entry.
  runSession({unsupported, threeLines, bare});
  EXPECT_EQ(unsupported->executed, 0);
  EXPECT_EQ(threeLines->executed, 1);
  EXPECT_TRUE(journalIs("session.journal.psx"));
}

// Execute answers the text it wrote whatever its status.
TEST_F(cadPlacementStrategyTest, ExecuteAnswersItsTextWithANonzeroStatus) {
  auto* strategy = new testStrategyC;
  strategy->executeStatus = 7;
  const mzComPtrC held = holdProxy(strategy);
  runSession({strategy});
  EXPECT_EQ(strategy->executed, 1);
  EXPECT_TRUE(journalIs("session_status.journal.psx"));
}

// The exception of a failed call names the source and the description.
void expectScriptError(const mzComPtrT<mzIException>& exception, const char* source,
                       const char* description) {
  // Leaves the function before a missing exception is dereferenced; a caller that loops over cases
  // still goes on with its next row.
  ASSERT_TRUE(exception.isValid());
  mzComStringC text;
  ASSERT_EQ(exception->getSource(text), 0u);
  EXPECT_EQ(text.toStdString(), source);
  ASSERT_EQ(exception->getDescription(text), 0u);
  EXPECT_EQ(text.toStdString(), description);
}

// The script error a failed operation raises: its source and description.
struct failureS {
  const char* member;
  // A pointer to the status field that is to fail, so one loop can set a different field for each
  // row.
  unsigned testStrategyC::*status;
  bool withPlacement;
  // Kept apart from member because the two can differ: GetUserInteraction fails through
  // descriptionStatus, and its error names GetDescription.
  const char* source;
  const char* description;
};

TEST_F(cadPlacementStrategyTest, FailuresRaiseScriptErrorsNamedAfterTheMember) {
  startWithManager("plain.psx");
  ASSERT_EQ(manager_->InternalInitialize(), 0u);
  cadPlacementC placement;
  ASSERT_EQ(manager_->CreatePlacement(mzComStringC("Manuell"), mzComStringC("Mittels CAD"),
                                      mzComStringC("Manual"), placement),
            0u);
  // Supports and Execute take the placement as a script object, so its dispatch is fetched once
  // and passed to both.
  mzIDispatchC placementObject;
  ASSERT_EQ(placement.GetDispatch(placementObject), 0u);
  const failureS cases[] = {
      {"GetName", &testStrategyC::nameStatus, false, "GetName", "Error in GetName"},
      {"GetIconName", &testStrategyC::iconStatus, false, "GetIconName", "Error in GetIconName"},
      {"GetIconPreviewName", &testStrategyC::previewStatus, false, "GetIconPreviewName",
       "Error in GetIconPreviewName"},
      {"GetDoExecuteImmediate", &testStrategyC::immediateStatus, false, "GetDoExecuteImmediate",
       "Error in GetDoExecuteImmediate"},
      {"GetCanExecuteRepeated", &testStrategyC::repeatedStatus, false, "GetCanExecuteRepeated",
       "Error in GetCanExecuteRepeated"},
      {"GetDescription", &testStrategyC::descriptionStatus, false, "GetDescription",
       "Error in GetDescription"},
      {"GetUserInteraction", &testStrategyC::descriptionStatus, false, "GetDescription",
       "Error in GetDescription"},
      {"Supports", &testStrategyC::supportsStatus, true, "Supports", "Error in Supports"},
      {"PrepareExecute", &testStrategyC::prepareStatus, false, "PrepareExecute", "Error in PrepareExecute"},
      {"EndExecute", &testStrategyC::endStatus, false, "EndExecute", "Error in EndExecute"},
  };
  for (const failureS& c : cases) {
    SCOPED_TRACE(c.member);
    // Each row gets a new strategy, so a status set for an earlier row can't cause the failure.
    auto* strategy = new testStrategyC;
    // Member access binds tighter than ->*, so this reads c.status first and then sets that field
    // of the strategy to 3.
    strategy->*c.status = 3;
    const mzComPtrC held = holdProxy(strategy);
    mzComPtrT<mzIDispatch> object(held);
    mzComVariantArrayC arguments;
    if (c.withPlacement) arguments.append(mzComVariantC(placementObject));
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    EXPECT_NE(object->invokeByName(mzComStringC(c.member), mzDispatchMethod, arguments, result, exception),
              0u);
    expectScriptError(exception, c.source, c.description);
  }
  // Execute fails only by an exception.
  auto* strategy = new testStrategyC;
  // A nonzero executeStatus would not do here, since Execute still answers its text then; only a
  // throw leads to the script error.
  strategy->throws = true;
  const mzComPtrC held = holdProxy(strategy);
  mzComPtrT<mzIDispatch> object(held);
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC(placementObject));
  mzComVariantC result;
  mzComPtrT<mzIException> exception;
  EXPECT_NE(object->invokeByName(mzComStringC("Execute"), mzDispatchMethod, arguments, result, exception),
            0u);
  expectScriptError(exception, "Execute", "Error in Execute");
}

// The manager's OnDialogClosed reports a nonzero status the same way.
class failingManagerC final : public cadPlacementManagerC {
 public:
  unsigned OnDialogClosed() override { return 2; }
};

TEST_F(cadPlacementStrategyTest, AFailedOnDialogClosedRaisesTheScriptError) {
  // Starts without the fixture's manager, because the test calls its own failingManagerC directly.
  startWith("plain.psx");
  auto* manager = new failingManagerC;
  const mzComPtrC held = holdProxy(manager);
  mzComPtrT<mzIDispatch> object(held);
  mzComVariantC result;
  mzComPtrT<mzIException> exception;
  EXPECT_NE(object->invokeByName(mzComStringC("OnDialogClosed"), mzDispatchMethod, mzComVariantArrayC(),
                                 result, exception),
            0u);
  expectScriptError(exception, "OnDialogClosed", "Error in OnDialogClosed");
}

// The description split: before and after the first line break.
TEST_F(cadPlacementStrategyTest, TheDescriptionSplitsAtItsFirstLineBreak) {
  startWith("plain.psx");
  // Only the first break separates, and it belongs to neither half: "Face\nPick the face,\nthen
  // the edge" gives "Face" and a rest that keeps its own break. Without a break the rest is empty;
  // a leading break leaves the first half empty.
  const struct {
    const char* description;
    const char* first;
    const char* rest;
  } cases[] = {
      {"Place on a point", "Place on a point", ""},
      {"Face\nPick the face,\nthen the edge", "Face", "Pick the face,\nthen the edge"},
      {"\nOnly interaction", "", "Only interaction"},
      {"Only description\n", "Only description", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    auto* strategy = new testStrategyC;
    strategy->description = c.description;
    const mzComPtrC held = holdProxy(strategy);
    mzIDispatchC script(held);
    mzComVariantC result;
    ASSERT_EQ(script.invoke(mzComStringC("GetDescription"), mzComVariantArrayC(), result), 0u);
    EXPECT_EQ(result.toString().toStdString(), c.first);
    ASSERT_EQ(script.invoke(mzComStringC("GetUserInteraction"), mzComVariantArrayC(), result), 0u);
    EXPECT_EQ(result.toString().toStdString(), c.rest);
  }
}

}  // namespace
