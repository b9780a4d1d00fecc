// Proxy classes created through the engine by their alias, and calls by name that arrive on a
// thread other than the object's own. The plug-in module factory_probe is loaded the way the
// host loads plug-ins, with the stand-in engine of the installation tree.
#include "QuilCore/loader/proxyobj/proxyFactory.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLastError.h"
#include "coreTestSupport.h"
#include "quilcore/quilcoreLogControl.h"
#include "win32/winbase.h"

namespace {

const bool installationSet = [] { return setenv("TAVORIN", QUIL_INST_DIR, 0) == 0; }();

const quilcoreEngineControlS* control() { return standInEngineControl(); }

long countOf(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

// The outcome of one call by name.
struct callS {
  unsigned status = 99;
  mzComVariantC result{"untouched"};
  mzComPtrT<mzIException> exception;
};

callS call(const mzComPtrC& object, const char* name, unsigned flags,
           const mzComVariantArrayC& arguments = {}) {
  callS c;
  const mzComPtrT<mzIDispatch> target(object);
  if (target.isValid())
    c.status = target->invokeByName(mzComStringC(name), flags, arguments, c.result, c.exception);
  return c;
}

// Runs work on a new thread while this thread pumps the calls posted to it.
template <class F>
void onOtherThreadPumping(F work) {
  std::atomic<bool> done{false};
  std::thread other([&] {
    work();
    done = true;
  });
  while (!done) (void)mzComProcessEvents(100, 0, 0);
  other.join();
}

class factoryProbeC {
 public:
  factoryProbeC() = default;
  ~factoryProbeC() { unload(); }
  // Loads the module, which attaches to the engine as it loads.
  void load() { handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL); }
  factoryProbeC(const factoryProbeC&) = delete;
  factoryProbeC& operator=(const factoryProbeC&) = delete;
  bool loaded() const { return handle_ != nullptr; }
  std::string query() {
    char buffer[2048] = {};
    reinterpret_cast<void (*)(char*, size_t)>(dlsym(handle_, "factoryProbeQuery"))(buffer, sizeof buffer);
    return buffer;
  }
  mzComPtrC newGreeter() {
    mzComPtrC greeter;
    greeter.attach(reinterpret_cast<mzIUnknown* (*)()>(dlsym(handle_, "factoryProbeNewGreeter"))());
    greeter->release();
    return greeter;
  }
  int32_t holdCreation(bool hold) {
    return reinterpret_cast<int32_t (*)(bool)>(dlsym(handle_, "factoryProbeHoldCreation"))(hold);
  }
  // Unloads; answers whether the module is gone from the process.
  bool unload() { return unloadModule(handle_, path); }

 private:
  static constexpr const char* path = QUIL_TEST_BIN_DIR "/factory_modules/factory_probe.so";
  void* handle_ = nullptr;
};

class proxyFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installationSet);
    ASSERT_NE(control(), nullptr) << "no core library in " QUIL_INST_DIR;
    control()->reset();
    module_.load();
    ASSERT_TRUE(module_.loaded()) << dlerror();
    ASSERT_EQ(control()->start(), 0u);
  }
  void TearDown() override {
    mzComGetLastErrorSlot()->detach();
    control()->stop();
    EXPECT_TRUE(module_.unload());
    control()->reset();
  }
  factoryProbeC module_;
};

