// COM base services: GUIDs, IUnknown, per-thread initialisation, class objects and program
// identifiers, the running object table with item monikers, and the message filter.
//
// The process-wide part (the running object table, class registrations, program identifiers,
// each thread's initialisation count and message filter) lives in the shared library
// quilwin32sys.so, loaded once per process as the system's own libraries are on Windows, so that
// every module's copy of the base library sees one state. Calls that need COM answer
// CO_E_NOTINITIALIZED on a thread that has not initialised it.
#pragma once

#include <cstdint>

#include "win32/winbase.h"
#include "win32/winerror.h"

#define QUILWIN32_SYS_API extern "C" __attribute__((visibility("default")))

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LCID = DWORD;
using SCODE = int32_t;

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IMessageFilter{0x00000016, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IRunningObjectTable{0x00000010, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IMoniker{0x0000000F, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};

// Memory that COM hands to callers (texts of StringFromCLSID, display names).
QUILWIN32_SYS_API void* CoTaskMemAlloc(SIZE_T bytes);
QUILWIN32_SYS_API void CoTaskMemFree(void* memory);

// Per-thread initialisation. The first call of a thread answers S_OK, each further one S_FALSE
// (and must be paired with CoUninitialize as well); a call with the other concurrency model
// answers RPC_E_CHANGED_MODE and counts nothing.
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
QUILWIN32_SYS_API HRESULT CoInitialize(void* reserved);
QUILWIN32_SYS_API HRESULT CoInitializeEx(void* reserved, DWORD model);
QUILWIN32_SYS_API void CoUninitialize();

// The registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex); the caller frees
// *text with CoTaskMemFree.
QUILWIN32_SYS_API HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
// Reads that form (either case); CO_E_CLASSSTRING for anything else.
QUILWIN32_SYS_API HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// The class of a program identifier ("Vendor.Application"), compared without regard to case;
// the braces form is read as the class itself. Identifiers registered in process
// (QuilComRegisterProgID) come first, then the default value of Software\Classes\<ProgID>\CLSID
// in the registry (winreg.h), of the current user, then of the local machine. CO_E_CLASSSTRING
// when the identifier is unknown. Per module: it reads the module's registry stand-in.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

// Class objects. A context with CLSCTX_INPROC_SERVER is served by the class's in-process server,
// one with CLSCTX_LOCAL_SERVER by its local server, a program of its own (see CoGetClassObject).
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
// The registration holds one reference to the class object until it is revoked. With
// CLSCTX_LOCAL_SERVER the class object becomes reachable from other processes of the run: the
// process opens its endpoint, a Unix-domain socket "server-<pid>" in the folder of the run's
// running objects (QUIL_RUNNING_OBJECTS, below), and its running objects are published there as
// well. The program then serves calls with QuilComServeLocalServer.
QUILWIN32_SYS_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags,
                                                DWORD* cookie);
QUILWIN32_SYS_API HRESULT CoRevokeClassObject(DWORD cookie);
// The class object of a class registered by CoRegisterClassObject; else, as Windows finds an
// in-process server, the module the default value of Software\Classes\CLSID\{...}\InprocServer32
// names (current user, then local machine), loaded once per process and asked through its export
// DllGetClassObject. REGDB_E_CLASSNOTREG without either, CO_E_DLLNOTFOUND when the module does not
// load, CO_E_ERRORINDLL when it has no such export. Then, for a context with CLSCTX_LOCAL_SERVER,
// the program the default value of ...\LocalServer32 names (a command line), started with the
// further argument "-Embedding"; the caller waits for the program's CoRegisterClassObject with
// CLSCTX_LOCAL_SERVER (at most 30 seconds) and gets a class object whose objects are proxies:
// calls on them cross to the program, through IDispatch, or through the proxy and stub of an
// early-bound interface (proxystub.h; an interface without one answers E_NOINTERFACE). A program
// of the run that already serves the class (registered with REGCLS_MULTIPLEUSE) is used instead
// of starting another. REGDB_E_CLASSNOTREG when no entry fits the context;
// CO_E_SERVER_EXEC_FAILURE when the program does not start, ends first, or has not registered
// within the limit. Per module, as CLSIDFromProgID.
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** object);
// Creates an object through the class object (CoGetClassObject).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// Monikers: only item monikers, named by their display text (delimiter followed by the item).
struct IBindCtx;
struct IMoniker : IUnknown {
  // *name: a copy of the display text; the caller frees it with CoTaskMemFree.
  virtual HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR* name) = 0;
  // S_OK when other names the same object, S_FALSE otherwise.
  virtual HRESULT IsEqual(IMoniker* other) = 0;
};
QUILWIN32_SYS_API HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** moniker);

