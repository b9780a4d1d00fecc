// A sample plug-in module: static registration objects that attach it to the engine when it is
// loaded, listeners of the usual priorities that write into the engine's journal, a class
// factory serving "sample.widget", a lookup of the host's "iface.xchgservice", and cleanup
// callbacks between the engine release and the core loader's unload and after that unload.
#include <cstdio>
#include <string>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCore/loader/mzComDefaultClassFactory.h"
#include "QuilCore/loader/mzComDispatchBase.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComServerState.h"
#include "engineNote.h"

namespace {

constexpr const char* widgetClass = "sample.widget";

class widgetC final : public mzComDispatchBaseC {
 public:
  unsigned invokeByName(const mzComStringC&, unsigned, const mzComVariantArrayC&, mzComVariantC&,
                        mzComPtrT<mzIException>&) override {
    return 1;
  }
};

unsigned createWidget(mzComDefaultClassFactory*, uint32_t, mzComPtrC& out) {
  mzComPtrC widget((new widgetC)->getIUnknown());
  return widget->queryInterface(mzIUnknown::iid(), out);
}

void note(const std::string& text) { engineNote(("samplelink: " + text).c_str()); }

// A listener that writes its calls into the journal.
class noteListenerC : public mzComServerStateEventC {
 public:
  explicit noteListenerC(int32_t priority) : mzComServerStateEventC(priority) { init(); }
  int serverInit() override {
    note("serverInit " + std::to_string(priority()));
    return 0;
  }
  int serverDone() override {
    note("serverDone " + std::to_string(priority()));
    return 0;
  }
};

// Priority 100: registers the class factory while the engine runs.
class factoryListenerC final : public noteListenerC {
 public:
  factoryListenerC() : noteListenerC(100) {}
  int serverInit() override {
    noteListenerC::serverInit();
    auto* classes = new mzComDefaultClassFactory;
    classes->addCreator(mzIIDS{widgetClass}, &createWidget);
    mzComPtrC factory(classes->getIUnknown());
    if (mzComRegisterFactory(factory.iface(), &cookie_) != 0) note("factory not registered");
    return 0;
  }
  int serverDone() override {
    noteListenerC::serverDone();
    if (cookie_ != 0) (void)mzComRevokeFactory(cookie_);
    cookie_ = 0;
    return 0;
  }

 private:
  uint32_t cookie_ = 0;
};

// Priority 80: looks up the host's exchange service.
class serviceListenerC final : public noteListenerC {
 public:
  serviceListenerC() : noteListenerC(80) {}
  int serverInit() override {
    noteListenerC::serverInit();
    mzComPtrC service;
    const unsigned status = mzComGetActiveObjectByName("iface.xchgservice", mzIDispatch::iid(), 0, service);
    note(status == 0 && service.isValid() ? "found iface.xchgservice" : "no iface.xchgservice");
    return 0;
  }
};

bool cleanupBetweenReleaseAndUnload() {
  // The engine is released (-30000) and the core library still loaded (-100000 comes later).
  note("cleanup -60000");
  return true;
}

bool cleanupAfterCoreUnload() {
  // The core library is gone from this module (-100000 ran), so the line goes to standard output.
  std::printf("samplelink: cleanup -100001, core loader %s\n",
              coreLoaderC::existing() ? "still there" : "gone");
  std::fflush(stdout);
  return true;
}

// Links itself last, then attaches: the engine runs the broadcast when it is up.
class attachAtLoadC {
 public:
  attachAtLoadC() {
    mzRegisterGlobalCleanup(&cleanupBetweenReleaseAndUnload, -60000);
    mzRegisterGlobalCleanup(&cleanupAfterCoreUnload, coreLoaderC::cleanupPriority - 1);
    mzComPtrT<mzIComEngine> engine;
    if (mzComGetEngine(engine) != 0) note("no engine");
  }
};

// Constructed in this order at load: listeners with priorities 0, -1000, 80, 100, then the attach.
noteListenerC cleaner(0);
noteListenerC translator(-1000);
serviceListenerC proxies;
factoryListenerC factory;
attachAtLoadC attach;

}  // namespace
