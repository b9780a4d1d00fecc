/*
 * Holds the registries of the component engine: attached modules, class objects, factories, host
 * classes, running objects and marshalling entries. Modules register what they offer, and
 * createObject later finds a class by its id. One recursive mutex guards the lists. Methods copy
 * what they need under it and call factories, broadcasters and creators after letting go, because
 * that code may call back into the engine. Starting and stopping walk the modules, and a module
 * attached or detached while the engine runs gets its step at once. Most operations leave a line
 * in the journal.
 */
#include "engine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "QuilCore/loader/mzIClassFactory.h"
#include "engineEvents.h"
#include "engineJournal.h"
#include "engineObject.h"
#include "engineTranslations.h"
#include "quilcore/mzIComClassReceiver.h"

namespace quilcore {

namespace {

// An object registered under this id is taken as a factory for further classes rather than as a
// class itself.
constexpr mzIIDS classFactoryId{"mzIClassFactory"};

// The class ids under which modules register their broadcasters (not worth a journal line).
bool isBroadcasterId(const mzIIDS& id) {
  // Only the length and the first four characters are compared with the id made for a null list,
  // so the rest may differ from module to module.
  const mzIIDS sample = mzComModuleBroadcastId(nullptr);
  return id.length == sample.length && std::memcmp(id.text, sample.text, 4) == 0;
}

// The module whose code an object's table of operations lies in.
std::string moduleOfObject(const void* object) {
  // Reads the pointer in the object's first word, so the object must be one that starts with its
  // table of operations.
  return object ? moduleNameOf(*static_cast<void* const*>(object)) : "?";
}

// Collects the classes a factory reports.
class classReceiverC final : public objectT<classReceiverC, mzIComClassReceiver> {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (sameIid(iid, mzIUnknown::iid()) || sameIid(iid, mzIComClassReceiver::iid())) {
      out.attach(static_cast<mzIComClassReceiver*>(this));
      return 0;
    }
    return 1;
  }
  // Keeps the ids as reported, repeats included; refreshFactory compares them with those it knew
  // before.
  unsigned reportClass(mzIClassFactory*, const mzIIDS& classId, const mzComStringC&) override {
    classes.push_back(classId);
    return 0;
  }
  std::vector<mzIIDS> classes;
};

// A snapshot of class objects, each asked for one interface when taken.
class collectionC final : public objectT<collectionC, mzIComCollection> {
 public:
  // The references in items keep the objects alive as long as the collection, even if their
  // registration is revoked meanwhile.
  collectionC(std::vector<mzComPtrT<mzIUnknown>> items, const mzIIDS& iid)
      : items_(std::move(items)), iid_(iid) {}
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (sameIid(iid, mzIUnknown::iid()) || sameIid(iid, mzIComCollection::iid())) {
      out.attach(static_cast<mzIComCollection*>(this));
      return 0;
    }
    return 1;
  }
  unsigned getCount(uint32_t* count) override {
    if (!count) return 1;
    *count = static_cast<uint32_t>(items_.size());
    return 0;
  }
  unsigned getItem(uint32_t index, mzComPtrC& out) override {
    out.detach();
    if (index >= items_.size() || !items_[index]) return 1;
    // The interface is asked for at each call, so an object that lacks it is still counted by
    // getCount, and its own status comes back here.
    return items_[index]->queryInterface(iid_, out);
  }

 private:
  std::vector<mzComPtrT<mzIUnknown>> items_;
  mzIIDS iid_;
};

}  // namespace

engineC& engineC::instance() {
  // Never destroyed: modules release it from their own unload, whenever that comes.
  static engineC* engine = new engineC;
  return *engine;
}

