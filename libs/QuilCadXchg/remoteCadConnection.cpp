/*
 * Registers a CAD link with the catalog host by method and property names, and turns the host's
 * calls back into virtual calls on a handler. A host call enters the owner target, goes through
 * forward() to the handler under a lock, and raises a counter once the handler has returned. The
 * wait function polls those counters while the engine delivers events, so a changed count means
 * that the handler's work is finished. A connection must be initialised before it can answer, and
 * terminating it cuts the target off from its handler before the target is released.
 */
#include "QuilCadXchg/remoteCadConnection.h"

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadXchg/catalogApplication.h"
#include "QuilCadXchg/xchgCalls.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"

namespace QuilCadXchg {

namespace {

// The host finds these methods by their text, so the strings must stay equal to the handler names
// that initCadConnection puts into "insertHandler" and "cancelHandler".
constexpr auto ownerMembers =
    proxyMemberTable<ownerTargetC>(proxyMethod<&ownerTargetC::InsertHandler>("InsertHandler"),
                                   proxyMethod<&ownerTargetC::CancelHandler>("CancelHandler"),
                                   proxyMethod<&ownerTargetC::UpdateHandler>("UpdateHandler"));

proxyAutoRegisterT<ownerTargetC> ownerRegistration;

// All 32 bits set, so it is no usable list index. A cancel and the absence of a connected handler
// both give this value, and a caller cannot tell them apart.
constexpr uint32_t noHandler = 0xFFFFFFFFu;

}  // namespace

const proxyMemberDescListS ownerTargetC::descriptor =
    proxyDescribe<ownerTargetC, proxyObjectC>("ownerTargetC", ownerMembers);

// The callback is a plain pointer that the target does not own; the handler clears it through
// detachCallback(). Thread safety is chosen here, before the target is handed to the host.
ownerTargetC::ownerTargetC(remoteCadConnectionCallbackC* callback, bool anyThread) : callback_(callback) {
  mzLogMessage("ownerTargetC::ctor");
  if (anyThread) setThreadSafe();
}

ownerTargetC::~ownerTargetC() { mzLogMessage("ownerTargetC::dtor"); }

// The lock is held for the whole handler call, not just for reading the pointer. That is why
// detachCallback() on another thread cannot return while a handler is still running.
int32_t ownerTargetC::forward(int32_t (remoteCadConnectionCallbackC::*handler)(const mzIDispatchC&),
                              const mzIDispatchC& object) {
  std::lock_guard<std::recursive_mutex> lock(callbackLock_);
  return callback_ ? (callback_->*handler)(object) : 1;
}

int32_t ownerTargetC::InsertHandler(const mzIDispatchC& object) {
  const mzComTraceScopeC trace("InsertHandler");
  const int32_t result = forward(&remoteCadConnectionCallbackC::onInsert, object);
  // Counted only after forward() has returned, with release ordering. A waiter that sees the new
  // count also sees what the handler wrote, such as the export result of localTargetC.
  insertCount_.fetch_add(1, std::memory_order_acq_rel);
  return result;
}

int32_t ownerTargetC::CancelHandler(const mzIDispatchC& object) {
  const mzComTraceScopeC trace("CancelHandler");
  const int32_t result = forward(&remoteCadConnectionCallbackC::onCancel, object);
  cancelCount_.fetch_add(1, std::memory_order_acq_rel);
  return result;
}

// Updates are passed on but not counted, so they do not end waitRemoteCadConnectionComplete.
int32_t ownerTargetC::UpdateHandler(const mzIDispatchC& object) {
  const mzComTraceScopeC trace("UpdateHandler");
  return forward(&remoteCadConnectionCallbackC::onUpdate, object);
}

void ownerTargetC::detachCallback() {
  std::lock_guard<std::recursive_mutex> lock(callbackLock_);
  callback_ = nullptr;
}

remoteCadConnectionCallbackC::remoteCadConnectionCallbackC() : mzComServerStateEventC(0) {
  init();
  mzLogMessage("remoteCadConnectionCallbackC::ctor");
}

remoteCadConnectionCallbackC::~remoteCadConnectionCallbackC() {
  mzLogMessage("dtor remoteCadConnectionCallbackC");
  (void)terminateCadConnection();  // the answer of "Remove" does not matter here
  (void)connection_.detach();
  // terminateCadConnection() returns early without a connection, so the target is dropped here for
  // that case too. A second call finds null and does nothing.
  replaceOwner(nullptr);
}

// Dropping the connection now means that the destructor, if it runs after the engine has stopped,
// no longer calls "Remove" on the host.
int remoteCadConnectionCallbackC::serverDone() {
  if (connection_.isValid()) mzLogMessage("handler terminate in ServerDone is maybe not safe");
  (void)terminateCadConnection();  // the engine stops either way
  return 0;
}

// These defaults give the same 1 that forward() answers without a handler. A derived class may
// override only some of them, as localTargetC does by leaving onUpdate alone.
int32_t remoteCadConnectionCallbackC::onInsert(const mzIDispatchC&) { return 1; }
int32_t remoteCadConnectionCallbackC::onCancel(const mzIDispatchC&) { return 1; }
int32_t remoteCadConnectionCallbackC::onUpdate(const mzIDispatchC&) { return 1; }

void remoteCadConnectionCallbackC::replaceOwner(ownerTargetC* owner) {
  // The atomic exchange hands each previous target to exactly one caller, so its reference is
  // released once even if two threads replace it. The counters read owner_ through the same
  // atomic.
  ownerTargetC* previous = owner_.exchange(owner, std::memory_order_acq_rel);
  if (!previous) return;
  // The host may keep the target ("Owner"); its later calls must not reach this handler.
  previous->detachCallback();
  (void)previous->release();
}

template <class... Values>
int32_t remoteCadConnectionCallbackC::connectionInt(const char* name, const Values&... values) {
  // A failed call and a real answer of 0 look the same to the callers, which therefore treat 0 as
  // "no".
  int32_t value = 0;
  if (!callInt(connection_, name, value, values...)) return 0;
  return value;
}

bool remoteCadConnectionCallbackC::initCadConnection(const mzComStringC& cadDescription,
                                                     const mzComStringC& formatName,
                                                     const mzComStringC& formatVersion, bool anyThread) {
  const mzComTraceScopeC trace("initCadConnection(cadDescription,formatName,formatVersion,anyThread)");
  mzLogMessage("create Server object");
  mzComPtrC created;
  if (mzComCreateObject("zkttools.remotecadconn", mzIDispatch::iid(), created) != 0) return false;
  connection_ = created;
  if (!connection_.isValid()) return false;
  mzLogMessage("create Server object ok");
  auto* owner = new ownerTargetC(this, anyThread);
  // owner_ takes over the reference from new before the steps that can fail. On an early return
  // the target stays reachable and terminateCadConnection() or the destructor releases it.
  replaceOwner(owner);
  mzIDispatchC dspOwner;
  dspOwner = owner->getControllingObject();
  mzLogMessage("setup properties");
  // The properties are set in table order, and the trace text names the arguments instead of
  // showing their values. A new property belongs in this table so that it is in place before
  // "Register".
  const struct {
    const char* name;
    const char* trace;
    mzComVariantC value;
    bool needsDescription;
  } puts[] = {
      {"CadName", "remoteCadConnection.setProperty(\"CadName\",cadDescription)",
       mzComVariantC(cadDescription), true},
      {"CadDesc", "remoteCadConnection.setProperty(\"CadDesc\",cadDescription)",
       mzComVariantC(cadDescription), true},
      {"insertHandler", "remoteCadConnection.setProperty(\"insertHandler\",\"InsertHandler\")",
       mzComVariantC("InsertHandler"), false},
      {"cancelHandler", "remoteCadConnection.setProperty(\"cancelHandler\",\"CancelHandler\")",
       mzComVariantC("CancelHandler"), false},
      {"Owner", "remoteCadConnection.setProperty(\"Owner\",dspOwner.iface())", mzComVariantC(dspOwner),
       false},
      {"OutFormat", "remoteCadConnection.setProperty(\"OutFormat\",formatName)", mzComVariantC(formatName),
       false},
      {"OutVersion", "remoteCadConnection.setProperty(\"OutVersion\",formatVersion)",
       mzComVariantC(formatVersion), false},
  };
  for (const auto& put : puts) {
    // With an empty description the two CAD entries are skipped and the other five of the seven
    // are still set.
    if (put.needsDescription && cadDescription.isEmpty()) continue;
    // The entry line is written before the call and the status after it, so when a property is
    // refused the trace ends with its name and status.
    mzLogTrace(mzLogTraceEnter, put.trace);
    const int32_t status = static_cast<int32_t>(connection_.setProperty(mzComStringC(put.name), put.value));
    (void)traceReturnInt(status);
    if (status != 0) return false;
  }
  mzLogMessage("register handler");
  return connectionInt("Register", int32_t{4}) != 0;
}

bool remoteCadConnectionCallbackC::terminateCadConnection() {
  const mzComTraceScopeC trace("terminateCadConnection()");
  if (!connection_.isValid()) return true;
  // "Remove" needs the connection, so its answer is kept before the detach. The target is cut off
  // last, so calls the host makes during "Remove" still reach the handler. A false result still
  // leaves the connection and target dropped.
  const int32_t removed = connectionInt("Remove");
  (void)connection_.detach();
  replaceOwner(nullptr);
  return removed != 0;
}

// Repeats the registration with the same argument as initCadConnection. It relies on the
// properties set there and does not set them again.
void remoteCadConnectionCallbackC::enable() {
  const mzComTraceScopeC trace("enable()");
  if (connection_.isValid()) (void)connectionInt("Register", int32_t{4});
}

// Unlike terminateCadConnection(), this keeps the connection, the owner target and its counts, so
// enable() can register again.
void remoteCadConnectionCallbackC::disable() {
  const mzComTraceScopeC trace("disable()");
  if (connection_.isValid()) (void)connectionInt("Remove");
}

int32_t remoteCadConnectionCallbackC::connected() {
  const mzComTraceScopeC trace("connected()");
  if (!connection_.isValid()) return 0;
  // A failed call also gives 0, so waitRemoteCadConnectionComplete treats a host that no longer
  // answers as disconnected and does not wait on it forever.
  return connectionInt("ServerCount");
}

bool remoteCadConnectionCallbackC::checkFormat() {
  const mzComTraceScopeC trace("checkFormat()");
  if (!connection_.isValid()) return false;
  return connectionInt("CheckFormat") != 0;
}

bool remoteCadConnectionCallbackC::checkFormat(const mzComStringC& fName, const mzComStringC& fVersion) {
  const mzComTraceScopeC trace("checkFormat(fName,fVersion)");
  if (!connection_.isValid()) return false;
  return connectionInt("CheckFormat", fName, fVersion) != 0;
}

void remoteCadConnectionCallbackC::resetOptions() {
  const mzComTraceScopeC trace("resetOptions()");
  if (!connection_.isValid()) return;
  mzIDispatchC options = connection_.getProperty(mzComStringC("Options")).toDispatch();
  (void)options.invoke(mzComStringC("RemoveAll"));  // a failure stays in the last error
}

void remoteCadConnectionCallbackC::addOption(const mzComStringC& name, const mzComVariantC& value) {
  const mzComTraceScopeC trace("addOption(name,value)");
  // Logged before the connection check, so the log shows the option even when there is no
  // connection to receive it.
  mzLogMessage("add option " + name + "='" + value.toString() + "'");
  if (!connection_.isValid()) return;
  mzIDispatchC options = connection_.getProperty(mzComStringC("Options")).toDispatch();
  // The name is removed first, also when it was never added.
  (void)options.invoke(mzComStringC("Remove"), mzComArguments(name));
  (void)options.invoke(mzComStringC("add"), mzComArguments(name, value));
}

mzComStringC remoteCadConnectionCallbackC::getOutFormat() {
  const mzComTraceScopeC trace("getOutFormat()");
  if (!connection_.isValid()) return mzComStringC();
  return connection_.getProperty(mzComStringC("OutFormat")).toString();
}

mzComStringC remoteCadConnectionCallbackC::getOutVersion() {
  const mzComTraceScopeC trace("getOutVersion()");
  if (!connection_.isValid()) return mzComStringC();
  return connection_.getProperty(mzComStringC("OutVersion")).toString();
}

bool remoteCadConnectionCallbackC::activateServerApplications(int32_t mode) {
  const mzComTraceScopeC trace("activateServerApplications(mode)");
  if (!connection_.isValid()) return false;
  return connectionInt("ActivateServerApplications", mode) != 0;
}

mzComVariantArrayC remoteCadConnectionCallbackC::getServerApplications() {
  const mzComTraceScopeC trace("getServerApplications()");
  mzComVariantArrayC applications;
  if (!connection_.isValid()) return applications;
  mzComVariantC answer;
  mzComVariantArrayC found;
  // A failed call and an answer that cannot be read as an array both give the empty list.
  if (!callMethod(connection_, "GetServerApplications", answer) || answer.getExt(found) != 0)
    return applications;
  mzIDispatchC service;
  (void)runningService("iface.xchgservice", service);  // without it every element stays as it is
  for (int32_t k = 0; k < found.count(); ++k) {
    const mzIDispatchC element = found.at(k).toDispatch();
    // Dropped elements leave no gap: for an object, a number and an object the result has two
    // entries, so its indexes need not match the host's.
    if (!element.isValid()) continue;
    const mzIDispatchC wrapper =
        service.invoke(mzComStringC("GetServerApplicationWrapper"), mzComArguments(element)).toDispatch();
    applications.append(mzComVariantC(wrapper.isValid() ? wrapper : element));
  }
  return applications;
}

// The call goes to the catalog object, not to the connection, which is passed as the first
// argument. The result starts at 0.
int32_t remoteCadConnectionCallbackC::exportFile(const mzIDispatchC& object, const mzComStringC& target) {
  const mzComTraceScopeC trace("exportFile(object,target)");
  if (!connection_.isValid()) return 0;
  int32_t result = 0;
  (void)callInt(object, "Export", result, connection_, target);
  mzLogMessage("Export=" + mzComStringC::number(result));
  return result;
}

// Here the connection is only a precondition: the object receives the three texts and not the
// connection.
int32_t remoteCadConnectionCallbackC::exportFile(const mzIDispatchC& object, const mzComStringC& first,
                                                 const mzComStringC& second, const mzComStringC& third) {
  const mzComTraceScopeC trace("exportFile(object,first,second,third)");
  if (!connection_.isValid()) return 0;
  int32_t result = 0;
  (void)callInt(object, "Export", result, first, second, third);
  mzLogMessage("Export=" + mzComStringC::number(result));
  return result;
}

int32_t remoteCadConnectionCallbackC::insertCount() const {
  // The counts belong to the target, not to the handler. They read 0 after termination and start
  // from 0 again with each new target.
  const ownerTargetC* owner = owner_.load(std::memory_order_acquire);
  return owner ? owner->insertCount() : 0;
}

int32_t remoteCadConnectionCallbackC::cancelCount() const {
  const ownerTargetC* owner = owner_.load(std::memory_order_acquire);
  return owner ? owner->cancelCount() : 0;
}

// The pointers must be non-null and the handlers must outlive the wait. An empty list skips the
// loop and answers noHandler at once.
uint32_t waitRemoteCadConnectionComplete(const std::vector<remoteCadConnectionCallbackC*>& handlers) {
  const mzComTraceScopeC trace("waitRemoteCadConnectionComplete(handler)");
  mzLogMessage("get current state");
  struct countsS {
    int32_t inserts;
    int32_t cancels;
  };
  // Only changes after this point count. With two handlers at 2 and 0 inserts, the wait ends with
  // index 1 when the second one reaches 1; the earlier 2 decides nothing.
  std::vector<countsS> snapshot;
  for (const remoteCadConnectionCallbackC* handler : handlers)
    snapshot.push_back({handler->insertCount(), handler->cancelCount()});
  while (!handlers.empty()) {
    bool anyConnected = false;
    for (size_t k = 0; k < handlers.size(); ++k) {
      // A handler without a connection is passed over, even if its counts have changed.
      if (handlers[k]->connected() == 0) continue;
      anyConnected = true;
      // Inserts are compared before cancels, so a handler with both changes since the last round
      // reports the insert. Between handlers, the one earlier in the list wins.
      if (handlers[k]->insertCount() != snapshot[k].inserts) {
        mzLogMessage("valid found");
        return static_cast<uint32_t>(k);
      }
      if (handlers[k]->cancelCount() != snapshot[k].cancels) {
        mzLogMessage("cancel found");
        return noHandler;
      }
    }
    // Without this exit the loop would go on after the last connection had gone, when no choice
    // can be expected any more.
    if (!anyConnected) break;
    (void)mzComProcessEvents(100, 0, 0);  // the host's calls arrive meanwhile
  }
  mzLogMessage("fall back no valid");
  return noHandler;
}

namespace {

// The handler of exportFileFromZentrovaDirect: an insert exports the chosen object into the
// target, a cancel ends with 0.
class localTargetC final : public remoteCadConnectionCallbackC {
 public:
  // The target text and the result are kept by reference and pointer, so both must outlive the
  // handler. Registration happens in the constructor, so the handler is ready to be waited on once
  // built.
  localTargetC(const mzComStringC& cadDescription, const mzComStringC& formatName,
               const mzComStringC& versionName, const mzComStringC& outputTarget, int32_t* result)
      : outputTarget_(outputTarget), result_(result) {
    if (!initCadConnection(cadDescription, formatName, versionName, false)) *result_ = 0;
    (void)activateServerApplications(0);  // the answer is not needed
  }

