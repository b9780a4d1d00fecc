// The component engine of the core library stand-in: class registry, running objects, calls
// posted between threads, the listener lists of attached modules, and the system objects.
// One engine per process; it lives until the process ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engineIid.h"
#include "enginePtr.h"
#include "quilcore/mzIComEngine.h"
#include "quilcore/mzIComEngineFactory.h"
#include "quilcore/mzIComEngineROT.h"
#include "quilcore/mzIComModuleBroadcast.h"
#include "quilcore/quilcoreEngineControl.h"

class mzIClassFactory;

namespace quilcore {

class engineC final : public mzIComEngine, public mzIComEngineFactory, public mzIComEngineROT {
 public:
  static engineC& instance();

  // mzIUnknown (the engine is static: counting keeps nothing alive).
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override;
  unsigned release() override;

  // mzIComEngine
  unsigned processEvents(uint32_t timeoutMs, uintptr_t value1, uintptr_t value2) override;
  // The calls of processEvents since the library was loaded or last reset.
  size_t processEventsCalls() const;
  // A wait of processEvents as QUIL_ENGINE_TIME_SCALE scales it.
  static uint32_t scaledWait(uint32_t timeoutMs);
  unsigned initialize(mzIComEngine** cachedEngine, uint32_t mode) override;
  unsigned uninitialize(mzIComEngine** cachedEngine) override;
  unsigned attachModule(mzComServerStateListS* list) override;
  unsigned detachModule(mzComServerStateListS* list) override;
  unsigned getFramework(mzComPtrC& framework) override;

  // mzIComEngineFactory
  unsigned registerClassObject(const mzIIDS& classId, mzIUnknown* object, uint32_t flags,
                               uint32_t* cookie) override;
  unsigned revokeClassObject(uint32_t cookie) override;
  unsigned createObject(uint32_t context, const mzIIDS& classId, mzComPtrC& out) override;
  unsigned enumClassObjects(const mzIIDS& classId, uint32_t flags, const mzIIDS& iid,
                            mzComPtrC& collection) override;

  // mzIComEngineROT
  unsigned getActiveObject(const mzIIDS& classId, const mzIIDS& iid, uint32_t flags, mzComPtrC& out) override;
  unsigned registerActiveObject(mzIUnknown* object, const mzIIDS& classId, uint32_t flags,
                                uint32_t* cookie) override;
  unsigned revokeActiveObject(uint32_t cookie) override;
  unsigned runningObjectOp3(uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4) override;
  unsigned runningObjectOp4(uintptr_t value) override;
  unsigned runningObjectOp5() override;

  // Control interface.
  unsigned start();
  unsigned stop();
  bool isRunning();
  unsigned registerHostClass(const char* name, quilcoreCreateFunctionF create, void* context,
                             uint32_t* cookie);
  unsigned revokeHostClass(uint32_t cookie);
  void setMarshalTimeout(uint32_t milliseconds);
  int32_t attachedModules();
  void reset();
  void setRefuseEngineInterface(bool refuse);
  void setFramework(mzIUnknown* framework);

  // For the system marshaller.
  uint32_t homeThread();
  uint32_t marshalTimeout();
  void setMarshalMode(uint32_t mode);
  uint32_t marshalMode();
  unsigned registerMarshalEntry(bool stub, const mzIIDS& interfaceId, const mzIIDS& targetId);

 private:
  engineC() = default;

  struct classObjectS {
    uint32_t cookie;
    mzIIDS classId;
    mzComPtrT<mzIUnknown> object;
    uint32_t flags;
  };
  struct factoryS {
    uint32_t cookie;
    mzComPtrT<mzIClassFactory> factory;
    std::string module;
    // Raised by the factory when its classes change; compared with the value last enumerated.
    // Never freed: a factory may keep the address beyond its registration.
    int32_t* changeCounter = nullptr;
    int32_t enumeratedAt = -1;
    std::vector<mzIIDS> classes;
  };
  struct hostClassS {
    uint32_t cookie;
    mzIIDS classId;
    quilcoreCreateFunctionF create;
    void* context;
  };
  struct runningS {
    uint32_t cookie;
    mzIIDS classId;
    mzComPtrT<mzIUnknown> object;
  };
  struct moduleS {
    mzComServerStateListS* list;
    std::string name;
    // Runs the module's own broadcasts; empty when the module registered none.
    mzComPtrT<mzIComModuleBroadcast> broadcaster;
  };
  static void serverInit(const moduleS& module);
  static void serverDone(const moduleS& module);

  uint32_t nextCookie();
  // A counter that stays valid until the process ends.
  int32_t* newChangeCounter();
  // Asks the factory for its classes again when it has changed since the last time.
  void refreshFactory(const std::shared_ptr<factoryS>& entry);
  unsigned createFromFactories(uint32_t context, const mzIIDS& classId, mzComPtrC& out, bool& found);

  std::recursive_mutex mutex_;
  int32_t count_ = 0;  // atomic through std::atomic_ref
  std::atomic<size_t> processEventsCalls_{0};
  bool running_ = false;
  bool refuseEngineInterface_ = false;
  uint32_t homeThread_ = 0;
  uint32_t marshalTimeout_ = 30000;
  uint32_t marshalMode_ = 0;
  uint32_t lastCookie_ = 0;
  std::vector<classObjectS> classObjects_;
  std::vector<std::shared_ptr<factoryS>> factories_;
  std::deque<int32_t> changeCounters_;
  // Revoked mostly in the order of registration: a deque takes the first off in constant time.
  std::deque<hostClassS> hostClasses_;
  std::deque<runningS> running_objects_;
  std::vector<moduleS> modules_;
  mzComPtrT<mzIUnknown> framework_;
  std::map<mzIIDS, mzIIDS, iidLessS> marshalEntries_;
  std::map<mzIIDS, mzIIDS, iidLessS> stubEntries_;
};

// The built-in classes: objects of the system marshaller, shared memory and mutex managers, or
// null when classId names none of them.
mzIUnknown* createSystemObject(const mzIIDS& classId);
// A new script symbol, the class "MZSCR.Symbol".
mzIUnknown* createScriptSymbol();

}  // namespace quilcore