unsigned engineC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  // Only the engine interface can be refused; the other interfaces, mzIUnknown among them, are
  // still handed out.
  if (sameIid(iid, mzIComEngine::iid()) &&
      std::atomic_ref<bool>(refuseEngineInterface_).load(std::memory_order_acquire))
    return 1;
  if (sameIid(iid, mzIUnknown::iid()) || sameIid(iid, mzIComEngine::iid())) {
    // The engine has several interface bases at different addresses, so the cast must name the one
    // asked for. mzIUnknown goes through the same base each time, which keeps the object's
    // identity pointer the same.
    out.attach(static_cast<mzIComEngine*>(this));
  } else if (sameIid(iid, mzIComEngineFactory::iid())) {
    out.attach(static_cast<mzIComEngineFactory*>(this));
  } else if (sameIid(iid, mzIComEngineROT::iid())) {
    out.attach(static_cast<mzIComEngineROT*>(this));
  } else if (sameIid(iid, mzIResourceRegistry::iid())) {
    out.attach(resourceRegistry());
  } else if (sameIid(iid, mzITranslationRegistry::iid())) {
    out.attach(translationRegistry());
  } else {
    return 1;
  }
  return 0;
}

unsigned engineC::addRef() {
  return static_cast<unsigned>(std::atomic_ref<int32_t>(count_).fetch_add(1, std::memory_order_acq_rel) + 1);
}
unsigned engineC::release() {
  // Reaching 0 deletes nothing, in keeping with an engine that lives as long as the process.
  return static_cast<unsigned>(std::atomic_ref<int32_t>(count_).fetch_sub(1, std::memory_order_acq_rel) - 1);
}

// The call is counted before the wait, so the counter already includes a call that is still
// pumping.
unsigned engineC::processEvents(uint32_t timeoutMs, uintptr_t, uintptr_t) {
  processEventsCalls_.fetch_add(1, std::memory_order_relaxed);
  pumpCalls(scaledWait(timeoutMs));
  return 0;
}

uint32_t engineC::scaledWait(uint32_t timeoutMs) {
  // QUIL_ENGINE_TIME_SCALE: a factor from 0 up; a text that is no such number leaves the wait as
  // asked. Read at each wait, so that a test may change it.
  const char* set = std::getenv("QUIL_ENGINE_TIME_SCALE");
  // An empty text counts as not set.
  if (!set || !*set) return timeoutMs;
  char* end = nullptr;
  const double factor = std::strtod(set, &end);
  // Refuses text after the number, negative factors and factors above a million. NaN fails every
  // comparison, so the negated test catches it too.
  if (end == set || *end != '\0' || !(factor >= 0.0) || factor > 1.0e6) return timeoutMs;
  const double scaled = static_cast<double>(timeoutMs) * factor;
  // A factor of 0.5 turns 1000 into 500. Results beyond 32 bits are capped first, since converting
  // a double that does not fit is undefined.
  return scaled >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(scaled);
}

size_t engineC::processEventsCalls() const { return processEventsCalls_.load(std::memory_order_relaxed); }

unsigned engineC::initialize(mzIComEngine** cachedEngine, uint32_t mode) {
  journalAdd("initialize " + moduleNameOf(cachedEngine) + " mode " + std::to_string(mode));
  return 0;
}

unsigned engineC::uninitialize(mzIComEngine** cachedEngine) {
  journalAdd("uninitialize " + moduleNameOf(cachedEngine));
  return 0;
}

// Called without the lock held, as the module's listeners run inside it. A module without a
// broadcaster is passed over silently.
void engineC::serverInit(const moduleS& module) {
  if (!module.broadcaster) return;
  journalAdd("serverInit " + module.name);
  // Each priority step of the module's walk, as it reaches it: "serverInit m.so at 90".
  std::string name = module.name;
  // The lambda captures nothing and gets the module name through the context pointer.
  module.broadcaster->moduleServerInitSteps(
      [](void* context, int32_t priority) {
        journalAdd("serverInit " + *static_cast<const std::string*>(context) + " at " +
                   std::to_string(priority));
      },
      &name);
}

void engineC::serverDone(const moduleS& module) {
  if (!module.broadcaster) return;
  journalAdd("serverDone " + module.name);
  module.broadcaster->moduleServerDone();
}

