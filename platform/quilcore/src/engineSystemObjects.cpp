// The engine's built-in classes: the system marshaller with its wrappers, the shared memory and
// mutex managers, and the script symbols (engineSymbol.cpp).
#include <string>

#include "QuilCore/loader/mzIDispatch.h"
#include "engine.h"
#include "engineEvents.h"
#include "engineJournal.h"
#include "engineObject.h"
#include "quilcore/mzIComSystemObjects.h"
#include "quilcore/mzISystemMarshaller.h"
#include "quilcore/mzIThreadAffinity.h"

namespace quilcore {

namespace {

// Answers mzIDispatch for a wrapped object and carries each call to the object's owning thread.
class marshalWrapperC final : public objectT<marshalWrapperC, mzIDispatch> {
 public:
  marshalWrapperC(mzComPtrT<mzIDispatch> target, uint32_t ownerThread)
      : target_(std::move(target)), owner_(ownerThread) {}

  // Only these two interfaces are answered, so the other interfaces of a wrapped object cannot be
  // reached through its wrapper.
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (sameIid(iid, mzIUnknown::iid()) || sameIid(iid, mzIDispatch::iid())) {
      out.attach(static_cast<mzIDispatch*>(this));
      return 0;
    }
    return 1;
  }

  unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                        mzComVariantC& result, mzComPtrT<mzIException>& exception) override {
    // The call runs in place when no owner is known (0) or when the caller is already on the
    // owning thread, which could not wait for itself.
    if (owner_ == 0 || owner_ == currentThreadId())
      return target_->invokeByName(name, flags, arguments, result, exception);
    // Stays 1 unless the closure below runs and stores the target's own answer.
    unsigned status = 1;
    // The closure refers to this frame's locals and to the caller's arguments, so it may run only
    // while this method is still waiting in runOnThread.
    const std::function<void()> call = [&] {
      status = target_->invokeByName(name, flags, arguments, result, exception);
    };
    if (!runOnThread(owner_, call, engineC::instance().marshalTimeout())) {
      journalAdd("marshalled call to thread " + std::to_string(owner_) +
                 " not taken up (time-out, or the thread ended)");
      return 1;
    }
    return status;
  }

 private:
  mzComPtrT<mzIDispatch> target_;
  uint32_t owner_;
};

// Both bases bring their own mzIUnknown, so the object has two addresses for it. queryInterface
// settles on the one inside mzISystemMarshaller, and createSystemObject returns that same one,
// which keeps identity comparisons by mzIUnknown consistent.
class systemMarshallerC final : public objectT<systemMarshallerC, mzISystemMarshaller, mzIExternalConState> {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (sameIid(iid, mzIUnknown::iid()) || sameIid(iid, mzISystemMarshaller::iid())) {
      out.attach(static_cast<mzISystemMarshaller*>(this));
    } else if (sameIid(iid, mzIExternalConState::iid())) {
      out.attach(static_cast<mzIExternalConState*>(this));
    } else {
      return 1;
    }
    return 0;
  }

  // Marshallers and stubs go through the same engine call; the leading flag tells them apart,
  // false here and true for a stub.
  unsigned registerInterface(const mzIIDS& interfaceId, const mzIIDS& marshallerId) override {
    return engineC::instance().registerMarshalEntry(false, interfaceId, marshallerId);
  }
  unsigned registerStub(const mzIIDS& interfaceId, const mzIIDS& stubId) override {
    return engineC::instance().registerMarshalEntry(true, interfaceId, stubId);
  }

  unsigned wrap(mzIUnknown* object, mzComPtrC& out) override {
    out.detach();
    mzComPtrT<mzIDispatch> target = queryAs<mzIDispatch>(object);
    // The wrapper can only forward invokeByName, so an object without mzIDispatch is refused.
    if (!target) return 1;
    // The owner: the thread the object names, else the engine's home thread.
    uint32_t owner = 0;
    if (mzComPtrT<mzIThreadAffinity> affinity = queryAs<mzIThreadAffinity>(object)) {
      int64_t sticky = 0;
      // The thread id is the low 32 bits of the 64-bit answer: 0x100000007 gives owner 7. If those
      // bits are 0, or the call fails, the object counts as naming no thread.
      if (affinity->getStickyThreadId(&sticky) == 0) owner = static_cast<uint32_t>(sticky & 0xFFFFFFFF);
    }
    // Should the home thread be 0 as well, the wrapper is still made and simply calls its target
    // on whichever thread uses it.
    if (owner == 0) owner = engineC::instance().homeThread();
    // A new wrapper has count 0. Holding it in a counted pointer gives it a reference while it is
    // being handed to out.
    mzComPtrT<marshalWrapperC> wrapper(new marshalWrapperC(std::move(target), owner));
    out.attach(static_cast<mzIDispatch*>(wrapper.iface()));
    return 0;
  }

  // The mode is passed on unchecked and belongs to the engine, so it is shared by all marshaller
  // objects.
  unsigned setMarshalMode(uint32_t mode) override {
    engineC::instance().setMarshalMode(mode);
    return 0;
  }
  unsigned getMarshalMode(uint32_t* mode) override {
    if (!mode) return 1;
    *mode = engineC::instance().marshalMode();
    return 0;
  }

  // This host has no external connection.
  unsigned getConnectionState(uint32_t* state) override {
    if (!state) return 1;
    *state = 0;
    return 0;
  }
  unsigned getConnectionId(uint64_t* id) override {
    if (!id) return 1;
    *id = 0;
    return 0;
  }
};

