// The system marshaller: an engine object (class id and interface id "mzISystemMarshaller") that
// carries calls by name over to the thread that owns the called object.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzISystemMarshaller : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzISystemMarshaller"};
    return id;
  }

  // Entries of the engine's marshalling tables (interface id -> marshaller or stub class id).
  [[nodiscard]] virtual unsigned registerInterface(const mzIIDS& interfaceId, const mzIIDS& marshallerId) = 0;
  [[nodiscard]] virtual unsigned registerStub(const mzIIDS& interfaceId, const mzIIDS& stubId) = 0;
  // A wrapper of the object into out that answers "mzIDispatch"; its invokeByName, called on any
  // thread, runs the call on the object's owning thread (the thread its mzIThreadAffinity names,
  // else the engine's home thread) while that thread pumps processEvents, and answers the
  // call's status. A call that has not started within the engine's time-out, or whose owning
  // thread ends before taking it up, answers 1 untouched.
  [[nodiscard]] virtual unsigned wrap(mzIUnknown* object, mzComPtrC& out) = 0;
  [[nodiscard]] virtual unsigned setMarshalMode(uint32_t mode) = 0;
  // The mode last set through any marshaller (0 until one is set).
  [[nodiscard]] virtual unsigned getMarshalMode(uint32_t* mode) = 0;
};

// The state of the process's external connection, answered by the system marshaller.
class mzIExternalConState : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIExternalConState"};
    return id;
  }
  [[nodiscard]] virtual unsigned getConnectionState(uint32_t* state) = 0;
  [[nodiscard]] virtual unsigned getConnectionId(uint64_t* id) = 0;
};