// The module's broadcaster must be registered before this call, because it is looked up only here.
// Attaching the same list again returns 0 and does nothing.
unsigned engineC::attachModule(mzComServerStateListS* list) {
  if (!list) return 1;
  const mzIIDS broadcastId = mzComModuleBroadcastId(list);
  moduleS module{list, moduleNameOf(list), {}};
  bool running;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const moduleS& m : modules_)
      if (m.list == list) return 0;
    // The loop does not stop at a match, so the latest registration under the id is the one used.
    for (const classObjectS& c : classObjects_)
      if (sameIid(c.classId, broadcastId))
        module.broadcaster = queryAs<mzIComModuleBroadcast>(c.object.iface());
    modules_.push_back(module);
    // running_ is read under the same lock that adds the module. start sets it and copies the list
    // under that lock too, so a module is initialized either by start or here, not by both.
    running = running_;
  }
  journalAdd("attachModule " + module.name +
             (module.broadcaster ? "" : " (no broadcaster: its listeners are not run)"));
  if (running) serverInit(module);
  return 0;
}

unsigned engineC::detachModule(mzComServerStateListS* list) {
  moduleS module;
  bool running;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it =
        std::find_if(modules_.begin(), modules_.end(), [&](const moduleS& m) { return m.list == list; });
    // A list that was not attached, or was already detached, returns 1.
    if (it == modules_.end()) return 1;
    module = std::move(*it);
    modules_.erase(it);
    // Read together with the removal, for the same reason as in attachModule: either stop has the
    // module in its copy or the server done is run here.
    running = running_;
  }
  journalAdd("detachModule " + module.name);
  // While the engine is up the list gets its server done now; a stopped engine has done it.
  if (running) serverDone(module);
  return 0;
}

unsigned engineC::getFramework(mzComPtrC& framework) {
  mzComPtrT<mzIUnknown> held;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Taking a reference under the lock keeps the framework alive if another thread replaces it
    // before attach.
    held = framework_;
  }
  framework.attach(held.iface());
  return held ? 0 : 1;
}

void engineC::setFramework(mzIUnknown* framework) {
  // The new reference is taken before the lock, and the swap then leaves the old one in this
  // variable. Null clears the framework.
  mzComPtrT<mzIUnknown> previous(framework);
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::swap(previous, framework_);
  }
  // The reference to the previous framework goes back here, outside the lock.
}

uint32_t engineC::nextCookie() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // After the counter wraps, 0 is skipped, so 0 is not given out as a cookie. The registries share
  // this one counter.
  if (++lastCookie_ == 0) ++lastCookie_;
  return lastCookie_;
}

// factoryS keeps the returned address and the factory receives it as well, so the container must
// keep its elements in place as it grows. reset leaves the counters alone.
int32_t* engineC::newChangeCounter() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  changeCounters_.push_back(0);
  return &changeCounters_.back();
}

unsigned engineC::registerClassObject(const mzIIDS& classId, mzIUnknown* object, uint32_t flags,
                                      uint32_t* cookie) {
  if (!object || !cookie) return 1;
  const std::string module = moduleOfObject(object);
  // A factory goes into its own list and is asked for its classes; other objects are filed
  // directly under their class id.
  if (sameIid(classId, classFactoryId)) {
    mzComPtrT<mzIClassFactory> factory = queryAs<mzIClassFactory>(object);
    if (!factory) return 1;
    // Shared ownership keeps the entry alive for a createFromFactories call that copied the list
    // just before the factory was revoked.
    auto entry = std::make_shared<factoryS>();
    entry->cookie = nextCookie();
    entry->factory = factory;
    entry->module = module;
    entry->changeCounter = newChangeCounter();
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      factories_.push_back(entry);
    }
    *cookie = entry->cookie;
    journalAdd("registerFactory " + module);
    // Runs after the entry is in the list and with no lock held, as the factory may register more
    // classes from inside the call.
    refreshFactory(entry);
    return 0;
  }
  // Registering an id twice makes two entries. createObject uses the earlier one, and
  // enumClassObjects returns both.
  classObjectS entry{nextCookie(), classId, mzComPtrT<mzIUnknown>(object), flags};
  *cookie = entry.cookie;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    classObjects_.push_back(std::move(entry));
  }
  if (!isBroadcasterId(classId)) journalAdd("registerClassObject " + iidText(classId) + " " + module);
  return 0;
}

