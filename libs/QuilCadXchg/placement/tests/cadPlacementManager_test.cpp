// The placement manager against the simulated host: its start-up, placing with and without the
// dialog, the end of a placement and the forwarders, each journal compared with an expected file.
#include "QuilCadXchg/placement/cadPlacementManager.h"

#include <gtest/gtest.h>

#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "placementTestSupport.h"

using namespace QuilCadXchg;

namespace {

// One start-up case: the script of the simulated host, then the dialog switch, the display name
// and the journal expected after InternalInitialize.
struct initCaseS {
  const char* script;
  bool dialog;
  const char* displayName;
  const char* journal;
};

class initializeTest : public placementHostTest, public ::testing::WithParamInterface<initCaseS> {};

// The option decides the dialog; the host is asked to start its assistant, which it hands over
// through SetHandle; the display name is read last.
TEST_P(initializeTest, ReadsTheOptionsAndHasTheHostStartItsAssistant) {
  const initCaseS& c = GetParam();
  startWithManager(c.script);
  EXPECT_EQ(manager_->InternalInitialize(), 0u);
  EXPECT_EQ(manager_->getDisplayDialog(), c.dialog);
  mzComStringC name;
  ASSERT_EQ(manager_->getPlacementPartDisplayName(name), 0u);
  EXPECT_EQ(name.toStdString(), c.displayName);
  // The handle is the host's assistant.
  int32_t count = -1;
  // The count starts at -1, so the 0 expected next has to be written by the call.
  ASSERT_EQ(manager_->GetCountStrategies(count), 0u);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(journalIs(c.journal));
}

// Only the case "init_zero.psx" expects the dialog to be off, since any option value but "0", and
// a missing one too, switches it on. The last two cases expect an empty display name.
INSTANTIATE_TEST_SUITE_P(
    displayDialog, initializeTest,
    ::testing::Values(initCaseS{"init_absent.psx", true, "PartLabel", "init_absent.journal.psx"},
                      initCaseS{"init_zero.psx", false, "PartLabel", "init_zero.journal.psx"},
                      initCaseS{"init_false.psx", true, "", "init_false.journal.psx"},
                      initCaseS{"init_empty.psx", true, "", "init_empty.journal.psx"}));

class cadPlacementManagerTest : public placementHostTest {};

TEST_F(cadPlacementManagerTest, WithAHandleSetTheHostIsNotAskedButTheDisplayNameIsRead) {
  startWithManager("init_absent.psx");
  // SetHandle is a script method and answers 1 for success, unlike the status operations around
  // it, which answer 0. The handle has to be there before InternalInitialize, which asks the host
  // for its assistant only while none is set.
  EXPECT_EQ(manager_->SetHandle(mzIDispatchC::getActiveObject("iface.assistant.placeManager", 0)), 1);
  EXPECT_EQ(manager_->InternalInitialize(), 0u);
  mzComStringC name;
  ASSERT_EQ(manager_->getPlacementPartDisplayName(name), 0u);
  EXPECT_EQ(name.toStdString(), "PartLabel");
  EXPECT_TRUE(journalIs("init_handleset.journal.psx"));
}

TEST_F(cadPlacementManagerTest, WithoutTheMenuCallBackServiceItAnswersOneAndLeavesTheDisplayName) {
  startWithManager("callback_missing.psx");
  // A name set beforehand tells "not read" from "read as empty": had InternalInitialize gone on to
  // the display name, "before" would be replaced.
  ASSERT_EQ(manager_->setPlacementPartDisplayName(mzComStringC("before")), 0u);
  EXPECT_EQ(manager_->InternalInitialize(), 1u);
  EXPECT_TRUE(manager_->getDisplayDialog());  // read before the service was looked up
  mzComStringC name;
  ASSERT_EQ(manager_->getPlacementPartDisplayName(name), 0u);
  EXPECT_EQ(name.toStdString(), "before");
  EXPECT_TRUE(journalIs("init_missing.journal.psx"));
}

TEST_F(cadPlacementManagerTest, PlaceWithTheDialogRegistersTheManualPlacementAndRuns) {
  testStrategyC* strategy = startWithStrategy("plain.psx");
  // The part stays in a local variable so that its node can be compared with the one the manager
  // holds; the manager's document has to be a view of the same node, not of a copy.
  const m3dPartC bolt = part("bolt");
  EXPECT_EQ(manager_->Place(bolt), 0u);
  EXPECT_TRUE(manager_->isRunning());
  EXPECT_EQ(manager_->GetM3dDocument().getNodeHandle(), bolt.getNodeHandle());
  // With the dialog on, Place only opens it; executing a strategy is then left to the host, so the
  // counter is still 0.
  EXPECT_EQ(strategy->executed, 0);
  int32_t count = 0;
  ASSERT_EQ(manager_->GetCountPlacements(count), 0u);
  // This part yields no point-axis placement, so the manual one is the only entry and is found at
  // position 0.
  EXPECT_EQ(count, 1);
  cadPlacementC manual;
  ASSERT_EQ(manager_->GetPlacement(0, manual), 0u);
  mzComStringC text;
  ASSERT_EQ(manual.GetName(text), 0u);
  EXPECT_EQ(text.toStdString(), "Manuell");
  ASSERT_EQ(manual.GetType(text), 0u);
  EXPECT_EQ(text.toStdString(), "Manual");
  // Unregistering comes before the comparison, so the journal is compared after this call as well.
  ASSERT_EQ(manager_->UnregisterStrategy(strategy), 0u);
  EXPECT_TRUE(journalIs("place_dialog.journal.psx"));
}

TEST_F(cadPlacementManagerTest, PlaceWithoutTheDialogExecutesStrategyZeroOnPlacementZero) {
  startWithManager("nodialog.psx");
  // InternalInitialize reads the option that keeps the dialog off and also brings the handle.
  // Without the handle the registrations below would reach no host, and Place would find no
  // strategy to execute.
  ASSERT_EQ(manager_->InternalInitialize(), 0u);
  auto* first = new testStrategyC;
  auto* second = new testStrategyC;
  // The two holders keep the strategies referenced for the length of the test, while the raw
  // pointers serve to read their counters.
  const mzComPtrC heldFirst = holdProxy(first);
  const mzComPtrC heldSecond = holdProxy(second);
  ASSERT_EQ(manager_->RegisterStrategy(first), 0u);
  ASSERT_EQ(manager_->RegisterStrategy(second), 0u);
  // The host hands back the registered strategy itself.
  cadPlacementStrategyC* found = nullptr;
  // Strategies are counted from 0, so 1 is the second one registered. GetStrategy hands out one
  // reference of its own, which the release below gives back; the holder's reference is separate
  // from it.
  ASSERT_EQ(manager_->GetStrategy(1, found), 0u);
  EXPECT_EQ(found, second);
  (void)found->release();
  EXPECT_EQ(manager_->Place(part("bolt")), 0u);
  // Without the dialog the execution happens inside Place, so the manager is idle again when Place
  // returns.
  EXPECT_FALSE(manager_->isRunning());
  // Only strategy 0 runs, once for placement 0; a second registered strategy is not tried.
  EXPECT_EQ(first->executed, 1);
  EXPECT_EQ(second->executed, 0);
  EXPECT_TRUE(journalIs("place_nodialog.journal.psx"));
}

TEST_F(cadPlacementManagerTest, PlaceWithoutTheDialogOrAStrategyExecutesNothing) {
  startWithManager("nodialog.psx");
  ASSERT_EQ(manager_->InternalInitialize(), 0u);
  EXPECT_EQ(manager_->Place(part("bolt")), 0u);
  EXPECT_FALSE(manager_->isRunning());
  // A pointer value that is not null and is not dereferenced: it shows that GetStrategy writes
  // null itself when the host has no strategy at that position.
  cadPlacementStrategyC* found = reinterpret_cast<cadPlacementStrategyC*>(1);
  ASSERT_EQ(manager_->GetStrategy(0, found), 0u);
  EXPECT_EQ(found, nullptr);
}

TEST_F(cadPlacementManagerTest, PlaceWithServerHandsTheServerOverBeforeRun) {
  startWithManager("plain.psx");
  ASSERT_EQ(manager_->InternalInitialize(), 0u);
  const mzIDispatchC server = mzIDispatchC::getActiveObject("Zentrova.application", 0);
  // An empty server object would make the rest of the test meaningless, so it stops here when the
  // lookup finds none.
  ASSERT_TRUE(server.isValid());
  EXPECT_EQ(manager_->PlaceWithServer(server, part("bolt")), 0u);
  EXPECT_TRUE(manager_->isRunning());
  // The order of "SetServer" and "Run" cannot be seen from the manager's state; the comparison
  // with the expected journal is what checks it.
  EXPECT_TRUE(journalIs("place_server.journal.psx"));
}

TEST_F(cadPlacementManagerTest, AnAssistantThatSupportsNothingGetsNoPlacement) {
  startWithManager("unsupported.psx");
  ASSERT_EQ(manager_->InternalInitialize(), 0u);
  EXPECT_EQ(manager_->Place(part("bolt")), 0u);
  int32_t count = -1;
  ASSERT_EQ(manager_->GetCountPlacements(count), 0u);
  // Even the manual placement is registered only when the host supports it, so none is left,
  // though Place still answers 0.
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(journalIs("place_unsupported.journal.psx"));
}

// The user closes the dialog; the link then ends the placement.
TEST_F(cadPlacementManagerTest, EndPlaceAfterTheDialogClosedClearsAndEndsTheRun) {
  testStrategyC* strategy = startWithStrategy("session.psx");
  ASSERT_EQ(manager_->Place(part("bolt")), 0u);
  // Place returns while the dialog is still open. The manager becomes idle through OnDialogClosed,
  // so the test pumps until isRunning turns false; the check that follows states the result
  // however the pumping ended.
  pumpUntil([&] { return !manager_->isRunning(); });
  EXPECT_FALSE(manager_->isRunning());
  // The document is already gone here, before EndPlace, because OnDialogClosed drops it.
  EXPECT_EQ(manager_->GetM3dDocument().getNodeHandle(), nullptr);
  EXPECT_EQ(strategy->executed, 1);
  // EndPlace is still needed after the dialog closed: OnDialogClosed only resets the manager,
  // while EndPlace clears the host's placements and sends "EndRun".
  EXPECT_EQ(manager_->EndPlace(), 0u);
  EXPECT_FALSE(manager_->isRunning());
  EXPECT_TRUE(journalIs("endplace.journal.psx"));
}

// Without a handle every forwarder answers 0 and the empty result; strategies must be given.
TEST_F(cadPlacementManagerTest, WithoutAHandleEveryForwarderAnswersZeroAndNothing) {
  startWith("plain.psx");
  // The manager is made here and InternalInitialize is not called, so its handle stays empty and
  // its dialog switch keeps the initial false.
  auto* manager = new cadPlacementManagerC;
  const mzComPtrC held = holdProxy(manager);
  auto* strategy = new testStrategyC;
  const mzComPtrC heldStrategy = holdProxy(strategy);
  // The out values start as something other than the empty answer (7, true, a strategy), so the
  // checks below prove that the forwarders wrote them.
  int32_t number = 7;
  bool flag = true;
  cadPlacementC placement;
  cadPlacementParameterC parameter;
  cadPlacementStrategyC* found = strategy;
  // Initialisers in braces are evaluated from left to right, so the calls run in the order
  // written. The placement variable is written by GetPlacement and again by CreatePlacement; the
  // later check sees the last answer.
  const unsigned statuses[] = {
      manager->RegisterStrategy(strategy),
      manager->UnregisterStrategy(strategy),
      manager->GetCountStrategies(number),
      manager->GetStrategy(0, found),
      manager->GetPlacement(0, placement),
      manager->IsPlacementSupported(placement, flag),
      manager->AddPlacement(placement),
      manager->ClearPlacements(),
      manager->CreatePlacementParameter(mzComStringC("a"), mzComStringC("string"), mzComVariantC("v"),
                                        parameter),
      manager->CreatePlacement(mzComStringC("a"), mzComStringC("b"), mzComStringC("c"), placement),
      manager->LockUI(),
      manager->UnlockUI(),
      manager->SetAllowAutoRepeat(1),
      manager->NotifyPlacementFinished(1),
      manager->Place(part("bolt")),
      manager->EndPlace(),
  };
  for (unsigned status : statuses) EXPECT_EQ(status, 0u);
  // An empty result converts to 0, which replaces the 7.
  EXPECT_EQ(number, 0);
  EXPECT_FALSE(flag);
  EXPECT_EQ(found, nullptr);
  mzIDispatchC object;
  ASSERT_EQ(placement.GetDispatch(object), 0u);
  EXPECT_FALSE(object.isValid());
  // The assignment inside the argument sets number to 5 and passes the variable itself as the out
  // value, so the 0 expected next has to come from the call.
  ASSERT_EQ(manager->GetAllowAutoRepeat(number = 5), 0u);
  EXPECT_EQ(number, 0);
  ASSERT_EQ(manager->GetCountPlacements(number = 5), 0u);
  EXPECT_EQ(number, 0);
  // Null strategies: 256, and nothing is called.
  EXPECT_EQ(manager->RegisterStrategy(nullptr), cadPlacementNoStrategy);
  EXPECT_EQ(manager->UnregisterStrategy(nullptr), cadPlacementNoStrategy);
  // Before InternalInitialize the dialog is off: Place found no strategy to execute.
  EXPECT_FALSE(manager->isRunning());
  EXPECT_EQ(strategy->executed, 0);
  // An empty journal shows that none of the calls above, Place and EndPlace included, reached the
  // simulated host.
  EXPECT_TRUE(simulation().journal().empty());
}

TEST_F(cadPlacementManagerTest, NullStrategiesAnswer256WithAHandleToo) {
  startWithManager("plain.psx");
  ASSERT_EQ(manager_->InternalInitialize(), 0u);
  // The size is taken after InternalInitialize, whose own host calls are journalled; an equal size
  // afterwards means that a null strategy is turned away before the host is called.
  const size_t before = simulation().journal().size();
  // The number is written out here, which pins the value of cadPlacementNoStrategy, so changing
  // the constant fails this test.
  EXPECT_EQ(manager_->RegisterStrategy(nullptr), 256u);
  EXPECT_EQ(manager_->UnregisterStrategy(nullptr), 256u);
  EXPECT_EQ(simulation().journal().size(), before);
}

// Each forwarder sends its host method with its arguments, and reads what the host answers.
TEST_F(cadPlacementManagerTest, ForwardersSendTheHostMethodsAndReadTheAnswers) {
  startWithManager("plain.psx");
  ASSERT_EQ(manager_->InternalInitialize(), 0u);
  cadPlacementC placement;
  ASSERT_EQ(manager_->CreatePlacementWithPreviewAndMIdent(
                mzComStringC("P1"), mzComStringC("Point 1"), mzComStringC("ZKT_CP_PLACE_PA"),
                mzComStringC("p.png"), mzComStringC("M-1"), placement),
            0u);
  // One variable takes the answers of the next two creating calls, since only their journal
  // entries matter; the first placement is the one examined further on.
  cadPlacementC other;
  ASSERT_EQ(manager_->CreatePlacementWithMIdent(mzComStringC("P2"), mzComStringC("Point 2"),
                                                mzComStringC("T"), mzComStringC("M-2"), other),
            0u);
  ASSERT_EQ(manager_->CreatePlacementWithPreview(mzComStringC("P3"), mzComStringC("Point 3"),
                                                 mzComStringC("T"), mzComStringC("q.png"), other),
            0u);
  mzComStringC text;
  ASSERT_EQ(placement.GetPreviewPath(text), 0u);
  EXPECT_EQ(text.toStdString(), "p.png");
  cadPlacementParameterC parameter;
  ASSERT_EQ(manager_->CreatePlacementParameter(mzComStringC("DirectionName"), mzComStringC("string"),
                                               mzComVariantC("X"), parameter),
            0u);
  ASSERT_EQ(placement.AddParameter(parameter), 0u);
  // The value is changed after the parameter was added. Reading "Z" back by name, not the "X" it
  // was created with, shows that the placement and this wrapper refer to the same host object.
  ASSERT_EQ(parameter.SetValue(mzComVariantC("Z")), 0u);
  cadPlacementParameterC byName;
  ASSERT_EQ(placement.GetParameter(mzComStringC("DirectionName"), byName), 0u);
  mzComVariantC value;
  ASSERT_EQ(byName.GetValue(value), 0u);
  EXPECT_EQ(value.toString().toStdString(), "Z");
  cadPlacementParameterC byNumber;
  // Parameters are counted from 0, so this is the one just added, reached the second way.
  ASSERT_EQ(placement.GetParameter(0, byNumber), 0u);
  ASSERT_EQ(byNumber.GetName(text), 0u);
  EXPECT_EQ(text.toStdString(), "DirectionName");
  ASSERT_EQ(byNumber.GetType(text), 0u);
  EXPECT_EQ(text.toStdString(), "string");
  int32_t number = 0;
  ASSERT_EQ(placement.GetCountParameters(number), 0u);
  EXPECT_EQ(number, 1);
  for (int32_t entry : {2, 0, 5, 1}) ASSERT_EQ(placement.AddComponentPathEntry(entry), 0u);
  ASSERT_EQ(placement.GetCountComponentPathEntries(number), 0u);
  EXPECT_EQ(number, 4);
  // The entries 2, 0, 5, 1 have the positions 0 to 3, so position 3 holds 1 and position 4 is the
  // first one past the end.
  ASSERT_EQ(placement.GetComponentPathEntry(3, number), 0u);
  EXPECT_EQ(number, 1);
  // Past the end the host fails; the forwarder still answers 0, with 0.
  ASSERT_EQ(placement.GetComponentPathEntry(4, number), 0u);
  EXPECT_EQ(number, 0);
  ASSERT_EQ(manager_->LockUI(), 0u);
  ASSERT_EQ(manager_->UnlockUI(), 0u);
  ASSERT_EQ(manager_->SetAllowAutoRepeat(1), 0u);
  ASSERT_EQ(manager_->GetAllowAutoRepeat(number), 0u);
  // The failed read above left number at 0, so the 1 has to be the flag the host answered.
  EXPECT_EQ(number, 1);
  ASSERT_EQ(manager_->NotifyPlacementFinished(1), 0u);
  bool negative = true;
  ASSERT_EQ(manager_->HasModelNegativeParts(negative), 0u);
  // No document was placed in this test, so the list of negative parts from the last collection is
  // empty and the initial true is overwritten.
  EXPECT_FALSE(negative);
  EXPECT_TRUE(journalIs("forwarders.journal.psx"));
}

TEST_F(cadPlacementManagerTest, TheScriptMethodsAnswerOneAndTheClassIsRegistered) {
  startWithManager("plain.psx");
  mzComPtrT<mzIComEngine> engine;
  ASSERT_EQ(mzComGetEngine(engine), 0u);
  // The addresses are compared: the factory has to hand out the class's own static descriptor.
  EXPECT_EQ(proxyFactoryC::instance()->findClass("cadPlacementManagerC"), &cadPlacementManagerC::descriptor);
  EXPECT_EQ(proxyFactoryC::instance()->findClass("cadPlacementStrategyC"),
            &cadPlacementStrategyC::descriptor);
  EXPECT_TRUE(proxyFactoryC::instance()->inherits("cadPlacementManagerC", "proxyObjectC"));
  // From here on the manager is called by name, as a host would, instead of through its C++
  // methods.
  mzIDispatchC script(held_);
  const mzIDispatchC assistant = mzIDispatchC::getActiveObject("iface.assistant.placeManager", 0);
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC(assistant));
  mzComVariantC result;
  // The name is given in lower case on purpose of the check: it still has to find "SetHandle", so
  // member names match without regard to case.
  ASSERT_EQ(script.invoke(mzComStringC("sethandle"), arguments, result), 0u);
  EXPECT_EQ(result.toInt(), 1);
  ASSERT_EQ(manager_->Place(part("bolt")), 0u);
  ASSERT_EQ(script.invoke(mzComStringC("OnDialogClosed"), mzComVariantArrayC(), result), 0u);
  // The script method turns status 0 into the answer 1; a nonzero status would raise a script
  // error instead.
  EXPECT_EQ(result.toInt(), 1);
  EXPECT_FALSE(manager_->isRunning());
  EXPECT_EQ(manager_->GetM3dDocument().getNodeHandle(), nullptr);
}

}  // namespace
