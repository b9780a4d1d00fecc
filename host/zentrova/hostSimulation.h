// The simulated catalog host: the objects of a host script, registered with the engine while it
// runs, the journal of every call into them and the call-back rules, which run on a host thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "hostApplication.h"
#include "hostComObject.h"
#include "hostPlacement.h"
#include "hostRemoteConnection.h"
#include "hostScript.h"
#include "hostVariant.h"
#include "quilcore/quilcoreEngineControl.h"

class hostSimulationC;

// One of the host's own objects: registered as a running object (running) or a class
// (className), made by make (one reference for the caller).
struct hostOwnEntryS {
  const char* running;
  const char* className;
  mzIUnknown* (*make)(hostSimulationC& host);
};

// Whether an object of the script is registered under the running name or the class name, or the
// script names either ABSENT (an empty name matches nothing); the host's default or own object of
// that name then stays unregistered.
bool hostClaimed(const hostScriptS& script, const std::string& running, const std::string& className);

// Statuses a scripted object answers when the caller breaks its member table.
inline constexpr unsigned hostUnknownMember = 0x80020006u;
inline constexpr unsigned hostBadArgumentCount = 0x8002000Eu;
inline constexpr unsigned hostWrongCallKind = 0x80020003u;
// The descriptions that go with hostWrongCallKind and hostBadArgumentCount, alike for every host
// object: "member 'X' is no method" (readable property, writable property; a call with any other
// flags is named by its flags) and "member 'X' takes N argument(s), not M" (N or K arguments when
// also is 0 or more).
std::string hostWrongCallKindText(const std::string& member, unsigned flags);
std::string hostBadArgumentCountText(const std::string& member, int32_t wanted, int32_t also, int32_t count);
// Statuses of the dictionary: a key added twice, a key removed that is not there.
inline constexpr unsigned hostKeyExists = 0x800A01C9u;
inline constexpr unsigned hostKeyMissing = 0x800A802Bu;
// A call out of order (a read of a configuration not opened, a Deactivate without activate).
inline constexpr unsigned hostOutOfOrder = 0x8000FFFFu;
// A member that writes a file could not write it.
inline constexpr unsigned hostWriteFailed = 0x80004005u;
// A value of the wrong kind (an argument that names no file, a path entry that is no integer).
inline constexpr unsigned hostTypeMismatch = 0x80020005u;

// One object of the script. Every object created from one OBJECT element shares that element's
// state (answer positions, puts, call counts), kept by the simulation.
class hostObjectC : public hostDispatchC {
 public:
  hostObjectC(hostSimulationC& host, size_t index) : host_(host), index_(index) {}

  [[nodiscard]] unsigned invokeByName(const mzComStringC& name, unsigned flags,
                                      const mzComVariantArrayC& arguments, mzComVariantC& result,
                                      mzComPtrT<mzIException>& exception) override;
  void onBeforeDelete() override;

 protected:
  hostSimulationC& host_;
  size_t index_;
};

// One entry of the journal: a call into a host object, or a call-back the host made.
struct hostJournalEntryS {
  bool callback = false;
  std::string object;
  std::string member;
  uint32_t kind = 0;
  std::vector<hostValueS> arguments;
  uint32_t status = 0;
  hostValueS result;
};

class hostSimulationC {
 public:
  hostSimulationC(IMetaTreeApi& store, const quilcoreEngineControlS& control, hostScriptS script);
  // Revokes what is still registered and ends the host thread (pending call-backs are dropped).
  ~hostSimulationC();
  hostSimulationC(const hostSimulationC&) = delete;
  hostSimulationC& operator=(const hostSimulationC&) = delete;

  // Registers the running objects and classes of the script with the engine and starts the host
  // thread with the rules that fire at start. False with a message when the engine refuses one.
  bool start(std::string& error);
  // Revokes the registrations; the objects handed out live on until released.
  void revoke();
  // Drops the application's signal connections and lets its loops return (before the modules
  // that made the receivers are unloaded).
  void endApplication() {
    application_.end();
    placement_.end();
  }
  // Lets go of the values written to and the latest arguments given to the script's objects (before
  // the modules are unloaded): they may hold objects of the modules, such as a dictionary of an
  // event call-back holding a CAD link's application proxy, which must not be released once their
  // code is gone. Reads of written members answer the script's answers again.
  void dropKeptValues();
  // Waits until every call-back due so far has been made, at most for the limit. False when the
  // limit passed first, with step naming the rule the host thread is at (1 for the script's
  // first) and how many more are due.
  bool waitForCallbacks(std::chrono::milliseconds limit, std::string& step);
  // The same for at most the run's wait limit (hostWaitLimitSeconds); whether they were made.
  bool waitForCallbacks();

  // The journal so far, and as neutral-model text (one element per line, canonical form).
  std::vector<hostJournalEntryS> journal() const;
  bool writeJournal(const std::string& path, std::string& error) const;
  // The journal as a new JOURNAL element of the store with one child per entry (the caller
  // releases it).
  metaTreePtrT journalTree() const;