  int32_t onInsert(const mzIDispatchC& object) override {
    *result_ = exportFile(object, outputTarget_);
    // The host receives the export's own answer, while the waiting function reads the same value
    // through result_.
    return *result_;
  }
  int32_t onCancel(const mzIDispatchC&) override {
    *result_ = 0;
    return 1;
  }

 private:
  const mzComStringC& outputTarget_;
  int32_t* result_;
};

}  // namespace

// Blocks until the user decides or the connection ends, processing engine events meanwhile. It
// returns false at once when no running catalog application is found.
bool exportFileFromZentrovaDirect(const mzComStringC& cadDescription, const mzComStringC& formatName,
                                  const mzComStringC& versionName, const mzComStringC& outputTarget) {
  const mzComTraceScopeC trace(
      "exportFileFromZentrovaDirect(cadDescription,formatName,versionName,outputTarget)");
  if (!getZentrova(false).isValid()) return false;
  mzLogMessage("Format =" + formatName);
  mzLogMessage("Version=" + versionName);
  mzLogMessage("Target =" + outputTarget);
  (void)deleteFile(outputTarget);  // a file that is not there is fine
  // Declared before the handler, so it is destroyed after it. Only an answer of exactly 1
  // succeeds: an export answering 2 gives false, and so does the initial -1.
  int32_t result = -1;
  localTargetC handler(cadDescription, formatName, versionName, outputTarget, &result);
  // There is one handler, so index 0 is the only sign of an insert; a cancel or a lost connection
  // gives noHandler and ends here.
  if (waitRemoteCadConnectionComplete({&handler}) != 0) return false;
  // The export's word alone is not enough: an answer of 1 with no file on disk becomes 0 and the
  // function returns false.
  if (!FileExists(outputTarget)) result = 0;
  return result == 1;
}

}  // namespace QuilCadXchg
