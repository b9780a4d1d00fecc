// The engine's exports: mzComGetEngineRemote for the libraries, quilcoreEngineControl for the
// host program and tests.
#include "engine.h"
#include "engineEvents.h"
#include "engineJournal.h"
#include "quilcore/quilcoreExport.h"

namespace quilcore {

namespace {

unsigned controlStart() { return engineC::instance().start(); }
unsigned controlStop() { return engineC::instance().stop(); }
bool controlIsRunning() { return engineC::instance().isRunning(); }

// The host gives a plain name, which nameIid turns into the identifier that getActiveObject
// callers must match. The cookie written here is what controlRevokeRunningObject takes back.
unsigned controlRegisterRunningObject(const char* name, mzIUnknown* object, uint32_t* cookie) {
  return engineC::instance().registerActiveObject(object, nameIid(name), 0, cookie);
}
unsigned controlRevokeRunningObject(uint32_t cookie) {
  return engineC::instance().revokeActiveObject(cookie);
}
unsigned controlRegisterClass(const char* name, quilcoreCreateFunctionF create, void* context,
                              uint32_t* cookie) {
  return engineC::instance().registerHostClass(name, create, context, cookie);
}
unsigned controlRevokeClass(uint32_t cookie) { return engineC::instance().revokeHostClass(cookie); }
void controlSetMarshalTimeout(uint32_t milliseconds) { engineC::instance().setMarshalTimeout(milliseconds); }
int32_t controlAttachedModules() { return engineC::instance().attachedModules(); }
// journalAdd takes a std::string, which must not be built from null, so null text becomes an empty
// line.
void controlNote(const char* text) { journalAdd(text ? text : ""); }
void controlReset() { engineC::instance().reset(); }
size_t controlProcessEventsCalls() { return engineC::instance().processEventsCalls(); }
void controlSetRefuseEngine(bool refuse) { engineC::instance().setRefuseEngineInterface(refuse); }
void controlSetFramework(mzIUnknown* framework) { engineC::instance().setFramework(framework); }

// Entries are matched to the fields of quilcoreEngineControlS by position alone. Swapping two of
// the same signature, such as controlStart and controlStop, still compiles and makes callers run
// the wrong one. Engine methods need the wrappers above because a plain function pointer carries
// no object.
const quilcoreEngineControlS control = {
    &controlStart,
    &controlStop,
    &controlIsRunning,
    &controlRegisterRunningObject,
    &controlRevokeRunningObject,
    &controlRegisterClass,
    &controlRevokeClass,
    &controlSetMarshalTimeout,
    &controlAttachedModules,
    &journalSize,
    &journalLine,
    &journalClear,
    &controlNote,
    &journalSetObserver,
    &controlReset,
    &controlSetRefuseEngine,
    &controlSetFramework,
    &queuedCalls,
    &controlProcessEventsCalls,
};

}  // namespace

}  // namespace quilcore

QUILCORE_EXPORT unsigned mzComGetEngineRemote(mzComPtrT<mzIComEngine>* engine) {
  // The return address lies in the calling library, so it must be taken here: inside a helper it
  // would name this library instead. Logging comes before the null check, so refused calls are
  // recorded too.
  quilcore::journalAdd("mzComGetEngineRemote " + quilcore::moduleNameOf(__builtin_return_address(0)));
  if (!engine) return 1;
  engine->attach(static_cast<mzIComEngine*>(&quilcore::engineC::instance()));
  return 0;
}

// The table is a static constant, so the caller must not free it.
QUILCORE_EXPORT const quilcoreEngineControlS* quilcoreEngineControl() { return &quilcore::control; }
