// A plug-in module for the dispatch client tests. It reaches the host's running objects
// "test.dispatchhost" (properties "Name" and "Count", methods "Add" and "Fail") and
// "test.loophost" (whose default member answers the object itself) by name, and reports what it
// saw as a text of "key=value" items separated by ";". A real plug-in exports nothing.
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string text(const mzComStringC& s) { return s.toStdString(); }

// The calling thread's last error as its chain text, or "null".
std::string lastError() {
  mzComStringC chain;
  if (!mzComGetLastErrorText(chain)) return mzComGetLastError().isValid() ? "(no text)" : "null";
  std::string t = text(chain);
  for (char& c : t)
    if (c == '\n') c = '|';
  return t;
}

std::string item(const char* key, const std::string& value) { return std::string(key) + "=" + value + ";"; }
std::string item(const char* key, long value) { return item(key, std::to_string(value)); }

mzComVariantArrayC arguments(const mzComVariantC& value) {
  mzComVariantArrayC list;
  list.append(value);
  return list;
}

std::string properties() {
  std::string r;
  mzIDispatchC host = mzIDispatchC::getActiveObject("test.dispatchhost", 0);
  r += item("valid", host.isValid() ? 1 : 0);
  r += item("name", text(host.getProperty("Name").toString()));
  r += item("set", host.setProperty("Name", mzComVariantC("changed")));
  r += item("name", text(host.getProperty("Name").toString()));
  r += item("setCount", host.setProperty("Count", mzComVariantC(int32_t{7})));
  mzComVariantC count;
  r += item("callDispatchI", callDispatchI(host, "Count", 2, mzComVariantArrayC(), &count, nullptr));
  r += item("count", count.toInt());
  r += item("add", host.invoke("Add", arguments(mzComVariantC(int32_t{3}))).toInt());
  r += item("count", host.getProperty("Count").toInt());
  r += item("error", lastError());
  return r;
}

// Runs work on a new thread, then adds the calling thread's own last error to its report.
template <class F>
std::string onWorkerThenOwnError(F work) {
  std::string report;
  std::thread([&] { report = work(); }).join();
  return report + item("ownError", lastError());
}

// The error of a call on an empty object is in the calling thread's slot only.
std::string emptyObject() {
  return onWorkerThenOwnError([] {
    mzIDispatchC empty;
    const mzComVariantC result = empty.invoke("Anything");
    std::string r = item("kind", result.type());
    r += item("workerError", lastError());
    r += item("set", empty.setProperty("Name", mzComVariantC(int32_t{1})));
    return r + item("workerError", lastError());
  });
}

// The same for callDispatchI on a null object; the exception out-parameter stays untouched.
std::string nullObject() {
  return onWorkerThenOwnError([] {
    mzComVariantC result;
    mzIException* exception = nullptr;
    std::string r = item("status", callDispatchI(mzComPtrT<mzIDispatch>(), "Name", 2, mzComVariantArrayC(),
                                                 &result, &exception));
    r += item("exception", exception ? "set" : "null");
    return r + item("workerError", lastError());
  });
}

// A failing call leaves the callee's exception; the next successful call clears it.
std::string clearsEarlierError() {
  std::string r;
  mzIDispatchC host = mzIDispatchC::getActiveObject("test.dispatchhost", 0);
  (void)mzIDispatchC().invoke("Anything");
  r += item("afterEmpty", lastError());
  r += item("name", text(host.getProperty("Name").toString()));
  r += item("afterSuccess", lastError());
  mzComVariantC result;
  r += item("fail", host.invoke("Fail", mzComVariantArrayC(), result));
  r += item("afterFail", lastError());
  r += item("setCount", host.setProperty("Count", mzComVariantC(int32_t{1})));
  r += item("afterSuccess", lastError());
  return r;
}

// inner holds 42, outer holds inner: the chain resolves to inner, the value to 42.
std::string symbolChain() {
  std::string r;
  mzComPtrT<mzScriptSymbolRefI> inner = mzComSymbolCreate(mzComVariantC(int32_t{42}));
  mzComPtrT<mzScriptSymbolRefI> outer =
      mzComSymbolCreate(mzComVariantC(static_cast<const mzComPtrC&>(inner)));
  r += item("created", inner.isValid() && outer.isValid() ? 1 : 0);
  const mzComVariantC start(static_cast<const mzComPtrC&>(outer));
  mzComPtrT<mzScriptSymbolRefI> reached;
  r += item("extract", start.resolveSymbols().getExt(reached));
  r += item("reachedInner", reached.iface() == inner.iface() ? 1 : 0);
  r += item("value", start.symbolValue().toInt());
  r += item("error", lastError());
  return r;
}

