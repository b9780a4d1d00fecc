#include "QuilCore/loader/mzComClassModule.h"

#include <gtest/gtest.h>

#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/tests/coreTestSupport.h"

namespace {

// Without an engine every registration is refused: the module still fills and clears its tables
// at each broadcast, and asks for its factories each time.
class TestModule : public mzComClassModule {
 public:
  explicit TestModule(mzComServerStateListS* list) : mzComClassModule(list) { init(); }
  void registerClasses() override {
    ++registrations;
    addFactoryCreator(&TestModule::makeFactory);
    addFactoryCreator(nullptr);
    addInterfaceMarshal(mzIIDS("mzIThing"), mzIIDS("ThingMarshal"));
    addInterfaceStub(mzIIDS("mzIThing"), mzIIDS("ThingStub"));
    addMonikerClass(mzIIDS("ThingMoniker"));
  }
  static mzComPtrC makeFactory() {
    ++factoriesMade;
    return mzComPtrC(new Factory);
  }
  struct Factory : mzComBaseC {
    ~Factory() override { ++factoriesGone; }
  };
  int registrations = 0;
  static inline int factoriesMade = 0;
  static inline int factoriesGone = 0;
};

}  // namespace

TEST(mzComClassModule, RegistersAtEveryServerInitAndForgetsAtServerDone) {
  mzComServerStateListS list;
  TestModule module(&list);
  EXPECT_EQ(module.priority(), 10000);
  EXPECT_EQ(module.registrations, 0);
  for (int round = 1; round <= 2; ++round) {
    serverInitBroadcast(&list);
    EXPECT_EQ(module.registrations, round);
    EXPECT_EQ(TestModule::factoriesMade, round);
    EXPECT_EQ(TestModule::factoriesGone, round) << "a refused factory is not kept";
    serverDoneBroadcast(&list);
  }

  // Made while running: registers at once.
  serverInitBroadcast(&list);
  TestModule late(&list);
  EXPECT_EQ(late.registrations, 1);
  serverDoneBroadcast(&list);

  // The engine stand-in keeps what the program attached for as long as it lives; it is reset
  // here, as the engine tests do, so that it holds nothing of this test when the core library
  // goes (the leak checker cannot see into an unloaded library).
  if (const quilcoreEngineControlS* control = standInEngineControl()) control->reset();
}