// The running object table: objects by the display text of their moniker. A registration with
// ROTFLAGS_REGISTRATIONKEEPSALIVE holds a reference to the object, any other only the pointer
// (the object must revoke itself before it goes). A second registration under the same name
// answers MK_S_MONIKERALREADYREGISTERED; look-ups find the first.
constexpr DWORD ROTFLAGS_REGISTRATIONKEEPSALIVE = 0x1;
struct IRunningObjectTable : IUnknown {
  virtual HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) = 0;
  // S_OK, or E_INVALIDARG for a cookie that is not registered.
  virtual HRESULT Revoke(DWORD cookie) = 0;
  virtual HRESULT IsRunning(IMoniker* name) = 0;
  // MK_E_UNAVAILABLE when nothing runs under the name.
  virtual HRESULT GetObject(IMoniker* name, IUnknown** object) = 0;
};
QUILWIN32_SYS_API HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** table);

// A local server's entries are also published in the folder the setting QUIL_RUNNING_OBJECTS
// names (default: "quil-running-objects-<uid>" in TMPDIR, else /tmp), so that GetObject in
// another process of the run finds them and answers a proxy; entries of programs that have
// ended are ignored and removed on the way.
//
// Objects registered for their class in the table, under the item moniker "!" followed by the
// class's braces form.
constexpr DWORD ACTIVEOBJECT_STRONG = 0x0;
constexpr DWORD ACTIVEOBJECT_WEAK = 0x1;
QUILWIN32_SYS_API HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie);
QUILWIN32_SYS_API HRESULT RevokeActiveObject(DWORD cookie, void* reserved);
QUILWIN32_SYS_API HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object);
// Puts an object into its running state; objects of this process always run (S_OK).
QUILWIN32_SYS_API HRESULT OleRun(IUnknown* object);
// Control for tests: while result is a failure, OleRun answers it for every object (a start
// that fails after the object was made); S_OK restores the plain behaviour.
QUILWIN32_SYS_API void quilwin32SetOleRunResult(HRESULT result);
// Reaps the child with that process id once it ends, on a watcher thread of this process-wide
// library (win32::reapProgramLater, which a module's activation of a local server calls).
QUILWIN32_SYS_API void QuilReapProgramLater(DWORD pid);

// The message filter of the calling thread: asked when a call into a busy server is rejected.
using HTASK = void*;
struct INTERFACEINFO;
constexpr DWORD SERVERCALL_ISHANDLED = 0;
constexpr DWORD SERVERCALL_REJECTED = 1;
constexpr DWORD SERVERCALL_RETRYLATER = 2;
constexpr DWORD PENDINGMSG_CANCELCALL = 0;
constexpr DWORD PENDINGMSG_WAITNOPROCESS = 1;
constexpr DWORD PENDINGMSG_WAITDEFPROCESS = 2;
struct IMessageFilter : IUnknown {
  virtual DWORD HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount, INTERFACEINFO* info) = 0;
  // Milliseconds to wait before the call is retried, or (DWORD)-1 to cancel it.
  virtual DWORD RetryRejectedCall(HTASK callee, DWORD tickCount, DWORD rejectType) = 0;
  virtual DWORD MessagePending(HTASK callee, DWORD tickCount, DWORD pendingType) = 0;
};
// Installs filter (null: none) for the calling thread, holding a reference to it; *previous gets
// the one it replaces, whose reference passes to the caller (previous may be null).
QUILWIN32_SYS_API HRESULT CoRegisterMessageFilter(IMessageFilter* filter, IMessageFilter** previous);

