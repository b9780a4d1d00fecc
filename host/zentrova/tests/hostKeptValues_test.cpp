// Values the host keeps from calls (the latest arguments, puts) that hold the last reference to
// one of its own objects: replacing them, and ending the host, deletes those objects.
#include <gtest/gtest.h>

#include "hostTestSupport.h"

namespace {

TEST_F(hostSimulationTest, KeptArgumentsAndPutsReleaseTheLastReferenceToAHostObject) {
  startWith("kept.psx");
  mzIDispatchC sink = mzIDispatchC::getActiveObject("test.sink", 0);
  ASSERT_TRUE(sink.isValid());
  const size_t before = simulation().liveObjects();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(mzIDispatchC::createObject("test.item")));
    mzComVariantC result;
    ASSERT_EQ(sink.invoke(mzComStringC("Take"), arguments, result), 0u);
    ASSERT_EQ(sink.setProperty(mzComStringC("Held"), mzComVariantC(mzIDispatchC::createObject("test.item"))),
              0u);
    // Only the host holds them now: the one argument and the one put of the latest call.
    EXPECT_EQ(simulation().liveObjects(), before + 2);
  }
  // The host ends (TearDown) while it still holds the last two.
}

}  // namespace
