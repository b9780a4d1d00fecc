// The library's attachment to the component engine of the core library, and the client entry
// points of the component runtime on top of it: creation of objects by class name or id, class
// objects and factories, running objects, the event pump, the system marshaller and the small
// system objects.
//
// Each library keeps its own cached engine, attached on first use (the core library is loaded
// then); the attachment hands the library's listener list to the engine, which from then on runs
// its server-init and server-done broadcasts. The engine is released by a cleanup callback
// (priority -30000) when the library is unloaded.
//
// Every entry point may be called from any thread. Statuses: 0 success; 1 when there is no
// engine, the engine lacks the interface needed, the class is not registered or the object is
// empty; otherwise the engine's status is passed through. Out pointers hold one reference for the
// caller on success and are left empty (or untouched) otherwise.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIIDS.h"
#include "quilcore/mzIComEngine.h"

// The engine into out (0), or 1 when the core library or its export mzComGetEngineRemote is
// missing, the export fails, or the engine does not answer mzIComEngine (out is empty then).
[[nodiscard]] unsigned mzComGetEngine(mzComPtrT<mzIComEngine>& out);
// An explicit period of engine use: attaches (if not attached) and calls the engine's initialize.
unsigned mzComInitialize(uint32_t mode);
// Ends the period: the last (or an unpaired) call detaches the library and releases the engine
// (0); 1 while periods remain or when no engine was attached.
unsigned mzComUninitialize();
// The cleanup callback (priority -30000): detaches, uninitializes and releases the cached engine,
// swallowing what the engine throws, and forgets the engine export's address, which the core
// loader's unloading at -100000 makes stale. Answers true.
bool mzComEngineReleaseCleanup();

// Creation. Class names become name identifiers cut to 31 characters (null: the empty name).
[[nodiscard]] unsigned mzComCreateObject(const char* className, const mzIIDS& iid, mzComPtrC& out);
[[nodiscard]] unsigned mzComCreateObjectById(const mzIIDS& classId, const mzIIDS& iid, mzComPtrC& out);
[[nodiscard]] unsigned mzComCreateObjectByIdEx(uint32_t context, const mzIIDS& classId, const mzIIDS& iid,
                                               mzComPtrC& out);
[[nodiscard]] unsigned mzComCreateObjectByNameEx(uint32_t context, const char* className, const mzIIDS& iid,
                                                 mzComPtrC& out);
// The object as mzIUnknown.
[[nodiscard]] unsigned mzComCreateObjectGeneric(const mzIIDS& classId, mzComPtrC& out);
// The object as mzISystemMarshaller.
[[nodiscard]] unsigned mzComCreateMarshallerObject(const mzIIDS& classId, mzComPtrC& out);
// The system objects: class id = interface id.
[[nodiscard]] unsigned mzComCreateSystemMarshaller(mzComPtrC& out);
[[nodiscard]] unsigned mzComCreateSharedMemoryMgr(mzComPtrC& out);
[[nodiscard]] unsigned mzComCreateMutexMgr(mzComPtrC& out);

// Class objects and factories. The engine keeps a reference until revoked.
[[nodiscard]] unsigned mzComRegisterClassObject(const mzIIDS& classId, mzIUnknown* object, uint32_t flags,
                                                uint32_t* cookie);
unsigned mzComRevokeClassObject(uint32_t cookie);
// Registers a class factory (under the class id "mzIClassFactory", flags 1); 1 when the object
// does not answer mzIUnknown.
[[nodiscard]] unsigned mzComRegisterFactory(mzIUnknown* factory, uint32_t* cookie);
unsigned mzComRevokeFactory(uint32_t cookie);
// The class objects of a class as an mzIComCollection, each item asked for iid.
[[nodiscard]] unsigned mzComEnumClassObjects(const mzIIDS& classId, uint32_t flags, const mzIIDS& iid,
                                             mzComPtrC& collection);

// Running objects.
[[nodiscard]] unsigned mzComGetActiveObject(const mzIIDS& classId, const mzIIDS& iid, uint32_t flags,
                                            mzComPtrC& out);
// By name (cut to 31 characters); a null name asks for mzIIDS::empty.
[[nodiscard]] unsigned mzComGetActiveObjectByName(const char* className, const mzIIDS& iid, uint32_t flags,
                                                  mzComPtrC& out);
// The further operations of the engine's running object table, passed through unchanged.
[[nodiscard]] unsigned mzComRegisterActiveObject(mzIUnknown* object, const mzIIDS& classId, uint32_t flags,
                                                 uint32_t* cookie);
// A null name registers under the empty name.
[[nodiscard]] unsigned mzComRegisterActiveObjectByName(mzIUnknown* object, const char* className,
                                                       uint32_t flags, uint32_t* cookie);
unsigned mzComRevokeActiveObject(uint32_t cookie);
unsigned mzComRunningObjectOp3(uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4);
unsigned mzComRunningObjectOp4(uintptr_t value);
unsigned mzComRunningObjectOp5();

// Runs the calls other threads have posted to this thread, waiting up to timeoutMs for the first.
// Callers wait in loops with (100, 0, 0) while a worker thread runs.
unsigned mzComProcessEvents(uint32_t timeoutMs, uintptr_t value1, uintptr_t value2);

// Through a new system marshaller: its status, 1 when it cannot be created.
unsigned mzComMarshalRegisterInterface(const mzIIDS& interfaceId, const mzIIDS& marshallerId);
unsigned mzComMarshalRegisterStub(const mzIIDS& interfaceId, const mzIIDS& stubId);
// 0 once the mode is passed on; 1 when the marshaller cannot be created.
unsigned mzComSetMarshalMode(uint32_t mode);
// The mode read; 0 when nothing was written or the marshaller cannot be created.
uint32_t mzComGetMarshalMode();
// The external connection's state and id; 0 when the marshaller or its mzIExternalConState is
// missing.
uint32_t mzComExternalConnectionState();
uint64_t mzComExternalConnectionId();
// Through a new shared memory or mutex manager: its status, 1 when it cannot be created.
unsigned mzComSharedMemoryOp(uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4);
unsigned mzComMutexOp(const mzIIDS& mutexId, uintptr_t value1, uintptr_t value2);
// mzComMutexOp(mzIIDS::empty, 0x8000, value).
unsigned mzComMutexOpDefault(uintptr_t value);
// The object's mzIComObjectStub operation; 1 when the object has none.
unsigned mzComObjectStubOp(mzIUnknown* object, uintptr_t value);
// Asks every registered moniker (class id "mzIComMoniker") in turn: 0 at the first that binds
// (out holds its answer), else 1.
[[nodiscard]] unsigned mzComMonikerBind(uintptr_t value1, uintptr_t value2, mzComPtrC& out);
// As mzComMonikerBind without keeping the answer: always 0; *found is 1 when a moniker bound.
[[nodiscard]] unsigned mzComMonikerFind(uintptr_t value1, uintptr_t value2, uint32_t* found);