TEST_F(proxyFactoryTest, TheEngineCreatesTheAliasedClassInAnyCaseAndSharesItsInstanceUntilServerDone) {
  mzComPtrC first;
  ASSERT_EQ(mzComCreateObject("Probe.Greeter", mzIDispatch::iid(), first), 0u);
  mzComVariantArrayC who;
  who.append(mzComVariantC("host"));
  const callS greeting = call(first, "GREET", proxyKindMethod, who);
  EXPECT_EQ(greeting.status, 0u);
  EXPECT_EQ(greeting.result.toString().toStdString(), "hello host");
  const int32_t serial = call(first, "serial", proxyKindGet).result.toInt();
  for (const char* spelling : {"probe.greeter", "PROBE.GREETER", "pRoBe.gReEtEr"}) {
    SCOPED_TRACE(spelling);
    mzComPtrC again;
    ASSERT_EQ(mzComCreateObject(spelling, mzIDispatch::iid(), again), 0u);
    EXPECT_EQ(again.iface(), first.iface());
  }
  // Only aliases are creatable through the engine; class names are not.
  for (const char* name : {"probeGreeterC", "probeWorkerC", "probeBaseC"}) {
    SCOPED_TRACE(name);
    mzComPtrC none;
    EXPECT_NE(mzComCreateObject(name, mzIDispatch::iid(), none), 0u);
    EXPECT_FALSE(none.isValid());
  }
  const std::vector<std::string> lines = standInJournal();
  EXPECT_EQ(countOf(lines, "class probe.greeter factory_probe.so"), 1) << ::testing::PrintToString(lines);

  // A restart brings a new factory and with it a new shared instance.
  ASSERT_EQ(control()->stop(), 0u);
  ASSERT_EQ(control()->start(), 0u);
  mzComPtrC second;
  ASSERT_EQ(mzComCreateObject("PROBE.greeter", mzIDispatch::iid(), second), 0u);
  EXPECT_NE(second.iface(), first.iface());
  EXPECT_EQ(call(second, "Serial", proxyKindGet).result.toInt(), serial + 1);
  mzComPtrC same;
  ASSERT_EQ(mzComCreateObject("probe.greeter", mzIDispatch::iid(), same), 0u);
  EXPECT_EQ(same.iface(), second.iface());
  // The instance of the first run still answers: the factory let go of it, its holders did not.
  EXPECT_EQ(call(first, "Serial", proxyKindGet).result.toInt(), serial);
}

// The engine still holds the factory while a creation runs; the engine stops meanwhile.
TEST_F(proxyFactoryTest, AFactoryThatTheEngineStillHoldsAtServerDoneLivesUntilTheEngineLetsGo) {
  (void)module_.holdCreation(true);
  unsigned status = 99;
  mzComPtrC created;
  int32_t serial = 0;
  std::thread creator([&] {
    status = mzComCreateObject("probe.greeter", mzIDispatch::iid(), created);
    serial = call(created, "Serial", proxyKindGet).result.toInt();
  });
  while (module_.holdCreation(true) == 0) std::this_thread::yield();
  ASSERT_EQ(control()->stop(), 0u);
  (void)module_.holdCreation(false);
  creator.join();
  EXPECT_EQ(status, 0u);
  ASSERT_TRUE(created.isValid());
  EXPECT_GT(serial, 0);
  // A new run has a new factory with a shared instance of its own.
  ASSERT_EQ(control()->start(), 0u);
  mzComPtrC next;
  ASSERT_EQ(mzComCreateObject("probe.greeter", mzIDispatch::iid(), next), 0u);
  EXPECT_NE(next.iface(), created.iface());
}

TEST_F(proxyFactoryTest, TheModulesFactoryFindsClassesByAliasInAnyCaseAndByExactNameWithTheirBases) {
  EXPECT_EQ(module_.query(),
            "byAlias=probeGreeterC;byExactName=1;byOtherCase=0;base=1;root=1;canCreateGreeter=1;"
            "canCreateWorker=0;createWorker=0;inheritsSelf=1;inheritsBase=1;inheritsOther=0;"
            "aliasOf=1;className=probeGreeterC;aliasOfUnknown=0;unknownOut=untouched;forEach=-1;"
            // every module's base library registers the proxy classes of the exchange layer
            "classes=cadApplicationProxyC,cadMeasureProxyC,cadPlacementManagerC,cadPlacementStrategyC,"
            "ownerTargetC,probeBaseC,probeGreeterC,probeWorkerC,proxyObjectC;");
}

