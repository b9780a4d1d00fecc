// A plug-in module for the proxy factory tests. It attaches to the engine when it is loaded and
// registers two proxy classes: "probeGreeterC", creatable through the engine by its alias
// "Probe.Greeter" with one shared instance, and "probeWorkerC" (derived from "probeBaseC"),
// without alias. The exports let a test ask the module's factory and create a greeter on a
// thread of its choice; a real plug-in exports nothing.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "QuilCadSystem/mzThread.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int32_t> greetersMade{0};
// While set, a new greeter waits in its constructor (counted in waiting).
std::atomic<bool> holdCreation{false};
std::atomic<int32_t> waiting{0};

// Greets, tells which greeter it is (the how-manieth made) and on which thread it runs.
class probeGreeterC final : public proxyObjectC {
 public:
  probeGreeterC() : serial_(++greetersMade) {
    ++waiting;
    while (holdCreation) std::this_thread::yield();
    --waiting;
  }
  mzComStringC greet(const mzComStringC& who) { return mzComStringC("hello ") + who; }
  int32_t serial() const { return serial_; }
  int32_t runningOn() const { return static_cast<int32_t>(GetCurrentThreadId()); }
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

 private:
  int32_t serial_;
};

constexpr auto greeterMembers = proxyMemberTable<probeGreeterC>(
    proxyMethod<&probeGreeterC::greet>("Greet"), proxyGet<&probeGreeterC::serial>("Serial"),
    proxyGet<&probeGreeterC::runningOn>("Thread"));
const proxyMemberDescListS probeGreeterC::descriptor = proxyDescribeCreatable<probeGreeterC, proxyObjectC>(
    "probeGreeterC", greeterMembers, "Probe.Greeter", proxyClassShared);

class probeBaseC : public proxyObjectC {
 public:
  int32_t base() const { return 1; }
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
};

constexpr auto baseMembers = proxyMemberTable<probeBaseC>(proxyGet<&probeBaseC::base>("Base"));
const proxyMemberDescListS probeBaseC::descriptor =
    proxyDescribe<probeBaseC, proxyObjectC>("probeBaseC", baseMembers);

class probeWorkerC final : public probeBaseC {
 public:
  int32_t work() const { return 2; }
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
};

constexpr auto workerMembers = proxyMemberTable<probeWorkerC>(proxyGet<&probeWorkerC::work>("Work"));
const proxyMemberDescListS probeWorkerC::descriptor =
    proxyDescribe<probeWorkerC, probeBaseC>("probeWorkerC", workerMembers);

proxyAutoRegisterT<probeGreeterC> registerGreeter;
proxyAutoRegisterT<probeWorkerC> registerWorker;

// Constructed last: attaches the module, so the engine's broadcast reaches the objects above.
class attachAtLoadC {
 public:
  attachAtLoadC() {
    mzComPtrT<mzIComEngine> engine;
    (void)mzComGetEngine(engine);
  }
};
attachAtLoadC attach;

std::string item(const char* key, const std::string& value) { return std::string(key) + "=" + value + ";"; }
std::string item(const char* key, bool value) { return item(key, std::string(value ? "1" : "0")); }

class namesC final : public proxyClassVisitorC {
 public:
  void visit(const proxyMemberDescListS* d) override {
    if (!text.empty()) text += ",";
    text += d->name;
  }
  std::string text;
};

}  // namespace

// What the module's factory answers, as "key=value;" items, into buffer (cut, NUL-terminated).
PROBE_EXPORT void factoryProbeQuery(char* buffer, size_t size) {
  proxyFactoryC* f = proxyFactoryC::instance();
  std::string r;
  const proxyMemberDescListS* d = f->findClass("PROBE.greeter");
  r += item("byAlias", std::string(d ? d->name : "null"));
  r += item("byExactName", f->hasClass("probeGreeterC"));
  r += item("byOtherCase", f->hasClass("probegreeterc"));
  r += item("base", f->hasClass(mzComStringC("probeBaseC")));
  r += item("root", f->hasClass("proxyObjectC"));
  r += item("canCreateGreeter", f->canCreate("probe.greeter"));
  r += item("canCreateWorker", f->canCreate("probeWorkerC"));
  r += item("createWorker", f->createObject("probeWorkerC") != nullptr);
  r += item("inheritsSelf", f->inherits("probeWorkerC", "probeWorkerC"));
  r += item("inheritsBase", f->inherits("probeWorkerC", "probeBaseC"));
  r += item("inheritsOther", f->inherits("probeWorkerC", "probeGreeterC"));
  mzComStringC name("untouched");
  r += item("aliasOf", f->classNameOfAlias(mzComStringC("pRoBe.GrEeTeR"), name));
  r += item("className", name.toStdString());
  mzComStringC none("untouched");
  r += item("aliasOfUnknown", f->classNameOfAlias(mzComStringC("probeWorkerC"), none));
  r += item("unknownOut", none.toStdString());
  namesC names;
  r += item("forEach", std::to_string(f->forEachClass(names)));
  r += item("classes", names.text);
  std::strncpy(buffer, r.c_str(), size - 1);
  buffer[size - 1] = '\0';
}

// A new greeter made by the factory on the calling thread (one reference for the caller).
PROBE_EXPORT mzIUnknown* factoryProbeNewGreeter() {
  mzIUnknown* made = proxyFactoryC::instance()->createObject("probe.greeter");
  if (made) made->addRef();
  return made;
}

// Makes new greeters wait in their constructor until released; answers how many wait now.
PROBE_EXPORT int32_t factoryProbeHoldCreation(bool hold) {
  holdCreation = hold;
  return waiting;
}