// One call serves class objects and factories, which works because both draw their cookies from
// nextCookie. An unknown cookie returns 1.
unsigned engineC::revokeClassObject(uint32_t cookie) {
  // References are given back outside the lock: a release may run the object's destructor.
  mzComPtrT<mzIUnknown> object;
  std::shared_ptr<factoryS> factory;
  std::string text;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto c = std::find_if(classObjects_.begin(), classObjects_.end(),
                          [&](const classObjectS& e) { return e.cookie == cookie; });
    if (c != classObjects_.end()) {
      if (!isBroadcasterId(c->classId)) text = "revokeClassObject " + iidText(c->classId);
      // Moved out before the erase, so erasing drops no reference while the lock is held.
      object = std::move(c->object);
      classObjects_.erase(c);
    } else {
      auto f = std::find_if(factories_.begin(), factories_.end(),
                            [&](const std::shared_ptr<factoryS>& e) { return e->cookie == cookie; });
      if (f == factories_.end()) return 1;
      text = "revokeFactory " + (*f)->module;
      factory = std::move(*f);
      factories_.erase(f);
    }
  }
  if (!text.empty()) journalAdd(text);
  return 0;
}

void engineC::refreshFactory(const std::shared_ptr<factoryS>& entry) {
  mzComPtrT<mzIClassFactory> factory;
  int32_t counter;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    counter = std::atomic_ref<int32_t>(*entry->changeCounter).load(std::memory_order_acquire);
    // The factory holds the address of this counter. An unchanged value means its class list is
    // still current, and the enumeration is skipped.
    if (counter == entry->enumeratedAt) return;
    factory = entry->factory;
  }
  // A fresh receiver for each enumeration keeps threads that refresh the same factory from mixing
  // their lists.
  mzComPtrT<classReceiverC> receiver(new classReceiverC);
  mzComPtrC slot;
  slot.attach(static_cast<mzIComClassReceiver*>(receiver.iface()));
  // The factory may call back into the engine; no lock is held here.
  (void)factory->enumClasses(slot,
                             entry->changeCounter);  // a factory that cannot enumerate lists no classes
  std::vector<mzIIDS> added;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const mzIIDS& id : receiver->classes) {
      bool known = false;
      // Compares with the previous list, so only classes new since then get a journal line.
      for (const mzIIDS& k : entry->classes) known = known || sameIid(k, id);
      if (!known) added.push_back(id);
    }
    // The list is replaced, not extended, so a class the factory no longer reports can no longer
    // be created through it.
    entry->classes = receiver->classes;
    // Stores the value read before the enumeration. If the counter went from 3 to 4 meanwhile, 3
    // is kept here, and the next call sees the difference and asks again.
    entry->enumeratedAt = counter;
  }
  for (const mzIIDS& id : added) journalAdd("class " + iidText(id) + " " + entry->module);
}

// Refreshes the factories first and then takes the earliest registered one that lists the class.
// found tells a class that no factory lists from one whose factory failed to create it, so the
// caller knows when to try elsewhere.
unsigned engineC::createFromFactories(uint32_t context, const mzIIDS& classId, mzComPtrC& out, bool& found) {
  std::vector<std::shared_ptr<factoryS>> entries;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    entries = factories_;
  }
  for (const auto& entry : entries) refreshFactory(entry);
  mzComPtrT<mzIClassFactory> factory;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Searches the current list rather than the copy, so a factory revoked during the refresh is
    // not picked.
    for (auto& f : factories_) {
      for (const mzIIDS& id : f->classes) {
        if (sameIid(id, classId)) {
          factory = f->factory;
          break;
        }
      }
      if (factory) break;
    }
  }
  found = static_cast<bool>(factory);
  if (!factory) return 1;
  // The local reference keeps the factory alive here although the lock is gone.
  return factory->CreateInstance(context, classId, out);
}

