// The remote CAD connection with the catalog host: a CAD link registers with the host's
// connection service ("zkttools.remotecadconn") under its CAD description and wanted output
// format; the host calls back by name, on the owner target, when the user inserts, cancels or
// updates a choice in the catalog. waitRemoteCadConnectionComplete waits for that choice while
// the engine delivers the calls; exportFileFromZentrovaDirect exports the chosen part into a file.
//
// A handler and its waits belong to one thread; the host's calls reach the owner target on that
// thread (or, with anyThread, on whichever thread they arrive). Operations that need the
// connection do nothing without one and answer 0, false, an empty text or an empty list. Errors
// of calls by name stay in the calling thread's last error; nothing here shows them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "QuilCore/loader/mzComServerState.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"

namespace QuilCadXchg {

class remoteCadConnectionCallbackC;

// The scriptable object the host calls back ("InsertHandler", "CancelHandler",
// "UpdateHandler" with the catalog object). The insert and cancel counts grow by one after each
// call of their handler has returned.
class ownerTargetC : public proxyObjectC {
 public:
  // anyThread: the host's calls run on whichever thread they arrive; otherwise they are carried
  // to the creating thread.
  ownerTargetC(remoteCadConnectionCallbackC* callback, bool anyThread);
  ~ownerTargetC() override;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  int32_t InsertHandler(const mzIDispatchC& object);
  int32_t CancelHandler(const mzIDispatchC& object);
  int32_t UpdateHandler(const mzIDispatchC& object);

  int32_t insertCount() const { return insertCount_.load(std::memory_order_acquire); }
  int32_t cancelCount() const { return cancelCount_.load(std::memory_order_acquire); }

  // The handler lets go of its owner target: later calls of the host, which may still hold the
  // target, reach no handler and answer 1. Waits for a handler call running on another thread.
  void detachCallback();

  static const proxyMemberDescListS descriptor;

 private:
  // The handler's operation with the object (1 without handler), under the handler lock.
  int32_t forward(int32_t (remoteCadConnectionCallbackC::*handler)(const mzIDispatchC&),
                  const mzIDispatchC& object);

  std::atomic<int32_t> insertCount_{0};
  std::atomic<int32_t> cancelCount_{0};
  // Recursive: a handler may call the target again on its own thread.
  std::recursive_mutex callbackLock_;
  remoteCadConnectionCallbackC* callback_;
};

// A registration with the host's remote CAD connection. A CAD link derives its handler and
// overrides onInsert, onCancel and onUpdate (here they ignore the object and answer 1). A
// server-state listener of priority 0: engine shutdown terminates the connection.
class remoteCadConnectionCallbackC : public mzComServerStateEventC {
 public:
  remoteCadConnectionCallbackC();
  // Terminates the connection and lets go of the owner target.
  ~remoteCadConnectionCallbackC() override;
  remoteCadConnectionCallbackC(const remoteCadConnectionCallbackC&) = delete;
  remoteCadConnectionCallbackC& operator=(const remoteCadConnectionCallbackC&) = delete;

  int serverDone() override;
  virtual int32_t onInsert(const mzIDispatchC& object);
  virtual int32_t onCancel(const mzIDispatchC& object);
  virtual int32_t onUpdate(const mzIDispatchC& object);

  // Creates the connection and a new owner target, sets the connection's properties (CAD name
  // and description only for a non-empty description) and registers: whether "Register"
  // answers non-zero. False at the first step that fails, leaving what it made in place.
  bool initCadConnection(const mzComStringC& cadDescription, const mzComStringC& formatName,
                         const mzComStringC& formatVersion, bool anyThread);
  // True without a connection; otherwise "Remove", the connection and the owner target dropped,
  // and whether "Remove" answered non-zero.
  bool terminateCadConnection();
  void enable();
  void disable();
  // The host's "ServerCount"; non-zero means connected.
  int32_t connected();
  bool checkFormat();
  bool checkFormat(const mzComStringC& fName, const mzComStringC& fVersion);
  void resetOptions();
  // "Remove"(name), then "add"(name, value) on the connection's options.
  void addOption(const mzComStringC& name, const mzComVariantC& value);
  mzComStringC getOutFormat();
  mzComStringC getOutVersion();
  bool activateServerApplications(int32_t mode);
  // The host's server applications, each through the exchange service's wrapper when it gives
  // one; elements that hold no object are dropped.
  mzComVariantArrayC getServerApplications();
  // The catalog object's "Export"(connection, target), or "Export"(first, second, third): its
  // answer.
  int32_t exportFile(const mzIDispatchC& object, const mzComStringC& target);
  int32_t exportFile(const mzIDispatchC& object, const mzComStringC& first, const mzComStringC& second,
                     const mzComStringC& third);

  // The counts of the owner target (0 without one).
  int32_t insertCount() const;
  int32_t cancelCount() const;

 private:
  // Replaces the owner target (null: none) and releases the previous one.
  void replaceOwner(ownerTargetC* owner);
  // A method of the connection, with the values in order as its arguments, whose answer is read
  // as an integer (0 when it is none).
  template <class... Values>
  int32_t connectionInt(const char* name, const Values&... values);

  std::atomic<ownerTargetC*> owner_{nullptr};
  mzIDispatchC connection_;
};

// Waits until the user decides in the catalog: the index of the handler whose insert count
// changed, or -1 (all bits set) for a cancel or when no handler is connected (any more). Checks
// the connected handlers in list order every 100 ms, letting the engine process events between.
uint32_t waitRemoteCadConnectionComplete(const std::vector<remoteCadConnectionCallbackC*>& handlers);

// Exports the part the user chooses in the catalog into outputTarget, in the format and version:
// true when the catalog's export answered 1 and the file exists.
bool exportFileFromZentrovaDirect(const mzComStringC& cadDescription, const mzComStringC& formatName,
                                  const mzComStringC& versionName, const mzComStringC& outputTarget);

}  // namespace QuilCadXchg
