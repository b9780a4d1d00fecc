// The control of the Inventor stand-in: a function table its module exports as
// quilInventorControl, for tests in process; the same set-up comes from the control file that the
// setting QUIL_INVENTOR_CONTROL names (platform/cad/automation/AUTOMATION.md, with the stand-in's
// own elements, see MEMBERS.md). Every function may be called from any thread.
#pragma once

#include <cstdint>

extern "C" {

struct invControlS {
  // Back to the state the module loaded in: no rules, an empty journal that is on, no filters, the
  // installed template folder, ready at once, gone at once after quit, no add-ins, the decimal
  // comma; the running application, when there is one, keeps running with its documents.
  void (*reset)();
  // 1: an application runs (one is made and registered as running, as a user's Inventor would
  // be, when none runs); 0: none runs (the running one quits and leaves the table at once).
  void (*setRunning)(int32_t running);
  // The application's readiness answers false for the first polls reads after the application
  // is made (or after this call for the running one), then true.
  void (*setReadyAfter)(int32_t polls);
  // After quit the application is still found by this many look-ups of the running object
  // table, then gone; -1: never gone (the quit does nothing to the table).
  void (*setGoneAfter)(int32_t lookups);
  // The folder the file manager's templates and new documents' templates come from (UTF-8).
  void (*setTemplateFolder)(const char* folder);
  // Adds an add-in at the end of the application's add-ins: its text (UTF-8), whether it answers
  // the add-in interface, is activated, and offers options for a document.
  void (*addAddIn)(const char* text, int32_t addInInterface, int32_t activated, int32_t hasOptions);
  // Adds a failure rule: the call-th call (0: every call) of member of class answers status.
  void (*addRule)(const char* className, const char* member, int32_t call, int32_t status);
  // Adds a rule: the call-th call (0: every call) of member of class answers a null result.
  void (*addNullResultRule)(const char* className, const char* member, int32_t call);
  // The journal on (1) or off (0); reset turns it on.
  void (*setJournalOn)(int32_t on);
  // Keeps only the calls of the listed classes and members (member null or empty: all of the
  // class); reset drops the filters.
  void (*addJournalFilter)(const char* className, const char* member);
  // Writes the journal (the store's file form); 0 on success.
  int32_t (*writeJournal)(const char* path);
  // Values formatted with a decimal comma (1, the default) or a point (0).
  void (*setDecimalComma)(int32_t comma);
  // The texts written to the application's status text so far, each ended by a line feed, into
  // buffer (size bytes, cut and ended by a zero); answers the bytes the whole text needs.
  int32_t (*statusTexts)(char* buffer, int32_t size);
  // The running application's open documents.
  int32_t (*documentCount)();
  // Adds a row to the thread fixture: thread features answer thread information for this sheet,
  // designation and class (UTF-8; tapered information for the sheet and designation); reset
  // empties it.
  void (*addThread)(const char* sheet, const char* designation, const char* threadClass);
  // Patterns asked with this compute type answer none (no pattern); reset takes it back.
  void (*refuseComputeType)(int32_t type);
  // Attaches a face to the feature of that journal name ("doc1.holeFeatures.1") of an open
  // document, after its own faces: count numbers, kind (0 plane, 1 cylinder, 2 cone), frame (rows
  // X, Y, Z and origin), radius, half angle, low u, v, high u, v (19); 0 when attached. Attached
  // faces are not saved.
  int32_t (*attachFace)(const char* feature, const double* numbers, int32_t count);
  // Adds a failure rule with error information: the call-th call (0: every call) of member of
  // class fails with status, and a caller through IDispatch gets DISP_E_EXCEPTION with the status,
  // the description and the source (UTF-8; null or empty: none) in its exception record.
  void (*addReportingRule)(const char* className, const char* member, int32_t call, int32_t status,
                           const char* description, const char* source);
  // The version the stand-in plays, 2009 to 2012 (reset: 2012); 0 when set, 1 for another.
  int32_t (*setVersion)(int32_t version);
  // A placement rule: after the call-th constraint (from 1, counted since the last reset over
  // every assembly) of the kind ("mate", "flush", "angle") the occurrence-th occurrence (from 1)
  // of its assembly gets the transformation of 16 cells (row by row: columns 1 to 3 the axes, 4
  // the origin); reset drops the rules. 0 when added, 1 for another kind or count.
  int32_t (*addMotion)(const char* kind, int32_t call, int32_t occurrence, const double* cells);
  // Paths below the folder (UTF-8) are written relative to it in saved documents, as the control
  // file's ROOT does; reset drops it.
  void (*setRoot)(const char* folder);
  // The hole adds of that member name (UTF-8, "AddCBoreByDistanceExtent") answer none and make no
  // hole; reset takes it back.
  void (*refuseHoleAdd)(const char* member);
  // Geometry proxies of the class ("WorkPlaneProxy", "WorkAxisProxy", "WorkPointProxy"; UTF-8)
  // made from now on answer no interface of their own, only IDispatch; reset takes it back.
  void (*makeProxiesBare)(const char* className);
};

// The stand-in's control table; never null, valid while the module is loaded.
typedef const invControlS* quilInventorControlF();
}
