// A plug-in module that fails the way a faulty plug-in does, built once per kind of fault
// (FAULT_MODULE_KIND, its file name FAULT_MODULE_NAME):
//   throwatload    a listener throws from its server init in the broadcast of the attach, and a
//                  registration object made after the attach throws from its own (immediate)
//                  server init, both while the module loads;
//   throwatunload  a listener throws from its server done when the engine stops, and a cleanup
//                  callback throws while the module unloads; the cleanup after it still runs;
//   crashatload    a listener writes through a null pointer in the broadcast of the attach.
// Each attaches to the engine while it loads, as a plug-in does.
#include <stdexcept>
#include <string>

#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComServerState.h"
#include "QuilCore/loader/tests/engine_modules/engineNote.h"

namespace {

enum faultE { throwAtLoad = 1, throwAtUnload = 2, crashAtLoad = 3 };
constexpr faultE fault = static_cast<faultE>(FAULT_MODULE_KIND);
constexpr const char* moduleName = FAULT_MODULE_NAME;

void note(const std::string& text) { engineNote((std::string(moduleName) + ": " + text).c_str()); }

[[noreturn]] void raise(const std::string& what) {
  throw std::runtime_error(std::string(moduleName) + " " + what);
}

// A write through a null pointer, in machine code so that no sanitizer reports it first.
__attribute__((noinline)) void writeThroughNull() {
  __asm__ volatile(
      "xorl %%eax, %%eax\n"
      "movl $1, (%%rax)\n" ::
          : "rax", "memory");
}

class faultListenerC : public mzComServerStateEventC {
 public:
  faultListenerC(bool throwsAtInit, bool throwsAtDone)
      : mzComServerStateEventC(0), throwsAtInit_(throwsAtInit), throwsAtDone_(throwsAtDone) {
    init();
  }
  int serverInit() override {
    if (fault == crashAtLoad) writeThroughNull();
    if (throwsAtInit_) raise(list()->state == 2 ? "throws in a constructor" : "throws in server init");
    note("serverInit");
    return 0;
  }
  int serverDone() override {
    if (throwsAtDone_) raise("throws in server done");
    note("serverDone");
    return 0;
  }

 private:
  bool throwsAtInit_;
  bool throwsAtDone_;
};

bool throwingCleanup() { raise("throws in a cleanup callback"); }

bool cleanupAfterTheThrowingOne() {
  note("cleanup after the throwing one");
  return true;
}

class attachAtLoadC {
 public:
  attachAtLoadC() {
    if (fault == throwAtUnload) {
      // Between the engine release (-30000) and the core loader's unload (-100000).
      mzRegisterGlobalCleanup(&throwingCleanup, -60000);
      mzRegisterGlobalCleanup(&cleanupAfterTheThrowingOne, -70000);
    }
    mzComPtrT<mzIComEngine> engine;
    if (mzComGetEngine(engine) != 0) note("no engine");
  }
};

// Made in this order while the module loads: the first listener waits for the attach's broadcast,
// the second is made while the list runs, so its constructor calls its server init.
faultListenerC beforeAttach(fault != throwAtUnload, fault == throwAtUnload);
attachAtLoadC attach;
faultListenerC afterAttach(fault == throwAtLoad, false);

}  // namespace