// Chains that lead back to their start end with an error.
std::string selfReference() {
  std::string r;
  mzIDispatchC loop = mzIDispatchC::getActiveObject("test.loophost", 0);
  mzComStringC ignored;
  (void)mzComGetLastErrorText(ignored);
  const mzComVariantC plain = mzComVariantC(loop).toPlainValue();
  r += item("plainIsLoop", plain.toDispatch().iface() == loop.iface() ? 1 : 0);
  r += item("plainError", lastError());
  // A symbol that holds itself.
  mzComPtrT<mzScriptSymbolRefI> self = mzComSymbolCreate();
  mzIDispatchC selfDispatch;
  selfDispatch = static_cast<const mzComPtrC&>(self);
  r += item("put", selfDispatch.defaultPut(mzComVariantC(static_cast<const mzComPtrC&>(self))));
  r +=
      item("resolvedIsSelf",
           mzComVariantC(selfDispatch).resolveSymbols().toDispatch().iface() == selfDispatch.iface() ? 1 : 0);
  r += item("symbolError", lastError());
  r += item("valueIsSelf",
            mzComVariantC(selfDispatch).symbolValue().toDispatch().iface() == selfDispatch.iface() ? 1 : 0);
  r += item("valueError", lastError());
  // Breaks the cycle, so the symbol is freed.
  (void)selfDispatch.defaultPut(mzComVariantC());
  return r;
}

// Attaches the module to the engine (through the lookup) and leaves an error.
std::string setError() {
  std::string r = item("attached", mzIDispatchC::getActiveObject("test.dispatchhost", 0).isValid() ? 1 : 0);
  (void)mzIDispatchC().invoke("Anything");
  return r + item("error", lastError());
}

std::string readError() { return item("error", lastError()); }

// A proxy class of the module, offered to the host as the running object "probe.counter".
class probeCounterC final : public proxyObjectC {
 public:
  int32_t add(int32_t a, int32_t b) { return a + b; }
  int32_t total() const { return total_; }
  void setTotal(int32_t value) { total_ = value; }
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

 private:
  int32_t total_ = 0;
};

constexpr auto counterMembers = proxyMemberTable<probeCounterC>(proxyMethod<&probeCounterC::add>("Add"),
                                                                proxyGet<&probeCounterC::total>("Total"),
                                                                proxyPut<&probeCounterC::setTotal>("Total"));
const proxyMemberDescListS probeCounterC::descriptor =
    proxyDescribe<probeCounterC, proxyObjectC>("probeCounterC", counterMembers);

uint32_t counterCookie = 0;

}  // namespace

// Registers the module's proxy object as "probe.counter" (0), or revokes it.
PROBE_EXPORT unsigned dispatchProbeOfferCounter(bool offer) {
  if (!offer) return counterCookie != 0 ? mzComRevokeActiveObject(std::exchange(counterCookie, 0)) : 1;
  mzComPtrC counter;
  counter.attach((new probeCounterC)->getControllingObject());
  return mzComRegisterActiveObjectByName(counter.iface(), "probe.counter", 0, &counterCookie);
}

// Runs the scenario of that name and copies its report into buffer (cut, NUL-terminated);
// false for an unknown scenario.
PROBE_EXPORT bool dispatchProbeRun(const char* scenario, char* buffer, size_t size) {
  std::string report;
  const std::string name = scenario;
  if (name == "properties")
    report = properties();
  else if (name == "emptyObject")
    report = emptyObject();
  else if (name == "nullObject")
    report = nullObject();
  else if (name == "clearsEarlierError")
    report = clearsEarlierError();
  else if (name == "symbolChain")
    report = symbolChain();
  else if (name == "selfReference")
    report = selfReference();
  else if (name == "setError")
    report = setError();
  else if (name == "readError")
    report = readError();
  else
    return false;
  std::strncpy(buffer, report.c_str(), size - 1);
  buffer[size - 1] = '\0';
  return true;
}
