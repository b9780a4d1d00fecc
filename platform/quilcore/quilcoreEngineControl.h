// Control interface of the core library stand-in's engine, for the host program and for tests:
// the export quilcoreEngineControl answers a table of functions. The host starts and stops the
// engine with it and registers its running objects and classes; the engine writes what it does
// to a journal that can be read back or followed line by line.
//
// Functions may be called from any thread unless said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

class mzComPtrC;
class mzIUnknown;

// Creates one object of a class registered through registerClass: fills out (one reference)
// and answers 0, or answers a non-zero status.
using quilcoreCreateFunctionF = unsigned (*)(void* context, mzComPtrC& out);
// Receives each journal line as it is written (on the thread that caused it).
using quilcoreJournalObserverF = void (*)(void* context, const char* line);

struct quilcoreEngineControlS {
  // Starts the engine: the calling thread becomes its home thread (marshalled calls to objects
  // without thread affinity run there), and every attached module gets its server-init broadcast
  // in attach order. 1 when it already runs.
  unsigned (*start)();
  // Server done for every attached module, in the reverse attach order; the modules stay
  // attached until they detach. 1 when it does not run.
  unsigned (*stop)();
  bool (*isRunning)();
  // Makes the object a running object under the name (cut to 31 characters); *cookie names it.
  unsigned (*registerRunningObject)(const char* name, mzIUnknown* object, uint32_t* cookie);
  unsigned (*revokeRunningObject)(uint32_t cookie);
  // Makes the class creatable by name (cut to 31 characters) through the engine.
  unsigned (*registerClass)(const char* name, quilcoreCreateFunctionF create, void* context,
                            uint32_t* cookie);
  unsigned (*revokeClass)(uint32_t cookie);
  // How long a marshalled call waits for its owning thread to take it up (default 30000 ms).
  void (*setMarshalTimeout)(uint32_t milliseconds);
  // Number of module listener lists attached now.
  int32_t (*attachedModules)();
  // Journal: number of lines, one line copied into buffer (cut, NUL-terminated; false when the
  // index is out of range), and clearing.
  size_t (*journalSize)();
  bool (*journalLine)(size_t index, char* buffer, size_t size);
  void (*clearJournal)();
  // Adds a line of the caller's to the journal.
  void (*note)(const char* text);
  // Follows the journal (null: stop following).
  void (*setJournalObserver)(quilcoreJournalObserverF observer, void* context);
  // Stops the engine when it runs, then forgets registrations, attached modules, the marshal
  // mode and the journal: the state of a freshly loaded library. For tests.
  void (*reset)();
  // Failure injection: while set, the engine object does not answer mzIComEngine in its
  // queryInterface (the export still hands it out).
  void (*refuseEngineInterface)(bool refuse);
  // The host's application framework, which getFramework of the engine hands out (one reference
  // kept; null: the host offers none, getFramework answers 1). reset forgets it.
  void (*setFramework)(mzIUnknown* framework);
  // Number of marshalled calls posted to the thread (its platform id) and not taken up yet, so
  // that a test can let an owning thread end exactly while a call waits for it.
  size_t (*queuedCalls)(uint32_t threadId);
  // Number of processEvents calls since the library was loaded or reset, so that a test checks a
  // caller's waits by their count, never by the time they took. Every wait of processEvents is
  // scaled by the setting QUIL_ENGINE_TIME_SCALE (a factor from 0 to 1000000, read at each call;
  // default 1, and a text that is no such number leaves the wait as asked): 0.001 lets a wait of
  // 1000 ms take 1 ms.
  size_t (*processEventsCalls)();
};

// The export quilcoreEngineControl.
using quilcoreEngineControlF = const quilcoreEngineControlS* (*)();
