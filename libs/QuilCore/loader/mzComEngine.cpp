#include "QuilCore/loader/mzComEngine.h"

#include <atomic>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCadSystem/mzCriticalSection.h"
#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCore/loader/mzComServerInitSteps.h"
#include "QuilCore/loader/mzComServerState.h"
#include "quilcore/mzIComEngineFactory.h"
#include "quilcore/mzIComEngineROT.h"
#include "quilcore/mzIComModuleBroadcast.h"
#include "quilcore/mzIComSystemObjects.h"
#include "quilcore/mzISystemMarshaller.h"

namespace {

constexpr int32_t engineReleasePriority = -30000;
constexpr mzIIDS classFactoryId{"mzIClassFactory"};

// Module-wide attach state; zero-initialised, so usable from any static initialiser.
mzCriticalSectionC attachLock;
// One reference owned; guarded by attachLock.
mzIComEngine* cachedEngine = nullptr;
int32_t attachCount = 0;
bool cleanupRegistered = false;
void* engineExportSlot = nullptr;
// Registration of the broadcaster with the cached engine; 0 when none.
uint32_t broadcasterCookie = 0;

// Lets the engine run this library's own broadcasts on its listener list (with the list's lock
// and cursors). Static: counting keeps nothing alive.
class moduleBroadcasterC final : public mzIComModuleBroadcast {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (!(iid == mzIUnknown::iid()) && !(iid == mzIComModuleBroadcast::iid())) return 1;
    out.attach(this);
    return 0;
  }
  unsigned addRef() override { return 1; }
  unsigned release() override { return 1; }
  unsigned moduleServerInit() override {
    mzComModuleServerInit();
    return 0;
  }
  unsigned moduleServerDone() override {
    mzComModuleServerDone();
    return 0;
  }
  unsigned moduleServerInitSteps(void (*step)(void* context, int32_t priority), void* context) override {
    mzComModuleServerInitSteps(step, context);
    return 0;
  }
};

moduleBroadcasterC broadcaster;

// Registers the broadcaster with the engine before the list is handed over; attachLock held.
void registerBroadcaster(mzIComEngine* engine) {
  mzComPtrT<mzIComEngineFactory> factory(engine);
  uint32_t cookie = 0;
  if (factory.isValid() && factory->registerClassObject(mzComModuleBroadcastId(mzComModuleServerStateList()),
                                                        &broadcaster, 0, &cookie) == 0)
    broadcasterCookie = cookie;
}

void revokeBroadcaster(mzIComEngine* engine) {
  if (broadcasterCookie == 0) return;
  mzComPtrT<mzIComEngineFactory> factory(engine);
  // The engine is going away; nothing to do on failure.
  if (factory.isValid()) (void)factory->revokeClassObject(broadcasterCookie);
  broadcasterCookie = 0;
}

bool releaseCleanupCallback() { return mzComEngineReleaseCleanup(); }

// The cached engine into out; false (out empty) when it does not answer mzIComEngine. Called with
// attachLock held.
bool handOutCached(mzComPtrT<mzIComEngine>& out) {
  mzComPtrC asked;
  if (!cachedEngine || cachedEngine->queryInterface(mzIComEngine::iid(), asked) != 0 || !asked.isValid()) {
    out.detach();
    return false;
  }
  out = mzComPtrT<mzIComEngine>(static_cast<mzIComEngine*>(asked.iface()));
  return true;
}

// Detach, uninitialize and release of the cached engine; attachLock held.
void dropCachedEngine() {
  mzIComEngine* engine = cachedEngine;
  if (!engine) return;
  try {
    (void)engine->detachModule(mzComModuleServerStateList());  // at release; a refusal leaves nothing to undo
    revokeBroadcaster(engine);
    (void)engine->uninitialize(&cachedEngine);  // at release; a refusal leaves nothing to undo
    engine->release();
  } catch (...) {
    // The engine is gone for this library whatever it threw.
  }
  cachedEngine = nullptr;
}

// The engine's sub-interface I into out; false when there is no engine or it lacks I.
template <class I>
bool engineInterface(mzComPtrT<I>& out) {
  mzComPtrT<mzIComEngine> engine;
  if (mzComGetEngine(engine) != 0) return false;
  out = mzComPtrT<I>(static_cast<const mzComPtrC&>(engine));
  return out.isValid();
}