// The process-wide parts of activation, which CLSIDFromProgID and CoGetClassObject ask first:
// identifiers registered by QuilComRegisterProgID (CO_E_CLASSSTRING for another), class objects
// registered by CoRegisterClassObject (REGDB_E_CLASSNOTREG for another class), and the in-process
// servers loaded so far: the DllGetClassObject of the class's loaded server, or, when none is
// known, loaded (which may be null) kept as it and answered.
QUILWIN32_SYS_API HRESULT QuilComFindProgID(LPCOLESTR progId, CLSID* clsid);
QUILWIN32_SYS_API HRESULT QuilComFindClassObject(REFCLSID clsid, REFIID iid, void** object);
QUILWIN32_SYS_API LPFNGETCLASSOBJECT QuilComInprocServer(REFCLSID clsid, LPFNGETCLASSOBJECT loaded);

// Local servers. The class object of the local server with process id pid, once it has
// registered clsid for other processes, waiting at most limitMs; CO_E_SERVER_EXEC_FAILURE when
// the program ends first (*ended set: it has been reaped) or the limit passes.
constexpr DWORD QUIL_LOCAL_SERVER_LIMIT_MS = 30000;
QUILWIN32_SYS_API HRESULT QuilComLocalServerClassObject(DWORD pid, REFCLSID clsid, REFIID iid, void** object,
                                                        DWORD limitMs, BOOL* ended);
// The class object of a program of the run that serves clsid for other processes (its
// registration with CLSCTX_LOCAL_SERVER and REGCLS_MULTIPLEUSE is published beside its running
// objects); REGDB_E_CLASSNOTREG when none does.
QUILWIN32_SYS_API HRESULT QuilComRunningClassObject(REFCLSID clsid, REFIID iid, void** object);
// The loop of a local server program, on the thread that registered its classes: serves the
// calls of other processes one at a time, in order, and returns once a client process has held
// one of its objects and none holds any now (the last has released them or ended) while the
// program does not hold itself (CoAddRefServerProcess), or once QuilComStopLocalServer was
// called; it closes the endpoint, gives back what clients still hold and takes its published
// entries down.
// E_UNEXPECTED when no class is registered with CLSCTX_LOCAL_SERVER. A call on a proxy whose
// server has ended answers RPC_S_SERVER_UNAVAILABLE; Release still frees the proxy. References
// are counted per process: a server's object is released when the last proxy of a process goes
// or that process ends. A message that does not read is refused (RPC_E_INVALID_DATA, a line on
// standard error); a peer that stops half-way through a message for 10 seconds loses its link.
QUILWIN32_SYS_API HRESULT QuilComServeLocalServer();
// Ends the serving loop (from any thread, or from a call it serves: after that call's answer); a
// loop not yet running returns at once when it starts.
QUILWIN32_SYS_API void QuilComStopLocalServer();
// The program's own hold on itself: while the count is above 0 the loop does not end when the
// last client goes. Each answers the new count.
QUILWIN32_SYS_API ULONG CoAddRefServerProcess();
QUILWIN32_SYS_API ULONG CoReleaseServerProcess();
// Tells watch (null: no one) of each look-up in the running object table (GetObject,
// GetActiveObject, of this process or another) that found an entry of this process, after the
// entry was found; watch may revoke it.
QUILWIN32_SYS_API void QuilComWatchRunningObjects(void (*watch)(DWORD cookie));

// Control interface of the stand-in, for tests and the automation helper.
// Registers a program identifier for a class (on Windows a key of the registry's class root).
QUILWIN32_SYS_API HRESULT QuilComRegisterProgID(LPCOLESTR progId, REFCLSID clsid);
// The calling thread's initialisation count.
QUILWIN32_SYS_API LONG QuilComInitCount();
// What a call into a server answers when the server rejects it: asks the calling thread's message
// filter (RetryRejectedCall with the rejection and the milliseconds since the first attempt) and
// answers the milliseconds to wait before retrying, or (DWORD)-1 when the call is to be cancelled
// (also without a filter, as COM does).
QUILWIN32_SYS_API DWORD QuilComRetryRejectedCall(DWORD elapsedMilliseconds, DWORD rejectType);
// Registrations of class objects and running objects now in place, process-wide.
QUILWIN32_SYS_API LONG QuilComClassRegistrations();
QUILWIN32_SYS_API LONG QuilComRunningObjects();