unsigned engineC::createObject(uint32_t context, const mzIIDS& classId, mzComPtrC& out) {
  // The engine's own classes cannot be taken over by a registration.
  if (mzIUnknown* system = createSystemObject(classId)) {
    out.attach(system);
    return 0;
  }
  hostClassS host{};
  mzComPtrT<mzIUnknown> classObject;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const hostClassS& h : hostClasses_)
      if (sameIid(h.classId, classId)) {
        // The entry is copied and called after the lock is gone, so revokeHostClass does not wait
        // for a create in progress; the context must stay valid until such calls have ended.
        host = h;
        break;
      }
    // registerHostClass refuses a null create, so null here means no host class matched.
    if (!host.create) {
      for (const classObjectS& c : classObjects_)
        if (sameIid(c.classId, classId)) {
          classObject = c.object;
          break;
        }
    }
  }
  const std::string name = iidText(classId);
  unsigned status;
  if (host.create) {
    status = host.create(host.context, out);
  } else {
    bool found = false;
    status = createFromFactories(context, classId, out, found);
    // The class object is used only when no factory lists the class; a factory that fails ends the
    // search with its own status.
    if (!found) {
      if (!classObject) {
        journalAdd("createObject " + name + ": no such class");
        return 1;
      }
      // Hands out the registered object itself, so repeated calls reach the same object rather
      // than new ones.
      status = classObject->queryInterface(mzIUnknown::iid(), out);
    }
  }
  journalAdd("createObject " + name + " -> " + std::to_string(status));
  return status;
}

// Succeeds with an empty collection when nothing is registered under the id. Whether the objects
// offer iid shows only when an item is fetched.
unsigned engineC::enumClassObjects(const mzIIDS& classId, uint32_t, const mzIIDS& iid,
                                   mzComPtrC& collection) {
  std::vector<mzComPtrT<mzIUnknown>> items;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const classObjectS& c : classObjects_)
      if (sameIid(c.classId, classId)) items.push_back(c.object);
  }
  mzComPtrT<collectionC> result(new collectionC(std::move(items), iid));
  collection.attach(static_cast<mzIComCollection*>(result.iface()));
  return 0;
}

// When several objects run under one class id, the one registered first is returned. The query
// runs outside the lock, as it is the object's own code.
unsigned engineC::getActiveObject(const mzIIDS& classId, const mzIIDS& iid, uint32_t, mzComPtrC& out) {
  mzComPtrT<mzIUnknown> object;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const runningS& r : running_objects_)
      if (sameIid(r.classId, classId)) {
        object = r.object;
        break;
      }
  }
  const std::string name = iidText(classId);
  if (!object) {
    journalAdd("getActiveObject " + name + ": none");
    return 1;
  }
  const unsigned status = object->queryInterface(iid, out);
  journalAdd("getActiveObject " + name + " as " + iidText(iid) + " -> " + std::to_string(status));
  return status;
}

// The engine holds a reference to the object until its cookie is revoked or reset is called.
unsigned engineC::registerActiveObject(mzIUnknown* object, const mzIIDS& classId, uint32_t,
                                       uint32_t* cookie) {
  if (!object || !cookie) return 1;
  runningS entry{nextCookie(), classId, mzComPtrT<mzIUnknown>(object)};
  *cookie = entry.cookie;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    running_objects_.push_back(std::move(entry));
  }
  journalAdd("registerRunningObject " + iidText(classId));
  return 0;
}

unsigned engineC::revokeActiveObject(uint32_t cookie) {
  mzComPtrT<mzIUnknown> object;
  std::string name;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = std::find_if(running_objects_.begin(), running_objects_.end(),
                           [&](const runningS& r) { return r.cookie == cookie; });
    if (it == running_objects_.end()) return 1;
    // The text is made before the erase, which makes the iterator invalid.
    name = iidText(it->classId);
    object = std::move(it->object);
    running_objects_.erase(it);
  }
  journalAdd("revokeRunningObject " + name);
  return 0;
}

// Operations of the table that nothing in this engine serves.
unsigned engineC::runningObjectOp3(uintptr_t, uintptr_t, uintptr_t, uintptr_t) { return 1; }
unsigned engineC::runningObjectOp4(uintptr_t) { return 1; }
unsigned engineC::runningObjectOp5() { return 1; }

// Returns 1 when the engine already runs. The calling thread becomes the home thread.
unsigned engineC::start() {
  std::vector<moduleS> modules;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (running_) return 1;
    running_ = true;
    homeThread_ = currentThreadId();
    // Copied under the lock that sets running_; modules attached after this point are initialized
    // by attachModule.
    modules = modules_;
  }
  journalAdd("engine started");
  for (const moduleS& m : modules) serverInit(m);
  return 0;
}

