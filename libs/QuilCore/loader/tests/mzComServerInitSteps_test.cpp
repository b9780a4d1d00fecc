// The server-init broadcast with its priority steps told: each priority once as the walk reaches
// it, a listener made during the walk included; a broadcast a listener starts is not stepped.
#include "QuilCore/loader/mzComServerInitSteps.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComServerState.h"

namespace {

using Log = std::vector<std::string>;

class stepRecorderC : public mzComServerStateEventC {
 public:
  stepRecorderC(mzComServerStateListS& list, Log& log, std::string name, int32_t priority)
      : mzComServerStateEventC(priority, &list), log_(log), name_(std::move(name)) {
    init();
  }
  int serverInit() override {
    log_.push_back(name_);
    if (onInit) onInit();
    return 0;
  }
  std::function<void()> onInit;

 private:
  Log& log_;
  std::string name_;
};

void noteStep(void* context, int32_t priority) {
  static_cast<Log*>(context)->push_back("at " + std::to_string(priority));
}

}  // namespace

TEST(serverInitSteps, EachPriorityIsToldOnceBeforeItsListenersAndLateListenersToo) {
  mzComServerStateListS list;
  mzComServerStateListS other;
  Log log;
  stepRecorderC plugin(list, log, "plugin", -1000), resources(list, log, "resources", 100),
      factory(list, log, "factory", 100), translations(list, log, "translations", 90),
      proxy(list, log, "proxy", 80);
  std::unique_ptr<stepRecorderC> late;
  std::unique_ptr<stepRecorderC> nested;
  proxy.onInit = [&] {
    // Made during the walk: linked at the end, called after the last one.
    late = std::make_unique<stepRecorderC>(list, log, "late", 100);
    nested = std::make_unique<stepRecorderC>(other, log, "nested", 5);
    serverInitBroadcast(&other);
  };
  serverInitBroadcastSteps(&list, noteStep, &log);
  EXPECT_EQ(log, (Log{"at 100", "resources", "factory", "at 90", "translations", "at 80", "proxy", "nested",
                      "at -1000", "plugin", "at 100", "late"}));
  EXPECT_EQ(list.state, 2);
  serverDoneBroadcast(&list);
  serverDoneBroadcast(&other);

  // Without steps, and after a stepped broadcast, nothing is told.
  log.clear();
  late.reset();
  nested.reset();
  proxy.onInit = nullptr;
  serverInitBroadcast(&list);
  EXPECT_EQ(log, (Log{"resources", "factory", "translations", "proxy", "plugin"}));
  serverDoneBroadcast(&list);
}