// A system object of the engine (class id = interface id I), asked for I.
template <class I>
bool systemObject(mzComPtrT<I>& out) {
  mzComPtrC object;
  if (mzComCreateObjectById(I::iid(), I::iid(), object) != 0) return false;
  out = mzComPtrT<I>(object);
  return out.isValid();
}

}  // namespace

unsigned mzComGetEngine(mzComPtrT<mzIComEngine>& out) {
  mzCriticalSectionLockC guard(attachLock);
  if (cachedEngine) return handOutCached(out) ? 0 : 1;

  if (!getCoreProcAddress("mzComGetEngineRemote", &engineExportSlot)) {
    out.detach();
    return 1;
  }
  const auto remote = reinterpret_cast<mzComGetEngineRemoteF>(engineExportSlot);
  mzIComEngine* fresh = nullptr;
  {
    mzComPtrT<mzIComEngine> local;
    if (remote(&local) != 0 || !local.isValid()) {
      out.detach();
      return 1;
    }
    // Only an engine that answers mzIComEngine is kept: callers rely on a filled pointer.
    mzComPtrC asked;
    if (local->queryInterface(mzIComEngine::iid(), asked) != 0 || !asked.isValid()) {
      out.detach();
      return 1;
    }
    fresh = static_cast<mzIComEngine*>(asked.iface());
    fresh->addRef();  // the cache's reference
  }
  cachedEngine = fresh;
  registerBroadcaster(fresh);
  if (!cleanupRegistered) {
    mzRegisterGlobalCleanup(&releaseCleanupCallback, engineReleasePriority);
    cleanupRegistered = true;
  }
  handOutCached(out);
  guard.unlock();
  // Outside the lock: listeners that attach again from other threads do not wait on it.
  // The engine runs the broadcasts; its status is not the caller's.
  if (out.isValid()) (void)out->attachModule(mzComModuleServerStateList());
  return 0;
}

bool mzComEngineReleaseCleanup() {
  mzCriticalSectionLockC guard(attachLock);
  dropCachedEngine();
  // The core loader frees the core library next (-100000): the export's address would be stale,
  // so a later mzComGetEngine looks it up (and registers this cleanup) again.
  std::atomic_ref<void*>(engineExportSlot).store(nullptr, std::memory_order_release);
  cleanupRegistered = false;
  return true;
}

unsigned mzComInitialize(uint32_t mode) {
  mzCriticalSectionLockC guard(attachLock);
  ++attachCount;
  if (cachedEngine) return 0;
  mzComPtrT<mzIComEngine> engine;
  if (mzComGetEngine(engine) != 0) return 1;
  return engine->initialize(&cachedEngine, mode);
}

unsigned mzComUninitialize() {
  mzCriticalSectionLockC guard(attachLock);
  --attachCount;
  if (attachCount > 0) return 1;
  // The last period, or a call without one.
  attachCount = 0;
  if (!cachedEngine) return 1;
  dropCachedEngine();
  return 0;
}

unsigned mzComCreateObjectById(const mzIIDS& classId, const mzIIDS& iid, mzComPtrC& out) {
  return mzComCreateObjectByIdEx(0, classId, iid, out);
}

unsigned mzComCreateObjectByIdEx(uint32_t context, const mzIIDS& classId, const mzIIDS& iid, mzComPtrC& out) {
  mzComPtrT<mzIComEngineFactory> factory;
  if (!engineInterface(factory)) return 1;
  mzComPtrC object;
  const unsigned status = factory->createObject(context, classId, object);
  if (status != 0) return status;
  if (!object.isValid()) return 1;
  return object->queryInterface(iid, out);
}

unsigned mzComCreateObject(const char* className, const mzIIDS& iid, mzComPtrC& out) {
  return mzComCreateObjectById(mzIIDS{className}, iid, out);
}

unsigned mzComCreateObjectByNameEx(uint32_t context, const char* className, const mzIIDS& iid,
                                   mzComPtrC& out) {
  return mzComCreateObjectByIdEx(context, mzIIDS{className}, iid, out);
}

unsigned mzComCreateObjectGeneric(const mzIIDS& classId, mzComPtrC& out) {
  return mzComCreateObjectById(classId, mzIUnknown::iid(), out);
}

unsigned mzComCreateMarshallerObject(const mzIIDS& classId, mzComPtrC& out) {
  return mzComCreateObjectById(classId, mzISystemMarshaller::iid(), out);
}