TEST_F(proxyFactoryTest, ACallFromAnotherThreadRunsOnTheOwnerWhileItPumps) {
  mzComPtrC greeter;
  ASSERT_EQ(mzComCreateObject("probe.greeter", mzIDispatch::iid(), greeter), 0u);
  const auto self = static_cast<int32_t>(GetCurrentThreadId());
  EXPECT_EQ(call(greeter, "Thread", proxyKindGet).result.toInt(), self);
  callS fromOther;
  int32_t other = 0;
  onOtherThreadPumping([&] {
    other = static_cast<int32_t>(GetCurrentThreadId());
    fromOther = call(greeter, "Thread", proxyKindGet);
  });
  EXPECT_EQ(fromOther.status, 0u);
  EXPECT_EQ(fromOther.result.toInt(), self);
  EXPECT_NE(other, self);
  // The caller logs the hand-over, the owner the call it runs.
  auto logControl = coreExport<quilcoreLogControlF>("quilcoreLogControl");
  ASSERT_NE(logControl, nullptr);
  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/proxy_marshal_log.txt";
  std::remove(path.c_str());
  ASSERT_TRUE(logControl()->setOutputFile(path.c_str()));
  logControl()->setChannelThreshold("tavorin.libs.QuilCore.mzcom.proxyobj", 5000);
  onOtherThreadPumping([&] { (void)call(greeter, "Serial", proxyKindGet); });
  logControl()->reset();
  std::ifstream in(path);
  std::vector<std::string> logged;
  for (std::string line; std::getline(in, line);) logged.push_back(line);
  const auto entries = [&](const std::string& text) {
    return std::count_if(logged.begin(), logged.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_EQ(entries("object is not thread safe -> starting thread marshalling"), 1)
      << ::testing::PrintToString(logged);
  EXPECT_EQ(entries("called invokebyname in correct thread=Serial,flags=2"), 1)
      << ::testing::PrintToString(logged);
  // Failures of the call itself come back as on the owner.
  callS missing;
  onOtherThreadPumping([&] { missing = call(greeter, "Missing", proxyKindGet); });
  EXPECT_EQ(missing.status, 4u);
  ASSERT_TRUE(missing.exception.isValid());
}

TEST_F(proxyFactoryTest, ACallWhoseOwnerHasEndedOrNeverPumpsFailsWithResultAndExceptionUntouched) {
  // Long enough that only the owner's end can finish the calls below in a test run.
  control()->setMarshalTimeout(600000);
  mzComPtrC orphan;
  std::thread([&] { orphan = module_.newGreeter(); }).join();
  ASSERT_TRUE(orphan.isValid());
  const callS ended = call(orphan, "Thread", proxyKindGet);
  EXPECT_EQ(ended.status, 1u);
  EXPECT_EQ(ended.result.toString().toStdString(), "untouched");
  EXPECT_FALSE(ended.exception.isValid());

  // The owner ends while the call waits for it to be taken up: it hands out its object, then
  // ends as soon as the call stands in its queue.
  mzComPtrC leaving;
  std::latch made(1);
  std::thread owner([&] {
    leaving = module_.newGreeter();
    const auto self = static_cast<uint32_t>(GetCurrentThreadId());
    made.count_down();
    while (control()->queuedCalls(self) == 0) std::this_thread::yield();
  });
  made.wait();
  const callS abandoned = call(leaving, "Thread", proxyKindGet);
  owner.join();
  EXPECT_EQ(abandoned.status, 1u);
  EXPECT_EQ(abandoned.result.toString().toStdString(), "untouched");
  EXPECT_FALSE(abandoned.exception.isValid());

  // An owner that lives on but never pumps: the call gives up after the time-out.
  control()->setMarshalTimeout(50);
  std::atomic<bool> finish{false};
  mzComPtrC busy;
  std::thread worker([&] {
    busy = module_.newGreeter();
    while (!finish) std::this_thread::yield();
  });
  while (!busy.isValid()) std::this_thread::yield();
  const callS notTaken = call(busy, "Thread", proxyKindGet);
  finish = true;
  worker.join();
  EXPECT_EQ(notTaken.status, 1u);
  EXPECT_EQ(notTaken.result.toString().toStdString(), "untouched");
  EXPECT_FALSE(notTaken.exception.isValid());
  control()->setMarshalTimeout(30000);
}

// Threads that ask for the factory at once get one factory. In a child without core library,
// so that the factory never meets an engine.
TEST(proxyFactoryInstance, ThreadsAskingAtOnceGetOneFactory) {
  if (!inChild("factoryInstance")) {
    EXPECT_EQ(runInChild("factoryInstance", "proxyFactoryInstance.*", noCoreInstallation()), 0);
    return;
  }
  constexpr int threads = 16;
  std::atomic<int> ready{0};
  std::vector<proxyFactoryC*> seen(threads, nullptr);
  std::vector<std::thread> askers;
  for (int i = 0; i < threads; ++i)
    askers.emplace_back([&, i] {
      ++ready;
      while (ready < threads) std::this_thread::yield();
      seen[static_cast<size_t>(i)] = proxyFactoryC::instance();
    });
  for (std::thread& t : askers) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (proxyFactoryC* f : seen) EXPECT_EQ(f, seen[0]);
  EXPECT_EQ(proxyFactoryC::instance(), seen[0]);
}

}  // namespace
