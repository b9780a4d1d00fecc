// A plug-in module for the attachment tests: it attaches only when a test calls one of its
// hooks, so that every load is a fresh library. A real plug-in exports nothing.
#include <atomic>
#include <thread>
#include <vector>

#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComClassModule.h"
#include "QuilCore/loader/mzComDefaultClassFactory.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComServerState.h"
#include "engineNote.h"
#include "quilcore/mzIComSystemObjects.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class probeListenerC final : public mzComServerStateEventC {
 public:
  probeListenerC() : mzComServerStateEventC(5) { init(); }
  int serverInit() override {
    engineNote("engine_probe: serverInit");
    return 0;
  }
  int serverDone() override {
    engineNote("engine_probe: serverDone");
    return 0;
  }
};

probeListenerC listener;

// A moniker that binds itself for the values 7 and 8.
class probeMonikerC final : public mzComBaseC, public mzIComMoniker {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (answerInterface<mzIComMoniker>(iid, this, out)) return 0;
    return mzComBaseC::queryInterface(iid, out);
  }
  unsigned addRef() override { return mzComBaseC::addRef(); }
  unsigned release() override { return mzComBaseC::release(); }
  unsigned bindObject(uintptr_t value1, uintptr_t value2, mzComPtrC& out) override {
    if (value1 != 7 || value2 != 8) return 1;
    out.attach(getIUnknown());
    return 0;
  }
};

template <class T>
unsigned createProbeObject(mzComDefaultClassFactory*, uint32_t, mzComPtrC& out) {
  mzComPtrC object((new T)->getIUnknown());
  return object->queryInterface(mzIUnknown::iid(), out);
}

// The class module of the probe: a factory serving "probe.widget" and "probe.moniker", two
// marshalling entries and the moniker class, registered with the engine at every server init.
class probeClassModuleC final : public mzComClassModule {
 public:
  probeClassModuleC() { init(); }
  void registerClasses() override {
    engineNote("engine_probe: registerClasses");
    addFactoryCreator(&makeFactory);
    addInterfaceMarshal(mzIIDS{"mzIProbeB"}, mzIIDS{"probeMarshalB"});
    addInterfaceMarshal(mzIIDS{"mzIProbeA"}, mzIIDS{"probeMarshalA"});
    addInterfaceMarshal(mzIIDS{"mzIProbeA"}, mzIIDS{"probeMarshalOther"});
    addInterfaceStub(mzIIDS{"mzIProbeA"}, mzIIDS{"probeStubA"});
    addMonikerClass(mzIIDS{"probe.moniker"});
  }

 private:
  static mzComPtrC makeFactory() {
    auto* factory = new mzComDefaultClassFactory;
    factory->addCreator(mzIIDS{"probe.widget"}, &createProbeObject<probeMonikerC>);
    factory->addCreator(mzIIDS{"probe.moniker"}, &createProbeObject<probeMonikerC>);
    return mzComPtrC(factory->getIUnknown());
  }
};

probeClassModuleC classModule;

}  // namespace

// Calls mzComGetEngine from the given number of threads at once; answers how many got 0 with a
// filled pointer.
PROBE_EXPORT int probeAttachFromThreads(int threads) {
  std::atomic<int> ready{0};
  std::atomic<int> attached{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) {
    workers.emplace_back([&] {
      ready.fetch_add(1);
      while (ready.load() < threads) std::this_thread::yield();
      mzComPtrT<mzIComEngine> engine;
      if (mzComGetEngine(engine) == 0 && engine.isValid()) attached.fetch_add(1);
    });
  }
  for (auto& w : workers) w.join();
  return attached.load();
}

PROBE_EXPORT unsigned probeInitialize(uint32_t mode) { return mzComInitialize(mode); }
PROBE_EXPORT unsigned probeUninitialize() { return mzComUninitialize(); }

// The statuses of forwarders that need the engine, as a bit set (bit i: the i-th answered 1).
PROBE_EXPORT unsigned probeForwarderStatuses() {
  unsigned bits = 0;
  int i = 0;
  auto add = [&](unsigned status) { bits |= (status == 1 ? 1u : 0u) << i++; };
  mzComPtrC out;
  mzComPtrT<mzIComEngine> engine;
  uint32_t cookie = 0;
  uint32_t found = 7;
  add(mzComGetEngine(engine));
  add(mzComCreateObject("sample.widget", mzIUnknown::iid(), out));
  add(mzComGetActiveObjectByName("iface.xchgservice", mzIUnknown::iid(), 0, out));
  add(mzComRegisterClassObject(mzIIDS{"x"}, nullptr, 0, &cookie));
  add(mzComProcessEvents(0, 0, 0));
  add(mzComSetMarshalMode(1));
  add(mzComMutexOpDefault(1));
  add(mzComMonikerBind(0, 0, out));
  add(mzComMonikerFind(0, 0, &found) == 0 && found == 0 ? 1 : 0);
  add(mzComGetMarshalMode() == 0 ? 1 : 0);
  add(mzComExternalConnectionState() == 0 && mzComExternalConnectionId() == 0 ? 1 : 0);
  return bits;
}