// Each value is written in decimal with a space before it, so {1, 2} gives " 1 2" and can be
// appended directly to an operation's name.
std::string valuesText(std::initializer_list<uintptr_t> values) {
  std::string text;
  for (uintptr_t v : values) text += " " + std::to_string(v);
  return text;
}

// The managers record what they are asked; no part of the system relies on more.
class sharedMemoryMgrC final : public objectT<sharedMemoryMgrC, mzIComSharedMemoryMgr> {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (!sameIid(iid, mzIUnknown::iid()) && !sameIid(iid, mzIComSharedMemoryMgr::iid())) return 1;
    out.attach(static_cast<mzIComSharedMemoryMgr*>(this));
    return 0;
  }
  unsigned sharedMemoryOp(uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4) override {
    journalAdd("sharedMemoryOp" + valuesText({value1, value2, value3, value4}));
    return 0;
  }
};

class mutexMgrC final : public objectT<mutexMgrC, mzIComMutexMgr> {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (!sameIid(iid, mzIUnknown::iid()) && !sameIid(iid, mzIComMutexMgr::iid())) return 1;
    out.attach(static_cast<mzIComMutexMgr*>(this));
    return 0;
  }
  unsigned mutexOp(const mzIIDS& mutexId, uintptr_t value1, uintptr_t value2) override {
    // The journal line is the whole effect: no mutex is taken or created, and the answer is 0 for
    // any id and values.
    journalAdd("mutexOp " + iidText(mutexId) + valuesText({value1, value2}));
    return 0;
  }
};

}  // namespace

// The returned object has count 0 and belongs to nobody yet; the caller must take a reference,
// whose release then deletes it. Each call makes a new object, and an unknown class id gives null.
// The casts name one interface explicitly because a class with several has no single conversion to
// mzIUnknown.
mzIUnknown* createSystemObject(const mzIIDS& classId) {
  if (sameIid(classId, mzISystemMarshaller::iid()))
    return static_cast<mzISystemMarshaller*>(new systemMarshallerC);
  if (sameIid(classId, mzIComSharedMemoryMgr::iid()))
    return static_cast<mzIComSharedMemoryMgr*>(new sharedMemoryMgrC);
  if (sameIid(classId, mzIComMutexMgr::iid())) return static_cast<mzIComMutexMgr*>(new mutexMgrC);
  if (sameIid(classId, mzIIDS{"MZSCR.Symbol"})) return createScriptSymbol();
  return nullptr;
}

}  // namespace quilcore
