// The measurement proxy, called by name by the simulated host's measuring tool and by the
// measuring code of a test-derived measurer.
#include "QuilCadXchg/measureProxy.h"

#include <gtest/gtest.h>

#include "QuilCore/loader/mzComEngine.h"
#include "xchgTestSupport.h"

namespace {

using namespace QuilCadXchg;

// A measurer of the test: answers as set and notes what it was given.
class testMeasurerC : public cadMeasureProxyC {
 public:
  int32_t measureStart(const mzComStringC& chain, int32_t first, int32_t second, int32_t third) override {
    started = chain.toStdString() + " " + std::to_string(first) + " " + std::to_string(second) + " " +
              std::to_string(third);
    return startAnswer;
  }
  void measureEnd(mzComVariantC& result) override { result = mzComVariantC(12.5); }
  int32_t measureAbort() override { return abortAnswer; }

  int32_t startAnswer = 0;
  int32_t abortAnswer = 0;
  std::string started;
};

// A measurer held as the host holds it.
struct heldMeasurerS {
  testMeasurerC* measurer = new testMeasurerC;
  mzComPtrC hold = mzComPtrC().attach(measurer->getControllingObject());
  mzIDispatchC dispatch{hold};
};

class measureTest : public xchgHostTest {
 protected:
  size_t shown() {
    size_t n = 0;
    for (const hostJournalEntryS& entry : simulation().journal())
      n += entry.member == "showException" ? 1 : 0;
    return n;
  }
  size_t callbacks() {
    size_t n = 0;
    for (const hostJournalEntryS& entry : simulation().journal()) n += entry.callback ? 1 : 0;
    return n;
  }
};

TEST_F(measureTest, TheHostsMeasuringToolDrivesTheMeasurerByName) {
  startWith("measure.psx");
  heldMeasurerS held;
  held.measurer->startAnswer = 1;  // refused
  held.measurer->abortAnswer = 3;  // not aborted
  mzIDispatchC tools = mzIDispatchC::getActiveObject("test.tools", 0);
  ASSERT_EQ(tools.setProperty(mzComStringC("Measurer"), mzComVariantC(held.dispatch)), 0u);
  // The tool's calls run here while this thread processes events.
  for (int round = 0; round < 600 && callbacks() < 5; ++round) (void)mzComProcessEvents(100, 0, 0);
  simulation().waitForCallbacks();
  EXPECT_EQ(held.measurer->started, "edge1 edge2 1 2 3");
  // the call-back object set last is the one the measurer reaches
  EXPECT_EQ(held.measurer->LockUI(), 0);
  EXPECT_EQ(held.measurer->UnlockUI(), 0);
  EXPECT_TRUE(journalIsCase(simulation(), "measure.journals.psx", "tool"));
}

TEST_F(measureTest, ARefusedStartIsTheScriptsExecuteError) {
  startWith("plain.psx");
  heldMeasurerS held;
  const struct {
    int32_t startAnswer;
    unsigned status;
    const char* source;
    const char* description;
  } starts[] = {{0, 0, "", ""}, {4, 1, "measureDistanceChain", "Error in measureDistanceChain"}};
  for (const auto& s : starts) {
    SCOPED_TRACE(s.startAnswer);
    held.measurer->startAnswer = s.startAnswer;
    mzComVariantArrayC arguments;
    for (const mzComVariantC& value : {mzComVariantC("chain"), mzComVariantC(int32_t{1}),
                                       mzComVariantC(int32_t{2}), mzComVariantC(int32_t{3})})
      arguments.append(value);
    mzComVariantC result;
    mzComPtrT<mzIException> error;
    EXPECT_EQ(held.measurer->invokeByName(mzComStringC("MeasureDistanceChainStart"), mzDispatchMethod,
                                          arguments, result, error),
              s.status);
    if (s.status == 0) {
      EXPECT_EQ(result.toInt(), 1);
      continue;
    }
    ASSERT_TRUE(error.isValid());
    mzComStringC source;
    mzComStringC description;
    ASSERT_EQ(error->getSource(source), 0u);
    ASSERT_EQ(error->getDescription(description), 0u);
    EXPECT_EQ(source.toStdString(), s.source);
    EXPECT_EQ(description.toStdString(), s.description);
  }
}

TEST_F(measureTest, ProgressReportsAndInterfaceLocksGoToTheCallBackObject) {
  startWith("measure.psx");
  heldMeasurerS held;
  // without a call-back object: quietly 1, and 0 for the lock
  EXPECT_EQ(held.measurer->measureCallbackUpdate(mzComStringC("1"), mzComStringC("2")), 1);
  EXPECT_EQ(held.measurer->LockUI(), 0);
  EXPECT_EQ(shown(), 0u);
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC(mzIDispatchC::createObject("test.handler")));
  mzComVariantC result;
  ASSERT_EQ(held.dispatch.invoke(mzComStringC("MeasureCallbackHandlerSet"), arguments, result), 0u);
  EXPECT_EQ(result.toInt(), 1);
  // the object takes the first report and fails the second, which is shown once
  EXPECT_EQ(held.measurer->measureCallbackUpdate(mzComStringC("1"), mzComStringC("2")), 0);
  EXPECT_EQ(shown(), 0u);
  EXPECT_EQ(held.measurer->measureCallbackUpdate(mzComStringC("3"), mzComStringC("4")), 1);
  EXPECT_EQ(shown(), 1u);
  EXPECT_TRUE(journalIsCase(simulation(), "measure.journals.psx", "progress"));
}

}  // namespace