  // A call of a member of the script's object index, checked, answered and journaled as a call
  // into that object.
  unsigned callMember(size_t index, const std::string& member, unsigned flags,
                      const hostVariantListC& arguments, hostVariantC& result,
                      mzComPtrT<mzIException>& exception) {
    return call(index, member, flags, arguments, result, exception);
  }
  // Calls member of the target by name on the calling thread and journals it as a call-back (the
  // arguments as their values show); the call's status, with its result in result.
  unsigned callBackWith(const hostVariantC& target, const std::string& member, uint32_t flags,
                        const hostVariantListC& arguments, hostVariantC& result);
  // The object the framework's getApplication answers (empty when the script names none).
  mzComPtrT<mzIUnknown> applicationObject();
  // The running application object of the script or the host (empty when none runs).
  hostVariantC runningApplication();
  // A new object of the script's OBJECT element index (one reference for the caller).
  mzComPtrT<mzIUnknown> newObject(size_t index);
  // The variant of a script value (objects: the named host object of the script).
  hostVariantC toVariant(const hostValueS& value);
  // The script value a variant shows in the journal (objects: OBJECT with the name of a host
  // object, OBJECT("") for any other).
  hostValueS fromVariant(const hostVariantC& value) const;
  // Records a call into an object of the host (result only for status 0).
  void journalCall(const std::string& object, const std::string& member, unsigned flags,
                   const hostVariantListC& arguments, unsigned status, const hostVariantC& result);
  // The script's option of the configuration name, section and key (without regard to case), or
  // null.
  const hostOptionS* findOption(const std::string& config, const std::string& section,
                                const std::string& key) const;
  // The script's module of that name (with regard to case), or null.
  const hostModuleS* findModule(const std::string& name) const;
  // The index of the script's OBJECT that the meta-object factory makes for the node key (with
  // regard to case); false when the script lists no such key.
  bool findMetaObject(const std::string& key, size_t& index) const;
  // The arguments of the latest successful call of the member (without regard to case) of the
  // script's object of that name; empty when there was none.
  hostVariantListC lastArguments(const std::string& object, const std::string& member) const;
  // The module collection every script manager hands out.
  mzComPtrT<mzIUnknown> moduleCollection();
  // A new parentless node of the store holding the value as the journal writes it.
  metaTreePtrT valueNode(const hostValueS& value) const;
  // The script's OBJECT element index.
  const hostObjectS& object(size_t index) const { return script_.objects[index]; }
  // The tree store the host reads and writes with.
  IMetaTreeApi& store() const { return store_; }
  // How many objects of the script are alive (a snapshot).
  size_t liveObjects() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_.size();
  }

 private:
  friend class hostObjectC;
  struct objectStateS {
    std::map<std::string, size_t> answered;
    std::map<std::string, int32_t> calls;
    std::map<std::string, hostVariantC> puts;
    std::map<std::string, hostVariantListC> lastArguments;
  };
  struct firingS {
    size_t rule;
  };
  struct classContextS {
    hostSimulationC* host;
    size_t index;
  };
  struct ownContextS {
    hostSimulationC* host;
    const hostOwnEntryS* own;
  };
  static unsigned createForEngine(void* context, mzComPtrC& out);
  static unsigned createOwn(void* context, mzComPtrC& out);

  unsigned call(size_t index, const std::string& member, unsigned flags, const hostVariantListC& arguments,
                hostVariantC& result, mzComPtrT<mzIException>& exception);
  void forget(hostObjectC* object);
  void record(hostJournalEntryS entry);
  void schedule(size_t rule);
  void hostThread();
  void fire(const hostRuleS& rule);
  // Calls member of the target by name and journals it as a call-back.
  void callBack(const hostVariantC& target, const std::string& member, uint32_t flags,
                const std::vector<hostValueS>& arguments);
  // callBackWith with the arguments as the journal shows them.
  unsigned callBackShown(const hostVariantC& target, const std::string& member, uint32_t flags,
                         const hostVariantListC& arguments, std::vector<hostValueS> shown,
                         hostVariantC& result);
  hostVariantC resolveTarget(const hostTargetS& target);
  size_t indexOf(const std::string& name) const;

  IMetaTreeApi& store_;
  const quilcoreEngineControlS& control_;
  const hostScriptS script_;
  // The index of each object of the script by its name.
  const std::unordered_map<std::string, size_t> indexByName_;

  mutable std::mutex mutex_;
  std::vector<objectStateS> states_;
  // Live objects by identity, for their names in the journal.
  std::map<const mzIUnknown*, size_t> live_;
  // The one object of each OBJECT that is running or named by a value, made on first need.
  std::map<size_t, mzComPtrT<mzIUnknown>> shared_;
  std::vector<hostJournalEntryS> journal_;
  std::vector<uint32_t> runningCookies_;
  std::vector<uint32_t> classCookies_;
  bool frameworkSet_ = false;
  std::vector<std::unique_ptr<classContextS>> classContexts_;
  std::vector<std::unique_ptr<ownContextS>> ownContexts_;
  // The module collection of the script managers, made on first need.
  mzComPtrT<mzIUnknown> modules_;
  hostApplicationC application_;
  hostRemoteConnectionC connections_;
  hostPlacementC placement_;

  std::condition_variable wake_;
  std::deque<firingS> due_;
  bool busy_ = false;
  // The rule being fired while busy_.
  size_t running_ = 0;
  bool ending_ = false;
  std::thread thread_;
};