unsigned mzComCreateSystemMarshaller(mzComPtrC& out) {
  return mzComCreateObjectById(mzISystemMarshaller::iid(), mzISystemMarshaller::iid(), out);
}

unsigned mzComCreateSharedMemoryMgr(mzComPtrC& out) {
  return mzComCreateObjectById(mzIComSharedMemoryMgr::iid(), mzIComSharedMemoryMgr::iid(), out);
}

unsigned mzComCreateMutexMgr(mzComPtrC& out) {
  return mzComCreateObjectById(mzIComMutexMgr::iid(), mzIComMutexMgr::iid(), out);
}

unsigned mzComRegisterClassObject(const mzIIDS& classId, mzIUnknown* object, uint32_t flags,
                                  uint32_t* cookie) {
  mzComPtrT<mzIComEngineFactory> factory;
  if (!engineInterface(factory)) return 1;
  return factory->registerClassObject(classId, object, flags, cookie);
}

unsigned mzComRevokeClassObject(uint32_t cookie) {
  mzComPtrT<mzIComEngineFactory> factory;
  if (!engineInterface(factory)) return 1;
  return factory->revokeClassObject(cookie);
}

unsigned mzComRegisterFactory(mzIUnknown* factory, uint32_t* cookie) {
  mzComPtrC unknown;
  if (!factory || factory->queryInterface(mzIUnknown::iid(), unknown) != 0 || !unknown.isValid()) return 1;
  return mzComRegisterClassObject(classFactoryId, unknown.iface(), 1, cookie);
}

unsigned mzComRevokeFactory(uint32_t cookie) { return mzComRevokeClassObject(cookie); }

unsigned mzComEnumClassObjects(const mzIIDS& classId, uint32_t flags, const mzIIDS& iid,
                               mzComPtrC& collection) {
  mzComPtrT<mzIComEngineFactory> factory;
  if (!engineInterface(factory)) return 1;
  return factory->enumClassObjects(classId, flags, iid, collection);
}

unsigned mzComGetActiveObject(const mzIIDS& classId, const mzIIDS& iid, uint32_t flags, mzComPtrC& out) {
  mzComPtrT<mzIComEngineROT> table;
  if (!engineInterface(table)) return 1;
  return table->getActiveObject(classId, iid, flags, out);
}

unsigned mzComGetActiveObjectByName(const char* className, const mzIIDS& iid, uint32_t flags,
                                    mzComPtrC& out) {
  return mzComGetActiveObject(className ? mzIIDS{className} : mzIIDS::empty, iid, flags, out);
}

unsigned mzComRegisterActiveObject(mzIUnknown* object, const mzIIDS& classId, uint32_t flags,
                                   uint32_t* cookie) {
  mzComPtrT<mzIComEngineROT> table;
  if (!engineInterface(table)) return 1;
  return table->registerActiveObject(object, classId, flags, cookie);
}

unsigned mzComRegisterActiveObjectByName(mzIUnknown* object, const char* className, uint32_t flags,
                                         uint32_t* cookie) {
  return mzComRegisterActiveObject(object, mzIIDS{className}, flags, cookie);
}

unsigned mzComRevokeActiveObject(uint32_t cookie) {
  mzComPtrT<mzIComEngineROT> table;
  if (!engineInterface(table)) return 1;
  return table->revokeActiveObject(cookie);
}

unsigned mzComRunningObjectOp3(uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4) {
  mzComPtrT<mzIComEngineROT> table;
  if (!engineInterface(table)) return 1;
  return table->runningObjectOp3(value1, value2, value3, value4);
}

unsigned mzComRunningObjectOp4(uintptr_t value) {
  mzComPtrT<mzIComEngineROT> table;
  if (!engineInterface(table)) return 1;
  return table->runningObjectOp4(value);
}

unsigned mzComRunningObjectOp5() {
  mzComPtrT<mzIComEngineROT> table;
  if (!engineInterface(table)) return 1;
  return table->runningObjectOp5();
}

unsigned mzComProcessEvents(uint32_t timeoutMs, uintptr_t value1, uintptr_t value2) {
  mzComPtrT<mzIComEngine> engine;
  if (mzComGetEngine(engine) != 0) return 1;
  return engine->processEvents(timeoutMs, value1, value2);
}