unsigned engineC::stop() {
  std::vector<moduleS> modules;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!running_) return 1;
    // Cleared before the walk, so a module detached during it is not told a second time.
    running_ = false;
    modules = modules_;
  }
  // Goes backwards, so modules attached later, which may build on earlier ones, finish first.
  for (auto it = modules.rbegin(); it != modules.rend(); ++it) serverDone(*it);
  journalAdd("engine stopped");
  return 0;
}

bool engineC::isRunning() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return running_;
}

unsigned engineC::registerHostClass(const char* name, quilcoreCreateFunctionF create, void* context,
                                    uint32_t* cookie) {
  if (!create || !cookie) return 1;
  // Keeps a bare function and context pointer with no counted reference, which is why
  // revokeHostClass can erase the entry under the lock.
  hostClassS entry{nextCookie(), nameIid(name), create, context};
  *cookie = entry.cookie;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    hostClasses_.push_back(entry);
  }
  journalAdd("registerClass " + iidText(entry.classId));
  return 0;
}

unsigned engineC::revokeHostClass(uint32_t cookie) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = std::find_if(hostClasses_.begin(), hostClasses_.end(),
                         [&](const hostClassS& h) { return h.cookie == cookie; });
  if (it == hostClasses_.end()) return 1;
  hostClasses_.erase(it);
  return 0;
}

void engineC::setMarshalTimeout(uint32_t milliseconds) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  marshalTimeout_ = milliseconds;
}

int32_t engineC::attachedModules() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return static_cast<int32_t>(modules_.size());
}

// Brings the engine back to an empty state for another run. The cookie counter goes on, so a
// cookie from before does not match a new registration until the counter wraps.
void engineC::reset() {
  // Comes first, while the modules are still listed, so they get their server done. On a stopped
  // engine the call returns 1, which does not matter here.
  stop();
  std::vector<classObjectS> classObjects;
  std::vector<std::shared_ptr<factoryS>> factories;
  std::deque<runningS> running;
  mzComPtrT<mzIUnknown> framework;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The lists are swapped out because clearing them may run destructors that call back into the
    // engine.
    classObjects.swap(classObjects_);
    factories.swap(factories_);
    running.swap(running_objects_);
    std::swap(framework, framework_);
    hostClasses_.clear();
    modules_.clear();
    marshalEntries_.clear();
    stubEntries_.clear();
    marshalMode_ = 0;
    marshalTimeout_ = 30000;
    homeThread_ = 0;
  }
  setRefuseEngineInterface(false);
  processEventsCalls_.store(0, std::memory_order_relaxed);
  resetTranslations();
  dropQueuedCalls();
  // The references go back here, outside the lock.
  classObjects.clear();
  factories.clear();
  running.clear();
  // Comes last, so the lines written by stop and by the released objects are dropped too.
  journalClear();
}

void engineC::setRefuseEngineInterface(bool refuse) {
  // The release store pairs with the acquire load in queryInterface, which reads the flag without
  // the mutex.
  std::atomic_ref<bool>(refuseEngineInterface_).store(refuse, std::memory_order_release);
}

uint32_t engineC::homeThread() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // 0 until the first start and again after reset; stop leaves the value as it was.
  return homeThread_;
}

uint32_t engineC::marshalTimeout() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return marshalTimeout_;
}

void engineC::setMarshalMode(uint32_t mode) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  marshalMode_ = mode;
}

uint32_t engineC::marshalMode() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return marshalMode_;
}

unsigned engineC::registerMarshalEntry(bool stub, const mzIIDS& interfaceId, const mzIIDS& targetId) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto& table = stub ? stubEntries_ : marshalEntries_;
    // The outcome of emplace is not looked at, so a repeated interface id returns 0 and is
    // journalled as well.
    table.emplace(interfaceId, targetId);
  }
  journalAdd(std::string(stub ? "registerStub " : "registerMarshaller ") + iidText(interfaceId) + " " +
             iidText(targetId));
  return 0;
}

}  // namespace quilcore