unsigned mzComMarshalRegisterInterface(const mzIIDS& interfaceId, const mzIIDS& marshallerId) {
  mzComPtrT<mzISystemMarshaller> marshaller;
  if (!systemObject(marshaller)) return 1;
  return marshaller->registerInterface(interfaceId, marshallerId);
}

unsigned mzComMarshalRegisterStub(const mzIIDS& interfaceId, const mzIIDS& stubId) {
  mzComPtrT<mzISystemMarshaller> marshaller;
  if (!systemObject(marshaller)) return 1;
  return marshaller->registerStub(interfaceId, stubId);
}

unsigned mzComSetMarshalMode(uint32_t mode) {
  mzComPtrT<mzISystemMarshaller> marshaller;
  if (!systemObject(marshaller)) return 1;
  (void)marshaller->setMarshalMode(mode);  // the mode is a hint; the marshaller keeps its own on refusal
  return 0;
}

uint32_t mzComGetMarshalMode() {
  mzComPtrT<mzISystemMarshaller> marshaller;
  if (!systemObject(marshaller)) return 0;
  uint32_t mode = 0;
  (void)marshaller->getMarshalMode(&mode);  // mode stays 0 on failure, which is the answer then
  return mode;
}

uint32_t mzComExternalConnectionState() {
  mzComPtrT<mzISystemMarshaller> marshaller;
  if (!systemObject(marshaller)) return 0;
  mzComPtrT<mzIExternalConState> state(static_cast<const mzComPtrC&>(marshaller));
  uint32_t value = 0;
  if (!state.isValid() || state->getConnectionState(&value) != 0) return 0;
  return value;
}

uint64_t mzComExternalConnectionId() {
  mzComPtrT<mzISystemMarshaller> marshaller;
  if (!systemObject(marshaller)) return 0;
  mzComPtrT<mzIExternalConState> state(static_cast<const mzComPtrC&>(marshaller));
  uint64_t value = 0;
  if (!state.isValid() || state->getConnectionId(&value) != 0) return 0;
  return value;
}

unsigned mzComSharedMemoryOp(uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4) {
  mzComPtrT<mzIComSharedMemoryMgr> manager;
  if (!systemObject(manager)) return 1;
  return manager->sharedMemoryOp(value1, value2, value3, value4);
}

unsigned mzComMutexOp(const mzIIDS& mutexId, uintptr_t value1, uintptr_t value2) {
  mzComPtrT<mzIComMutexMgr> manager;
  if (!systemObject(manager)) return 1;
  return manager->mutexOp(mutexId, value1, value2);
}

unsigned mzComMutexOpDefault(uintptr_t value) { return mzComMutexOp(mzIIDS::empty, 0x8000, value); }

unsigned mzComObjectStubOp(mzIUnknown* object, uintptr_t value) {
  if (!object) return 1;
  mzComPtrT<mzIComObjectStub> stub(object);
  if (!stub.isValid()) return 1;
  return stub->stubOp(value);
}

namespace {

// Walks the registered monikers until one binds; true then. into receives the answer.
bool bindThroughMonikers(uintptr_t value1, uintptr_t value2, mzComPtrC* into) {
  mzComPtrC collection;
  if (mzComEnumClassObjects(mzIComMoniker::iid(), 1, mzIComMoniker::iid(), collection) != 0) return false;
  mzComPtrT<mzIComCollection> items(collection);
  uint32_t count = 0;
  if (!items.isValid() || items->getCount(&count) != 0) return false;
  for (uint32_t i = 0; i < count; ++i) {
    mzComPtrC item;
    const unsigned itemStatus = items->getItem(i, item);
    mzComPtrT<mzIComMoniker> moniker(item);
    if (itemStatus != 0 || !moniker.isValid()) continue;
    mzComPtrC temporary;
    if (moniker->bindObject(value1, value2, into ? *into : temporary) == 0) return true;
  }
  return false;
}

}  // namespace

unsigned mzComMonikerBind(uintptr_t value1, uintptr_t value2, mzComPtrC& out) {
  return bindThroughMonikers(value1, value2, &out) ? 0 : 1;
}

unsigned mzComMonikerFind(uintptr_t value1, uintptr_t value2, uint32_t* found) {
  const bool bound = bindThroughMonikers(value1, value2, nullptr);
  if (found) *found = bound ? 1 : 0;
  return 0;
}
